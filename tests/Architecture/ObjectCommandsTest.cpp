/*
 * Edits, moves, creation and destruction of objects are checked as undoable commands: how many go
 * into the group, of which kind, and whether undo and redo bring back the same state. Starting
 * states are set up without commands before the group opens, so the group holds only the edit
 * under test. Destroying and rebuilding an object invalidates pointers to it, so the tests keep
 * the id and look the object up again.
 */
#include "LogCapture.h"
#include "ModelDump.h"
#include "ModelFixture.h"
#include "ObjectLoadFixture.h"
#include "PopupRecordingPlatform.h"

#include "Architecture/ECommandKind.h"
#include "Architecture/Object.h"
#include "Architecture/ObjectSnapshot.h"
#include "Architecture/ShallowObjectConstraint.h"
#include "Architecture/ShallowObjectConstraint2.h"
#include "Utilities/UndoCommand.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using arch::Id;
using arch::Object;
using arch::ObjectConstraint2;
using arch_test::expectNear;
using V3 = math::Vector3<float>;

namespace
{
class ObjectCommands : public arch_test::ModelFixture
{
protected:
    // The default box is centred in plan, so objects made with it do not raise the error about
    // uncentred models.
    Object* create(const std::string& name, const V3& position, float yaw = 0.0f,
                   const math::AABB3& box = math::AABB3(V3(-0.5f, -0.5f, 0.0f), V3(0.5f, 0.5f, 1.0f)))
    {
        arch::ObjectSnapshot snapshot;
        snapshot.typeName = name;
        snapshot.localBox = box;
        snapshot.transform = at(position, yaw);
        return storey.createObjectWithoutCommand(snapshot);
    }
    static math::Transform3 at(const V3& position, float yaw)
    {
        // The quaternion takes its scalar part first, then x, y and z; only z is used, for a turn
        // about the vertical axis. The half angle is required: a yaw of 1.2 gives cos 0.6 = 0.825
        // and sin 0.6 = 0.565.
        return math::Transform3(position, math::Quaternion(std::cos(yaw / 2.0f), 0.0f, 0.0f, std::sin(yaw / 2.0f)),
                                V3(1.0f, 1.0f, 1.0f));
    }
    // Lists the group's commands in the order they were issued, which the destruction test relies
    // on.
    std::vector<int32_t> kinds() const
    {
        std::vector<int32_t> out;
        for (const auto& command : group->commands())
            out.push_back(command->kind());
        return out;
    }
};

TEST_F(ObjectCommands, CommandOnlyForAChange)
{
    struct Case
    {
        const char* name;
        Object::MetaData materials;
        std::function<void(Object&)> edit;
        size_t commands;
    };
    // Captured by reference in the cases below, so it has to be declared before them and live as
    // long.
    const Object::MetaData oak = {{"leg", "oak"}};
    // Records of both forms are compared before a command is issued, and clearing an empty map
    // issues none. For the material map the second argument decides: true skips an unchanged map,
    // false records it anyway. setTransform does not compare, so even the same transform costs one
    // command.
    const Case cases[] = {
        {"equal records", {}, [](Object& o) { o.setConstraints2(o.constraints2()); }, 0},
        {"equal records in shallow form", {},
         [](Object& o) { o.setConstraints2(std::vector<arch::ShallowObjectConstraint2>{}); }, 0},
        {"other records", {},
         [](Object& o) { o.setConstraints2(std::vector<ObjectConstraint2>{{nullptr, "Ground", o.transform()}}); }, 1},
        {"unchanged map, not skipped", oak, [&oak](Object& o) { o.setMetaData(oak, false); }, 1},
        {"unchanged map, skipped", oak, [&oak](Object& o) { o.setMetaData(oak, true); }, 0},
        {"clearing no materials", {}, [](Object& o) { o.clearStoredMaterials(); }, 0},
        {"clearing materials", oak, [](Object& o) { o.clearStoredMaterials(); }, 1},
        {"equal legacy record", {}, [](Object& o) { o.setConstraint(o.constraint()); }, 0},
        {"other legacy record", {},
         [](Object& o) {
             arch::ObjectConstraint record;
             // One field away from the default record is enough to count as different.
             record.altitude = 0.5f;
             o.setConstraint(record);
         },
         1},
        {"same transform", {}, [](Object& o) { o.setTransform(o.transform()); }, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Object* object = create(c.name, V3(1.0f, 1.0f, 0.0f));
        // Set before begin(), so that the materials are not counted among the edit's commands.
        object->setMetaDataWithoutCommand(c.materials);
        begin();
        c.edit(*object);
        end();
        EXPECT_EQ(c.commands, commandCount());
        if (c.commands != 0)
        {
            for (int32_t kind : kinds())
                EXPECT_EQ(arch::eCommandKindProperty, kind);
        }
    }
}

// Clearing empties the values but keeps the keys, so the object still knows which materials it
// has; undo brings the old values back.
TEST_F(ObjectCommands, ClearingMaterialsKeepsTheNamesAndUndoes)
{
    Object* object = create("chair", V3(1.0f, 1.0f, 0.0f));
    object->setMetaDataWithoutCommand({{"leg", "oak"}, {"seat", "red"}});
    begin();
    object->clearStoredMaterials();
    end();
    EXPECT_EQ((Object::MetaData{{"leg", ""}, {"seat", ""}}), object->metaData());
    undo();
    EXPECT_EQ((Object::MetaData{{"leg", "oak"}, {"seat", "red"}}), object->metaData());
}

// All three ways of moving must give one command and the same resulting transform, whether or not
// the object has constraint records.
TEST_F(ObjectCommands, UndoOfAMoveRestoresTheWorldTransform)
{
    struct Case
    {
        const char* name;
        bool withRecord;
        bool withConstraints;
    };
    const Case cases[] = {
        {"setTransform", false, false},
        {"setTransformWithConstraints without records", false, true},
        {"setTransformWithConstraints on the ground", true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Object* object = create(c.name, V3(1.0f, 2.0f, 0.0f), 0.5f);
        const Id id = object->getId();
        // A record without a supporting object, holding the object's present transform, ties it to
        // the ground.
        if (c.withRecord)
            object->setConstraints2WithoutCommand({{nullptr, "Ground", object->transform()}});
        const math::Transform3 before = object->transform();
        // Differs in position, height and yaw, so a part left out by the move or its undo would
        // show.
        const math::Transform3 after = at(V3(3.0f, -4.0f, 0.25f), 1.2f);
        begin();
        if (c.withConstraints)
            object->setTransformWithConstraints(after);
        else
            object->setTransform(after);
        end();
        EXPECT_EQ(1u, commandCount());
        expectNear(after, storey.object(id)->transform());
        undo();
        expectNear(before, storey.object(id)->transform());
        redo();
        expectNear(after, storey.object(id)->transform());
    }
}

// The popup count doubles as a counter of constructions, because each time the object is built the
// check of its box runs again.
TEST_F(ObjectCommands, CreationIsOneCommandAndRebuildsUnderItsId)
{
    testsupport::PopupRecordingPlatform platform;
    arch::ObjectSnapshot snapshot;
    snapshot.typeName = "sofa";
    // Off centre on purpose: x runs from -0.2 to 0.8, so the middle is at 0.3, far beyond the
    // tolerance of 0.01.
    snapshot.localBox = math::AABB3(V3(-0.2f, -0.5f, 0.0f), V3(0.8f, 0.5f, 1.0f));
    snapshot.transform = at(V3(2.0f, 1.0f, 0.0f), 0.0f);
    begin();
    Object* object = storey.createObject(snapshot);
    end();
    ASSERT_NE(nullptr, object);
    const Id id = object->getId();
    EXPECT_TRUE(id.isValid());
    EXPECT_EQ(std::vector<int32_t>{arch::eCommandKindCreateObject}, kinds());
    EXPECT_EQ(1u, platform.popups.size());

    // Undo destroys the object and raises no popup; the redo that follows builds it again from the
    // snapshot, under the same id, and brings the count to 2.
    undo();
    EXPECT_EQ(nullptr, storey.object(id));
    EXPECT_EQ(1u, platform.popups.size());
    redo();
    ASSERT_NE(nullptr, storey.object(id));
    EXPECT_EQ("sofa", storey.object(id)->typeName());
    expectNear(snapshot.transform, storey.object(id)->transform());
    EXPECT_EQ(2u, platform.popups.size());

    // Without a current group there is nowhere to record the command, so creation is refused with
    // null and an error in the log, and not carried out without undo.
    architecture.setCurrentCommandGroup(nullptr);
    testing_support::LogCapture log;
    EXPECT_EQ(nullptr, storey.createObject(snapshot));
    EXPECT_EQ(1, log.count(eLogLevelError, "createObject: no command group is open"));
}

// The lamp carries materials, a legacy record and two newer records, with the table as support in
// both forms, so destroying it has to undo links as well as values.
TEST_F(ObjectCommands, DestructionUndoesAsOneStep)
{
    Object* support = create("table", V3(3.0f, 3.0f, 0.0f));
    Object* lamp = create("lamp", V3(3.0f, 3.0f, 1.0f));
    const Id lampId = lamp->getId();
    lamp->setMetaDataWithoutCommand({{"shade", "linen"}});
    arch::ObjectConstraint legacy;
    legacy.object = support;
    legacy.objectSide = arch::eObjectSideTop;
    legacy.altitude = 1.0f;
    lamp->setConstraintWithoutCommand(legacy);
    // Two records at once, one on the ground without an object and one on top of the table.
    lamp->setConstraints2WithoutCommand({{nullptr, "Ground", lamp->transform()}, {support, "Top", {}}});
    // Taken after the whole setup, as the text that each later undo must reproduce.
    const std::string before = arch_test::dumpModel(storey);

    begin();
    storey.destroyObject(lamp);
    end();
    // Three property commands precede the destruction. The order matters for undo, which works
    // backwards: the object has to exist again before its properties can be given back.
    EXPECT_EQ((std::vector<int32_t>{arch::eCommandKindProperty, arch::eCommandKindProperty,
                                    arch::eCommandKindProperty, arch::eCommandKindDestroyObject}),
              kinds());
    EXPECT_EQ(nullptr, storey.object(lampId));
    // The support must drop the lamp from its children, or it would be left with a pointer to a
    // destroyed object.
    EXPECT_TRUE(support->getChildObjects().empty());

    undo();
    // Looked up by id, as the lamp pointer from before the destruction is no longer valid.
    ASSERT_NE(nullptr, storey.object(lampId));
    EXPECT_EQ(before, arch_test::dumpModel(storey));
    EXPECT_EQ((Object::MetaData{{"shade", "linen"}}), storey.object(lampId)->metaData());
    // The link has to lead to the rebuilt object, not just to some entry in the list.
    EXPECT_EQ(std::vector<Object*>{storey.object(lampId)}, support->getChildObjects());

    // A second round shows that the commands find the rebuilt lamp and do not hold on to the first
    // one.
    redo();
    EXPECT_EQ(nullptr, storey.object(lampId));
    undo();
    EXPECT_EQ(before, arch_test::dumpModel(storey));
}
} // namespace
