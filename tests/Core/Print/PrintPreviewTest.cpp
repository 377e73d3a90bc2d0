// The print preview over plans drawn through the application's site: the
// floor slabs, the rooms that leave the print, the room sets cut by
// connection and by the printer's volume, their order, the camera on the
// selection, the preview picture's view and the objects shown.

#include "Entities/InMemoryModels.h"
#include "FakeThumbnailManager.h"
#include "PrintRoomSetsFixture.h"

#include "Architecture/Architecture.h"
#include "Architecture/Object.h"
#include "Architecture/ObjectConstraint.h"
#include "Architecture/ObjectSnapshot.h"
#include "Architecture/Storey.h"
#include "Architecture/Wall.h"
#include "Core/Camera/CameraManager.h"
#include "Core/Entities/ObjectEntity.h"
#include "Core/Entities/StoreyNode.h"
#include "Core/Entities/SubEntity.h"
#include "Core/Entities/WallEntity.h"
#include "Core/Sites/ArchitectureSite.h"
#include "Engine3D/GUIKeyEvent.h"
#include "Engine3D/Mesh.h"
#include "Engine3D/MeshManager.h"
#include "Engine3D/VertexData.h"
#include "Engine3D/VertexFormat.h"
#include "Math/AABB3.h"
#include "Math/Vector3.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

using engine3D::PrintableObjExporter;

namespace printpreviewtest
{
using Mesh = PrintableObjExporter::PrintableMesh;
using Triangle = PrintableObjExporter::Triangle;
using V3 = math::Vector3<float>;

// Undirected edges by their corners' positions, each with its use count.
std::map<std::pair<std::array<float, 3>, std::array<float, 3>>, int> edgeUses(
    const std::vector<std::array<std::array<float, 3>, 3>>& triangles)
{
    std::map<std::pair<std::array<float, 3>, std::array<float, 3>>, int> uses;
    for (const auto& t : triangles)
        for (int i = 0; i < 3; ++i)
        {
            std::array<float, 3> a = t[size_t(i)];
            std::array<float, 3> b = t[size_t((i + 1) % 3)];
            if (b < a)
                std::swap(a, b);
            ++uses[{a, b}];
        }
    return uses;
}

// Closed: every edge borders exactly two triangles.
bool closed(const std::vector<std::array<std::array<float, 3>, 3>>& triangles)
{
    const auto uses = edgeUses(triangles);
    return !uses.empty() &&
           std::all_of(uses.begin(), uses.end(), [](const auto& edge) { return edge.second == 2; });
}

// The volume enclosed, positive when the faces turn outwards.
double signedVolume(const std::vector<std::array<std::array<float, 3>, 3>>& triangles)
{
    double volume = 0.0;
    for (const auto& t : triangles)
    {
        const auto& a = t[0];
        const auto& b = t[1];
        const auto& c = t[2];
        volume += (double(a[0]) * (double(b[1]) * c[2] - double(b[2]) * c[1]) -
                   double(a[1]) * (double(b[0]) * c[2] - double(b[2]) * c[0]) +
                   double(a[2]) * (double(b[0]) * c[1] - double(b[1]) * c[0])) /
                  6.0;
    }
    return volume;
}

std::vector<std::array<std::array<float, 3>, 3>> corners(const Mesh& mesh)
{
    std::vector<std::array<std::array<float, 3>, 3>> out;
    for (const Triangle& t : mesh.mTriangles)
        out.push_back({{mesh.mPositions[t[0]], mesh.mPositions[t[1]], mesh.mPositions[t[2]]}});
    return out;
}

// The slab of a floor given by its positions (z = 1) and counter-clockwise
// triangles.
Mesh slabOf(const std::vector<std::array<float, 2>>& points, const std::vector<Triangle>& triangles)
{
    Mesh floor;
    for (const auto& p : points)
    {
        floor.mPositions.push_back({{p[0], p[1], 1.0f}});
        floor.mTexcoords.push_back({{p[0] * 0.5f, p[1] * 0.5f}});
    }
    floor.mTriangles = triangles;
    Mesh slab;
    PrintableObjExporter::buildSlabMesh(floor, slab);
    PrintableObjExporter::removeDuplicateSideFaces(slab);
    return slab;
}

// Counts of top (z = 1, facing up), bottom (z = 0.8) and side triangles.
std::tuple<int, int, int> faceCounts(const Mesh& slab)
{
    int top = 0;
    int bottom = 0;
    int side = 0;
    for (const auto& t : corners(slab))
    {
        const bool up = std::all_of(t.begin(), t.end(), [](const auto& p) { return std::fabs(p[2] - 1.0f) < 1e-6f; });
        const bool down = std::all_of(t.begin(), t.end(), [](const auto& p) { return std::fabs(p[2] - 0.8f) < 1e-6f; });
        (up ? top : down ? bottom : side) += 1;
    }
    return std::make_tuple(top, bottom, side);
}

// The catalogue models and the printable ones (those in the print cache),
// served from memory by catalogue id: the file named need only exist. Kept for
// the whole run: the mesh managers of the tests' engines hold it, and their
// objects its meshes.
class PrintModels : public engine3D::IMeshFileHandler
{
public:
    const std::set<std::string>& getExtensions() const override { return catalogue.getExtensions(); }
    bool load(const std::string& path, std::vector<engine3D::Mesh*>& meshes,
              engine3D::MaterialsLibrary& library) override
    {
        const bool printable = path.find("Cblk_export3Dprint_cache/") != std::string::npos;
        return (printable ? this->printable : catalogue).load(path, meshes, library);
    }
    objecttest::InMemoryModels catalogue;
    objecttest::InMemoryModels printable;
};

PrintModels& printModels()
{
    static PrintModels models;
    return models;
}

std::unique_ptr<engine3D::Mesh> boxMesh(const std::string& name, const math::AABB3& shape)
{
    proto::engine3D::Mesh record;
    record.set_name(name);
    const V3& a = shape.minimum;
    const V3& b = shape.maximum;
    objecttest::addPositionSubMesh(record, "part", {a.x, a.y, a.z, b.x, a.y, a.z, b.x, b.y, b.z, a.x, b.y, b.z},
                                   {0, 1, 2, 0, 2, 3}, shape);
    auto mesh = std::make_unique<engine3D::Mesh>();
    const engine3D::MaterialsLibrary library;
    EXPECT_TRUE(mesh->load(record, "test", library));
    return mesh;
}

class PrintPreview : public printtest::PrintRoomSetsFixture
{
protected:
    using PrintWall = PrintableObjExporter::PrintWall;

