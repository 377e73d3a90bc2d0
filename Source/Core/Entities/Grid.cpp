/*
 * Draws the plan's grid lines at four spacings and, in 3D, the outline of the current storey's
 * floors, and snaps points to the grid step. The per-frame update reads four counter properties,
 * whose bindings set visibility, rebuild the lines or the contour, and recolour the materials. A
 * binding runs again when a property it read has changed, so the reads inside it decide when it is
 * refreshed. The floor polygons are a property of their own, which the contour merges into one
 * outline. Both kinds of geometry reach their parts through setLines.
 */
#include "Core/Entities/Grid.h"

#include "Architecture/Architecture.h"
#include "Architecture/NodeList.h"
#include "Architecture/StoreyDesc.h"
#include "Core/Application/Application.h"
#include "Core/Application/IArchitectureSiteManager.h"
#include "Core/Application/ISelectionModel.h"
#include "Core/Application/IThumbnailManager.h"
#include "Core/Camera/CameraManager.h"
#include "Core/Entities/EntityCommon.h"
#include "Core/Entities/EntityVertexData.h"
#include "Core/Entities/FootprintUnion.h"
#include "Core/Entities/SubEntity.h"
#include "Core/Settings/Settings.h"
#include "Core/SkinManager/SkinManager.h"
#include "Core/Sites/ArchitectureSite.h"
#include "Engine3D/Frustum.h"
#include "Engine3D/Material.h"
#include "Engine3D/Renderable.h"
#include "Engine3D/VertexData.h"
#include "Engine3D/VertexFormat.h"
#include "Math/Transform3.h"
#include "Utilities/Profiler.h"
#include "Utilities/VectorGrowth.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace core
{
namespace
{
constexpr uint16_t kLayerGrid = 0x04;
// The same bit as kOverlayLayer, so the contour is drawn with the overlay.
constexpr uint16_t kLayerOverlay = 0x40;
constexpr uint32_t kPositionsOnly = 0x2;
constexpr float kLineDepth = -10.0f;
// The lines of a non-plan camera cover this square around the origin.
constexpr float kDefaultViewSize = 100.0f;
constexpr float kContourAlpha = 0.3f;
// Indexed by level like the spacings, so coarser lines are thicker.
constexpr float kLineWidths[Grid::kLevelCount] = {2.5f, 2.0f, 1.5f, 1.0f};
constexpr float kContourLineWidth = 3.0f;
// These are also the part names and must differ, since creating a part under a used name destroys
// the earlier one. In byte order they come coarsest first, with the contour's name after "3".
const char* const kLevelNames[Grid::kLevelCount] = {"0", "1", "2", "3"};
constexpr const char* kContourName = "3dGridInternalContour";

// Spacings offered, coarsest first: 1000 m then 10, 5, 1, 0.5 and 0.1 m, or
// 20 ft, 10 ft, 5 ft, 1 ft and 6 in.
constexpr float kMetricSteps[] = {1000.0f, 10.0f, 5.0f, 1.0f, 0.5f, 0.1f};
// In metres as well: 10 ft is 3.048.
constexpr float kImperialSteps[] = {1000.0f, 6.096f, 3.048f, 1.524f, 0.3048f, 0.1524f};

// Null when the application, its site manager or the site is missing; the callers test for that
// before they rebuild anything.
ArchitectureSite* currentSite()
{
    const Application* app = Application::instance();
    IArchitectureSiteManager* manager = app ? app->architectureSiteManager() : nullptr;
    return manager ? manager->architectureSite() : nullptr;
}

// Without an application or a thumbnail manager this gives 0, the one value with which
// visibleDirtyBinding lets the contour show.
int capturingMode()
{
    const IThumbnailManager* thumbnails = Application::instance() ? Application::instance()->thumbnailManager() : nullptr;
    return thumbnails ? thumbnails->getCapturingMode() : 0;
}

bool isFirstPerson()
{
    const CameraManager* camera = CameraManager::instance();
    return camera && camera->getPerspectiveCameraState() == FPSCamera;
}

// Replaces the vertices of the part's line renderable, creating it (and its
// vertex data) on first use.
void setLines(SubEntity& part, const char* name, const std::vector<math::Vector3<float>>& vertices,
              uint16_t renderFlags, uint32_t renderOrder)
{
    // A part filled by this function keeps its single renderable at index 0. Finding it there with
    // vertex data means that only the points change; the scene, render flags and render order stay
    // as set at creation.
    engine3D::Renderable* renderable = part.renderable(0);
    if (renderable && renderable->getVertexData())
    {
        renderable->getVertexData()->setVertices(uint32_t(vertices.size()), vertices.data());
        renderable->updateAABB();
        return;
    }
    auto* data = new engine3D::VertexData(kPositionsOnly, engine3D::kPrimitiveModeLines,
                                          engine3D::kBufferUsageDynamicDraw, entityVertexDataUsesGL(), true);
    data->setVertices(uint32_t(vertices.size()), vertices.data());
    renderable = new engine3D::Renderable(name);
    renderable->setVertexData(data, true);
    renderable->renderOrder = renderOrder;
    part.addRenderable(renderable);
    renderable->setScene(currentArchitectureScene());
    renderable->setRenderFlags(renderFlags);
}

bool listed(const std::vector<arch::NodeList*>& lists, const arch::NodeList* list)
{
    return std::find(lists.begin(), lists.end(), list) != lists.end();
}
} // namespace

// Creates the five parts once. The base class owns them and the members only point at them, so
// destroying one of these parts elsewhere would leave a dangling pointer here.
Grid::Grid() : Entity(eKindGrid)
{
    for (size_t index = 0; index < kLevelCount; ++index)
    {
        mLevelSubEntities[index] = createSubEntity(kLevelNames[index]);
        mLevelSubEntities[index]->material()->setShaderProgram("DiffuseColor");
        mLevelSubEntities[index]->material()->setLineWidth(kLineWidths[index]);
    }
    mContourSubEntity = createSubEntity(kContourName);
    mContourSubEntity->material()->setShaderProgram("DiffuseColor");
    mContourSubEntity->material()->setLineWidth(kContourLineWidth);
}

Grid::~Grid() = default;

void Grid::updateApplicationEditionModeState(EEditionModeState state, float dt, int flags)
{
    // Reading a property runs its binding if it is out of date; the returned counters are not
    // needed. The base update comes last so that renderables rebuilt here get their drawing state
    // in the same call.
    visibleDirty.get();
    subEntity2DDirty.get();
    subEntity3DDirty.get();
    renderingStateDirty.get();
    Entity::updateApplicationEditionModeState(state, dt, flags);
}

// Snapping ----------------------------------------------------------------

bool Grid::isSnapEnabled() const
{
    const Settings* settings = Settings::instance();
    return settings && settings->getSnap();
}

math::Vector2<float> Grid::snapPoint(const math::Vector2<float>& point) const
{
    const float step = getStep();
    // The negated comparison also turns away a NaN step, which a plain test for zero or less would
    // let through to the division.
    if (!isSnapEnabled() || !(step > 0.0f))
        return point;
    // Rounds each coordinate to the nearest multiple of the step, halves going up. With a step of
    // 0.5, 1.3 becomes floor(3.1) * 0.5 = 1.5, and -0.25 becomes 0.
    return math::Vector2<float>(std::floor(point.x / step + 0.5f) * step, std::floor(point.y / step + 0.5f) * step);
}

// Finds the point that lies closest to its own snapped position. With a step of 1, the points
// (1.4, 0) and (2.1, 0) are 0.4 and 0.1 away, so snapped is (2, 0) and chosen is (2.1, 0). An
// empty list leaves both outputs untouched, and on a tie the earlier point wins. With snapping off
// the distances are 0, so the first point is taken.
void Grid::snapNearest(const std::vector<math::Vector2<float>>& points, math::Vector2<float>& snapped,
                       math::Vector2<float>& chosen) const
{
    float best = 0.0f;
    bool found = false;
    for (const math::Vector2<float>& point : points)
    {
        const math::Vector2<float> candidate = snapPoint(point);
        const float distance = std::hypot(candidate.x - point.x, candidate.y - point.y);
        if (!found || distance < best)
        {
            found = true;
            best = distance;
            snapped = candidate;
            chosen = point;
        }
    }
}

// Plan lines -----------------------------------------------------------------

Grid::Levels Grid::chooseLevels(float extentMax, bool metric)
{
    // The larger side of the view decides where the three finer levels start in the table. At 30 m
    // the offset is 2, giving metric levels of 1000, 5, 1 and 0.5 m. Offset 3 makes the last level
    // read entry 5, the end of the table, so a further level or a larger offset needs more
    // entries.
    const int offset = extentMax > 40.0f ? 1 : (extentMax > 15.0f ? 2 : 3);
    const float* steps = metric ? kMetricSteps : kImperialSteps;
    Levels levels{};
    // The coarsest level is 1000 m in both unit systems.
    levels[0] = kMetricSteps[0];
    for (size_t index = 1; index < kLevelCount; ++index)
        levels[index] = steps[size_t(offset) + index - 1];
    return levels;
}

void Grid::appendLines(float xmin, float xmax, float ymin, float ymax, float step,
                       std::vector<math::Vector3<float>>& vertices)
{
    if (!(step > 0.0f))
        return;
    // Bounds become multiples of the step, so lines stay at fixed scene positions while the view
    // moves. Truncation goes towards zero, hence the extra step outwards: with a step of 1, an
    // xmin of -3.4 gives -4 and one of 3.4 gives 2, both beyond the edge.
    const float x0 = (std::trunc(xmin / step) - 1.0f) * step;
    const float y0 = (std::trunc(ymin / step) - 1.0f) * step;
    const float x1 = (std::trunc(xmax / step) + 1.0f) * step;
    const float y1 = (std::trunc(ymax / step) + 1.0f) * step;
    // Lines are counted rather than reached by repeated addition, which
    // drifts at fine steps and can drop the last line.
    const long columns = std::lround((x1 - x0) / step);
    const long rows = std::lround((y1 - y0) / step);
    // There is one line more than there are intervals in each direction, and two vertices per
    // line. A 30 by 20 view centred on the origin with a step of 5 has 8 columns and 6 rows, so 16
    // lines and 32 vertices.
    utilities::reserveForAppend(vertices, size_t(2 * (columns + rows + 2)));
    for (long column = 0; column <= columns; ++column)
    {
        const float x = x0 + float(column) * step;
        vertices.emplace_back(x, y0, kLineDepth);
        vertices.emplace_back(x, y1, kLineDepth);
    }
    for (long row = 0; row <= rows; ++row)
    {
        const float y = y0 + float(row) * step;
        vertices.emplace_back(x0, y, kLineDepth);
        vertices.emplace_back(x1, y, kLineDepth);
    }
}

Grid::PlanView Grid::planView() const
{
    PlanView view;
    const CameraManager* camera = CameraManager::instance();
    if (!camera)
        return view;
    // The orthographic sizes are read from the frustum's properties, so
    // that a zoom or a resize rebuilds the lines.
    const engine3D::Frustum& ortho = camera->getOrthoFrustum();
    const float height = ortho.orthoHeight.get();
    const float width = height * ortho.aspectRatio.get();
    view.planCamera = camera->getCameraState() == CameraState2D;
    // Set for any camera, so the spacings follow the orthographic size even when the lines cover
    // the default square.
    view.extentMax = std::max(width, height);
    if (view.planCamera)
    {
        const math::Transform3& transform = camera->getCameraTransform();
        view.centreX = transform.position.x;
        view.centreY = transform.position.y;
        view.width = width;
        view.height = height;
    }
    return view;
}

// Outside the plan mode, or without a site, the lines stay as last built. The counter still
// advances, so each evaluation yields a new value.
uint32_t Grid::subEntity2DDirtyBinding()
{
    if (currentEditionMode() == eEditionModeState2D && currentSite())
        rebuildLines();
    return nextCount(subEntity2DDirty);
}

void Grid::rebuildLines()
{
    const PlanView view = planView();
    const Settings* settings = Settings::instance();
    // Missing settings count as metric.
    mLevels = chooseLevels(view.extentMax, !settings || settings->getInMeters());

    utilities::Profiler::begin("Grid::rebuild");
    // These defaults give a square from -50 to 50 on both axes, which the plan camera's own centre
    // and size replace.
    float cx = 0.0f;
    float cy = 0.0f;
    float width = kDefaultViewSize;
    float height = kDefaultViewSize;
    if (view.planCamera)
    {
        cx = view.centreX;
        cy = view.centreY;
        width = view.width;
        height = view.height;
    }
    for (size_t index = 0; index < kLevelCount; ++index)
    {
        std::vector<math::Vector3<float>> vertices;
        appendLines(cx - width / 2.0f, cx + width / 2.0f, cy - height / 2.0f, cy + height / 2.0f, mLevels[index],
                    vertices);
        // The list is empty only when the step is not positive, and then the part keeps its former
        // lines. Render orders run from 1 for the coarsest level to 4 for the finest.
        if (!vertices.empty())
            setLines(*mLevelSubEntities[index], "gridline", vertices, kLayerGrid, uint32_t(index + 1));
    }
    utilities::Profiler::end("Grid::rebuild");
}

// 3D contour -------------------------------------------------------------------

math::MultiPolygon2 Grid::floorWithoutSelectionMultiPolygonsBinding()
{
    math::MultiPolygon2 floors;
    ArchitectureSite* site = currentSite();
    const arch::Architecture::StoreyDesc* level = site ? site->currentStoreyDesc() : nullptr;
    // No site or no current storey gives no floors, which later becomes an empty contour.
    if (!level)
        return floors;
    const ISelectionModel* selection = Application::instance() ? Application::instance()->selectionModel() : nullptr;
    const std::vector<arch::Element*> selected = selection ? selection->selectedElements() : std::vector<arch::Element*>();
    const std::vector<arch::NodeList*>& below = level->mNodeListsBelow.get();
    const std::vector<arch::NodeList*>& own = level->mNodeListsAt.get();
    for (const arch::NodeList* list : level->mAllNodeLists.get())
    {
        // Selected lists are left out of the floors. The cast brings both pointers to the element
        // type, so that the same object compares equal.
        if (std::find(selected.begin(), selected.end(), static_cast<const arch::Element*>(list)) != selected.end())
            continue;
        math::Polygon2 polygon;
        // A list below the storey contributes its top slab and one on the storey its external
        // outline; if it is in both, the second assignment wins. A list in neither is pushed with
        // an empty outline, which FootprintUnion::add later ignores for having fewer than three
        // points.
        if (listed(below, list))
            polygon.outer = list->topSlabPolygon();
        if (listed(own, list))
            polygon.outer = list->externalPolygon();
        floors.push_back(std::move(polygon));
    }
    return floors;
}

uint32_t Grid::subEntity3DDirtyBinding()
{
    const Application* app = Application::instance();
    ArchitectureSite* site = currentSite();
    // While a command group exists the contour is not rebuilt and keeps its last shape.
    if (currentEditionMode() != eEditionModeState2D && site && !(app && app->hasCommandGroup()))
        rebuildContour(*site);
    return nextCount(subEntity3DDirty);
}

void Grid::rebuildContour(const ArchitectureSite& site)
{
    const float z = site.currentStoreyAltitude();
    FootprintUnion floors;
    // Only the outer rings go into the union; add turns clockwise ones round.
    for (const math::Polygon2& polygon : floorWithoutSelectionMultiPolygons.get())
        floors.add(polygon.outer);
    std::vector<math::Vector3<float>> vertices;
    for (const math::Polygon2& polygon : floors.take())
    {
        const math::Ring2<float>& ring = polygon.outer;
        for (size_t k = 0; k < ring.size(); ++k)
        {
            const math::Vector2<float>& a = ring[k];
            // The modulo joins the last point to the first: a ring of four points gives four
            // segments, eight vertices in all.
            const math::Vector2<float>& b = ring[(k + 1) % ring.size()];
            vertices.emplace_back(a.x, a.y, z);
            vertices.emplace_back(b.x, b.y, z);
        }
    }
    // Unlike rebuildLines, this hands over an empty list too, so an outline does not outlast the
    // floors it was made from.
    setLines(*mContourSubEntity, kContourName, vertices, kLayerOverlay, 0);
}

// Visibility and colours ---------------------------------------------------------

uint32_t Grid::visibleDirtyBinding()
{
    const Application* app = Application::instance();
    const EEditionModeState mode = currentEditionMode();
    const ArchitectureSite* site = currentSite();
    const float altitude = site ? site->currentStoreyAltitude() : 0.0f;
    // A storey within a millimetre of altitude 0 counts as ground level and shows no contour; one
    // at 2.8 or -2.5 does, if the other conditions hold.
    const bool aboveOrBelowGround = altitude + kAltitudeTolerance < 0.0f || altitude - kAltitudeTolerance > 0.0f;
    const int capture = capturingMode();
    // Capturing modes 1 and 2 hide the lines, whereas the contour below is hidden by anything but
    // 0.
    const bool levelsVisible = mode == eEditionModeState2D && capture != 1 && capture != 2;
    for (SubEntity* part : mLevelSubEntities)
        part->setVisible(levelsVisible);
    const bool visitor = app && app->isInVisitorMode();
    // Stricter than the rebuild, which runs in any mode except the plan: the contour shows in the
    // 3D mode alone.
    mContourSubEntity->setVisible(mode == eEditionModeState3D && capture == 0 && !visitor && !isFirstPerson() &&
                                  aboveOrBelowGround);
    return nextCount(visibleDirty);
}

uint32_t Grid::renderingStateDirtyBinding()
{
    SkinManager* skin = SkinManager::instance();
    // Without a skin the materials keep their colours and only the counter moves.
    if (!skin)
        return nextCount(renderingStateDirty);
    // Reading the colours through their properties makes a skin change run this binding again.
    const SkinManager::Colour colours[kLevelCount] = {skin->gridDivision_0.get(), skin->gridDivision_1.get(),
                                                      skin->gridDivision_2.get(), skin->gridDivision_3.get()};
    for (size_t index = 0; index < kLevelCount; ++index)
        mLevelSubEntities[index]->material()->setDiffuseColor(colours[index].x, colours[index].y, colours[index].z,
                                                               colours[index].w);
    const SkinManager::Colour accent = skin->accentuationColor.get();
    // Only the red, green and blue come from the skin; the opacity is fixed so that the contour
    // stays translucent.
    mContourSubEntity->material()->setDiffuseColor(accent.x, accent.y, accent.z, kContourAlpha);
    return nextCount(renderingStateDirty);
}
} // namespace core
