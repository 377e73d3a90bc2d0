/*
 * Drives UndoStack and UndoCommandGroup with commands that write what happens to them into a
 * journal: u for undo, r for redo and d for deletion, each followed by the command's name. A test
 * builds a stack or group, clears the events of that preparation, performs one action and compares
 * the journal, the reported indices and the number of live commands. The live count shows
 * ownership: a command that leaked or died early would change it. Journals are declared before the
 * stacks and groups that use them, because commands still write to them while being destroyed.
 */
#include "LogCapture.h"
#include "RecordingCommand.h"

#include "Utilities/UndoStack.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using testing_support::CommandJournal;
using testing_support::LogCapture;
using testing_support::RecordingCommand;
using utilities::UndoCommandGroup;
using utilities::UndoStack;

namespace
{
// A stack whose reports are recorded, over commands named 1, 2, 3... in push order.
struct StackFixture
{
    // Members are destroyed in reverse order, so the stack deletes its commands while the journal
    // they refer to still exists.
    CommandJournal journal;
    std::vector<int32_t> reports;
    UndoStack stack;
    int next = 1;

    StackFixture()
    {
        // The callback holds this, so the fixture must stay where it was constructed.
        stack.setChangedCallback([this](int32_t index) { reports.push_back(index); });
    }
    // The caller receives a bare pointer; pushing it hands ownership to the stack.
    RecordingCommand* make() { return new RecordingCommand(journal, std::to_string(next++)); }
    void push(int count)
    {
        for (int i = 0; i < count; ++i)
            stack.push(make());
    }
    void forget()
    {
        journal.clearEvents();
        reports.clear();
    }
};

// The state before the action, the action, and what must be seen after it. An index of -1 means
// that no command is applied, while count includes the undone ones.
struct StackRow
{
    const char* name;
    int pushes;
    int startIndex;
    std::function<void(StackFixture&)> action;
    int32_t count;
    int32_t index;
    std::vector<int32_t> reports;
    std::string journal;
};
} // namespace

TEST(UndoStack, Table)
{
    const auto pushOne = [](StackFixture& f) { f.stack.push(f.make()); };
    // Pushing deletes the undone commands from the end, then runs the new one through redo. With
    // 10 commands at index 6, commands 8 to 10 go and 11 is redone, which leaves 8 commands at
    // index 7. At the limit of 250 the new command runs before the oldest is deleted, and index
    // 249 is reported although its value is the same.
    const StackRow rows[] = {
        {"push at -1 over undone commands", 3, -1, pushOne, 1, 0, {0}, "d3 d2 d1 r4"},
        {"push over a redo part", 10, 6, pushOne, 8, 7, {7}, "d10 d9 d8 r11"},
        {"251st push drops the oldest", 250, 249, pushOne, 250, 249, {249}, "r251 d1"},
        {"undo at -1", 2, -1, [](StackFixture& f) { f.stack.undo(); }, 2, -1, {}, ""},
        {"redo at the top", 2, 1, [](StackFixture& f) { f.stack.redo(); }, 2, 1, {}, ""},
        {"undo one step", 3, 2, [](StackFixture& f) { f.stack.undo(); }, 3, 1, {1}, "u3"},
        {"redo one step", 3, 0, [](StackFixture& f) { f.stack.redo(); }, 3, 1, {1}, "r2"},
        {"setIndex to the current index", 6, 5, [](StackFixture& f) { f.stack.setIndex(5); }, 6, 5, {}, ""},
        {"setIndex 5 to 2", 6, 5, [](StackFixture& f) { f.stack.setIndex(2); }, 6, 2, {2}, "u6 u5 u4"},
        {"setIndex 1 to 4", 6, 1, [](StackFixture& f) { f.stack.setIndex(4); }, 6, 4, {4}, "r3 r4 r5"},
        {"setIndex past the end stops at the last", 3, 0, [](StackFixture& f) { f.stack.setIndex(9); }, 3, 2, {2},
         "r2 r3"},
        {"clear", 3, 1, [](StackFixture& f) { f.stack.clear(); }, 0, -1, {}, "d3 d2 d1"},
        {"null push", 2, 1, [](StackFixture& f) { f.stack.push(nullptr); }, 2, 1, {}, ""},
        {"drop an undone last command", 3, 1, [](StackFixture& f) { f.stack.dropLastCommand(); }, 2, 1, {}, "d3"},
        {"drop an applied last command", 3, 2, [](StackFixture& f) { f.stack.dropLastCommand(); }, 2, 1, {}, "d3"},
    };
    for (const StackRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        LogCapture log;
        StackFixture f;
        f.push(row.pushes);
        // Pushing leaves the index at the top; this walks it back by undoing, down to -1 if the
        // row asks for it.
        f.stack.setIndex(row.startIndex);
        // Must come after both preparation steps and before the action, or their events would
        // appear in the row's result.
        f.forget();
        row.action(f);
        EXPECT_EQ(f.stack.count(), row.count);
        EXPECT_EQ(f.stack.index(), row.index);
        EXPECT_EQ(f.reports, row.reports);
        EXPECT_EQ(f.journal.text(), row.journal);
        // Commands removed by the action must be deleted and those still held must be alive.
        EXPECT_EQ(f.journal.live, row.count);
        EXPECT_EQ(f.stack.canUndo(), row.index >= 0);
        // Redo is possible while a command lies above the index: at index 1 of 3 it is, at index 2
        // it is not.
        EXPECT_EQ(f.stack.canRedo(), row.index < row.count - 1);
    }
}

