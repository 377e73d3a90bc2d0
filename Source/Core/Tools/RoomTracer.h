#pragma once

#include "Architecture/Id.h"
#include "Core/Tools/Tool.h"
#include "Core/Tools/TracerGesture.h"
#include "Math/Vector3.h"

#include <array>
#include <memory>

namespace arch
{
class Node;
class NodeList;
class Room;
class Storey;
} // namespace arch

namespace utilities
{
class UndoCommandGroup;
}

namespace core
{
class MergeSolver;

// Draws a rectangular room, or a rectangular terrain, by dragging from one
// corner to the opposite one. The rectangle is built once the drag is wider
// and taller than 0.5 m and than the default wall thickness, then resized at
// every move inside one command group; its corners snap and merge with the
// storey's control points and the rectangle stays axis-aligned. A valid
// result stays and counts the drawn indoor area towards the area trophies;
// an invalid one leaves nothing. The selection tool takes over afterwards.
class RoomTracer : public Tool
{
public:
    // terrain 1 draws terrains, 0 rooms.
    explicit RoomTracer(int terrain);
    // Cancels a drawing under way.
    ~RoomTracer() override;
    RoomTracer(const RoomTracer&) = delete;
    RoomTracer& operator=(const RoomTracer&) = delete;

    // Takes back the drawing under way: the solver closes (no snap line stays
    // raised), the group is cancelled and the storey's validity frame ends.
    void finish() override;
    bool tapped(engine3D::GUIGestureEvent* event) override;
    bool panBegan(engine3D::GUILocatedEvent* event) override;
    bool panUpdated(engine3D::GUILocatedEvent* event) override;
    bool panEnded(engine3D::GUILocatedEvent* event) override;

    // Builds the rectangle once the drag is large enough, then resizes it.
    bool update(engine3D::GUILocatedEvent* event);
    // The rectangle from start to end as a room, recorded in the open group;
    // its corner nodes go to nodes (c1 at start, c3 at end). Null when
    // nothing could be recorded.
    arch::Room* createRoom(const math::Vector3<float>& start, const math::Vector3<float>& end, float height,
                           float thickness, std::array<arch::Node*, 4>& nodes);

    bool isTerrainTracer() const { return mTerrain != 0; }
    // The contour of the rectangle being drawn; invalid until it exists.
    arch::Id nodeListId() const { return mNodeListId; }
    bool isDrawing() const { return mCommandGroup != nullptr; }

private:
    // The closed list of the four corners, recorded in the open group.
    arch::NodeList* createRoomNodes(arch::Storey& storey, const math::Vector3<float>& start,
                                    const math::Vector3<float>& end, float height, float thickness,
                                    std::array<arch::Node*, 4>& nodes);
    // Moves the corners after the pointer and squares the rectangle again
    // after each snap.
    void resize(arch::Storey& storey, const math::Vector3<float>& pointer);

    int mTerrain = 0;
    math::Vector3<float> mStartPoint{0.0f, 0.0f, 0.0f};
    math::Vector3<float> mGrabOffset{0.0f, 0.0f, 0.0f};
    arch::Id mNodeListId;
    std::unique_ptr<MergeSolver> mMergeSolver;
    utilities::UndoCommandGroup* mCommandGroup = nullptr;
    std::array<arch::Id, 4> mCornerNodeIds;
    float mIndoorAreaAtStart = 0.0f;
    TraceFrame mFrame;
};
} // namespace core
