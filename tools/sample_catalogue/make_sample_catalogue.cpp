// Writes the generated files of the sample catalogue into a copy of the
// program's resource tree:
//   make_sample_catalogue SHAPES RESOURCES
// SHAPES is the table of the objects' solids; RESOURCES the tree whose
// "Database/objects.csv" and "Database/materials.csv" name the items. For each
// object it writes the packed model, its materials library and its icon; for
// each material its material file, its texture, the texture's packed form and
// its thumbnail. The same input gives the same bytes on every run.

#include "SampleShape.h"
#include "SampleTexture.h"

#include "Engine3D/engine3D.pb.h"
#include "LzhamPackedFiles.h"
#include "Platform/CSV.h"
#include "Platform/FileHelper.h"

#include <google/protobuf/stubs/common.h>

#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{
using samplecatalogue::Rgb;
using samplecatalogue::SampleShape;

constexpr int kIconSize = 128;
constexpr int kThumbnailSize = 128;
constexpr int kWebpQuality = 100;
constexpr int32_t kTrianglesMode = 4;
constexpr int32_t kAutoSelectionMask = 30;

// Prints why the catalogue cannot be made; returns false for the caller to pass on.
bool fail(const std::string& message)
{
    std::fprintf(stderr, "make_sample_catalogue: %s\n", message.c_str());
    return false;
}

bool readText(const std::filesystem::path& path, std::string& text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return fail("cannot read " + path.string());
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad() || fail("cannot read " + path.string());
}

bool writeBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    return lzhamfixtures::writeFileInNewFolders(path.string(), bytes) || fail("cannot write " + path.string());
}

bool writeMessage(const std::filesystem::path& path, const google::protobuf::MessageLite& message)
{
    return lzhamfixtures::writeMessageFile(path.string(), message) || fail("cannot write " + path.string());
}

bool writeWebp(const std::filesystem::path& path, const std::vector<uint8_t>& pixels, int size, int pixelType,
               int targetSize)
{
    const int bytesPerPixel = pixelType == platform::FileHelper::ePixelTypeRgba ? 4 : 3;
    std::vector<char> encoded;
    if (!platform::FileHelper::encodeImage(pixels.data(), size, size, size * bytesPerPixel, "webp", encoded,
                                           targetSize, targetSize, pixelType, false, kWebpQuality))
        return fail("cannot encode " + path.string() + " (is Qt's WebP image plugin installed?)");
    return writeBytes(path, std::vector<uint8_t>(encoded.begin(), encoded.end()));
}

// The ids of a catalogue table, in row order.
bool readTableIds(const std::filesystem::path& path, std::vector<std::string>& ids)
{
    std::string text;
    if (!readText(path, text))
        return false;
    utilities::CSVTable rows;
    utilities::parseCSV(text, rows);
    if (rows.empty())
        return fail(path.string() + " is empty");
    const auto column = std::find(rows[0].begin(), rows[0].end(), "id");
    if (column == rows[0].end())
        return fail(path.string() + " has no \"id\" column");
    const size_t index = static_cast<size_t>(column - rows[0].begin());
    for (size_t r = 1; r < rows.size(); ++r)
    {
        if (rows[r].size() <= index || rows[r][index].empty())
            return fail(path.string() + " row " + std::to_string(r + 1) + " has no id");
        ids.push_back(rows[r][index]);
    }
    return true;
}

// The shapes in the order of the objects. Every object needs a shape and every
// shape an object: a stray shape is a renamed or removed object.
bool shapesOfObjects(const std::vector<std::string>& objectIds, const std::vector<SampleShape>& shapes,
                     std::vector<SampleShape>& ordered)
{
    std::map<std::string, SampleShape> byId;
    for (const SampleShape& shape : shapes)
        byId.emplace(shape.id, shape);
    for (const std::string& id : objectIds)
    {
        const auto found = byId.find(id);
        if (found == byId.end())
            return fail("the object \"" + id + "\" has no shape");
        ordered.push_back(found->second);
    }
    const std::set<std::string> objects(objectIds.begin(), objectIds.end());
    for (const SampleShape& shape : shapes)
        if (!objects.count(shape.id))
            return fail("the shape \"" + shape.id + "\" names no object");
    return true;
}

