#include "Architecture/FiniteNumbersRepair.h"

#include "Architecture/architecture.pb.h"
#include "Utilities/Log.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace arch
{
namespace
{
using google::protobuf::FieldDescriptor;
using google::protobuf::Message;
using google::protobuf::Reflection;

bool isMetaData(const FieldDescriptor* field)
{
    return field->message_type() && field->message_type()->full_name() == "proto.arch.MetaData";
}

// Every float and double set in the message and its sub-messages is finite.
bool allFinite(const Message& message)
{
    const Reflection* reflection = message.GetReflection();
    std::vector<const FieldDescriptor*> fields;
    reflection->ListFields(message, &fields);
    for (const FieldDescriptor* field : fields)
    {
        const int count = field->is_repeated() ? reflection->FieldSize(message, field) : 1;
        for (int i = 0; i < count; ++i)
        {
            const bool repeated = field->is_repeated();
            switch (field->cpp_type())
            {
            case FieldDescriptor::CPPTYPE_FLOAT:
                if (!std::isfinite(repeated ? reflection->GetRepeatedFloat(message, field, i)
                                            : reflection->GetFloat(message, field)))
                    return false;
                break;
            case FieldDescriptor::CPPTYPE_DOUBLE:
                if (!std::isfinite(repeated ? reflection->GetRepeatedDouble(message, field, i)
                                            : reflection->GetDouble(message, field)))
                    return false;
                break;
            case FieldDescriptor::CPPTYPE_MESSAGE:
                if (isMetaData(field))
                    break;
                if (!allFinite(repeated ? reflection->GetRepeatedMessage(message, field, i)
                                        : reflection->GetMessage(message, field)))
                    return false;
                break;
            default:
                break;
            }
        }
    }
    return true;
}

bool isTransform(const Message& message)
{
    const std::string& name = message.GetDescriptor()->full_name();
    return name == "proto.math.Transform3f" || name == "proto.math.Transform2f";
}

// A part of a transform (position, orientation or scale) holding values that
// are not finite takes the identity's there: 0 for a coordinate, 1 for a
// scale, no rotation for the whole orientation. The count of values replaced.
int resetTransformPart(Message& part, const std::string& partName)
{
    const Reflection* reflection = part.GetReflection();
    const google::protobuf::Descriptor* descriptor = part.GetDescriptor();
    const bool orientation = partName == "orientation";
    int replaced = 0;
    for (int i = 0; i < descriptor->field_count(); ++i)
    {
        const FieldDescriptor* field = descriptor->field(i);
        const bool isFloat = field->cpp_type() == FieldDescriptor::CPPTYPE_FLOAT;
        if (!isFloat && field->cpp_type() != FieldDescriptor::CPPTYPE_DOUBLE)
            continue;
        const double current = isFloat ? reflection->GetFloat(part, field) : reflection->GetDouble(part, field);
        if (!orientation && std::isfinite(current))
            continue;
        float value = 0.0f;
        if (partName == "scale" || (orientation && (field->name() == "w" || field->name() == "c")))
            value = 1.0f;
        if (isFloat)
            reflection->SetFloat(&part, field, value);
        else
            reflection->SetDouble(&part, field, value);
        replaced += orientation ? 0 : 1;
    }
    return orientation ? 1 : replaced;
}

// Repairs every value of the message that is not finite, as the class
// tells; the count of values repaired.
int repairValues(Message& message, float defaultHeight, float defaultThickness)
{
    const Reflection* reflection = message.GetReflection();
    const bool side = message.GetDescriptor()->full_name() == "proto.arch.NodeAnchorSide";
    const bool transform = isTransform(message);
    std::vector<const FieldDescriptor*> fields;
    reflection->ListFields(message, &fields);
    int repaired = 0;
    for (const FieldDescriptor* field : fields)
    {
        if (field->cpp_type() == FieldDescriptor::CPPTYPE_MESSAGE)
        {
            if (isMetaData(field))
                continue;
            if (field->is_repeated())
            {
                for (int i = 0; i < reflection->FieldSize(message, field); ++i)
                    repaired += repairValues(*reflection->MutableRepeatedMessage(&message, field, i), defaultHeight,
                                             defaultThickness);
            }
            else if (transform)
            {
                if (!allFinite(reflection->GetMessage(message, field)))
                    repaired += resetTransformPart(*reflection->MutableMessage(&message, field), field->name());
            }
            else
            {
                repaired += repairValues(*reflection->MutableMessage(&message, field), defaultHeight,
                                         defaultThickness);
            }
            continue;
        }
        const bool isFloat = field->cpp_type() == FieldDescriptor::CPPTYPE_FLOAT;
        if (!isFloat && field->cpp_type() != FieldDescriptor::CPPTYPE_DOUBLE)
            continue;
        if (field->is_repeated())
        {
            for (int i = 0; i < reflection->FieldSize(message, field); ++i)
            {
                const double value = isFloat ? reflection->GetRepeatedFloat(message, field, i)
                                             : reflection->GetRepeatedDouble(message, field, i);
                if (std::isfinite(value))
                    continue;
                ++repaired;
                if (isFloat)
                    reflection->SetRepeatedFloat(&message, field, i, 0.0f);
                else
                    reflection->SetRepeatedDouble(&message, field, i, 0.0);
            }
            continue;
        }
        const double value = isFloat ? reflection->GetFloat(message, field) : reflection->GetDouble(message, field);
        if (std::isfinite(value))
            continue;
        ++repaired;
        float replacement = 0.0f;
        if (side && field->name() == "height")
            replacement = defaultHeight;
        else if (side && field->name() == "thickness")
            replacement = defaultThickness;
        else if (!field->is_required())
        {
            reflection->ClearField(&message, field);
            continue;
        }
        if (isFloat)
            reflection->SetFloat(&message, field, replacement);
        else
            reflection->SetDouble(&message, field, replacement);
    }
    return repaired;
}

template <typename Entry>
uint32_t idOf(const Entry& entry)
{
    return entry.super().super().id().value();
}

uint32_t idOf(const proto::arch::Room& entry)
{
    return entry.super().super().super().id().value();
}

// Removes the entries `drop` answers true for, keeping the others in order.
template <typename Entry, typename Drop>
void dropEntries(google::protobuf::RepeatedPtrField<Entry>& entries, Drop drop)
{
    int kept = 0;
    for (int i = 0; i < entries.size(); ++i)
    {
        if (drop(entries.Get(i)))
            continue;
        if (kept != i)
            entries.SwapElements(kept, i);
        ++kept;
    }
    entries.DeleteSubrange(kept, entries.size() - kept);
}

// The node ids of a list or a control point, in both forms, without those gone.
template <typename Entry>
void forgetIds(Entry& entry, const std::set<uint32_t>& gone)
{
    dropEntries(*entry.mutable_node_ids(), [&gone](const proto::arch::Id& id) { return gone.count(id.value()) != 0; });
    google::protobuf::RepeatedField<uint32_t>& older = *entry.mutable_deprecated_node_ids();
    older.erase(std::remove_if(older.begin(), older.end(), [&gone](uint32_t id) { return gone.count(id) != 0; }),
                older.end());
}

void logDropped(const char* kind, uint32_t id, const char* what)
{
    utilities::log(eLogLevelError, __FILE__, __LINE__, "%s %u holds %s that is not a finite number: dropped", kind,
                   id, what);
}

// Repairs each entry in place, one ERROR line for each entry repaired.
template <typename Entry>
void repairEntries(const char* kind, google::protobuf::RepeatedPtrField<Entry>& entries, float defaultHeight,
                   float defaultThickness)
{
    for (Entry& entry : entries)
    {
        const int repaired = repairValues(entry, defaultHeight, defaultThickness);
        if (repaired != 0)
            utilities::log(eLogLevelError, __FILE__, __LINE__,
                           "%s %u holds %d values that are not finite numbers: repaired", kind, idOf(entry),
                           repaired);
    }
}

// Drops the entries holding a value that is not finite.
template <typename Entry>
void dropNonFinite(const char* kind, google::protobuf::RepeatedPtrField<Entry>& entries)
{
    dropEntries(entries, [kind](const Entry& entry) {
        if (allFinite(entry))
            return false;
        logDropped(kind, idOf(entry), "a value");
        return true;
    });
}
} // namespace

bool FiniteNumbersRepair::repair(const proto::arch::Storey& message, float defaultHeight, float defaultThickness,
                                 proto::arch::Storey& repaired)
{
    if (allFinite(message))
        return false;
    repaired = message;
    if (!std::isfinite(defaultHeight))
        defaultHeight = 0.0f;
    if (!std::isfinite(defaultThickness))
        defaultThickness = 0.0f;

    std::set<uint32_t> goneNodes;
    dropEntries(*repaired.mutable_nodes(), [&goneNodes](const proto::arch::Node& node) {
        if (allFinite(node.position()))
            return false;
        logDropped("Node", idOf(node), "a position");
        goneNodes.insert(idOf(node));
        return true;
    });
    for (proto::arch::NodeList& list : *repaired.mutable_node_lists())
        forgetIds(list, goneNodes);
    for (proto::arch::ControlPoint& point : *repaired.mutable_control_points())
        forgetIds(point, goneNodes);

    dropNonFinite("Wire", *repaired.mutable_wires());
    dropNonFinite("Comment", *repaired.mutable_comments());
    dropNonFinite("Plan", *repaired.mutable_plans());
    // A record places its object against the element it names: one that is
    // not finite cannot be repaired, and the object keeps its transform.
    for (proto::arch::Object& object : *repaired.mutable_objects())
    {
        const int before = object.constraints2_size();
        dropEntries(*object.mutable_constraints2(),
                    [](const proto::arch::ObjectConstraint2& record) { return !allFinite(record); });
        if (object.has_constraint() && !allFinite(object.constraint()))
            object.clear_constraint();
        if (object.constraints2_size() != before)
            utilities::log(eLogLevelError, __FILE__, __LINE__,
                           "Object %u: %d records holding values that are not finite numbers dropped",
                           idOf(object), before - object.constraints2_size());
    }

    repairEntries("Node", *repaired.mutable_nodes(), defaultHeight, defaultThickness);
    repairEntries("Node list", *repaired.mutable_node_lists(), defaultHeight, defaultThickness);
    repairEntries("Control point", *repaired.mutable_control_points(), defaultHeight, defaultThickness);
    repairEntries("Room", *repaired.mutable_rooms(), defaultHeight, defaultThickness);
    repairEntries("Object", *repaired.mutable_objects(), defaultHeight, defaultThickness);
    // The storey's own deprecated values.
    const Reflection* reflection = repaired.GetReflection();
    const google::protobuf::Descriptor* descriptor = repaired.GetDescriptor();
    for (int i = 0; i < descriptor->field_count(); ++i)
    {
        const FieldDescriptor* field = descriptor->field(i);
        if (field->cpp_type() == FieldDescriptor::CPPTYPE_FLOAT && reflection->HasField(repaired, field) &&
            !std::isfinite(reflection->GetFloat(repaired, field)))
        {
            utilities::log(eLogLevelError, __FILE__, __LINE__, "Storey: %s is not a finite number: ignored",
                           field->name().c_str());
            reflection->ClearField(&repaired, field);
        }
    }
    return true;
}
} // namespace arch
