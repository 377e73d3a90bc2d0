/*
 * Copies a wire's two points next to the base element data.
 */
#include "Architecture/WireSnapshot.h"

#include "Architecture/Wire.h"

namespace arch
{
WireSnapshot::WireSnapshot(const Wire& wire)
    : ElementSnapshot(wire), startPoint(wire.getStartPoint()), endPoint(wire.getEndPoint())
{
}
} // namespace arch
