// Work restricted to a neighbourhood of the plan: placing an object looks at
// the walls near it only, and a computation that asked the object index about
// a box is made again only when an object changes inside it.

#include "HouseGenerator.h"
#include "ModelFixture.h"
#include "PropertyProbe.h"
#include "TransformNear.h"

#include "Architecture/ConstraintSurface.h"
#include "Architecture/Node.h"
#include "Architecture/NodeList.h"
#include "Architecture/Object.h"
#include "Architecture/ObjectConstraint2.h"
#include "Architecture/Room.h"
#include "Architecture/Storey.h"
#include "Math/AABB2.h"
#include "Utilities/Property.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using arch::ConstraintSurface;
using arch::Object;
using arch::ObjectConstraint2;
using arch_test::HouseGenerator;
using V3 = math::Vector3<float>;

namespace
{
// The generated house of twelve rooms, furnished.
class Neighbourhood : public arch_test::ModelFixture
{
protected:
    Neighbourhood()
    {
        begin();
        arch_test::HouseSize size;
        size.rooms = 12;
        size.furniture = 24;
        house = HouseGenerator::build(storey, size, "thing");
        end();
    }

    arch_test::GeneratedHouse house;
};

// The placement of a wall object among every wall of the storey, as the
// solver is asked without a neighbourhood: the oracle of the restricted one.
// The flags are a wall object's candidates: wall centres, ceiling sides
// only, gables, the other objects.
struct Placed
{
    math::Transform3 result;
    std::vector<ConstraintSurface> contacts;
};

Placed placeAmongEveryWall(arch::Storey& storey, Object& object, const math::Transform3& previous,
                           const math::Transform3& proposed, float reach, const V3& point)
{
    std::vector<ConstraintSurface> candidates;
    storey.collectConstraintSurfaces(false, true, true, false, true, false, false, false, false, false, false, true,
                                     false, false, false, point, false, &object, candidates);
    const arch::Storey::ObjectBoxFunction whenFree = [&object](const ConstraintSurface& surface,
                                                               const math::Transform3& at) {
        const bool onNode = surface.element && surface.element->asNode();
        return object.getCollisionBox(false, surface.id == "ceiling", onNode, at, &surface.plane);
    };
    const arch::Storey::ObjectBoxFunction whenAttached = [&object](const ConstraintSurface& surface,
                                                                   const math::Transform3& at) {
        const bool onNode = surface.element && surface.element->asNode();
        return object.getAttachedPlacementBox(surface.id == "ceiling", onNode, at);
    };
    Placed placed;
    placed.result = arch::Storey::placeObjectOnSurfaces(whenFree, whenAttached, &previous, &proposed,
                                                        ConstraintSurface(), {}, reach, false, true, true,
                                                        arch::ConstraintTypeWall, true, true, candidates,
                                                        placed.contacts);
    return placed;
}
} // namespace

// A door dragged about the house lands where the placement among every wall
// puts it, and on the same wall faces: near a wall, off it within reach and
// beyond, in a corner, between two rooms, with short and long reaches.
TEST_F(Neighbourhood, PlacementMatchesThePlacementAmongEveryWall)
{
    const math::Vector2<float> corner = HouseGenerator::roomCorner(5);
    struct Case
    {
        const char* what;
        V3 from;
        V3 to;
    };
    const float side = HouseGenerator::kSide;
    const Case cases[] = {
        {"along the south wall", {corner.x + 1.0f, corner.y, 0.0f}, {corner.x + 1.4f, corner.y + 0.05f, 0.0f}},
        {"off the wall", {corner.x + 1.0f, corner.y + 0.3f, 0.0f}, {corner.x + 1.2f, corner.y + 0.35f, 0.0f}},
        {"in the middle of the room", {corner.x + 2.0f, corner.y + 2.0f, 0.0f}, {corner.x + 2.1f, corner.y + 2.0f, 0.0f}},
        {"into a corner", {corner.x + 0.6f, corner.y + 0.6f, 0.0f}, {corner.x + 0.2f, corner.y + 0.2f, 0.0f}},
        {"between two rooms", {corner.x + side + 0.3f, corner.y + 1.0f, 0.0f},
         {corner.x + side + 0.5f, corner.y + 1.0f, 0.0f}},
        {"outside the house", {-3.0f, -3.0f, 0.0f}, {-2.5f, -3.0f, 0.0f}},
    };
    Object* door = house.openings.front();
    for (const Case& c : cases)
        for (const float reach : {0.05f, 0.3f, 1.5f, 4.0f, 60.0f})
        {
            SCOPED_TRACE(std::string(c.what) + " reach " + std::to_string(reach));
            const math::Transform3 previous(c.from, math::Quaternion::IDENTITY, V3(1, 1, 1));
            const math::Transform3 proposed(c.to, math::Quaternion::IDENTITY, V3(1, 1, 1));
            const V3 camera(c.to.x, c.to.y - 3.0f, 1.6f);
            math::Transform3 result;
            std::vector<ConstraintSurface> contacts;
            std::vector<ObjectConstraint2> records;
            door->computeConstraints2ForTransform(result, previous, proposed, ConstraintSurface(), {}, reach, false,
                                                  true, true, false, camera, false, false, true, contacts, records);
            const Placed oracle = placeAmongEveryWall(storey, *door, previous, proposed, reach, camera);
            arch_test::expectSamePlace(oracle.result, result, 1e-5f);
            ASSERT_EQ(contacts.size(), oracle.contacts.size());
            for (size_t i = 0; i < contacts.size(); ++i)
            {
                EXPECT_EQ(contacts[i].element, oracle.contacts[i].element) << i;
                EXPECT_EQ(contacts[i].id, oracle.contacts[i].id) << i;
            }
        }
}