    PrintPreview()
    {
        static bool registered = false;
        if (!registered)
        {
            const math::AABB3 box(V3(-0.2f, -0.2f, 0.0f), V3(0.2f, 0.2f, 0.5f));
            printModels().catalogue.add("print_box", boxMesh("box", box));
            printModels().catalogue.add("no_print_model", boxMesh("box", box));
            printModels().printable.add("print_box", boxMesh("box_printable", box));
            registered = true;
        }
        engine3D::MeshManager::getInstance()->addFileHandler(&printModels());
    }

    // The entry and the preview that follows the model downloads, a few
    // frames later: the print mode's floors are built by then.
    PrintableObjExporter& preview()
    {
        engine.frame();
        PrintableObjExporter& exporter = enter();
        for (int frame = 0; frame < 3; ++frame)
            engine.frame();
        wrapper.takeTexts();
        exporter.runPrepareSceneForPreview();
        return exporter;
    }

    arch::Room* named(arch::Room* room, const std::string& name)
    {
        room->setNameWithoutCommand(name);
        return room;
    }

    // In every set, each wall any room lists is printed by exactly one room.
    static void expectEachWallPrintedOnce(const PrintableObjExporter& exporter)
    {
        for (size_t s = 0; s < exporter.roomSets().size(); ++s)
        {
            const RoomSet& set = exporter.roomSets()[s];
            std::map<const core::WallEntity*, int> owners;
            for (const PrintRoom& room : set.mRooms)
            {
                for (const PrintWall& wall : room.mSharedWalls)
                    owners.emplace(wall.mEntity, 0);
                for (const PrintWall& wall : room.mWalls)
                    ++owners[wall.mEntity];
            }
            for (const auto& owner : owners)
                EXPECT_EQ(owner.second, 1) << "set " << s << ", wall entity " << owner.first;
        }
    }

    // The indices of the sets holding the room.
    static std::vector<int> setsOf(const PrintableObjExporter& exporter, const arch::Room* room)
    {
        std::vector<int> found;
        for (size_t s = 0; s < exporter.roomSets().size(); ++s)
            for (const PrintRoom& print : exporter.roomSets()[s].mRooms)
                if (print.mEntity == entityOf(room))
                    found.push_back(int(s));
        return found;
    }

    core::CameraManager& cameras() { return *core::CameraManager::instance(); }
};

// A capture manager that notes the camera and the selection it is asked to
// capture with.
class ViewNotingThumbnails : public core_test::FakeThumbnailManager
{
public:
    explicit ViewNotingThumbnails(const PrintableObjExporter& exporter) : exporter(exporter) {}
    bool takeScreenshot(const std::string& path) override
    {
        const core::CameraManager& cameras = *core::CameraManager::instance();
        pitch = cameras.getPrint3DPreviewPitch();
        yaw = cameras.getPrint3DPreviewYaw();
        distance = cameras.getPrint3DPreviewDistance();
        position = cameras.getPosition();
        sets = exporter.roomSets().size();
        shownRooms = exporter.roomSets().back().mRooms.size();
        currentSet = exporter.currentRoomSet();
        return FakeThumbnailManager::takeScreenshot(path);
    }
    const PrintableObjExporter& exporter;
    float pitch = 0.0f;
    float yaw = 0.0f;
    float distance = 0.0f;
    V3 position{0.0f, 0.0f, 0.0f};
    size_t sets = 0;
    size_t shownRooms = 0;
    int currentSet = -1;
};
} // namespace printpreviewtest

