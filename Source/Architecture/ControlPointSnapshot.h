#pragma once

#include "Architecture/ElementSnapshot.h"

namespace arch
{
class ControlPoint;

// What a control point is built from: its identity alone. Its nodes come
// back through their own commands.
struct ControlPointSnapshot : ElementSnapshot
{
    ControlPointSnapshot() : ElementSnapshot(eElementTypeControlPoint) {}
    explicit ControlPointSnapshot(const ControlPoint& controlPoint);
};
} // namespace arch
