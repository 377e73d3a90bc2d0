/*
 * Checks how an object gets its place from its constraint records, and what is then derived from
 * that place. A record names an element and one of its surfaces by id, and holds a transform
 * relative to that surface. The tests give the fixture's element a list of surfaces, set records
 * or a transform on objects of the storey, and compare the world transform, log lines, listener
 * calls, collision box or pivot that result. Surfaces have to be in place before the records that
 * name them, since a record whose surface is gone gives no new place. Node creation and support
 * computations run between begin() and end().
 */
#include "LogCapture.h"
#include "ModelFixture.h"
#include "ObjectFactory.h"
#include "NestedSupportProbe.h"
#include "TestElement.h"

#include "Architecture/ConstraintSurface.h"
#include "Architecture/Object.h"
#include "Architecture/ObjectListener.h"
#include "Architecture/ObjectSnapshot.h"
#include "Architecture/Node.h"
#include "Math/Plane.h"
#include "Utilities/DirtySlotProperty.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

using arch::ConstraintSurface;
using arch::Object;
using arch::ObjectConstraint2;
using math::Quaternion;
using math::Transform3;
using V3 = math::Vector3<float>;

namespace
{
// A square surface of side 2 around the centre, facing the normal.
ConstraintSurface square(const std::string& id, const V3& normal, const V3& center, float zMin, float zMax)
{
    ConstraintSurface surface;
    surface.id = id;
    // The offset is minus normal dot centre, which puts the centre on the plane: normal (1, 0, 0)
    // and centre (2, 0, 1) give -2.
    surface.plane = math::Plane(normal, -normal.dot(center));
    surface.center = center;
    math::Polygon3 polygon;
    // The outline spans 1 to each side in x and y whatever the normal is. Its low-y edge lies at
    // zMin and its high-y edge at zMax, so these two arguments alone set the height range of the
    // surface.
    polygon.outer = math::Ring3<float>{V3(center.x - 1, center.y - 1, zMin), V3(center.x + 1, center.y - 1, zMin),
                                       V3(center.x + 1, center.y + 1, zMax), V3(center.x - 1, center.y + 1, zMax)};
    surface.polygons.push_back(polygon);
    return surface;
}

Quaternion unitQuaternion(float w, float x, float y, float z)
{
    const float length = std::sqrt(w * w + x * x + y * y + z * z);
    // Dividing by a length near zero would blow up rounding errors or give values that are not
    // numbers, so such input becomes the identity.
    if (length < 0.1f)
        return Quaternion::IDENTITY;
    return Quaternion(w / length, x / length, y / length, z / length);
}

Transform3 at(float x, float y, float z)
{
    return Transform3(V3(x, y, z), Quaternion::IDENTITY, V3(1, 1, 1));
}

class ObjectTransformModel : public arch_test::ModelFixture
{
protected:
    // A destructor body runs before the members are destroyed, so the objects go while the element
    // their records point to still exists.
    ~ObjectTransformModel() override { arch_test::destroyObjects(storey); }
    Object* create(arch::EConstraintType type, const Transform3& transform = Transform3(),
                   const math::AABB3& box = arch_test::unitObjectBox())
    {
        return arch_test::createObject(storey, type, transform, box);
    }
    // The id must differ from that of any other element registered in the same storey; the support
    // test below uses 501 for its second one.
    arch_test::TestElement element{&storey, arch::Id(500)};
};

class ObjectTransform : public ObjectTransformModel
{
};

// Stores a random world transform in a record relative to a random surface, reads it back, and
// expects the same place.
TEST_F(ObjectTransform, WorldAndRelativeTransformsAreInverse)
{
    // The fixed seed repeats the same draws on every run of one build, so a failing index can be
    // reproduced. Several draws are arguments of one call, whose order of evaluation is left to
    // the compiler, so another compiler may see other values.
    std::mt19937 random(49);
    std::uniform_real_distribution<float> coordinate(-20.0f, 20.0f);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    const math::AABB3 box(V3(-0.5f, -0.5f, 0.0f), V3(0.5f, 0.5f, 1.0f));
    for (int i = 0; i < 1000; ++i)
    {
        // Horizontal, vertical and inclined surfaces in turn.
        V3 normal = i % 3 == 0 ? V3(0, 0, 1) : V3(unit(random), unit(random), i % 3 == 1 ? 0.0f : unit(random));
        // A short draw such as (0.05, 0.05, 0), of length 0.07, has no dependable direction and is
        // replaced before the division below.
        if (normal.length() < 0.1f)
            normal = V3(1, 0, 0);
        normal = normal / normal.length();
        element.surfaces = {square("s", normal, V3(coordinate(random), coordinate(random), coordinate(random)), 0, 1)};
        Quaternion rotation = unitQuaternion(unit(random), unit(random), unit(random), unit(random));
        const Transform3 world(V3(coordinate(random), coordinate(random), coordinate(random)), rotation,
                               V3(1, 2, 0.5f));
        ObjectConstraint2 record(&element, "s", Transform3());
        record.setWorldTransform(box, world);
        const Transform3 back = record.computeWorldTransform(box);
        SCOPED_TRACE(i);
        // Positions reach 20, where neighbouring floats lie about 2e-6 apart, so 1e-4 leaves room
        // for the rounding of both conversions.
        for (size_t axis = 0; axis < 3; ++axis)
            ASSERT_NEAR(world.position[axis], back.position[axis], 1e-4f);
        // q and -q are the same rotation.
        const float sign = back.rotation.w * world.rotation.w + back.rotation.x * world.rotation.x +
                                       back.rotation.y * world.rotation.y + back.rotation.z * world.rotation.z <
                                   0
                               ? -1.0f
                               : 1.0f;
        ASSERT_NEAR(world.rotation.w, sign * back.rotation.w, 1e-5f);
        ASSERT_NEAR(world.rotation.x, sign * back.rotation.x, 1e-5f);
        ASSERT_NEAR(world.rotation.y, sign * back.rotation.y, 1e-5f);
        ASSERT_NEAR(world.rotation.z, sign * back.rotation.z, 1e-5f);
        // The scales 1, 2 and 0.5 are powers of two, so multiplying and dividing by them adds no
        // rounding and an exact comparison holds.
        ASSERT_EQ(world.scale, back.scale);
    }
}

TEST_F(ObjectTransform, SurfaceChoice)
{
    const math::AABB3 box(V3(-0.5f, -0.5f, 0.0f), V3(0.5f, 0.5f, 1.0f));
    // Two floors of one name, the second spanning z 3..3.2.
    element.surfaces = {square("floor", V3(0, 0, 1), V3(0, 0, 0), 0, 0),
                        square("floor", V3(0, 0, 1), V3(0, 0, 3), 3, 3.2f)};
    ObjectConstraint2 record(&element, "floor", Transform3());
    // Box centre 0.5 + surface z 3 + relative z -0.4 = 3.1, inside the second.
    record.transform.position.z = -0.4f;
    // For the first floor the same sum is 0.5 + 0 - 0.4 = 0.1, outside its flat range 0..0, so
    // just the second one matches.
    EXPECT_EQ(3.0f, record.getSurface(box).center.z);
    // 3.5 is in neither: the first.
    record.transform.position.z = 0.0f;
    EXPECT_EQ(0.0f, record.getSurface(box).center.z);
    // An empty box has no centre: the first.
    record.transform.position.z = -0.4f;
    EXPECT_EQ(0.0f, record.getSurface(math::AABB3()).center.z);
    // An unknown surface name gives a surface with an empty id, which is how callers can tell that
    // nothing was found.
    EXPECT_TRUE(ObjectConstraint2(&element, "ceiling", Transform3()).getSurface(box).id.empty());
    // Without an element the ground is the surface, whatever name the record carries.
    EXPECT_EQ("Ground", ObjectConstraint2(nullptr, "floor", Transform3()).getSurface(box).id);
}

TEST_F(ObjectTransform, SiteBoundsTable)
{
    struct Case
    {
        const char* name;
        arch::EConstraintType type;
        V3 position;
        V3 expected;
        // Expected number of info lines that mention the clamping: one when the position was
        // moved, none when it was left alone.
        int infoLines;
    };
    // The site reaches 50 from the origin in x and y, and up to 50 in z. Each clamped case leaves
    // the bounds on one axis, and the other two coordinates must come through unchanged.
    const Case cases[] = {
        {"x beyond the site", arch::ConstraintTypeWallCollision, V3(75, 0, 0), V3(50, 0, 0), 1},
        {"y beyond the site", arch::ConstraintTypeWallCollision, V3(0, -80, 0), V3(0, -50, 0), 1},
        {"z above the site", arch::ConstraintTypeFlyingAllowed, V3(1, 2, 60), V3(1, 2, 50), 1},
        {"inside", arch::ConstraintTypeFlyingAllowed, V3(1, 2, 3), V3(1, 2, 3), 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Object* object = create(c.type);
        // Capturing starts after the object is created, so the count covers just the write below.
        testing_support::LogCapture log;
        object->setTransformValue(at(c.position.x, c.position.y, c.position.z));
        EXPECT_EQ(c.expected, object->transform().position);
        EXPECT_EQ(c.infoLines, log.count(eLogLevelInfo, "clamped"));
        storey.destroyObjectWithoutCommand(object);
    }

    // A box hanging below its origin: its top below 0.001 puts it on the
    // ground; a hole may reach 2 mm lower.
    const math::AABB3 hanging(V3(-0.5f, -0.5f, -1.0f), V3(0.5f, 0.5f, -0.5f));
    // The top of the box is 0.5 below the origin, so 0.4995 puts it at -0.0005. That is under the
    // limit of 0.001 and z becomes 0. The limit for a hole is 0.001 - 0.002 = -0.001: the same
    // -0.0005 passes, while 0.498 puts the top at -0.002 and is reset. The check applies to the
    // transform given at creation too.
    Object* sunk = create(arch::ConstraintTypeFlyingAllowed, at(0, 0, 0.4995f), hanging);
    EXPECT_EQ(0.0f, sunk->transform().position.z);
    Object* hole = create(arch::ConstraintTypeHole, at(0, 0, 0.4995f), hanging);
    EXPECT_EQ(0.4995f, hole->transform().position.z);
    Object* deepHole = create(arch::ConstraintTypeHole, at(0, 0, 0.498f), hanging);
    EXPECT_EQ(0.0f, deepHole->transform().position.z);
}

// Comparisons such as < and > are false for a value that is not a number, so a plain range check
// could let one through. The object must keep its last good place and log one error, whichever way
// the value arrives.
TEST_F(ObjectTransform, NotANumberKeepsThePreviousTransform)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Object* object = create(arch::ConstraintTypeWallCollision, at(3, 4, 0));
    ASSERT_EQ(V3(3, 4, 0), object->transform().position);
    {
        // Through a record.
        testing_support::LogCapture log;
        object->setConstraints2WithoutCommand({ObjectConstraint2(nullptr, "Ground", at(nan, 1, 0))});
        EXPECT_EQ(V3(3, 4, 0), object->transform().position);
        EXPECT_EQ(1, log.count(eLogLevelError, "not a number"));
    }
    // Clears the bad record, so that the second half tests a direct write on an object without
    // records.
    object->setConstraints2WithoutCommand({});
    {
        // Written directly.
        testing_support::LogCapture log;
        object->setTransformValue(at(1, nan, 0));
        EXPECT_EQ(V3(3, 4, 0), object->transform().position);
        EXPECT_EQ(1, log.count(eLogLevelError, "not a number"));
    }
}

// Counts the notifications, to tell a real change of place from a setter call that left the object
// where it was.
class CountingListener : public arch::ObjectListener
{
public:
    void objectChanged(Object*, const Transform3&) override { ++calls; }
    int calls = 0;
};

TEST_F(ObjectTransform, RecordsDriveTheTransform)
{
    element.surfaces = {square("wall", V3(1, 0, 0), V3(2, 0, 1), 0, 2), square("floor", V3(0, 0, 1), V3(0, 0, 0), 0, 0)};
    Object* object = create(arch::ConstraintTypeRoof);
    CountingListener listener;
    // Added after creation, so the count starts at zero for the record changes below.
    object->addListener(&listener);

    // A roof is not passed to the solver: it stands exactly where its record puts it.
    ObjectConstraint2 first(&element, "wall", at(0.25f, 0.5f, 0.75f));
    object->setConstraints2WithoutCommand({first, ObjectConstraint2(&element, "floor", Transform3())});
    const Transform3 placed = first.computeWorldTransform(object->localBox());
    EXPECT_EQ(placed, object->transform());
    // Two records set in one call give one notification.
    EXPECT_EQ(1, listener.calls);
    // Dropping the second record keeps the place the first one gives.
    object->setConstraints2WithoutCommand({first});
    EXPECT_EQ(placed, object->transform());
    // The records changed but the transform did not, so the listener is not called again.
    EXPECT_EQ(1, listener.calls);
    // The surface vanishes: the object stays where it was.
    element.surfaces.clear();
    object->setConstraints2WithoutCommand({ObjectConstraint2(&element, "wall", at(1, 1, 1))});
    EXPECT_EQ(placed, object->transform());
    EXPECT_EQ(1, listener.calls);
    // The listener is a local of this test, while the object lives until the fixture is destroyed;
    // it must not keep a pointer to it.
    object->removeListener(&listener);
}

TEST_F(ObjectTransform, ChimneyKeepsOnlyItsYaw)
{
    Object* chimney = create(arch::eConstraintTypeChimney);
    // The squares are 0.81 + 0.09 + 0.01 + 0.09 = 1, so this is already a unit quaternion, tilted
    // about x and y as well as turned about z.
    const Quaternion tilted = unitQuaternion(0.9f, 0.3f, 0.1f, 0.3f);
    chimney->setConstraints2WithoutCommand(
        {ObjectConstraint2(nullptr, "Ground", Transform3(V3(1, 1, 0), tilted, V3(1, 1, 1)))});
    const Quaternion r = chimney->transform().rotation;
    EXPECT_NEAR(0.0f, r.x, 1e-6f);
    EXPECT_NEAR(0.0f, r.y, 1e-6f);
    // Zeroing x and y alone would leave 0.81 + 0.09 = 0.9, so this also checks that the remaining
    // yaw is brought back to unit length.
    EXPECT_NEAR(1.0f, r.w * r.w + r.z * r.z, 1e-5f);
}

class CollisionBoxes : public ObjectTransformModel
{
};

TEST_F(CollisionBoxes, TypeAdjustments)
{
    const math::AABB3 box(V3(-1, -0.2f, 0.5f), V3(1, 0.2f, 2));
    Object* wall = create(arch::ConstraintTypeWall, Transform3(), box);
    const math::AABB3 w = wall->getCollisionBox(false, false, false, Transform3(), nullptr);
    // A wall object's box is thinned from 0.2 to 0.001 on each side of y = 0 and its bottom is
    // raised by 0.001, from 0.5 to 0.501. Its width and top stay.
    EXPECT_EQ(V3(-1, -0.001f, 0.501f), w.minimum);
    EXPECT_EQ(V3(1, 0.001f, 2), w.maximum);

    Object* lamp = create(arch::ConstraintTypeRoomCeiling, Transform3(), box);
    const math::AABB3 c = lamp->getCollisionBox(true, true, false, Transform3(), nullptr);
    // For a ceiling object the height range 0.5..2 is replaced by a slab from 0 to 0.1.
    EXPECT_EQ(0.0f, c.minimum.z);
    EXPECT_EQ(0.1f, c.maximum.z);

    // A zero relative z scale has nothing to divide by: the box stays finite.
    Object* flat = create(arch::ConstraintTypeWallCollision, Transform3(), box);
    flat->setConstraints2WithoutCommand({ObjectConstraint2(nullptr, "Ground", Transform3(V3(0, 0, 1), Quaternion::IDENTITY, V3(1, 1, 0)))});
    const math::AABB3 f = flat->getCollisionBox(true, false, false, Transform3(), nullptr);
    for (size_t axis = 0; axis < 3; ++axis)
    {
        // Dividing by zero would give an infinity or a value that is not a number; isfinite
        // rejects both.
        EXPECT_TRUE(std::isfinite(f.minimum[axis]));
        EXPECT_TRUE(std::isfinite(f.maximum[axis]));
    }
}

TEST_F(CollisionBoxes, ChimneyOnAnInclinedPlane)
{
    // Bottom corners at x = +-1 meet the plane z = 0.55 + 0.25 x at 0.3 and 0.8.
    const math::AABB3 box(V3(-1, -0.5f, 0), V3(1, 0.5f, 2));
    Object* chimney = create(arch::eConstraintTypeChimney, Transform3(), box);
    const math::Plane roof(V3(-0.25f, 0, 1), V3(0, 0, 0.55f));
    const math::AABB3 c = chimney->getCollisionBox(true, false, false, Transform3(), &roof);
    // The expected bottom equals the difference of the two heights, 0.8 - 0.3 = 0.5. Their mean,
    // 0.55, would fail the tolerance.
    EXPECT_NEAR(0.5f, c.minimum.z, 1e-5f);
    EXPECT_EQ(2.0f, c.maximum.z);
}

TEST_F(CollisionBoxes, Pivot)
{
    const math::AABB3 box(V3(-1, -0.2f, 0), V3(1, 0.2f, 2));
    Object* chair = create(arch::ConstraintTypeWallCollision, Transform3(), box);
    // Without a legacy record the pivot is the local origin.
    EXPECT_EQ(V3(0, 0, 0), chair->getLocalPivot());
    begin();
    arch::Node* node = storey.createNodeAt({0, 0}, arch::eNodeFlagCustomized);
    end();
    arch::ObjectConstraint legacy;
    legacy.prevNode = node;
    chair->setConstraintWithoutCommand(legacy);
    // With a previous node in the legacy record the pivot moves to the box's maximum y, 0.2, while
    // x and z stay 0.
    EXPECT_EQ(V3(0, 0.2f, 0), chair->getLocalPivot());
    Object* window = create(arch::ConstraintTypeWall, Transform3(), box);
    window->setConstraintWithoutCommand(legacy);
    // The same legacy record leaves the pivot of a wall object at the origin, so the type matters
    // as well as the record.
    EXPECT_EQ(V3(0, 0, 0), window->getLocalPivot());
}

// The support surface is where the first record stood before the records on
// the ignored elements were dropped; the single-element form does the same.
TEST_F(ObjectTransform, SupportSurfaceDropsTheIgnoredRecords)
{
    arch_test::TestElement other(&storey, arch::Id(501));
    element.surfaces = {square("wall", V3(1, 0, 0), V3(2, 0, 1), 0, 2)};
    other.surfaces = {square("floor", V3(0, 0, 1), V3(0, 0, 0), 0, 0)};
    const ObjectConstraint2 onWall(&element, "wall", at(0, 0.5f, 0));
    const ObjectConstraint2 onFloor(&other, "floor", Transform3());
    // The kept records are stored by command, which names their elements by
    // id: the storey must know both.
    storey.registerElement(&element);
    storey.registerElement(&other);

    struct Case
    {
        std::vector<ObjectConstraint2> records;
        std::vector<arch::Element*> ignored;
        // The id of the surface expected back, empty when the object had no records to begin with.
        const char* surface;
        std::vector<ObjectConstraint2> kept;
    };
    // The surface follows the order of the records before the drop, not what is kept: in the last
    // row both records go, yet the answer is still the floor, because it came first.
    const Case cases[] = {
        {{}, {&element}, "", {}},
        {{onWall, onFloor}, {&element}, "wall", {onFloor}},
        {{onWall, onFloor}, {&other}, "wall", {onWall}},
        {{onWall, onFloor}, {}, "wall", {onWall, onFloor}},
        {{onFloor, onWall}, {&element, &other}, "floor", {}},
    };
    for (const Case& c : cases)
    {
        for (bool single : {false, true})
        {
            // The single form takes exactly one element, so the rows that ignore none or two run
            // in the list form alone. That makes eight runs from five rows.
            if (single && c.ignored.size() != 1)
                continue;
            Object* object = create(arch::ConstraintTypeRoof);
            object->setConstraints2WithoutCommand(c.records);
            begin();
            const ConstraintSurface support =
                single ? object->computeSupportSurface(c.ignored[0]) : object->computeSupportSurface(c.ignored);
            end();
            EXPECT_EQ(c.surface, support.id) << c.surface << " " << single;
            EXPECT_EQ(c.kept, object->constraints2()) << c.surface << " " << single;
            storey.destroyObjectWithoutCommand(object);
        }
    }
    // The second element is a local of this test, so the storey has to let go of it before it is
    // destroyed.
    storey.unregisterElement(&other);
    storey.unregisterElement(&element);
}

// While one object drops its records, a computation that its change sets
// off on this thread answers where the other object stands and changes
// nothing; later, the same computation drops the record.
TEST_F(ObjectTransform, NestedSupportComputationChangesNothing)
{
    element.surfaces = {square("wall", V3(1, 0, 0), V3(2, 0, 1), 0, 2)};
    const ObjectConstraint2 onWall(&element, "wall", at(0, 0.5f, 0));
    Object* first = create(arch::ConstraintTypeRoof);
    Object* second = create(arch::ConstraintTypeRoof);
    first->setConstraints2WithoutCommand({onWall});
    second->setConstraints2WithoutCommand({onWall});

    // The probe must exist before the computation starts, since it reacts to the first object's
    // change and runs the nested computation for the second one.
    arch_test::NestedSupportProbe probe(*first, *second, &element);
    begin();
    EXPECT_EQ("wall", first->computeSupportSurface(&element).id);
    end();
    EXPECT_TRUE(first->constraints2().empty());
    // Stops the test before the pointer is read if the nested computation did not run.
    ASSERT_NE(nullptr, probe.nestedSurface);
    EXPECT_EQ("wall", probe.nestedSurface->id);
    EXPECT_EQ(std::vector<ObjectConstraint2>{onWall}, probe.otherRecordsThen);
    // Still there after the outer computation has ended: the nested drop is skipped, not
    // postponed.
    EXPECT_EQ(std::vector<ObjectConstraint2>{onWall}, second->constraints2());

    // Outside any other computation the guard is down again.
    begin();
    EXPECT_EQ("wall", second->computeSupportSurface(&element).id);
    end();
    EXPECT_TRUE(second->constraints2().empty());
}
} // namespace