using namespace printpreviewtest;

// Slabs of small floors: top and bottom copy each floor triangle, sides stand
// along the outline only, the whole is closed and turns its faces outwards,
// and the bottom lies 0.2 below the top.
TEST(PrintPreviewSlabs, FloorTable)
{
    struct Case
    {
        const char* what;
        std::vector<std::array<float, 2>> points;
        std::vector<Triangle> triangles;
        int top, bottom, side;
        double area;
    };
    const Case cases[] = {
        {"two triangles on a diagonal", {{0, 0}, {2, 0}, {2, 1}, {0, 1}}, {{{0, 1, 2}}, {{0, 2, 3}}}, 2, 2, 8, 2.0},
        {"one triangle", {{0, 0}, {1, 0}, {0, 1}}, {{{0, 1, 2}}}, 1, 1, 6, 0.5},
        {"a fan of four around a centre",
         {{0, 0}, {2, 0}, {2, 2}, {0, 2}, {1, 1}},
         {{{0, 1, 4}}, {{1, 2, 4}}, {{2, 3, 4}}, {{3, 0, 4}}},
         4, 4, 8, 4.0},
        {"two triangles apart",
         {{0, 0}, {1, 0}, {0, 1}, {5, 0}, {6, 0}, {5, 1}},
         {{{0, 1, 2}}, {{3, 4, 5}}},
         2, 2, 12, 1.0},
        // The same two triangles with their shared corners given twice: the
        // merge finds the shared diagonal all the same.
        {"two triangles with their own corners",
         {{0, 0}, {2, 0}, {2, 1}, {0, 0}, {2, 1}, {0, 1}},
         {{{0, 1, 2}}, {{3, 4, 5}}},
         2, 2, 8, 2.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const Mesh slab = slabOf(c.points, c.triangles);
        EXPECT_EQ(faceCounts(slab), std::make_tuple(c.top, c.bottom, c.side));
        EXPECT_TRUE(closed(corners(slab)));
        EXPECT_NEAR(signedVolume(corners(slab)), c.area * 0.2, 1e-5);
        EXPECT_EQ(slab.mPositions.size(), slab.mTexcoords.size());
    }
}

// A floor of more vertices than 16-bit indices reach: the bottom copy's
// corners lie past 65,535 and still name their own vertices.
TEST(PrintPreviewSlabs, IndicesPastSixteenBits)
{
    std::vector<std::array<float, 2>> points;
    std::vector<Triangle> triangles;
    const uint32_t count = 11000;
    for (uint32_t i = 0; i < count; ++i)
    {
        const float x = float(i % 100) * 2.0f;
        const float y = float(i / 100) * 2.0f;
        points.insert(points.end(), {{x, y}, {x + 1.0f, y}, {x, y + 1.0f}});
        triangles.push_back({{3 * i, 3 * i + 1, 3 * i + 2}});
    }
    ASSERT_GT(points.size() * 2, 65536u);
    const Mesh slab = slabOf(points, triangles);
    EXPECT_EQ(slab.mTriangles.size(), size_t(count) * 8);
    EXPECT_EQ(faceCounts(slab), std::make_tuple(int(count), int(count), int(count) * 6));
    EXPECT_NEAR(signedVolume(corners(slab)), count * 0.5 * 0.2, 1e-2);
    EXPECT_TRUE(closed(corners(slab)));
}

// The room's floor gets its slab in the preview: the floor-thickness part
// draws a closed solid 0.2 thick under the floor, its faces outwards.
TEST_F(PrintPreview, RoomEntityHoldsItsSlab)
{
    arch::Room* only = rectangle(0.0f, 0.0f, 4.0f, 3.0f);
    preview();

    const core::SubEntity* part = entityOf(only)->part(core::RoomEntity::ePartFloorThickness);
    ASSERT_NE(part, nullptr);
    const engine3D::VertexData* data = part->vertexData(0);
    ASSERT_NE(data, nullptr);
    ASSERT_NE(data->getVertices(), nullptr);
    const uint32_t vertices = data->getVertexCount();
    ASSERT_GT(vertices, 0u);
    ASSERT_EQ(vertices % 3, 0u);
    std::vector<std::array<std::array<float, 3>, 3>> triangles(vertices / 3);
    float top = -1e9f;
    float bottom = 1e9f;
    for (uint32_t v = 0; v < vertices; ++v)
    {
        float p[3] = {0.0f, 0.0f, 0.0f};
        data->getFormat().readAttribute(data->getVertices(), v, engine3D::eVertexAttributePosition3D, p);
        // Rounded so that corners computed apart meet in the edge count.
        for (float& value : p)
            value = std::round(value * 1e4f) / 1e4f;
        triangles[v / 3][v % 3] = {{p[0], p[1], p[2]}};
        top = std::max(top, p[2]);
        bottom = std::min(bottom, p[2]);
    }
    EXPECT_NEAR(top - bottom, 0.2f, 1e-4f);
    EXPECT_TRUE(closed(triangles));
    EXPECT_GT(signedVolume(triangles), 0.0);
}

// The entry's downloads end in the preview: two rooms apart are offered at
// each scale, and the first price is asked for.
TEST_F(PrintPreview, DownloadsEndInThePreview)
{
    rectangle(0.0f, 0.0f, 3.0f, 3.0f);
    rectangle(10.0f, 0.0f, 3.0f, 3.0f);
    engine.frame();
    PrintableObjExporter& exporter = enter(true);

    EXPECT_EQ(exporter.roomSets().size(), 4u);
    const std::vector<std::string> texts = wrapper.takeTexts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "askPrice:1,0"), texts.end());
}

