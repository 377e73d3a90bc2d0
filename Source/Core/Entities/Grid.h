#pragma once

#include "Core/Entities/Entity.h"
#include "Math/Polygon.h"
#include "Math/Vector2.h"
#include "Math/Vector3.h"
#include "Utilities/Property.h"

#include <array>
#include <cstdint>
#include <vector>

namespace core
{
class ArchitectureSite;

// The measuring grid of the scene. In the plan it draws four families of
// lines over the visible part of the view, from the 1000 m family (the axes
// through the origin) to the finest family the zoom allows, in metric or
// imperial steps as the unit setting says. In the 3D view of a level other
// than the ground level it draws the outline of that level's floor at the
// level's altitude instead. It also snaps points to the finest step shown.
//
// The scene manager owns the one grid and calls its per-frame update; all
// geometry follows lazily from observable properties there.
class Grid : public Entity
{
public:
    // The part of the plan the lines cover.
    struct PlanView
    {
        // The plan camera (not a move or a passage) shows the view.
        bool planCamera = false;
        float centreX = 0.0f;
        float centreY = 0.0f;
        float width = 0.0f;
        float height = 0.0f;
        // The larger of width and height.
        float extentMax = 0.0f;
    };
    static constexpr size_t kLevelCount = 4;
    using Levels = std::array<float, kLevelCount>;

    Grid();
    ~Grid() override;
    Grid(const Grid&) = delete;
    Grid& operator=(const Grid&) = delete;

    void updateApplicationEditionModeState(EEditionModeState state, float dt, int flags) override;

    // The spacing of the finest family; 0 until the first plan rebuild.
    float getStep() const { return mLevels.back(); }
    const Levels& levels() const { return mLevels; }
    bool isSnapEnabled() const;
    // The nearest multiple of the step on each axis, halves going up. The
    // point comes back unchanged with snapping off or while no step is known
    // (dividing by a zero step would give NaN coordinates).
    math::Vector2<float> snapPoint(const math::Vector2<float>& point) const;
    // Snaps every point and keeps the first one whose snapped position is
    // closest to it: writes that position and the point. An empty list
    // leaves both outputs unchanged.
    void snapNearest(const std::vector<math::Vector2<float>>& points, math::Vector2<float>& snapped,
                     math::Vector2<float>& chosen) const;

    // The line spacings of the four families for the larger view extent in
    // metres, coarsest first.
    static Levels chooseLevels(float extentMax, bool metric);
    // The lines of one family at the spacing over the rectangle, reaching
    // one spacing beyond it on each side: vertical lines first, then
    // horizontal ones, two vertices per line at z = -10.
    static void appendLines(float xmin, float xmax, float ymin, float ymax, float step,
                            std::vector<math::Vector3<float>>& vertices);

    SubEntity* levelSubEntity(size_t index) const { return mLevelSubEntities[index]; }
    SubEntity* contourSubEntity() const { return mContourSubEntity; }

    uint32_t visibleDirtyBinding();
    uint32_t subEntity2DDirtyBinding();
    math::MultiPolygon2 floorWithoutSelectionMultiPolygonsBinding();
    uint32_t subEntity3DDirtyBinding();
    uint32_t renderingStateDirtyBinding();

protected:
    // The view shown by the camera manager, read with dependency recording.
    virtual PlanView planView() const;

private:
    void rebuildLines();
    void rebuildContour(const ArchitectureSite& site);

    Levels mLevels{};
    std::array<SubEntity*, kLevelCount> mLevelSubEntities{};
    SubEntity* mContourSubEntity = nullptr;

public:
    utilities::Property<uint32_t, Grid, &Grid::visibleDirtyBinding, &Grid::emptySlot> visibleDirty{this};
    utilities::Property<uint32_t, Grid, &Grid::subEntity2DDirtyBinding, &Grid::emptySlot> subEntity2DDirty{this};
    utilities::Property<math::MultiPolygon2, Grid, &Grid::floorWithoutSelectionMultiPolygonsBinding, &Grid::emptySlot>
        floorWithoutSelectionMultiPolygons{this};
    utilities::Property<uint32_t, Grid, &Grid::subEntity3DDirtyBinding, &Grid::emptySlot> subEntity3DDirty{this};
    utilities::Property<uint32_t, Grid, &Grid::renderingStateDirtyBinding, &Grid::emptySlot> renderingStateDirty{
        this};
};
} // namespace core
