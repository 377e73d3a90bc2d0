/*
 * Checks loading an architecture from its protobuf message and saving it again, including entries
 * that are refused, repeated or in an older form. The tests alter a copy or the fixture's own
 * message, load it, and then compare three things: the elements of the current storey, the
 * notifications counted by a journal, and the errors caught by a log capture. Walls are not part
 * of the message; they are generated on load, so they are compared separately from the saved
 * bytes.
 */
#include "LogCapture.h"
#include "PersistenceFixture.h"

#include "Architecture/Comment.h"
#include "Architecture/Plan.h"
#include "Architecture/Room.h"
#include "Architecture/Wire.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using arch_test::FakeStoreyNodeFactory;
using arch_test::LoadJournal;
using testing_support::LogCapture;

namespace
{
class StoreyPersistence : public arch_test::PersistenceFixture
{
protected:
    void load(const proto::arch::Architecture& message) { architecture.load(message, architecture.version()); }
    arch::Storey& storey() { return *architecture.currentStorey(); }
};

TEST_F(StoreyPersistence, LoadingTellsTheKindsInOrderAndGeneratesTheWallsOnce)
{
    load(fixture);
    // runs() names a kind once for consecutive events, so two wires appear as one "wire"; the
    // counts below give the real numbers.
    EXPECT_EQ((std::vector<std::string>{"environment", "storeyCreated", "wire", "comment", "room", "wall", "plan"}),
              journal.runs());
    EXPECT_EQ(2, journal.count("wire"));
    EXPECT_EQ(2, journal.count("comment"));
    ASSERT_FALSE(storey().walls().empty());
    // One notification per wall shows that no wall was generated, dropped and generated again
    // during the load.
    EXPECT_EQ(static_cast<int>(storey().walls().size()), journal.count("wall"));
    EXPECT_EQ(4u, storey().nodes().size());
    EXPECT_EQ(4u, storey().controlPoints().size());
    ASSERT_EQ(1u, storey().rooms().size());
    EXPECT_EQ(arch::Id(60), storey().rooms()[0]->getId());
    ASSERT_NE(nullptr, storey().plan());
    EXPECT_EQ(arch::Id(70), storey().plan()->getId());
    EXPECT_EQ(1, factory.plansCreated);
}

TEST_F(StoreyPersistence, SavingWritesEveryElementButTheWallsAndReloadsToTheSameBytesAndWalls)
{
    load(fixture);
    // Kept from the first load, as the walls cannot be compared through the message.
    const std::set<arch_test::WallKey> walls = arch_test::wallKeys(storey());
    proto::arch::Architecture saved;
    architecture.save(saved);

    ASSERT_EQ(1, saved.storeys_size());
    const proto::arch::Storey& written = saved.storeys(0);
    // Of the deprecated storey fields only the altitude is still written, as 0; default height and
    // wall thickness are now found on the architecture itself.
    EXPECT_TRUE(written.has_deprecated_altitude());
    EXPECT_EQ(0.0f, written.deprecated_altitude());
    EXPECT_FALSE(written.has_deprecated_default_height());
    EXPECT_FALSE(written.has_deprecated_default_wall_thickness());
    EXPECT_FALSE(written.has_deprecated_meta_data());
    EXPECT_EQ(4, written.nodes_size());
    EXPECT_EQ(1, written.node_lists_size());
    EXPECT_EQ(4, written.control_points_size());
    EXPECT_EQ(2, written.wires_size());
    EXPECT_EQ(2, written.comments_size());
    EXPECT_EQ(1, written.rooms_size());
    EXPECT_EQ(1, written.plans_size());
    EXPECT_EQ(0, written.objects_size());
    EXPECT_TRUE(saved.has_default_height());
    EXPECT_EQ(2.5f, saved.default_height());
    EXPECT_TRUE(saved.has_default_wall_thickness());
    EXPECT_TRUE(saved.has_environment());
    EXPECT_FALSE(saved.has_v2project());

    const std::string bytes = arch_test::deterministicBytes(saved);
    proto::arch::Architecture parsed;
    // The partial parse accepts a message whose required fields are not all set, where the plain
    // parse would fail.
    ASSERT_TRUE(parsed.ParsePartialFromString(bytes));
    // Journal and factory are declared before the architecture that points to them, so they are
    // destroyed after it. Both are attached before load(), which already notifies and builds the
    // plan.
    LoadJournal secondJournal;
    FakeStoreyNodeFactory secondFactory{arch_test::fakePlanBox()};
    arch::Architecture second(9);
    second.addListener(&secondJournal);
    second.setStoreyNodeFactory(&secondFactory);
    second.load(parsed, 9);
    proto::arch::Architecture again;
    second.save(again);
    EXPECT_EQ(bytes, arch_test::deterministicBytes(again));
    EXPECT_EQ(walls, arch_test::wallKeys(*second.currentStorey()));
}

TEST_F(StoreyPersistence, ARefusedRoomIsSkippedAndTheRestLoads)
{
    // 99 is above every id in the file, so the room's contour cannot be found.
    fixture.mutable_storeys(0)->mutable_rooms(0)->mutable_contour_id()->set_value(99);
    LogCapture log;
    load(fixture);
    EXPECT_TRUE(storey().rooms().empty());
    EXPECT_EQ(nullptr, architecture.element(arch::Id(60)));
    EXPECT_EQ(1, log.count(eLogLevelError, "Room 60"));
    EXPECT_EQ(0, journal.count("room"));
    // Walls come from the node lists, so they exist even though the room was refused.
    EXPECT_FALSE(storey().walls().empty());
    EXPECT_NE(nullptr, storey().plan());
    EXPECT_EQ(2, journal.count("wire"));
}

TEST_F(StoreyPersistence, ARepeatedIdGetsAnIdThatNoLaterEntryUses)
{
    // The second wire repeats the first's id; the first comment holds the
    // id that would come next before the file's ids are reserved.
    proto::arch::Storey& message = *fixture.mutable_storeys(0);
    // Trace: wire 40 loads, then the second wire also asks for 40. If it simply took the next id
    // it would get 41 and collide with the first comment; with the file's ids reserved first, it
    // gets one above 70.
    message.mutable_wires(1)->mutable_super()->mutable_super()->mutable_id()->set_value(40);
    message.mutable_comments(0)->mutable_super()->mutable_super()->mutable_id()->set_value(41);
    LogCapture log;
    load(fixture);
    EXPECT_EQ(1, log.count(eLogLevelError, "Element id 40 is already used"));
    const arch::Comment* comment = storey().comment(arch::Id(41));
    ASSERT_NE(nullptr, comment);
    // The text proves that 41 went to the comment from the file and not to another element.
    EXPECT_EQ("first", comment->getText());
    ASSERT_NE(nullptr, storey().wire(arch::Id(40)));
    // The repeated wire's fresh id lies above every id of the file.
    const arch::Wire* renamed = nullptr;
    // The exact fresh id is left open; the loop only requires it to be one of the ten after 70,
    // the file's highest.
    for (uint32_t value = 71; value <= 80 && !renamed; ++value)
        renamed = storey().wire(arch::Id(value));
    ASSERT_NE(nullptr, renamed);
    EXPECT_EQ(renamed, architecture.element(renamed->getId()));
}

// One row of the PlanEntries table: how the message is prepared, and what the load should give.
struct PlanCase
{
    const char* name;
    // Number of plan entries in the message, with ids counting up from 70.
    int plans;
    // Replaces the transform by the deprecated 2D one plus a separate altitude.
    bool oldTransform;
    bool withFactory;
    bool planExpected;
    // Expected height of the plan; not checked when no plan is expected.
    float z;
    // Expected number of errors about the missing node factory.
    int errors;
};

TEST_F(StoreyPersistence, PlanEntries)
{
    // Without a factory the plan is still loaded and announced, but one error is logged and no
    // node is created for it.
    const PlanCase cases[] = {
        {"none", 0, false, true, false, 0.0f, 0},
        {"two, the first built", 2, false, true, true, 0.0f, 0},
        {"old transform at 1.5", 1, true, true, true, 1.5f, 0},
        {"no factory", 1, false, false, true, 0.0f, 1},
    };
    for (const PlanCase& entry : cases)
    {
        SCOPED_TRACE(entry.name);
        proto::arch::Architecture message = fixture;
        proto::arch::Storey& storeyMessage = *message.mutable_storeys(0);
        // A copy, because clearing the plans would invalidate a reference to the entry.
        const proto::arch::Plan plan = storeyMessage.plans(0);
        storeyMessage.clear_plans();
        for (int i = 0; i < entry.plans; ++i)
        {
            proto::arch::Plan& added = *storeyMessage.add_plans();
            added = plan;
            added.mutable_super()->mutable_super()->mutable_id()->set_value(70 + static_cast<uint32_t>(i));
            if (entry.oldTransform)
            {
                added.clear_transform();
                proto::math::Transform2f& old = *added.mutable_deprecated_transform2();
                old.mutable_position()->set_x(1.0f);
                old.mutable_position()->set_y(2.0f);
                old.mutable_orientation()->set_s(1.0f);
                old.mutable_orientation()->set_c(0.0f);
                old.mutable_scale()->set_x(1.0f);
                old.mutable_scale()->set_y(1.0f);
                // A 2D transform has no height, so the altitude supplies it: position (1, 2) with
                // altitude 1.5 has to load as x = 1 and z = 1.5.
                added.mutable_super()->set_deprecated_altitude(1.5f);
            }
        }
        LoadJournal planJournal;
        FakeStoreyNodeFactory planFactory{arch_test::fakePlanBox()};
        arch::Architecture loaded(9);
        loaded.addListener(&planJournal);
        if (entry.withFactory)
            loaded.setStoreyNodeFactory(&planFactory);
        LogCapture log;
        loaded.load(message, 9);
        const arch::Plan* built = loaded.currentStorey()->plan();
        EXPECT_EQ(entry.planExpected, built != nullptr);
        EXPECT_EQ(entry.planExpected ? 1 : 0, planJournal.count("plan"));
        // Counts the factory's work apart from the plan itself: 1 only where a factory is set and
        // an entry exists.
        EXPECT_EQ(entry.withFactory && entry.planExpected ? 1 : 0, planFactory.plansCreated);
        EXPECT_EQ(entry.errors, log.count(eLogLevelError, "No storey node factory"));
        // With two entries the second would hold id 71, so this shows it was never registered.
        EXPECT_EQ(nullptr, loaded.element(arch::Id(71)));
        if (built)
        {
            EXPECT_EQ(arch::Id(70), built->getId());
            EXPECT_FLOAT_EQ(entry.z, built->transform().position.z);
            // x is 1 in the fixture's own transform as well as in the old one, so a single value
            // serves all cases.
            EXPECT_FLOAT_EQ(1.0f, built->transform().position.x);
        }
    }
}
} // namespace