void setVector(proto::math::Vector3f& vector, const float (&values)[3])
{
    vector.set_x(values[0]);
    vector.set_y(values[1]);
    vector.set_z(values[2]);
}

void setAabb(proto::math::AABB3f& box, const float (&minimum)[3], const float (&maximum)[3])
{
    setVector(*box.mutable_minimum(), minimum);
    setVector(*box.mutable_maximum(), maximum);
}

// Uniforms of a material drawn by the automatically chosen 3D shader.
proto::engine3D::MaterialUniforms& addUniforms(proto::engine3D::Material& material, float r, float g, float b)
{
    proto::engine3D::MaterialUniforms& uniforms = *material.add_uniforms();
    proto::math::Vector4f& diffuse = *uniforms.mutable_diffuse_color();
    diffuse.set_x(r);
    diffuse.set_y(g);
    diffuse.set_z(b);
    diffuse.set_w(1.0f);
    uniforms.set_shader_program_auto_selection_mask(kAutoSelectionMask);
    uniforms.set_transparency_type(0);
    return uniforms;
}

// The object's front view, filled in its colour on a transparent square.
std::vector<uint8_t> iconPixels(const SampleShape& shape, const Rgb& colour)
{
    std::vector<uint8_t> pixels(kIconSize * kIconSize * 4, 0);
    const float scale = 0.8f * kIconSize / std::max(shape.width, shape.height);
    const float halfWidth = shape.width * scale / 2.0f;
    const float height = shape.height * scale;
    const float centre = kIconSize / 2.0f;
    const float ground = (kIconSize + height) / 2.0f; // the row of the base
    for (int y = 0; y < kIconSize; ++y)
        for (int x = 0; x < kIconSize; ++x)
        {
            const float up = ground - (y + 0.5f); // height above the base
            const float across = std::abs(x + 0.5f - centre);
            float reach = halfWidth;
            if (shape.kind == SampleShape::Kind::Prism)
                reach = halfWidth * (1.0f - up / height);
            if (up < 0.0f || up > height || across > reach)
                continue;
            uint8_t* p = &pixels[(static_cast<size_t>(y) * kIconSize + x) * 4];
            p[0] = colour.r;
            p[1] = colour.g;
            p[2] = colour.b;
            p[3] = 255;
        }
    return pixels;
}

// The colour of a material of an object's library: the object's own for its
// body, fixed ones for the joinery's leaf, glass and plan symbol.
Rgb materialColour(const std::string& material, const std::string& id)
{
    if (material == samplecatalogue::kLeafMaterial)
        return Rgb::quantized(150, 100, 60);
    if (material == samplecatalogue::kGlassMaterial)
        return Rgb::quantized(190, 220, 235);
    if (material == samplecatalogue::kSymbolMaterial)
        return Rgb::quantized(40, 40, 40);
    return samplecatalogue::colourOfId(id);
}