TEST(UndoStack, NullPushIsLoggedAndIgnored)
{
    LogCapture log;
    StackFixture f;
    f.stack.push(nullptr);
    EXPECT_EQ(f.stack.count(), 0);
    EXPECT_TRUE(f.reports.empty());
    EXPECT_EQ(log.count(eLogLevelError, "pushing a null command"), 1);
}

TEST(UndoStack, PopUndoesOnlyAppliedCommands)
{
    LogCapture log;
    StackFixture f;
    f.push(4);
    f.stack.setIndex(2); // 4 is undone
    f.forget();

    // The applied last command: the index moves back and it is undone once.
    auto applied = f.stack.pop(f.stack.commands()[2].get());
    ASSERT_TRUE(applied);
    // A popped command no longer points to the stack and now belongs to the caller.
    EXPECT_EQ(applied->parent(), nullptr);
    EXPECT_EQ(f.stack.index(), 1);
    EXPECT_EQ(f.journal.text(), "u3");

    // A command of the redo part is already undone: it is only taken out.
    f.forget();
    // Position 2 now holds command 4, since command 3 was taken out above.
    auto undone = f.stack.pop(f.stack.commands()[2].get());
    ASSERT_TRUE(undone);
    EXPECT_EQ(f.journal.text(), "");
    EXPECT_EQ(f.stack.index(), 1);
    EXPECT_EQ(f.stack.count(), 2);

    // A stranger and a null are refused; nothing is reported throughout.
    RecordingCommand stranger(f.journal, "x");
    // The stranger is a local object, so a stack that took it over would delete it a second time.
    EXPECT_FALSE(f.stack.pop(&stranger));
    EXPECT_FALSE(f.stack.pop(nullptr));
    EXPECT_EQ(log.count(eLogLevelError, "poping a null command"), 1);
    EXPECT_TRUE(f.reports.empty());
    EXPECT_EQ(f.stack.undoStack(), &f.stack);
}

namespace
{
// A group of commands named 1 to count. The children pointers only observe: the group owns the
// commands, so they dangle once it is cleared or destroyed.
struct GroupFixture
{
    CommandJournal journal;
    std::unique_ptr<UndoCommandGroup> group = std::make_unique<UndoCommandGroup>();
    std::vector<RecordingCommand*> children;

    explicit GroupFixture(int count)
    {
        for (int i = 1; i <= count; ++i)
        {
            children.push_back(new RecordingCommand(journal, std::to_string(i)));
            group->push(children.back());
        }
        journal.clearEvents();
    }
};
} // namespace

TEST(UndoCommandGroup, UndoesBackwardsAndRedoesForwards)
{
    GroupFixture f(3);
    EXPECT_EQ(f.group->kind(), -1);
    EXPECT_EQ(f.children[1]->parent(), f.group.get());
    f.group->undo();
    f.group->redo();
    EXPECT_EQ(f.journal.text(), "u3 u2 u1 r1 r2 r3");
    f.group.reset();
    EXPECT_EQ(f.journal.live, 0);
}

