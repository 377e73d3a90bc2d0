/*
 * Drives the undo group controller against a host that records what it is told. The CommandGroups
 * fixture opens, fills and closes groups through small helpers, which check after the operation
 * that the host's current group and the undo and redo flags agree with the controller.
 * RecordingCommand changes the shared integer model and writes to a journal, so a test can compare
 * the value, the order of command calls and the order of host events. Separate tests cover
 * listeners that leave during a notification, the deletion of commands and running without a host.
 */
#include "LogCapture.h"
#include "RecordingCommand.h"

#include "Core/CommandGroupController.h"
#include "Core/CommandGroupHost.h"
#include "Utilities/ListenerList.h"
#include "Utilities/UndoStack.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace command_group_controller_test
{
using core::CommandGroupController;
using testing_support::CommandJournal;
using testing_support::LogCapture;
using testing_support::RecordingCommand;
using utilities::UndoCommandGroup;

namespace
{
// Stands for the application: holds the architecture's current group and
// journals every notification and modified mark.
class FakeHost : public core::CommandGroupHost
{
public:
    void setArchitectureCommandGroup(UndoCommandGroup* group) override { architectureGroup = group; }
    void markProjectModified() override { events.push_back("modified"); }
    void notifyIsUndoableChanged() override { events.push_back("undoable"); }
    void notifyIsRedoableChanged() override { events.push_back("redoable"); }
    void notifyHasCommandGroupChanged(bool has) override { events.push_back(has ? "group" : "nogroup"); }
    void notifyRepaintRequested(int32_t reason) override { events.push_back("repaint" + std::to_string(reason)); }

    // Returns the events since the last call and empties the list, so a check covers just the
    // steps since the previous take. Tests also call it to discard the events of their setup.
    std::string take()
    {
        std::string joined;
        for (const std::string& event : events)
            joined += (joined.empty() ? "" : " ") + event;
        events.clear();
        return joined;
    }

    UndoCommandGroup* architectureGroup = nullptr;
    std::vector<std::string> events;
};

class CommandGroups : public testing::Test
{
protected:
    // Checked after every operation: the architecture records into the
    // innermost open group, and the availability flags follow the stack.
    void expectConsistent()
    {
        EXPECT_EQ(host.architectureGroup, controller.currentCommandGroup());
        const bool open = controller.hasCommandGroup();
        // While a group is open both flags are off, even if the stack itself could undo or redo.
        EXPECT_EQ(controller.isUndoable(), !open && controller.undoStack().canUndo());
        EXPECT_EQ(controller.isRedoable(), !open && controller.undoStack().canRedo());
    }
    UndoCommandGroup* begin(bool nested = false)
    {
        UndoCommandGroup* group = controller.beginCommandGroup("Test::begin", nested);
        expectConsistent();
        return group;
    }
    void end()
    {
        controller.endCommandGroup();
        expectConsistent();
    }
    void cancel()
    {
        controller.cancelCommandGroup();
        expectConsistent();
    }
    // Records a change of the model into the innermost group, as the model does.
    void change(const std::string& name, int value)
    {
        // Needs an open group, as architectureGroup is null otherwise. Pushing runs the command at
        // once and hands it over to the group, which deletes it later.
        host.architectureGroup->push(new RecordingCommand(journal, name, &model, value));
        expectConsistent();
    }
    // One closed outermost group holding one change.
    void step(const std::string& name, int value)
    {
        begin();
        change(name, value);
        end();
    }

    LogCapture log;
    CommandJournal journal;
    int model = 0;
    FakeHost host;
    // Declared last and so destroyed first: the commands it deletes still write to the journal,
    // and it still resets the group held by the host.
    CommandGroupController controller{&host};
};
} // namespace

TEST_F(CommandGroups, OpeningAndClosingTheOutermostGroup)
{
    UndoCommandGroup* group = begin();
    EXPECT_EQ(group->kind(), -1);
    EXPECT_EQ(group->parent(), &controller.undoStack());
    EXPECT_EQ(host.take(), "undoable redoable undoable redoable group");
    EXPECT_FALSE(controller.isUndoable());

    // An empty closed group is still one step, which undoes nothing. Closing
    // the outermost group tells the interface that none is open any more.
    end();
    EXPECT_EQ(host.take(), "nogroup modified undoable redoable");
    EXPECT_EQ(controller.undoStack().count(), 1);
    EXPECT_TRUE(controller.isUndoable());
    controller.undo();
    expectConsistent();
    EXPECT_EQ(host.take(), "undoable redoable modified repaint0");
    EXPECT_TRUE(controller.isRedoable());

    // At the end of the history nothing moves, yet the project counts as
    // modified and a repaint is requested.
    controller.undo();
    EXPECT_EQ(host.take(), "modified repaint0");

    // End, cancel, clear and undo-current do nothing without an open group.
    controller.endCommandGroup();
    controller.cancelCommandGroup();
    controller.clearCurrentCommandGroup();
    controller.undoCurrentCommandGroup();
    EXPECT_EQ(host.take(), "");
    EXPECT_EQ(log.problems(), 0);
}

TEST_F(CommandGroups, BeginningWithoutNestingClosesTheOpenGroup)
{
    UndoCommandGroup* first = begin();
    change("1", 1);
    host.take();
    UndoCommandGroup* second = begin();
    EXPECT_EQ(log.count(eLogLevelWarning, "A previous command group was not ended"), 1);
    // This is a full close, "nogroup modified undoable redoable", followed by a full open,
    // "undoable redoable undoable redoable group". The group left open is thus kept as a finished
    // step and not reverted.
    EXPECT_EQ(host.take(), "nogroup modified undoable redoable undoable redoable undoable redoable group");
    EXPECT_EQ(controller.undoStack().count(), 2);
    EXPECT_EQ(controller.undoStack().commands()[0].get(), first);
    EXPECT_EQ(controller.undoStack().commands()[1].get(), second);
    end();
    controller.undo();
    controller.undo();
    EXPECT_EQ(model, 0);
}

TEST_F(CommandGroups, NonNestedBeginInsideANestedGroupClosesOneLevel)
{
    UndoCommandGroup* outer = begin();
    UndoCommandGroup* inner = begin(true);
    EXPECT_EQ(inner->parent(), outer);
    host.take();
    UndoCommandGroup* third = begin(false);
    // Closing the inner group sends "group" because outer is still open, and opening the third
    // sends it again. There is no "modified", which comes when the outermost group closes.
    EXPECT_EQ(host.take(), "group group");
    ASSERT_EQ(outer->commands().size(), 2u);
    EXPECT_EQ(outer->commands()[1].get(), third);
    EXPECT_EQ(controller.currentCommandGroup(), third);
    EXPECT_EQ(log.count(eLogLevelWarning, "A previous command group was not ended"), 1);

    end();
    EXPECT_EQ(host.take(), "group");
    EXPECT_EQ(controller.currentCommandGroup(), outer);
    end();
    EXPECT_EQ(controller.undoStack().count(), 1);

    // A nested request with nothing open opens an outermost group.
    EXPECT_EQ(begin(true)->parent(), &controller.undoStack());
}

TEST_F(CommandGroups, CancellingTheOutermostGroupRevertsItButLosesTheRedoSteps)
{
    step("1", 1);
    step("2", 2);
    // Leaves step 2 undone, so there is a redo step to lose and the model stands at 1.
    controller.undo();
    EXPECT_TRUE(controller.isRedoable());
    host.take();
    journal.clearEvents();

    begin();
    change("3", 3);
    change("4", 4);
    cancel();
    EXPECT_EQ(model, 1);
    // Here r is a run, u an undo and d a deletion. d2 comes first because opening the new group
    // already discards the redo step, so cancelling cannot bring it back. Then 3 and 4 run, are
    // undone in reverse and are deleted.
    EXPECT_EQ(journal.text(), "d2 r3 r4 u4 u3 d4 d3");
    // The first five events are the opening. Cancelling sends no "modified", since the model is
    // back at its earlier value.
    EXPECT_EQ(host.take(), "undoable redoable undoable redoable group nogroup undoable redoable");
    EXPECT_FALSE(controller.isRedoable());
    EXPECT_EQ(controller.undoStack().count(), 1);
    // The index is that of the last applied step: 0 is step 1, and -1 would mean that none is
    // applied.
    EXPECT_EQ(controller.undoStack().index(), 0);
}

TEST_F(CommandGroups, CancellingANestedGroupRevertsOnlyItsOwnChanges)
{
    UndoCommandGroup* outer = begin();
    change("1", 1);
    begin(true);
    change("2", 2);
    change("3", 3);
    host.take();
    journal.clearEvents();
    cancel();
    EXPECT_EQ(journal.text(), "u3 u2 d3 d2");
    EXPECT_EQ(model, 1);
    // outer is still open, so the host hears "group" and not "nogroup".
    EXPECT_EQ(host.take(), "group");
    EXPECT_EQ(controller.currentCommandGroup(), outer);
    EXPECT_EQ(outer->commands().size(), 1u);
    end();
    controller.undo();
    EXPECT_EQ(model, 0);
}

TEST_F(CommandGroups, UndoingTheCurrentGroupKeepsItOpen)
{
    // Gives the model a value other than 0 to return to, so that a revert going too far would
    // show.
    step("0", 5);
    UndoCommandGroup* drag = begin();
    change("1", 1);
    change("2", 2);
    journal.clearEvents();
    host.take();
    controller.undoCurrentCommandGroup();
    expectConsistent();
    // Here a command is undone and deleted before the next one is touched, whereas cancelling
    // undoes them all first and then deletes them.
    EXPECT_EQ(journal.text(), "u2 d2 u1 d1");
    EXPECT_EQ(model, 5);
    EXPECT_EQ(controller.currentCommandGroup(), drag);
    change("3", 3);
    EXPECT_EQ(drag->commands().size(), 1u);

    // Clearing keeps the changes but forgets them.
    controller.clearCurrentCommandGroup();
    expectConsistent();
    EXPECT_EQ(model, 3);
    EXPECT_TRUE(drag->commands().empty());
    // Empty since the take above, so reverting the open group, recording a change and clearing all
    // leave the host unnotified.
    EXPECT_EQ(host.take(), "");
    end();
}

TEST_F(CommandGroups, HistoryKeeps250Steps)
{
    for (int i = 0; i < 251; ++i)
        step(std::to_string(i), i);
    // The 251st step pushes out the oldest one. That leaves 250 steps with the last applied at
    // index 249, and the command of the lost step is deleted, hence 250 live.
    EXPECT_EQ(controller.undoStack().count(), 250);
    EXPECT_EQ(controller.undoStack().index(), 249);
    EXPECT_EQ(journal.live, 250);
}

TEST_F(CommandGroups, DroppingTheLastStep)
{
    step("1", 1);
    step("2", 2);
    controller.undo();
    host.take();
    controller.dropLastUndoCommand();
    expectConsistent();
    EXPECT_EQ(host.take(), "undoable redoable");
    EXPECT_EQ(controller.undoStack().count(), 1);
    EXPECT_EQ(controller.undoStack().index(), 0);

    // Dropping a step that is still applied keeps the index inside the list.
    controller.dropLastUndoCommand();
    expectConsistent();
    EXPECT_EQ(controller.undoStack().index(), -1);
    controller.undo();
    controller.dropLastUndoCommand();
    // Three calls are covered: dropping step 1, undoing with nothing left, and dropping from an
    // empty history, which still sends the two flag events.
    EXPECT_EQ(host.take(), "undoable redoable modified repaint0 undoable redoable");

    // While a group is open the last step is that group: dropping is refused.
    begin();
    controller.dropLastUndoCommand();
    expectConsistent();
    EXPECT_EQ(controller.undoStack().count(), 1);
    EXPECT_EQ(log.count(eLogLevelWarning, "cannot be dropped"), 1);
    end();
}

TEST_F(CommandGroups, PushAndRemoveGoToTheStack)
{
    auto* command = new RecordingCommand(journal, "1", &model, 4);
    controller.pushUndoCommand(command);
    // Pushing runs the command, so the model goes from 0 to 4; removing undoes it and hands the
    // same command back.
    EXPECT_EQ(model, 4);
    EXPECT_TRUE(controller.isUndoable());
    auto removed = controller.removeUndoCommand(command);
    EXPECT_EQ(removed.get(), command);
    EXPECT_EQ(model, 0);
    EXPECT_FALSE(controller.isUndoable());
}

// The controller notifies the listeners of the application through a list
// that tolerates removals during the walk.
TEST(CommandGroupListeners, ListenersMayLeaveDuringANotification)
{
    struct Listener
    {
        utilities::ListenerList<Listener>* list;
        Listener* victim;
        int calls = 0;
        void onHasCommandGroupChanged()
        {
            ++calls;
            // Both removals happen in the middle of the walk: later is still waiting for its call
            // at that point and must be skipped.
            list->remove(this);
            if (victim)
                list->remove(victim);
        }
    };
    struct Host : FakeHost
    {
        utilities::ListenerList<Listener> listeners;
        void notifyHasCommandGroupChanged(bool) override
        {
            listeners.notify([](Listener& l) { l.onHasCommandGroupChanged(); });
        }
    };
    Host host;
    Listener later{&host.listeners, nullptr};
    Listener first{&host.listeners, &later};
    host.listeners.add(&first);
    host.listeners.add(&later);
    {
        CommandGroupController controller(&host);
        controller.beginCommandGroup("Test::listeners", false);
        // Closing notifies a second time, but the list is empty by now, so first.calls stays 1.
        controller.endCommandGroup();
        EXPECT_EQ(host.architectureGroup, nullptr);
    }
    EXPECT_EQ(first.calls, 1);
    EXPECT_EQ(later.calls, 0);
    EXPECT_EQ(host.listeners.size(), 0u);
}

TEST(CommandGroupLifetime, EveryCommandIsDeletedOnce)
{
    CommandJournal journal;
    FakeHost host;
    {
        CommandGroupController controller(&host);
        for (int i = 0; i < 3; ++i)
        {
            controller.beginCommandGroup("Test::step", false);
            host.architectureGroup->push(new RecordingCommand(journal, "a"));
            controller.endCommandGroup();
        }
        controller.undo();
        controller.beginCommandGroup("Test::open", false);
        controller.beginCommandGroup("Test::nested", true);
        host.architectureGroup->push(new RecordingCommand(journal, "b"));
        controller.cancelCommandGroup();
        host.architectureGroup->push(new RecordingCommand(journal, "c"));
        // Live commands: 3 after the loop, 2 once opening a group discards the undone step, 3 with
        // "b", 2 after the cancel and 3 again with "c".
        EXPECT_EQ(journal.live, 3);
        // Destroyed with a group still open: the architecture lets go of it.
    }
    EXPECT_EQ(host.architectureGroup, nullptr);
    EXPECT_EQ(journal.live, 0);
}

TEST(CommandGroupLifetime, WorksWithoutAHost)
{
    CommandGroupController controller(nullptr);
    controller.beginCommandGroup("Test::headless", false);
    controller.beginCommandGroup("Test::headless nested", true);
    controller.cancelCommandGroup();
    controller.endCommandGroup();
    controller.undo();
    controller.redo();
    controller.dropLastUndoCommand();
    EXPECT_FALSE(controller.hasCommandGroup());
    // Ending the group leaves one step, which is undone, redone and then dropped, so the count is
    // back at 0. The calls above must all cope with the null host.
    EXPECT_EQ(controller.undoStack().count(), 0);
}
} // namespace command_group_controller_test
