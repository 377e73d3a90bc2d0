/*
 * Walks a storey message through protobuf reflection, so the checks reach nested float and double
 * fields without naming each one. A read-only pass (unusableIn) decides whether there is anything
 * to do, and the message is copied only then. On the copy, dropping comes first: nodes with a bad
 * position, the ids that named them, then wires, comments, plans and object records. What is left
 * is mended in place by repairValues. Both passes take their limits from limitOf, which goes by
 * field names, so renaming a message field can change the range it is held to. Unusable carries
 * the counts up the recursion to the log lines.
 */
#include "Architecture/FiniteNumbersRepair.h"

#include "Architecture/architecture.pb.h"
#include "Utilities/Log.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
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
    // message_type() is null for a field that is not a message, so it is tested before the name is
    // read.
    return field->message_type() && field->message_type()->full_name() == "proto.arch.MetaData";
}

bool endsWith(const std::string& text, const char* suffix)
{
    const size_t length = std::strlen(suffix);
    // The size test must come first: for "top" and "height" the subtraction 3 - 6 would wrap round
    // and compare would throw.
    return text.size() >= length && text.compare(text.size() - length, length, suffix) == 0;
}

// A message field whose numbers are coordinates: a place in the plan or in
// space (a transform's position is one).
bool holdsCoordinates(const FieldDescriptor* field)
{
    const std::string& name = field->name();
    // "position_from_center" needs its own test because it does not end with either suffix.
    return endsWith(name, "position") || endsWith(name, "_point") || name == "position_from_center";
}

// The largest magnitude a number of the field may take: thicknesses, heights
// and coordinates (altitudes included) are bounded, other numbers need only
// be finite.
double limitOf(const FieldDescriptor* field, bool coordinate)
{
    const std::string& name = field->name();
    // The name of the number itself wins over where it stands: a field ending in "height" inside a
    // coordinate message is held to 100, not 1000.
    if (endsWith(name, "thickness"))
        return FiniteNumbersRepair::kMaxThickness;
    if (endsWith(name, "height"))
        return FiniteNumbersRepair::kMaxHeight;
    if (coordinate || endsWith(name, "altitude"))
        return FiniteNumbersRepair::kMaxCoordinate;
    // No finite magnitude exceeds infinity, so with this limit count rejects a value only for not
    // being finite.
    return std::numeric_limits<double>::infinity();
}

// The numbers found unusable: not finite, or beyond their field's limit.
struct Unusable
{
    int notFinite = 0;
    int outOfRange = 0;

    bool any() const { return notFinite + outOfRange != 0; }
    int total() const { return notFinite + outOfRange; }
    void add(const Unusable& other)
    {
        notFinite += other.notFinite;
        outOfRange += other.outOfRange;
    }
    // Counts the value when unusable; true when it was.
    bool count(double value, double limit)
    {
        // The finite test has to precede the comparison: fabs(NaN) > limit is false, and so is
        // infinity > infinity, so both would pass as usable. A value equal to its limit is usable.
        if (!std::isfinite(value))
            ++notFinite;
        else if (std::fabs(value) > limit)
            ++outOfRange;
        else
            return false;
        return true;
    }
    // How a log line names the problem.
    const char* what() const
    {
        // With both counts at 0 this phrase comes back too, so callers ask for it after something
        // was counted.
        if (outOfRange == 0)
            return "that are not finite numbers";
        return notFinite == 0 ? "out of the model's range" : "that are not finite numbers or out of the model's range";
    }
    const char* whatOne() const
    {
        // An entry can hold both kinds; the non-finite one is then the one named.
        return notFinite != 0 ? "that is not a finite number" : "out of the model's range";
    }
};

double numberAt(const Message& message, const FieldDescriptor* field, int index)
{
    // The index matters for repeated fields alone; protobuf has separate accessors for the two and
    // rejects the wrong one. An unset singular field reads as its default. Widening a float to
    // double is exact, so the comparison with the limit loses nothing.
    const Reflection* reflection = message.GetReflection();
    const bool isFloat = field->cpp_type() == FieldDescriptor::CPPTYPE_FLOAT;
    if (field->is_repeated())
        return isFloat ? reflection->GetRepeatedFloat(message, field, index)
                       : reflection->GetRepeatedDouble(message, field, index);
    return isFloat ? reflection->GetFloat(message, field) : reflection->GetDouble(message, field);
}

bool isNumber(const FieldDescriptor* field)
{
    return field->cpp_type() == FieldDescriptor::CPPTYPE_FLOAT || field->cpp_type() == FieldDescriptor::CPPTYPE_DOUBLE;
}

