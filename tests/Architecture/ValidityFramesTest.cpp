/*
 * Checks how a storey tracks elements that turn invalid between beginValidityFrame and
 * endValidityFrame. Begin notes what is invalid already, hasNewInvalidElements compares the
 * present state with that, and end makes the newly invalid elements valid again and returns how
 * many there were.
 */
#include "ModelFixture.h"

#include "Architecture/Comment.h"
#include "Architecture/CommentSnapshot.h"

#include <gtest/gtest.h>

namespace
{
class ValidityFrames : public arch_test::ModelFixture
{
protected:
    void SetUp() override
    {
        for (arch::Comment*& comment : comments)
            comment = storey.createCommentWithoutCommand(arch::CommentSnapshot());
    }
    arch::Comment* comments[3] = {};
};

TEST_F(ValidityFrames, EmptyStoreyHasNothingNew)
{
    // A storey of its own, since the fixture's already holds three comments.
    arch::Architecture own(9);
    arch::Storey* empty = own.createStorey();
    empty->beginValidityFrame();
    EXPECT_FALSE(empty->hasNewInvalidElements());
    EXPECT_EQ(0, empty->endValidityFrame());
}

// The elements are compared, not their number: invalidating one element and
// repairing another is still a new invalid element.
TEST_F(ValidityFrames, SwappingWhichElementIsInvalidIsNoticed)
{
    arch::Comment* a = comments[0];
    arch::Comment* b = comments[1];
    b->setValid(false);
    storey.beginValidityFrame();
    EXPECT_FALSE(storey.hasNewInvalidElements());
    a->setValid(false);
    b->setValid(true);
    EXPECT_TRUE(storey.hasNewInvalidElements());
    // Repairing the element clears the finding, so the answer follows the present state and does
    // not stick.
    a->setValid(true);
    EXPECT_FALSE(storey.hasNewInvalidElements());
    a->setValid(false);
    EXPECT_EQ(1, storey.endValidityFrame());
    EXPECT_TRUE(a->isValid()) << "an element valid at the start is valid again";
    EXPECT_TRUE(b->isValid());
}

TEST_F(ValidityFrames, EndKeepsInvalidWhatWasInvalidAtTheStart)
{
    comments[2]->setValid(false);
    storey.beginValidityFrame();
    // Begun twice with the same element invalid; one end must still close it.
    storey.beginValidityFrame();
    comments[0]->setValid(false);
    EXPECT_EQ(1, storey.endValidityFrame()) << "a second begin must not pile up entries";
    EXPECT_FALSE(comments[2]->isValid());
    EXPECT_TRUE(comments[0]->isValid());
}

TEST_F(ValidityFrames, ElementDestroyedInsideTheFrameIsForgotten)
{
    comments[1]->setValid(false);
    storey.beginValidityFrame();
    // The element was noted as invalid at the start, so its entry must go with it.
    storey.destroyCommentWithoutCommand(comments[1]);
    EXPECT_FALSE(storey.hasNewInvalidElements());
    EXPECT_EQ(0, storey.endValidityFrame());
}
} // namespace
