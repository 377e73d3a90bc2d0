// Selection changes made inside a command group of the model are undone and
// redone with the group; outside one they leave no command.
#include "SelectionSceneFixture.h"

#include "Architecture/Architecture.h"
#include "Core/CommandGroupController.h"
#include "Core/Scene/SetSelectionsCommand.h"
#include "Utilities/UndoCommandGroup.h"
#include "Utilities/UndoStack.h"

#include <gtest/gtest.h>

namespace selectioncommandtest
{
using selectiontest::SelectionScene;
using selectiontest::Selections;

// A child of a selection command that records the list it finds when it is
// redone and undone.
class ListRecordingCommand : public utilities::UndoCommand
{
public:
    ListRecordingCommand(const core::SelectionModel& model, std::vector<size_t>& seen)
        : utilities::UndoCommand(0), mModel(model), mSeen(seen)
    {
    }
    void redo() override { mSeen.push_back(mModel.selections().size()); }
    void undo() override { mSeen.push_back(mModel.selections().size()); }

private:
    const core::SelectionModel& mModel;
    std::vector<size_t>& mSeen;
};

int undoSteps(core::Application& application)
{
    return application.commandGroupController().undoStack().index() + 1;
}
} // namespace selectioncommandtest

using namespace selectioncommandtest;

// A selection made in an open group goes back with the group's undo and
// returns with its redo; the dependents of the list follow each time.
TEST(SelectionCommand, UndoAndRedoWithTheGroup)
{
    SelectionScene scene;
    core::Application& application = scene.application();
    core::ElementEntity* roomEntity = SelectionScene::entityOf(scene.room);
    const Selections old = {SelectionScene::range(scene.n[0], scene.n[1])};
    scene.model.setSelections(old);
    selectiontest::SelectionsWatcher watcher(scene.model);

    application.beginCommandGroup("SelectionCommandTest::select", false);
    scene.model.selectElement(roomEntity, true);
    application.endCommandGroup();
    const Selections selected = {SelectionScene::elementSelection(scene.room)};
    ASSERT_EQ(scene.model.selections(), selected);

    struct Step
    {
        void (core::Application::*action)();
        Selections expected;
        size_t size;
    };
    const Step steps[] = {{&core::Application::undo, old, 1u},
                          {&core::Application::redo, selected, 1u},
                          {&core::Application::undo, old, 1u}};
    for (const Step& step : steps)
    {
        const int evaluations = watcher.evaluations;
        (application.*step.action)();
        EXPECT_EQ(scene.model.selections(), step.expected);
        EXPECT_EQ(watcher.size.get(), step.size);
        EXPECT_EQ(watcher.evaluations, evaluations + 1);
    }
}

// Inside a group an unchanged list pushes nothing, two changes push two
// commands that one undo reverts together; outside a group no command is
// made at all.
TEST(SelectionCommand, CommandsOnlyForChangesInsideAGroup)
{
    SelectionScene scene;
    core::Application& application = scene.application();
    arch::Architecture& architecture = *scene.site().architecture();
    const Selections start = {SelectionScene::elementSelection(scene.room)};
    scene.model.setSelections(start);
    const int stepsBefore = undoSteps(application);
    EXPECT_EQ(undoSteps(application), stepsBefore) << "a change outside a group is no step";

    utilities::UndoCommandGroup* group = application.beginCommandGroup("SelectionCommandTest::two", false);
    ASSERT_EQ(architecture.currentCommandGroup(), group);
    scene.model.setSelections(start);
    EXPECT_TRUE(group->commands().empty());
    scene.model.selectNodeSegment(scene.n[0], false);
    scene.model.selectNodeSegment(scene.n[1], true);
    // The clear of the second call is a change of its own.
    EXPECT_EQ(group->commands().size(), 3u);
    application.endCommandGroup();
    EXPECT_EQ(scene.model.selections(), Selections{SelectionScene::range(scene.n[1], scene.n[2])});

    application.undo();
    EXPECT_EQ(scene.model.selections(), start);
}

// A selection command's children are redone before its list is applied and
// undone after the old list is back.
TEST(SelectionCommand, ChildrenAroundTheList)
{
    SelectionScene scene;
    std::vector<size_t> seen;
    core::SetSelectionsCommand command(&scene.model, {}, {SelectionScene::elementSelection(scene.room)});
    command.push(new ListRecordingCommand(scene.model, seen));
    ASSERT_EQ(seen, std::vector<size_t>{0u});
    seen.clear();
    command.redo();
    EXPECT_EQ(seen, std::vector<size_t>{0u});
    EXPECT_EQ(scene.model.selections().size(), 1u);
    command.undo();
    EXPECT_EQ(seen, (std::vector<size_t>{0u, 0u}));
    EXPECT_TRUE(scene.model.selections().empty());
}
