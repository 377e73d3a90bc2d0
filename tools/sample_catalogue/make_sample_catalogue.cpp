// Writes the generated files of the sample catalogue into a copy of the
// program's resource tree:
//   make_sample_catalogue SHAPES TEXTURES RESOURCES
// SHAPES is the table of the objects' solids, TEXTURES that of the materials'
// pictures; RESOURCES the tree whose "Database/objects.csv",
// "Database/materials.csv" and "Database/categories.csv" name the items. For
// each object it writes the packed model, its materials library and its
// icon; for each material its material file, its texture, the texture's
// packed form and its thumbnail; for each category its picture. The same
// input gives the same bytes on every run.

#include "SampleShape.h"
#include "SampleTexture.h"
#include "ShapePicture.h"

#include "Engine3D/engine3D.pb.h"
#include "LzhamPackedFiles.h"
#include "Platform/CSV.h"
#include "Platform/FileHelper.h"
#include "Utilities/StringUtils.h"

#include <google/protobuf/stubs/common.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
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

// The icon and the category pictures are drawn at their final size. The thumbnail's size is only
// the target given to the encoder, which receives the full texture.
constexpr int kIconSize = 128;
constexpr int kThumbnailSize = 128;
constexpr int kCategoryPictureSize = 128;
constexpr double kPi = 3.14159265358979;
constexpr int kWebpQuality = 100;
constexpr int32_t kTrianglesMode = 4;
constexpr int32_t kAutoSelectionMask = 30;

// Prints why the catalogue cannot be made; returns false for the caller to pass on.
bool fail(const std::string& message)
{
    // The constant false result lets callers write "return done || fail(...)", so the message is
    // printed only when the step before it failed.
    std::fprintf(stderr, "make_sample_catalogue: %s\n", message.c_str());
    return false;
}

bool readText(const std::filesystem::path& path, std::string& text)
{
    // Binary mode keeps line ends as they are in the file on every platform. The assignment
    // replaces what text held, which is why run can use one string for two files.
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
    // The rows are passed as tightly packed, so pixels must hold size * size * bytesPerPixel
    // bytes. Every pixel type other than RGBA is taken as three bytes.
    const int bytesPerPixel = pixelType == platform::FileHelper::ePixelTypeRgba ? 4 : 3;
    std::vector<char> encoded;
    if (!platform::FileHelper::encodeImage(pixels.data(), size, size, size * bytesPerPixel, "webp", encoded,
                                           targetSize, targetSize, pixelType, false, kWebpQuality))
        return fail("cannot encode " + path.string() + " (is Qt's WebP image plugin installed?)");
    return writeBytes(path, std::vector<uint8_t>(encoded.begin(), encoded.end()));
}

// The cells of a catalogue table's columns, one row of them per data row.
bool readTableColumns(const std::filesystem::path& path, const std::vector<std::string>& columns,
                      std::vector<std::vector<std::string>>& rows)
{
    // Columns are found by their heading, so their order in the file and any further columns do
    // not matter. The cells of a result row follow the order of the columns argument, and callers
    // index them by that order.
    std::string text;
    if (!readText(path, text))
        return false;
    utilities::CSVTable table;
    utilities::parseCSV(text, table);
    if (table.empty())
        return fail(path.string() + " is empty");
    std::vector<size_t> indices;
    for (const std::string& name : columns)
    {
        const auto column = std::find(table[0].begin(), table[0].end(), name);
        if (column == table[0].end())
            return fail(path.string() + " has no \"" + name + "\" column");
        indices.push_back(static_cast<size_t>(column - table[0].begin()));
    }
    for (size_t r = 1; r < table.size(); ++r)
    {
        std::vector<std::string> cells;
        // A row that ends early gives empty cells instead of an error. A category without a
        // parentId cell thus becomes one without a parent.
        for (const size_t index : indices)
            cells.push_back(index < table[r].size() ? table[r][index] : std::string());
        // The first column asked for must be the id, as this check and firstCells both take cell 0
        // for it. The row number counts the heading as row 1.
        if (cells[0].empty())
            return fail(path.string() + " row " + std::to_string(r + 1) + " has no id");
        rows.push_back(cells);
    }
    return true;
}

