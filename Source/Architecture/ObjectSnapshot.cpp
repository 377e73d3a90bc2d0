/*
 * Copies an object's state into a snapshot through its accessors, converting its constraint
 * records one by one and keeping their order.
 */
#include "Architecture/ObjectSnapshot.h"

#include "Architecture/Object.h"

namespace arch
{
ObjectSnapshot::ObjectSnapshot(const Object& object)
    : ElementSnapshot(object), transform(object.transform()), localBox(object.localBox()),
      constraintType(object.constraintType()), typeName(object.typeName()), constraint(object.constraint())
{
    for (const ObjectConstraint2& record : object.constraints2())
        constraints2.emplace_back(record);
}
} // namespace arch
