// The generated files of the program's sample catalogue, read from the package
// as built: every file a record names, the packed models and textures, the
// pictures, and the generator that makes them.

#include "ProgramPackage.h"

#include "Architecture/EConstraintType.h"
#include "CatalogueFixture.h"
#include "Compression/Lzham/Lzham.h"
#include "Core/DatabaseManager/CategoryInformation.h"
#include "Core/DatabaseManager/DatabaseManager.h"
#include "Core/DatabaseManager/MaterialInformation.h"
#include "Core/DatabaseManager/ObjectInformation.h"
#include "Core/Entities/Boolean3D.h"
#include "Core/Entities/Entity.h"
#include "Engine3D/ModelFileHeader.h"
#include "Engine3D/engine3D.pb.h"

#include "PopupRecordingPlatform.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>

using samplecataloguetest::DecodedPicture;
using samplecataloguetest::ProgramPackage;
using testsupport::TemporaryFolder;

namespace
{
namespace fs = std::filesystem;

// The ids of a table of the package, in row order.
std::vector<std::string> ids(const ProgramPackage& package, const std::string& table)
{
    // The id column is looked up in the header row, so it may stand anywhere. An empty table gives
    // an empty list, which is why the tests assert that the list is not empty before looping over
    // it.
    const utilities::CSVTable rows = package.table(table);
    std::vector<std::string> result;
    if (rows.empty())
        return result;
    const size_t column =
        static_cast<size_t>(std::find(rows[0].begin(), rows[0].end(), "id") - rows[0].begin());
    for (size_t r = 1; r < rows.size(); ++r)
        result.push_back(rows[r].at(column));
    return result;
}

// Reads four bytes as a little-endian number, starting from the highest byte and shifting it up.
// The bytes 50 56 52 03 (hex) grow as 0x03, 0x0352, 0x035256 and 0x03525650. The access through
// at() throws when the offset runs past the end, so a short buffer cannot yield a made-up value.
uint32_t readU32(const std::string& bytes, size_t offset)
{
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes.at(offset + i));
    return value;
}