// The items of a table in the order of its rows, each found by id in the
// list of its generator's input. Every item needs an input and every input
// an item: a stray input is a renamed or removed item.
template <typename Input>
bool inputsOfItems(const std::vector<std::string>& ids, const std::vector<Input>& inputs, const char* item,
                   const char* input, std::vector<Input>& ordered)
{
    // Matches both ways. With the ids a, b and the inputs b, a, c, the first loop orders the
    // inputs as a, b, and the second then fails on c. The input's own order does not affect the
    // result.
    std::map<std::string, Input> byId;
    for (const Input& each : inputs)
        byId.emplace(each.id, each);
    for (const std::string& id : ids)
    {
        const auto found = byId.find(id);
        if (found == byId.end())
            return fail(std::string("the ") + item + " \"" + id + "\" has no " + input);
        // One entry is added per id, so ordered[k] belongs to ids[k]. writeCategoryPictures
        // depends on this when it uses one index for a table row and its shape or texture.
        ordered.push_back(found->second);
    }
    const std::set<std::string> known(ids.begin(), ids.end());
    for (const Input& each : inputs)
        if (!known.count(each.id))
            return fail(std::string("the ") + input + " \"" + each.id + "\" names no " + item);
    return true;
}

// Taking the array by reference makes its length part of the type, so passing anything but three
// floats does not compile.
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
    // The returned reference points into the material, which owns the uniforms, so it is valid
    // only while the material lives. writeMaterial uses it to add a texture slot; writeObject
    // ignores it.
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

// The colour of a material of an object's library: the row's, else the
// object's own for its body and fixed ones for the joinery's leaf, glass and
// plan symbol.
Rgb materialColour(const SampleShape& shape, const std::string& material)
{
    // The row's colours are searched first, so a row can also replace the fixed colours below.
    // writeObject uses this function for the materials library and pictureOf for the drawings,
    // which keeps the model and its icon in the same colours. A name that matches nothing falls
    // through to the object's own colour.
    for (const samplecatalogue::ShapeColour& colour : shape.colours)
        if (colour.name == material)
            return Rgb::quantized(colour.rgb[0], colour.rgb[1], colour.rgb[2]);
    if (material == samplecatalogue::kLeafMaterial)
        return Rgb::quantized(150, 100, 60);
    if (material == samplecatalogue::kGlassMaterial)
        return Rgb::quantized(190, 220, 235);
    if (material == samplecatalogue::kSymbolMaterial)
        return Rgb::quantized(40, 40, 40);
    return samplecatalogue::colourOfId(shape.id);
}

samplecatalogue::ShapePicture pictureOf(const SampleShape& shape, int size)
{
    // Capturing the shape by reference is enough: ShapePicture calls the function only in its
    // constructor and does not keep it.
    return samplecatalogue::ShapePicture(
        samplecatalogue::buildShapeParts(shape),
        [&shape](const std::string& material) { return materialColour(shape, material); }, size);
}

// Writes the model, then its materials library, then its icon, and stops at the first failure;
// files written before that stay in place. All parts go into the model, including those not
// visible, which the icon leaves out.
bool writeObject(const std::filesystem::path& root, const SampleShape& shape)
{
    const std::string& id = shape.id;
    const std::vector<samplecatalogue::ShapePart> parts = samplecatalogue::buildShapeParts(shape);

    proto::engine3D::Model model;
    // The box starts inside out, so the first piece sets every side and later ones can only widen
    // it. It ends as the union of the pieces' boxes.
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
            // Keeps each material once, in the order of first use. A sorted or hashed set would
            // change the order of the library's entries; this order follows the model's pieces and
            // so repeats on each run.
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
        // The names are those stored as the sub-meshes' default materials, so each of these has an
        // entry in the library.
        material.set_name(name);
        const Rgb colour = materialColour(shape, name);
        // Channels go from 0 to 255 down to 0 to 1: a red of 173 is stored as about 0.678.
        addUniforms(material, colour.r / 255.0f, colour.g / 255.0f, colour.b / 255.0f);
    }
    return writeMessage(root / "Database/Models" / (id + ".matl"), library) &&
           writeWebp(root / "Database/Icon@2x" / (id + "_preview@2x.webp"), pictureOf(shape, kIconSize).rgba(),
                     kIconSize, platform::FileHelper::ePixelTypeRgba, kIconSize);
}

