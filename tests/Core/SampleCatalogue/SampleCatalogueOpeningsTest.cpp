// The catalogue's doors and windows used as a user uses them: a room drawn
// with the wall tool, the opening dragged from the catalogue onto one of its
// walls and dropped there. The opening must end in that wall and cut it.
#include "EngineHarness.h"

#include "Architecture/Object.h"
#include "Architecture/Room.h"
#include "Architecture/Storey.h"
#include "Architecture/Wall.h"
#include "Core/CommandGroupController.h"
#include "Core/DatabaseManager/DatabaseManager.h"
#include "Core/DatabaseManager/ObjectInformation.h"
#include "Core/Entities/ObjectEntity.h"
#include "Core/Sites/ArchitectureSite.h"
#include "Core/Tools/GUIInteractionComponent.h"
#include "Engine3D/GUIDragAndDropEvent.h"
#include "Engine3D/GUILayer.h"
#include "Utilities/UndoStack.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace samplecatalogueopeningstest
{
constexpr int kKeyF6 = 0x1000035;

struct Pixel
{
    int x;
    int y;
};

// The running engine, its picks made by the scene itself so that the drag
// finds the walls drawn.
class OpeningScene : public enginetest::EngineHarness
{
public:
    int undoSteps() { return application().commandGroupController().undoStack().count(); }
    // A drag of the left button in eight moves, a frame after each.
    void dragInSteps(const Pixel& from, const Pixel& to)
    {
        press(from.x, from.y);
        frame();
        for (int k = 1; k <= 8; ++k)
        {
            move(from.x + (to.x - from.x) * k / 8, from.y + (to.y - from.y) * k / 8);
            frame();
        }
        release(to.x, to.y);
        frame();
    }
    // Four walls drawn with the wall tool around a rectangle of 400 x 400
    // pixels; each wall ends back in the selection tool.
    void drawRoom()
    {
        const Pixel corners[] = {{300, 200}, {700, 200}, {700, 600}, {300, 600}};
        for (int i = 0; i < 4; ++i)
        {
            key(kKeyF6);
            dragInSteps(corners[i], corners[(i + 1) % 4]);
        }
    }
    // The catalogue object dragged in from inside the room and dropped
    // where the object itself (not the pointer) lies on the pixel's point,
    // as a user aims it: a new object hangs from its move grip, off the
    // pointer, so the drop point is shifted by that offset.
    void dropOn(const std::string& id, const Pixel& at)
    {
        const core::ObjectInformation* record = application().databaseManager()->getObjectById(id);
        ASSERT_NE(record, nullptr) << id;
        const engine3D::GUIDragAndDropData data{"Object", record};
        const Pixel start{500, 400};
        layer().dragEntered(data, start.x, start.y);
        frame();
        layer().dragMoved(data, start.x + 4, start.y);
        frame();
        core::ObjectEntity* dragged = interaction().draggedEntity();
        ASSERT_NE(dragged, nullptr);
        const math::Vector3<float> grab = dragged->getObject()->transform().position - groundPoint(start.x + 4, start.y);
        // Pixels per metre of the plan (its y axis points up the screen).
        const float scale = 100.0f / (groundPoint(100, 0).x - groundPoint(0, 0).x);
        const Pixel end{at.x - int(std::lround(grab.x * scale)), at.y + int(std::lround(grab.y * scale))};
        for (int k = 1; k <= 8; ++k)
        {
            layer().dragMoved(data, start.x + (end.x - start.x) * k / 8, start.y + (end.y - start.y) * k / 8);
            frame();
        }
        layer().dropped(data, end.x, end.y);
        frame();
        frame();
    }
};

// Each door and window of the catalogue, dropped on the middle of one of the
// room's four walls: it stands in that wall, the wall cuts its hole
// for it, its entity carries the cut, and one undo takes it away.
TEST(SampleCatalogueContent, OpeningsDroppedOnAWallCutIt)
{
    struct Row
    {
        const char* id;
        Pixel at;
    };
    const Row rows[] = {
        {"door_01", {500, 200}},         {"door_interior_01", {700, 400}}, {"door_double_01", {500, 600}},
        {"door_sliding_01", {300, 400}}, {"door_garage_01", {500, 200}},   {"window_01", {700, 400}},
        {"window_small_01", {500, 600}}, {"window_french_01", {300, 400}}, {"window_fixed_01", {500, 200}},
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
