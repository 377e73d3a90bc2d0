/*
 * Exercises comments through their life in a storey: creation, setters, numbering, destruction,
 * saving and loading, and undo and redo. Changes made between begin() and end() form one undo
 * step, and the command count shows how much a step recorded. The storey's calls ending in
 * WithoutCommand bypass that history, which the tests use to prepare states or to disturb them.
 * Undo and redo may replace a comment object, so tests find it again by its id or through the
 * sorted list.
 */
#include "LogCapture.h"
#include "ModelFixture.h"
#include "RecordingStoreyListener.h"

#include "Architecture/CommentSnapshot.h"
#include "Architecture/architecture.pb.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using arch::Comment;
using arch::CommentSnapshot;
using arch::Id;
using testing_support::LogCapture;

namespace
{
class Comments : public arch_test::ModelFixture
{
protected:
    // Needs an open command group; without one the storey returns null and creates nothing. Left
    // at UNNUMBERED, a comment gets the next number in line, so three calls give 1, 2 and 3.
    Comment* create(const std::string& text, int number = Comment::UNNUMBERED)
    {
        CommentSnapshot snapshot;
        snapshot.text = text;
        snapshot.number = number;
        return storey.createComment(snapshot);
    }
    // The comments' texts and numbers in numbering order: "a1 b2".
    std::string numbering() const
    {
        std::string text;
        for (const Comment* comment : storey.sortedComments())
            text += (text.empty() ? "" : " ") + comment->getText() + std::to_string(comment->getNumber());
        return text;
    }
};

TEST_F(Comments, SettersAddACommandOnlyForAChange)
{
    begin();
    Comment* comment = create("note");
    const size_t afterCreation = commandCount();
    // These four calls repeat what the comment already holds, the last three relying on the
    // snapshot's defaults and the number just given. A setter that recorded equal values would
    // fill the history with undo steps that change nothing.
    comment->setText("note");
    comment->setPosition({0, 0, 0});
    comment->setColor(Comment::DEFAULT_COLOR);
    comment->setNumber(comment->getNumber());
    EXPECT_EQ(afterCreation, commandCount());

    // One differing component is enough for a command, and setting the whole colour costs one
    // command, not one for each component.
    comment->setColor({0.0f, 0.34f, 0.78f, 0.5f});
    EXPECT_EQ(afterCreation + 1, commandCount());
    end();
    EXPECT_EQ(0.5f, comment->getColor().w);

    // One undo step takes back the creation with the colour; redo builds a
    // new comment under the same id.
    const Id id = comment->getId();
    undo();
    EXPECT_EQ(nullptr, storey.comment(id));
    redo();
    // The pointer from before the undo belongs to the destroyed comment, so it must be looked up
    // again before use.
    comment = storey.comment(id);
    ASSERT_NE(nullptr, comment);
    EXPECT_EQ(0.5f, comment->getColor().w);

    begin();
    comment->setColor({0.0f, 0.34f, 0.78f, 0.5f});
    // The count starts again with the new group, so 0 here means that setting the same colour
    // recorded nothing. The change back to the default is then the group's whole content, and the
    // first undo below reverts that alone, leaving the comment itself in place.
    EXPECT_EQ(0u, commandCount());
    comment->setColor(Comment::DEFAULT_COLOR);
    end();
    undo();
    EXPECT_EQ(0.5f, comment->getColor().w);
    undo();
    EXPECT_EQ(nullptr, storey.comment(id));
}

TEST_F(Comments, LoadReadsAbsentFieldsAsMessageDefaults)
{
    struct Case
    {
        const char* name;
        bool position, text, color, number;
    };
    // The flags are in the order position, text, colour, number. An absent colour must load as
    // four zeros and an absent number as 0; the loader does not fill in the values that a newly
    // created comment would get.
    const Case cases[] = {{"all", true, true, true, true},
                          {"no colour", true, true, false, true},
                          {"no number", true, true, true, false},
                          {"nothing", false, false, false, false}};
    for (const Case& c : cases)
    {
        proto::arch::Comment message;
        message.mutable_super()->mutable_super()->mutable_id()->set_value(40);
        if (c.position)
            math::Vector3<float>(1, 2, 3).toMessage(*message.mutable_position());
        if (c.text)
            message.set_text("hello");
        if (c.color)
            math::Vector4<float>(0.1f, 0.2f, 0.3f, 0.4f).toMessage(*message.mutable_color());
        if (c.number)
            message.set_number(7);
        Comment comment(&storey);
        comment.load(message);
        EXPECT_EQ(Id(40), comment.getId()) << c.name;
        EXPECT_EQ(c.position ? math::Vector3<float>(1, 2, 3) : math::Vector3<float>(0.0f), comment.getPosition())
            << c.name;
        EXPECT_EQ(c.text ? "hello" : "", comment.getText()) << c.name;
        EXPECT_EQ(c.color ? math::Vector4<float>(0.1f, 0.2f, 0.3f, 0.4f) : math::Vector4<float>(0.0f),
                  comment.getColor())
            << c.name;
        EXPECT_EQ(c.number ? 7 : 0, comment.getNumber()) << c.name;
        EXPECT_EQ(nullptr, storey.comment(Id(40))) << "a loaded comment registers through the storey's loader";
    }
}

TEST_F(Comments, SavedCommentLoadsBackEqual)
{
    CommentSnapshot snapshot;
    snapshot.position = {1, 2, 3};
    snapshot.text = "check the beam";
    snapshot.color = {1.0f, 0.5f, 0.25f, 0.75f};
    snapshot.number = 4;
    Comment* comment = storey.createCommentWithoutCommand(snapshot);
    // A comment has no extent, so its box shrinks to its position, with minimum and maximum equal.
    const math::AABB3 box = comment->aabb();
    EXPECT_EQ(math::Vector3<float>(1, 2, 3), box.minimum);
    EXPECT_EQ(math::Vector3<float>(1, 2, 3), box.maximum);

    proto::arch::Comment message;
    comment->save(message);
    std::string bytes;
    ASSERT_TRUE(message.SerializeToString(&bytes));
    proto::arch::Comment parsed;
    ASSERT_TRUE(parsed.ParseFromString(bytes));
    // Copies the values out while the comment still exists; it is destroyed before the comparison
    // at the end.
    const CommentSnapshot original(*comment);
    EXPECT_NE(comment->asComment(), nullptr);
    EXPECT_EQ(comment->asRoom(), nullptr);
    // Loading next to the original would give the copy a fresh id.
    storey.destroyCommentWithoutCommand(comment);
    Comment loaded(&storey);
    loaded.load(parsed);
    const CommentSnapshot copy(loaded);
    EXPECT_EQ(original.id, copy.id);
    EXPECT_EQ(original.position, copy.position);
    EXPECT_EQ(original.text, copy.text);
    EXPECT_EQ(original.color, copy.color);
    EXPECT_EQ(original.number, copy.number);
}

TEST_F(Comments, CreationAndDestructionKeepTheNumbersWithoutGaps)
{
    begin();
    create("a");
    create("b");
    create("c");
    end();
    EXPECT_EQ("a1 b2 c3", numbering());

    // Index 1 in numbering order is "b", so a comment remains on both sides of the gap.
    Comment* second = storey.sortedComments()[1];
    LogCapture log;
    begin();
    storey.destroyComment(second);
    end();
    EXPECT_EQ("a1 c2", numbering());
    // The remaining comments are logged with the numbers they had before the gap is closed: "c"
    // still shows 3 although it ends up as 2.
    EXPECT_EQ(1, log.count(eLogLevelInfo, "comment a 1"));
    EXPECT_EQ(1, log.count(eLogLevelInfo, "comment c 3"));
    EXPECT_EQ(2u, commandCount()) << "the destruction and c's new number, nothing for a";

    undo();
    EXPECT_EQ("a1 b2 c3", numbering());
    redo();
    EXPECT_EQ("a1 c2", numbering());
}

TEST_F(Comments, RenumberingKeepsTheOrderOfNumbers)
{
    struct Case
    {
        std::vector<int> numbers;
        std::string expected;
        size_t commands;
    };
    // Sorting is by old number, and equal numbers keep the order of creation. For {3, 1, 3, 3}, b
    // keeps 1, a goes from 3 to 2, c keeps 3 and d goes from 3 to 4, so two commands are recorded.
    // A comment whose number is already right costs none, as in {1, 2, 5}, where just c changes.
    const Case cases[] = {
        {{2, 5, 9}, "a1 b2 c3", 3},
        {{9, 5, 2}, "c1 b2 a3", 3},
        {{1, 2, 5}, "a1 b2 c3", 1},
        {{4, 4, 1}, "c1 a2 b3", 2},
        {{3, 1, 3, 3}, "b1 a2 c3 d4", 2},
    };
    for (const Case& c : cases)
    {
        std::vector<Comment*> made;
        for (size_t i = 0; i < c.numbers.size(); ++i)
        {
            CommentSnapshot snapshot;
            snapshot.text = std::string(1, char('a' + i));
            snapshot.number = c.numbers[i];
            // This way of creating keeps the given number as it is, with gaps and duplicates, and
            // leaves the command count to the renumbering alone.
            made.push_back(storey.createCommentWithoutCommand(snapshot));
        }
        begin();
        storey.renumberComments();
        end();
        EXPECT_EQ(c.expected, numbering());
        EXPECT_EQ(c.commands, commandCount()) << c.expected;
        // Empties the storey, or the next case would also number the comments of this one.
        storey.clear();
    }
}

TEST_F(Comments, UndoAndRedoOfACreationRebuildTheComment)
{
    arch_test::RecordingStoreyListener listener(storey);
    storey.addListener(&listener);
    begin();
    CommentSnapshot snapshot;
    snapshot.text = "door";
    snapshot.color = {1, 0, 0, 1};
    snapshot.position = {4, 5, 6};
    Comment* comment = storey.createComment(snapshot);
    end();
    ASSERT_NE(nullptr, comment);
    const Id id = comment->getId();
    const std::string idText = std::to_string(id.value());
    // take() returns what was recorded since the previous call, so each expectation covers a
    // single step.
    EXPECT_EQ("created " + idText + " listed kind registered", listener.take());

    undo();
    EXPECT_EQ("destroyed " + idText + " listed kind registered, element " + idText, listener.take());
    // The undo must release the id, since the redo claims the same one for the rebuilt comment.
    EXPECT_FALSE(architecture.isIdUsed(id));
    redo();
    EXPECT_EQ("created " + idText + " listed kind registered", listener.take());
    comment = storey.comment(id);
    ASSERT_NE(nullptr, comment);
    EXPECT_EQ("door", comment->getText());
    EXPECT_EQ(math::Vector4<float>(1, 0, 0, 1), comment->getColor());
    EXPECT_EQ(math::Vector3<float>(4, 5, 6), comment->getPosition());
    EXPECT_EQ(1, comment->getNumber());
    // The listener is a local and dies before the fixture's storey, which must not keep a pointer
    // to it.
    storey.removeListener(&listener);
}

TEST_F(Comments, NothingIsCreatedWithoutAGroupOrAnId)
{
    LogCapture log;
    EXPECT_EQ(nullptr, create("lost"));
    EXPECT_EQ(1, log.count(eLogLevelError, "No command group is open"));
    EXPECT_TRUE(storey.sortedComments().empty());

    // With this id reserved there is none left to give out. The creation then fails inside an open
    // group, and the group must stay empty so that there is no command to undo for a comment that
    // does not exist.
    architecture.reserveId(Id(0xFFFFFFFEu));
    begin();
    EXPECT_EQ(nullptr, create("lost"));
    end();
    EXPECT_EQ(0u, commandCount());
    EXPECT_EQ(1, log.count(eLogLevelError, "No more ID available"));
}

TEST_F(Comments, DestructionCommandWhoseCommentIsGoneLogsAndSkips)
{
    begin();
    Comment* comment = create("a");
    end();
    begin();
    storey.destroyComment(comment);
    end();
    undo();
    // Something outside the history destroyed the re-created comment.
    storey.destroyCommentWithoutCommand(storey.sortedComments()[0]);
    LogCapture log;
    // Redo runs the destruction from the second group, which looks for its comment by id. The undo
    // had brought that comment back, but the call above removed it without a command, so the
    // lookup fails and the step is skipped with an error.
    redo();
    EXPECT_EQ(1, log.count(eLogLevelError, "no element has id"));
}
} // namespace
