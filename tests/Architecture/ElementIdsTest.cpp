/*
 * Checks how element ids are handed out, reserved, released, loaded and saved, and how the
 * architecture's registry maps an id to the one element that holds it. The allocator tests call
 * the architecture directly, while the load and save tests pass ids through protobuf messages. The
 * last test joins both paths: two elements load the same id, and the registry must still find each
 * one under its own id. Expected numbers such as 2 or 503 depend on the calls made earlier in the
 * same test, so adding or reordering calls changes them.
 */
#include "LogCapture.h"
#include "ModelFixture.h"
#include "TestElement.h"

#include "Architecture/Environment.h"
#include "Architecture/architecture.pb.h"

#include <gtest/gtest.h>

#include <memory>

using arch::Id;
using arch_test::TestElement;
using testing_support::LogCapture;

namespace
{
class ElementIds : public arch_test::ModelFixture
{
protected:
    // A loaded element, registered as the storey's loading does it.
    std::unique_ptr<TestElement> loadElement(uint32_t id)
    {
        proto::arch::Element message;
        message.mutable_super()->mutable_id()->set_value(id);
        // The element starts without a valid id, so the id it ends up with comes from load, and
        // registration has to follow load.
        auto element = std::make_unique<TestElement>(&storey, Id::INVALID);
        element->load(message);
        architecture.registerElement(element.get());
        return element;
    }
    void destroy(std::unique_ptr<TestElement>& element) { arch_test::destroyRegistered(element); }
};

TEST_F(ElementIds, AllocatorHandsOutGrowingIdsAndNeverReusesThem)
{
    // The environment already holds id 1, which is why the first id handed out below is 2.
    EXPECT_EQ(architecture.environment(), architecture.element(Id(1)));
    EXPECT_EQ(Id(1), architecture.environment()->getId());
    const Id first = architecture.newId();
    EXPECT_EQ(Id(2), first);
    architecture.releaseId(first);
    EXPECT_FALSE(architecture.isIdUsed(first));
    EXPECT_EQ(Id(3), architecture.newId());

    // Reserving above the last id moves the allocator up, so 501 follows 500. Reserving 100
    // afterwards only marks that id as used.
    architecture.reserveId(Id(500));
    EXPECT_EQ(Id(501), architecture.newId());
    architecture.reserveId(Id(100));
    EXPECT_TRUE(architecture.isIdUsed(Id(100)));
    EXPECT_EQ(Id(502), architecture.newId()) << "a lower reservation must not lower the last id";

    // The invalid id orders above all others, so counting it as the highest one reserved would
    // leave no ids to hand out. It is ignored and 503 follows 502.
    architecture.reserveId(Id::INVALID);
    EXPECT_FALSE(architecture.isIdUsed(Id::INVALID));
    EXPECT_EQ(Id(503), architecture.newId());
}

TEST_F(ElementIds, ExhaustedIdsGiveTheInvalidIdWithOneError)
{
    // This is the largest value below the invalid id, so reserving it leaves newId nothing to
    // return.
    architecture.reserveId(Id(0xFFFFFFFEu));
    LogCapture log;
    EXPECT_EQ(Id::INVALID, architecture.newId());
    EXPECT_EQ(1, log.count(eLogLevelError, "No more ID available"));
    EXPECT_EQ(1, log.problems());
    EXPECT_FALSE(architecture.isIdUsed(Id::INVALID));
}

TEST_F(ElementIds, DefaultIdIsInvalidAndOrdersAfterEveryValidId)
{
    EXPECT_EQ(Id::INVALID, Id());
    EXPECT_FALSE(Id().isValid());
    // Zero is in the list because it is an ordinary id here, not a marker for a missing one.
    for (uint32_t value : {0u, 1u, 0x7FFFFFFFu, 0xFFFFFFFEu})
    {
        EXPECT_LT(Id(value), Id()) << value;
        EXPECT_GT(Id(), Id(value)) << value;
    }
}

TEST_F(ElementIds, RegistryKeepsTheFirstHolderAndErasesOnlyAHoldersOwnEntry)
{
    TestElement first(&storey, Id(7));
    TestElement second(&storey, Id(7));
    architecture.registerElement(&first);
    architecture.registerElement(&second);
    EXPECT_EQ(&first, architecture.element(Id(7)));
    // Unregistering has to compare the element as well as the id, since both elements carry 7.
    architecture.unregisterElement(&second);
    EXPECT_EQ(&first, architecture.element(Id(7))) << "the second holder erased the first one's entry";
    architecture.unregisterElement(&first);
    EXPECT_EQ(nullptr, architecture.element(Id(7)));
}

TEST_F(ElementIds, LoadReadsTheDeprecatedIdFirst)
{
    struct Case
    {
        bool hasDeprecated;
        bool hasId;
        uint32_t expected;
    };
    // With both fields set the deprecated 7 wins over 9. With neither set the result is id 0, not
    // the invalid id.
    for (const Case& c : {Case{true, true, 7}, Case{false, true, 9}, Case{true, false, 7}, Case{false, false, 0}})
    {
        proto::arch::Element message;
        proto::arch::Identifier* identifier = message.mutable_super();
        if (c.hasDeprecated)
            identifier->set_deprecated_id(7);
        if (c.hasId)
            identifier->mutable_id()->set_value(9);
        TestElement element(&storey, Id::INVALID);
        element.load(message);
        EXPECT_EQ(Id(c.expected), element.getId()) << c.hasDeprecated << c.hasId;
        EXPECT_TRUE(architecture.isIdUsed(Id(c.expected)));
    }
}

TEST_F(ElementIds, SaveWritesOnlyTheIdValue)
{
    TestElement element(&storey, Id(42));
    proto::arch::Element message;
    element.save(message);
    EXPECT_FALSE(message.super().has_deprecated_id());
    ASSERT_TRUE(message.super().has_id());
    EXPECT_EQ(42u, message.super().id().value());
    EXPECT_TRUE(message.IsInitialized());
}

// Two elements of one file with the same id: the second gets a fresh id, and
// each stays findable after the other is destroyed.
TEST_F(ElementIds, RepeatedLoadedIdGetsAFreshIdAndBothHoldersStayFindable)
{
    for (bool reservedFirst : {false, true})
        for (bool destroyFirstHolder : {false, true})
        {
            SCOPED_TRACE(testing::Message() << "reserved " << reservedFirst << " destroy first " << destroyFirstHolder);
            // Each pass takes its ids above those already handed out: if newId gives 2, highest is
            // 12 and shared is 7.
            const Id highest(architecture.newId().value() + 10);
            const Id shared(highest.value() - 5);
            if (reservedFirst)
            {
                // The file's ids are all reserved before any element loads.
                architecture.reserveId(shared);
                architecture.reserveId(highest);
            }
            std::unique_ptr<TestElement> a = loadElement(shared.value());
            // Capturing starts after the first load, so the single error counted belongs to the
            // second.
            LogCapture log;
            std::unique_ptr<TestElement> b = loadElement(shared.value());
            EXPECT_EQ(1, log.count(eLogLevelError, "is already used"));
            EXPECT_EQ(1, log.problems());
            // The first holder keeps the shared id even when it was reserved beforehand, so a
            // reservation alone must not count as a clash.
            EXPECT_EQ(shared, a->getId());
            EXPECT_NE(shared, b->getId());
            EXPECT_TRUE(b->getId().isValid());
            if (reservedFirst)
            {
                EXPECT_GT(b->getId(), highest) << "the fresh id must not take an id the file uses";
            }
            EXPECT_EQ(b.get(), architecture.element(b->getId()));

            std::unique_ptr<TestElement>& gone = destroyFirstHolder ? a : b;
            std::unique_ptr<TestElement>& kept = destroyFirstHolder ? b : a;
            const Id keptId = kept->getId();
            destroy(gone);
            EXPECT_EQ(kept.get(), architecture.element(keptId));
            EXPECT_TRUE(architecture.isIdUsed(keptId));
            destroy(kept);
        }
}
} // namespace
