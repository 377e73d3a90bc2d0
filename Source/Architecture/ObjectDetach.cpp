// An object's legacy record when the object that carries it goes.
#include "Architecture/Object.h"

namespace arch
{
namespace
{
// The record once the object is gone: recomputed from where the object
// stands when the object carried it, without the object as second support
// when it leaned on it; the record as it is otherwise.
ObjectConstraint recordWithout(const Object& self, const Object* gone)
{
    const ObjectConstraint& record = self.constraint();
    if (record.object == gone)
        return self.computeConstraintFromTransform(false, false, self.transform());
    ObjectConstraint kept = record;
    if (kept.secondaryObject == gone)
        kept.secondaryObject = nullptr;
    return kept;
}
} // namespace

void Object::detachFromObject(Object* object)
{
    if (object)
        setConstraint(recordWithout(*this, object));
}

void Object::detachFromObjectWithoutCommand(Object* object)
{
    if (!object)
        return;
    const ObjectConstraint record = recordWithout(*this, object);
    if (record != constraint())
        setConstraintWithoutCommand(record);
}
} // namespace arch
