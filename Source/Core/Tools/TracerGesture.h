#pragma once

#include "Math/Vector3.h"

namespace arch
{
class Storey;
}

namespace engine3D
{
class GUILocatedEvent;
}

namespace core
{
class ArchitectureSite;
class ElementEntity;

// What the drawing tools share about the gesture that draws and the place it
// draws in.
class TracerGesture
{
public:
    // The site's half extent: traced points stay within [-50, 50] on x and y.
    static constexpr float kSiteHalfExtent = 50.0f;

    // A gesture that carries mouse buttons without the left one is not for
    // drawing.
    static bool hasButtonsWithoutLeft(const engine3D::GUILocatedEvent& event);
    // The same, or a gesture of more than one touch point.
    static bool isDeclined(const engine3D::GUILocatedEvent& event);
    // Where the gesture's pixel meets the ground plane z = 0, x and y
    // clamped to the site; the origin without a scene manager.
    static math::Vector3<float> groundPoint(const engine3D::GUILocatedEvent& event);
    // The current site and the storey of its current storey node; null
    // when there is none.
    static ArchitectureSite* currentSite();
    static arch::Storey* currentStorey();
    // The selection tool's selection becomes the entity alone (nothing when
    // entity is null).
    static void selectAlone(ElementEntity* entity);
    // Sends an analytics event without parameters.
    static void logAnalyticsEvent(const char* event);
};
} // namespace core
