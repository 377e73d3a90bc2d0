// Catalogue objects dragged into the 3D view through the layer's drag
// entries: the object made as the drag enters and moved by the selection
// tool, the undo step of a valid drop, nothing left by an exit, an invalid
// drop or an abort, the object's turn in 3D, the recent lists, the trophies
// and notifications of a drop.
#include "CatalogueDragScene.h"

#include "Architecture/Object.h"
#include "Architecture/Storey.h"
#include "Core/EEditionModeState.h"
#include "Core/Entities/ObjectEntity.h"
#include "Core/Scene/ContextualMenuInterface.h"
#include "Core/Scene/SceneManager.h"
#include "Core/Scene/SelectionModel.h"
#include "Core/Tools/GUIInteractionComponent.h"
#include "Core/Sites/ArchitectureSite.h"
#include "Core/Tools/SelectionTool.h"
#include "Math/Quaternion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace cataloguedragtest
{
using cataloguedragscene::CatalogueDragScene;
using Calls = std::vector<std::string>;

const char* const kObjectTrophies[] = {"amateur_dobjets",           "cest_un_appartement_luxueux",
                                       "collectionneur",            "maitre_decorateur",
                                       "premiere_pierre_a_ledifice", "super_decorateur_dinterieur"};

class ObjectDragScene : public CatalogueDragScene
{
public:
    ObjectDragScene()
    {
        // The program's catalogue has no chair: its armchair is tagged as one.
        if (core::ObjectInformation* armchair = application().databaseManager()->getObjectById("armchair_01"))
            armchair->setTags("chaise seat");
    }

    const core::ObjectInformation* record(const std::string& id)
    {
        const core::ObjectInformation* found = application().databaseManager()->getObjectById(id);
        EXPECT_NE(found, nullptr) << id;
        return found;
    }
    // An object drag at the pixel through two moves; the drag is left open
    // with the object standing on the open ground under the pointer.
    void dragIn(const core::ObjectInformation* object, int x = 500, int y = 400)
    {
        dragEnter("Object", object, x, y);
        dragMove("Object", object, x + 10, y);
        dragMove("Object", object, x, y);
    }
    void drop(const core::ObjectInformation* object, int x = 500, int y = 400) { dragDrop("Object", object, x, y); }
    // A whole drag and drop of the catalogue object.
    void place(const std::string& id)
    {
        const core::ObjectInformation* object = record(id);
        dragIn(object);
        drop(object);
        frame();
    }
    std::map<std::string, int> counts(const std::vector<const char*>& ids)
    {
        std::map<std::string, int> result;
        for (const char* id : ids)
            result[id] = trophies().trophyCount(id);
        return result;
    }
    std::map<std::string, int> objectTrophies()
    {
        return counts(std::vector<const char*>(std::begin(kObjectTrophies), std::end(kObjectTrophies)));
    }
    size_t objectCount() { return storey().objects().size(); }
    static float angleAboutZ(const math::Quaternion& q) { return 2.0f * std::atan2(q.z, q.w); }
};

// Each case builds its own scene (one running application at a time).
class CatalogueDrag : public ::testing::Test
{
};

// How a drag ends decides what stays: a valid drop keeps the object as one
// undo step; leaving the view, an invalid drop or an abort leaves neither
// object nor undo step, and no group open.
TEST_F(CatalogueDrag, EndOfTheDragDecidesWhetherTheObjectStays)
{
    enum End
    {
        kDrop,
        kExit,
        kInvalidDrop,
        kAbort,
    };
    struct Row
    {
        const char* name;
        End end;
        size_t objects;
        int steps;
    };
    const Row rows[] = {
        {"valid drop", kDrop, 1, 1},
        {"out of the view", kExit, 0, 0},
        {"invalid drop", kInvalidDrop, 0, 0},
        {"aborted", kAbort, 0, 0},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        ObjectDragScene fresh;
        const core::ObjectInformation* sofa = fresh.record("sofa_01");
        const int steps = fresh.undoSteps();
        fresh.dragIn(sofa);
        ASSERT_NE(fresh.interaction().draggedEntity(), nullptr);
        EXPECT_EQ(fresh.objectCount(), 1u);
        EXPECT_TRUE(fresh.application().hasCommandGroup());
        switch (row.end)
        {
        case kDrop:
            fresh.drop(sofa);
            break;
        case kExit:
            fresh.dragExit("Object", sofa, 500, 400);
            break;
        case kInvalidDrop:
            fresh.interaction().draggedEntity()->getObject()->setValid(false);
            fresh.drop(sofa);
            break;
        case kAbort:
            fresh.interaction().abortDrag();
            break;
        }
        fresh.frame();
        EXPECT_EQ(fresh.objectCount(), row.objects);
        EXPECT_EQ(fresh.undoSteps(), steps + row.steps);
        EXPECT_FALSE(fresh.application().hasCommandGroup());
        EXPECT_EQ(fresh.interaction().draggedEntity(), nullptr);
        EXPECT_EQ(fresh.interaction().pickedSubEntity(), nullptr);
        EXPECT_EQ(fresh.sceneManager().recentObjects(),
                  row.objects ? std::vector<std::string>{"sofa_01"} : std::vector<std::string>{});
    }
}

// In 3D the new object turns with the camera by whole quarter turns (a yaw
// of 100 degrees gives one); in the plan view it keeps its orientation.
TEST_F(CatalogueDrag, ObjectTurnsWithThe3DCamera)
{
    struct Row
    {
        const char* name;
        core::EEditionModeState mode;
        float yawDegrees;
        float turnDegrees;
    };
    const Row rows[] = {
        {"3D at 100 degrees", core::eEditionModeState3D, 100.0f, 90.0f},
        {"3D at 40 degrees", core::eEditionModeState3D, 40.0f, 0.0f},
        {"2D at 100 degrees", core::eEditionModeState2D, 100.0f, 0.0f},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        ObjectDragScene fresh;
        const core::ObjectInformation* sofa = fresh.record("sofa_01");
        fresh.application().setEditionModeState(row.mode);
        fresh.frame();
        fresh.cameraManager().setPerspectiveYaw(row.yawDegrees * 3.14159265f / 180.0f);
        fresh.dragEnter("Object", sofa, 500, 400);
        ASSERT_NE(fresh.interaction().draggedEntity(), nullptr);
        const math::Quaternion rotation = fresh.interaction().draggedEntity()->getObject()->transform().rotation;
        EXPECT_NEAR(ObjectDragScene::angleAboutZ(rotation) * 180.0f / 3.14159265f, row.turnDegrees, 0.01f);
        fresh.interaction().abortDrag();
    }
}

// After a drop the selection is cleared, unless multi-selection is on.
TEST_F(CatalogueDrag, DropClearsTheSelectionUnlessMultiSelecting)
{
    for (const bool multi : {false, true})
    {
        SCOPED_TRACE(multi ? "multi-selection" : "single selection");
        ObjectDragScene fresh;
        fresh.selectionTool().setMultiSelection(multi);
        fresh.place("sofa_01");
        EXPECT_EQ(fresh.selectionTool().selectionModel().elementEntitySelections().size(), multi ? 1u : 0u);
    }
}

// A joinery goes to the recent joineries and counts none of the object
// trophies; anything else goes to the recent objects and counts each of
// them once. Doors, sofas and roofs each send their notification.
TEST_F(CatalogueDrag, RecentListsTrophiesAndNotificationsOfADrop)
{
    ObjectDragScene scene;
    struct Row
    {
        const char* id;
        bool joinery;
        Calls notifications;
    };
    const Row rows[] = {
        {"door_01", true, {"door"}},
        {"sofa_01", false, {"sofa"}},
        {"roof_01", false, {"roof"}},
        {"table_01", false, {}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.id);
        const std::map<std::string, int> before = scene.objectTrophies();
        scene.recorder.notifications.clear();
        if (row.joinery)
        {
            // No wall here takes the door: it is declared placed validly.
            const core::ObjectInformation* record = scene.record(row.id);
            scene.dragIn(record);
            ASSERT_NE(scene.interaction().draggedEntity(), nullptr);
            scene.interaction().draggedEntity()->getObject()->setValid(true);
            scene.drop(record);
            scene.frame();
        }
        else
        {
            scene.place(row.id);
        }
        std::map<std::string, int> expected = before;
        if (!row.joinery)
            for (auto& entry : expected)
                ++entry.second;
        EXPECT_EQ(scene.objectTrophies(), expected);
        EXPECT_EQ(scene.recorder.notifications, row.notifications);
        const std::vector<std::string>& recent =
            row.joinery ? scene.sceneManager().recentJoineries() : scene.sceneManager().recentObjects();
        ASSERT_FALSE(recent.empty());
        EXPECT_EQ(recent.front(), row.id);
    }
}

// A category's trophy follows the largest number of its objects in one
// storey: the third chair raises "famille_nombreuse" only while its counter
// is below 3; objects of other categories do not count.
TEST_F(CatalogueDrag, CategoryTrophyFollowsTheObjectsOfTheStorey)
{
    struct Row
    {
        const char* name;
        int counterBefore;
        int counterAfter;
    };
    const Row rows[] = {
        {"counter below three", 2, 3},
        {"counter at three", 3, 3},
        {"counter above", 5, 5},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        ObjectDragScene fresh;
        fresh.place("armchair_01");
        fresh.place("armchair_01");
        fresh.place("sofa_01");
        core::Trophies& trophies = fresh.trophies();
        trophies.setTrophyValue("famille_nombreuse", row.counterBefore);
        fresh.place("armchair_01");
        EXPECT_EQ(trophies.trophyCount("famille_nombreuse"), row.counterAfter);
    }
}

// The dragged object destroyed during the drag is forgotten: the moves and
// the end that follow never reach it.
TEST_F(CatalogueDrag, DraggedObjectDestroyedDuringTheDragIsForgotten)
{
    for (const bool exit : {false, true})
    {
        SCOPED_TRACE(exit ? "exit" : "drop");
        ObjectDragScene fresh;
        const core::ObjectInformation* sofa = fresh.record("sofa_01");
        fresh.dragIn(sofa);
        core::ObjectEntity* dragged = fresh.interaction().draggedEntity();
        ASSERT_NE(dragged, nullptr);
        fresh.storey().destroyObject(dragged->getObject());
        EXPECT_EQ(fresh.interaction().draggedEntity(), nullptr);
        fresh.dragMove("Object", sofa, 520, 400);
        if (exit)
            fresh.dragExit("Object", sofa, 520, 400);
        else
            fresh.drop(sofa);
        fresh.frame();
        EXPECT_EQ(fresh.objectCount(), 0u);
        EXPECT_FALSE(fresh.application().hasCommandGroup());
    }
}
// The moves and the end of an object drag go to the selection tool that
// started it, even when another tool becomes current meanwhile: the wall
// tracer never sees a drag it did not begin, and the drop ends the drag.
TEST_F(CatalogueDrag, MovesAndEndGoToTheToolThatStartedTheDrag)
{
    constexpr int kWallTracer = 4;
    ObjectDragScene scene;
    const core::ObjectInformation* sofa = scene.record("sofa_01");
    scene.dragEnter("Object", sofa, 500, 400);
    scene.toolManager().setToolState(kWallTracer);
    ASSERT_EQ(scene.toolManager().toolState(), kWallTracer);
    scene.dragMove("Object", sofa, 600, 400);
    scene.dragMove("Object", sofa, 700, 400);
    ASSERT_NE(scene.interaction().draggedEntity(), nullptr);
    scene.drop(sofa, 700, 400);
    scene.frame();
    EXPECT_TRUE(scene.storey().walls().empty());
    EXPECT_EQ(scene.objectCount(), 1u);
    EXPECT_FALSE(scene.application().hasCommandGroup());
    // The selection tool saw the end: it holds nothing any more.
    EXPECT_EQ(scene.selectionTool().pressedSubEntity.get(), nullptr);
}
// A copy drag makes the objects the contextual menu copied, with their
// material names, and drags them together: a drop keeps them as one undo
// step, leaving the view takes them away again.
TEST_F(CatalogueDrag, CopyDragRecreatesTheCopiedObjectsWithTheirMaterialNames)
{
    ObjectDragScene scene;
    scene.place("sofa_01");
    scene.place("table_01");
    ASSERT_EQ(scene.objectCount(), 2u);
    const std::vector<arch::Object*> originals = scene.storey().objects();
    const std::map<std::string, std::string> names[] = {{{"seat", "beige_006"}}, {{"top", "gris_001"}}};
    scene.application().beginCommandGroup("names", false);
    for (size_t i = 0; i < 2; ++i)
        originals[i]->setMetaData(names[i], false);
    scene.application().endCommandGroup();
    scene.frame();
    core::SelectionModel& selection = scene.selectionTool().selectionModel();
    for (arch::Object* object : originals)
        selection.selectElement(scene.site().getObjectEntity(object), false);
    scene.frame();
    core::ContextualMenuInterface* menu = core::ContextualMenuInterface::instance();
    ASSERT_NE(menu, nullptr);
    menu->copyObject();
    ASSERT_EQ(menu->getCopiedObjects().size(), 2u);

    for (const bool keep : {false, true})
    {
        SCOPED_TRACE(keep ? "dropped" : "out of the view");
        const int steps = scene.undoSteps();
        scene.dragEnter("ObjectCopy", nullptr, 500, 400);
        scene.dragMove("ObjectCopy", nullptr, 520, 400);
        ASSERT_EQ(scene.objectCount(), 4u);
        EXPECT_EQ(selection.elementEntitySelections().size(), 2u);
        if (keep)
        {
            scene.dragDrop("ObjectCopy", nullptr, 520, 400);
        }
        else
        {
            scene.dragExit("ObjectCopy", nullptr, 520, 400);
        }
        scene.frame();
        EXPECT_FALSE(scene.application().hasCommandGroup());
        EXPECT_EQ(scene.undoSteps(), steps + (keep ? 1 : 0));
        ASSERT_EQ(scene.objectCount(), keep ? 4u : 2u);
    }
    const std::vector<arch::Object*>& all = scene.storey().objects();
    for (size_t i = 0; i < 2; ++i)
    {
        EXPECT_EQ(all[i + 2]->typeName(), originals[i]->typeName());
        EXPECT_EQ(all[i + 2]->metaData(), names[i]);
    }
}
// A drag that enters again without having ended first (no exit, no drop)
// takes its object and its group away before the new one begins.
TEST_F(CatalogueDrag, EnteringAgainEndsTheUnfinishedDrag)
{
    ObjectDragScene scene;
    const core::ObjectInformation* sofa = scene.record("sofa_01");
    const int steps = scene.undoSteps();
    scene.dragEnter("Object", sofa, 500, 400);
    scene.dragEnter("Object", sofa, 500, 400);
    EXPECT_EQ(scene.objectCount(), 1u);
    scene.dragExit("Object", sofa, 500, 400);
    scene.frame();
    EXPECT_EQ(scene.objectCount(), 0u);
    EXPECT_EQ(scene.undoSteps(), steps);
    EXPECT_FALSE(scene.application().hasCommandGroup());
}
// While an object is dragged, a camera that pans moves the object with it,
// so that it stays under the pointer; once the drag ended it stays put.
TEST_F(CatalogueDrag, DraggedObjectFollowsTheCamera)
{
    ObjectDragScene scene;
    const core::ObjectInformation* sofa = scene.record("sofa_01");
    scene.dragIn(sofa);
    const arch::Object* object = scene.interaction().draggedEntity()->getObject();
    const math::Vector3<float> start = object->transform().position;
    math::Transform3 camera = scene.cameraManager().getCameraTransform();
    const math::Vector3<float> pan(1.5f, -2.0f, 0.0f);
    camera.position = camera.position + pan;
    scene.cameraManager().setCameraTransform(camera);
    const math::Vector3<float> moved = object->transform().position;
    EXPECT_NEAR(moved.x, start.x + pan.x, 1e-4f);
    EXPECT_NEAR(moved.y, start.y + pan.y, 1e-4f);
    EXPECT_NEAR(moved.z, start.z, 1e-4f);

    scene.drop(sofa);
    scene.frame();
    ASSERT_EQ(scene.objectCount(), 1u);
    const math::Vector3<float> kept = scene.storey().objects().front()->transform().position;
    camera.position = camera.position + pan;
    scene.cameraManager().setCameraTransform(camera);
    EXPECT_NEAR(scene.storey().objects().front()->transform().position.x, kept.x, 1e-4f);
}
} // namespace cataloguedragtest