// The unusable floats and doubles set in the message and its sub-messages;
// coordinate tells that the message's own numbers are coordinates.
Unusable unusableIn(const Message& message, bool coordinate = false)
{
    const Reflection* reflection = message.GetReflection();
    std::vector<const FieldDescriptor*> fields;
    // ListFields yields the fields that are set, and repeated ones that are not empty, so an
    // absent number is not judged by its default.
    reflection->ListFields(message, &fields);
    Unusable found;
    for (const FieldDescriptor* field : fields)
    {
        // A singular field passes through the loop once, with an index that goes unused.
        const int count = field->is_repeated() ? reflection->FieldSize(message, field) : 1;
        for (int i = 0; i < count; ++i)
        {
            // The coordinate mark is inherited: below a field that holds coordinates, nested
            // numbers are coordinates as well, whatever their own names. An x of 1500 under
            // "position" therefore counts as out of range, while the same x elsewhere has no
            // bound.
            if (isNumber(field))
                found.count(numberAt(message, field, i), limitOf(field, coordinate));
            else if (field->cpp_type() == FieldDescriptor::CPPTYPE_MESSAGE && !isMetaData(field))
                found.add(unusableIn(field->is_repeated() ? reflection->GetRepeatedMessage(message, field, i)
                                                          : reflection->GetMessage(message, field),
                                     coordinate || holdsCoordinates(field)));
        }
    }
    return found;
}

bool usable(const Message& message, bool coordinate = false)
{
    return !unusableIn(message, coordinate).any();
}

bool isTransform(const Message& message)
{
    const std::string& name = message.GetDescriptor()->full_name();
    return name == "proto.math.Transform3f" || name == "proto.math.Transform2f";
}

// A part of a transform (position, orientation or scale) holding unusable
// values takes the identity's there: 0 for a coordinate, 1 for a scale, no
// rotation for the whole orientation (counted as one value).
Unusable resetTransformPart(Message& part, const FieldDescriptor* partField)
{
    const Reflection* reflection = part.GetReflection();
    const google::protobuf::Descriptor* descriptor = part.GetDescriptor();
    const std::string& partName = partField->name();
    const bool orientation = partName == "orientation";
    const bool coordinate = holdsCoordinates(partField);
    Unusable replaced;
    // Goes over the descriptor and not ListFields, because an orientation must have each of its
    // numbers written, including those that were not set.
    for (int i = 0; i < descriptor->field_count(); ++i)
    {
        const FieldDescriptor* field = descriptor->field(i);
        if (!isNumber(field))
            continue;
        // For a position or a scale, usable numbers stay as they are: (5, NaN, 2) becomes (5, 0,
        // 2). For an orientation the short circuit skips the count and each number is overwritten,
        // since one replaced component among the old ones would give a different rotation.
        if (!orientation && !replaced.count(numberAt(part, field, 0), limitOf(field, coordinate)))
            continue;
        float value = 0.0f;
        if (partName == "scale" || (orientation && (field->name() == "w" || field->name() == "c")))
            value = 1.0f;
        if (field->cpp_type() == FieldDescriptor::CPPTYPE_FLOAT)
            reflection->SetFloat(&part, field, value);
        else
            reflection->SetDouble(&part, field, value);
    }
    // Set by hand, because the loop counts nothing for an orientation.
    if (orientation)
        replaced.notFinite = 1;
    return replaced;
}

