/*
 * Gives the schema tests randomly filled messages, fixture bytes and a record of what was logged.
 * fillRandomly walks a message's fields and hands each chosen one to setValue, which calls back
 * into fillRandomly for message fields, one level deeper. Both work through reflection, so they
 * need no generated class, and draw from the caller's generator. The log sink is a plain function,
 * so captured lines go to one list shared by every LogCapture; use one capture at a time.
 */
#include "SchemaTestSupport.h"

#include "TestData.h"
#include "Utilities/Log.h"
#include "Utilities/ProtobufLogHandler.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>
#include <gtest/gtest.h>

namespace schematest
{
namespace
{
// Outlives the capture that filled it: the lines stay until the next LogCapture is constructed.
std::vector<LogEntry> gEntries;

// Keeps the level and the text and drops the two arguments between them. Nothing locks the list,
// so logging should come from one thread.
void record(int32_t level, const char*, int32_t, const std::string& text)
{
    gEntries.push_back({level, text});
}

using google::protobuf::FieldDescriptor;
using google::protobuf::Message;
using google::protobuf::Reflection;

// One draw in four takes a special value: a signed zero, a number near the float limit, a denormal
// and so on. Don't add NaN: it doesn't equal itself, so a comparison after a round trip would
// fail.
float randomFloat(std::mt19937& random)
{
    static const float special[] = {0.0f, -0.0f, 1.0f, -1.5f, 3.0e38f, 1.0e-40f, -7.25e-3f};
    if (random() % 4 == 0)
        return special[random() % (sizeof(special) / sizeof(special[0]))];
    return std::uniform_real_distribution<float>(-1.0e4f, 1.0e4f)(random);
}

// Gives 0 to 11 characters from ' ' (32) to '~' (32 + 94 = 126). Plain ASCII is valid UTF-8, as
// string fields require.
std::string randomText(std::mt19937& random)
{
    std::string text(random() % 12, ' ');
    for (char& c : text)
        c = static_cast<char>(' ' + random() % 95);
    return text;
}

// Sets one value of `field`: the single value, or a new entry of a repeated field.
void setValue(Message& message, const FieldDescriptor* field, std::mt19937& random, int depth)
{
    const Reflection* reflection = message.GetReflection();
    const bool repeated = field->is_repeated();
    // Reflection calls must match both the field's C++ type and whether it is repeated; the
    // library aborts on a mismatch. Hence a case for each type, and Add or Set within it.
    switch (field->cpp_type())
    {
    case FieldDescriptor::CPPTYPE_INT32:
    {
        // Draws from 2^31 up turn negative in the cast; 0xFFFFFFFF becomes -1.
        const auto value = static_cast<int32_t>(random());
        repeated ? reflection->AddInt32(&message, field, value) : reflection->SetInt32(&message, field, value);
        break;
    }
    case FieldDescriptor::CPPTYPE_UINT32:
    {
        const auto value = static_cast<uint32_t>(random());
        repeated ? reflection->AddUInt32(&message, field, value) : reflection->SetUInt32(&message, field, value);
        break;
    }
    case FieldDescriptor::CPPTYPE_INT64:
    {
        // One draw gives 32 bits, so two make up the value. Widening before the shift keeps the
        // upper half.
        const auto value = static_cast<int64_t>((uint64_t(random()) << 32) | random());
        repeated ? reflection->AddInt64(&message, field, value) : reflection->SetInt64(&message, field, value);
        break;
    }
    case FieldDescriptor::CPPTYPE_UINT64:
    {
        const uint64_t value = (uint64_t(random()) << 32) | random();
        repeated ? reflection->AddUInt64(&message, field, value) : reflection->SetUInt64(&message, field, value);
        break;
    }
    case FieldDescriptor::CPPTYPE_FLOAT:
    {
        const float value = randomFloat(random);
        repeated ? reflection->AddFloat(&message, field, value) : reflection->SetFloat(&message, field, value);
        break;
    }
    case FieldDescriptor::CPPTYPE_DOUBLE:
    {
        // The product is a double that a float usually can't hold exactly, such as 0.001 from
        // 1.0f, so precision lost on the way would show.
        const double value = randomFloat(random) * 1.0e-3;
        repeated ? reflection->AddDouble(&message, field, value) : reflection->SetDouble(&message, field, value);
        break;
    }
    case FieldDescriptor::CPPTYPE_BOOL:
    {
        const bool value = random() % 2 == 0;
        repeated ? reflection->AddBool(&message, field, value) : reflection->SetBool(&message, field, value);
        break;
    }
    case FieldDescriptor::CPPTYPE_ENUM:
    {
        // Picks by index, not by number, since an enum's numbers may have gaps.
        const auto* value = field->enum_type()->value(random() % field->enum_type()->value_count());
        repeated ? reflection->AddEnum(&message, field, value) : reflection->SetEnum(&message, field, value);
        break;
    }
    case FieldDescriptor::CPPTYPE_STRING:
    {
        const std::string value = randomText(random);
        repeated ? reflection->AddString(&message, field, value) : reflection->SetString(&message, field, value);
        break;
    }
    case FieldDescriptor::CPPTYPE_MESSAGE:
        // The parent message owns the new one. It counts as present even if the recursion sets
        // nothing in it.
        fillRandomly(repeated ? *reflection->AddMessage(&message, field) : *reflection->MutableMessage(&message, field),
                     random, depth + 1);
        break;
    }
}
} // namespace

void fillRandomly(Message& message, std::mt19937& random, int depth)
{
    const int kDeepest = 4;
    const auto* type = message.GetDescriptor();
    for (int i = 0; i < type->field_count(); ++i)
    {
        const FieldDescriptor* field = type->field(i);
        // From depth 4 on, optional and repeated message fields are left out, while required ones
        // are still followed, as the message would be incomplete without them.
        const bool deep = depth >= kDeepest && field->cpp_type() == FieldDescriptor::CPPTYPE_MESSAGE;
        if (field->is_repeated())
        {
            // The draws made depend on labels and depth, so a schema change alters the messages
            // that follow, even with the same seed.
            const int count = deep ? 0 : static_cast<int>(random() % 4);
            for (int n = 0; n < count; ++n)
                setValue(message, field, random, depth);
        }
        else if (field->is_required() || (!deep && random() % 2 == 0))
        {
            setValue(message, field, random, depth);
        }
    }
}

std::string fixture(const std::string& stem)
{
    std::string bytes;
    const std::string path = std::string(HD_SCHEMA_FIXTURE_DIR) + "/" + stem + ".bin";
    // Not fatal: the test goes on with whatever was read, so look at this failure first.
    EXPECT_TRUE(testsupport::readFile(path, bytes)) << path;
    return bytes;
}

LogCapture::LogCapture()
{
    // Clearing comes before the sink is set, so the capture starts without lines of an earlier
    // one.
    gEntries.clear();
    utilities::setLogSink(&record);
    utilities::installProtobufLogHandler();
}

LogCapture::~LogCapture()
{
    // Only the sink is taken away; the handler for the library's diagnostics stays installed.
    utilities::setLogSink(nullptr);
}

const std::vector<LogEntry>& LogCapture::entries() const
{
    return gEntries;
}

bool LogCapture::contains(int32_t level, const std::string& text) const
{
    for (const LogEntry& entry : gEntries)
        if (entry.level == level && entry.text.find(text) != std::string::npos)
            return true;
    return false;
}
} // namespace schematest
