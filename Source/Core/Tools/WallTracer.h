#pragma once

#include "Architecture/Id.h"
#include "Core/Tools/Tool.h"
#include "Core/Tools/TracerGesture.h"
#include "Math/Vector3.h"

#include <memory>

namespace arch
{
class NodeList;
class Storey;
} // namespace arch

namespace utilities
{
class UndoCommandGroup;
}

namespace core
{
class MergeSolver;

// Draws one free wall per drag with the left button or one finger: the
// press point is the start (snapped onto the x and y of nearby control
// points), the wall follows the pointer and its ends snap and merge with the
// storey's walls. The whole drawing is one command group; the preview is the
// real wall, rebuilt at every move inside a merge-solver frame. A wall that
// leaves an element invalid, or a drag too short to draw one, leaves nothing
// at all. A wall that closes a ring of free walls gets a room in the same
// group. The selection tool takes over after a drag or a tap.
class WallTracer : public Tool
{
public:
    // forTerrain is kept for the terrain variant of the tool; the tool
    // manager builds the wall tracer with 0.
    explicit WallTracer(int forTerrain = 0);
    // Cancels a drawing under way.
    ~WallTracer() override;
    WallTracer(const WallTracer&) = delete;
    WallTracer& operator=(const WallTracer&) = delete;

    // Takes back the drawing under way: the solver closes (no snap line stays
    // raised), the group is cancelled and the storey's validity frame ends.
    void finish() override;
    bool tapped(engine3D::GUIGestureEvent* event) override;
    bool panBegan(engine3D::GUILocatedEvent* event) override;
    bool panUpdated(engine3D::GUILocatedEvent* event) override;
    bool panEnded(engine3D::GUILocatedEvent* event) override;

    // Rebuilds the preview wall from the start to the pointer.
    bool update(engine3D::GUILocatedEvent* event);

    // The drag's steps in plan coordinates, as the gestures take them once
    // their pixels are placed: a drawing opened with its start (taken as
    // given, no snap), the preview rebuilt to an end (merged and validated),
    // and the release, which gives the wall its room or cancels it. Whether
    // each step ran; complete() whether the wall was kept.
    bool beginAt(const math::Vector3<float>& start);
    bool drawTo(const math::Vector3<float>& end);
    bool complete();
    // One free wall from start to end, recorded in the open group; null when
    // nothing could be recorded.
    arch::NodeList* createFreeWall(const math::Vector3<float>& start, const math::Vector3<float>& end, float height,
                                   float thickness);

    const math::Vector3<float>& startPoint() const { return mStartPoint; }
    // The node list of the wall being drawn; the null id when there is none.
    arch::Id nodeListId() const { return mNodeListId; }
    bool isDrawing() const { return mCommandGroup != nullptr; }

private:
    // The drawing's command group, merge-solver frame and validity frame on
    // the current storey, after the one under way is dropped.
    bool openDrawing();

    int mForTerrain = 0;
    math::Vector3<float> mStartPoint{0.0f, 0.0f, 0.0f};
    math::Vector3<float> mGrabOffset{0.0f, 0.0f, 0.0f};
    arch::Id mNodeListId;
    utilities::UndoCommandGroup* mCommandGroup = nullptr;
    std::unique_ptr<MergeSolver> mMergeSolver;
    TraceFrame mFrame;
};
} // namespace core