// Repairs every unusable value of the message, as the class tells; the
// values repaired.
Unusable repairValues(Message& message, float defaultHeight, float defaultThickness, bool coordinate = false)
{
    const Reflection* reflection = message.GetReflection();
    // In this message a bad height or thickness takes the caller's default instead of being
    // cleared.
    const bool side = message.GetDescriptor()->full_name() == "proto.arch.NodeAnchorSide";
    const bool transform = isTransform(message);
    std::vector<const FieldDescriptor*> fields;
    // The list is a separate copy of field pointers, so clearing fields inside the loop does not
    // disturb the iteration.
    reflection->ListFields(message, &fields);
    Unusable repaired;
    for (const FieldDescriptor* field : fields)
    {
        if (field->cpp_type() == FieldDescriptor::CPPTYPE_MESSAGE)
        {
            // Skipped here as in unusableIn; the two must agree, or a storey judged usable could
            // hold values this pass would change.
            if (isMetaData(field))
                continue;
            const bool inner = coordinate || holdsCoordinates(field);
            if (field->is_repeated())
            {
                for (int i = 0; i < reflection->FieldSize(message, field); ++i)
                    repaired.add(repairValues(*reflection->MutableRepeatedMessage(&message, field, i), defaultHeight,
                                              defaultThickness, inner));
            }
            else if (transform)
            {
                // A transform's part does not go through the general repair, which would clear an
                // optional scale to the message default instead of setting it to 1.
                if (!usable(reflection->GetMessage(message, field), inner))
                    repaired.add(resetTransformPart(*reflection->MutableMessage(&message, field), field));
            }
            else
            {
                repaired.add(repairValues(*reflection->MutableMessage(&message, field), defaultHeight,
                                          defaultThickness, inner));
            }
            continue;
        }
        if (!isNumber(field))
            continue;
        const bool isFloat = field->cpp_type() == FieldDescriptor::CPPTYPE_FLOAT;
        const double limit = limitOf(field, coordinate);
        if (field->is_repeated())
        {
            for (int i = 0; i < reflection->FieldSize(message, field); ++i)
            {
                // count does two jobs here: it tests the value and adds it to the tally.
                if (!repaired.count(numberAt(message, field, i), limit))
                    continue;
                // An element of a repeated field cannot be cleared alone, and removing it would
                // shift those after it. Zero keeps the positions: [1, NaN, 3] becomes [1, 0, 3].
                if (isFloat)
                    reflection->SetRepeatedFloat(&message, field, i, 0.0f);
                else
                    reflection->SetRepeatedDouble(&message, field, i, 0.0);
            }
            continue;
        }
        if (!repaired.count(numberAt(message, field, 0), limit))
            continue;
        float replacement = 0.0f;
        if (side && field->name() == "height")
            replacement = defaultHeight;
        else if (side && field->name() == "thickness")
            replacement = defaultThickness;
        else if (!field->is_required())
        {
            // A cleared optional field reads as absent. A required field cannot be cleared, as the
            // message would then be incomplete, so it falls through and is set to 0.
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
    // Reading through absent sub-messages yields protobuf's default instances, so an entry without
    // an id still gives a number for the log.
    return entry.super().super().id().value();
}

// A room keeps its id one level deeper. This overload is not a template and so is preferred for a
// Room, which lets repairEntries treat rooms like the other kinds.
uint32_t idOf(const proto::arch::Room& entry)
{
    return entry.super().super().super().id().value();
}

// Removes the entries `drop` answers true for, keeping the others in order.
template <typename Entry, typename Drop>
void dropEntries(google::protobuf::RepeatedPtrField<Entry>& entries, Drop drop)
{
    // `kept` is both the number of survivors and the slot for the next one. With A B C D and B
    // dropped, C swaps into slot 1 and D into slot 2, which leaves B in slot 3 for the final
    // deletion. Swaps touch only slots already visited, so drop sees each entry exactly once, in
    // the original order, and may log or collect ids.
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
    // Both forms have to be cleaned, or a reader of either would still meet the id of a dropped
    // node.
    dropEntries(*entry.mutable_node_ids(), [&gone](const proto::arch::Id& id) { return gone.count(id.value()) != 0; });
    google::protobuf::RepeatedField<uint32_t>& older = *entry.mutable_deprecated_node_ids();
    older.erase(std::remove_if(older.begin(), older.end(), [&gone](uint32_t id) { return gone.count(id) != 0; }),
                older.end());
}

void logDropped(const char* kind, uint32_t id, const char* what, const Unusable& unusable)
{
    utilities::log(eLogLevelError, __FILE__, __LINE__, "%s %u holds %s %s: dropped", kind, id, what,
                   unusable.whatOne());
}

// Repairs each entry in place, one ERROR line for each entry repaired.
template <typename Entry>
void repairEntries(const char* kind, google::protobuf::RepeatedPtrField<Entry>& entries, float defaultHeight,
                   float defaultThickness)
{
    for (Entry& entry : entries)
    {
        const Unusable repaired = repairValues(entry, defaultHeight, defaultThickness);
        if (repaired.any())
            utilities::log(eLogLevelError, __FILE__, __LINE__, "%s %u holds %d values %s: repaired", kind,
                           idOf(entry), repaired.total(), repaired.what());
    }
}

// Drops the entries holding an unusable value.
template <typename Entry>
void dropUnusable(const char* kind, google::protobuf::RepeatedPtrField<Entry>& entries)
{
    dropEntries(entries, [kind](const Entry& entry) {
        // One bad value is enough to lose the whole entry; the count serves the wording of the log
        // line.
        const Unusable unusable = unusableIn(entry);
        if (!unusable.any())
            return false;
        logDropped(kind, idOf(entry), "a value", unusable);
        return true;
    });
}
} // namespace

bool FiniteNumbersRepair::usableHeight(float value)
{
    // The bound is inclusive and applies to the magnitude: -100 passes, 100.5 does not.
    return std::isfinite(value) && std::fabs(value) <= kMaxHeight;
}

bool FiniteNumbersRepair::usableThickness(float value)
{
    return std::isfinite(value) && std::fabs(value) <= kMaxThickness;
}

bool FiniteNumbersRepair::usableCoordinate(float value)
{
    return std::isfinite(value) && std::fabs(value) <= kMaxCoordinate;
}

bool FiniteNumbersRepair::usableTransform(const math::Transform3& t)
{
    // Rotation and scale have no range of their own, so a finite quaternion passes whatever its
    // length.
    const math::Quaternion& q = t.rotation;
    return usableCoordinate(t.position.x) && usableCoordinate(t.position.y) && usableCoordinate(t.position.z) &&
           std::isfinite(q.w) && std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) &&
           std::isfinite(t.scale.x) && std::isfinite(t.scale.y) && std::isfinite(t.scale.z);
}

