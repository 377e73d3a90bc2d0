// The ".mat" reading and writing of Material and the operations that take a
// texture by name.

#include "Engine3D/FontCache.h"
#include "Engine3D/Font.h"
#include "Engine3D/IProjectPaths.h"
#include "Engine3D/Material.h"
#include "Engine3D/ShaderProgram.h"
#include "Engine3D/ShaderProgramManager.h"
#include "Engine3D/Shader.h"
#include "Engine3D/Texture.h"
#include "Engine3D/TextureManager.h"
#include "Engine3D/engine3D.pb.h"
#include "Platform/FileHelper.h"
#include "Platform/ResourceLocator.h"
#include "Utilities/Log.h"
#include "Utilities/PathUtils.h"

namespace engine3D
{
namespace
{
// Sampling of every texture a material file names: trilinear, linear, repeat.
std::shared_ptr<Texture> materialTexture(const std::string& name, const std::string& imageData)
{
    return TextureManager::getInstance()->getTexture(name, imageData, Texture::kFilterLinearMipmapLinear,
                                                     Texture::kFilterLinear, Texture::kWrapRepeat);
}

// The search resumes after the inserted text, because the replacement may itself contain the
// searched text. With ".webp" to "_nm.webp", "/a.webp" matches at 2, becomes "/a_nm.webp", and the
// next search starts at 10, the end of the string. Restarting at the match would find ".webp"
// again without end. The searched text must not be empty.
std::string replaceAll(std::string text, const std::string& from, const std::string& to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The texture of one slot record at path, from the open project's archive
// when the file is not there.
std::shared_ptr<Texture> slotTexture(const std::string& textureName, const std::string& path, bool imported)
{
    const IProjectPaths* paths = IProjectPaths::installed();
    const std::string archive = paths ? paths->getOpenProjectArchive() : std::string();
    // Without an open project archive the disk check is skipped and the path goes straight to the
    // texture manager.
    if (!archive.empty())
    {
        // A resource path names a file of the resources, an imported one a
        // file of the host.
        const platform::ResourceLocator* locator = platform::ResourceLocator::instance();
        // Only the existence test uses the resolved path; the final fallback still passes the path
        // as it was given. Without a locator the path is tested unchanged.
        const std::string onDisk = !imported && locator ? locator->resolvePath(path) : path;
        if (!platform::FileHelper::fileExists(onDisk))
        {
            const std::string entry = "Textures/" + textureName;
            std::string bytes;
            if (platform::FileHelper::readFileFromArchive(archive, entry, bytes, true))
            {
                // The name joins archive and entry, so equally named textures of two projects stay
                // apart and neither is confused with the plain path. If the bytes give no texture,
                // control falls through to the load by path.
                if (std::shared_ptr<Texture> texture = materialTexture(archive + "/" + entry, bytes))
                    return texture;
            }
        }
    }
    return materialTexture(path, std::string());
}
} // namespace

void Material::setDiffuseTexture(const std::string& name, bool mipmapped, bool repeat)
{
    setDiffuseTextureFromImage(name, std::string(), mipmapped, repeat);
}

void Material::setDiffuseTextureFromImage(const std::string& name, const std::string& imageData, bool mipmapped,
                                          bool repeat)
{
    std::shared_ptr<Texture> texture;
    // An empty name leaves the pointer null, so the call below empties slot 0 instead of asking
    // the manager.
    if (!name.empty())
        texture = TextureManager::getInstance()->getTexture(
            name, imageData, mipmapped ? Texture::kFilterLinearMipmapLinear : Texture::kFilterLinear,
            Texture::kFilterLinear, repeat ? Texture::kWrapRepeat : Texture::kWrapClampToEdge);
    setTexture(0, texture);
}

void Material::setDiffuseTextureFromFont(const std::string& fontName, float size, float scale)
{
    setTexture(0, fontName.empty() ? nullptr : FontCache::instance().getFont(fontName, size, scale)->getTexture());
}

void Material::load(const proto::engine3D::Material& record)
{
    // Both names are taken before the uniforms are checked, so a record without uniforms still
    // renames the material while its drawing state stays as it was.
    mName = record.name();
    mSourceName = record.name();
    if (record.uniforms_size() == 0)
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "Material appear to be empty");
        return;
    }
    loadUniforms(record.uniforms(0));
}

bool Material::loadFile(const std::string& path, const std::string& data)
{
    std::string bytes = data;
    if (bytes.empty() && !platform::FileHelper::readFile(path, bytes))
        return false;
    // Parsing goes into a local record, so bytes that fail to parse leave this material untouched.
    // The result reports only reading and parsing: a record without uniforms logs an error in load
    // and still gives true.
    proto::engine3D::Material record;
    if (!record.ParseFromString(bytes))
        return false;
    load(record);
    return true;
}

