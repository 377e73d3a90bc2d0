#pragma once

#include "Architecture/Id.h"
#include "Core/Tools/ElementTool.h"
#include "Math/Ring2.h"
#include "Math/Vector2.h"
#include "Math/Vector3.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace arch
{
class ControlPoint;
class NodeList;
class Storey;
class Structure;
} // namespace arch

namespace utilities
{
class UndoCommandGroup;
}

namespace core
{
class ISelectionTool;
class MergeSolver;

// Moves selected walls and rooms with their node lists and control points.
// In the plan every pointer position becomes one frame of a merge solver:
// the structures are shown at the latest position, snapped, merged and
// validated. In the 3D view a drag of whole structures can also lift them
// onto the ground, a room's floor or the top of a room's top slab, and stops
// them at (then slides them along) rooms they would run into. A drag that
// ends with elements invalid that were valid at its start is undone whole.
class TranslateStructureTool : public ElementTool
{
public:
    // The moved geometry of a whole-structure drag: room contours as
    // polygons, the segments of roomless node lists; each with its vertical
    // extent.
    struct MovedPolygon
    {
        math::Ring2<float> ring;
        float altitude = 0.0f;
        float height = 0.0f;
    };
    struct MovedSegment
    {
        math::Vector2<float> a;
        math::Vector2<float> b;
        float altitude = 0.0f;
        float height = 0.0f;
    };
    struct MovedGeometry
    {
        std::vector<MovedPolygon> polygons;
        std::vector<MovedSegment> segments;
    };
    // Which node lists may stop the moved geometry.
    using ObstacleFilter = std::function<bool(const arch::NodeList*)>;

    // The control points move; the node lists of the structures (each once)
    // are the moved node lists. The owner's pressed entity tells which grip
    // started the drag.
    TranslateStructureTool(ISelectionTool* owner, const std::vector<arch::ControlPoint*>& controlPoints,
                           const std::vector<arch::Structure*>& structures);
    // Leaves the command group as it stands.
    ~TranslateStructureTool() override;
    TranslateStructureTool(const TranslateStructureTool&) = delete;
    TranslateStructureTool& operator=(const TranslateStructureTool&) = delete;

    // Cancels this tool's own command group when one is open; nothing before
    // begin or after end.
    void finish() override;
    // Opens the drag's command group inside the one open now; always true.
    bool begin(const math::Vector3<float>& point, const math::Vector2<int32_t>& position) override;
    // Rebuilds the move for the pointer position; only the position is used.
    bool move(const math::Vector3<float>& point, const math::Vector2<int32_t>& position) override;
    // True when the move is kept, false when it was undone.
    bool end(const math::Vector3<float>& point) override;

    // Whether the current drag lifts whole structures in 3D: never in the 2D
    // mode; always from the move grip; from a wall translate grip only when
    // the moved control points are all those of the moved node lists.
    bool isWhole3DMove() const;

    // The correction that keeps the geometry, displaced by d since the last
    // accepted place, out of the obstacles: bisection back to the first
    // touch, then a slide along the obstacle's edges.
    math::Vector2<float> resolveCollisions(const MovedGeometry& geometry, const math::Vector2<float>& d,
                                           const ObstacleFilter& filter);
    // Whether the geometry shifted by e runs into an obstacle the filter
    // accepts; hits, when given, receives each obstacle hit once.
    bool collides(const MovedGeometry& geometry, const math::Vector2<float>& e, const ObstacleFilter& filter,
                  std::vector<arch::NodeList*>* hits);

    const std::vector<arch::Id>& controlPointIds() const { return mControlPointIds; }
    const std::vector<arch::Id>& nodeListIds() const { return mNodeListIds; }
    utilities::UndoCommandGroup* commandGroup() const { return mCommandGroup; }
    const math::Vector3<float>& translation() const { return mTranslation; }
    const math::Vector3<float>& grabOffset() const { return mGrabOffset; }
    // How many collision tests ran since the tool was made.
    uint64_t collisionTestCount() const { return mCollisionTests; }

private:
    struct MoveStart;
    arch::Storey* storey() const;
    std::vector<arch::NodeList*> movedNodeLists() const;
    // The horizontal translation and lift of the grabbed point for the pointer.
    math::Vector3<float> candidateTranslation(const math::Vector2<int32_t>& position, bool whole,
                                              const MoveStart& start);
    bool isSupported(const math::Vector3<float>& k, float surfaceAltitude, const MoveStart& start) const;
    // Whether the list's room carries a structure standing at the altitude:
    // on the top of its top slab when that is shown, else on its floor.
    static bool supportsAt(const arch::NodeList& list, float altitude);
    MovedGeometry gatherGeometry() const;
    void keepOpeningsOnStretchedWalls(const MoveStart& start);
    void keepRoomFurniture(const MoveStart& start);
    void createRoomIfClosed();
    // Ends (keep) or cancels the tool's own group when it is the innermost
    // open group.
    void closeOwnGroup(bool keep);

    ISelectionTool* mOwner;
    std::vector<arch::Id> mControlPointIds;
    std::vector<arch::Id> mNodeListIds;
    std::unique_ptr<MergeSolver> mMergeSolver;
    utilities::UndoCommandGroup* mCommandGroup = nullptr;
    math::Vector3<float> mStartPoint{0.0f, 0.0f, 0.0f};
    math::Vector3<float> mTranslation{0.0f, 0.0f, 0.0f};
    math::Vector3<float> mGrabOffset{0.0f, 0.0f, 0.0f};
    arch::Storey* mStorey = nullptr;
    // Objects already invalid at begin stay so at end.
    std::vector<arch::Id> mInvalidObjectsAtBegin;
    uint64_t mCollisionTests = 0;
};
} // namespace core