bool FiniteNumbersRepair::repair(const proto::arch::Storey& message, float defaultHeight, float defaultThickness,
                                 proto::arch::Storey& repaired)
{
    // Nothing is copied or logged for a usable storey; the caller goes on with its own message.
    if (usable(message))
        return false;
    repaired = message;
    // The defaults are checked as well, since they are written into anchor sides and a NaN among
    // them would put back what is being removed.
    if (!usableHeight(defaultHeight))
        defaultHeight = 0.0f;
    if (!usableThickness(defaultThickness))
        defaultThickness = 0.0f;

    std::set<uint32_t> goneNodes;
    dropEntries(*repaired.mutable_nodes(), [&goneNodes](const proto::arch::Node& node) {
        // The position message is the starting point here, so the recursion has not passed a field
        // that marks it; without the explicit true, an x of 1500 would have no limit and the node
        // would stay.
        const Unusable unusable = unusableIn(node.position(), true);
        if (!unusable.any())
            return false;
        logDropped("Node", idOf(node), "a position", unusable);
        goneNodes.insert(idOf(node));
        return true;
    });
    // Runs after the node pass is finished, when goneNodes is complete.
    for (proto::arch::NodeList& list : *repaired.mutable_node_lists())
        forgetIds(list, goneNodes);
    for (proto::arch::ControlPoint& point : *repaired.mutable_control_points())
        forgetIds(point, goneNodes);

    dropUnusable("Wire", *repaired.mutable_wires());
    dropUnusable("Comment", *repaired.mutable_comments());
    dropUnusable("Plan", *repaired.mutable_plans());
    // A record places its object against the element it names: one that is
    // unusable cannot be repaired, and the object keeps its transform.
    for (proto::arch::Object& object : *repaired.mutable_objects())
    {
        // Records have to go before repairEntries reaches the objects: that would replace just the
        // bad number and leave a record placing its object by a made-up value.
        const int before = object.constraints2_size();
        Unusable dropped;
        dropEntries(*object.mutable_constraints2(), [&dropped](const proto::arch::ObjectConstraint2& record) {
            const Unusable unusable = unusableIn(record);
            dropped.add(unusable);
            return unusable.any();
        });
        if (object.has_constraint() && !usable(object.constraint()))
            object.clear_constraint();
        if (object.constraints2_size() != before)
            utilities::log(eLogLevelError, __FILE__, __LINE__, "Object %u: %d records holding values %s dropped",
                           idOf(object), before - object.constraints2_size(), dropped.what());
    }

    // These come last, so dropped entries are neither repaired nor logged a second time. The nodes
    // still here have usable positions, which leaves their other numbers to repair.
    repairEntries("Node", *repaired.mutable_nodes(), defaultHeight, defaultThickness);
    repairEntries("Node list", *repaired.mutable_node_lists(), defaultHeight, defaultThickness);
    repairEntries("Control point", *repaired.mutable_control_points(), defaultHeight, defaultThickness);
    repairEntries("Room", *repaired.mutable_rooms(), defaultHeight, defaultThickness);
    repairEntries("Object", *repaired.mutable_objects(), defaultHeight, defaultThickness);
    // The storey's own deprecated values.
    const Reflection* reflection = repaired.GetReflection();
    // Covers the storey's direct float fields and not its sub-messages. A set field whose name
    // ends in "height" and holds 250 exceeds 100, so it is cleared and reads as absent.
    const google::protobuf::Descriptor* descriptor = repaired.GetDescriptor();
    for (int i = 0; i < descriptor->field_count(); ++i)
    {
        const FieldDescriptor* field = descriptor->field(i);
        if (field->cpp_type() != FieldDescriptor::CPPTYPE_FLOAT || !reflection->HasField(repaired, field))
            continue;
        Unusable unusable;
        if (!unusable.count(reflection->GetFloat(repaired, field), limitOf(field, false)))
            continue;
        utilities::log(eLogLevelError, __FILE__, __LINE__, "Storey: %s is %s: ignored", field->name().c_str(),
                       unusable.notFinite != 0 ? "not a finite number" : "out of the model's range");
        reflection->ClearField(&repaired, field);
    }
    return true;
}
} // namespace arch