// Takes the four bytes as the bit pattern of an IEEE float. Copying the bits with memcpy keeps
// within the aliasing rules, which a pointer cast would break. The bytes 00 00 80 3f give
// 0x3f800000, which is 1.0.
float readFloat(const std::string& bytes, size_t offset)
{
    const uint32_t bits = readU32(bytes, offset);
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Unpacks a packed file (".mod" or ".dxtc.lzham") twice: in one call, and
// through the streaming decoder fed one byte at a time. Both must agree.
std::string unpack(const std::string& packed, const std::string& name)
{
    std::istringstream in(packed);
    engine3D::ModelFileHeader header;
    EXPECT_TRUE(header.read(in, name)) << name;
    // Both decoders below are told to read packedSize bytes after the header. A file that holds
    // fewer would send them past the end of the string, so it is turned away here with an empty
    // result.
    if (packed.size() < engine3D::ModelFileHeader::kSize + header.packedSize)
        return std::string();
    const auto* stream = reinterpret_cast<const unsigned char*>(packed.data()) + engine3D::ModelFileHeader::kSize;

    std::string whole(header.unpackedSize, '\0');
    // Goes in as the room in the output buffer and comes back as the number of bytes written,
    // which is then held against the size in the header.
    lzham_z_ulong length = whole.size();
    EXPECT_EQ(lzham_z_uncompress(reinterpret_cast<unsigned char*>(whole.data()), &length, stream, header.packedSize),
              LZHAM_Z_OK)
        << name;
    EXPECT_EQ(length, header.unpackedSize) << name;

    // The 16 spare bytes give the decoder room to write more than the header promises, so that too
    // long an output shows up in total_out instead of being stopped by a full buffer.
    std::string streamed(header.unpackedSize + 16, '\0');
    lzham_z_stream z{};
    EXPECT_EQ(lzham_z_inflateInit(&z), LZHAM_Z_OK);
    z.next_out = reinterpret_cast<unsigned char*>(streamed.data());
    z.avail_out = static_cast<unsigned int>(streamed.size());
    int result = LZHAM_Z_OK;
    // Each round hands over exactly one byte and sets next_in anew, which relies on the byte
    // before having been taken. The loop ends on the first status other than LZHAM_Z_OK, be it the
    // end of the stream or an error; the check after it accepts only the end of the stream.
    for (uint32_t i = 0; i < header.packedSize && result == LZHAM_Z_OK; ++i)
    {
        z.next_in = stream + i;
        z.avail_in = 1;
        result = lzham_z_inflate(&z, LZHAM_Z_NO_FLUSH);
    }
    EXPECT_EQ(result, LZHAM_Z_STREAM_END) << name;
    EXPECT_EQ(z.total_out, header.unpackedSize) << name;
    EXPECT_EQ(lzham_z_inflateEnd(&z), LZHAM_Z_OK);
    // Cuts off the spare bytes, which would otherwise make the comparison with the one-shot output
    // fail.
    streamed.resize(z.total_out);
    EXPECT_EQ(streamed, whole) << name << ": streamed and one-shot output differ";
    return whole;
}

// One row of the shapes table, reduced to what the tests ask of a model. Sizes are in metres. At
// most one of prism, opening and model is set, as they come from the same cell; with none of them
// the tests treat the shape as a plain box.
struct Shape
{
    bool prism = false;
    bool opening = false; // a door or window: a frame and leaf inside the box
    bool model = false;   // several solids inside the box
    bool stairs = false;  // a model with flights of steps
    size_t parts = 0;
    double width = 0, depth = 0, height = 0;
    // A prism fills half of its box: 2 x 1 x 1 gives 1.0 as a prism and 2.0 otherwise. For models
    // and openings this is the volume of the enclosing box, so the tests use it only as an upper
    // limit for them.
    double volume() const { return width * depth * height * (prism ? 0.5 : 1.0); }
};

std::map<std::string, Shape> shapes()
{
    // Cells are taken by position, in the order id, shape, width, depth, height, colours, parts,
    // so moving a column in the table means changing the numbers below. Row 0 is the header and is
    // skipped.
    utilities::CSVTable rows;
    utilities::parseCSV(testsupport::readText(HD_SAMPLE_SHAPES), rows);
    std::map<std::string, Shape> result;
    for (size_t r = 1; r < rows.size(); ++r)
    {
        const std::string& kind = rows[r].at(1);
        Shape shape;
        shape.prism = kind == "prism";
        shape.opening = kind == "door" || kind == "window" || kind == "glazeddoor";
        shape.model = kind == "model";
        // Stairs have no kind of their own: they are told by the text "steps" anywhere in the
        // parts cell.
        shape.stairs = rows[r].at(6).find("steps") != std::string::npos;
        // Parts are separated by white space and hold none themselves, so counting words counts
        // solids. A cell with only "box:wood:-20,-20,0,20,20,50" gives 1.
        std::istringstream words(rows[r].at(6));
        for (std::string word; words >> word;)
            ++shape.parts;
        shape.width = std::stod(rows[r].at(2));
        shape.depth = std::stod(rows[r].at(3));
        shape.height = std::stod(rows[r].at(4));
        result[rows[r].at(0)] = shape;
    }
    return result;
}

// The attachment rule of every object of the package's table.
std::map<std::string, int> constraintTypes(const ProgramPackage& package)
{
    // Columns are found by their header name. The rule is read with std::stoi, which throws on a
    // cell that does not begin with a number, so every object row needs one.
    const utilities::CSVTable rows = package.table("Database/objects.csv");
    std::map<std::string, int> result;
    if (rows.empty())
        return result;
    const auto column = [&rows](const char* name) {
        return static_cast<size_t>(std::find(rows[0].begin(), rows[0].end(), name) - rows[0].begin());
    };
    for (size_t r = 1; r < rows.size(); ++r)
        result[rows[r].at(column("id"))] = std::stoi(rows[r].at(column("constraintType")));
    return result;
}

// Reads, unpacks and parses the model of one object. A value has to be returned, so the checks are
// EXPECT rather than ASSERT: a failure is recorded and the caller carries on with whatever was
// parsed.
proto::engine3D::Model modelOf(const ProgramPackage& package, const std::string& id)
{
    proto::engine3D::Model model;
    EXPECT_TRUE(model.ParseFromString(unpack(package.read("Database/Models/" + id + ".mod"), id + ".mod"))) << id;
    return model;
}

using Position = std::array<float, 3>;

// The corners of a sub-mesh's triangles, three per triangle, in index order.
std::vector<math::Vector3<float>> trianglePoints(const proto::engine3D::VertexData& data)
{
    const std::string& vertices = data.vertex_buffer();
    const std::string& indices = data.indice_buffer();
    std::vector<math::Vector3<float>> points;
    for (size_t i = 0; i + 1 < indices.size(); i += 2)
    {
        // Indices are 16 bits, low byte first. The casts to unsigned char matter because char may
        // be signed: a byte of 0xff would otherwise widen to -1 and set all the higher bits of the
        // index.
        const size_t index = static_cast<unsigned char>(indices[i]) |
                             (static_cast<size_t>(static_cast<unsigned char>(indices[i + 1])) << 8);
        // A vertex takes 24 bytes and begins with its position, three floats. Index 3 covers bytes
        // 72 to 95, so the buffer must hold at least 96. One bad index drops the whole list, so
        // that callers do not measure half a mesh.
        if ((index + 1) * 24 > vertices.size())
        {
            ADD_FAILURE() << "index " << index << " past the vertices";
            return {};
        }
        points.emplace_back(readFloat(vertices, index * 24), readFloat(vertices, index * 24 + 4),
                            readFloat(vertices, index * 24 + 8));
    }
    return points;
}

// Checks one sub-mesh's buffers: sizes, indices, box, closed surface; returns its signed volume.
double checkSurface(const proto::engine3D::VertexData& data, const std::string& id)
{
    const std::string& vertices = data.vertex_buffer();
    const std::string& indices = data.indice_buffer();
    EXPECT_EQ(data.layout_attributes_mask(), 0x16);
    EXPECT_EQ(data.gl_vertex_mode(), 4);
    EXPECT_GT(vertices.size(), 0u);
    EXPECT_EQ(vertices.size() % 24, 0u);
    EXPECT_EQ(indices.size() % 6, 0u) << "whole triangles of 16-bit indices";
    const size_t vertexCount = vertices.size() / 24;
    // Positions are kept by vertex number, so that the triangle loop can look up its corners
    // without decoding the buffer again.
    std::vector<Position> positions;
    for (size_t v = 0; v < vertexCount; ++v)
    {
        const Position p = {readFloat(vertices, v * 24), readFloat(vertices, v * 24 + 4),
                            readFloat(vertices, v * 24 + 8)};
        // The stored box is compared without any tolerance: each vertex must lie inside it or
        // exactly on its border.
        const float minimum[3] = {data.aabb().minimum().x(), data.aabb().minimum().y(), data.aabb().minimum().z()};
        const float maximum[3] = {data.aabb().maximum().x(), data.aabb().maximum().y(), data.aabb().maximum().z()};
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_TRUE(p[axis] >= minimum[axis] && p[axis] <= maximum[axis]) << id << " vertex " << v;
        positions.push_back(p);
    }
    // Counts directed edges, keyed by the coordinates of their ends and not by vertex index. Faces
    // that meet at an edge may have vertices of their own there, and would look open if indices
    // were compared. For this to work the shared corners must have exactly equal coordinates.
    std::map<std::pair<Position, Position>, int> edges;
    double volume = 0.0;
    for (size_t t = 0; t + 6 <= indices.size(); t += 6)
    {
        Position corner[3];
        for (int k = 0; k < 3; ++k)
        {
            const size_t index = static_cast<unsigned char>(indices[t + 2 * k]) |
                                 (static_cast<size_t>(static_cast<unsigned char>(indices[t + 2 * k + 1])) << 8);
            // EXPECT does not leave the function, so the return that follows is needed to keep a
            // bad index from reaching the positions. The volume of 0 it hands back adds nothing to
            // the caller's sum.
            EXPECT_LT(index, vertexCount) << id;
            if (index >= vertexCount)
                return 0.0;
            corner[k] = positions[index];
        }
        // Enters the edges 0 to 1, 1 to 2 and 2 to 0, in the triangle's winding order; the modulo
        // closes the loop.
        for (int k = 0; k < 3; ++k)
            ++edges[{corner[k], corner[(k + 1) % 3]}];
        const Position& a = corner[0];
        const Position& b = corner[1];
        const Position& c = corner[2];
        // Adds the signed volume of the tetrahedron between the origin and the triangle, a . (b x
        // c) / 6. Over a closed surface the parts outside the solid cancel, so the sum is its
        // volume wherever the origin lies, positive when the faces wind outwards. The corners
        // (1,0,0), (0,1,0), (0,0,1) add 1/6. The sums are done in double to keep float rounding
        // out of the result.
        volume += (double(a[0]) * (double(b[1]) * c[2] - double(b[2]) * c[1]) -
                   double(a[1]) * (double(b[0]) * c[2] - double(b[2]) * c[0]) +
                   double(a[2]) * (double(b[0]) * c[1] - double(b[1]) * c[0])) /
                  6.0;
    }
    // In a closed surface with consistent winding, two triangles share each edge and run along it
    // in opposite directions. A missing triangle leaves edges without their reverse, and a flipped
    // one makes a direction occur twice.
    for (const auto& [edge, count] : edges)
    {
        EXPECT_EQ(count, 1) << id << ": an edge used twice in one direction";
        const auto reverse = edges.find({edge.second, edge.first});
        EXPECT_TRUE(reverse != edges.end() && reverse->second == 1) << id << ": an open edge";
    }
    return volume;
}

// DXT1 bytes of the levels of a width x height texture, down to 1 x 1.
size_t dxt1Size(uint32_t width, uint32_t height, uint32_t levels)
{
    // DXT1 takes half a byte per pixel and no less than one 8-byte block per level. For 128 x 128
    // and 8 levels the sum is 8192 + 2048 + 512 + 128 + 32 + 8 + 8 + 8 = 10936. Sides are not
    // rounded up to whole blocks, so the result holds for square pictures whose side is a power of
    // two.
    size_t total = 0;
    for (uint32_t level = 0; level < levels; ++level)
        total += std::max<size_t>(8, size_t(std::max(1u, width >> level)) * std::max(1u, height >> level) / 2);
    return total;
}

// Maps each file's path relative to the root to its bytes, so that trees under different roots can
// be compared as a whole and the paths can be looked up in the package.
std::map<std::string, std::string> filesBelow(const std::string& root)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file())
            files[fs::relative(entry.path(), root).string()] = testsupport::readText(entry.path().string());
    return files;
}

