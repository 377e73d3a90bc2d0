// Random exclusions and inclusions over generated plans: whatever the order,
// every wall and object is printed by one room of its set at most, every
// wall of an included room by exactly one included room, and the included
// rooms are counted right.

#include "PrintRoomSetsFixture.h"

#include "Core/Entities/WallEntity.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

using engine3D::PrintableObjExporter;

namespace
{
// Drives the exporter through seeded random walks. One generator, seeded by the test parameter,
// first draws the plan and then picks the steps, so an extra draw in generatePlan also changes the
// operations that follow. The exporter is entered once the plan is complete, and checkInvariants
// reads its public state after entry and after each step.
class PrintRoomSetsProperty : public printtest::PrintRoomSetsFixture, public ::testing::WithParamInterface<unsigned>
{
protected:
    // 2 m cells picked from a 6 x 6 grid, touching ones sharing walls; now
    // and then a smaller room inside a cell, hanging on its contour.
    void generatePlan(std::mt19937& random)
    {
        std::uniform_int_distribution<int> count(6, 20);
        const int rooms = count(random);
        // Each cell number occurs once, so after the shuffle no two outer rooms land on the same
        // cell.
        std::vector<int> cells(36);
        for (int index = 0; index < 36; ++index)
            cells[size_t(index)] = index;
        std::shuffle(cells.begin(), cells.end(), random);
        std::uniform_int_distribution<int> chance(0, 3);
        int made = 0;
        // No bound on index is needed: each pass makes at least one room and at most 20 are
        // wanted, so index stays below 36.
        for (int index = 0; made < rooms; ++index)
        {
            // Column from the remainder, row from the quotient: cell 8 gives x = 4, y = 2.
            const float x = 2.0f * float(cells[size_t(index)] % 6);
            const float y = 2.0f * float(cells[size_t(index)] / 6);
            rectangle(x, y, 2.0f, 2.0f);
            ++made;
            // One cell in four on average gets an inner room; the count is tested again so that
            // the total never exceeds rooms.
            if (made < rooms && chance(random) == 0)
            {
                rectangle(x + 0.5f, y + 0.5f, 1.0f, 1.0f);
                ++made;
            }
        }
    }

    // The invariants over every set; a failure names the step.
    static void checkInvariants(const PrintableObjExporter& exporter, const std::string& step)
    {
        SCOPED_TRACE(step);
        for (size_t s = 0; s < exporter.roomSets().size(); ++s)
        {
            const RoomSet& set = exporter.roomSets()[s];
            // Keyed by untyped pointer so that walls and objects share one tally. Excluded rooms
            // count too, but the shared lists do not.
            std::map<const void*, int> owners;
            std::map<const core::WallEntity*, int> includedOwners;
            std::set<const core::WallEntity*> includedWalls;
            for (const PrintRoom& room : set.mRooms)
            {
                for (const auto& wall : room.mWalls)
                {
                    ++owners[wall.mEntity];
                    if (!room.mExcluded)
                        ++includedOwners[wall.mEntity];
                }
                for (const auto& object : room.mObjects)
                    ++owners[object.mEntity];
                if (room.mExcluded)
                    continue;
                for (const auto& wall : room.mWalls)
                    includedWalls.insert(wall.mEntity);
                // Shared walls join the set without adding an owner, so a wall that included rooms
                // only list as shared reads 0 from includedOwners below and fails.
                for (const auto& wall : room.mSharedWalls)
                    includedWalls.insert(wall.mEntity);
            }
            for (const auto& owner : owners)
                EXPECT_LE(owner.second, 1) << "set " << s << ": an entity printed by several rooms";
            for (const core::WallEntity* wall : includedWalls)
            {
                EXPECT_EQ(includedOwners[wall], 1) << "set " << s << ": a wall of an included room";
                if (exporter.allRoomSets() && set.mPrintableSmall)
                {
                    EXPECT_TRUE(exporter.isWallPrinted(wall));
                }
            }
        }
        int included = 0;
        // A negative index becomes a huge size_t and fails the bound, leaving the expected count
        // at 0.
        if (size_t(exporter.currentRoomSet()) < exporter.roomSets().size())
            for (const PrintRoom& room : exporter.roomSets()[size_t(exporter.currentRoomSet())].mRooms)
                included += room.mExcluded ? 0 : 1;
        EXPECT_EQ(exporter.countIncludedRooms(), included);
    }
};

// Each seed a plan and 60 random steps.
TEST_P(PrintRoomSetsProperty, RandomExclusionsKeepOwnership)
{
    std::mt19937 random(GetParam());
    {
        generatePlan(random);
        PrintableObjExporter& exporter = enterPrintable();
        // The row distribution below needs an upper bound of at least 0.
        ASSERT_GT(exporter.countRoomsAtScale(), 0);
        checkInvariants(exporter, "entry");
        std::uniform_int_distribution<int> operation(0, 3);
        for (int step = 0; step < 60; ++step)
        {
            std::uniform_int_distribution<int> rows(0, exporter.countRoomsAtScale() - 1);
            const int row = rows(random);
            const int op = operation(random);
            const char* names[] = {"excludeRoom", "includeRoom", "excludeRoomSet", "includeRoomSet"};
            // Results are ignored because a refused exclusion is a valid step too: the invariants
            // must hold either way.
            if (op == 0)
                exporter.excludeRoom(row);
            else if (op == 1)
                exporter.includeRoom(row);
            else if (op == 2)
                exporter.excludeRoomSet(row);
            else
                exporter.includeRoomSet(row);
            checkInvariants(exporter, std::to_string(step) + ": " + names[op] + " " + std::to_string(row));
            // EXPECT failures do not stop the test, so leave at the first broken step, before
            // later ones bury it.
            if (::testing::Test::HasFailure())
                return;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(, PrintRoomSetsProperty, ::testing::Values(212u, 213u, 214u, 215u));
} // namespace
