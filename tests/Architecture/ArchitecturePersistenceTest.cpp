/*
 * Loads architectures from protobuf messages, saves them, and checks what comes back. The tests
 * change the message held by the fixture, load it, and then look at the architecture itself, at a
 * saved copy, or at the events in the journal. They cover the levels of a storey, a flag that is
 * read but not saved, a second load over a first, and a message with two storeys. Since the
 * journal and the log gather entries as things happen, a test clears or creates them just before
 * the step it examines.
 */
#include "LogCapture.h"
#include "PersistenceFixture.h"

#include "Architecture/Environment.h"
#include "Architecture/NodeList.h"
#include "Architecture/StoreyDesc.h"
#include "Architecture/Wire.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using arch_test::FakeStoreyNodeFactory;
using arch_test::LoadJournal;
using testing_support::LogCapture;

namespace
{
class ArchitecturePersistence : public arch_test::PersistenceFixture
{
protected:
    // A negative status leaves the field unset in the message, which is not the same as writing 0:
    // it stands for a file that carries no status for the level.
    void addLevel(float altitude, const char* name, int status)
    {
        proto::arch::StoreyDesc& desc = *fixture.add_storeydescs();
        desc.set_altitude(altitude);
        desc.set_name(name);
        if (status >= 0)
            desc.set_status(static_cast<uint32_t>(status));
    }
    // An empty open list standing at the altitude.
    void addListAt(float altitude)
    {
        proto::arch::NodeList& list = *fixture.mutable_storeys(0)->add_node_lists();
        list.mutable_super()->mutable_super()->mutable_id()->set_value(21);
        list.set_closed(false);
        list.set_altitude(altitude);
        // Two nodes: a list with fewer is removed when the storey loads.
        for (uint32_t id : {22u, 23u})
        {
            proto::arch::Node& node = *fixture.mutable_storeys(0)->add_nodes();
            node.mutable_super()->mutable_super()->mutable_id()->set_value(id);
            // Places the nodes at x = 0 and x = 1 (ids 22 and 23), so the list has one segment 1 m
            // long.
            node.mutable_position()->set_x(static_cast<float>(id - 22u));
            node.mutable_position()->set_y(0.0f);
            list.add_node_ids()->set_value(id);
        }
    }
};

TEST_F(ArchitecturePersistence, LevelsComeBackWhereListsStillStand)
{
    // Without the room, whose ceiling would make a level of its own.
    fixture.mutable_storeys(0)->clear_rooms();
    addListAt(2.7f);
    // Three levels go in and two come back. The one at 5.0 is dropped because no list stands
    // there. The one at 2.7 is kept by the list added above, and its missing status and empty name
    // are filled in as 1 and "STOREY_FLOOR 1".
    addLevel(0.0f, "STOREY_GROUND_FLOOR", 2);
    addLevel(2.7f, "", -1);
    addLevel(5.0f, "STOREY_FLOOR 2", 1);
    architecture.load(fixture, 9);
    const std::vector<arch::Architecture::StoreyDesc*>& levels = architecture.storeyDescs();
    ASSERT_EQ(2u, levels.size());
    EXPECT_EQ(0.0f, levels[0]->mAltitude);
    EXPECT_EQ(2, levels[0]->mStatus);
    EXPECT_EQ("STOREY_GROUND_FLOOR", levels[0]->mName);
    EXPECT_FLOAT_EQ(2.7f, levels[1]->mAltitude);
    EXPECT_EQ(1, levels[1]->mStatus);
    EXPECT_EQ("STOREY_FLOOR 1", levels[1]->mName);

    // Saved and loaded again, the statuses and names stay.
    proto::arch::Architecture saved;
    architecture.save(saved);
    ASSERT_EQ(2, saved.storeydescs_size());
    EXPECT_EQ(2u, saved.storeydescs(0).status());
    EXPECT_EQ(1u, saved.storeydescs(1).status());
    arch::Architecture reloaded(9);
    reloaded.load(saved, 9);
    ASSERT_EQ(2u, reloaded.storeyDescs().size());
    EXPECT_EQ(1, reloaded.storeyDescs()[1]->mStatus);
    EXPECT_EQ("STOREY_FLOOR 1", reloaded.storeyDescs()[1]->mName);
}

TEST_F(ArchitecturePersistence, TheConvertedProjectFlagIsReadAndNeverWritten)
{
    // The flag survives in memory after the load, but a saved message does not have the field at
    // all, so a project loaded from that message no longer carries it.
    fixture.set_v2project(true);
    architecture.load(fixture, 9);
    EXPECT_TRUE(architecture.isV2Project());
    EXPECT_EQ(9, architecture.loadedVersion());
    proto::arch::Architecture saved;
    architecture.save(saved);
    EXPECT_FALSE(saved.has_v2project());
}

TEST_F(ArchitecturePersistence, LoadingTwiceReplacesTheStoreyAndItsIds)
{
    // Gives the first load a storey to replace, so that both loads must produce the same events.
    // The journal is then cleared of what this set-up recorded.
    architecture.createDefaultEnvironment();
    architecture.createStorey();
    journal.events.clear();

    // The second file holds one wire, under an id the first file does not use.
    proto::arch::Architecture second = fixture;
    proto::arch::Storey& storey = *second.mutable_storeys(0);
    storey.clear_nodes();
    storey.clear_node_lists();
    storey.clear_control_points();
    storey.clear_rooms();
    storey.clear_plans();
    storey.clear_comments();
    // Removes one wire starting at index 1, which leaves only the first of the two.
    storey.mutable_wires()->DeleteSubrange(1, 1);
    storey.mutable_wires(0)->mutable_super()->mutable_super()->mutable_id()->set_value(80);

    // Keeps the three events whose order matters here and empties the journal, so each call
    // returns only what happened since the previous one.
    auto architectureEvents = [this]() {
        std::vector<std::string> events;
        for (const std::string& event : journal.events)
            if (event == "environment" || event == "storeyCreated" || event == "storeyDestroyed")
                events.push_back(event);
        journal.events.clear();
        return events;
    };
    // The old storey must be gone before the new one is created, and the environment comes before
    // both.
    const std::vector<std::string> expected{"environment", "storeyDestroyed", "storeyCreated"};
    architecture.load(fixture, 9);
    EXPECT_EQ(expected, architectureEvents());
    architecture.load(second, 9);
    EXPECT_EQ(expected, architectureEvents());

    // Ids from the first file must no longer resolve; a leftover entry would point at an element
    // of the destroyed storey.
    for (uint32_t value : {10u, 13u, 20u, 30u, 33u, 40u, 41u, 50u, 51u, 60u, 70u})
        EXPECT_EQ(nullptr, architecture.element(arch::Id(value))) << value;
    ASSERT_NE(nullptr, architecture.currentStorey()->wire(arch::Id(80)));
    EXPECT_EQ(architecture.environment(), architecture.element(arch::Id(1)));
    // New ids start above the highest loaded one, here 80, so a new element cannot take the id of
    // a loaded one.
    EXPECT_LT(80u, architecture.newId().value());
}

TEST_F(ArchitecturePersistence, OnlyTheFirstOfTwoStoreysIsLoaded)
{
    proto::arch::Architecture twice = fixture;
    *twice.add_storeys() = fixture.storeys(0);
    LogCapture log;
    architecture.load(twice, 9);
    // The message counts the storeys left out, one of two. The counts below would be 8 nodes and 4
    // wires if the second storey had been loaded as well.
    EXPECT_EQ(1, log.count(eLogLevelError, "1 others are ignored"));
    EXPECT_EQ(1, journal.count("storeyCreated"));
    EXPECT_EQ(4u, architecture.currentStorey()->nodes().size());
    EXPECT_EQ(2, journal.count("wire"));
}
} // namespace