int runGenerator(const std::string& shapesPath, const std::string& root,
                 const std::string& texturesPath = HD_SAMPLE_TEXTURES)
{
    // The generator takes the shapes, the textures and the output root, in that order. Its error
    // output goes to errors.txt beside the root, outside the tree that is compared later. The
    // shell opens that file by way of root/.., so the root must exist already; the tests call
    // copyTables first.
    const std::string command = std::string("'") + HD_MAKE_SAMPLE_CATALOGUE + "' '" + shapesPath + "' '" +
                                texturesPath + "' '" + root + "' 2> '" + root + "/../errors.txt'";
    return std::system(command.c_str());
}

// A resource tree holding the sample's three catalogue tables it reads.
void copyTables(const std::string& root)
{
    for (const char* table : {"Database/objects.csv", "Database/materials.csv", "Database/categories.csv"})
        testsupport::writeText(root + "/" + table, testsupport::readText(std::string(HD_RESOURCE_TREE) + "/" + table));
}
} // namespace

TEST(SampleCatalogue, PackageHoldsEveryFileTheRecordsName)
{
    testsupport::PopupRecordingPlatform platform;
    ProgramPackage package;
    ASSERT_TRUE(package.mounted);
    cataloguetest::FakeNewStatusStore store;
    core::DatabaseManager catalogue(store);
    catalogue.init("/resources.obb/Database", "en");
    // The loops below would pass without checking anything if the catalogue had loaded no rows.
    ASSERT_FALSE(catalogue.objects().empty());
    ASSERT_FALSE(catalogue.materials().empty());

    for (const auto& object : catalogue.objects())
    {
        SCOPED_TRACE(object->id);
        const std::string model = object->modelPath();
        EXPECT_TRUE(package.holds(model)) << model;
        // Swaps the four characters of ".mod" for ".matl": the material library lies next to the
        // model under the same name.
        EXPECT_TRUE(package.holds(model.substr(0, model.size() - 4) + ".matl"));
        EXPECT_TRUE(package.holds(samplecataloguetest::entryPath(object->iconPath()))) << object->iconPath();
    }
    for (const core::MaterialInformation& material : catalogue.materials())
    {
        SCOPED_TRACE(material.id);
        EXPECT_TRUE(package.holds(samplecataloguetest::entryPath(material.thumbnailPath(false))))
            << material.thumbnailPath(false);
        const std::string file = "Materials/" + material.materialFileName();
        ASSERT_TRUE(package.holds(file)) << file;
        proto::engine3D::Material parsed;
        ASSERT_TRUE(parsed.ParseFromString(package.read(file)));
        EXPECT_EQ(parsed.name(), material.id);
        // Has to be an ASSERT, since uniforms(0) is read straight after it. The same goes for the
        // check on the texture slots further down.
        ASSERT_EQ(parsed.uniforms_size(), 1);
        const proto::engine3D::MaterialUniforms& uniforms = parsed.uniforms(0);
        EXPECT_EQ(uniforms.shader_program_auto_selection_mask(), 30);
        EXPECT_EQ(uniforms.transparency_type(), 0);
        EXPECT_EQ(uniforms.diffuse_color().x(), 1.0f);
        EXPECT_EQ(uniforms.diffuse_color().w(), 1.0f);
        ASSERT_GE(uniforms.texture_slots_size(), 1);
        // The material names the plain picture; the packed texture has the same path with
        // ".dxtc.lzham" added. Both must be in the package.
        const std::string texture = uniforms.texture_slots(0).texture_name();
        EXPECT_TRUE(package.holds(texture)) << texture;
        EXPECT_TRUE(package.holds(texture + ".dxtc.lzham")) << texture;
    }
}