// A set whose two rooms hang together only through a terrain room falls
// apart into two once the terrain leaves it; without pieces each set is
// offered for the small scale, then as a copy for the large one.
TEST_F(PrintPreview, TerrainLinkSplitsTheSet)
{
    arch::Room* west = rectangle(0.0f, 0.0f, 4.0f, 4.0f);
    arch::Room* terrain = rectangle(4.0f, 0.0f, 4.0f, 4.0f);
    arch::Room* east = rectangle(8.0f, 0.0f, 4.0f, 4.0f);
    terrain->setIsTerrainWithoutCommand(true);
    PrintableObjExporter& exporter = enter();
    ASSERT_EQ(exporter.roomSets().size(), 1u);
    exporter.runPrepareSceneForPreview();

    ASSERT_EQ(exporter.roomSets().size(), 4u);
    EXPECT_TRUE(setsOf(exporter, terrain).empty());
    const std::vector<int> westSets = setsOf(exporter, west);
    const std::vector<int> eastSets = setsOf(exporter, east);
    ASSERT_EQ(westSets.size(), 2u);
    ASSERT_EQ(eastSets.size(), 2u);
    EXPECT_NE(westSets, eastSets);
    for (size_t s = 0; s < 4; ++s)
    {
        EXPECT_EQ(exporter.roomSets()[s].mRooms.size(), 1u) << s;
        EXPECT_EQ(exporter.roomSets()[s].mPrintableSmall, s < 2) << s;
        EXPECT_EQ(exporter.roomSets()[s].mPrintableLarge, s >= 2) << s;
    }
    expectEachWallPrintedOnce(exporter);
}

// Three rooms apart become six sets: the three for the small scale, then
// their copies, in the same order, for the large one; the first set printable
// at the small scale is shown and the first price is asked for.
TEST_F(PrintPreview, WithoutPiecesEachSetIsOfferedTwice)
{
    arch::Room* rooms[] = {rectangle(0.0f, 0.0f, 3.0f, 3.0f), rectangle(10.0f, 0.0f, 3.0f, 3.0f),
                           rectangle(20.0f, 0.0f, 3.0f, 3.0f)};
    PrintableObjExporter& exporter = preview();

    ASSERT_EQ(exporter.roomSets().size(), 6u);
    for (size_t s = 0; s < 3; ++s)
    {
        const RoomSet& small = exporter.roomSets()[s];
        const RoomSet& large = exporter.roomSets()[s + 3];
        ASSERT_EQ(small.mRooms.size(), 1u);
        ASSERT_EQ(large.mRooms.size(), 1u);
        EXPECT_EQ(small.mRooms[0].mEntity, large.mRooms[0].mEntity);
        EXPECT_TRUE(small.mPrintableSmall && !small.mPrintableLarge) << s;
        EXPECT_TRUE(!large.mPrintableSmall && large.mPrintableLarge) << s;
    }
    for (arch::Room* room : rooms)
        EXPECT_EQ(setsOf(exporter, room).size(), 2u);
    EXPECT_FALSE(exporter.smallScaleSplit());
    EXPECT_FALSE(exporter.largeScaleSplit());
    EXPECT_EQ(exporter.currentRoomSet(), 0);
    EXPECT_EQ(wrapper.take(), "syncModelWasCut updateSizeText askPrice:1,0");
}

