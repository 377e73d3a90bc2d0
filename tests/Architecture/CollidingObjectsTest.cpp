/*
 * Checks how objects are found over a plan ring and between two heights: first the ring against
 * box test by itself, then a room's filtered list, the storey's unfiltered query and a query
 * object set up by hand. Objects are placed in the fixture's storey and the lists are read
 * afterwards, with no call to refresh them. The room is a triangle, so a test that compared
 * bounding boxes alone would give wrong answers near the slanted wall.
 */
#include "LogCapture.h"
#include "PropertyProbe.h"
#include "RoofFixture.h"

#include "Architecture/FindCollidingObjectsQuery.h"
#include "Math/AABB2.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using arch::Object;
using arch::Room;
using V2 = math::Vector2<float>;
using V3 = math::Vector3<float>;

namespace
{
class CollidingObjects : public arch_test::RoofFixture
{
protected:
    // A right triangle with legs of 6 along the axes: its box holds corners
    // that the room does not.
    Room* triangleRoom() { return roomOn(draw({{0, 0}, {6, 0}, {0, 6}}, true)); }
    // Compares addresses, so the order of the list does not matter and an equal but different
    // object is not a match.
    static bool holds(const std::vector<Object*>& objects, const Object* object)
    {
        return std::find(objects.begin(), objects.end(), object) != objects.end();
    }
};

TEST_F(CollidingObjects, RingMeetsBox)
{
    // Both shapes count as closed: sharing an edge or a single corner is a meeting, while a gap of
    // 0.01 (4.01 against the edge at 4) is not. For the triangle the slanted edge is x + y = 6, so
    // the box corner (3, 3) lies exactly on it and the corner (3.1, 3.1), with a sum of 6.2, is
    // already outside.
    const math::Ring2<float> square{{0, 0}, {4, 0}, {4, 4}, {0, 4}};
    const math::Ring2<float> triangle{{0, 0}, {6, 0}, {0, 6}};
    struct Case
    {
        const char* what;
        const math::Ring2<float>* ring;
        math::AABB2 box;
        bool meets;
    };
    const math::Ring2<float> none;
    const Case cases[] = {
        {"inside", &square, math::AABB2(V2(1, 1), V2(2, 2)), true},
        {"around", &square, math::AABB2(V2(-1, -1), V2(5, 5)), true},
        {"across an edge", &square, math::AABB2(V2(3, -1), V2(5, 1)), true},
        {"on an edge", &square, math::AABB2(V2(4, 1), V2(5, 2)), true},
        {"on a corner", &square, math::AABB2(V2(4, 4), V2(5, 5)), true},
        {"beside", &square, math::AABB2(V2(4.01f, 1), V2(5, 2)), false},
        {"in the ring's box only", &triangle, math::AABB2(V2(3.1f, 3.1f), V2(3.9f, 3.9f)), false},
        {"on the slanted edge", &triangle, math::AABB2(V2(3, 3), V2(3.9f, 3.9f)), true},
        {"empty ring", &none, math::AABB2(V2(-1, -1), V2(1, 1)), false},
        {"empty box", &square, math::AABB2(), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.meets, c.ring->intersectsBox(c.box)) << c.what;
}

TEST_F(CollidingObjects, RoofsOverTheRoomOnly)
{
    Room* room = triangleRoom();
    // The heights come from the room's own box, so the cases at the limits hold whatever wall
    // height the fixture uses. Touching counts here too: a roof whose underside is at the top, or
    // whose upper side is at the bottom (bottom - 1 plus its height of 1), still collides.
    const float top = room->aabb().maximum.z;
    const float bottom = room->aabb().minimum.z;
    struct Case
    {
        const char* what;
        arch::EConstraintType type;
        V3 at;
        bool colliding;
    };
    const Case cases[] = {
        {"roof inside", arch::ConstraintTypeRoof, V3(1.5f, 1.5f, 1), true},
        {"table inside", arch::ConstraintTypeWallCollision, V3(1.5f, 1.5f, 1), false},
        {"ceiling lamp inside", arch::ConstraintTypeRoomCeiling, V3(1.5f, 1.5f, 1), false},
        {"roof resting on the top", arch::ConstraintTypeRoof, V3(1.5f, 1.5f, top), true},
        {"roof above the top", arch::ConstraintTypeRoof, V3(1.5f, 1.5f, top + 0.01f), false},
        {"roof hanging to the bottom", arch::ConstraintTypeRoof, V3(1.5f, 1.5f, bottom - 1.0f), true},
        {"roof beside", arch::ConstraintTypeRoof, V3(8, 1, 1), false},
        {"roof in the room's box only", arch::ConstraintTypeRoof, V3(5, 5, 1), false},
        {"roof over the slanted wall", arch::ConstraintTypeRoof, V3(3.5f, 3.5f, 1), true},
    };
    std::vector<Object*> placed;
    for (const Case& c : cases)
    {
        // Boxes 1 wide and 1 high from the point up: the one "in the room's
        // box only" spans 4.5 to 5.5, clear of the slanted wall x + y = 6,
        // and the one "over the slanted wall" 3 to 4, across it.
        placed.push_back(place(c.type, box(-0.5f, -0.5f, 0, 0.5f, 0.5f, 1), c.at));
    }
    const std::vector<Object*>& colliding = room->getCollidingObjects();
    for (size_t i = 0; i < placed.size(); ++i)
        EXPECT_EQ(cases[i].colliding, holds(colliding, placed[i])) << cases[i].what;

    // The storey's query has no filter: every object over the ring.
    std::vector<Object*> all;
    // The fourth argument is the height of the slab of space, not its upper limit, hence top -
    // bottom. The table, which the room's list leaves out because of its type, must appear here,
    // while the roof beside the room fails on position and stays out.
    storey.queryCollidingObjects(math::Ring2<float>{{0, 0}, {6, 0}, {0, 6}}, bottom, top - bottom, all);
    EXPECT_TRUE(holds(all, placed[0]));
    EXPECT_TRUE(holds(all, placed[1]));
    EXPECT_FALSE(holds(all, placed[6]));
}

TEST_F(CollidingObjects, ReadersFollowTheRoofs)
{
    Room* room = triangleRoom();
    Object* roof = place(arch::ConstraintTypeRoof, box(-1, -1, 0, 1, 1, 1), V3(1.5f, 1.5f, 2));
    // The probe notes what its read depended on and turns dirty when any of that changes, which
    // shows that readers of the list are told and need not poll.
    arch_test::PropertyProbe probe([room]() { room->getCollidingObjects(); });
    probe.read();
    ASSERT_EQ(1u, room->getCollidingObjects().size());
    EXPECT_FALSE(probe.isDirty());

    roof->setTransformValue(math::Transform3(V3(20, 20, 2), math::Quaternion::IDENTITY, V3(1, 1, 1)));
    EXPECT_TRUE(probe.isDirty());
    EXPECT_TRUE(room->getCollidingObjects().empty());

    // A roof that arrives later is seen too.
    probe.read();
    // The probe was read again just above because the move had left it dirty; without that, the
    // next check would pass even if the new roof went unnoticed.
    Object* second = place(arch::ConstraintTypeRoof, box(-1, -1, 0, 1, 1, 1), V3(1, 1, 2));
    EXPECT_TRUE(probe.isDirty());
    ASSERT_EQ(1u, room->getCollidingObjects().size());
    EXPECT_EQ(second, room->getCollidingObjects()[0]);
}

TEST_F(CollidingObjects, RoomWithoutContourHasNone)
{
    triangleRoom();
    place(arch::ConstraintTypeRoof, box(-100, -100, -10, 100, 100, 10));
    // This room is built directly on the storey and has no node list to give it a contour. The
    // roof spans 200 by 200, so the empty result cannot come from a roof that is out of reach.
    Room orphan(&storey);
    EXPECT_TRUE(orphan.getCollidingObjects().empty());
}

TEST_F(CollidingObjects, MissingCallbacksGiveNoObjectsAndAnError)
{
    triangleRoom();
    place(arch::ConstraintTypeRoof, box(-1, -1, 0, 1, 1, 1), V3(1.5f, 1.5f, 1));
    const math::Ring2<float> ring{{0, 0}, {6, 0}, {0, 6}};
    // Each pass leaves out one callback: 0 the geometry, 1 the bottom, 2 the height. The roof
    // stands at heights 1 to 2 over the ring, within the range 0 to 3, so an empty answer is due
    // to the gap and not to the position.
    for (int missing = 0; missing < 3; ++missing)
    {
        arch::FindCollidingObjectsQuery<math::Ring2<float>> query;
        query.architecture = &architecture;
        // The explicit return type hands out the ring itself; without it the lambda would deduce a
        // value and return a copy.
        if (missing != 0)
            query.geometryCallback = [&ring]() -> const math::Ring2<float>& { return ring; };
        if (missing != 1)
            query.bottomCallback = []() { return 0.0f; };
        if (missing != 2)
            query.heightCallback = []() { return 3.0f; };
        testing_support::LogCapture log;
        EXPECT_TRUE(query.getCollidingElements().empty()) << "callback " << missing;
        EXPECT_EQ(1, log.count(eLogLevelError, "colliding objects query")) << "callback " << missing;
    }
}
} // namespace
