#pragma once

#include "Architecture/ElementSnapshot.h"
#include "Math/Vector3.h"

namespace arch
{
class Wire;

// What a wire is built from: its two points.
struct WireSnapshot : ElementSnapshot
{
    math::Vector3<float> startPoint{0.0f, 0.0f, 0.0f};
    math::Vector3<float> endPoint{0.0f, 0.0f, 0.0f};

    WireSnapshot() : ElementSnapshot(eElementTypeWire) {}
    explicit WireSnapshot(const Wire& wire);
};
} // namespace arch
