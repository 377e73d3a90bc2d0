// Behaviour shared by every message stored whole as a file or archive entry.
#include "SchemaTestSupport.h"

#include "Core/SchemaFiles.h"
#include "Utilities/Log.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>
#include <google/protobuf/util/message_differencer.h>
#include <gtest/gtest.h>

#include <memory>
#include <sstream>

using google::protobuf::DescriptorPool;
using google::protobuf::Message;
using google::protobuf::MessageFactory;

namespace
{
// Makes an empty message, owned by the caller, from its full name. Registration comes first so
// that the pool can find the type; it runs on each call and so has to bear repetition. An unknown
// name fails the test and gives null, which callers must check before use.
std::unique_ptr<Message> newMessage(const std::string& fullName)
{
    core::registerSchemaFiles();
    const auto* type = DescriptorPool::generated_pool()->FindMessageTypeByName(fullName);
    EXPECT_NE(type, nullptr) << fullName;
    if (!type)
        return nullptr;
    return std::unique_ptr<Message>(MessageFactory::generated_factory()->GetPrototype(type)->New());
}
} // namespace

TEST(StoredMessages, AnEmptyFileParsesOnlyWhenNothingIsRequired)
{
    // A false entry means the type has required fields, directly at its top level: with no bytes
    // they are missing and the parse is refused. A true entry means a file of zero bytes is
    // accepted as a message of defaults.
    const struct
    {
        const char* type;
        bool parses;
    } cases[] = {
        {"proto.core.SceneManager", false},     {"proto.core.ProjectMetaData", false},
        {"proto.core.Settings", false},         {"proto.core.Trophies", false},
        {"proto.core.ApplicationData", true},   {"proto.core.WhatsNewPopup", true},
        {"proto.core.HuaweiDisclaimer", false}, {"proto.core.FabZatLogin", false},
        {"proto.engine3D.Material", false},     {"proto.engine3D.MaterialsLibrary", false},
        {"proto.engine3D.Model", true},         {"proto.engine3D.ShaderProgramCache", true},
        {"archi_pb.Project", false},
    };
    for (const auto& c : cases)
    {
        // A new capture for each case drops the previous type's diagnostics, which would otherwise
        // be found again below.
        schematest::LogCapture log;
        std::unique_ptr<Message> message = newMessage(c.type);
        ASSERT_TRUE(message);
        std::istringstream empty;
        EXPECT_EQ(message->ParseFromIstream(&empty), c.parses) << c.type;
        // A refusal names the message type in the library's diagnostic.
        EXPECT_EQ(log.contains(eLogLevelError, std::string("Protobuf error: ")), !c.parses) << c.type;
        if (!c.parses)
        {
            EXPECT_TRUE(log.contains(eLogLevelError, c.type)) << c.type;
        }
    }
}

TEST(StoredMessages, RandomMessagesSurviveARoundTrip)
{
    const char* const types[] = {
        "proto.arch.Architecture",     "proto.core.SceneManager",        "proto.core.ProjectMetaData",
        "proto.core.Settings",         "proto.core.Trophies",            "proto.core.ApplicationData",
        "proto.core.FabZatLogin",      "proto.engine3D.MaterialsLibrary", "proto.engine3D.Model",
        "proto.engine3D.ShaderProgramCache", "archi_pb.Project",         "archi_pb.CasablocBackup",
        "proto.math.Transform3d",      "proto.math.AABB2f",              "proto.math.Vector4b",
    };
    // The fixed seed makes a failure repeatable. The generator runs on through types and rounds,
    // so inserting a type changes the messages of those after it.
    std::mt19937 random(20240611);
    for (const char* type : types)
    {
        for (int round = 0; round < 20; ++round)
        {
            std::unique_ptr<Message> message = newMessage(type);
            ASSERT_TRUE(message);
            schematest::fillRandomly(*message, random);
            // Checked before writing, because a message lacking a required field can't be
            // serialized properly, and the fault would then lie in the filling, not in the round
            // trip.
            ASSERT_TRUE(message->IsInitialized()) << type << message->InitializationErrorString();

            std::ostringstream out;
            ASSERT_TRUE(message->SerializeToOstream(&out)) << type;
            // New() on a message gives an empty one of the same type, so nothing of the original
            // can leak into the comparison.
            std::unique_ptr<Message> back(message->New());
            std::istringstream in(out.str());
            ASSERT_TRUE(back->ParseFromIstream(&in)) << type << " round " << round;
            // Presence counts as well as value: an optional field set to its default differs from
            // one left unset.
            EXPECT_TRUE(google::protobuf::util::MessageDifferencer::Equals(*message, *back))
                << type << " round " << round << "\n"
                << message->ShortDebugString() << "\n"
                << back->ShortDebugString();
        }
    }
}