namespace
{
// A computed value that asks the object index about a box (about its roofs
// only, when asked) and counts its evaluations.
class BoxQuery
{
public:
    BoxQuery(arch::Storey& storey, const math::AABB2& box, bool roofs = false)
        : mStorey(storey), mBox(box), mRoofs(roofs)
    {
    }
    size_t read() const { return mValue.get(); }
    // Neither dirty nor maybe dirty: no change reached it.
    bool untouched() const { return mValue.state() == utilities::ePropertyStateClean; }
    int evaluations = 0;

private:
    size_t binding()
    {
        ++evaluations;
        std::vector<Object*> found;
        if (mRoofs)
            mStorey.queryRoofObjects(mBox, -10.0f, 20.0f, found);
        else
            mStorey.queryObjects(mBox, -10.0f, 20.0f, found);
        return found.size();
    }
    void emptySlot() {}

    arch::Storey& mStorey;
    math::AABB2 mBox;
    bool mRoofs;
    utilities::Property<size_t, BoxQuery, &BoxQuery::binding, &BoxQuery::emptySlot> mValue{this};
};

arch::Object* furnitureAt(arch::Storey& storey, float x, float y, int constraintType = -1)
{
    arch::ObjectSnapshot snapshot = HouseGenerator::furnitureSnapshot(0, 1, "thing");
    snapshot.transform.position = {x, y, 0.0f};
    if (constraintType >= 0)
        snapshot.constraintType = static_cast<arch::EConstraintType>(constraintType);
    return storey.createObjectWithoutCommand(snapshot);
}

// A computed value read from a node of the house: clean while nothing it
// depends on changed.
class NodeTop
{
public:
    explicit NodeTop(const arch::Node& node) : mNode(node) {}
    float read() const { return mValue.get(); }
    bool untouched() const { return mValue.state() == utilities::ePropertyStateClean; }

private:
    float binding() { return mNode.topAltitudeWithSlabAndGableToNextNode(); }
    void emptySlot() {}

    const arch::Node& mNode;
    utilities::Property<float, NodeTop, &NodeTop::binding, &NodeTop::emptySlot> mValue{this};
};

void moveTo(Object& object, float x, float y)
{
    object.setTransformValue(math::Transform3(V3(x, y, 0.0f), math::Quaternion::IDENTITY, V3(1, 1, 1)));
}
} // namespace

// What happens to the objects far from the box leaves the query's value as it
// is without running it again; what happens inside the box runs it.
TEST_F(Neighbourhood, ObjectIndexQueriesRunAgainOnlyForChangesInTheirBox)
{
    const math::Vector2<float> first = HouseGenerator::roomCorner(0);
    const math::Vector2<float> far = HouseGenerator::roomCorner(11);
    BoxQuery query(storey, math::AABB2({first.x, first.y}, {first.x + 4.0f, first.y + 4.0f}));
    const size_t before = query.read();
    ASSERT_EQ(query.evaluations, 1);

    struct Step
    {
        const char* what;
        std::function<void()> change;
        bool runsAgain;
        int countChange;
    };
    Object* farPiece = nullptr;
    Object* nearPiece = nullptr;
    const std::vector<Step> steps = {
        {"an object made far away", [&] { farPiece = furnitureAt(storey, far.x + 2.0f, far.y + 2.0f); }, false, 0},
        {"the far object moved", [&] {
             farPiece->setTransformValue(math::Transform3(V3(far.x + 1.0f, far.y + 1.0f, 0.0f),
                                                          math::Quaternion::IDENTITY, V3(1, 1, 1)));
         }, false, 0},
        {"an object made inside", [&] { nearPiece = furnitureAt(storey, first.x + 2.0f, first.y + 2.0f); }, true, 1},
        {"the inside object moved out", [&] {
             nearPiece->setTransformValue(math::Transform3(V3(far.x + 3.0f, far.y + 3.0f, 0.0f),
                                                           math::Quaternion::IDENTITY, V3(1, 1, 1)));
         }, true, 0},
        {"the far object moved in", [&] {
             farPiece->setTransformValue(math::Transform3(V3(first.x + 1.0f, first.y + 1.0f, 0.0f),
                                                          math::Quaternion::IDENTITY, V3(1, 1, 1)));
         }, true, 1},
        {"the moved-out object destroyed far away", [&] { storey.destroyObjectWithoutCommand(nearPiece); }, false,
         1},
    };
    int evaluations = query.evaluations;
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        step.change();
        const size_t value = query.read();
        EXPECT_EQ(query.evaluations - evaluations, step.runsAgain ? 1 : 0);
        EXPECT_EQ(value, before + size_t(step.countChange));
        evaluations = query.evaluations;
    }
}

