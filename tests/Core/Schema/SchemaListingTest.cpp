// Checks the compiled schema against listings transcribed by hand from the
// message tables: a wrong number, label, type, name, default or declaration
// order in a schema file changes what stored files mean, and fails here.
#include "Core/SchemaFiles.h"
#include "TestData.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

using google::protobuf::Descriptor;
using google::protobuf::DescriptorPool;
using google::protobuf::EnumDescriptor;
using google::protobuf::FieldDescriptor;
using google::protobuf::FileDescriptor;

namespace
{
// The default branch takes the one label left, optional, so a new case is needed here only if the
// library gains another label.
const char* labelName(const FieldDescriptor* field)
{
    switch (field->label())
    {
    case FieldDescriptor::LABEL_REQUIRED:
        return "required";
    case FieldDescriptor::LABEL_REPEATED:
        return "repeated";
    default:
        return "optional";
    }
}

// Message and enum fields print the full name with its package, so a field that points at a
// same-named type elsewhere shows up as a difference. Scalars print the library's own type word. A
// group is not a TYPE_MESSAGE, so it shows as "group" rather than by its message's name.
std::string typeName(const FieldDescriptor* field)
{
    if (field->type() == FieldDescriptor::TYPE_MESSAGE)
        return field->message_type()->full_name();
    if (field->type() == FieldDescriptor::TYPE_ENUM)
        return field->enum_type()->full_name();
    return field->type_name(); // "float", "uint32", "group", ...
}

// Prints the default as the listings write it. Each default_value accessor may be called only for
// its own C++ type, which is why the switch goes by cpp_type() and not by type(): sint32 and
// int32, for example, share one case. Floats and doubles go through the stream's usual six
// significant digits, so a listing has to use that form. Message fields can't have a default and
// would end in "?".
std::string defaultText(const FieldDescriptor* field)
{
    std::ostringstream out;
    switch (field->cpp_type())
    {
    case FieldDescriptor::CPPTYPE_BOOL:
        out << (field->default_value_bool() ? "true" : "false");
        break;
    case FieldDescriptor::CPPTYPE_ENUM:
        out << field->default_value_enum()->name();
        break;
    case FieldDescriptor::CPPTYPE_STRING:
        out << '"' << field->default_value_string() << '"';
        break;
    case FieldDescriptor::CPPTYPE_INT32:
        out << field->default_value_int32();
        break;
    case FieldDescriptor::CPPTYPE_UINT32:
        out << field->default_value_uint32();
        break;
    case FieldDescriptor::CPPTYPE_INT64:
        out << field->default_value_int64();
        break;
    case FieldDescriptor::CPPTYPE_UINT64:
        out << field->default_value_uint64();
        break;
    case FieldDescriptor::CPPTYPE_FLOAT:
        out << field->default_value_float();
        break;
    case FieldDescriptor::CPPTYPE_DOUBLE:
        out << field->default_value_double();
        break;
    default:
        out << "?";
    }
    return out.str();
}

// Values come out in declaration order with their numbers, so both reordering and renumbering
// show. With an indent of two spaces, a value A numbered 3 prints as "    A = 3".
void describeEnum(const EnumDescriptor* type, const std::string& indent, std::ostringstream& out)
{
    out << indent << "enum " << type->full_name() << "\n";
    for (int i = 0; i < type->value_count(); ++i)
        out << indent << "  " << type->value(i)->name() << " = " << type->value(i)->number() << "\n";
}

// Anything the schema must not use (options other than defaults, oneofs,
// extension ranges, extensions, nested messages) is listed too, so that it
// shows up as a difference.
void describeMessage(const Descriptor* type, const std::string& indent, std::ostringstream& out)
{
    out << indent << "message " << type->full_name() << "\n";
    // The size is zero when no option is set, so a plain message gets no options line.
    if (type->options().ByteSizeLong() != 0)
        out << indent << "  options " << type->options().ShortDebugString() << "\n";
    // field(i) goes by place in the schema file, not by field number, which is what makes a
    // changed order visible. A field declared as "optional uint32 n = 3 [default = 5]" gives "  3
    // optional uint32 n [default = 5]".
    for (int i = 0; i < type->field_count(); ++i)
    {
        const FieldDescriptor* field = type->field(i);
        out << indent << "  " << field->number() << " " << labelName(field) << " " << typeName(field) << " "
            << field->name();
        // True only where the schema writes a default itself; the implied zero or empty value
        // prints nothing.
        if (field->has_default_value())
            out << " [default = " << defaultText(field) << "]";
        // The default is not part of the field's options in the descriptor, so it isn't printed a
        // second time here.
        if (field->options().ByteSizeLong() != 0)
            out << " [" << field->options().ShortDebugString() << "]";
        out << "\n";
    }
    // Members of a oneof were already printed by the field loop as optional fields; this adds the
    // oneof's name.
    for (int i = 0; i < type->oneof_decl_count(); ++i)
        out << indent << "  oneof " << type->oneof_decl(i)->name() << "\n";
    // The descriptor's range end is exclusive: "extensions 100 to 199" in a schema is listed as
    // "100 to 200".
    for (int i = 0; i < type->extension_range_count(); ++i)
        out << indent << "  extensions " << type->extension_range(i)->start << " to "
            << type->extension_range(i)->end << "\n";
    for (int i = 0; i < type->extension_count(); ++i)
        out << indent << "  extend " << type->extension(i)->full_name() << "\n";
    // Nested types are listed two spaces deeper by the same function. A map field also shows here,
    // because the library makes a nested entry message for it.
    for (int i = 0; i < type->nested_type_count(); ++i)
        describeMessage(type->nested_type(i), indent + "  ", out);
    for (int i = 0; i < type->enum_type_count(); ++i)
        describeEnum(type->enum_type(i), indent + "  ", out);
}

// Lists the file's header first, then services, extensions, enums and messages. Order is kept
// within each kind, but whether an enum stood before or after a message in the schema can't be
// seen from the result.
std::string describeFile(const FileDescriptor* file)
{
    std::ostringstream out;
    out << "file " << file->name() << "\n";
    out << "package " << file->package() << "\n";
    out << "syntax " << FileDescriptor::SyntaxName(file->syntax()) << "\n";
    for (int i = 0; i < file->dependency_count(); ++i)
        out << "import " << file->dependency(i)->name() << "\n";
    // Written even when no option is set, which leaves "options " with its trailing space; a
    // listing must keep that space to match.
    out << "options " << file->options().ShortDebugString() << "\n";
    for (int i = 0; i < file->service_count(); ++i)
        out << "service " << file->service(i)->full_name() << "\n";
    for (int i = 0; i < file->extension_count(); ++i)
        out << "extend " << file->extension(i)->full_name() << "\n";
    for (int i = 0; i < file->enum_type_count(); ++i)
        describeEnum(file->enum_type(i), "", out);
    for (int i = 0; i < file->message_type_count(); ++i)
        describeMessage(file->message_type(i), "", out);
    return out.str();
}

// Splits at newlines and drops them. A last newline adds no empty line, so "a\nb\n" and "a\nb"
// both give two lines and compare as equal.
std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        result.push_back(line);
    return result;
}