// A row of three rooms 15 m long is too long for the small scale, any two of
// them are not: it is cut into pieces offered at the small scale alone, each
// fitting; each room alone fits the large scale, so the row is cut there into
// one piece per room. A room too large alone lands in no piece and is named
// among the rooms that cannot be printed. The order: pieces for the large
// scale, pieces for the small one, then the whole sets.
TEST_F(PrintPreview, PiecesForTheScales)
{
    arch::Room* row[] = {named(rectangle(0.0f, 0.0f, 15.0f, 10.0f), "A"),
                         named(rectangle(15.0f, 0.0f, 15.0f, 10.0f), "B"),
                         named(rectangle(30.0f, 0.0f, 15.0f, 10.0f), "C")};
    arch::Room* hall = named(rectangle(0.0f, 40.0f, 40.0f, 5.0f), "Hall");
    PrintableObjExporter& exporter = preview();

    EXPECT_TRUE(exporter.smallScaleSplit());
    EXPECT_TRUE(exporter.largeScaleSplit());
    EXPECT_EQ(exporter.unprintableRoomNames(0), std::vector<QString>{"Hall"});
    EXPECT_EQ(exporter.unprintableRoomNames(1), std::vector<QString>{"Hall"});

    const std::vector<RoomSet>& sets = exporter.roomSets();
    // Kinds in order: 'L' large pieces, 'S' small pieces, 'W' whole sets.
    std::string kinds;
    for (const RoomSet& set : sets)
    {
        if (set.mPrintableLarge && !set.mPrintableSmall)
        {
            kinds += 'L';
            EXPECT_TRUE(set.mFitsLarge);
        }
        else if (set.mPrintableSmall && !set.mPrintableLarge)
        {
            kinds += 'S';
            EXPECT_TRUE(set.mFitsSmall);
        }
        else
        {
            kinds += 'W';
            EXPECT_FALSE(set.mFitsSmall);
        }
    }
    EXPECT_EQ(kinds, "LLLSSWW");
    for (arch::Room* room : row)
    {
        const std::vector<int> found = setsOf(exporter, room);
        ASSERT_EQ(found.size(), 3u) << room->name();
        EXPECT_EQ(kinds[size_t(found[0])], 'L');
        EXPECT_EQ(kinds[size_t(found[1])], 'S');
        EXPECT_EQ(kinds[size_t(found[2])], 'W');
    }
    const std::vector<int> hallSets = setsOf(exporter, hall);
    ASSERT_EQ(hallSets.size(), 1u);
    EXPECT_EQ(kinds[size_t(hallSets[0])], 'W');
    // The first set printable at the small scale is shown.
    EXPECT_EQ(exporter.currentRoomSet(), 3);
    expectEachWallPrintedOnce(exporter);
}

// A room inside another is printed in its parent's piece: cut from the
// front, the small room near the parent's edge would otherwise go with the
// neighbour, and its parent alone.
TEST_F(PrintPreview, ChildRoomJoinsItsParentsPiece)
{
    arch::Room* parent = rectangle(0.0f, 0.0f, 22.0f, 10.0f);
    arch::Room* child = room({{19.0f, 1.0f}, {21.0f, 1.0f}, {21.0f, 3.0f}, {19.0f, 3.0f}});
    arch::Room* neighbour = rectangle(22.0f, 0.0f, 20.0f, 10.0f);
    PrintableObjExporter& exporter = enter();
    ASSERT_EQ(exporter.roomSets().size(), 1u);
    ASSERT_EQ(find(exporter, parent).second, 0);
    ASSERT_EQ(find(exporter, child).second, 1);
    exporter.runPrepareSceneForPreview();

    ASSERT_TRUE(exporter.smallScaleSplit());
    int pieces = 0;
    for (const RoomSet& set : exporter.roomSets())
    {
        if (!set.mPrintableSmall || set.mPrintableLarge)
            continue;
        ++pieces;
        const bool withChild = lists(set.mRooms, entityOf(child));
        EXPECT_EQ(lists(set.mRooms, entityOf(parent)), withChild);
        EXPECT_NE(lists(set.mRooms, entityOf(neighbour)), withChild);
        for (const PrintRoom& print : set.mRooms)
            EXPECT_TRUE(print.mEntity != entityOf(child) || !print.mTogglable);
    }
    EXPECT_EQ(pieces, 2);
    expectEachWallPrintedOnce(exporter);
}