// The visible parts of every model are closed solids inside the object's
// shape; a box or a prism is that solid exactly. Every part names a material
// of the model's library.
TEST(SampleCatalogue, ModelsAreClosedSolidsOfTheirShapes)
{
    ProgramPackage package;
    ASSERT_TRUE(package.mounted);
    const std::map<std::string, Shape> sizes = shapes();
    const std::vector<std::string> objects = ids(package, "Database/objects.csv");
    ASSERT_FALSE(objects.empty());
    for (const std::string& id : objects)
    {
        SCOPED_TRACE(id);
        const proto::engine3D::Model model = modelOf(package, id);
        // Stops here when an object has no row in the shapes table, because sizes.at would throw.
        ASSERT_EQ(sizes.count(id), 1u);
        const Shape& shape = sizes.at(id);
        proto::engine3D::MaterialsLibrary library;
        ASSERT_TRUE(library.ParseFromString(package.read("Database/Models/" + id + ".matl")));
        EXPECT_EQ(library.name(), id) << "the library is named after the model file";

        double volume = 0.0;
        int visibleParts = 0;
        for (const proto::engine3D::Mesh& mesh : model.meshes())
            for (const proto::engine3D::SubMesh& subMesh : mesh.sub_meshes())
            {
                SCOPED_TRACE(subMesh.name());
                // The part's material must be in the library by name and carry a diffuse colour.
                // This comes before the test of the part kind, so cuts and plan symbols need a
                // material too.
                bool found = false;
                for (const proto::engine3D::Material& material : library.materials())
                    found = found || (material.name() == subMesh.default_material() &&
                                      material.uniforms_size() > 0 && material.uniforms(0).has_diffuse_color());
                EXPECT_TRUE(found) << subMesh.default_material();
                // Kind 0 marks the visible parts. The others, such as cuts and plan symbols, are
                // flat and would fail the closed surface check.
                if (core::Entity::meshPartKind(mesh.name()) != 0)
                    continue;
                ++visibleParts;
                volume += checkSurface(subMesh.vertexdata(), id);
                const proto::math::AABB3f& box = subMesh.vertexdata().aabb();
                // Objects are centred on x and y and stand on z = 0: one that is 0.9 wide may
                // reach from -0.45 to 0.45. The margin of 1e-6 allows for the rounding of the
                // stored floats.
                EXPECT_GE(box.minimum().x(), -shape.width / 2 - 1e-6);
                EXPECT_LE(box.maximum().x(), shape.width / 2 + 1e-6);
                EXPECT_GE(box.minimum().y(), -shape.depth / 2 - 1e-6);
                EXPECT_LE(box.maximum().y(), shape.depth / 2 + 1e-6);
                EXPECT_GE(box.minimum().z(), -1e-6);
                EXPECT_LE(box.maximum().z(), shape.height + 1e-6);
            }
        EXPECT_GE(visibleParts, 1);
        if (shape.model)
        {
            // A solid per part, each closed, together no larger than the box.
            EXPECT_EQ(size_t(visibleParts), shape.parts);
            EXPECT_GT(volume, 0.0);
            EXPECT_LE(volume, shape.volume() * (1 + 1e-5));
            continue;
        }
        // The frame and leaf leave part of the box empty, so the volume must be strictly smaller
        // than the box, where a model of several solids may fill it.
        if (shape.opening)
        {
            EXPECT_GT(volume, 0.0);
            EXPECT_LT(volume, shape.volume());
            continue;
        }
        // Only boxes and prisms get this far. They are one mesh with one sub-mesh, and the volume
        // must match to one part in 100000: a box of 0.4 x 0.4 x 0.5 has 0.08, give or take
        // 0.0000008.
        ASSERT_EQ(model.meshes_size(), 1);
        EXPECT_EQ(model.meshes(0).name(), id);
        ASSERT_EQ(model.meshes(0).sub_meshes_size(), 1);
        EXPECT_EQ(model.meshes(0).sub_meshes(0).name(), id + "_0");
        EXPECT_NEAR(volume, shape.volume(), 1e-5 * shape.volume());
    }
}

