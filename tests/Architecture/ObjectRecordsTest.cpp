/*
 * Exercises objects made directly in a storey, without commands or files. The first half covers
 * the two kinds of attachment record, each in a deep form holding pointers and a shallow form
 * holding ids, which a storey turns back into pointers. The second half covers the spatial index
 * behind the storey's queries, comparing what a query returns with the objects known to be alive.
 * Both halves build their objects through the helpers of one shared fixture class.
 */
#include "LogCapture.h"
#include "ModelFixture.h"

#include "Architecture/Node.h"
#include "Architecture/NodeList.h"
#include "Architecture/Object.h"
#include "Architecture/ObjectSnapshot.h"
#include "Architecture/Room.h"
#include "Architecture/ShallowObjectConstraint.h"
#include "Architecture/ShallowObjectConstraint2.h"
#include "Math/AABB2.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

using arch::Id;
using arch::Object;
using arch::ObjectConstraint;
using arch::ObjectConstraint2;
using arch::ObjectSnapshot;
using arch::ShallowObjectConstraint;
using arch::ShallowObjectConstraint2;
using math::Vector3;

namespace
{
// Shared base of the two suites below; the storey comes from ModelFixture.
class ObjectModel : public arch_test::ModelFixture
{
protected:
    // A 1 x 1 x 1 box standing on the ground at (x, y).
    Object* createAt(float x, float y, float z = 0.0f, const std::string& name = "chair")
    {
        ObjectSnapshot snapshot;
        snapshot.typeName = name;
        snapshot.localBox = math::AABB3(Vector3<float>(-0.5f, -0.5f, 0.0f), Vector3<float>(0.5f, 0.5f, 1.0f));
        snapshot.transform.position = Vector3<float>(x, y, z);
        return storey.createObjectWithoutCommand(snapshot);
    }
    // The vertical band is given as bottom and height, not bottom and top. The defaults span -100
    // to 100, so a call without them selects by plan position alone for the objects used here.
    std::vector<Object*> query(const math::AABB2& box, float bottom = -100.0f, float height = 200.0f)
    {
        std::vector<Object*> found;
        storey.queryObjects(box, bottom, height, found);
        return found;
    }
    // Reaches far beyond the coordinates used in these tests, so a query with it returns all the
    // indexed objects.
    static math::AABB2 plane() { return math::AABB2({-1000.0f, -1000.0f}, {1000.0f, 1000.0f}); }
};

class ObjectRecords : public ObjectModel
{
};

TEST_F(ObjectRecords, DefaultsAndEqualities)
{
    // A deep record starts out valid and a shallow one does not, so code that fills a shallow
    // record by hand has to set the flag itself.
    const ObjectConstraint deep;
    for (arch::EObjectSide side : {deep.thisSide, deep.objectSide, deep.secondaryThisSide, deep.secondaryObjectSide})
        EXPECT_EQ(arch::eObjectSideInvalid, side);
    EXPECT_TRUE(deep.valid);
    const ShallowObjectConstraint shallow;
    EXPECT_FALSE(shallow.valid);
    EXPECT_EQ(Id::INVALID, shallow.nodeListId);
    EXPECT_EQ(arch::eObjectSideInvalid, shallow.secondaryObjectSide);

    // Altitudes are compared with a tolerance: 1 and 1.0005 are equal, 1 and 1.002 are not. The
    // auxiliary value gets none, as a difference of 1e-7 already counts. Copying a into b first
    // leaves just the field under test different.
    ObjectConstraint a, b;
    a.altitude = 1.0f;
    b.altitude = 1.0005f;
    EXPECT_EQ(a, b);
    EXPECT_EQ(ShallowObjectConstraint(a), ShallowObjectConstraint(b));
    b.altitude = 1.002f;
    EXPECT_NE(a, b);
    b = a;
    b.auxValue = 1e-7f;
    EXPECT_NE(a, b);
    EXPECT_NE(ShallowObjectConstraint(a), ShallowObjectConstraint(b));
    // The shallow position compares exactly, the deep one within 0.001.
    b = a;
    b.positionFromCenter.x = 0.0005f;
    EXPECT_EQ(a, b);
    EXPECT_NE(ShallowObjectConstraint(a), ShallowObjectConstraint(b));
}

// Deep -> shallow -> deep through one storey: every pointer comes back,
// scratchValue does not (it is 0 after the trip).
TEST_F(ObjectRecords, RoundTripThroughTheStorey)
{
    // The list and the node are created between begin and end, the objects outside that pair
    // because they are made without a command.
    begin();
    arch::NodeList* list = storey.createNodeList();
    arch::Node* node = storey.createNodeAt({1, 2}, arch::eNodeFlagCustomized);
    end();
    Object* other = createAt(3, 3);
    Object* object = createAt(0, 0);

    // All six pointers are set, primary and secondary alike, so that each has an id to be resolved
    // again on the way back.
    ObjectConstraint deep;
    deep.nodeList = list;
    deep.prevNode = node;
    deep.object = other;
    deep.secondaryNodeList = list;
    deep.secondaryPrevNode = node;
    deep.secondaryObject = other;
    deep.positionFromCenter = {0.25f, -1.5f};
    deep.nodeAnchorSide = 1;
    deep.thisSide = arch::eObjectSideBack;
    deep.objectSide = arch::eObjectSideTop;
    deep.auxValue = 2.5f;
    deep.altitude = 0.75f;
    deep.isOverTopSlab = true;
    // The scratch value takes part in deep equality but is not carried by the shallow form. With 0
    // the records match after the trip; with 0.3 they differ, as back holds 0.
    for (float scratch : {0.0f, 0.3f})
    {
        SCOPED_TRACE(scratch);
        deep.scratchValue = scratch;
        const ObjectConstraint back(ShallowObjectConstraint(deep), &storey);
        EXPECT_EQ(scratch == 0.0f, back == deep);
        EXPECT_EQ(0.0f, back.scratchValue);
        EXPECT_EQ(node, back.secondaryPrevNode);
        EXPECT_EQ(other, back.secondaryObject);
    }

    // The newer record names one element and a surface and makes the same trip without loss.
    ObjectConstraint2 record(other, "Top", math::Transform3());
    record.transform.position = {0.1f, 0.2f, 0.3f};
    EXPECT_EQ(record, ObjectConstraint2(ShallowObjectConstraint2(record), &storey));

    // The setters keep the supports' object lists and the linked objects.
    object->setConstraintFromShallow(ShallowObjectConstraint(deep));
    // The record names the list and the other object twice, as primary and as secondary, yet each
    // lists the object only once.
    EXPECT_EQ(std::vector<Object*>{object}, list->objects());
    EXPECT_EQ(std::vector<Object*>{object}, other->getChildObjects());
    object->setConstraints2FromShallow({ShallowObjectConstraint2(record)});
    // The parent comes from the constraints2 record. The supporting object lists such attachments
    // in objects(), apart from getChildObjects(), which follows the legacy record.
    EXPECT_EQ(other, object->getParentObject());
    EXPECT_EQ(std::vector<Object*>{object}, other->objects());
    // An empty record detaches the object again, and the former supports must drop it from their
    // lists.
    object->setConstraintWithoutCommand(ObjectConstraint());
    EXPECT_TRUE(list->objects().empty());
    EXPECT_TRUE(other->getChildObjects().empty());
}

// A failed lookup leaves a null pointer and keeps the rest of the record: the valid flag stays set
// and the surface id survives without its element. Code using a deep record must therefore check
// the pointers, not just the flag.
TEST_F(ObjectRecords, UnknownIdsResolveToNull)
{
    ShallowObjectConstraint shallow;
    shallow.nodeListId = Id(4000);
    shallow.objectId = Id(4001);
    shallow.valid = true;
    const ObjectConstraint deep(shallow, &storey);
    EXPECT_EQ(nullptr, deep.nodeList);
    EXPECT_EQ(nullptr, deep.object);
    EXPECT_TRUE(deep.valid);
    ShallowObjectConstraint2 shallow2;
    shallow2.elementId = Id(4002);
    shallow2.surfaceId = "floor";
    const ObjectConstraint2 deep2(shallow2, &storey);
    EXPECT_EQ(nullptr, deep2.element);
    EXPECT_EQ("floor", deep2.surfaceId);

    // An object with no record has no parent and no room.
    Object* object = createAt(0, 0);
    EXPECT_EQ(nullptr, object->getPrimaryConstraint2());
    EXPECT_EQ(nullptr, object->getParentObject());
    EXPECT_EQ(nullptr, object->getRoom());
}

TEST_F(ObjectRecords, CreationLogsTheIdAndSnapshotsComeBack)
{
    // The capture has to exist before the object does, since the line is logged during creation.
    testing_support::LogCapture log;
    Object* object = createAt(1, 2, 0, "lamp");
    ASSERT_NE(nullptr, object);
    EXPECT_EQ(1, log.count(eLogLevelInfo, "Id for object lamp -> " + std::to_string(object->getId().value())));
    EXPECT_EQ(object, storey.object(object->getId()));
    EXPECT_EQ(arch::eElementTypeObject, object->type());
    // With no parent to be relative to, the local transform is the same as the world transform.
    EXPECT_EQ(object->transform(), object->localTransform());
    const ObjectSnapshot snapshot(*object);
    EXPECT_EQ("lamp", snapshot.typeName);
    EXPECT_EQ(object->transform(), snapshot.transform);
    EXPECT_EQ(object->getId(), snapshot.id);
}

class ObjectIndex : public ObjectModel
{
};

TEST_F(ObjectIndex, FirstQueryFindsANewObjectAndTheBandIsInclusive)
{
    // The box spans 4.5 to 5.5 in x and y and 2 to 3 in z. No query has run before the first one
    // below, so it also shows that a new object needs no extra step to be found.
    Object* object = createAt(5, 5, 2);
    EXPECT_EQ(std::vector<Object*>{object}, query(math::AABB2({4, 4}, {6, 6})));
    // Its top at 3 equals the band's bottom; its bottom at 2 equals the band's top.
    EXPECT_EQ(std::vector<Object*>{object}, query(math::AABB2({4, 4}, {6, 6}), 3.0f, 1.0f));
    EXPECT_EQ(std::vector<Object*>{object}, query(math::AABB2({4, 4}, {6, 6}), 0.0f, 2.0f));
    // The band starts 0.01 above the object's top, so mere touching no longer helps.
    EXPECT_TRUE(query(math::AABB2({4, 4}, {6, 6}), 3.01f, 1.0f).empty());
    EXPECT_TRUE(query(math::AABB2({7, 7}, {8, 8})).empty());

    // A move must both remove the object from its old place in the index and enter it at the new
    // one, hence the two queries.
    object->setTransformValue(math::Transform3(Vector3<float>(20, 20, 0), math::Quaternion::IDENTITY,
                                               Vector3<float>(1, 1, 1)));
    EXPECT_TRUE(query(math::AABB2({4, 4}, {6, 6})).empty());
    EXPECT_EQ(std::vector<Object*>{object}, query(math::AABB2({19, 19}, {21, 21})));

    std::vector<Object*> inRing;
    // A triangle whose slanted side runs along y = x. The object's centre (20, 20) lies on that
    // side, so an object only half inside the ring is still found.
    const math::Ring2<float> ring{{19, 19}, {22, 19}, {22, 22}};
    storey.queryObjectsInRing(ring, -1, 10, [](Object*) { return true; }, inRing);
    EXPECT_EQ(std::vector<Object*>{object}, inRing);
    inRing.clear();
    // Same ring and band, but the filter refuses the object. The vector was emptied first so that
    // nothing is left from the query before.
    storey.queryObjectsInRing(ring, -1, 10, [](Object*) { return false; }, inRing);
    EXPECT_TRUE(inRing.empty());
}

// Moves and destructions keep the tree equal to the live objects (ASan
// catches an entry left behind for a deleted object).
TEST_F(ObjectIndex, MovesAndDestructionsLeaveNoStaleEntry)
{
    // The fixed seed repeats the same moves on each run, so a failure can be reproduced.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> coordinate(-40.0f, 40.0f);
    std::vector<Object*> objects;
    for (int i = 0; i < 10; ++i)
        objects.push_back(createAt(coordinate(random), coordinate(random)));
    for (int move = 0; move < 100; ++move)
    {
        Object* object = objects[move % objects.size()];
        object->setTransformValue(math::Transform3(Vector3<float>(coordinate(random), coordinate(random), 0),
                                                   math::Quaternion::IDENTITY, Vector3<float>(1, 1, 1)));
        // Queries come only now and then, so changes reach the index both right after a query and
        // several moves after one. Move 49 queries and then destroys; move 24 destroys three moves
        // after the last query.
        if (move % 7 == 0)
            query(plane());
        // True at moves 24, 49, 74 and 99, so four of the ten objects go and six are left.
        if (move % 25 == 24)
        {
            storey.destroyObjectWithoutCommand(object);
            // The vector has not changed since the object was picked, so the same index still
            // finds its entry. The entry must go, or a later move would use a deleted object.
            objects.erase(objects.begin() + (move % objects.size()));
        }
    }
    std::vector<Object*> found = query(plane());
    // Both lists are sorted by address because the order of a query's result is not part of the
    // check.
    std::sort(found.begin(), found.end());
    std::vector<Object*> live = objects;
    std::sort(live.begin(), live.end());
    EXPECT_EQ(live, found);
    // The count shows index entries that a query might not return, such as a leftover outside the
    // plane.
    EXPECT_EQ(live.size(), storey.indexedObjectCount());
    EXPECT_EQ(live.size(), storey.objects().size());
}

// Positions match within a small tolerance: 0.0005 away is a hit, 0.0015 away (2.002 against
// 2.0005) is not. When two objects match, the earlier one wins even if the later stands exactly on
// the point.
TEST_F(ObjectIndex, ObjectAtAPoint)
{
    EXPECT_EQ(nullptr, storey.objectAt({0, 0}));
    Object* first = createAt(2, 3);
    Object* second = createAt(2.0005f, 3);
    EXPECT_EQ(first, storey.objectAt({2.0005f, 3}));
    storey.destroyObjectWithoutCommand(first);
    EXPECT_EQ(second, storey.objectAt({2.0005f, 3}));
    EXPECT_EQ(nullptr, storey.objectAt({2.002f, 3}));
}

TEST_F(ObjectIndex, ClearDestroysObjectsFirst)
{
    begin();
    arch::NodeList* list = storey.createNodeList();
    end();
    Object* object = createAt(0, 0);
    // The object points to the list through both kinds of record. Were the list freed first, those
    // pointers would dangle while the object is being destroyed.
    ObjectConstraint record;
    record.nodeList = list;
    object->setConstraintWithoutCommand(record);
    object->setConstraints2WithoutCommand({ObjectConstraint2(list, "floor", math::Transform3())});
    storey.clear();
    EXPECT_TRUE(storey.objects().empty());
    EXPECT_EQ(0u, storey.indexedObjectCount());
    EXPECT_TRUE(storey.nodeLists().empty());
}
} // namespace