// A room whose ceiling is hidden leaves the print; the walls it printed go to
// the rooms that share them, even for a room inside another, which the user
// may not leave out on its own.
TEST_F(PrintPreview, HiddenCeilingRoomHandsItsWallsOver)
{
    rectangle(0.0f, 0.0f, 10.0f, 6.0f);
    arch::Room* first = room({{1.0f, 1.0f}, {3.0f, 1.0f}, {3.0f, 3.0f}, {1.0f, 3.0f}});
    arch::Room* second = room({{3.0f, 1.0f}, {5.0f, 1.0f}, {5.0f, 3.0f}, {3.0f, 3.0f}});
    engine.frame();
    PrintableObjExporter& exporter = enter();
    ASSERT_EQ(exporter.roomSets().size(), 1u);
    const RoomSet& before = exporter.roomSets()[0];
    const std::pair<int, int> a = find(exporter, first);
    const std::pair<int, int> b = find(exporter, second);
    ASSERT_GE(a.second, 0);
    ASSERT_GE(b.second, 0);
    ASSERT_FALSE(before.mRooms[size_t(a.second)].mTogglable);
    ASSERT_FALSE(before.mRooms[size_t(b.second)].mTogglable);
    // The wall between them: printed by one, shared by the other.
    const PrintRoom& owner = before.mRooms[size_t(std::min(a.second, b.second))];
    const PrintRoom& sharer = before.mRooms[size_t(std::max(a.second, b.second))];
    std::vector<const core::WallEntity*> between;
    for (const PrintWall& wall : sharer.mSharedWalls)
        if (lists(owner.mWalls, wall.mEntity))
            between.push_back(wall.mEntity);
    ASSERT_EQ(between.size(), 1u);
    const arch::Room* hidden = owner.mEntity->room();
    const core::RoomEntity* kept = sharer.mEntity;
    const_cast<arch::Room*>(hidden)->setIsCeilingVisibleWithoutCommand(false);

    exporter.runPrepareSceneForPreview();

    ASSERT_TRUE(setsOf(exporter, hidden).empty());
    int printers = 0;
    for (const RoomSet& set : exporter.roomSets())
        for (const PrintRoom& print : set.mRooms)
            if (print.mEntity == kept)
            {
                EXPECT_TRUE(lists(print.mWalls, between[0]));
                ++printers;
            }
    EXPECT_EQ(printers, 2) << "the set for each scale";
    expectEachWallPrintedOnce(exporter);
}

// Nothing fits the printer at any scale: the project is unprintable, the
// application goes back to the plan, the camera to the orbital state with its
// preview at the origin, and no price is asked for.
TEST_F(PrintPreview, NothingPrintable)
{
    rectangle(0.0f, 0.0f, 40.0f, 30.0f);
    PrintableObjExporter& exporter = preview();

    const std::vector<std::string> texts = wrapper.takeTexts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "setUnprintableProject:1"), texts.end());
    EXPECT_EQ(std::count_if(texts.begin(), texts.end(),
                            [](const std::string& text) { return text.rfind("askPrice", 0) == 0; }),
              0);
    EXPECT_EQ(cameras().getPerspectiveCameraState(), core::OrbitalCamera);
    EXPECT_EQ(cameras().getPosition(), V3(0.0f, 0.0f, 0.0f));
    // Asked for 1, the preview keeps to its least distance, within the 2 m
    // farthest.
    EXPECT_LE(cameras().getPrint3DPreviewDistance(), 2.0f);
    EXPECT_EQ(cameras().getPrint3DPreviewMaxDistance(), 2.0f);
    EXPECT_EQ(cameras().getPrint3DPreviewReferenceDistance(), 1.0f);
    for (int frame = 0; frame < 100 && application().getEditionModeState() != core::eEditionModeState2D; ++frame)
        engine.frame();
    EXPECT_EQ(application().getEditionModeState(), core::eEditionModeState2D);
    EXPECT_EQ(exporter.unprintableRoomNames(0).size(), 1u);
}

// The whole selection is framed from twice the storey's half diagonal, with
// three times that as the farthest; one set from 2 sqrt(2) times its radius,
// its centroid the target and the pans' reference.
TEST_F(PrintPreview, Framing)
{
    rectangle(0.0f, 0.0f, 4.0f, 4.0f);
    rectangle(20.0f, 0.0f, 4.0f, 4.0f);
    PrintableObjExporter& exporter = preview();
    ASSERT_TRUE(exporter.allRoomSets());
    const math::AABB3 box = engine.site().architecture()->currentStoreyAABB();
    const float reach = (box.maximum - box.minimum).length() * 0.5f;
    ASSERT_GT(reach, 3.0f);
    EXPECT_NEAR(cameras().getPrint3DPreviewDistance(), 2.0f * reach, 1e-4f);
    EXPECT_NEAR(cameras().getPrint3DPreviewMaxDistance(), 3.0f * reach, 1e-4f);

    // A 4 m square reaches 2 sqrt(2) from its centroid.
    exporter.setCurrentRoomSet(1);
    const RoomSet& set = exporter.roomSets()[1];
    EXPECT_NEAR(set.mRadius, 2.0f * std::sqrt(2.0f), 1e-4f);
    EXPECT_NEAR(cameras().getPrint3DPreviewDistance(), 8.0f, 1e-4f);
    EXPECT_EQ(cameras().getPosition(), V3(set.mCentroid.x, set.mCentroid.y, 0.0f));
    EXPECT_EQ(cameras().getPrint3DPreviewReferenceTarget(), V3(set.mCentroid.x, set.mCentroid.y, 0.0f));
    EXPECT_NEAR(cameras().getPrint3DPreviewReferenceDistance(), 4.0f, 1e-4f);
}