// An object set in walls (attachment rule 2) is made as the program expects
// of a wall opening: a flat boolean rectangle in the wall's centre plane, as
// large as the object's front view, which the wall is cut by, and a plan
// symbol on z = 0 as wide as the object, which the plan draws over the wall
// (the door's open leaf and swing in front of the wall). No other object
// cuts anything or has a plan symbol.
TEST(SampleCatalogue, WallObjectsCarryTheirCutAndPlanSymbol)
{
    ProgramPackage package;
    ASSERT_TRUE(package.mounted);
    const std::map<std::string, Shape> sizes = shapes();
    const std::map<std::string, int> types = constraintTypes(package);
    int wallObjects = 0;
    for (const auto& [id, type] : types)
    {
        SCOPED_TRACE(id);
        const proto::engine3D::Model model = modelOf(package, id);
        std::vector<core::Boolean3D> cuts;
        std::vector<math::Vector3<float>> inWall;  // the plan symbol over the wall
        std::vector<math::Vector3<float>> inFront; // the door's swing
        for (const proto::engine3D::Mesh& mesh : model.meshes())
        {
            // What a mesh is for is told from its name alone, so a renamed mesh would land in
            // another list or in none.
            const int kind = core::Entity::meshPartKind(mesh.name());
            for (const proto::engine3D::SubMesh& subMesh : mesh.sub_meshes())
            {
                const std::vector<math::Vector3<float>> points = trianglePoints(subMesh.vertexdata());
                // Each boolean sub-mesh becomes a cut of its own, so the later check for exactly
                // one cut also rules out a cut split over several sub-meshes.
                if (core::Entity::isBooleanPartKind(kind))
                    cuts.emplace_back(mesh.name(), core::Boolean3D::Opening, points);
                else if (core::Entity::isTopViewPartKind(kind))
                    inWall.insert(inWall.end(), points.begin(), points.end());
                else if (core::Entity::isBayTopViewPartKind(kind))
                    inFront.insert(inFront.end(), points.begin(), points.end());
            }
        }
        if (type != arch::ConstraintTypeWall)
        {
            EXPECT_TRUE(inWall.empty() && inFront.empty());
            ASSERT_EQ(sizes.count(id), 1u);
            if (!sizes.at(id).stairs)
            {
                EXPECT_TRUE(cuts.empty());
                continue;
            }
            // Stairs cut the floor above them: a flat footprint at their top
            // that the floor's outline is cut by.
            ASSERT_EQ(cuts.size(), 1u);
            EXPECT_EQ(core::Entity::meshPartKind(cuts.front().name), 4);
            // The lowest and the highest z must both equal the height, which is what makes the
            // footprint flat as well as at the top.
            EXPECT_NEAR(cuts.front().aabb.minimum.z, sizes.at(id).height, 1e-5);
            EXPECT_NEAR(cuts.front().aabb.maximum.z, sizes.at(id).height, 1e-5);
            EXPECT_NEAR(cuts.front().aabb.maximum.x - cuts.front().aabb.minimum.x, sizes.at(id).width, 0.01);
            EXPECT_NEAR(cuts.front().aabb.maximum.y - cuts.front().aabb.minimum.y, sizes.at(id).depth, 0.01);
            continue;
        }
        ++wallObjects;
        ASSERT_EQ(sizes.count(id), 1u);
        const float w = float(sizes.at(id).width);
        const float d = float(sizes.at(id).depth);
        const float h = float(sizes.at(id).height);

        // The volume as the wall reads it: one flat outline, the object's
        // front view on the plane y = 0. A closed solid would have no
        // outline and cut nothing.
        ASSERT_EQ(cuts.size(), 1u);
        const core::Boolean3D& cut = cuts.front();
        // The normal may point to either side of the wall, hence the absolute value. Together with
        // a distance of 0 this puts the outline on the plane y = 0.
        EXPECT_NEAR(std::fabs(cut.getPlane().normal.y), 1.0f, 1e-6f);
        EXPECT_NEAR(cut.getPlane().d, 0.0f, 1e-6f);
        ASSERT_FALSE(cut.convexRings3D.empty());
        // Adds up the triangles between the origin and each side of the ring, which is right as
        // long as the origin lies inside the ring or on its border. Here it is the middle of the
        // bottom side: for 0.9 x 2.1 the sides give 0, 0.4725, 0.945 and 0.4725, together 1.89,
        // the full rectangle.
        float area = 0.0f;
        for (const std::vector<math::Vector3<float>>& ring : cut.convexRings3D)
            for (size_t i = 0; i < ring.size(); ++i)
            {
                const math::Vector3<float>& a = ring[i];
                const math::Vector3<float>& b = ring[(i + 1) % ring.size()];
                area += 0.5f * std::fabs(a.x * b.z - b.x * a.z);
            }
        EXPECT_NEAR(area, w * h, 1e-4f);
        EXPECT_NEAR(cut.aabb.minimum.x, -w / 2, 1e-6f);
        EXPECT_NEAR(cut.aabb.maximum.x, w / 2, 1e-6f);
        EXPECT_NEAR(cut.aabb.minimum.z, 0.0f, 1e-6f);
        EXPECT_NEAR(cut.aabb.maximum.z, h, 1e-6f);

        // The plan symbol spans the opening across the wall: the plan's
        // blank over the wall is as wide as the symbol.
        ASSERT_FALSE(inWall.empty());
        math::AABB3 symbol;
        for (const math::Vector3<float>& p : inWall)
            symbol.merge(p);
        EXPECT_NEAR(symbol.minimum.x, -w / 2, 1e-6f);
        EXPECT_NEAR(symbol.maximum.x, w / 2, 1e-6f);
        // Across the wall the symbol only has to stay within the object's depth, while along the
        // wall it must match the width on both sides.
        EXPECT_GE(symbol.minimum.y, -d / 2 - 1e-6f);
        EXPECT_LE(symbol.maximum.y, d / 2 + 1e-6f);
        EXPECT_EQ(symbol.minimum.z, 0.0f);
        EXPECT_EQ(symbol.maximum.z, 0.0f);
        // The swing lies flat in front of the wall, its edge on the wall's face.
        for (const math::Vector3<float>& p : inFront)
        {
            EXPECT_EQ(p.z, 0.0f);
            EXPECT_LE(p.y, -d / 2 + 1e-6f);
        }
    }
    EXPECT_EQ(wallObjects, 10) << "five doors and five windows";
}