bool writeMaterial(const std::filesystem::path& root, const samplecatalogue::TextureSpec& spec)
{
    const std::string& id = spec.id;
    // This relative path is used three times: as the texture's name inside the material, as the
    // place of the picture under root, and, with a longer ending, as the place of its packed form.
    // Changing it in one place only would leave the material naming a file that is not there.
    const std::string texture = "Database/Textures/" + id + ".webp";
    proto::engine3D::Material material;
    material.set_name(id);
    // The diffuse colour is white because the colour comes from the texture, unlike the object
    // materials, which carry their colour here.
    addUniforms(material, 1.0f, 1.0f, 1.0f).add_texture_slots()->set_texture_name(texture);
    const samplecatalogue::SampleTexture picture(spec);
    const std::vector<uint8_t> pixels = picture.rgbPixels();
    constexpr int size = samplecatalogue::SampleTexture::kSize;
    // All the files come from one SampleTexture, so the full picture, the thumbnail and the packed
    // levels show the same blocks. The level count passed on must match the levels that dxt1Levels
    // puts out, and both use kLevels. The && chain stops at the first file that fails.
    return writeMessage(root / "Materials" / (id + ".mat"), material) &&
           writeWebp(root / texture, pixels, size, platform::FileHelper::ePixelTypeRgb, size) &&
           writeWebp(root / "Database/TexturesThumbnails" / (id + ".webp"), pixels, size,
                     platform::FileHelper::ePixelTypeRgb, kThumbnailSize) &&
           writeBytes(root / (texture + ".dxtc.lzham"),
                      lzhamfixtures::packTextureFile(lzhamfixtures::buildPvrV3(
                          lzhamfixtures::DxtFormat::Dxt1, size, size, samplecatalogue::SampleTexture::kLevels,
                          picture.dxt1Levels())));
}

// A material's picture as an SVG drawing: its texture's blocks, four to a cell.
std::string swatchSvg(const samplecatalogue::TextureSpec& spec)
{
    const samplecatalogue::SampleTexture texture(spec);
    constexpr int cells = 16;
    constexpr int cell = kCategoryPictureSize / cells;
    // A step of 8 pixels is two blocks, so a cell shows the colour of the top-left one of its four
    // blocks; nothing is averaged. Cell 3 reads pixel 24, which is block 6. The drawing has 16 x
    // 16 = 256 squares of 8 units each.
    constexpr uint32_t step = samplecatalogue::SampleTexture::kSize / cells;
    std::string text = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(kCategoryPictureSize) +
                       "\" height=\"" + std::to_string(kCategoryPictureSize) + "\">\n";
    char line[160];
    for (int y = 0; y < cells; ++y)
        for (int x = 0; x < cells; ++x)
        {
            const Rgb c = texture.pixel(uint32_t(x) * step, uint32_t(y) * step);
            std::snprintf(line, sizeof line, "<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\" fill=\"#%02x%02x%02x\"/>\n",
                          x * cell, y * cell, cell, cell, c.r, c.g, c.b);
            text += line;
        }
    return text + "</svg>\n";
}

// The picture of a list the user fills (favourites, own textures): a star.
std::string starSvg()
{
    std::string points;
    char corner[32];
    const double centre = kCategoryPictureSize / 2.0;
    for (int k = 0; k < 10; ++k)
    {
        // Even corners are the tips and odd ones the notches between them, ten in all at 36
        // degrees apart. Starting at -90 degrees puts the first tip at the top, because y grows
        // downwards. Corner 0 is at (64.0, 5.1) and corner 1 at (80.6, 41.2).
        const double radius = (k % 2 ? 0.22 : 0.46) * kCategoryPictureSize;
        const double angle = -kPi / 2 + kPi * k / 5;
        std::snprintf(corner, sizeof corner, "%.1f,%.1f ", centre + radius * std::cos(angle),
                      centre + radius * std::sin(angle));
        points += corner;
    }
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(kCategoryPictureSize) +
           "\" height=\"" + std::to_string(kCategoryPictureSize) + "\">\n<rect x=\"4\" y=\"4\" width=\"" +
           std::to_string(kCategoryPictureSize - 8) + "\" height=\"" + std::to_string(kCategoryPictureSize - 8) +
           "\" rx=\"12\" fill=\"#f3efe6\"/>\n<polygon points=\"" + points +
           "\" fill=\"#e0a526\" stroke=\"#a8741a\" stroke-width=\"3\"/>\n</svg>\n";
}