// A storey whose half diagonal is under 3 m is framed as if it were 3 m.
TEST_F(PrintPreview, FramingLeastReach)
{
    rectangle(0.0f, 0.0f, 2.0f, 2.0f);
    preview();
    const math::AABB3 box = engine.site().architecture()->currentStoreyAABB();
    ASSERT_LT((box.maximum - box.minimum).length() * 0.5f, 3.0f);
    EXPECT_NEAR(cameras().getPrint3DPreviewDistance(), 6.0f, 1e-4f);
    EXPECT_NEAR(cameras().getPrint3DPreviewMaxDistance(), 9.0f, 1e-4f);
    EXPECT_NEAR(cameras().getPrint3DPreviewReferenceDistance(), 3.0f, 1e-4f);
}

// A set 30 m from the origin: a pan of the preview moves the camera, since
// the pans' reference follows the framing; left at the origin, 20 m around
// it, the reference would drop every move out there.
TEST_F(PrintPreview, PanAroundAFarSet)
{
    rectangle(28.0f, -2.0f, 4.0f, 4.0f);
    preview();
    for (int frame = 0; frame < 200 && cameras().getPerspectiveCameraState() != core::Print3DPreview; ++frame)
        engine.frame();
    ASSERT_EQ(cameras().getPerspectiveCameraState(), core::Print3DPreview);
    EXPECT_NEAR(cameras().getPrint3DPreviewReferenceTarget().distance(V3(30.0f, 0.0f, 0.0f)), 0.0f, 1e-3f);

    // A held movement key moves the target by the real time between frames:
    // frames a few milliseconds apart until it went a metre, or until the
    // time given has passed.
    const auto pan = [this](std::chrono::milliseconds limit) {
        const V3 start = cameras().getPosition();
        engine3D::GUIKeyEvent press(engine3D::eGUIEventTypeKeyPressed, 0, 0x57, 0, false);
        cameras().onKeyPressed(press);
        float moved = 0.0f;
        bool inside = true;
        const auto begun = std::chrono::steady_clock::now();
        while (moved < 1.0f && std::chrono::steady_clock::now() - begun < limit)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(4));
            cameras().update(0.0f);
            const V3 now = cameras().getPosition();
            moved = V3(now.x - start.x, now.y - start.y, 0.0f).length();
            const V3& reference = cameras().getPrint3DPreviewReferenceTarget();
            inside = inside && (moved == 0.0f || V3(now.x - reference.x, now.y - reference.y, 0.0f).length() <=
                                                         cameras().getPrint3DPreviewReferenceDistance() + 1e-3f);
        }
        engine3D::GUIKeyEvent release(engine3D::eGUIEventTypeKeyReleased, 0, 0x57, 0, false);
        cameras().onKeyReleased(release);
        EXPECT_TRUE(inside);
        return moved;
    };
    EXPECT_GE(pan(std::chrono::seconds(30)), 1.0f);

    cameras().setPrint3DPreviewReference(20.0f, V3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(pan(std::chrono::milliseconds(300)), 0.0f);
}