// Reports the first differing line, which is where a transcription error shows.
void expectSameListing(const std::string& actual, const std::string& expected, const std::string& name)
{
    const std::vector<std::string> a = lines(actual);
    const std::vector<std::string> e = lines(expected);
    for (size_t i = 0; i < std::max(a.size(), e.size()); ++i)
    {
        const std::string got = i < a.size() ? a[i] : "<end>";
        const std::string want = i < e.size() ? e[i] : "<end>";
        if (got != want)
        {
            ADD_FAILURE() << name << " line " << i + 1 << ": compiled \"" << got << "\", listing \"" << want
                          << "\"";
            // One extra line shifts those after it, so later differences would say nothing new.
            // The failure is not fatal, and the caller goes on to the next schema file.
            return;
        }
    }
}

// Gives null when the pool knows no file of that name, so callers check it. The pool owns the
// descriptor. The tests register the schema files before they come here.
const FileDescriptor* schemaFile(const std::string& name)
{
    return DescriptorPool::generated_pool()->FindFileByName(name);
}
} // namespace

TEST(SchemaFiles, AreAllRegistered)
{
    EXPECT_TRUE(core::registerSchemaFiles());
    const std::vector<std::string> expected = {
        "Math/math.proto",
        "Platform/platform.proto",
        "Architecture/architecture.proto",
        "Engine3D/engine3D.proto",
        "Core/core.proto",
        "Core/projectV2.proto",
    };
    // Compares whole vectors, so the order of the names counts as well as their presence.
    EXPECT_EQ(core::schemaFileNames(), expected);
}

TEST(SchemaFiles, MatchTheTranscribedListings)
{
    ASSERT_TRUE(core::registerSchemaFiles());
    for (const std::string& name : core::schemaFileNames())
    {
        const FileDescriptor* file = schemaFile(name);
        ASSERT_NE(file, nullptr) << name;
        // Takes what stands between the first slash and the last dot. In "Core/projectV2.proto"
        // these are at 4 and 14, so nine characters from 5 on give "projectV2".
        const std::string stem = name.substr(name.find('/') + 1, name.rfind('.') - name.find('/') - 1);
        std::string golden;
        // An unreadable listing ends the whole test here, leaving the schema files after it
        // uncompared.
        ASSERT_TRUE(testsupport::readFile(std::string(HD_SCHEMA_GOLDEN_DIR) + "/" + stem + ".txt", golden))
            << stem;
        expectSameListing(describeFile(file), golden, name);
    }
}

TEST(SchemaFiles, DeclareTheirMessagesInTheirPackages)
{
    ASSERT_TRUE(core::registerSchemaFiles());
    // These counts are kept apart from the listings, so a message lacking in both a schema file
    // and its listing is still noticed. Adding or removing a top-level message means changing the
    // number here too.
    const struct
    {
        const char* file;
        const char* package;
        int messages;
    } cases[] = {
        {"Math/math.proto", "proto.math", 27},
        {"Architecture/architecture.proto", "proto.arch", 22},
        {"Platform/platform.proto", "proto.platform", 0},
        {"Core/core.proto", "proto.core", 21},
        {"Engine3D/engine3D.proto", "proto.engine3D", 14},
        {"Core/projectV2.proto", "archi_pb", 21},
    };
    for (const auto& c : cases)
    {
        const FileDescriptor* file = schemaFile(c.file);
        ASSERT_NE(file, nullptr) << c.file;
        EXPECT_EQ(file->package(), c.package);
        // Counts top-level messages only; nested ones don't add to it.
        EXPECT_EQ(file->message_type_count(), c.messages) << c.file;
    }
}
