// The catalogue's doors and windows used as a user uses them: a room drawn
// with the wall tool, the opening dragged from the catalogue onto one of its
// walls and dropped there. The opening must end in that wall and cut it.
#include "UserDrawnScene.h"

#include "Architecture/Object.h"
#include "Architecture/Room.h"
#include "Architecture/Storey.h"
#include "Architecture/Wall.h"
#include "Core/CommandGroupController.h"
#include "Core/Entities/ObjectEntity.h"
#include "Core/Sites/ArchitectureSite.h"
#include "Utilities/UndoStack.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace samplecatalogueopeningstest
{
class OpeningScene : public samplecatalogue::UserDrawnScene
{
public:
    int undoSteps() { return application().commandGroupController().undoStack().count(); }
};

// Each door and window of the catalogue, dropped on the middle of one of the
// room's four walls: it stands in that wall at its height above the floor
// (a door and a French window on the floor, a window on its sill), the wall
// cuts its hole for it, its entity carries the cut, and one undo takes it
// away.
TEST(SampleCatalogueContent, OpeningsDroppedOnAWallCutIt)
{
    struct Row
    {
        const char* id;
        samplecatalogue::Pixel at;
        float bottom; // metres above the floor
    };
    const Row rows[] = {
        {"door_01", {500, 200}, 0.0f},          {"door_interior_01", {700, 400}, 0.0f},
        {"door_double_01", {500, 600}, 0.0f},   {"door_sliding_01", {300, 400}, 0.0f},
        {"door_garage_01", {500, 200}, 0.0f},   {"window_01", {700, 400}, 0.9f},
        {"window_small_01", {500, 600}, 0.9f},  {"window_french_01", {300, 400}, 0.0f},
        {"window_fixed_01", {500, 200}, 0.9f},  {"window_roof_01", {700, 400}, 0.9f},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.id);
        OpeningScene scene;
        scene.drawRoom();
        ASSERT_EQ(scene.storey().rooms().size(), 1u);
        const int steps = scene.undoSteps();
        ASSERT_NO_FATAL_FAILURE(scene.dropOn(row.id, row.at));

        ASSERT_EQ(scene.storey().objects().size(), 1u) << "the drop was refused";
        const arch::Object* object = scene.storey().objects().front();
        EXPECT_EQ(object->typeName(), row.id);
        EXPECT_EQ(object->constraintType(), arch::ConstraintTypeWall);
        const arch::Wall* wall = object->getAttachedWall();
        ASSERT_NE(wall, nullptr) << "the opening stands in no wall";
        EXPECT_THAT(wall->getBooleanObjects(), ::testing::Contains(object));
        // It stands where it was aimed.
        const math::Vector3<float> aimed = scene.groundPoint(row.at.x, row.at.y);
        const math::Vector3<float> centre = object->transform().position;
        EXPECT_LT(std::hypot(centre.x - aimed.x, centre.y - aimed.y), 0.3f) << centre.x << ", " << centre.y;
        EXPECT_NEAR(object->getWorldBottom(), row.bottom, 0.001f);
        EXPECT_NEAR(wall->getAltitude(), 0.0f, 0.001f) << "the floor is at 0";
        const core::ObjectEntity* entity = scene.site().getObjectEntity(object);
        ASSERT_NE(entity, nullptr);
        EXPECT_FALSE(entity->getModelBooleans().empty()) << "the opening carries no cut";
        EXPECT_EQ(scene.undoSteps(), steps + 1);

        scene.application().commandGroupController().undoStack().undo();
        scene.frame();
        EXPECT_TRUE(scene.storey().objects().empty());
        EXPECT_TRUE(wall->getBooleanObjects().empty());
    }
}
} // namespace samplecatalogueopeningstest