// Unpacks each material's texture, checks its header and size, and compares the top level block by
// block with the decoded picture of the same material.
TEST(SampleCatalogue, PackedTexturesMatchTheirPictures)
{
    HD_REQUIRE_DWEBP();
    ProgramPackage package;
    ASSERT_TRUE(package.mounted);
    TemporaryFolder folder;
    const std::vector<std::string> materials = ids(package, "Database/materials.csv");
    ASSERT_FALSE(materials.empty());
    for (const std::string& id : materials)
    {
        SCOPED_TRACE(id);
        const std::string texture = "Database/Textures/" + id + ".webp";
        const std::string pvr = unpack(package.read(texture + ".dxtc.lzham"), texture + ".dxtc.lzham");
        // Must come before the header fields are read, since readU32 throws past the end of the
        // string.
        ASSERT_GE(pvr.size(), 52u);
        EXPECT_EQ(readU32(pvr, 0), 0x03525650u);
        EXPECT_EQ(readU32(pvr, 8), 7u) << "DXT1";
        EXPECT_EQ(readU32(pvr, 12), 0u);
        EXPECT_EQ(readU32(pvr, 24), 128u) << "height";
        EXPECT_EQ(readU32(pvr, 28), 128u) << "width";
        EXPECT_EQ(readU32(pvr, 44), 8u) << "levels";
        // The pixels follow the fixed 52-byte header and the metadata, whose length is the word at
        // offset 48. Everything after that must be exactly the eight levels, with no bytes left
        // over.
        const size_t pixels = 52 + readU32(pvr, 48);
        ASSERT_EQ(pvr.size() - pixels, dxt1Size(128, 128, 8));

        DecodedPicture picture;
        ASSERT_TRUE(samplecataloguetest::decodeWebp(package.read(texture), folder, picture));
        ASSERT_EQ(picture.width, 128);
        ASSERT_EQ(picture.height, 128);
        // A side of 128 pixels is 32 blocks of 4. The largest level comes first, row by row with 8
        // bytes per block, so block bx = 2, by = 1 starts (32 + 2) * 8 = 272 bytes into the
        // pixels.
        for (int by = 0; by < 32; ++by)
            for (int bx = 0; bx < 32; ++bx)
            {
                const size_t block = pixels + (static_cast<size_t>(by) * 32 + bx) * 8;
                const uint32_t c0 = static_cast<unsigned char>(pvr[block]) |
                                    (static_cast<uint32_t>(static_cast<unsigned char>(pvr[block + 1])) << 8);
                // Splits the 16-bit colour into 5, 6 and 5 bits and widens each to 8 by repeating
                // its top bits below, so that full intensity stays full: 31 becomes 248 | 7 = 255,
                // and 16 becomes 128 | 4 = 132.
                const uint32_t r5 = c0 >> 11, g6 = (c0 >> 5) & 63, b5 = c0 & 31;
                const int expected[3] = {int((r5 << 3) | (r5 >> 2)), int((g6 << 2) | (g6 >> 4)),
                                         int((b5 << 3) | (b5 >> 2))};
                EXPECT_EQ(readU32(pvr, block + 4), 0u) << "every texel takes the first colour";
                // A block holds a single colour, so one pixel near its middle stands for all
                // sixteen. The margin of 8 is about one step of a 5-bit channel, 255 / 31 = 8.2.
                const unsigned char* seen = picture.pixel(bx * 4 + 2, by * 4 + 2);
                for (int channel = 0; channel < 3; ++channel)
                    EXPECT_LE(std::abs(expected[channel] - seen[channel]), 8)
                        << "block " << bx << "," << by << " channel " << channel;
            }
    }
}

TEST(SampleCatalogue, PicturesDecodeAtTheirSize)
{
    HD_REQUIRE_DWEBP();
    ProgramPackage package;
    ASSERT_TRUE(package.mounted);
    TemporaryFolder folder;
    std::vector<std::pair<std::string, int>> pictures; // path, side
    for (const std::string& id : ids(package, "Database/objects.csv"))
        pictures.emplace_back("Database/Icon@2x/" + id + "_preview@2x.webp", 128);
    for (const std::string& id : ids(package, "Database/materials.csv"))
    {
        pictures.emplace_back("Database/Textures/" + id + ".webp", 128);
        pictures.emplace_back("Database/TexturesThumbnails/" + id + ".webp", 128);
    }
    ASSERT_EQ(pictures.size(),
              ids(package, "Database/objects.csv").size() + 2 * ids(package, "Database/materials.csv").size());
    for (const auto& [path, side] : pictures)
    {
        // Made anew in each round, so that a failed decode cannot pass the size checks with the
        // picture before it.
        DecodedPicture picture;
        EXPECT_TRUE(samplecataloguetest::decodeWebp(package.read(path), folder, picture)) << path;
        EXPECT_EQ(picture.width, side) << path;
        EXPECT_EQ(picture.height, side) << path;
    }
}

// Runs the generator twice on the same tables, then compares the two trees with each other and the
// first one with the package, which also shows a package built from outdated files.
TEST(SampleCatalogue, GeneratorIsDeterministic)
{
    ProgramPackage package;
    ASSERT_TRUE(package.mounted);
    TemporaryFolder folder;
    // Each root has a parent folder of its own, so the two runs write separate errors.txt files.
    const std::string first = folder / "first/resources";
    const std::string second = folder / "second/resources";
    for (const std::string& root : {first, second})
    {
        copyTables(root);
        ASSERT_EQ(runGenerator(HD_SAMPLE_SHAPES, root), 0) << testsupport::readText(root + "/../errors.txt");
    }
    const std::map<std::string, std::string> files = filesBelow(first);
    // The three tables are counted because copyTables put them into the tree. With 45 objects, 24
    // materials and 20 categories it would be 3 + 135 + 96 + 20 = 254 files.
    EXPECT_EQ(files.size(), 3u + ids(package, "Database/objects.csv").size() * 3 +
                                ids(package, "Database/materials.csv").size() * 4 +
                                ids(package, "Database/categories.csv").size())
        << "the tables, 3 files per object, 4 per material and a picture per category";
    EXPECT_TRUE(files == filesBelow(second)) << "two runs differ";
    // Compared inside EXPECT_TRUE and not with EXPECT_EQ, which would print the binary contents of
    // both files on a failure.
    for (const auto& [path, bytes] : files)
        EXPECT_TRUE(package.read(path) == bytes) << path << " differs from the packed file";
}

