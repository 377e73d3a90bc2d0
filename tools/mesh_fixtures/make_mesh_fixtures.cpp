// Writes the model fixtures of the mesh tests into a folder:
//   make_mesh_fixtures FOLDER
// "Box.mod" holds one mesh "Box" with one triangle in the sub-mesh "Box_0"
// drawn with "wood" of "Box.matl", whose texture has a normal map beside it.
// "Parts.mod" holds three meshes: "Pair" with two sub-meshes (the second names
// a material its library lacks) and a property key given twice, then "Left"
// and "Right". "Empty.mod" holds no mesh. "Preview.mod" holds a catalogue
// object as the preview sees it: a boolean cutter "b_o" and a top-view part
// "topview_plan" far from the two ordinary parts "Seat" (z = 0) and "Back"
// (z = 1), all drawn with "paint". "Lamp.mod" (mesh "Lamp") has a lighter
// companion "Lamp_preview.mod" (mesh "LampPreview") for previews. The same
// run gives the same bytes.

#include "Engine3D/engine3D.pb.h"
#include "LzhamPackedFiles.h"
#include "Platform/FileHelper.h"

#include <google/protobuf/stubs/common.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
// Has to agree with the order and sizes of the fields that addTriangle puts in each vertex.
constexpr uint32_t kLayoutMask = 0x16; // position, normal, texture coordinates
constexpr int32_t kTrianglesMode = 4;
constexpr int32_t kAutoSelectionMask = 30;

using Point = std::array<float, 3>;

// Returns false in every case, so a caller can write "return fail(...)" or put it after || and
// have the message printed only when the step before it failed.
bool fail(const std::string& message)
{
    std::fprintf(stderr, "make_mesh_fixtures: %s\n", message.c_str());
    return false;
}

bool writeBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    return lzhamfixtures::writeFileInNewFolders(path.string(), bytes) || fail("cannot write " + path.string());
}

// Writes the message without the LZHAM wrapper, as the material libraries need; models go through
// writeModel instead.
bool writeMessage(const std::filesystem::path& path, const google::protobuf::MessageLite& message)
{
    return lzhamfixtures::writeMessageFile(path.string(), message) || fail("cannot write " + path.string());
}

void appendFloat(std::string& bytes, float value)
{
    char raw[4];
    std::memcpy(raw, &value, 4); // the fixtures are written on little-endian machines only
    bytes.append(raw, 4);
}

void setVector(proto::math::Vector3f& vector, const Point& p)
{
    vector.set_x(p[0]);
    vector.set_y(p[1]);
    vector.set_z(p[2]);
}

// One sub-mesh with one triangle facing +z, texture coordinates (0,0), (1,0)
// and (0,1).
void addTriangle(proto::engine3D::Mesh& mesh, const std::string& name, const std::string& material,
                 const std::array<Point, 3>& corners)
{
    // The mesh owns the new sub-mesh, so calling this again on the same mesh adds another one
    // beside it, as "Pair" does.
    proto::engine3D::SubMesh& subMesh = *mesh.add_sub_meshes();
    subMesh.set_name(name);
    subMesh.set_default_material(material);
    proto::engine3D::VertexData& data = *subMesh.mutable_vertexdata();
    // The bounds start from a corner and not from zero, which would pull the box to the origin.
    // "Pair_1" gets (2, -1, 0) to (3, 0, 5).
    Point minimum = corners[0];
    Point maximum = corners[0];
    std::string vertices;
    const float uv[3][2] = {{0, 0}, {1, 0}, {0, 1}};
    for (size_t i = 0; i < 3; ++i)
    {
        for (size_t axis = 0; axis < 3; ++axis)
        {
            appendFloat(vertices, corners[i][axis]);
            minimum[axis] = std::min(minimum[axis], corners[i][axis]);
            maximum[axis] = std::max(maximum[axis], corners[i][axis]);
        }
        // The normal takes four signed bytes, with 127 as the full length along z. It is fixed and
        // not worked out from the corners, so the tilted "Pair_0" carries +z as well. A vertex is
        // thus 12 + 4 + 8 = 24 bytes and the buffer 72.
        vertices.append({0, 0, 127, 0});
        appendFloat(vertices, uv[i][0]);
        appendFloat(vertices, uv[i][1]);
    }
    setVector(*data.mutable_aabb()->mutable_minimum(), minimum);
    setVector(*data.mutable_aabb()->mutable_maximum(), maximum);
    data.set_layout_attributes_mask(kLayoutMask);
    data.set_vertex_buffer(vertices);
    // Three 16-bit little-endian indices, 0, 1 and 2. The braces make a string of exactly six
    // bytes, where a plain literal would end at its first zero.
    data.set_indice_buffer(std::string{0, 0, 1, 0, 2, 0});
    data.set_gl_vertex_mode(kTrianglesMode);
    data.set_auto_uniform_flags(0);
    data.set_vertex_buffer_shared(false);
}

