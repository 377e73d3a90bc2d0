#pragma once

// What the scene entities share: the architecture scene's render layers, the
// model's altitude tolerance and the running application's state they read.

#include "Core/EEditionModeState.h"

#include <cstdint>

namespace engine3D
{
class Scene;
}

namespace core
{

// Render layers of the architecture scene: the plan's fills and strokes, the
// overlay drawn over everything (grips, selection, dimension lines), and the
// 3D faces.
constexpr uint16_t kPlanLayer = 8;
constexpr uint16_t kOverlayLayer = 64;
// The 3D layers of opaque and of transparent faces.
constexpr uint16_t kOpaqueLayer = 16;
constexpr uint16_t kTransparentLayer = 32;

// Altitudes closer than this (a millimetre) are one altitude.
constexpr float kAltitudeTolerance = 0.001f;

// Handles keep their size on screen: the camera's world scale at their spot
// is taken with this factor.
constexpr float kWorldScaleBase = 0.98f;

// The counter rule of the rebuild steps: 0 at the first evaluation, then one
// more each time.
template <typename Counter>
uint32_t nextCount(const Counter& counter)
{
    return counter.isNeverEvaluated() ? 0u : counter.cachedValue() + 1u;
}

// The running application's architecture scene; null while none exists.
engine3D::Scene* currentArchitectureScene();

// The running application's edition mode; the plan while none exists.
EEditionModeState currentEditionMode();

} // namespace core
