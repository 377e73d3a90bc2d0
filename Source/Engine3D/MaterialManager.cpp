/*
 * Keeps a registry of named materials and fills a caller's material by copying a registered one or
 * reading a file. A request enters through getMaterial, which has findMaterialFile collect the
 * places to look and loadMaterial try each of them. loadMaterial asks the registry before it
 * reads, so a name already registered is not parsed again. An overlay name without a file of its
 * own falls back to its base material and leaves a coloured variant in the registry. Entries are
 * removed so that a material dies only after the map is consistent again.
 */
#include "Engine3D/MaterialManager.h"

#include "Engine3D/IProjectPaths.h"
#include "Engine3D/Material.h"
#include "Engine3D/MaterialOverlaySuffix.h"
#include "Engine3D/Texture.h"
#include "Engine3D/TextureManager.h"
#include "Platform/FileHelper.h"
#include "Utilities/Log.h"
#include "Utilities/PathUtils.h"

#include <vector>

namespace engine3D
{
namespace
{
MaterialManager* gMaterialManager = nullptr;

const char* const kMaterialsFolder = "Materials";
const char* const kOverlayTag = "_ovcol";
// "_ovcol", RR, GG, BB, "colpic", NN, "contpic", NN.
constexpr size_t kOverlaySuffixLength = 29;
} // namespace

MaterialManager* MaterialManager::getInstance()
{
    if (!gMaterialManager)
        gMaterialManager = new MaterialManager();
    return gMaterialManager;
}

MaterialManager* MaterialManager::existingInstance()
{
    return gMaterialManager;
}

// The key is the name the material has at this moment: a later setName does not move the entry. A
// null pointer is ignored.
void MaterialManager::registerMaterial(const std::shared_ptr<Material>& material)
{
    if (material)
        mMaterials[material->getName()] = material;
}

// Hands out the registered object itself, not a copy, so a change made through it shows in
// whatever is copied from it afterwards.
std::shared_ptr<Material> MaterialManager::findMaterial(const std::string& name) const
{
    const auto found = mMaterials.find(name);
    return found == mMaterials.end() ? nullptr : found->second;
}

bool MaterialManager::getMaterial(const std::string& name, const std::shared_ptr<Material>& material)
{
    if (!material)
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "Can't load material : \"%s\" (no material to fill)",
                       name.c_str());
        return false;
    }
    // The name goes in as given, without an added ".mat". A variant registered by an earlier call
    // is found here too, since loadMaterial looks up the base name before it reads.
    if (findMaterialFile(name, *material, true))
        return true;

    const std::string fileName = name.find(".mat") == std::string::npos ? name + ".mat" : name;
    const size_t overlay = fileName.find(kOverlayTag);
    if (overlay == std::string::npos)
    {
        reportMissing(name);
        return false;
    }
    // The base material under the full name; the overlay colour goes to a
    // registered variant that later requests of the name find. A missing
    // base leaves a stand-in rather than an emptied material that nothing
    // would draw.
    const std::string full = utilities::fileBaseName(name);
    // The cut has a fixed length: 6 for the tag, 6 for the colour, 6 + 2 and 7 + 2 for the
    // pictures, 29 in all. "wood_ovcolff8000colpic01contpic02.mat" becomes "wood.mat"; a picture
    // field of three characters would leave its last one in the base name.
    const std::string base = std::string(fileName).erase(overlay, kOverlaySuffixLength);
    // False puts the materials folder ahead of the resources and keeps a base read here out of the
    // registry.
    if (!findMaterialFile(base, *material, false))
    {
        reportMissing(base);
        fillStandIn(base, *material);
    }
    // Renamed before the variant is copied from it, because registerMaterial takes its key from
    // getName.
    material->setName(full);
    if (mMaterials.find(full) == mMaterials.end())
    {
        // Read field by field: "%2x" in a scan would skip the blank that pads
        // a colour below 16 and take the next field's first digit.
        const MaterialOverlaySuffix::Values values = MaterialOverlaySuffix::parse(fileName);
        // parse gives -1 for all three channels when the colour does not read, which becomes black
        // here. "ff8000" reads as 255, 128 and 0 and is set as 1.0, about 0.5 and 0.
        const float red = values.red < 0.0f ? 0.0f : values.red;
        const float green = values.green < 0.0f ? 0.0f : values.green;
        const float blue = values.blue < 0.0f ? 0.0f : values.blue;
        auto variant = std::make_shared<Material>();
        variant->copy(*material);
        variant->setOverlayColor(red / 255.0f, green / 255.0f, blue / 255.0f);
        registerMaterial(variant);
    }
    // An overlay name ends in true even when its base was missing, so getMaterialOrStandIn returns
    // true for it as well.
    return true;
}

bool MaterialManager::getMaterialOrStandIn(const std::string& name, const std::shared_ptr<Material>& material)
{
    if (getMaterial(name, material))
        return true;
    if (material)
        fillStandIn(name, *material);
    return false;
}

void MaterialManager::fillStandIn(const std::string& name, Material& material)
{
    // Clears whatever a failed load may have left in the material.
    material.reset();
    material.setName(utilities::fileBaseName(name));
    material.setDiffuseColor(0.8f, 0.8f, 0.8f, 1.0f);
    material.setSpecularColor(0.1f, 0.1f, 0.1f);
    material.setShininess(8.0f);
    material.setShaderProgramAutoSelectionMask(Material::kAuto3DMask);
}