// Serialises the model, packs it and writes it. A failure to serialise is reported apart from a
// failure to write, so the message tells which step went wrong.
bool writeModel(const std::filesystem::path& path, const proto::engine3D::Model& model)
{
    std::string serialised;
    if (!model.SerializeToString(&serialised))
        return fail("cannot serialise " + path.string());
    return writeBytes(path, lzhamfixtures::packModFile(std::vector<uint8_t>(serialised.begin(), serialised.end())));
}

void addMaterial(proto::engine3D::MaterialsLibrary& library, const std::string& name, const std::string& texture)
{
    proto::engine3D::Material& material = *library.add_materials();
    material.set_name(name);
    proto::engine3D::MaterialUniforms& uniforms = *material.add_uniforms();
    // An empty name adds no slot at all, so the material has no texture rather than one without a
    // name.
    if (!texture.empty())
        uniforms.add_texture_slots()->set_texture_name(texture);
    proto::math::Vector4f& diffuse = *uniforms.mutable_diffuse_color();
    diffuse.set_x(1);
    diffuse.set_y(1);
    diffuse.set_z(1);
    diffuse.set_w(1);
    uniforms.set_shader_program_auto_selection_mask(kAutoSelectionMask);
    uniforms.set_transparency_type(0);
}

// Makes a 4 x 4 image of one colour. The encoder fills a vector of char, which is copied to bytes
// for the writer.
bool writeTexture(const std::filesystem::path& path, uint8_t r, uint8_t g, uint8_t b)
{
    constexpr int size = 4;
    std::vector<uint8_t> pixels;
    for (int i = 0; i < size * size; ++i)
        pixels.insert(pixels.end(), {r, g, b});
    std::vector<char> encoded;
    // The rows follow each other without padding: 4 pixels of 3 bytes make 12 bytes a row.
    if (!platform::FileHelper::encodeImage(pixels.data(), size, size, size * 3, "webp", encoded, size, size,
                                           platform::FileHelper::ePixelTypeRgb, false, 100))
        return fail("cannot encode " + path.string() + " (is Qt's WebP image plugin installed?)");
    return writeBytes(path, std::vector<uint8_t>(encoded.begin(), encoded.end()));
}

