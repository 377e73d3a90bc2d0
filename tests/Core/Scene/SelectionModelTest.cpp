// The selection list and what it turns into: selecting, removing, the
// model's destruction and split notifications, the selected entities with
// their first-person exception, and the node lists the entities compare.
#include "SelectionSceneFixture.h"

#include "LogCapture.h"

#include "Architecture/ControlPoint.h"
#include "Architecture/Wall.h"
#include "Core/Camera/CameraManager.h"
#include "Utilities/Log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

namespace selectionmodeltest
{
using selectiontest::SelectionScene;
using selectiontest::Selections;

std::string describe(const Selections& selections)
{
    std::string text;
    for (const core::SelectionModel::Selection& s : selections)
        text += "(" + std::to_string(int(s.element.value())) + " " + std::to_string(int(s.startNode.value())) + " " +
                std::to_string(int(s.endNode.value())) + ")";
    return text;
}
} // namespace selectionmodeltest

using namespace selectionmodeltest;

// One table over the edits of the list: each case starts from its own list,
// applies one operation and expects the list that results, in order.
TEST(SelectionModel, EditsOfTheList)
{
    SelectionScene scene;
    const std::vector<arch::Node*>& n = scene.n;
    ASSERT_EQ(n.size(), 4u);
    ASSERT_NE(scene.room, nullptr);
    // The list that takes the tail in the split cases, and a list elsewhere.
    arch::NodeList* tail = scene.drawLine({{0.0f, 20.0f}, {4.0f, 20.0f}}, false);
    arch::NodeList* other = scene.drawLine({{0.0f, 30.0f}, {4.0f, 30.0f}}, false);
    const arch::Node* t0 = tail->firstNode();
    const arch::Node* o0 = other->firstNode();
    const arch::Node* o1 = o0->nextNode();
    const auto R = SelectionScene::elementSelection(scene.room);
    const auto range = &SelectionScene::range;
    core::SelectionModel& model = scene.model;

    const struct
    {
        const char* name;
        Selections before;
        std::function<void()> edit;
        Selections after;
        int startLogs;
    } cases[] = {
        {"a wall adds its segment", {}, [&] { model.selectElement(scene.entityOf(SelectionScene::wallAfter(n[1])), false); },
         {range(n[1], n[2])}, 0},
        {"clearFirst replaces", {R}, [&] { model.selectElement(scene.entityOf(SelectionScene::wallAfter(n[0])), true); },
         {range(n[0], n[1])}, 0},
        {"a node segment is appended", {R}, [&] { model.selectNodeSegment(n[2], false); }, {R, range(n[2], n[3])}, 0},
        {"removal puts the last in its place", {R, range(n[0], n[1]), range(n[1], n[2])},
         [&] { model.toggleElement(scene.entityOf(scene.room)); }, {range(n[1], n[2]), range(n[0], n[1])}, 0},
        {"a wall removes one of its segments", {range(n[1], n[2]), R},
         [&] { model.toggleElement(scene.entityOf(SelectionScene::wallAfter(n[1]))); }, {R}, 0},
        {"an unselected element leaves the list", {range(n[0], n[1])},
         [&] { model.toggleElement(scene.entityOf(scene.room)); }, {range(n[0], n[1])}, 0},
        {"a destroyed element goes", {R, range(n[0], n[1]), R}, [&] { model.elementDestroyed(scene.room); },
         {range(n[0], n[1])}, 0},
        {"a destroyed node takes its ranges", {range(n[0], n[1]), range(n[1], n[2]), range(n[2], n[3])},
         [&] { model.elementDestroyed(n[1]); }, {range(n[2], n[3])}, 0},
        {"split inside a range", {R, range(n[0], n[3])}, [&] { model.nodeListSplit(scene.chain, n[1], 1, tail); },
         {R, range(n[0], n[1]), range(t0, n[3])}, 0},
        {"split at a range's start", {range(n[1], n[3])}, [&] { model.nodeListSplit(scene.chain, n[1], 1, tail); },
         {range(t0, n[3])}, 1},
        {"split at a range's end", {range(n[0], n[1])}, [&] { model.nodeListSplit(scene.chain, n[1], 1, tail); },
         {range(n[0], n[1])}, 0},
        {"split of another list", {range(o0, o1)}, [&] { model.nodeListSplit(scene.chain, n[1], 1, tail); },
         {range(o0, o1)}, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        model.setSelections(c.before);
        testing_support::LogCapture log;
        c.edit();
        EXPECT_EQ(describe(model.selections()), describe(c.after));
        EXPECT_EQ(log.count(eLogLevelInfo, "startNode == splitNode"), c.startLogs);
    }
}

// The two ranges a split leaves behind share no node: the first ends at the
// split node, the second starts at the tail's first node.
TEST(SelectionModel, SplitRangesShareNoNode)
{
    SelectionScene scene;
    arch::NodeList* tail = scene.drawLine({{0.0f, 20.0f}, {4.0f, 20.0f}}, false);
    scene.model.setSelections({SelectionScene::range(scene.n[0], scene.n[3])});
    scene.model.nodeListSplit(scene.chain, scene.n[2], 2, tail);
    const Selections& after = scene.model.selections();
    ASSERT_EQ(after.size(), 2u);
    const std::set<uint32_t> first = {after[0].startNode.value(), after[0].endNode.value()};
    EXPECT_EQ(first.count(after[1].startNode.value()) + first.count(after[1].endNode.value()), 0u);
}

// A room's wall stands in a stack of chunks on the same two control points
// (its slabs among them): selecting it gives each segment once.
TEST(SelectionModel, WallChunksGiveUniqueSegments)
{
    SelectionScene scene;
    const arch::Node* corner = scene.room->contour()->firstNode();
    core::ElementEntity* wallEntity = nullptr;
    for (const arch::Wall* chunk : corner->wallsToNextNode(true))
        if (!wallEntity && chunk->getAllWallChunks().size() >= 2)
            wallEntity = SelectionScene::entityOf(chunk);
    ASSERT_NE(wallEntity, nullptr);
    scene.model.selectElement(wallEntity, false);
    const Selections& list = scene.model.selections();
    ASSERT_FALSE(list.empty());
    for (size_t i = 0; i < list.size(); ++i)
        for (size_t j = i + 1; j < list.size(); ++j)
            EXPECT_NE(list[i], list[j]) << "segments " << i << " and " << j;
}

// A room selected twice stays twice, and its entity is listed twice; removing
// an unselected element notifies nobody.
TEST(SelectionModel, DuplicatesAndQuietRemoval)
{
    SelectionScene scene;
    core::ElementEntity* roomEntity = SelectionScene::entityOf(scene.room);
    ASSERT_NE(roomEntity, nullptr);
    scene.model.selectElement(roomEntity, false);
    scene.model.selectElement(roomEntity, false);
    EXPECT_EQ(scene.model.selections().size(), 2u);
    EXPECT_EQ(scene.model.elementEntitySelections(), (std::vector<core::ElementEntity*>{roomEntity, roomEntity}));
    EXPECT_TRUE(scene.model.isEntitySelected(roomEntity));

    selectiontest::SelectionsWatcher watcher(scene.model);
    const int evaluations = watcher.evaluations;
    scene.model.toggleElement(SelectionScene::entityOf(SelectionScene::wallAfter(scene.n[0])));
    watcher.size.get();
    EXPECT_EQ(watcher.evaluations, evaluations);
}

// The selected node lists are the room's contour and the ranges' lists, in
// selection order with duplicates.
TEST(SelectionModel, SelectedNodeLists)
{
    SelectionScene scene;
    scene.model.setSelections({SelectionScene::range(scene.n[0], scene.n[1]), SelectionScene::elementSelection(scene.room),
                               SelectionScene::range(scene.n[2], scene.n[3])});
    EXPECT_EQ(scene.model.selectedElements(),
              (std::vector<arch::Element*>{scene.chain, scene.room->contour(), scene.chain}));
    EXPECT_EQ(scene.model.selectedNodeListIds(),
              (std::vector<arch::Id>{scene.chain->getId(), scene.room->contour()->getId(), scene.chain->getId()}));
}

// Walking through the 3D view, rooms and wall ranges leave the entity list but
// stay selected, and come back when the view changes.
TEST(SelectionModel, FirstPersonViewHidesRoomsAndRanges)
{
    SelectionScene scene;
    core::CameraManager* camera = core::CameraManager::instance();
    ASSERT_NE(camera, nullptr);
    core::ElementEntity* roomEntity = SelectionScene::entityOf(scene.room);
    core::ElementEntity* wallEntity = SelectionScene::entityOf(SelectionScene::wallAfter(scene.n[0]));
    scene.model.setSelections({SelectionScene::elementSelection(scene.room), SelectionScene::range(scene.n[0], scene.n[1])});
    const std::vector<core::ElementEntity*> both = {roomEntity, wallEntity};
    ASSERT_EQ(scene.model.elementEntitySelections(), both);

    camera->cameraState.set(core::CameraState3D);
    camera->perspectiveCameraState.set(core::FPSCamera);
    EXPECT_TRUE(scene.model.elementEntitySelections().empty());
    EXPECT_EQ(scene.model.selections().size(), 2u);
    EXPECT_FALSE(scene.model.isEntitySelected(roomEntity));

    camera->perspectiveCameraState.set(core::OrbitalCamera);
    EXPECT_EQ(scene.model.elementEntitySelections(), both);
}

// The selected control points: a room's, then those of a range from its start
// node to its end node included, duplicates kept.
TEST(SelectionModel, SelectedControlPoints)
{
    SelectionScene scene;
    const auto R = SelectionScene::elementSelection(scene.room);
    scene.model.setSelections({R, SelectionScene::range(scene.n[0], scene.n[2]), R});
    std::vector<arch::ControlPoint*> roomPoints;
    scene.room->getControlPoints(roomPoints);
    ASSERT_EQ(roomPoints.size(), 4u);
    std::vector<arch::ControlPoint*> expected = roomPoints;
    for (int index : {0, 1, 2})
        expected.push_back(scene.n[size_t(index)]->controlPoint());
    expected.insert(expected.end(), roomPoints.begin(), roomPoints.end());
    EXPECT_EQ(scene.model.selectedControlPoints(), expected);
    std::vector<arch::Id> ids;
    for (const arch::ControlPoint* point : expected)
        ids.push_back(point->getId());
    EXPECT_EQ(scene.model.selectedControlPointIds(), ids);
}