// Each category's picture, where the catalogue panel looks for it: the first
// object filed under it (or under one of its sub-categories), else the first
// such material's texture, else a star.
bool writeCategoryPictures(const std::filesystem::path& root, const std::vector<std::vector<std::string>>& categories,
                           const std::vector<std::vector<std::string>>& objects,
                           const std::vector<SampleShape>& objectShapes,
                           const std::vector<std::vector<std::string>>& materials,
                           const std::vector<samplecatalogue::TextureSpec>& textures)
{
    // Maps each category to its parent; an empty parent marks the top of a tree.
    std::map<std::string, std::string> parents;
    for (const std::vector<std::string>& category : categories)
        parents[category[0]] = category[1];
    // Whether the category or one of its ancestors is the one asked for.
    const auto under = [&parents](std::string id, const std::string& ancestor) {
        // Walks from the category up through its parents and compares at each step, so a category
        // counts as being under itself. With chairs under furniture, asking for furniture fails on
        // chairs and succeeds one step up. An id that is not in the table ends the walk after its
        // own comparison. The limit on depth ends it too if the parents form a circle, which would
        // otherwise loop for ever.
        for (size_t depth = 0; !id.empty() && depth <= parents.size(); ++depth)
        {
            if (id == ancestor)
                return true;
            const auto parent = parents.find(id);
            id = parent == parents.end() ? std::string() : parent->second;
        }
        return false;
    };
    for (const std::vector<std::string>& category : categories)
    {
        const std::string& id = category[0];
        std::string drawing;
        // Cells 1 and 2 are the two category columns that run asks for, and a match in either is
        // enough. The loops stop once drawing has text, so the first match in table order wins,
        // and materials are tried only if no object matched.
        for (size_t k = 0; k < objects.size() && drawing.empty(); ++k)
            if (under(objects[k][1], id) || under(objects[k][2], id))
                drawing = pictureOf(objectShapes[k], kCategoryPictureSize).svg();
        // Materials have a single category column. textures[k] belongs to row k because
        // inputsOfItems ordered it that way.
        for (size_t k = 0; k < materials.size() && drawing.empty(); ++k)
            if (under(materials[k][1], id))
                drawing = swatchSvg(textures[k]);
        if (drawing.empty())
            drawing = starSvg();
        const std::filesystem::path path = root / "GUI/Common" / ("browser_" + utilities::lowerFirst(id) + "Button.svg");
        if (!writeBytes(path, std::vector<uint8_t>(drawing.begin(), drawing.end())))
            return false;
    }
    return true;
}

std::vector<std::string> firstCells(const std::vector<std::vector<std::string>>& rows)
{
    std::vector<std::string> ids;
    for (const std::vector<std::string>& row : rows)
        ids.push_back(row[0]);
    return ids;
}

// Reads and matches all the tables before writing anything, so a mistake in them leaves the
// resource tree as it was. A failure while writing does not undo the files already written.
bool run(const std::filesystem::path& shapesPath, const std::filesystem::path& texturesPath,
         const std::filesystem::path& root)
{
    std::string text;
    std::vector<SampleShape> shapes;
    std::vector<samplecatalogue::TextureSpec> textures;
    std::string error;
    if (!readText(shapesPath, text))
        return false;
    if (!samplecatalogue::parseShapes(text, shapes, error))
        return fail(shapesPath.string() + ": " + error);
    if (!readText(texturesPath, text))
        return false;
    if (!samplecatalogue::parseTextures(text, textures, error))
        return fail(texturesPath.string() + ": " + error);
    std::vector<std::vector<std::string>> categories, objects, materials;
    std::vector<SampleShape> objectShapes;
    std::vector<samplecatalogue::TextureSpec> materialTextures;
    // The names given here fix the cell numbers used later: id is cell 0 everywhere, and the
    // category columns follow it. The || chain runs from left to right, so the tables are filled
    // before inputsOfItems reads their ids.
    if (!readTableColumns(root / "Database/categories.csv", {"id", "parentId"}, categories) ||
        !readTableColumns(root / "Database/objects.csv", {"id", "alderCategoryId", "furnishingId"}, objects) ||
        !readTableColumns(root / "Database/materials.csv", {"id", "categoryId"}, materials) ||
        !inputsOfItems(firstCells(objects), shapes, "object", "shape", objectShapes) ||
        !inputsOfItems(firstCells(materials), textures, "material", "texture", materialTextures))
        return false;
    for (const SampleShape& shape : objectShapes)
        if (!writeObject(root, shape))
            return false;
    for (const samplecatalogue::TextureSpec& spec : materialTextures)
        if (!writeMaterial(root, spec))
            return false;
    // Takes the tables together with the ordered shapes and textures, not the lists as parsed,
    // since rows and inputs are paired by index there.
    return writeCategoryPictures(root, categories, objects, objectShapes, materials, materialTextures);
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 4)
    {
        std::fprintf(stderr, "usage: make_sample_catalogue SHAPES TEXTURES RESOURCES\n");
        // Wrong usage exits with 2 and a failed run with 1, so a calling script can tell them
        // apart.
        return 2;
    }
    const bool done = run(argv[1], argv[2], argv[3]);
    // Protobuf must not be used after this call. By now run has returned and all the messages it
    // made are destroyed.
    google::protobuf::ShutdownProtobufLibrary();
    return done ? 0 : 1;
}