TEST(UndoCommandGroup, PopTable)
{
    // The journal is compared while the popped child is still held, so its own deletion does not
    // appear. Popping the first of three undoes 3, 2 and 1, then deletes 3 and 2; command 1 goes
    // to the caller.
    const struct
    {
        const char* name;
        int target; // index of the child to pop; -1 pops a stranger
        std::string journal;
        size_t left;
        int warnings;
    } rows[] = {
        {"last child", 2, "u3", 2, 0},
        // The children after the popped one are undone and deleted, not leaked.
        {"first of three", 0, "u3 u2 u1 d3 d2", 0, 1},
        {"not a child", -1, "", 3, 0},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        LogCapture log;
        GroupFixture f(3);
        RecordingCommand stranger(f.journal, "x");
        UndoCommandGroup* group = f.group.get();
        auto taken = group->pop(row.target < 0 ? &stranger : f.children[static_cast<size_t>(row.target)]);
        EXPECT_EQ(f.journal.text(), row.journal);
        EXPECT_EQ(group->commands().size(), row.left);
        EXPECT_EQ(log.count(eLogLevelWarning, "poping a command that is not the last, 2 command after"),
                  row.warnings);
        // No other problem may be logged beside the expected warning.
        EXPECT_EQ(log.problems(), row.warnings);
        EXPECT_EQ(static_cast<bool>(taken), row.target >= 0);
        if (taken)
        {
            EXPECT_EQ(taken->parent(), nullptr);
        }
        // The popped child and the group are released first, so that only the stranger can still
        // be counted.
        taken.reset();
        f.group.reset();
        EXPECT_EQ(f.journal.live, 1); // the stranger
    }
}

TEST(UndoCommandGroup, ClearingAndNullCommands)
{
    LogCapture log;
    GroupFixture f(3);
    // Clearing deletes from the last to the first without undoing anything.
    f.group->clear();
    EXPECT_EQ(f.journal.text(), "d3 d2 d1");
    EXPECT_TRUE(f.group->commands().empty());

    GroupFixture g(3);
    // Each command is undone and deleted before the one in front of it is touched.
    g.group->undoAndClear();
    EXPECT_EQ(g.journal.text(), "u3 d3 u2 d2 u1 d1");
    EXPECT_EQ(g.journal.live, 0);

    g.group->push(nullptr);
    EXPECT_FALSE(g.group->pop(nullptr));
    EXPECT_TRUE(g.group->commands().empty());
    EXPECT_EQ(log.count(eLogLevelError, "pushing a null command"), 1);
    EXPECT_EQ(log.count(eLogLevelError, "poping a null command"), 1);
}

TEST(UndoCommandGroup, FindsItsStackThroughTheParents)
{
    UndoStack stack;
    auto* outer = new UndoCommandGroup();
    auto* inner = new UndoCommandGroup();
    stack.push(outer);
    outer->push(inner);
    // The inner group has the outer one as its parent, and the search goes on from there to the
    // stack.
    EXPECT_EQ(inner->undoStack(), &stack);
    UndoCommandGroup orphan;
    EXPECT_EQ(orphan.undoStack(), nullptr);
}

// Every command dies exactly once whichever way it leaves: trimming, the redo
// part, clear, pop, group destruction and the stack's destruction.
TEST(UndoStack, EveryCommandIsDeletedOnce)
{
    // Declared outside the block so that it can be read after the stack is gone.
    CommandJournal journal;
    {
        UndoStack stack;
        for (int i = 0; i < 260; ++i)
        {
            auto* group = new UndoCommandGroup();
            stack.push(group);
            group->push(new RecordingCommand(journal, "g"));
            group->push(new RecordingCommand(journal, "h"));
        }
        // The limit of 250 has dropped the first 10 of 260 groups, and the remaining 250 hold two
        // recorded commands each. The groups themselves are not counted.
        EXPECT_EQ(journal.live, 500);
        stack.setIndex(100);
        // Index 100 leaves 101 groups applied; this push deletes the 149 undone ones with their
        // children.
        stack.push(new RecordingCommand(journal, "p"));
        auto popped = stack.pop(stack.commands().back().get());
        popped.reset();
        auto* nested = new UndoCommandGroup();
        stack.push(nested);
        nested->push(new RecordingCommand(journal, "n1"));
        nested->push(new RecordingCommand(journal, "n2"));
        nested->push(new RecordingCommand(journal, "n3"));
        auto first = nested->pop(nested->commands().front().get());
        stack.clear();
        // The survivor is n1, held by first: popping it deleted n2 and n3, and clear took the
        // rest.
        EXPECT_EQ(journal.live, 1);
        for (int i = 0; i < 5; ++i)
            stack.push(new RecordingCommand(journal, "s"));
    }
    EXPECT_EQ(journal.live, 0);
}
