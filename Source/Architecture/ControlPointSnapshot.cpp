/*
 * Fills a snapshot from a live control point and sets its element type.
 */
#include "Architecture/ControlPointSnapshot.h"

#include "Architecture/ControlPoint.h"

namespace arch
{
ControlPointSnapshot::ControlPointSnapshot(const ControlPoint& controlPoint) : ElementSnapshot(controlPoint)
{
    type = eElementTypeControlPoint;
}
} // namespace arch
