/*
 * Checks the ground material of the environment, the element under id 1: how it is saved as a
 * "material" entry of the custom data, loaded back, changed with undo, and reset when a new
 * environment takes over. Saving and undo work on the environment the architecture already owns,
 * while the load tests fill separate ones from messages. Undoable changes are made between begin()
 * and end(), and undo() then takes them back as a group.
 */
#include "ModelFixture.h"

#include "Architecture/ArchitectureListener.h"
#include "Architecture/Environment.h"
#include "Architecture/architecture.pb.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using arch::Id;

namespace
{
// The entries keep their order and may repeat a key, which the test of the last "material" entry
// relies on.
proto::arch::Environment messageWith(const std::vector<std::pair<std::string, std::string>>& entries)
{
    proto::arch::Environment message;
    message.mutable_super()->mutable_id()->set_value(1);
    for (const auto& entry : entries)
    {
        proto::arch::MetaDataKeyValue* data = message.mutable_meta_data()->add_custom_data();
        data->set_key(entry.first);
        data->set_value_string(entry.second);
    }
    return message;
}
} // namespace

class Environment : public arch_test::ModelFixture
{
protected:
    arch::Environment& environment() { return *architecture.environment(); }
};

TEST_F(Environment, FreshSaveWritesOneEmptyMaterialEntry)
{
    proto::arch::Environment message;
    environment().save(message);
    EXPECT_FALSE(message.super().has_deprecated_id());
    EXPECT_EQ(1u, message.super().id().value());
    ASSERT_EQ(1, message.meta_data().custom_data_size());
    EXPECT_EQ("material", message.meta_data().custom_data(0).key());
    // An unset string also reads as "", so presence is checked apart from the value.
    EXPECT_TRUE(message.meta_data().custom_data(0).has_value_string());
    EXPECT_EQ("", message.meta_data().custom_data(0).value_string());
    EXPECT_TRUE(message.IsInitialized());
}

TEST_F(Environment, LoadKeepsTheLastMaterialEntryAndIgnoresOtherKeys)
{
    struct Case
    {
        std::vector<std::pair<std::string, std::string>> entries;
        std::string expected;
    };
    // Keys must match exactly: "materials" and "Material" leave "grass" in place, while a second
    // "material" entry overrides the first.
    const Case cases[] = {
        {{}, ""},
        {{{"material", "grass"}}, "grass"},
        {{{"material", "grass"}, {"material", "gravel"}}, "gravel"},
        {{{"material", "grass"}, {"materials", "sand"}, {"Material", "mud"}}, "grass"},
    };
    for (const Case& c : cases)
    {
        arch::Environment loaded(&architecture, Id(1));
        loaded.load(messageWith(c.entries));
        EXPECT_EQ(c.expected, loaded.groundMaterial());
        EXPECT_EQ(Id(1), loaded.getId());
    }
    // An older message has its id only in the deprecated field; loading must still turn INVALID
    // into 1.
    proto::arch::Environment old;
    old.mutable_super()->set_deprecated_id(1);
    arch::Environment loaded(&architecture, Id::INVALID);
    loaded.load(old);
    EXPECT_EQ(Id(1), loaded.getId());
}

TEST_F(Environment, SavedMaterialLoadsBack)
{
    environment().setGroundMaterialWithoutCommand("tiles");
    proto::arch::Environment message;
    environment().save(message);
    std::string bytes;
    ASSERT_TRUE(message.SerializeToString(&bytes));
    proto::arch::Environment parsed;
    ASSERT_TRUE(parsed.ParseFromString(bytes));
    arch::Environment loaded(&architecture, Id::INVALID);
    loaded.load(parsed);
    EXPECT_EQ("tiles", loaded.groundMaterial());
}

TEST_F(Environment, UndoableMaterialChangeIsOneCommandOnlyWhenTheNameDiffers)
{
    begin();
    // The material starts out empty, so setting "" changes nothing and must not leave a command
    // behind.
    environment().setGroundMaterial("");
    EXPECT_EQ(0u, commandCount());
    environment().setGroundMaterial("grass");
    EXPECT_EQ(1u, commandCount());
    EXPECT_EQ("grass", environment().groundMaterial());
    environment().setGroundMaterial("grass");
    EXPECT_EQ(1u, commandCount());
    end();

    undo();
    EXPECT_EQ("", environment().groundMaterial());
    redo();
    EXPECT_EQ("grass", environment().groundMaterial());

    begin();
    environment().clearGroundMaterial();
    // The count starts again with each begin(): the earlier "grass" command is not in it.
    EXPECT_EQ(1u, commandCount());
    EXPECT_EQ("", environment().groundMaterial());
    end();
    undo();
    EXPECT_EQ("grass", environment().groundMaterial());
}

// A second environment replaces the first under id 1: the id stays used and
// registered to the new one, and the listeners hear of it.
TEST_F(Environment, NewEnvironmentReplacesTheOldOneUnderIdOne)
{
    struct Listener : arch::ArchitectureListener
    {
        void environmentChanged(arch::Environment* environment) override { seen.push_back(environment); }
        std::vector<arch::Environment*> seen;
    } listener;
    architecture.addListener(&listener);
    environment().setGroundMaterialWithoutCommand("grass");
    arch::Environment* created = architecture.createDefaultEnvironment();
    // The listener is a local object, so it is taken off before it goes out of scope, and before
    // destroyEnvironment() could add to what it has seen.
    architecture.removeListener(&listener);

    EXPECT_EQ(created, architecture.environment());
    EXPECT_EQ(created, architecture.element(Id(1)));
    EXPECT_TRUE(architecture.isIdUsed(Id(1)));
    EXPECT_EQ("", created->groundMaterial());
    // Exactly one call, with the new environment: neither the material change nor the removal of
    // the old environment is reported separately.
    EXPECT_EQ(std::vector<arch::Environment*>{created}, listener.seen);

    architecture.destroyEnvironment();
    EXPECT_EQ(nullptr, architecture.environment());
    EXPECT_EQ(nullptr, architecture.element(Id(1)));
    EXPECT_FALSE(architecture.isIdUsed(Id(1)));
}
