#pragma once

#include "Math/Vector2.h"
#include "Math/Vector3.h"

#include <cstdint>

namespace arch
{
class Node;
class Storey;
} // namespace arch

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

    // A drag draws once it is longer than 1.5 snap distances at its start and
    // than 0.2 m, whatever the snap distance.
    static bool isLongEnough(float length, float snapDistance);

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

    // Where the pointer went down for a recognised gesture, which is about
    // one movement threshold before where the pan was recognised; the
    // event's own position for any other event.
    static math::Vector2<int32_t> pressPixel(const engine3D::GUILocatedEvent& event);
    // x and y clamped to the site, z raised to 0 when negative.
    static math::Vector3<float> clampToSite(const math::Vector3<float>& point);
    // The start of a trace drawn from the pixel: the nearest surface of the
    // storey under it (clamped to the site), x and y snapped onto the x and
    // y of the storey's control points within the snap distance.
    static math::Vector3<float> snappedTraceStart(arch::Storey& storey, const math::Vector2<int32_t>& pixel);
    // Where the pixel's ray meets the horizontal plane at the altitude; the
    // origin without a scene manager.
    static math::Vector3<float> pointAtAltitude(const math::Vector2<int32_t>& pixel, float altitude);
    // The default wall height and thickness of the storey's architecture
    // (3 m and 0.2 m without one).
    static float defaultWallHeight(const arch::Storey& storey);
    static float defaultWallThickness(const arch::Storey& storey);
    // The altitude of a list drawn from start: the current storey's in the
    // 2D edition mode, the start's own otherwise.
    static float traceAltitude(const math::Vector3<float>& start);
    // Gives the node's anchor (0 previous, 1 next) the wall height on both
    // sides, the thickness (half per side), the terrain flag on both sides
    // and the visibility, through the undoable setters.
    static void setUpAnchor(arch::Node& node, int anchor, float height, float thickness, bool forTerrain,
                            bool visible);
};

// The storey a drag edits, with its validity frame open and the camera's
// edge-pan hold raised for as long as the drag lasts.
class TraceFrame
{
public:
    // Opens the frame on the storey (a frame still open ends first).
    void begin(arch::Storey& storey);
    // The storey while it is still the current one; null when the frame is
    // closed or the site changed under the drag.
    arch::Storey* storey() const;
    // Ends the storey's validity frame and drops the hold; nothing when
    // closed.
    void end();
    bool isOpen() const { return mStorey != nullptr; }

private:
    arch::Storey* mStorey = nullptr;
};
} // namespace core
