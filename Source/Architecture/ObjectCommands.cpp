/*
 * Changes an object's constraints, metadata and transform through commands pushed to its
 * architecture. Most setters compare the new value with the current one, then hand both to a
 * shared helper, which wraps them in a command together with the member function that stores the
 * value. Constraints are converted to their shallow form first, and that form is what the commands
 * carry.
 */
#include "Architecture/Object.h"

#include "Architecture/Architecture.h"
#include "Architecture/SetPropertyCommand.h"
#include "Architecture/ShallowObjectConstraint.h"
#include "Architecture/ShallowObjectConstraint2.h"
#include "Utilities/Log.h"

namespace arch
{
namespace
{
// Pushes the change of one stored value of the object; the push applies it.
template <typename Value>
void pushChange(Object& object, void (Object::*setter)(Value), std::decay_t<Value> previous,
                std::decay_t<Value> next)
{
    // The command names the object by id, and the owner has to exist before anything is pushed.
    // Without one the object keeps its old value.
    Architecture* owner = object.architecture();
    if (!owner)
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "Object %d (%s) has no architecture: the change is lost",
                       static_cast<int>(object.getId().value()), object.typeName().c_str());
        return;
    }
    owner->pushCommand(
        new SetPropertyCommand<Object, Value>(object.getId(), setter, std::move(previous), std::move(next), owner));
}

std::vector<ShallowObjectConstraint2> shallowRecords(const std::vector<ObjectConstraint2>& records)
{
    std::vector<ShallowObjectConstraint2> shallow;
    shallow.reserve(records.size());
    for (const ObjectConstraint2& record : records)
        shallow.emplace_back(record);
    return shallow;
}
} // namespace

void Object::setConstraint(const ObjectConstraint& constraint)
{
    // This comparison tolerates differences up to 0.001 in position and altitude, so moving the
    // altitude from 1 to 1.0005 alone pushes no command. The shallow overload does its own
    // comparison.
    if (constraint == this->constraint())
        return;
    setConstraint(ShallowObjectConstraint(constraint));
}

void Object::setConstraint(const ShallowObjectConstraint& constraint)
{
    const ShallowObjectConstraint current(this->constraint());
    if (constraint == current)
        return;
    pushChange<const ShallowObjectConstraint&>(*this, &Object::setConstraintFromShallow, current, constraint);
}

void Object::setConstraints2(const std::vector<ObjectConstraint2>& constraints)
{
    setConstraints2(shallowRecords(constraints));
}

void Object::setConstraints2(const std::vector<ShallowObjectConstraint2>& constraints)
{
    std::vector<ShallowObjectConstraint2> current = shallowRecords(constraints2());
    if (constraints == current)
        return;
    pushChange<const std::vector<ShallowObjectConstraint2>&>(*this, &Object::setConstraints2FromShallow,
                                                             std::move(current), constraints);
}

void Object::setMetaData(const MetaData& metaData, bool skipIfEqual)
{
    // With skipIfEqual false a command is pushed even when nothing changes.
    if (skipIfEqual && metaData == this->metaData())
        return;
    pushChange<const MetaData&>(*this, &Object::setMetaDataWithoutCommand, this->metaData(), metaData);
}

void Object::clearMetaData()
{
    // Bypasses the command helper, so it pushes no command and needs no architecture.
    setMetaDataWithoutCommand(MetaData());
}

void Object::clearStoredMaterials()
{
    // The keys stay and only their values are emptied, all in one command. If they are already
    // empty, nothing is pushed.
    MetaData cleared = metaData();
    for (auto& entry : cleared)
        entry.second.clear();
    setMetaData(cleared, true);
}

void Object::setTransform(const math::Transform3& transform)
{
    // The world transform the object stands at now, so that undo brings it
    // back there.
    pushChange<const math::Transform3&>(*this, &Object::setTransformValue, this->transform(), transform);
}

void Object::setTransformWithConstraints(const math::Transform3& transform)
{
    if (constraints2().empty())
    {
        setTransform(transform);
        return;
    }
    // The records are edited in a copy, because the setter still needs the stored ones as the
    // previous value. The transform itself is not set here; the new placement is carried by the
    // records, and one command covers them all.
    std::vector<ObjectConstraint2> records = constraints2();
    for (ObjectConstraint2& record : records)
        record.setWorldTransform(mLocalBox, transform);
    setConstraints2(records);
}
} // namespace arch