bool writeObject(const std::filesystem::path& root, const SampleShape& shape)
{
    const std::string& id = shape.id;
    const std::vector<samplecatalogue::ShapePart> parts = samplecatalogue::buildShapeParts(shape);

    proto::engine3D::Model model;
    float minimum[3] = {FLT_MAX, FLT_MAX, FLT_MAX};
    float maximum[3] = {-FLT_MAX, -FLT_MAX, -FLT_MAX};
    std::vector<std::string> materials;
    for (const samplecatalogue::ShapePart& part : parts)
    {
        proto::engine3D::Mesh& mesh = *model.add_meshes();
        mesh.set_name(part.name);
        for (const samplecatalogue::ShapePiece& piece : part.pieces)
        {
            proto::engine3D::SubMesh& subMesh = *mesh.add_sub_meshes();
            subMesh.set_name(piece.name);
            subMesh.set_default_material(piece.material);
            proto::engine3D::VertexData& data = *subMesh.mutable_vertexdata();
            setAabb(*data.mutable_aabb(), piece.mesh.minimum, piece.mesh.maximum);
            data.set_layout_attributes_mask(samplecatalogue::ShapeMesh::kLayoutMask);
            data.set_vertex_buffer(piece.mesh.vertices.data(), piece.mesh.vertices.size());
            data.set_indice_buffer(piece.mesh.indices.data(), piece.mesh.indices.size());
            data.set_gl_vertex_mode(kTrianglesMode);
            data.set_auto_uniform_flags(0);
            data.set_vertex_buffer_shared(false);
            for (int axis = 0; axis < 3; ++axis)
            {
                minimum[axis] = std::min(minimum[axis], piece.mesh.minimum[axis]);
                maximum[axis] = std::max(maximum[axis], piece.mesh.maximum[axis]);
            }
            if (std::find(materials.begin(), materials.end(), piece.material) == materials.end())
                materials.push_back(piece.material);
        }
    }
    setAabb(*model.mutable__aabb(), minimum, maximum);
    std::string serialised;
    if (!model.SerializeToString(&serialised))
        return fail("cannot serialise the model of " + id);
    if (!writeBytes(root / "Database/Models" / (id + ".mod"),
                    lzhamfixtures::packModFile(std::vector<uint8_t>(serialised.begin(), serialised.end()))))
        return false;

    proto::engine3D::MaterialsLibrary library;
    library.set_name(id);
    for (const std::string& name : materials)
    {
        proto::engine3D::Material& material = *library.add_materials();
        material.set_name(name);
        const Rgb colour = materialColour(name, id);
        addUniforms(material, colour.r / 255.0f, colour.g / 255.0f, colour.b / 255.0f);
    }
    const Rgb colour = samplecatalogue::colourOfId(id);
    return writeMessage(root / "Database/Models" / (id + ".matl"), library) &&
           writeWebp(root / "Database/Icon@2x" / (id + "_preview@2x.webp"), iconPixels(shape, colour), kIconSize,
                     platform::FileHelper::ePixelTypeRgba, kIconSize);
}

bool writeMaterial(const std::filesystem::path& root, const std::string& id)
{
    const std::string texture = "Database/Textures/" + id + ".webp";
    proto::engine3D::Material material;
    material.set_name(id);
    addUniforms(material, 1.0f, 1.0f, 1.0f).add_texture_slots()->set_texture_name(texture);
    const samplecatalogue::SampleTexture picture(id);
    const std::vector<uint8_t> pixels = picture.rgbPixels();
    constexpr int size = samplecatalogue::SampleTexture::kSize;
    return writeMessage(root / "Materials" / (id + ".mat"), material) &&
           writeWebp(root / texture, pixels, size, platform::FileHelper::ePixelTypeRgb, size) &&
           writeWebp(root / "Database/TexturesThumbnails" / (id + ".webp"), pixels, size,
                     platform::FileHelper::ePixelTypeRgb, kThumbnailSize) &&
           writeBytes(root / (texture + ".dxtc.lzham"),
                      lzhamfixtures::packTextureFile(lzhamfixtures::buildPvrV3(
                          lzhamfixtures::DxtFormat::Dxt1, size, size, samplecatalogue::SampleTexture::kLevels,
                          picture.dxt1Levels())));
}

bool run(const std::filesystem::path& shapesPath, const std::filesystem::path& root)
{
    std::string text;
    std::vector<SampleShape> shapes;
    std::string error;
    if (!readText(shapesPath, text))
        return false;
    if (!samplecatalogue::parseShapes(text, shapes, error))
        return fail(shapesPath.string() + ": " + error);
    std::vector<std::string> objectIds;
    std::vector<std::string> materialIds;
    std::vector<SampleShape> objectShapes;
    if (!readTableIds(root / "Database/objects.csv", objectIds) ||
        !readTableIds(root / "Database/materials.csv", materialIds) ||
        !shapesOfObjects(objectIds, shapes, objectShapes))
        return false;
    for (const SampleShape& shape : objectShapes)
        if (!writeObject(root, shape))
            return false;
    for (const std::string& id : materialIds)
        if (!writeMaterial(root, id))
            return false;
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: make_sample_catalogue SHAPES RESOURCES\n");
        return 2;
    }
    const bool done = run(argv[1], argv[2]);
    google::protobuf::ShutdownProtobufLibrary();
    return done ? 0 : 1;
}
