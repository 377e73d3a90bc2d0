/*
 * Checks the indoor and outdoor areas and the wire length that a storey and its architecture
 * report. The fixture draws rooms and wires, bracketing its own edits with begin() and end(), and
 * the tests compare the figures with sizes worked out by hand. Two tests also count logged
 * warnings, and one uses probes to see which figures an edit makes stale. The last calls the
 * carrier walk directly, taking the carriers from a map instead of from the drawn rooms.
 */
#include "LogCapture.h"
#include "PropertyProbe.h"
#include "WallFixture.h"

#include "Architecture/NodeList.h"
#include "Architecture/Room.h"
#include "Architecture/Wire.h"
#include "Architecture/WireSnapshot.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <map>
#include <vector>

using arch::NodeList;
using arch::Room;
using math::Vector2;

namespace
{
class StoreyAreas : public arch_test::WallFixture
{
protected:
    // The rooms share no corner, and the control points the builder would
    // share are gone once a case clears the storey.
    StoreyAreas() { builder.shareControlPoints = false; }

    // A w x d contour from the corner, sides 0.1 on either side of it, with a
    // room whose ceiling is shown or hidden.
    NodeList* room(Vector2<float> corner, float width, float depth, float altitude, bool covered)
    {
        NodeList* contour = draw({corner,
                                  {corner.x + width, corner.y},
                                  {corner.x + width, corner.y + depth},
                                  {corner.x, corner.y + depth}},
                                 true, 2.5f, altitude, 0.2f);
        Room* made = roomOn(contour);
        // A new room shows its ceiling, so only the hidden case needs an edit.
        if (!covered)
        {
            begin();
            made->setIsCeilingVisible(false, true);
            end();
        }
        return contour;
    }
    // Sets the end points and leaves the rest of the snapshot at its defaults. The wire is
    // returned so that a test can move it later.
    arch::Wire* wire(const math::Vector3<float>& start, const math::Vector3<float>& finish)
    {
        arch::WireSnapshot snapshot;
        snapshot.startPoint = start;
        snapshot.endPoint = finish;
        begin();
        arch::Wire* made = storey.createWire(snapshot);
        end();
        return made;
    }
};

TEST_F(StoreyAreas, RoomsCountByCeilingLevelAndCarrier)
{
    struct Case
    {
        const char* name;
        std::function<void()> build;
        float indoor, outdoor;
    };
    // Hiding the ceiling removes the indoor area and keeps the outdoor one; raising the room to
    // 2.7 does the reverse. The nested covered rooms give 100 - 5.76 + 4 = 98.24 indoors and 10.4
    // x 10.4 = 108.16 outdoors.
    const Case cases[] = {
        // Floor 4 x 5 inside the walls, 4.4 x 5.4 around them.
        {"covered at ground level", [&] { room({0, 0}, 4.2f, 5.2f, 0, true); }, 20.0f, 23.76f},
        {"ceiling hidden", [&] { room({0, 0}, 4.2f, 5.2f, 0, false); }, 0.0f, 23.76f},
        {"upper level", [&] { room({0, 0}, 4.2f, 5.2f, 2.7f, true); }, 20.0f, 0.0f},
        // A 2 x 2 room inside a 10 x 10 one: indoors, each room counts its
        // floor, the outer one's less the inner one's 2.4 x 2.4 walls;
        // outdoors only the outer one counts.
        {"covered inside covered",
         [&] {
             room({0, 0}, 10.2f, 10.2f, 0, true);
             room({3, 3}, 2.2f, 2.2f, 0, true);
         },
         100.0f - 2.4f * 2.4f + 4.0f, 108.16f},
        {"covered inside uncovered",
         [&] {
             room({0, 0}, 10.2f, 10.2f, 0, false);
             room({3, 3}, 2.2f, 2.2f, 0, true);
         },
         4.0f, 108.16f},
        {"nothing", [] {}, 0.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        c.build();
        EXPECT_NEAR(c.indoor, storey.indoorAreaSize(), 1e-4f) << c.name;
        EXPECT_NEAR(c.outdoor, storey.outdoorAreaSize(), 1e-4f) << c.name;
        // Compared exactly, without the tolerance used for the hand-worked sizes: the architecture
        // has to report the very figure of its one populated storey.
        EXPECT_EQ(storey.indoorAreaSize(), architecture.indoorAreaSize()) << c.name;
        EXPECT_EQ(storey.outdoorAreaSize(), architecture.outdoorAreaSize()) << c.name;
        // Otherwise the rooms of one case would still count in the next.
        storey.clear();
    }
}

TEST_F(StoreyAreas, SplitFloorCountsItsLargestPart)
{
    NodeList* contour = drawSplitContour();
    roomOn(contour);
    // Opened after the drawing, so the single warning counted below comes from reading the area.
    testing_support::LogCapture log;
    EXPECT_NEAR(2.8f * 2.8f, storey.indoorAreaSize(), 0.05f);
    EXPECT_EQ(1, log.count(eLogLevelWarning, "floor outline split in 2 parts"));
}

TEST_F(StoreyAreas, FiguresFollowTheirInputs)
{
    NodeList* contour = room({0, 0}, 4.2f, 5.2f, 0, true);
    arch::Wire* first = wire({0, 0, 0}, {3, 4, 0});
    wire({0, 0, 0}, {0, 0, 2.5f});
    // 5 for the 3-4-5 wire plus 2.5 for the vertical one.
    EXPECT_FLOAT_EQ(7.5f, storey.wiresLength());

    // A probe has to be read before an edit, since isDirty() reports on what the last read used.
    // Length and areas get separate probes to show that they go stale independently.
    arch_test::PropertyProbe readsLength([&] { architecture.wiresLength(); });
    arch_test::PropertyProbe readsAreas([&] {
        architecture.indoorAreaSize();
        architecture.outdoorAreaSize();
    });
    readsLength.read();
    readsAreas.read();
    EXPECT_FLOAT_EQ(7.5f, architecture.wiresLength());

    begin();
    first->setPoints({0, 0, 0}, {6, 8, 0});
    end();
    EXPECT_TRUE(readsLength.isDirty());
    EXPECT_FALSE(readsAreas.isDirty());
    // The moved wire is now 10 long, and the vertical one still adds 2.5.
    EXPECT_FLOAT_EQ(12.5f, architecture.wiresLength());

    readsAreas.read();
    begin();
    contour->room()->setIsCeilingVisible(false, true);
    end();
    EXPECT_TRUE(readsAreas.isDirty());
    EXPECT_FLOAT_EQ(0.0f, architecture.indoorAreaSize());
    // The ceiling edit left this probe dirty; without a fresh read the check after the altitude
    // edit would pass whatever that edit did.
    readsAreas.read();
    begin();
    contour->setAltitude(1.0f);
    end();
    EXPECT_TRUE(readsAreas.isDirty());
    EXPECT_FLOAT_EQ(0.0f, architecture.outdoorAreaSize());

    // Without a storey every figure is 0.
    arch::Architecture empty(9);
    EXPECT_EQ(0.0f, empty.indoorAreaSize());
    EXPECT_EQ(0.0f, empty.wiresLength());
}

TEST_F(StoreyAreas, CarriersLeadingBackEndTheWalk)
{
    NodeList* a = room({0, 0}, 2, 2, 0, false);
    NodeList* b = room({10, 0}, 2, 2, 0, false);
    NodeList* c = room({20, 0}, 2, 2, 0, true);
    struct Case
    {
        const char* name;
        // Key is the carried list, value its carrier. A list without an entry is at the top.
        std::map<const NodeList*, const NodeList*> carriers;
        bool uncovered;
        int warnings;
    };
    // Rooms a and b have hidden ceilings and c a visible one. In the last case the walk goes a, b,
    // c and stops at the covered c before it meets b again, hence no warning although the carriers
    // form a loop.
    const Case cases[] = {
        {"a and b carry each other", {{a, b}, {b, a}}, true, 1},
        {"c carries a", {{a, c}}, false, 0},
        {"b carries a, at the top", {{a, b}}, true, 0},
        {"a covered carrier inside the loop", {{a, b}, {b, c}, {c, b}}, false, 0},
    };
    // Inside the loop c is the case and hides the node list of that name.
    for (const Case& c : cases)
    {
        testing_support::LogCapture log;
        auto carrierOf = [&c](const NodeList* list) -> const NodeList* {
            auto found = c.carriers.find(list);
            return found == c.carriers.end() ? nullptr : found->second;
        };
        std::future<bool> walk =
            std::async(std::launch::async, [a, &carrierOf] { return arch::Storey::isUncovered(a, carrierOf); });
        ASSERT_EQ(std::future_status::ready, walk.wait_for(std::chrono::seconds(30))) << c.name;
        EXPECT_EQ(c.uncovered, walk.get()) << c.name;
        EXPECT_EQ(c.warnings, log.count(eLogLevelWarning, "lead back to node list")) << c.name;
    }
}
} // namespace
