// The 3D faces of wall entities: their areas against the wall model's
// contours, edges covered by touching walls, hidden faces, the edition
// modes and roof cuts closed by caps.
#include "RoomEntityFixture.h"

#include "Architecture/Wall.h"
#include "Core/Application/ISelectionTool.h"
#include "Core/Entities/StoreyNode.h"
#include "Core/Entities/SubEntity.h"
#include "Core/Entities/WallEntity.h"
#include "Engine3D/Renderable.h"
#include "Engine3D/VertexData.h"
#include "Utilities/Property.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <tuple>
#include <vector>

namespace wallfacestest
{
using Point = math::Vector3<float>;

// A selection tool whose pressed entity is a property, so that the faces
// see it change.
class PressTool : public core::ISelectionTool
{
public:
    core::Entity* pressedEntity() const override { return pressed.get(); }
    void emptySlot() {}
    utilities::BasicProperty<core::Entity*, PressTool, &PressTool::emptySlot> pressed{this, nullptr};
};

// Walls drawn on the ground storey of a site, 2.5 high and 0.2 thick.
class WallFaceScene
{
public:
    WallFaceScene() { application().setSelectionTool(&tool); }
    ~WallFaceScene() { application().setSelectionTool(nullptr); }
    core::Application& application() { return world.application(); }
    void draw(std::vector<math::Vector2<float>> points)
    {
        application().beginCommandGroup("WallFacesTest::draw", false);
        arch_test::PlanBuilder(world.storey()).draw({std::move(points), false, 2.5f, 0.2f, 0.0f});
        application().endCommandGroup();
    }
    void update(core::EEditionModeState mode)
    {
        application().setEditionModeState(mode);
        for (core::WallEntity* entity : world.scene.node().wallEntities())
            entity->updateApplicationEditionModeState(mode, 0.0f, 0);
    }
    // The entity of the wall whose box holds the point (x, y).
    core::WallEntity* wallAt(float x, float y)
    {
        for (core::WallEntity* entity : world.scene.node().wallEntities())
        {
            const arch::Wall* wall = entity->wall();
            if (wall && !wall->isSlab() && wall->aabb().minimum.x <= x && wall->aabb().maximum.x >= x &&
                wall->aabb().minimum.y <= y && wall->aabb().maximum.y >= y)
                return entity;
        }
        return nullptr;
    }
    core_test::FakeSceneManager& sceneManager() { return world.scene.app.sceneManager; }

    roomtest::RoomScene world;
    PressTool tool;
};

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
    }
    // Two long sides of 4 x 2.5 and two ends of 0.2 x 2.5; top and bottom
    // are the 4 x 0.2 outline.
    EXPECT_NEAR(sides, 2 * 10.0f + 2 * 0.5f, 1e-3f);
    EXPECT_NEAR(entity->faceArea(core::WallEntity::kFaceTop), 0.8f, 1e-4f);
    EXPECT_NEAR(entity->faceArea(core::WallEntity::kFaceBottom), 0.8f, 1e-4f);
    EXPECT_EQ(entity->faceArea(-1), 0.0f);
    EXPECT_EQ(entity->faceArea(core::WallEntity::kFaceCount), 0.0f);
}

} // namespace wallfacestest