void Material::loadUniforms(const proto::engine3D::MaterialUniforms& uniforms)
{
    // Slots past the record's last entry keep their present textures, except that the normal map
    // of the last entry may fill the one after it. With three entries, slots 4 to 7 are never
    // touched.
    const int slotCount = std::min(uniforms.texture_slots_size(), kTextureSlotCount);
    for (int slot = 0; slot < slotCount; ++slot)
    {
        const proto::engine3D::TextureSlot& record = uniforms.texture_slots(slot);
        if (record.texture_name().empty())
        {
            setTexture(slot, nullptr);
            continue;
        }
        const bool imported = record.has_imported() && record.imported();
        std::string path = "/" + record.texture_name();
        if (imported)
        {
            const IProjectPaths* paths = IProjectPaths::required();
            // Only the file name of an imported texture counts; its folder comes from the current
            // project paths, so "a/wood.webp" is looked up as "wood.webp" in that folder.
            path = (paths ? paths->getImportedTexturesFolder() : std::string()) + "/" +
                   utilities::fileName(record.texture_name());
        }
        std::shared_ptr<Texture> texture = slotTexture(record.texture_name(), path, imported);
        if (!texture)
            utilities::log(eLogLevelError, __FILE__, __LINE__, "Can't load texture : \"%s\"", path.c_str());
        // The flag is changed only when the record carries it. It belongs to the texture object,
        // so every holder of that texture sees it, and saveUniforms uses it to choose how the name
        // is written.
        if (texture && record.has_imported())
            texture->setImported(record.imported());
        // A failed load stores null here, which empties the slot, and the remaining slots are
        // still read.
        setTexture(slot, texture);
        if (!texture || slot + 1 >= kTextureSlotCount)
            continue;

        // The texture's normal map goes into the next slot, unless the record
        // names a texture of its own there.
        const bool nextNamed =
            slot + 1 < uniforms.texture_slots_size() && !uniforms.texture_slots(slot + 1).texture_name().empty();
        // A path without ".webp" comes back unchanged. The comparison below then stops the texture
        // from being loaded as its own normal map.
        const std::string normalPath = replaceAll(path, ".webp", "_nm.webp");
        if (nextNamed || normalPath == path || !TextureManager::textureFileExists(normalPath))
            continue;
        if (std::shared_ptr<Texture> normalMap = materialTexture(normalPath, std::string()))
        {
            // Advancing the loop's own counter skips the next entry. That entry has no name here,
            // so visiting it would clear the normal map just placed.
            ++slot;
            setTexture(slot, normalMap);
        }
    }

    const proto::math::Vector4f& diffuse = uniforms.diffuse_color();
    const float diffuseValues[4] = {diffuse.x(), diffuse.y(), diffuse.z(), diffuse.w()};
    setColor(mState.diffuseColor, diffuseValues, 4, false);
    const proto::math::Vector3f& specular = uniforms.specular_color();
    const float specularValues[3] = {specular.x(), specular.y(), specular.z()};
    setColor(mState.specularColor, specularValues, 3, false);
    // Diffuse and specular are overwritten even when the record lacks them, with the message
    // defaults. An absent overlay keeps the current one.
    if (uniforms.has_overlay_color())
    {
        const proto::math::Vector3f& overlay = uniforms.overlay_color();
        const float overlayValues[3] = {overlay.x(), overlay.y(), overlay.z()};
        setColor(mState.overlayColor, overlayValues, 3, false);
    }
    mState.shininess = uniforms.shininess();
    mState.filter = uniforms.filter();
    mState.autoSelectionMask = uniforms.shader_program_auto_selection_mask();
    // The filter and the mask were written directly, so the lighting variant has to be chosen
    // again by updateShaderProgram.
    markShaderDirty();
    updateTransparency();
    // With a nonzero mask the recorded program is ignored, since the variant is selected later.
    // With a zero mask and no recorded program, the current one stays.
    if (mState.autoSelectionMask == 0 && uniforms.has_shader_program())
        mState.shaderProgram = ShaderProgramManager::getInstance().acquire(
            uniforms.shader_program().vertex_shader_path(), uniforms.shader_program().fragment_shader_path(), true,
            std::string());
    mState.renderType = uniforms.render_type();
    if (uniforms.has_transparency_type())
    {
        mState.transparencyType = uniforms.transparency_type();
    }
    else if (mState.transparencyType != 1)
    {
        // This needs the diffuse colour and slot 0 loaded above. Opacity is not read from the
        // record, so the material's present value counts. An alpha of 0.5 gives type 2; alpha and
        // opacity of 1 leave the choice to the texture, 2 with an alpha channel and 0 without. An
        // earlier type 2 stays 2 even for opaque values, and type 1 never gets here.
        if (mState.transparencyType == 2 || mState.diffuseColor[3] < 1.0f || mState.opacity < 1.0f)
        {
            mState.transparent = 1;
            mState.transparencyType = 2;
        }
        else
        {
            const bool textureAlpha = mTextures[0] && mTextures[0]->hasAlpha();
            mState.transparent = textureAlpha ? 1 : 0;
            mState.transparencyType = textureAlpha ? 2 : 0;
        }
    }
    mState.doubleSided = uniforms.double_sided() ? 1 : 0;
    // Many fields above are assigned without their setters, so the cached hash must be dropped
    // here or getHash could return the value of the old state.
    markHashDirty();
}

