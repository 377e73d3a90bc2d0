// The wall in the 2D plan: its fill, its stroke, the dashed axis of an
// invisible wall and the thickened outline drawn while a capture runs, and
// the colours, shaders and widths of every part of the wall in every state.
#include "Core/Entities/WallEntity.h"

#include "Architecture/Node.h"
#include "Architecture/Wall.h"
#include "Core/Application/Application.h"
#include "Core/Application/IContextualMenuInterface.h"
#include "Core/Application/ISceneManager.h"
#include "Core/Camera/CameraManager.h"
#include "Core/Entities/EntityCommon.h"
#include "Core/Entities/EntityVertexData.h"
#include "Core/Entities/ObjectEntity.h"
#include "Core/Entities/RebuildCount.h"
#include "Core/Entities/SubEntity.h"
#include "Core/SkinManager/SkinManager.h"
#include "Engine3D/DynamicStorage.h"
#include "Engine3D/Material.h"
#include "Engine3D/PolygonTessellation.h"
#include "Engine3D/Renderable.h"
#include "Engine3D/VertexData.h"
#include "Engine3D/VertexFormat.h"
#include "Utilities/Profiler.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace core
{
namespace
{
using V2 = math::Vector2<float>;
using V3 = math::Vector3<float>;
using Colour = math::Vector4<float>;

// The axis must be longer than this before it is divided by its length, so a wall whose two ends
// coincide gets no dashes instead of a NaN direction.
constexpr float kUnitLengthMinimum = 1.1920929e-7f;
// The dash sits just above the floor so that the fills below do not hide it.
constexpr float kDashLift = 0.02f;
// Used as the dash scale in the other modes, where the camera is not read: a scale of 10 gives
// dashes 0.04 long and 0.015 wide with gaps of 0.02.
constexpr float kDashScaleOutsidePlan = 10.0f;
constexpr float kDashScaleFactor = 6000.0f;
constexpr float kDashWorldScaleBase = 0.97f;
// Below this period (dash plus gap) no dash is drawn: a world scale of 0
// (a headless screen) would otherwise never advance along the axis.
constexpr float kMinimumDashPeriod = 1e-6f;
// Six vertices a dash: more would not fit into one upload.
constexpr uint32_t kMaximumDashCount = engine3D::DynamicStorage::kIdentityIndexCount / 6;
// Multiplied by the orthographic zoom to give the outline's width, so a zoom of 1000 yields a
// strip 1.5 wide.
constexpr float kThumbnailStrokeFactor = 0.0015f;
constexpr float kMaximumThumbnailStripArea = 90000.0f;
constexpr const char* kHatchingImage = "hatching.webp";
const Colour kPrintStrokeColour(0.2f, 0.2f, 0.2f, 1.0f);
const Colour kPrintFillColour(0.42745098f, 0.56078434f, 0.7058824f, 1.0f);

// The name and the render order are used once, when the renderable is created; the mode and the
// texture coordinates are used again at each rebuild to begin the storage, so they must match the
// vertex data already made from it.
struct PlanRenderableFormat
{
    const char* name;
    int32_t mode;
    bool texCoords;
    uint32_t renderOrder;
};

const PlanRenderableFormat kFillFormat{"WallFill", engine3D::kPrimitiveModeTriangles, true, 2};
const PlanRenderableFormat kStrokeFormat{"WallStroke", engine3D::kPrimitiveModeLines, false, 5};
const PlanRenderableFormat kDashFormat{"WallInvisibilityDash", engine3D::kPrimitiveModeTriangles, true, 4};
const PlanRenderableFormat kThumbnailFormat{"Thumbnail_WallStroke", engine3D::kPrimitiveModeTriangles, true, 5};

// The part's renderable, created on first need in the application's scene,
// in the plan layer, with a storage of its own; that storage is emptied and
// begun in the renderable's format.
engine3D::Renderable& planRenderable(SubEntity& part, const PlanRenderableFormat& format)
{
    // Slot 0 is the one place a plan part keeps its renderable. A caller that needs to know
    // whether the renderable is new must test the slot before this call, since afterwards it is
    // filled.
    engine3D::Renderable* renderable = part.renderable(0);
    if (!renderable)
    {
        renderable = new engine3D::Renderable(format.name);
        part.addRenderable(renderable);
        const Application* application = Application::instance();
        renderable->setScene(application ? application->architectureScene() : nullptr);
        renderable->setRenderFlags(kPlanLayer);
        renderable->renderOrder = format.renderOrder;
        renderable->createDynamicStorage();
    }
    // The storage is emptied on each call, not just on creation. A caller that then adds nothing
    // and uploads therefore clears what was drawn before, and a caller must not expect earlier
    // vertices to survive.
    engine3D::DynamicStorage& storage = *renderable->getDynamicStorage();
    storage.setVertexCount(0);
    storage.begin(format.mode, 0, false, format.texCoords, false);
    return *renderable;
}

// Gives the renderable a vertex data of its storage's format, owned by it,
// unless it has one.
void ensureVertexData(engine3D::Renderable& renderable)
{
    // The format comes from the storage, so the storage must have begun first, which
    // planRenderable sees to. The vertex data leaves its unique pointer through release(), and the
    // second argument makes the renderable its owner.
    if (!renderable.getVertexData())
        renderable.setVertexData(
            renderable.getDynamicStorage()->createVertexData(true, entityVertexDataUsesGL(), true).release(), true);
}

// Hands the renderable's storage to its vertex data (made on the first
// upload) and refreshes its box.
void uploadPlanRenderable(SubEntity& part, engine3D::Renderable& renderable)
{
    // Vertex data that already exists is refilled in place; otherwise it is created from the
    // storage as it stands, so geometry has to be added before this call. The box is updated
    // before the part is told to refresh, because the new vertices may lie elsewhere.
    if (engine3D::VertexData* vertexData = renderable.getVertexData())
        renderable.getDynamicStorage()->updateVertexData(*vertexData);
    else
        ensureVertexData(renderable);
    renderable.updateAABB();
    part.refreshRenderable(0);
}

// A missing application counts as the plan, so the plan meshes can still be built without one.
bool inPlanMode()
{
    const Application* application = Application::instance();
    return !application || application->getEditionModeState() == eEditionModeState2D;
}

// Half the shoelace sum over the points, the closing edge included when the
// ring is not already closed.
float signedAreaOf(const std::vector<V2>& points)
{
    // Summed in double, because the products of large coordinates nearly cancel. For the square
    // (0,0), (2,0), (2,2), (0,2) the edges add 0, 4 and 4 and the closing edge 0, so the result is
    // 8 / 2 = 4, positive because the points run counter-clockwise.
    double twice = 0.0;
    const size_t n = points.size();
    // Written as i + 1 < n because n - 1 would wrap round to a huge value for an empty list.
    for (size_t i = 0; i + 1 < n; ++i)
        twice += double(points[i].x) * points[i + 1].y - double(points[i + 1].x) * points[i].y;
    if (n > 1 && !(points.front() == points.back()))
        twice += double(points[n - 1].x) * points[0].y - double(points[0].x) * points[n - 1].y;
    return float(twice * 0.5);
}

void setDiffuse(SubEntity& part, const Colour& colour)
{
    part.material()->setDiffuseColor(colour.x, colour.y, colour.z, colour.w);
}

bool withinTolerance(float a, float b)
{
    return std::fabs(a - b) <= kAltitudeTolerance;
}
} // namespace

// The value of fillMeshDirty is dropped: reading it is what brings the mesh up to date. Reading it
// only with a wall and in the plan keeps the contour and tessellation work out of the other modes.
unsigned int WallEntity::fillEntityDirtyBinding()
{
    if (wall() && inPlanMode())
        fillMeshDirty.get();
    return nextRebuildCount(fillEntityDirty);
}

unsigned int WallEntity::fillMeshDirtyBinding()
{
    const arch::Wall* bound = wall();
    if (!bound)
        return nextRebuildCount(fillMeshDirty);

    engine3D::Renderable& renderable = planRenderable(*mFill, kFillFormat);
    // The fill's vertex data exists from the start: picking reads it.
    ensureVertexData(renderable);
    // These buffers keep their capacity from one rebuild to the next and are shared by all walls
    // handled on the thread, so they have to be cleared before use or another wall's contour would
    // leak in.
    thread_local std::vector<std::vector<V3>> contours;
    thread_local std::vector<V3> triangles;
    contours.clear();
    triangles.clear();
    bound->computeWallFaceContour(kFaceTop, false, contours);
    // Each contour that is not empty is tessellated into the same list, so the whole fill enters
    // the storage in one call. With no triangles the upload below still runs and empties the mesh.
    for (const std::vector<V3>& contour : contours)
        if (!contour.empty())
            engine3D::tessellatePolygon(contour, triangles);
    if (!triangles.empty())
        renderable.getDynamicStorage()->addGeometry(triangles, {}, {}, {});
    uploadPlanRenderable(*mFill, renderable);
    return nextRebuildCount(fillMeshDirty);
}

// Asks for the solid outline only when the wall itself is visible, on top of the conditions the
// fill has; an outline already built is left as it is, not emptied.
unsigned int WallEntity::strokeEntityDirtyBinding()
{
    const arch::Wall* bound = wall();
    if (bound && inPlanMode() && bound->isVisible())
        strokeMeshDirty.get();
    return nextRebuildCount(strokeEntityDirty);
}

unsigned int WallEntity::strokeMeshDirtyBinding()
{
    const arch::Wall* bound = wall();
    if (!bound)
        return nextRebuildCount(strokeMeshDirty);

    thread_local std::vector<V2> segments;
    segments.clear();
    bound->getVisibleStrokeSegments(segments);
    // Has to be read before planRenderable, which fills the slot and would make this false every
    // time.
    const bool created = mStroke->renderable(0) == nullptr;
    engine3D::Renderable& renderable = planRenderable(*mStroke, kStrokeFormat);
    // The fill's visibility read without recording: the mesh must not be
    // rebuilt whenever the fill hides or shows.
    if (created)
        renderable.setVisible(mFill->flags.value().testFlag(SubEntity::ePropertyVisible));
    // An empty list empties the mesh: strokes of an earlier outline must not
    // stay drawn.
    const float z = bound->getAltitude() + bound->getHeight();
    // The primitive mode is lines, so the points are consumed in pairs, one pair to a segment. All
    // lie at the top of the wall: an altitude of 3 and a height of 2.5 put them at z = 5.5.
    thread_local std::vector<V3> points;
    points.clear();
    for (const V2& p : segments)
        points.emplace_back(p.x, p.y, z);
    if (!points.empty())
        renderable.getDynamicStorage()->addGeometry(points, {}, {}, {});
    uploadPlanRenderable(*mStroke, renderable);
    return nextRebuildCount(strokeMeshDirty);
}

// Builds the dashes as flat quads along the wall's axis, with all their sizes derived from one
// scale h. While the part is hidden nothing is rebuilt and the old mesh stays in place.
unsigned int WallEntity::invisibleStrokeEntityDirtyBinding()
{
    const arch::Wall* bound = wall();
    if (!bound || !mInvisibleStroke->isVisible())
        return nextRebuildCount(invisibleStrokeEntityDirty);

    const math::Segment2<float> limits = bound->getLimitPoints();
    const float z = bound->getAltitude() + kDashLift;
    float h = kDashScaleOutsidePlan;
    if (inPlanMode())
    {
        // Stays 0 when there is no camera manager; the dash period is then 0 too, the loop below
        // is skipped and an empty mesh is uploaded.
        h = 0.0f;
        if (const CameraManager* cameras = CameraManager::instance())
        {
            // Read so that a camera move or a zoom draws the dashes again.
            cameras->getCameraTransform();
            cameras->orthoZoom.get();
            // Makes the dashes follow the zoom: a world scale of 0.001 gives h = 6, hence dashes
            // 0.024 long and 0.009 wide with gaps of 0.012.
            h = kDashScaleFactor * cameras->getWorldScale(V3(0.0f, -z, 0.0f), kDashWorldScaleBase);
        }
    }
    const float width = 0.0015f * h;
    const float dash = 0.004f * h;
    const float gap = 0.002f * h;

    const bool created = mInvisibleStroke->renderable(0) == nullptr;
    engine3D::Renderable& renderable = planRenderable(*mInvisibleStroke, kDashFormat);
    if (created)
        renderable.setVisible(mInvisibleStroke->isVisible());
    engine3D::DynamicStorage& storage = *renderable.getDynamicStorage();

    const V2 start = limits.start;
    const V2 end = limits.end;
    const V2 along = end - start;
    const float length = std::sqrt(along.x * along.x + along.y * along.y);
    const float period = dash + gap;
    // An infinite or NaN period, or a NaN length, fails this test as well, so no such value
    // reaches the corners.
    if (length > kUnitLengthMinimum && std::isfinite(period) && period > kMinimumDashPeriod)
    {
        const V2 direction(along.x / length, along.y / length);
        const V2 halfAcross = V2(-direction.y, direction.x) * (width * 0.5f);
        thread_local std::vector<V3> corners;
        // Each start is computed from the index rather than by adding up periods, so rounding does
        // not build up along the axis. With a dash of 0.04, a gap of 0.02 and a length of 0.15,
        // dashes start at 0, 0.06 and 0.12; the third would reach 0.16 and is cut at the end, and
        // 0.18 stops the loop. An axis that needs more than the maximum count is dashed only as
        // far as the count reaches.
        for (uint32_t index = 0; index < kMaximumDashCount; ++index)
        {
            const float c = float(index) * period;
            if (!(c < length))
                break;
            const V2 from = start + direction * c;
            // The last dash ends on the end point itself, not a rounding of it.
            const V2 to = c + dash < length ? start + direction * (c + dash) : end;
            // The corners go round the quad: left and right of the start, then right and left of
            // the end, which is counter-clockwise seen from above.
            corners.assign({V3(from.x + halfAcross.x, from.y + halfAcross.y, z),
                            V3(from.x - halfAcross.x, from.y - halfAcross.y, z),
                            V3(to.x - halfAcross.x, to.y - halfAcross.y, z),
                            V3(to.x + halfAcross.x, to.y + halfAcross.y, z)});
            storage.addQuadWithNormals(corners, {}, {});
        }
    }
    uploadPlanRenderable(*mInvisibleStroke, renderable);
    return nextRebuildCount(invisibleStrokeEntityDirty);
}

// Rebuilds only in capture modes 1 and 2; in any other mode the previous outline stays in the
// mesh.
unsigned int WallEntity::thumbnailStrokeEntityDirtyBinding()
{
    const arch::Wall* bound = wall();
    const int32_t capture = capturingMode();
    if (!bound || (capture != 1 && capture != 2))
        return nextRebuildCount(thumbnailStrokeEntityDirty);

    const CameraManager* cameras = CameraManager::instance();
    const float width = cameras ? cameras->orthoZoom.get() * kThumbnailStrokeFactor : 0.0f;
    engine3D::Renderable& renderable = planRenderable(*mThumbnailStroke, kThumbnailFormat);
    ensureVertexData(renderable);
    engine3D::DynamicStorage& storage = *renderable.getDynamicStorage();
    thread_local std::vector<V2> strip;
    thread_local std::vector<V3> corners;
    // The sides are handled separately, so one that does not give exactly the four corners of a
    // quad is dropped without losing the others.
    for (int side = 0; side < 6; ++side)
    {
        strip.clear();
        bound->computeWallFaceLine(arch::EWallSide(side), width, strip);
        if (strip.size() != 4)
            continue;
        // Reversing turns the winding of the quad round. The area test that follows ignores the
        // sign, so it is unaffected, and being written as a negated comparison it also drops a
        // strip whose area is NaN.
        std::reverse(strip.begin(), strip.end());
        // A strip this large comes from a degenerate corner: it would cover
        // the whole picture.
        if (!(std::fabs(signedAreaOf(strip)) < kMaximumThumbnailStripArea))
            continue;
        // The outline is laid flat at z = 0, whatever the altitude of the wall.
        corners.clear();
        for (const V2& p : strip)
            corners.emplace_back(p.x, p.y, 0.0f);
        storage.addQuadWithNormals(corners, {}, {});
    }
    uploadPlanRenderable(*mThumbnailStroke, renderable);
    return nextRebuildCount(thumbnailStrokeEntityDirty);
}

// Any one of three things highlights the wall: its top lies at the altitude held by the contextual
// menu, an object constrained to it is being dragged, or one of its structure nodes has a
// constraint surface. The first test needs no list and so comes before the other two, which fill
// vectors.
bool WallEntity::isHighlightedInPlan(const arch::Wall& bound) const
{
    const Application* application = Application::instance();
    const IContextualMenuInterface* menu = application ? application->contextualMenuInterface() : nullptr;
    if (menu && withinTolerance(bound.getAltitude() + bound.getHeight(), menu->wallTopAltitude()))
        return true;
    std::vector<ElementEntity*> constrained;
    collectConstrainedObjectEntities(constrained);
    for (const ElementEntity* entity : constrained)
        if (const ObjectEntity* object = entity->asObjectEntity())
            if (object->isBeingDragged())
                return true;
    const ISceneManager* sceneManager = application ? application->sceneManager() : nullptr;
    if (!sceneManager)
        return false;
    std::vector<arch::Node*> nodes;
    bound.getStructureNodes(nodes);
    return std::any_of(nodes.begin(), nodes.end(),
                       [sceneManager](const arch::Node* node) { return sceneManager->hasConstraintSurfaceOf(node); });
}

// Sets the look of all the wall's parts from its state and touches no geometry. For the top and
// the fill, being invalid outranks being selected or highlighted.
unsigned int WallEntity::renderingStateDirtyBinding()
{
    // Read for its effect and ahead of the skin test, so it is brought up to date even when there
    // is no skin.
    dimensionsVisibleDirty.get();
    SkinManager* skin = SkinManager::instance();
    if (!skin)
        return nextRebuildCount(renderingStateDirty);
    const Application* application = Application::instance();
    const EEditionModeState mode = application ? application->getEditionModeState() : eEditionModeState2D;
    // Selection is ignored during a capture, so the picture shows the wall without its selection
    // colour and width.
    const bool selected = isSelected() && capturingMode() == 0;
    const bool valid = isElementValid();
    const arch::Wall* bound = wall();
    const bool highlighted = bound && isHighlightedInPlan(*bound);
    const bool below = mVisibilityByCurrentStoreyAltitude.get() == eStructureEndsAtStorey;

    const Colour invalid = skin->invalidColor.get();
    const Colour accent = skin->accentuationColor.get();
    // The side faces keep their own material and shader; only the filter over them changes with
    // validity. The highlight colour is set in both cases.
    for (int side = 0; side < kFaceTop; ++side)
    {
        engine3D::Material& material = *mFaces[size_t(side)]->material();
        material.setFilter(valid ? engine3D::Material::kFilterNone : engine3D::Material::kFilterHighlight);
        material.setHighlightColor(invalid.x, invalid.y, invalid.z, 0.5f);
    }

    SubEntity& top = *mFaces[kFaceTop];
    if (!valid || selected || highlighted)
    {
        top.material()->setShaderProgram("DiffuseColor");
        setDiffuse(top, valid ? accent : invalid);
    }
    else
    {
        // Both shader and colour must be put back here, or the accent or invalid colour of an
        // earlier state would remain on the top.
        top.material()->setShaderProgram("auto 3D");
        setDiffuse(top, Colour(1.0f, 1.0f, 1.0f, 1.0f));
    }

    setDiffuse(*mBottomSelectionLine, Colour(accent.x, accent.y, accent.z, 0.3f));
    setDiffuse(*mTopSelectionLine, accent);
    const Colour paint = skin->dimensionLineSelectedColor.get();
    setDiffuse(*mStartPaintLine, paint);
    setDiffuse(*mEndPaintLine, paint);

    mStroke->material()->setLineWidth(selected ? skin->wallStrokeSelectedWidth.get() : skin->wallStrokeWidth.get());

    engine3D::Material& fill = *mFill->material();
    const bool print = mode == eEditionModeStatePrint3D;
    // Print mode takes the hatching whatever the skin says. The shader is set in both branches
    // because the material keeps the one from the previous state.
    if (skin->wallFillWithHatching.get() || print)
    {
        fill.setShaderProgram("DiffuseColorTexture");
        fill.setDiffuseTexture(skin->resolvePath(kHatchingImage, true), true, true);
    }
    else
        fill.setShaderProgram("DiffuseColor");

    // The stroke depends only on print mode and on whether the wall ends at the storey, so a
    // selected wall that ends there has the accent fill but the below stroke. In the chain, print
    // comes first: an invalid wall still prints in the print fill colour.
    Colour stroke = below ? skin->wallBelowStrokeColor.get() : skin->wallStrokeColor.get();
    Colour fillColour = kPrintFillColour;
    if (print)
        stroke = kPrintStrokeColour;
    else if (!valid)
        fillColour = skin->wallFillInvalidColor.get();
    else if (selected || highlighted)
        fillColour = accent;
    else if (below)
        fillColour = skin->wallBelowFillColor.get();
    else
        fillColour = skin->wallFillColor.get();
    setDiffuse(*mStroke, stroke);
    // The dashes take the outline's colour, so a wall keeps the same line colour whether it is
    // drawn solid or dashed.
    setDiffuse(*mInvisibleStroke, stroke);
    setDiffuse(*mFill, fillColour);
    return nextRebuildCount(renderingStateDirty);
}
} // namespace core