// Builds the models and then writes them in one chain that stops at the first failure. Files
// written before that stay in the folder, so a false result can leave a partial set.
bool run(const std::filesystem::path& root)
{
    proto::engine3D::Model box;
    proto::engine3D::Mesh& boxMesh = *box.add_meshes();
    boxMesh.set_name("Box");
    addTriangle(boxMesh, "Box_0", "wood", {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}});
    proto::engine3D::MaterialsLibrary boxLibrary;
    boxLibrary.set_name("Box");
    // This path is relative to the output folder and must match the name under which writeTexture
    // stores the image at the end.
    addMaterial(boxLibrary, "wood", "Textures/wood.webp");

    proto::engine3D::Model parts;
    proto::engine3D::Mesh& pair = *parts.add_meshes();
    pair.set_name("Pair");
    // The corners differ along all three axes, so the bounds are a real box, (0, 0, 0) to (1, 1,
    // 1), and not a flat one.
    addTriangle(pair, "Pair_0", "paint", {{{0, 0, 0}, {1, 1, 0}, {0, 1, 1}}});
    addTriangle(pair, "Pair_1", "missing", {{{2, -1, 0}, {3, 0, 0}, {2, 0, 5}}});
    // The repeated field keeps both entries in this order, so the file itself does not settle
    // which value a lookup by key gets.
    for (const char* value : {"first", "second"})
    {
        proto::engine3D::Property& property = *pair.add_properties();
        property.set_key("kind");
        property.set_value(value);
    }
    // The mesh is created inside the call and named afterwards by its index. "Pair" is mesh 0, so
    // "Left" must be 1 and "Right" 2; a mesh added in between would shift the names.
    addTriangle(*parts.add_meshes(), "Left_0", "paint", {{{-1, 0, 0}, {0, 0, 0}, {-1, 1, 0}}});
    parts.mutable_meshes(1)->set_name("Left");
    addTriangle(*parts.add_meshes(), "Right_0", "paint", {{{4, 0, 0}, {5, 0, 0}, {4, 1, 0}}});
    parts.mutable_meshes(2)->set_name("Right");
    proto::engine3D::MaterialsLibrary partsLibrary;
    partsLibrary.set_name("Parts");
    addMaterial(partsLibrary, "paint", std::string());

    proto::engine3D::Model preview;
    // The special parts alternate with the ordinary ones, so leaving out only the first or the
    // last mesh is not enough. The bounds show a wrong choice: "Seat" and "Back" together span (0,
    // 0, 0) to (1, 1, 1), while all four parts reach from (-5, -5, -5) to (11, 11, 1).
    const struct
    {
        const char* name;
        std::array<Point, 3> corners;
    } previewParts[] = {
        {"b_o", {{{-5, -5, -5}, {-4, -5, -5}, {-5, -4, -5}}}},
        {"Seat", {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}}},
        {"topview_plan", {{{10, 10, 0}, {11, 10, 0}, {10, 11, 0}}}},
        {"Back", {{{0, 0, 1}, {1, 0, 1}, {0, 1, 1}}}},
    };
    for (const auto& part : previewParts)
    {
        proto::engine3D::Mesh& mesh = *preview.add_meshes();
        mesh.set_name(part.name);
        addTriangle(mesh, std::string(part.name) + "_0", "paint", part.corners);
    }
    proto::engine3D::MaterialsLibrary previewLibrary;
    previewLibrary.set_name("Preview");
    addMaterial(previewLibrary, "paint", std::string());

    // One triangle of "paint" in a model of its own, with its library.
    const auto singleMesh = [&](const std::string& file, const std::string& meshName) {
        // The file name also names the library, while the mesh has a name of its own.
        // "Lamp_preview" therefore holds the mesh "LampPreview" with the sub-mesh "LampPreview_0",
        // and a test can tell from the mesh which of the two files was loaded.
        proto::engine3D::Model model;
        proto::engine3D::Mesh& mesh = *model.add_meshes();
        mesh.set_name(meshName);
        addTriangle(mesh, meshName + "_0", "paint", {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}});
        proto::engine3D::MaterialsLibrary library;
        library.set_name(file);
        addMaterial(library, "paint", std::string());
        return writeModel(root / (file + ".mod"), model) && writeMessage(root / (file + ".matl"), library);
    };

    // The model without meshes still gets a library with a material, so its pair of files is
    // complete like the others.
    proto::engine3D::MaterialsLibrary emptyLibrary;
    emptyLibrary.set_name("Empty");
    addMaterial(emptyLibrary, "paint", std::string());

    // The && chain fixes the order of writing and skips everything after a failure. The empty
    // model serialises to no bytes, so "Empty.mod" is 15 bytes long: two 4-byte lengths and a
    // 7-byte stream of header, end block and checksum.
    return writeModel(root / "Box.mod", box) && writeMessage(root / "Box.matl", boxLibrary) &&
           writeModel(root / "Parts.mod", parts) && writeMessage(root / "Parts.matl", partsLibrary) &&
           writeModel(root / "Preview.mod", preview) && writeMessage(root / "Preview.matl", previewLibrary) &&
           singleMesh("Lamp", "Lamp") && singleMesh("Lamp_preview", "LampPreview") &&
           writeModel(root / "Empty.mod", proto::engine3D::Model()) &&
           writeMessage(root / "Empty.matl", emptyLibrary) && writeTexture(root / "Textures/wood.webp", 160, 110, 60) &&
           writeTexture(root / "Textures/wood_nm.webp", 128, 128, 255);
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: make_mesh_fixtures FOLDER\n");
        return 2;
    }
    const bool done = run(argv[1]);
    // Frees the global objects of protobuf. It must come after run has returned, when its messages
    // are destroyed, and no message may be used afterwards.
    google::protobuf::ShutdownProtobufLibrary();
    return done ? 0 : 1;
}