// The preview picture: every included room of the sets printable at the
// current scale, seen from pitch -1 and a yaw of a quarter turn's half, from
// sqrt(2) times their radius; the camera and the selection are as before.
TEST_F(PrintPreview, PictureView)
{
    rectangle(0.0f, 0.0f, 4.0f, 4.0f);
    rectangle(10.0f, 0.0f, 4.0f, 4.0f);
    PrintableObjExporter& exporter = preview();
    exporter.setCurrentRoomSet(1);
    ViewNotingThumbnails thumbnails(exporter);
    core::IThumbnailManager* installed = application().thumbnailManager();
    application().setThumbnailManager(&thumbnails);

    cameras().setPrint3DPreviewPitch(-0.3f);
    cameras().setPrint3DPreviewYaw(2.0f);
    const V3 position = cameras().getPosition();
    const float distance = cameras().getPrint3DPreviewDistance();
    const size_t sets = exporter.roomSets().size();
    const bool written = exporter.savePreviewImage();
    application().setThumbnailManager(installed);

    ASSERT_TRUE(written);
    ASSERT_EQ(thumbnails.screenshots, std::vector<std::string>{exporter.exportFolder() + "/preview.jpg"});
    EXPECT_FLOAT_EQ(thumbnails.pitch, -1.0f);
    EXPECT_FLOAT_EQ(thumbnails.yaw, 0.78539816f);
    EXPECT_EQ(thumbnails.sets, sets + 1);
    EXPECT_EQ(thumbnails.currentSet, int(sets));
    EXPECT_EQ(thumbnails.shownRooms, 2u);
    // Both squares: their centroids' mean, and the far corners from there.
    EXPECT_NEAR(thumbnails.position.distance(V3(7.0f, 2.0f, 0.0f)), 0.0f, 1e-4f);
    EXPECT_NEAR(thumbnails.distance, std::sqrt(2.0f) * std::sqrt(7.0f * 7.0f + 2.0f * 2.0f), 1e-3f);

    EXPECT_EQ(exporter.roomSets().size(), sets);
    EXPECT_EQ(exporter.currentRoomSet(), 1);
    EXPECT_EQ(cameras().getPosition(), position);
    EXPECT_EQ(cameras().getPrint3DPreviewDistance(), distance);
    EXPECT_EQ(cameras().getPrint3DPreviewPitch(), -0.3f);
    EXPECT_EQ(cameras().getPrint3DPreviewYaw(), 2.0f);
    std::string bytes;
    ASSERT_TRUE(platform::FileHelper::readFile(exporter.exportFolder() + "/preview.jpg", bytes));
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes.substr(0, 2), "\xff\xd8");
}

// Objects in the preview: a ceiling object and a wall-attached one hanging
// free of any wall lose their print parts and leave the room; one without a
// printable model leaves it too; one standing on the floor shows its model.
TEST_F(PrintPreview, Objects)
{
    arch::Room* only = rectangle(0.0f, 0.0f, 4.0f, 4.0f);
    engine.frame();
    const auto place = [&](const std::string& id, arch::EConstraintType type, float height) {
        application().beginCommandGroup("PrintPreviewTest::object", false);
        arch::ObjectSnapshot snapshot;
        snapshot.typeName = id;
        snapshot.constraintType = type;
        snapshot.localBox = math::AABB3(V3(-0.2f, -0.2f, 0.0f), V3(0.2f, 0.2f, 0.5f));
        snapshot.transform.position = V3(2.0f, 2.0f, height);
        arch::Object* object = engine.site().currentStoreyNode()->createObject(snapshot, true);
        if (object)
        {
            // On the room's contour, between no nodes: standing in the room.
            arch::ObjectConstraint record;
            record.nodeList = only->contour();
            object->setConstraintWithoutCommand(record);
            object->setTransformValue(snapshot.transform);
        }
        application().endCommandGroup();
        engine.frame();
        EXPECT_NE(object, nullptr) << id;
        return object ? engine.site().getObjectEntity(object) : nullptr;
    };
    core::ObjectEntity* standing = place("print_box", arch::ConstraintTypeWallCollision, 0.0f);
    core::ObjectEntity* ceiling = place("print_box", arch::ConstraintTypeRoomCeiling, 2.0f);
    core::ObjectEntity* hanging = place("print_box", arch::ConstraintTypeWallAttached, 0.5f);
    core::ObjectEntity* unknown = place("no_print_model", arch::ConstraintTypeWallCollision, 0.0f);
    ASSERT_TRUE(standing && ceiling && hanging && unknown);

    PrintableObjExporter& exporter = enter();
    ASSERT_TRUE(platform::FileHelper::writeFile(exporter.cacheFolder() + "/print_box.mod", "model"));
    ASSERT_EQ(exporter.roomSets().size(), 1u);
    // Parts loaded earlier go too.
    ASSERT_TRUE(ceiling->setSubEntityMaterial("default", exporter.cacheFolder() + "/print_box.mod"));
    for (const core::ObjectEntity* entity : {standing, ceiling, hanging, unknown})
        ASSERT_TRUE(lists(exporter.roomSets()[0].mRooms[0].mObjects, entity)) << entity->getObject()->typeName();

    exporter.runPrepareSceneForPreview();

    EXPECT_TRUE(standing->hasSubEntities());
    for (const core::ObjectEntity* entity : {ceiling, hanging, unknown})
        EXPECT_FALSE(entity->hasSubEntities());
    const PrintRoom& room = exporter.roomSets()[0].mRooms[0];
    EXPECT_TRUE(lists(room.mObjects, standing));
    for (const core::ObjectEntity* entity : {ceiling, hanging, unknown})
        EXPECT_FALSE(lists(room.mObjects, entity));
    EXPECT_TRUE(exporter.isObjectPrinted(standing));
    engine.frame();
    for (const core::SubEntity* part : standing->subEntityList())
        EXPECT_TRUE(part->isVisible()) << part->name();
}