// The roof cuts of every wall and room ask the index about roofs only: an
// opening or a piece of furniture made, moved or destroyed inside their box
// leaves them clean, not even to be checked, while a query about every object
// over the same box runs again; a roof made, moved or destroyed there runs
// them again with the right answer. A wall node's top, which rises to the
// roofs over it, is left clean by the other objects too, and every change of
// a roof reaches it.
TEST_F(Neighbourhood, RoofQueriesAreLeftCleanByOtherObjects)
{
    const math::Vector2<float> first = HouseGenerator::roomCorner(0);
    const math::Vector2<float> far = HouseGenerator::roomCorner(11);
    const math::AABB2 box({first.x, first.y}, {first.x + 4.0f, first.y + 4.0f});
    BoxQuery roofs(storey, box, true);
    BoxQuery everything(storey, box);
    ASSERT_EQ(roofs.read(), 0u);
    const size_t before = everything.read();
    std::vector<arch::Node*> nodes;
    house.contours.at(0)->nodes(nodes);
    ASSERT_FALSE(nodes.empty());
    NodeTop top(*nodes.front());
    const float height = top.read();
    ASSERT_GT(height, 0.0f);

    struct Step
    {
        const char* what;
        std::function<void()> change;
        // The roofs' query: whether it runs again, and its answer.
        bool roofsRunAgain;
        size_t roofsFound;
        // The other query's answer, less what it found at first.
        size_t othersAdded;
    };
    Object* door = nullptr;
    Object* roof = nullptr;
    const std::vector<Step> steps = {
        {"a door made inside",
         [&] { door = furnitureAt(storey, first.x + 2.0f, first.y + 2.0f, arch::ConstraintTypeWall); }, false, 0, 1},
        {"the door moved along inside", [&] { moveTo(*door, first.x + 2.5f, first.y + 2.0f); }, false, 0, 1},
        {"the door moved out", [&] { moveTo(*door, far.x + 2.0f, far.y + 2.0f); }, false, 0, 0},
        {"the door moved back in", [&] { moveTo(*door, first.x + 1.0f, first.y + 2.0f); }, false, 0, 1},
        {"a roof made inside",
         [&] { roof = furnitureAt(storey, first.x + 2.0f, first.y + 1.0f, arch::ConstraintTypeRoof); }, true, 1, 2},
        {"the door destroyed", [&] { storey.destroyObjectWithoutCommand(door); }, false, 1, 1},
        {"the roof moved out", [&] { moveTo(*roof, far.x + 2.0f, far.y + 1.0f); }, true, 0, 0},
        {"the roof moved back in", [&] { moveTo(*roof, first.x + 1.0f, first.y + 1.0f); }, true, 1, 1},
        {"the roof destroyed", [&] { storey.destroyObjectWithoutCommand(roof); }, true, 0, 0},
    };
    int evaluations = roofs.evaluations;
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        step.change();
        EXPECT_EQ(roofs.untouched(), !step.roofsRunAgain);
        EXPECT_EQ(top.untouched(), !step.roofsRunAgain);
        EXPECT_EQ(top.read(), height);
        EXPECT_EQ(everything.read(), before + step.othersAdded);
        EXPECT_EQ(roofs.read(), step.roofsFound);
        EXPECT_EQ(roofs.evaluations - evaluations, step.roofsRunAgain ? 1 : 0);
        evaluations = roofs.evaluations;
    }
}

