/*
 * Checks that a point snaps to the nearest end of a wire within a radius, leaving out one excluded
 * wire, and stays where it is when no end is in reach. Each case runs on the same three wires,
 * which snapping only reads.
 */
#include "ModelFixture.h"

#include "Architecture/Wire.h"
#include "Architecture/WireSnapshot.h"

#include <gtest/gtest.h>

using math::Vector3;

namespace
{
class WireSnapping : public arch_test::ModelFixture
{
protected:
    arch::Wire* wire(const Vector3<float>& start, const Vector3<float>& finish)
    {
        arch::WireSnapshot snapshot;
        snapshot.startPoint = start;
        snapshot.endPoint = finish;
        return storey.createWireWithoutCommand(snapshot);
    }
};

TEST_F(WireSnapping, PointMovesOntoTheNearestEndWithinTheRadius)
{
    // Two wires whose starts lie 0.05 from (0.05, 0, 0) on either side, and
    // a third wire ending 0.03 from it.
    arch::Wire* first = wire({0, 0, 0}, {0, 2, 0});
    wire({0.1f, 0, 0}, {3, 0, 0});
    arch::Wire* third = wire({5, 5, 0}, {0.05f, 0.03f, 0});
    struct Case
    {
        const char* name;
        Vector3<float> point;
        float radius;
        const arch::Wire* excluded;
        Vector3<float> expected;
    };
    // With the third wire excluded, both starts are 0.05 away and the first wire wins, but a
    // radius of 0.04 reaches neither. A distance equal to the radius still counts. In the last
    // case the point lies on the middle of the first wire, yet both its ends are 1 away, so the
    // body of a wire does not attract.
    const Case cases[] = {
        {"nearest end", {0.05f, 0, 0}, 0.1f, nullptr, {0.05f, 0.03f, 0}},
        {"nearest end excluded: tie, the earlier wire's", {0.05f, 0, 0}, 0.1f, third, {0, 0, 0}},
        {"earlier wire excluded", {0.05f, 0, 0}, 0.1f, first, {0.05f, 0.03f, 0}},
        {"out of reach", {0.05f, 0, 0}, 0.04f, third, {0.05f, 0, 0}},
        {"an end exactly at the radius", {0, 0, 1}, 1.0f, third, {0, 0, 0}},
        {"nothing within the radius", {0, 1, 0}, 0.5f, nullptr, {0, 1, 0}},
    };
    for (const Case& c : cases)
    {
        Vector3<float> point = c.point;
        storey.snapToWireEnds(c.excluded, point, c.radius);
        EXPECT_EQ(c.expected, point) << c.name;
    }
}
} // namespace