void MaterialManager::reportMissing(const std::string& name)
{
    // insert reports true only for a name not yet in the set. Nothing takes names out again, so a
    // name that is found later and then lost stays silent.
    if (mReportedMissing.insert(name).second)
        utilities::log(eLogLevelError, __FILE__, __LINE__, "Can't load material : \"%s\"", name.c_str());
}

bool MaterialManager::findMaterialFile(const std::string& name, Material& material, bool preferResources)
{
    std::string resource;
    const std::string resourceName = std::string("/") + kMaterialsFolder + "/" + name;
    if (const platform::ResourceLocator* locator = platform::ResourceLocator::instance())
        locator->resolvePathInto(resourceName, resource);
    else
        resource = resourceName;
    const IProjectPaths* paths = IProjectPaths::required();
    std::vector<std::string> candidates;
    if (preferResources)
        candidates.push_back(resource);
    if (paths)
        candidates.push_back(paths->getMaterialsFolder() + "/" + name);
    if (!preferResources)
        candidates.push_back(resource);
    for (const std::string& candidate : candidates)
    {
        // loadMaterial resets the material at its start, so nothing of a failed candidate mixes
        // into the next one.
        if (loadMaterial(candidate, std::string(), material, preferResources))
            return true;
    }

    // The archive is opened only after the candidates have failed. Its entry path has no leading
    // slash, unlike the resource path.
    const std::string archive = paths ? paths->getOpenProjectArchive() : std::string();
    const std::string entry = std::string(kMaterialsFolder) + "/" + name;
    std::string bytes;
    return !archive.empty() && platform::FileHelper::readFileFromArchive(archive, entry, bytes, true) &&
           loadMaterial(entry, bytes, material, preferResources);
}

bool MaterialManager::loadMaterial(const std::string& path, const std::string& data, Material& material,
                                   bool registerIt)
{
    // The reset comes before the lookup, so the caller must not pass the registered object itself:
    // it would be emptied before it is copied.
    material.reset();
    // Folder and extension do not count: "wood.mat" from the resources and from the materials
    // folder both have the key "wood", and the one registered first serves both.
    const std::string key = utilities::fileBaseName(path);
    const auto found = mMaterials.find(key);
    if (found != mMaterials.end())
    {
        if (found->second)
        {
            material.copy(*found->second);
            return true;
        }
        mMaterials.erase(found);
    }
    if (!material.loadFile(path, data))
        return false;
    // The normal map stays whatever the normal-maps option says: the lighting
    // variant leaves it out while the option is off, and a prototype keeps it
    // for when the option is turned on.
    if (registerIt)
    {
        // The registry gets a copy of its own, so that what the caller does to its material does
        // not reach later requests.
        auto prototype = std::make_shared<Material>();
        prototype->copy(material);
        std::shared_ptr<Material>& entry = mMaterials[key];
        // The replaced prototype dies after the entry holds the new one.
        entry.swap(prototype);
    }
    return true;
}

void MaterialManager::initMaterialFromTexture(const std::string& path, Material& material)
{
    material.reset();
    material.setName(utilities::fileBaseName(path));
    const std::shared_ptr<Texture> texture = TextureManager::getInstance()->getTexture(
        path, std::string(), Texture::kFilterLinearMipmapLinear, Texture::kFilterLinear, Texture::kWrapRepeat);
    if (texture)
    {
        texture->setImported(true);
        material.setTexture(0, texture);
    }
    else
    {
        // A missing image costs only a warning; the material is still set up, without a texture in
        // slot 0.
        utilities::log(eLogLevelWarning, __FILE__, __LINE__, "Can't load texture : \"%s\"", path.c_str());
    }
    material.setAmbientColor(0, 0, 0);
    material.setDiffuseColor(1, 1, 1, 1);
    material.setSpecularColor(0, 0, 0);
    material.setShininess(0);
    material.setShaderProgramAutoSelectionMask(Material::kAuto3DMask);
}

void MaterialManager::unregisterMaterial(const Material* material)
{
    // Removed entries die once the registry is consistent again: a dying
    // material unregisters itself from it.
    std::vector<std::shared_ptr<Material>> removed;
    // Compares objects, not names, and walks the whole map: a material may be held under several
    // names or have been renamed since it was registered.
    for (auto entry = mMaterials.begin(); entry != mMaterials.end();)
    {
        if (entry->second.get() == material)
        {
            removed.push_back(std::move(entry->second));
            entry = mMaterials.erase(entry);
        }
        else
        {
            ++entry;
        }
    }
}

void MaterialManager::unregisterMaterial(const std::shared_ptr<Material>& material)
{
    if (!material)
        return;
    // Looks under the current name only, so a material renamed since its registration is left in
    // place; the overload above finds it.
    const auto found = mMaterials.find(material->getName());
    if (found == mMaterials.end() || found->second != material)
        return;
    const std::shared_ptr<Material> removed = std::move(found->second);
    mMaterials.erase(found);
}

void MaterialManager::dumpMaterials() const
{
    utilities::log(eLogLevelInfo, __FILE__, __LINE__,
                   "=============== MATERIALS (%d) ==================================", int(mMaterials.size()));
    // The count includes the registry's own holder: 1 means that nobody else keeps the material.
    for (const auto& entry : mMaterials)
        utilities::log(eLogLevelInfo, __FILE__, __LINE__, "%s refCount %d", entry.first.c_str(),
                       int(entry.second.use_count()));
    utilities::log(eLogLevelInfo, __FILE__, __LINE__, "==================== count = %d ==========================",
                   int(mMaterials.size()));
}
} // namespace engine3D