void Material::save(proto::engine3D::Material& record) const
{
    record.set_name(mName);
    // Clearing first leaves exactly one entry in a reused record, the one that load reads.
    record.clear_uniforms();
    saveUniforms(*record.add_uniforms());
}

void Material::saveFile(const std::string& path) const
{
    proto::engine3D::Material record;
    save(record);
    std::string bytes;
    // A record that fails to serialize is never written, so the file is not touched in that case;
    // both failures share one message.
    if (!record.SerializeToString(&bytes) || !platform::FileHelper::writeFile(path, bytes))
        utilities::log(eLogLevelError, __FILE__, __LINE__, "Can't save material : \"%s\" in file : \"%s\"",
                       mName.c_str(), path.c_str());
}

void Material::saveUniforms(proto::engine3D::MaterialUniforms& uniforms) const
{
    uniforms.clear_texture_slots();
    const platform::ResourceLocator* locator = platform::ResourceLocator::instance();
    const std::string root = locator ? locator->resourceRoot() : std::string();
    // An entry is added for each of the eight slots, empty ones included, because an entry's
    // position is its slot number on loading. A normal map that loadUniforms found by itself is
    // saved under its own name and is then read as a named slot.
    for (const std::shared_ptr<Texture>& texture : mTextures)
    {
        proto::engine3D::TextureSlot* slot = uniforms.add_texture_slots();
        if (!texture)
        {
            slot->set_texture_name(std::string());
            continue;
        }
        // This is the inverse of the path building in loadUniforms, which puts the imported folder
        // or a leading "/" back in front.
        slot->set_texture_name(texture->isImported() ? utilities::fileName(texture->getName())
                                                     : utilities::relativePath(root, texture->getName()));
        slot->set_imported(texture->isImported());
    }
    proto::math::Vector4f* diffuse = uniforms.mutable_diffuse_color();
    diffuse->set_x(mState.diffuseColor[0]);
    diffuse->set_y(mState.diffuseColor[1]);
    diffuse->set_z(mState.diffuseColor[2]);
    diffuse->set_w(mState.diffuseColor[3]);
    // The state holds four floats per colour but these records take three, so the fourth is not
    // saved.
    const auto putRGB = [](proto::math::Vector3f* target, const float* values) {
        target->set_x(values[0]);
        target->set_y(values[1]);
        target->set_z(values[2]);
    };
    putRGB(uniforms.mutable_specular_color(), mState.specularColor);
    putRGB(uniforms.mutable_ambient_color(), mState.ambientColor);
    putRGB(uniforms.mutable_overlay_color(), mState.overlayColor);
    uniforms.set_shininess(mState.shininess);
    uniforms.set_filter(mState.filter);
    uniforms.set_shader_program_auto_selection_mask(mState.autoSelectionMask);
    // The same condition as on loading: a program chosen through the mask is not recorded, only
    // the mask is.
    if (mState.shaderProgram && mState.autoSelectionMask == 0)
    {
        proto::engine3D::ShaderProgram* program = uniforms.mutable_shader_program();
        program->set_vertex_shader_path(mState.shaderProgram->getVertexShader()->getPath());
        program->set_fragment_shader_path(mState.shaderProgram->getFragmentShader()->getPath());
    }
    uniforms.set_render_type(mState.renderType);
    // The type is always written, so loading a saved record takes it as it stands and does not
    // derive it from alpha and opacity.
    uniforms.set_transparency_type(mState.transparencyType);
    uniforms.set_double_sided(mState.doubleSided != 0);
}
} // namespace engine3D