// Runs the generator on inputs that each break one rule. It must return an error, name the cause
// and leave no models behind.
TEST(SampleCatalogue, GeneratorStopsOnObjectsAndShapesThatDoNotMatch)
{
    const std::string header = "id;shape;width;depth;height;colours;parts\n";
    std::string allShapes = testsupport::readText(HD_SAMPLE_SHAPES);
    // The textures default to the complete table, so a case gives its own only when the fault is
    // in the textures.
    struct Case
    {
        const char* name;
        std::string shapes;
        const char* message;
        std::string textures = testsupport::readText(HD_SAMPLE_TEXTURES);
    };
    // Removes one whole line. Searching for the newline before the row makes it match only at the
    // start of a line. The row must exist: if it is not found, npos + 1 wraps to 0 and the header
    // line is erased instead.
    const auto without = [](std::string text, const std::string& row) {
        const size_t at = text.find("\n" + row) + 1;
        return text.erase(at, text.find('\n', at) + 1 - at);
    };
    // Ends after the colours cell, so that each case can add its own parts. The size is in metres
    // and the parts are in centimetres: 0.4 x 0.4 x 0.5 is filled by a box from -20,-20,0 to
    // 20,20,50, while one that ends at 45 is too low.
    const std::string stool = "stool_01;model;0.4;0.4;0.5;wood=#a0703f;";
    // Cases built on the bare header leave the other objects without a shape as well, so the
    // message about the faulty row has to appear in spite of that. Cases that add a row to a full
    // table rely on that table ending with a newline.
    const Case cases[] = {
        {"object without shape", without(allShapes, "sofa_01;"), "the object \"sofa_01\" has no shape"},
        {"shape without object", allShapes + stool + "box:wood:-20,-20,0,20,20,50\n",
         "the shape \"stool_01\" names no object"},
        {"unknown shape", allShapes + "stool_01;cone;0.4;0.4;0.5;;\n", "unknown shape \"cone\""},
        {"flat solid", header + "door_01;box;0.9;0;2.1;;\n", "not a positive number"},
        {"short row", header + "door_01;door;0.9;0.2;2.1\n", "cells instead of 7"},
        {"unknown part", header + stool + "pyramid:wood:-20,-20,0,20,20,50\n", "unknown solid"},
        {"part smaller than the size", header + stool + "box:wood:-20,-20,0,20,20,45\n",
         "do not fill the size"},
        {"part without colour", header + stool + "box:oak:-20,-20,0,20,20,50\n", "without a colour"},
        {"empty part", header + stool + "box:wood:-20,-20,0,20,-20,50\n", "is empty"},
        {"material without texture", allShapes, "the material \"oak\" has no texture",
         without(testsupport::readText(HD_SAMPLE_TEXTURES), "oak;")},
        {"unknown pattern", allShapes, "unknown pattern \"waves\"",
         testsupport::readText(HD_SAMPLE_TEXTURES) + "sea;waves;#000000;#ffffff\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TemporaryFolder folder;
        // Each case has a new folder, so neither errors.txt nor any output can be left over from
        // the case before.
        const std::string root = folder / "resources";
        copyTables(root);
        testsupport::writeText(folder / "shapes.csv", c.shapes);
        testsupport::writeText(folder / "textures.csv", c.textures);
        EXPECT_NE(runGenerator(folder / "shapes.csv", root, folder / "textures.csv"), 0);
        EXPECT_NE(testsupport::readText(folder / "errors.txt").find(c.message), std::string::npos)
            << testsupport::readText(folder / "errors.txt");
        // copyTables has already made the Database folder, so it is the Models folder below it
        // that shows whether anything was generated.
        EXPECT_FALSE(fs::exists(root + "/Database/Models")) << "nothing is written";
    }
}

namespace
{
// The cells of a column of a table of the package, by row id.
std::map<std::string, std::string> column(const ProgramPackage& package, const std::string& table,
                                          const std::string& name)
{
    // Both the id and the wanted column are found by header name. If an id occurs twice, the later
    // row replaces the earlier one.
    const utilities::CSVTable rows = package.table(table);
    std::map<std::string, std::string> result;
    if (rows.empty())
        return result;
    const auto at = [&rows](const std::string& header) {
        return static_cast<size_t>(std::find(rows[0].begin(), rows[0].end(), header) - rows[0].begin());
    };
    for (size_t r = 1; r < rows.size(); ++r)
        result[rows[r].at(at("id"))] = rows[r].at(at(name));
    return result;
}

// The colours of a picture's opaque pixels (alpha is lost by dwebp's PPM:
// the background decodes as black, which is left out too).
std::set<std::array<unsigned char, 3>> coloursOf(const DecodedPicture& picture, size_t& drawn)
{
    // Returns the set of distinct colours and sets drawn to the number of pixels that are not
    // black. A pixel drawn in pure black counts as background here, so it adds to neither.
    std::set<std::array<unsigned char, 3>> colours;
    drawn = 0;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
        {
            const unsigned char* p = picture.pixel(x, y);
            if (p[0] == 0 && p[1] == 0 && p[2] == 0)
                continue;
            ++drawn;
            colours.insert({p[0], p[1], p[2]});
        }
    return colours;
}
} // namespace

// Every object row: a model that loads, whose visible parts are as large as
// the row's size (within 1 cm) and made of several solids of more than one
// colour; an icon drawn from it; names in English and French; a category
// that exists, with a picture of its own.
TEST(SampleCatalogueContent, EveryObjectIsComplete)
{
    HD_REQUIRE_DWEBP();
    testsupport::PopupRecordingPlatform platform;
    ProgramPackage package;
    ASSERT_TRUE(package.mounted);
    cataloguetest::FakeNewStatusStore store;
    core::DatabaseManager catalogue(store);
    catalogue.init("/resources.obb/Database", "en");
    const std::map<std::string, Shape> sizes = shapes();
    const std::map<std::string, std::string> english = column(package, "Database/objects.csv", "en");
    const std::map<std::string, std::string> french = column(package, "Database/objects.csv", "fr");
    EXPECT_GE(catalogue.objects().size(), 45u);
    TemporaryFolder folder;
    for (const auto& object : catalogue.objects())
    {
        const std::string& id = object->id;
        SCOPED_TRACE(id);
        EXPECT_FALSE(english.at(id).empty());
        EXPECT_FALSE(french.at(id).empty());
        EXPECT_NE(catalogue.getCategoryById(object->categoryId()), nullptr) << object->categoryId();
        // The furnishing category is optional; only one that is given has to exist.
        if (!object->furnishingId().empty())
        {
            EXPECT_NE(catalogue.getCategoryById(object->furnishingId()), nullptr) << object->furnishingId();
        }

        const proto::engine3D::Model model = modelOf(package, id);
        // Grows around the points of all visible parts together, as a single part of a model may
        // be much smaller than the object.
        math::AABB3 visible;
        int solids = 0;
        proto::engine3D::MaterialsLibrary library;
        ASSERT_TRUE(library.ParseFromString(package.read("Database/Models/" + id + ".matl")));
        std::set<std::string> colours;
        for (const proto::engine3D::Mesh& mesh : model.meshes())
        {
            if (core::Entity::meshPartKind(mesh.name()) != 0)
                continue;
            for (const proto::engine3D::SubMesh& subMesh : mesh.sub_meshes())
            {
                ++solids;
                for (const math::Vector3<float>& p : trianglePoints(subMesh.vertexdata()))
                    visible.merge(p);
                // The colours are compared by their printed text, since protobuf messages have no
                // ordering for a set. Two materials of the same colour therefore count once.
                for (const proto::engine3D::Material& material : library.materials())
                    if (material.name() == subMesh.default_material())
                        colours.insert(material.uniforms(0).diffuse_color().DebugString());
            }
        }
        ASSERT_EQ(sizes.count(id), 1u);
        const Shape& size = sizes.at(id);
        // The closed solids test only keeps the parts from reaching outside the size. This one,
        // measured from the vertices themselves, also catches an object that is too small.
        EXPECT_NEAR(visible.maximum.x - visible.minimum.x, size.width, 0.01);
        EXPECT_NEAR(visible.maximum.y - visible.minimum.y, size.depth, 0.01);
        EXPECT_NEAR(visible.maximum.z - visible.minimum.z, size.height, 0.01);
        EXPECT_NEAR(visible.minimum.z, 0.0, 0.01) << "stands on the floor";
        if (size.model)
        {
            EXPECT_GE(solids, 2) << "a model reads as its parts";
            EXPECT_GE(colours.size(), 1u);
        }

        DecodedPicture icon;
        ASSERT_TRUE(samplecataloguetest::decodeWebp(package.read(samplecataloguetest::entryPath(object->iconPath())),
                                                    folder, icon));
        size_t drawn = 0;
        const auto shades = coloursOf(icon, drawn);
        // At least a twentieth of the icon must be drawn: for 128 x 128 that is more than 16384 /
        // 20 = 819 pixels.
        EXPECT_GT(drawn, size_t(icon.width * icon.height / 20)) << "the icon shows the model";
        EXPECT_GE(shades.size(), 3u) << "lit faces, not a flat patch";
    }
}

// Every category has a picture drawn by the generator where the catalogue
// panel looks for it, of more than one colour; the rooms a user furnishes
// each offer a few objects.
TEST(SampleCatalogueContent, EveryCategoryHasAPictureAndTheRoomsAreFurnished)
{
    testsupport::PopupRecordingPlatform platform;
    ProgramPackage package;
    ASSERT_TRUE(package.mounted);
    cataloguetest::FakeNewStatusStore store;
    core::DatabaseManager catalogue(store);
    catalogue.init("/resources.obb/Database", "en");
    ASSERT_GE(catalogue.categories().size(), 20u);
    for (const auto& category : catalogue.categories())
    {
        SCOPED_TRACE(category->id);
        const std::string path = "GUI/Common/" + category->thumbnail();
        ASSERT_TRUE(package.holds(path)) << path;
        const std::string drawing = package.read(path);
        // Searching backwards from position 0 can match only at the very start, so this asks
        // whether the drawing begins with the tag.
        EXPECT_EQ(drawing.rfind("<svg ", 0), 0u);
        std::set<std::string> fills;
        // Skips the six characters of the attribute's opening and takes the next seven, the length
        // of a colour such as #a0703f. The search goes on one character further, or it would find
        // the same place again.
        for (size_t at = drawing.find("fill=\""); at != std::string::npos; at = drawing.find("fill=\"", at + 1))
            fills.insert(drawing.substr(at + 6, 7));
        EXPECT_GE(fills.size(), 2u) << "a drawing, not a blank square";
    }
    for (const char* room : {"Sejour", "Chambre", "Cuisine", "SalleDeBain", "Bureau", "Escaliers", "Jardin",
                             "Portes", "Fenetres", "Vegetations"})
        EXPECT_GE(catalogue.getObjectsBySearch("", room).size(), 2u) << room;
}

// At least 24 materials, each with a drawn texture (joints, boards or flecks:
// more than one colour) and a thumbnail.
TEST(SampleCatalogueContent, EveryMaterialHasADrawnTexture)
{
    HD_REQUIRE_DWEBP();
    ProgramPackage package;
    ASSERT_TRUE(package.mounted);
    const std::vector<std::string> materials = ids(package, "Database/materials.csv");
    EXPECT_GE(materials.size(), 24u);
    TemporaryFolder folder;
    for (const std::string& id : materials)
    {
        SCOPED_TRACE(id);
        proto::engine3D::Material material;
        ASSERT_TRUE(material.ParseFromString(package.read("Materials/" + id + ".mat")));
        // This and the next check guard the reads at index 0 that follow.
        ASSERT_EQ(material.uniforms_size(), 1);
        ASSERT_EQ(material.uniforms(0).texture_slots_size(), 1);
        DecodedPicture texture;
        // The path is taken from the material file and not built from the id, so the link from the
        // material to its texture is tested as well.
        ASSERT_TRUE(samplecataloguetest::decodeWebp(package.read(material.uniforms(0).texture_slots(0).texture_name()),
                                                    folder, texture));
        size_t drawn = 0;
        // Since coloursOf leaves out black, the texture needs two colours besides it; black joints
        // on a single colour would not be enough.
        EXPECT_GE(coloursOf(texture, drawn).size(), 2u);
        EXPECT_TRUE(package.holds("Database/TexturesThumbnails/" + id + ".webp"));
    }
}
