// The 3D faces of wall entities: their areas against the wall model's
// contours, edges covered by touching walls, hidden faces, the edition
// modes and roof cuts closed by caps.
#include "WallFaceScene.h"

#include "Architecture/ControlPoint.h"
#include "Architecture/NodeAnchorSide.h"
#include "Architecture/NodeList.h"
#include "Architecture/Object.h"
#include "Architecture/ObjectSnapshot.h"
#include "Architecture/RoomSnapshot.h"
#include "Architecture/Wall.h"
#include "Core/Application/ISelectionTool.h"
#include "Core/Camera/CameraManager.h"
#include "Core/Entities/ObjectEntity.h"
#include "Core/Entities/StoreyNode.h"
#include "Core/Sites/ArchitectureSite.h"
#include "Core/Entities/SubEntity.h"
#include "Core/Entities/WallEntity.h"
#include "Engine3D/DynamicStorage.h"
#include "Engine3D/Renderable.h"
#include "Engine3D/VertexData.h"
#include "Utilities/Property.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace wallfacestest
{
// The area of planar rings (Newell's sum), the oracle for a face's mesh.
float contourArea(const std::vector<std::vector<Point>>& rings)
{
    float total = 0.0f;
    for (const std::vector<Point>& ring : rings)
    {
        Point sum = Point::ZERO;
        for (size_t i = 0; i < ring.size(); ++i)
            sum += ring[i].cross(ring[(i + 1) % ring.size()]);
        total += 0.5f * sum.length();
    }
    return total;
}

float expectedArea(const core::WallEntity& entity, int face, bool moving)
{
    std::vector<std::vector<Point>> rings;
    entity.wall()->computeWallFaceContour(unsigned(face), moving, rings);
    return contourArea(rings);
}

std::vector<Point> faceTriangles(const core::WallEntity& entity, int face)
{
    std::vector<Point> points;
    if (const engine3D::VertexData* data = entity.face(face)->vertexData(0))
        data->appendTriangles(points);
    return points;
}

TEST(WallFaces, PlainWallFacesMatchTheirContours)
{
    WallFaceScene scene;
    scene.draw({{0.0f, 0.0f}, {4.0f, 0.0f}});
    scene.update(core::eEditionModeState3D);
    core::WallEntity* entity = scene.wallAt(2.0f, 0.0f);
    ASSERT_NE(entity, nullptr);
    float sides = 0.0f;
    for (int face = 0; face < core::WallEntity::kFaceCount; ++face)
    {
        SCOPED_TRACE(face);
        const float expected = expectedArea(*entity, face, false);
        EXPECT_NEAR(entity->faceArea(face), expected, 1e-4f);
        if (face < 6)
            sides += expected;
        // The scene batches opaque faces from the renderables' own storages
        // and draws nothing of a renderable without one.
        const engine3D::Renderable* renderable = entity->face(face)->renderable(0);
        ASSERT_NE(renderable, nullptr);
        ASSERT_TRUE(renderable->hasDynamicStorage());
        EXPECT_GT(renderable->getDynamicStorage()->getVertexCount(), 0u);
        EXPECT_EQ(renderable->getDynamicStorage()->getVertexCount(), renderable->getVertexData()->getVertexCount());
    }
    // Two long sides of 4 x 2.5 and two ends of 0.2 x 2.5; top and bottom
    // are the 4 x 0.2 outline.
    EXPECT_NEAR(sides, 2 * 10.0f + 2 * 0.5f, 1e-3f);
    EXPECT_NEAR(entity->faceArea(core::WallEntity::kFaceTop), 0.8f, 1e-4f);
    EXPECT_NEAR(entity->faceArea(core::WallEntity::kFaceBottom), 0.8f, 1e-4f);
    EXPECT_EQ(entity->faceArea(-1), 0.0f);
    EXPECT_EQ(entity->faceArea(core::WallEntity::kFaceCount), 0.0f);
}

size_t vertexCountOf(const core::WallEntity& entity, int face)
{
    const engine3D::VertexData* data = entity.face(face)->vertexData(0);
    return data ? data->getVertexCount() : 0;
}

// Nothing is built in the plan; a hidden face loses its renderable in 3D but
// keeps it, with its older mesh, while printing, and measures 0 either way.
TEST(WallFaces, HiddenFacesAndEditionModes)
{
    WallFaceScene scene;
    scene.draw({{0.0f, 0.0f}, {4.0f, 0.0f}});
    scene.update(core::eEditionModeState2D);
    core::WallEntity* entity = scene.wallAt(2.0f, 0.0f);
    ASSERT_NE(entity, nullptr);
    for (int face = 0; face < core::WallEntity::kFaceCount; ++face)
        EXPECT_EQ(vertexCountOf(*entity, face), 0u) << face;

    scene.update(core::eEditionModeState3D);
    ASSERT_TRUE(entity->face(arch::eWallSideLeft)->isVisible());
    ASSERT_GT(vertexCountOf(*entity, arch::eWallSideLeft), 0u);
    WallFaceScene::hide(*entity);
    scene.update(core::eEditionModeStatePrint3D);
    ASSERT_FALSE(entity->face(arch::eWallSideLeft)->isVisible());
    EXPECT_NE(entity->face(arch::eWallSideLeft)->renderable(0), nullptr);
    EXPECT_GT(vertexCountOf(*entity, arch::eWallSideLeft), 0u);
    EXPECT_EQ(entity->faceArea(arch::eWallSideLeft), 0.0f);

    scene.update(core::eEditionModeState3D);
    EXPECT_EQ(entity->face(arch::eWallSideLeft)->renderable(0), nullptr);
    EXPECT_EQ(entity->faceArea(arch::eWallSideLeft), 0.0f);
}

// Back in 3D, the faces show what was done to the wall in the plan, and
// only a change made there builds the meshes again: a switch without one
// keeps the renderables and their meshes as they were.
TEST(WallFaces, SwitchOutOfThePlanRebuildsOnlyWhatChanged)
{
    struct Row
    {
        const char* name;
        // A window of 1 m by 1 m hangs in the wall from the start.
        bool withWindow;
        // Edits the wall in the plan; true when the left face's area changes.
        bool (*edit)(WallFaceScene& scene, arch::NodeList& list, core::WallEntity& entity);
    };
    const Row rows[] = {
        {"nothing", false, [](WallFaceScene&, arch::NodeList&, core::WallEntity&) { return false; }},
        {"window hung", false,
         [](WallFaceScene& scene, arch::NodeList& list, core::WallEntity&) {
             scene.hangWindow(list, 1.0f, 1.2f, -2.0f, Point(1.0f, 1.0f, 1.0f), math::Quaternion::IDENTITY);
             return true;
         }},
        {"window made larger", true,
         [](WallFaceScene&, arch::NodeList&, core::WallEntity& entity) {
             // Twice as high: its boolean cuts twice the area.
             arch::Object* window = entity.wall()->getBooleanObjects().front();
             std::vector<arch::ObjectConstraint2> records = window->constraints2();
             records.front().transform.scale = Point(1.0f, 1.0f, 2.0f);
             window->setConstraints2WithoutCommand(records);
             window->transform();
             return true;
         }},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        WallFaceScene scene;
        arch::NodeList* list = scene.draw({{0.0f, 0.0f}, {4.0f, 0.0f}});
        ASSERT_NE(list, nullptr);
        if (row.withWindow)
            scene.hangWindow(*list, 1.0f, 1.0f, -2.0f, Point(1.0f, 1.0f, 1.0f), math::Quaternion::IDENTITY);
        scene.update(core::eEditionModeState3D);
        core::WallEntity* entity = scene.wallAt(2.0f, 0.0f);
        ASSERT_NE(entity, nullptr);
        const int left = int(arch::eWallSideLeft);
        const engine3D::Renderable* renderable = entity->face(left)->renderable(0);
        ASSERT_NE(renderable, nullptr);
        const unsigned int builds = entity->faceMeshesDirty.get();
        const float area = entity->faceArea(left);
        ASSERT_GT(area, 0.0f);

        scene.update(core::eEditionModeState2D);
        EXPECT_FALSE(entity->face(left)->isVisible());
        const bool changes = row.edit(scene, *list, *entity);
        scene.update(core::eEditionModeState3D);
        ASSERT_EQ(scene.wallAt(2.0f, 0.0f), entity);
        EXPECT_EQ(entity->face(left)->renderable(0), renderable);
        EXPECT_EQ(entity->faceMeshesDirty.get(), changes ? builds + 1 : builds);
        if (changes)
            EXPECT_GT(std::fabs(entity->faceArea(left) - area), 0.5f);
        else
            EXPECT_EQ(entity->faceArea(left), area);
        for (int face : {0, 2, 3, 5})
            EXPECT_NEAR(entity->faceArea(face), expectedArea(*entity, face, false), 1e-4f) << face;
    }
}

// The edges of a triangle list (points welded at 1e-5) that are not used by
// exactly two triangles: none on a closed surface without T-junctions.
std::vector<std::string> unpairedEdges(const std::vector<Point>& triangles)
{
    std::vector<Point> welded;
    const auto indexOf = [&welded](const Point& p) {
        for (size_t i = 0; i < welded.size(); ++i)
            if (welded[i].equals(p, 1e-5f))
                return i;
        welded.push_back(p);
        return welded.size() - 1;
    };
    std::map<std::pair<size_t, size_t>, int> uses;
    for (size_t t = 0; t + 2 < triangles.size(); t += 3)
    {
        const size_t corner[3] = {indexOf(triangles[t]), indexOf(triangles[t + 1]), indexOf(triangles[t + 2])};
        if (corner[0] == corner[1] || corner[1] == corner[2] || corner[0] == corner[2])
            continue;
        for (int k = 0; k < 3; ++k)
        {
            const size_t a = corner[k];
            const size_t b = corner[(k + 1) % 3];
            ++uses[{std::min(a, b), std::max(a, b)}];
        }
    }
    std::vector<std::string> unpaired;
    for (const auto& edge : uses)
        if (edge.second != 2)
        {
            const Point& a = welded[edge.first.first];
            const Point& b = welded[edge.first.second];
            std::ostringstream text;
            text << edge.second << " uses: (" << a.x << " " << a.y << " " << a.z << ") (" << b.x << " " << b.y << " "
                 << b.z << ")";
            unpaired.push_back(text.str());
        }
    return unpaired;
}

std::vector<Point> allFaceTriangles(const core::WallEntity& entity)
{
    std::vector<Point> all;
    for (int face = 0; face < core::WallEntity::kFaceCount; ++face)
    {
        const std::vector<Point> triangles = faceTriangles(entity, face);
        all.insert(all.end(), triangles.begin(), triangles.end());
    }
    return all;
}

// A roof box over the middle of the wall's top: no face point is left
// strictly inside it, and the faces with the caps on the top face close.
TEST(WallFaces, RoofBoxCutIsRemovedAndCapped)
{
    WallFaceScene scene;
    // x in [1, 3], z above 1.5: the box reaches through the wall's thickness.
    const math::ConvexVolume box = {math::Plane(Point(-1.0f, 0.0f, 0.0f), 1.0f),
                                    math::Plane(Point(1.0f, 0.0f, 0.0f), -3.0f),
                                    math::Plane(Point(0.0f, -1.0f, 0.0f), -1.0f),
                                    math::Plane(Point(0.0f, 1.0f, 0.0f), -1.0f),
                                    math::Plane(Point(0.0f, 0.0f, -1.0f), 1.5f),
                                    math::Plane(Point(0.0f, 0.0f, 1.0f), -10.0f)};
    scene.sceneManager().roofRemove = {box};
    scene.draw({{0.0f, 0.0f}, {4.0f, 0.0f}});
    scene.update(core::eEditionModeState3D);
    core::WallEntity* entity = scene.wallAt(2.0f, 0.0f);
    ASSERT_NE(entity, nullptr);
    ASSERT_FALSE(entity->roofClipVolumes().first.empty());
    std::vector<Point> all;
    for (int face = 0; face < core::WallEntity::kFaceCount; ++face)
    {
        const std::vector<Point> triangles = faceTriangles(*entity, face);
        for (const Point& p : triangles)
        {
            const bool inside = p.x > 1.0f + 1e-4f && p.x < 3.0f - 1e-4f && p.z > 1.5f + 1e-4f;
            EXPECT_FALSE(inside) << face << ": " << p.x << ", " << p.y << ", " << p.z;
        }
        all.insert(all.end(), triangles.begin(), triangles.end());
    }
    // Long sides lose 2 x 1, the top 2 x 0.2 and gains the cap's 2 x 0.2.
    EXPECT_NEAR(entity->faceArea(arch::eWallSideLeft), 10.0f - 2.0f, 1e-3f);
    EXPECT_NEAR(entity->faceArea(core::WallEntity::kFaceTop), 0.8f - 0.4f + 0.4f + 2 * 0.2f * 1.0f, 1e-3f);
    // The faces share their edges end to end, without T-junctions.
    EXPECT_THAT(unpairedEdges(all), ::testing::IsEmpty());
}

// A long face split into the triangles on its plane and the reveal
// triangles across it, with the reveals' distances to the axis plane
// (through the origin, normal `across`) and the reveal triangles whose
// winding turns them away from the opening (toward the wall's material).
struct LongFaceParts
{
    float planeArea = 0.0f;
    float revealArea = 0.0f;
    float revealNearestAxis = 1e9f;
    float revealFarthestFromAxis = 0.0f;
    int revealsFacingAway = 0;
};

LongFaceParts longFaceParts(const std::vector<Point>& triangles, const Point& across)
{
    LongFaceParts parts;
    std::vector<size_t> reveals;
    Point low(1e9f, 1e9f, 1e9f);
    Point high(-1e9f, -1e9f, -1e9f);
    for (size_t t = 0; t + 2 < triangles.size(); t += 3)
    {
        const Point cross = (triangles[t + 1] - triangles[t]).cross(triangles[t + 2] - triangles[t]);
        const float area = 0.5f * cross.length();
        if (std::fabs(cross.dot(across)) > 0.99f * cross.length())
        {
            parts.planeArea += area;
            continue;
        }
        parts.revealArea += area;
        for (size_t k = t; k < t + 3; ++k)
        {
            const float distance = std::fabs(triangles[k].dot(across));
            parts.revealNearestAxis = std::min(parts.revealNearestAxis, distance);
            parts.revealFarthestFromAxis = std::max(parts.revealFarthestFromAxis, distance);
        }
        // The splits leave triangles of no area along the edges, which face
        // no way.
        if (area <= 1e-7f)
            continue;
        reveals.push_back(t);
        for (size_t k = t; k < t + 3; ++k)
        {
            low = Point(std::min(low.x, triangles[k].x), std::min(low.y, triangles[k].y), std::min(low.z, triangles[k].z));
            high = Point(std::max(high.x, triangles[k].x), std::max(high.y, triangles[k].y),
                         std::max(high.z, triangles[k].z));
        }
    }
    // The reveals line a rectangular hole: its centre is their box's, and a
    // reveal seen from the hole turns counter-clockwise, its normal pointing
    // at the centre.
    const Point centre = (low + high) * 0.5f;
    for (const size_t t : reveals)
    {
        const Point normal = (triangles[t + 1] - triangles[t]).cross(triangles[t + 2] - triangles[t]);
        const Point toCentre = centre - (triangles[t] + triangles[t + 1] + triangles[t + 2]) * (1.0f / 3.0f);
        if (normal.dot(toCentre) <= 0.0f)
            ++parts.revealsFacingAway;
    }
    return parts;
}

TEST(WallFaces, WindowOpeningsAndReveals)
{
    const float t = 0.2f;
    struct Row
    {
        const char* name;
        float w, h;
        Point scale;
        math::Quaternion rotation;
        bool alongY; // the wall runs from (0, 0) to (0, 4), the window turned with it
        bool cuts;
    };
    const float s = std::sqrt(0.5f);
    const Row rows[] = {
        {"plain", 1.0f, 1.2f, Point(1.0f, 1.0f, 1.0f), math::Quaternion::IDENTITY, false, true},
        {"mirrored", 1.0f, 1.2f, Point(-1.0f, 1.0f, 1.0f), math::Quaternion::IDENTITY, false, true},
        {"turned 90 degrees", 1.0f, 1.2f, Point(1.0f, 1.0f, 1.0f), math::Quaternion::IDENTITY, true, true},
        {"mirrored and turned 90 degrees", 1.0f, 1.2f, Point(-1.0f, 1.0f, 1.0f), math::Quaternion::IDENTITY, true,
         true},
        {"turned a quarter in the wall", 0.8f, 0.6f, Point(1.0f, 1.0f, 1.0f), math::Quaternion(s, 0.0f, s, 0.0f), false,
         true},
        {"mirrored and turned in the wall", 0.8f, 0.6f, Point(-1.0f, 1.0f, 1.0f), math::Quaternion(s, 0.0f, s, 0.0f),
         true, true},
        {"collapsing ring", 0.001f, 0.001f, Point(1.0f, 1.0f, 1.0f), math::Quaternion::IDENTITY, false, false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        WallFaceScene scene;
        const math::Vector2<float> end = row.alongY ? math::Vector2<float>(0.0f, 4.0f) : math::Vector2<float>(4.0f, 0.0f);
        const Point across = row.alongY ? Point(1.0f, 0.0f, 0.0f) : Point(0.0f, 1.0f, 0.0f);
        arch::NodeList* list = scene.draw({{0.0f, 0.0f}, end});
        ASSERT_NE(list, nullptr);
        const arch::Object* window = scene.hangWindow(*list, row.w, row.h, -2.0f, row.scale, row.rotation);
        scene.update(core::eEditionModeState3D);
        core::WallEntity* entity = scene.wallAt(0.5f * end.x, 0.5f * end.y);
        ASSERT_NE(entity, nullptr);
        ASSERT_EQ(entity->wall()->getBooleanObjects().size(), 1u);
        ASSERT_EQ(entity->wall()->getBooleanObjects()[0], window);
        const core::ObjectEntity* windowEntity = entity->architectureSite()->getObjectEntity(window);
        ASSERT_NE(windowEntity, nullptr);
        ASSERT_EQ(windowEntity->getModelBooleans().size(), 1u);
        const float hole = row.cuts ? (row.w + 0.002f) * (row.h + 0.002f) : 0.0f;
        float reveals = 0.0f;
        for (int face : {int(arch::eWallSideLeft), int(arch::eWallSideRight)})
        {
            SCOPED_TRACE(face);
            const LongFaceParts parts = longFaceParts(faceTriangles(*entity, face), across);
            EXPECT_NEAR(parts.planeArea, 10.0f - hole, 1e-4f);
            EXPECT_NEAR(entity->faceArea(face), parts.planeArea + parts.revealArea, 1e-4f);
            reveals += parts.revealArea;
            if (row.cuts)
            {
                // From the face (0.1 off the axis) to the axis, not beyond.
                EXPECT_NEAR(parts.revealNearestAxis, 0.0f, 1e-5f);
                EXPECT_NEAR(parts.revealFarthestFromAxis, 0.5f * t, 1e-5f);
            }
            EXPECT_EQ(parts.revealsFacingAway, 0);
        }
        EXPECT_NEAR(reveals, row.cuts ? 2.0f * (row.w + row.h + 0.004f) * t : 0.0f, 1e-4f);
        for (int face : {0, 2, 3, 5})
            EXPECT_NEAR(entity->faceArea(face), expectedArea(*entity, face, false), 1e-4f) << face;
        // The reveal halves of the two long faces meet edge to edge at the
        // axis: the wall stays a closed surface.
        EXPECT_THAT(unpairedEdges(allFaceTriangles(*entity)), ::testing::IsEmpty());
    }
}
// Room A's top slab along y = 0 is crossed by room B's wall x = 2 standing
// on it: both long sides of that slab leave out the part B's bottom slab
// covers, and show the whole edge while the move grip is pressed.
TEST(WallFaces, CoveredPartOfASideIsLeftOutUnlessAControlPointMoves)
{
    WallFaceScene scene;
    scene.world.drawRoom(0.0f, 4.0f);
    scene.application().beginCommandGroup("WallFacesTest::roomB", false);
    arch::NodeList* contour = arch_test::PlanBuilder(scene.world.storey())
                                  .draw({{{2.0f, -2.0f}, {6.0f, -2.0f}, {6.0f, 1.0f}, {2.0f, 1.0f}}, true, 2.5f, 0.2f,
                                         2.75f});
    arch::RoomSnapshot snapshot;
    snapshot.contourId = contour->getId();
    scene.world.storey().createRoom(snapshot);
    scene.application().endCommandGroup();
    entitytest::RecordingEntity grip;
    scene.sceneManager().structureMoveGrip = &grip;
    // Seen from inside, where the slab above the storey's walls shows.
    core::CameraManager cameras;
    cameras.setPerspectiveCameraState(core::FPSCamera);
    scene.update(core::eEditionModeState3D);

    core::WallEntity* slab = nullptr;
    for (core::WallEntity* entity : scene.world.scene.node().wallEntities())
    {
        const arch::Wall* wall = entity->wall();
        if (wall && wall->isTopSlabChunk() && std::fabs(wall->getAltitude() - 2.5f) < 1e-3f &&
            wall->aabb().maximum.y < 0.5f && wall->aabb().minimum.x < 1.0f && wall->aabb().maximum.x > 3.0f)
            slab = entity;
    }
    ASSERT_NE(slab, nullptr);
    const auto longSides = [slab] {
        return slab->faceArea(arch::eWallSideLeft) + slab->faceArea(arch::eWallSideRight);
    };
    const auto wholeSides = [slab] {
        return expectedArea(*slab, arch::eWallSideLeft, true) + expectedArea(*slab, arch::eWallSideRight, true);
    };
    const float covered = longSides();
    EXPECT_LT(covered, wholeSides() - 0.01f);
    for (int face : {int(arch::eWallSideLeft), int(arch::eWallSideRight)})
        EXPECT_NEAR(slab->faceArea(face), expectedArea(*slab, face, false), 1e-4f) << face;

    scene.tool.pressed.set(&grip);
    scene.update(core::eEditionModeState3D);
    EXPECT_NEAR(longSides(), wholeSides(), 1e-4f);

    // Another pressed entity is not the move grip, not even the selected
    // objects' move handle.
    entitytest::RecordingEntity other;
    scene.sceneManager().translateGrip = &other;
    scene.tool.pressed.set(&other);
    scene.update(core::eEditionModeState3D);
    EXPECT_NEAR(longSides(), covered, 1e-4f);
    scene.tool.pressed.set(nullptr);
    scene.sceneManager().structureMoveGrip = nullptr;
    scene.sceneManager().translateGrip = nullptr;
}
} // namespace wallfacestest
