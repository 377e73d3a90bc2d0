#include "ModelDump.h"
#include "NestedSupportProbe.h"
#include "ObjectFactory.h"
#include "TransformNear.h"
#include "WallObjectFixture.h"

#include "Architecture/ConstraintSurface.h"
#include "Architecture/Node.h"
#include "Architecture/NodeList.h"
#include "Architecture/Object.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using arch::ConstraintSurface;
using arch::Id;
using arch::Object;
using arch::ObjectConstraint2;
using math::Quaternion;
using math::Transform3;
using V3 = math::Vector3<float>;

namespace
{
bool namesElement(const Object& object, Id id)
{
    for (const ObjectConstraint2& record : object.constraints2())
        if (record.element && record.element->getId() == id)
            return true;
    return false;
}

const math::AABB3 TABLE_BOX(V3(-0.5f, -0.4f, 0), V3(0.5f, 0.4f, 0.75f));
const math::AABB3 SMALL_BOX(V3(-0.1f, -0.1f, 0), V3(0.1f, 0.1f, 0.3f));
const math::AABB3 WARDROBE_BOX(V3(-0.5f, -0.3f, 0), V3(0.5f, 0.3f, 2));

// A 4 x 3 room from the origin, walls 0.2 thick (inner faces 0.1 inside
// the contour), and objects placed in it.
class Reattach : public arch_test::WallObjectFixture
{
protected:
    Reattach() { contour = roomOfSize(4, 3); }
    Object* create(arch::EConstraintType type, const Transform3& transform, const math::AABB3& box)
    {
        return WallObjectFixture::create(type, box, transform);
    }
    // An object standing on the carrier's top face, at the plan offset.
    Object* onTopOf(Object* carrier, arch::EConstraintType type, float dx = 0.0f, float dy = 0.0f)
    {
        Object* object = create(type, Transform3(), SMALL_BOX);
        object->setConstraints2WithoutCommand({ObjectConstraint2(carrier, "Top_sideOut", at(dx, dy, 0))});
        return object;
    }
    arch::NodeList* contour = nullptr;
};

// Destroying a carrier that is not a roof re-attaches what it carries
// without it: each object keeps its world place and no record names the
// carrier; one undo brings back the model as it was, redo the state after.
TEST_F(Reattach, CarriedObjectsKeepTheirPlace)
{
    struct Case
    {
        const char* what;
        // Builds the carrier and what it carries; answers the carrier.
        std::function<Object*(std::vector<Object*>&)> build;
        // Whether each carried object still has a record once re-attached.
        std::vector<bool> attachedAfter;
    };
    const Case cases[] = {
        {"a lamp on a table",
         [this](std::vector<Object*>& carried) {
             Object* table = create(arch::ConstraintTypeWallCollision, at(2, 1.5f, 0), TABLE_BOX);
             carried.push_back(onTopOf(table, arch::ConstraintTypeWallCollision, 0.2f, 0.1f));
             return table;
         },
         {false}},
        // The wardrobe stands 0.0002 from the wall and from the table's
        // right face: without the table it stays attached to the wall.
        {"a wardrobe between a table and the wall",
         [this](std::vector<Object*>& carried) {
             Object* table = create(arch::ConstraintTypeWallCollision, at(0.9998f, 0.5002f, 0),
                                    math::AABB3(V3(-0.5f, -0.4f, 0), V3(0.5f, 0.4f, 0.75f)));
             Object* wardrobe = create(arch::ConstraintTypeWallCollision, at(2, 0.4002f, 0), WARDROBE_BOX);
             Transform3 result;
             std::vector<ConstraintSurface> contacts;
             wardrobe->setConstraints2WithoutCommand(arch_test::attachmentsWhereItStands(*wardrobe, result, contacts));
             carried.push_back(wardrobe);
             return table;
         },
         {true}},
        {"two lamps and a vase on a lamp",
         [this](std::vector<Object*>& carried) {
             Object* table = create(arch::ConstraintTypeWallCollision, at(2, 1.5f, 0), TABLE_BOX);
             carried.push_back(onTopOf(table, arch::ConstraintTypeWallCollision, -0.3f, 0));
             carried.push_back(onTopOf(table, arch::ConstraintTypeWallCollision, 0.3f, 0));
             carried.push_back(onTopOf(carried.back(), arch::ConstraintTypeWallCollision));
             return table;
         },
         {false, false, true}},
    };
    for (const Case& c : cases)
    {
        std::vector<Object*> carried;
        Object* carrier = c.build(carried);
        const Id carrierId = carrier->getId();
        std::vector<Transform3> places;
        for (Object* object : carried)
            places.push_back(object->transform());
        if (std::string(c.what).find("wardrobe") != std::string::npos)
        {
            ASSERT_TRUE(namesElement(*carried[0], carrierId)) << "the wardrobe touches the table";
        }
        const std::string before = arch_test::dumpModel(storey);

        begin();
        storey.destroyObject(carrier);
        end();
        EXPECT_EQ(nullptr, storey.object(carrierId)) << c.what;
        for (size_t i = 0; i < carried.size(); ++i)
        {
            const std::string what = std::string(c.what) + " #" + std::to_string(i);
            ASSERT_NE(nullptr, storey.object(carried[i]->getId())) << what;
            arch_test::expectSamePlace(places[i], carried[i]->transform(), 1e-5f, what);
            EXPECT_FALSE(namesElement(*carried[i], carrierId)) << what;
            EXPECT_EQ(c.attachedAfter[i], !carried[i]->constraints2().empty()) << what;
        }
        const std::string after = arch_test::dumpModel(storey);

        undo();
        EXPECT_EQ(before, arch_test::dumpModel(storey)) << c.what;
        redo();
        EXPECT_EQ(after, arch_test::dumpModel(storey)) << c.what;
        arch_test::destroyObjects(storey);
    }
}

// Destroying a roof object destroys what stands on it, and what stands on
// those is re-attached; a roof carried twice, or two roofs carrying each
// other, are destroyed once. One undo restores all.
TEST_F(Reattach, ARoofTakesWhatStandsOnIt)
{
    struct Case
    {
        const char* what;
        // Builds the objects; answers the roof to destroy and fills the
        // objects expected gone and those expected to stay.
        std::function<Object*(std::vector<Object*>&, std::vector<Object*>&)> build;
    };
    const math::AABB3 roofBox(V3(-1, -1, 0), V3(1, 1, 0.5f));
    const Case cases[] = {
        {"a chimney on a roof, a vase on the chimney",
         [&](std::vector<Object*>& gone, std::vector<Object*>& kept) {
             Object* roof = create(arch::ConstraintTypeRoof, at(2, 1.5f, 2.5f), roofBox);
             gone.push_back(onTopOf(roof, arch::eConstraintTypeChimney));
             kept.push_back(onTopOf(gone.back(), arch::ConstraintTypeWallCollision));
             return roof;
         }},
        {"a roof carrying a roof and what both carry",
         [&](std::vector<Object*>& gone, std::vector<Object*>&) {
             Object* roof = create(arch::ConstraintTypeRoof, at(2, 1.5f, 2.5f), roofBox);
             Object* upper = create(arch::ConstraintTypeRoof, Transform3(), roofBox);
             upper->setConstraints2WithoutCommand({ObjectConstraint2(roof, "Top_sideOut", Transform3())});
             Object* shared = onTopOf(upper, arch::eConstraintTypeChimney);
             shared->setConstraints2WithoutCommand({ObjectConstraint2(upper, "Top_sideOut", Transform3()),
                                                    ObjectConstraint2(roof, "Top_sideOut", Transform3())});
             gone = {upper, shared};
             return roof;
         }},
        {"two roofs carrying each other",
         [&](std::vector<Object*>& gone, std::vector<Object*>&) {
             Object* roof = create(arch::ConstraintTypeRoof, at(2, 1.5f, 2.5f), roofBox);
             Object* other = create(arch::ConstraintTypeRoof, at(2, 1.5f, 3.0f), roofBox);
             other->setConstraints2WithoutCommand({ObjectConstraint2(roof, "Top_sideOut", Transform3())});
             // A surface the other roof does not offer: the loop of records
             // does not make the two places depend on each other.
             roof->setConstraints2WithoutCommand({ObjectConstraint2(other, "Boolean_gone", Transform3())});
             gone = {other};
             return roof;
         }},
    };
    for (const Case& c : cases)
    {
        std::vector<Object*> gone;
        std::vector<Object*> kept;
        Object* roof = c.build(gone, kept);
        gone.push_back(roof);
        std::vector<Id> goneIds;
        for (Object* object : gone)
            goneIds.push_back(object->getId());
        std::vector<Transform3> places;
        for (Object* object : kept)
            places.push_back(object->transform());
        const std::string before = arch_test::dumpModel(storey);

        begin();
        storey.destroyObject(roof);
        end();
        for (Id id : goneIds)
            EXPECT_EQ(nullptr, storey.object(id)) << c.what << " " << id.value();
        for (size_t i = 0; i < kept.size(); ++i)
        {
            ASSERT_NE(nullptr, storey.object(kept[i]->getId())) << c.what;
            arch_test::expectSamePlace(places[i], kept[i]->transform(), 1e-5f, c.what);
            for (Id id : goneIds)
                EXPECT_FALSE(namesElement(*kept[i], id)) << c.what;
        }

        undo();
        EXPECT_EQ(before, arch_test::dumpModel(storey)) << c.what;
        arch_test::destroyObjects(storey);
    }
}

// Destroyed without a command (as undo, redo and clear do), an object
// still re-attaches what it carries, and records nothing.
TEST_F(Reattach, DestructionWithoutCommandReattaches)
{
    Object* table = create(arch::ConstraintTypeWallCollision, at(2, 1.5f, 0), TABLE_BOX);
    Object* lamp = onTopOf(table, arch::ConstraintTypeWallCollision, 0.2f, 0.1f);
    const Transform3 place = lamp->transform();
    const Id tableId = table->getId();
    storey.destroyObjectWithoutCommand(table);
    arch_test::expectSamePlace(place, lamp->transform(), 1e-5f, "lamp");
    EXPECT_FALSE(namesElement(*lamp, tableId));
    EXPECT_EQ(nullptr, architecture.currentCommandGroup());
}

// The outer computation drops its records by one command; the nested one
// answers where the other object stands and pushes nothing.
TEST_F(Reattach, NestedSupportComputationPushesNoCommand)
{
    Object* table = create(arch::ConstraintTypeWallCollision, at(2, 1.5f, 0), TABLE_BOX);
    Object* first = onTopOf(table, arch::ConstraintTypeWallCollision, -0.3f, 0);
    Object* second = onTopOf(table, arch::ConstraintTypeWallCollision, 0.3f, 0);
    const std::vector<ObjectConstraint2> secondRecords = second->constraints2();
    arch_test::NestedSupportProbe probe(*first, *second, table);

    begin();
    EXPECT_EQ("Top_sideOut", first->computeSupportSurface(table).id);
    end();
    EXPECT_EQ(1u, commandCount());
    EXPECT_TRUE(first->constraints2().empty());
    ASSERT_NE(nullptr, probe.nestedSurface);
    EXPECT_EQ("Top_sideOut", probe.nestedSurface->id);
    EXPECT_EQ(secondRecords, probe.otherRecordsThen);
    EXPECT_EQ(secondRecords, second->constraints2());
    undo();
    EXPECT_EQ(1u, first->constraints2().size());
}
} // namespace