// The readers of the first room's cells and of the ninth's: a query over each
// room's box and the far room's colliding objects, with what they found when
// first read.
struct NearAndFarReaders
{
    NearAndFarReaders(arch::Storey& storey, const arch_test::GeneratedHouse& house)
        : first(HouseGenerator::roomCorner(0)), far(HouseGenerator::roomCorner(9)),
          nearQuery(storey, math::AABB2({first.x, first.y}, {first.x + 4.0f, first.y + 4.0f})),
          farQuery(storey, math::AABB2({far.x, far.y}, {far.x + 4.0f, far.y + 4.0f})), farRoom(house.rooms.at(9)),
          farRoomObjects([this] { farRoom->getCollidingObjects(); })
    {
    }
    void readAll()
    {
        near = nearQuery.read();
        farFound = farQuery.read();
        farRoomObjects.read();
        farRoomFound = farRoom->getCollidingObjects().size();
        farEvaluations = farQuery.evaluations;
    }
    // Neither the far query nor the far room's objects were reached.
    void expectFarUntouched() const
    {
        EXPECT_TRUE(farQuery.untouched());
        EXPECT_FALSE(farRoomObjects.isDirty());
    }

    math::Vector2<float> first;
    math::Vector2<float> far;
    BoxQuery nearQuery;
    BoxQuery farQuery;
    arch::Room* farRoom;
    arch_test::PropertyProbe farRoomObjects;
    size_t near = 0;
    size_t farFound = 0;
    size_t farRoomFound = 0;
    int farEvaluations = 0;
};

// An object made in one room reaches the readers of that room's cells, the
// first read after it included, and leaves a far room's readers clean; so
// does its destruction. A roof made in the far room is seen by the room.
TEST_F(Neighbourhood, AnObjectMadeReachesOnlyTheReadersOfItsCells)
{
    NearAndFarReaders r(storey, house);
    r.readAll();
    std::vector<Object*> made;
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE("object " + std::to_string(i));
        made.push_back(furnitureAt(storey, r.first.x + 1.0f + 0.5f * float(i), r.first.y + 2.0f));
        r.expectFarUntouched();
        EXPECT_EQ(r.nearQuery.read(), r.near + made.size());
        r.expectFarUntouched();
    }
    for (Object* object : made)
        storey.destroyObjectWithoutCommand(object);
    EXPECT_EQ(r.nearQuery.read(), r.near);
    EXPECT_EQ(r.farQuery.read(), r.farFound);
    EXPECT_EQ(r.farQuery.evaluations, r.farEvaluations);
    EXPECT_EQ(r.farRoom->getCollidingObjects().size(), r.farRoomFound);

    furnitureAt(storey, r.far.x + 2.0f, r.far.y + 2.0f, arch::ConstraintTypeRoof);
    EXPECT_EQ(r.farRoom->getCollidingObjects().size(), r.farRoomFound + 1);
    EXPECT_EQ(r.farQuery.read(), r.farFound + 1);
    EXPECT_EQ(r.nearQuery.read(), r.near);
}

// A door dragged along the first room's wall, the far room's colliding
// objects and a query over its box read before: the far readers are left
// clean, not even to be checked, by every step, and by the reads of the near
// ones that bring the door's new box into the index. An object that moves
// into the far room reaches them at their next read.
TEST_F(Neighbourhood, ADraggedObjectLeavesTheFarCellsReadersClean)
{
    NearAndFarReaders r(storey, house);
    Object* door = furnitureAt(storey, r.first.x + 1.0f, r.first.y + 2.0f, arch::ConstraintTypeWall);
    Object* roof = furnitureAt(storey, r.first.x + 2.0f, r.first.y + 3.0f, arch::ConstraintTypeRoof);
    r.readAll();

    for (int step = 1; step <= 10; ++step)
    {
        SCOPED_TRACE("step " + std::to_string(step));
        moveTo(*door, r.first.x + 1.0f + 0.2f * float(step), r.first.y + 2.0f);
        r.expectFarUntouched();
        EXPECT_EQ(r.nearQuery.read(), r.near);
        r.expectFarUntouched();
    }
    EXPECT_EQ(r.farQuery.read(), r.farFound);
    EXPECT_EQ(r.farQuery.evaluations, r.farEvaluations);
    EXPECT_EQ(r.farRoom->getCollidingObjects().size(), r.farRoomFound);

    // A roof moved over the far room is seen there, by the room too.
    moveTo(*roof, r.far.x + 2.0f, r.far.y + 2.0f);
    EXPECT_EQ(r.farQuery.read(), r.farFound + 1);
    EXPECT_EQ(r.farRoom->getCollidingObjects().size(), r.farRoomFound + 1);
    EXPECT_EQ(r.nearQuery.read(), r.near - 1);
}
