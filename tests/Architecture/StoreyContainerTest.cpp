/*
 * Checks how a storey registers its elements, finds them by id, spans them with a box and lets
 * them go again. Comments serve as the sample elements, made without a command through the
 * fixture's helper. The later tests follow the teardown from three sides: destroying a storey,
 * clearing the current one, and destroying an architecture that still owns filled storeys. They
 * attach listeners beforehand and compare the callbacks received with what was created.
 */
#include "LogCapture.h"
#include "ModelFixture.h"
#include "RecordingStoreyListener.h"

#include "Architecture/ArchitectureListener.h"
#include "Architecture/CommentSnapshot.h"
#include "Architecture/Environment.h"
#include "Architecture/Structure.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

using arch::Id;
using testing_support::LogCapture;

namespace
{
class StoreyContainer : public arch_test::ModelFixture
{
protected:
    arch::Comment* makeComment(const math::Vector3<float>& position)
    {
        arch::CommentSnapshot snapshot;
        snapshot.position = position;
        return storey.createCommentWithoutCommand(snapshot);
    }
};

// Journals the storey callbacks of the architecture.
struct StoreyJournal : arch::ArchitectureListener
{
    void storeyCreated(arch::Storey* storey) override { events.push_back({"created", storey}); }
    void storeyDestroyed(arch::Storey* storey) override { events.push_back({"destroyed", storey}); }
    // Kept in order of arrival. The pointers serve as identities only, because a storey journalled
    // as destroyed can't be dereferenced afterwards.
    std::vector<std::pair<std::string, arch::Storey*>> events;
};

TEST_F(StoreyContainer, EmptyStoreyHasAnEmptyBoxAndFindsNothing)
{
    // The empty box is inverted, minimum above maximum, so the first point taken in by min and max
    // sets both corners.
    const math::AABB3 box = storey.aabb();
    EXPECT_EQ(math::Vector3<float>(FLT_MAX), box.minimum);
    EXPECT_EQ(math::Vector3<float>(-FLT_MAX), box.maximum);
    // Id 1 belongs to the environment in the architecture's registry, yet the storey's own lookup
    // must not find it.
    for (uint32_t id : {0u, 1u, 2u, 0xFFFFFFFFu})
    {
        EXPECT_EQ(nullptr, storey.element(Id(id)));
        EXPECT_EQ(nullptr, storey.structure(Id(id)));
        EXPECT_EQ(nullptr, storey.comment(Id(id)));
    }
    std::vector<arch::Structure*> structures;
    storey.structures(structures);
    EXPECT_TRUE(structures.empty());
    EXPECT_TRUE(storey.sortedComments().empty());
    EXPECT_TRUE(architecture.currentStoreyAABB().isEmpty());
}

TEST_F(StoreyContainer, BoxSpansTheElementsAndIgnoresNaN)
{
    arch::Comment* a = makeComment({1, 2, 3});
    makeComment({-1, 5, 0});
    arch::Comment* c = makeComment({0, 0, 0});
    // NaN is skipped per component, not per element: the -7 still sets the lower y, while x and z
    // come from the other two comments.
    c->setPositionWithoutCommand({std::nanf(""), -7, std::nanf("")});
    const math::AABB3 box = architecture.currentStoreyAABB();
    EXPECT_EQ(math::Vector3<float>(-1, -7, 0), box.minimum);
    EXPECT_EQ(math::Vector3<float>(1, 5, 3), box.maximum);
    // A comment is found by the general lookup and by the one for its kind, but not as a
    // structure.
    EXPECT_EQ(a, storey.element(a->getId()));
    EXPECT_EQ(a, storey.comment(a->getId()));
    EXPECT_EQ(nullptr, storey.structure(a->getId()));
}

TEST_F(StoreyContainer, NullElementIsLoggedAndNotRegistered)
{
    LogCapture log;
    storey.registerElement(nullptr);
    storey.registerComment(nullptr);
    // Both calls end in the same message, so registering a null comment is refused in the same way
    // as a null element.
    EXPECT_EQ(2, log.count(eLogLevelError, "Element* element is nullptr : 0"));
    EXPECT_FALSE(storey.contains(nullptr));
}

TEST_F(StoreyContainer, StoreysComeAndGoWithTheirListenersTold)
{
    StoreyJournal journal;
    // Added after the fixture's storey exists, so the journal starts with the second one.
    architecture.addListener(&journal);
    arch::Storey* second = architecture.createStorey();
    arch::Storey* third = architecture.createStorey();
    EXPECT_EQ(third, architecture.currentStorey());

    // Destroying a storey that is not current keeps the current one.
    architecture.destroyStorey(second);
    EXPECT_EQ(third, architecture.currentStorey());
    architecture.destroyStorey(third);
    // Destroying the current storey leaves none current; there is no fallback to the fixture's
    // storey, which still exists.
    EXPECT_EQ(nullptr, architecture.currentStorey());
    // The journal is a local and the architecture outlives it, so it has to be taken off before
    // the test returns.
    architecture.removeListener(&journal);

    const std::vector<std::pair<std::string, arch::Storey*>> expected = {
        {"created", second}, {"created", third}, {"destroyed", second}, {"destroyed", third}};
    EXPECT_EQ(expected, journal.events);
}

TEST_F(StoreyContainer, ClearingTheStoreyLeavesOnlyTheEnvironmentRegistered)
{
    arch_test::RecordingStoreyListener listener(storey);
    storey.addListener(&listener);
    // Ids are kept instead of pointers, since the comments are gone after the clearing.
    std::vector<Id> ids;
    for (int i = 0; i < 3; ++i)
        ids.push_back(makeComment({float(i), 0, 0})->getId());
    // Drops the events of the three creations, leaving only those of the clearing to be counted.
    listener.take();

    architecture.clearCurrentStorey();
    // Two events for each of the three comments, 3 x 2 = 6.
    EXPECT_EQ(6u, listener.events.size());
    for (Id id : ids)
    {
        EXPECT_EQ(nullptr, architecture.element(id));
        EXPECT_FALSE(architecture.isIdUsed(id));
    }
    EXPECT_EQ(architecture.environment(), architecture.element(Id(1)));
    EXPECT_TRUE(storey.sortedComments().empty());
    EXPECT_TRUE(storey.aabb().isEmpty());
    storey.removeListener(&listener);
}

// A storey left with elements when the architecture goes is cleared, so no
// element outlives the registry it is entered in.
// An architecture that goes while its storeys still hold elements destroys
// them, telling the storeys' listeners, and leaves nothing registered.
TEST_F(StoreyContainer, ArchitectureClearsTheStoreysItStillOwns)
{
    struct Counter : arch::StoreyListener
    {
        void commentDestroyed(arch::Comment*) override { ++comments; }
        void elementDestroyed(arch::Element*) override { ++elements; }
        int comments = 0;
        int elements = 0;
    };
    // Declared outside the block because the callbacks arrive while the architecture is being
    // destroyed at its end.
    Counter counter;
    {
        arch::Architecture own(9);
        own.createDefaultEnvironment();
        for (int i = 0; i < 2; ++i)
        {
            arch::Storey* held = own.createStorey();
            held->addListener(&counter);
            ASSERT_NE(nullptr, held->createCommentWithoutCommand(arch::CommentSnapshot()));
        }
        // Creating the second storey must not have cleared the first.
        EXPECT_EQ(0, counter.comments);
    }
    // One comment from each storey, so the storey that is no longer current is cleared too.
    EXPECT_EQ(2, counter.comments);
    EXPECT_EQ(2, counter.elements);
}
} // namespace
