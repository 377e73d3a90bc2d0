// The room in the 2D plan: its fill less the floor openings cut by objects,
// the outlines of those openings, the name and area label at its centroid,
// and the colours and highlights of the whole entity.
#include "Core/Entities/RoomEntity.h"

#include "Architecture/NodeList.h"
#include "Architecture/Room.h"
#include "Core/Application/Application.h"
#include "Core/Application/IContextualMenuInterface.h"
#include "Core/Application/IPrintExporter.h"
#include "Core/Camera/CameraManager.h"
#include "Core/Entities/EntityCommon.h"
#include "Core/Entities/EntityVertexData.h"
#include "Core/Entities/RebuildCount.h"
#include "Core/Entities/SubEntity.h"
#include "Core/Entities/TextEntity.h"
#include "Core/Localizer/Localizer.h"
#include "Core/Settings/Settings.h"
#include "Core/SkinManager/SkinManager.h"
#include "Engine3D/DynamicStorage.h"
#include "Engine3D/Material.h"
#include "Engine3D/Renderable.h"
#include "Engine3D/SceneNode.h"
#include "Engine3D/VertexData.h"
#include "Engine3D/VertexFormat.h"
#include "Math/PolygonBooleans.h"
#include "Math/Triangulation.h"

#include <cmath>
#include <limits>
#include <vector>

namespace core
{
namespace
{
using V3 = math::Vector3<float>;
using Colour = math::Vector4<float>;

constexpr uint32_t kOutlineRenderOrder = 5;
constexpr float kLabelWorldScaleBase = 0.96f;
constexpr float kLabelFontSize = 40.0f;
constexpr float kOutlineWidth = 2.0f;
const Colour kPrintLabelColour(0.0f, 0.0f, 0.0f, 1.0f);
// Components are written as 0 to 255 values over 255. The alpha of 25 / 255 is about 0.1, so the
// print fill is nearly transparent.
const Colour kPrintFillColour(66.0f / 255.0f, 86.0f / 255.0f, 102.0f / 255.0f, 25.0f / 255.0f);

float contourAltitude(const arch::Room& room)
{
    return room.contour() ? room.contour()->altitude() : 0.0f;
}

// Every ring of the polygons, outer first, as closed runs of segments at the
// altitude: two vertices a segment, the last point joined back to the first.
void appendRingSegments(const math::MultiPolygon2& polygons, float z, std::vector<float>& vertices)
{
    // A ring of 3 points gives 3 segments, hence 6 vertices and 18 floats; at index 2 the modulo
    // leads back to point 0. An empty ring skips the loop, so the modulo is not taken by zero.
    const auto appendRing = [z, &vertices](const math::Ring2<float>& ring) {
        for (size_t index = 0; index < ring.size(); ++index)
        {
            const math::Vector2<float>& a = ring[index];
            const math::Vector2<float>& b = ring[(index + 1) % ring.size()];
            vertices.insert(vertices.end(), {a.x, a.y, z, b.x, b.y, z});
        }
    };
    for (const math::Polygon2& polygon : polygons)
    {
        appendRing(polygon.outer);
        for (const math::Ring2<float>& inner : polygon.inners)
            appendRing(inner);
    }
}

void setFilterAndHighlight(SubEntity& part, bool on, const Colour& highlight)
{
    engine3D::Material& material = *part.material();
    material.setFilter(on ? engine3D::Material::kFilterHighlight : engine3D::Material::kFilterNone);
    material.setHighlightColor(highlight.x, highlight.y, highlight.z, highlight.w);
}

} // namespace

// A missing room is shown as an area of 0 in the localizer's format, while a missing localizer
// gives an empty text.
std::string RoomEntity::areaText() const
{
    const arch::Room* bound = room();
    const Localizer* localizer = Localizer::instance();
    if (!localizer)
        return std::string();
    return localizer->localizeAreaSize(bound ? bound->getIndoorAreaSize() : 0.0f, localizer->isInMeters());
}

// The returned number is just a rebuild count; the real result is the two meshes written on the
// way, the fill triangles and the opening outlines. Outside the 2D mode, or without a room, both
// meshes keep their previous content.
unsigned int RoomEntity::fillSubEntityDirtyBinding()
{
    const arch::Room* bound = room();
    if (editionModeState.get() != eEditionModeState2D || !bound)
        return nextRebuildCount(fillSubEntityDirty);

    const float z = contourAltitude(*bound);
    const math::MultiPolygon2& cuts = floorObjectsBooleans.get();
    math::PolygonList fill;
    // Without cuts the fill geometry is copied as it is, which spares the polygon difference.
    if (cuts.empty())
        fill.assign(bound->getFillGeometry().begin(), bound->getFillGeometry().end());
    else
        math::computeDifference(bound->getFillGeometry(), cuts, fill);

    // These buffers live as long as the thread and keep their capacity between calls, so they must
    // be cleared before use, or the triangles of the room built before would end up in this one.
    thread_local std::vector<math::Triangle2> triangles;
    thread_local std::vector<V3> corners;
    triangles.clear();
    corners.clear();
    if (!fill.empty())
        math::triangulatePolygons(std::vector<math::Polygon2>(fill.begin(), fill.end()), triangles);
    for (const math::Triangle2& triangle : triangles)
        for (const math::Vector2<float>& corner : triangle.corners)
            corners.emplace_back(corner.x, corner.y, z);
    engine3D::DynamicStorage storage;
    storage.begin(engine3D::kPrimitiveModeTriangles, 0, false, false, false);
    // With a fill that is cut away whole, nothing is added, yet the storage still goes on to the
    // upload below.
    if (!corners.empty())
        storage.addTriangles(corners);
    SubEntity& fillPart = *part(ePartFill);
    // The fill's renderable is expected to exist already; unlike the outlines, it is not created
    // here.
    if (engine3D::Renderable* renderable = fillPart.renderable(0))
    {
        if (engine3D::VertexData* vertexData = renderable->getVertexData())
            storage.updateVertexData(*vertexData);
        // The bounds are taken after the upload, since they have to match the new vertices, and
        // the part is refreshed last.
        renderable->updateAABB();
        fillPart.refreshRenderable(0);
    }

    thread_local std::vector<float> lines;
    lines.clear();
    appendRingSegments(cuts, z, lines);
    // Three floats make a vertex: one square opening has 4 segments, 24 floats and so 8 vertices.
    const uint32_t lineVertexCount = uint32_t(lines.size() / 3);
    SubEntity& outlines = *part(ePartFillOpeningsStrokes);
    if (engine3D::Renderable* renderable = outlines.renderable(0))
    {
        renderable->getVertexData()->setVertices(lineVertexCount, lines.data());
        renderable->updateAABB();
        outlines.refreshRenderable(0);
    }
    else
    {
        // Runs on the first rebuild, while the outlines have no renderable; later rebuilds take
        // the branch above and replace the vertices in place.
        auto vertexData = std::make_unique<engine3D::VertexData>(
            1u << engine3D::eVertexAttributePosition3D, engine3D::kPrimitiveModeLines,
            engine3D::kBufferUsageDynamicDraw, entityVertexDataUsesGL(), true);
        vertexData->setVertices(lineVertexCount, lines.data());
        auto* created = new engine3D::Renderable("RoomFillOpeningsStrokes");
        // After release() the unique_ptr no longer frees the vertex data, which belongs with the
        // renderable from here on.
        created->setVertexData(vertexData.release(), true);
        outlines.addRenderable(created);
        const Application* application = Application::instance();
        created->setScene(application ? application->architectureScene() : nullptr);
        created->setRenderFlags(kPlanLayer);
        created->renderOrder = kOutlineRenderOrder;
    }
    return nextRebuildCount(fillSubEntityDirty);
}

bool RoomEntity::isLabelShown()
{
    switch (editionModeState.get())
    {
    case eEditionModeState2D:
    {
        const Settings* settings = Settings::instance();
        // Selecting a room shows its label even when room names are switched off, but does not
        // override the other conditions: no capture running, the move grip not pressed, and the
        // room crossing the current storey.
        return capturingMode() == 0 && !isMoveGripPressed() &&
               (isSelected() || (settings && settings->getRoomNameDisplayed())) &&
               mVisibilityByCurrentStoreyAltitude.get() == eStructureCrossesStorey;
    }
    case eEditionModeStatePrint3D:
    {
        const IPrintExporter* exporter = printExporter();
        // A printed room carries its label until it is part of the print selection.
        return exporter && exporter->isRoomPrinted(this) && !exporter->isRoomInPrintSelection(this);
    }
    default:
        return false;
    }
}

// Fills, places and scales the label, and makes it visible last. A hidden label returns before its
// name, area or the camera are read.
unsigned int RoomEntity::textDirtyBinding()
{
    const arch::Room* bound = room();
    if (!bound || !isLabelShown())
    {
        mLabel->setSubEntitiesVisible(false);
        return nextRebuildCount(textDirty);
    }
    const bool print = editionModeState.get() == eEditionModeStatePrint3D;
    const std::string name = bound->name();
    // In the plan the area goes on a second line below the name; the print mode shows the name
    // alone.
    mLabel->setText(print ? name : name + "\n" + areaText());
    mLabelNode->setPositionZ(print ? 0.0f : 1.0f);
    const math::Vector2<float> centre = bound->getGravityCenter();
    const V3 place(centre.x, centre.y, contourAltitude(*bound));

    // The anchor's own transform is written here, never read with recording:
    // its change must not call this step again.
    engine3D::SceneNode* parent = mLabelAnchorNode->parent.get();
    // The place is in the space of the anchor's parent, while the camera's scale is asked for a
    // world point, hence the conversion. Without a parent the two spaces are taken as the same.
    const V3 world = parent ? parent->worldTransform.get().transformPoint(place) : place;
    float scale = 0.0f;
    if (const CameraManager* cameras = CameraManager::instance())
    {
        // The results of these two reads are dropped: they are there so that a camera move or a
        // zoom runs this step again.
        cameras->getCameraTransform();
        cameras->orthoZoom.get();
        scale = cameras->getWorldScale(world, kLabelWorldScaleBase);
    }
    // A ratio of 0 (a headless screen) counts as 1: dividing by it would
    // give an infinite scale.
    const float k = float(double(scale) / TextEntity::devicePixelRatio());
    // A copy is changed and set back whole, so the anchor's rotation is kept.
    math::Transform3 anchor = mLabelAnchorNode->transform.value();
    anchor.position = place;
    // A world scale of 0.03 on a screen with pixel ratio 2 gives k = 0.015 and an anchor scale of
    // 0.03 in x and y. Without a camera manager the scale is 0 and the label shrinks to nothing.
    anchor.scale = V3(2.0f * k, 2.0f * k, 1.0f);
    mLabelAnchorNode->transform.set(anchor);
    // The anchor already carries the scale that follows the zoom, so the label's own screen-size
    // scaling is switched off.
    mLabel->setConstantScreenSize(false);
    mLabel->setSubEntitiesVisible(true);
    return nextRebuildCount(textDirty);
}

unsigned int RoomEntity::renderingStateDirtyBinding()
{
    const arch::Room* bound = room();
    // Read so that a new material of any surface gets the highlight again;
    // without a room there are no materials to read.
    if (bound)
    {
        floorMaterial.get();
        ceilingMaterial.get();
        topSlabTopMaterial.get();
        bottomSlabBottomMaterial.get();
        topSlabOpeningsMaterial.get();
        bottomSlabOpeningsMaterial.get();
    }
    SkinManager* skin = SkinManager::instance();
    if (!skin)
        return nextRebuildCount(renderingStateDirty);

    // A capture hides the selection colours, but an invalid room stays marked.
    const bool selected = isSelected() && capturingMode() == 0;
    const bool valid = isElementValid();
    const Application* application = Application::instance();
    const IContextualMenuInterface* menu = application ? application->contextualMenuInterface() : nullptr;
    // Without a menu the lowest float stands in, so no real altitude comes within the tolerance of
    // it.
    const float wallTop = menu ? menu->wallTopAltitude() : std::numeric_limits<float>::lowest();
    const float floorAltitude = bound ? contourAltitude(*bound) : 0.0f;
    // With the floor at 3, a height of 2.5 and a slab of 0.3 this is 5.8. Without a room it is the
    // largest float; its distance from the lowest one overflows to infinity, which still fails the
    // match below.
    const float topSlabTopAltitude =
        bound ? floorAltitude + bound->getHeight() + bound->topSlabThickness() : std::numeric_limits<float>::max();
    // A floor at altitude 0 stands on the ground: no wall top is edited there.
    const bool lowMatch = std::fabs(floorAltitude) > kAltitudeTolerance &&
                          std::fabs(floorAltitude - wallTop) <= kAltitudeTolerance;
    const bool highMatch = std::fabs(topSlabTopAltitude - wallTop) <= kAltitudeTolerance;

    // An invalid room takes the invalid colour here even when selected. The plan fill further down
    // decides the other way round: selection first, then validity.
    const Colour base = valid ? skin->accentuationColor.get() : skin->invalidColor.get();
    const Colour highlight(base.x, base.y, base.z, 0.5f);
    const bool highlighted = selected || !valid;
    // Selection or invalidity highlights all six surfaces; a matching wall top highlights just the
    // three at that end of the room.
    for (const Part upper : {ePartTopSlabTop, ePartTopSlabOpenings, ePartCeiling})
        setFilterAndHighlight(*part(upper), highlighted || highMatch, highlight);
    for (const Part lower : {ePartFloor, ePartBottomSlabOpenings, ePartBottomSlabBottom})
        setFilterAndHighlight(*part(lower), highlighted || lowMatch, highlight);
    // Set before the print branch returns, so the width applies in both modes.
    part(ePartFillOpeningsStrokes)->material()->setLineWidth(kOutlineWidth);

    // Print colours are fixed. The early return skips the skin's label colour, font and fill
    // colours, so the label keeps the font it last had.
    if (editionModeState.get() == eEditionModeStatePrint3D)
    {
        mLabel->setColor(kPrintLabelColour);
        part(ePartFill)->setDiffuseColour(kPrintFillColour);
        part(ePartFillOpeningsStrokes)->setDiffuseColour(kPrintFillColour);
        return nextRebuildCount(renderingStateDirty);
    }
    mLabel->setColor(skin->roomNameColor.get());
    mLabel->setFont(skin->guiFont.get(), kLabelFontSize);
    // A room that ends at the current storey is drawn in the colours for structures below it.
    const bool below = mVisibilityByCurrentStoreyAltitude.get() == eStructureEndsAtStorey;
    // The order of the tests is the priority: selected, then invalid, then below, then the plain
    // fill.
    Colour fill = skin->roomFillColor.get();
    if (selected)
        fill = skin->accentuationAlphaColor.get();
    else if (!valid)
        fill = skin->roomFillInvalidColor.get();
    else if (below)
        fill = skin->roomBelowFillColor.get();
    part(ePartFill)->setDiffuseColour(fill);
    // The outlines follow the storey alone; selection and validity do not change their colour.
    part(ePartFillOpeningsStrokes)
        ->setDiffuseColour(below ? skin->wallBelowStrokeColor.get() : skin->wallStrokeColor.get());
    return nextRebuildCount(renderingStateDirty);
}
} // namespace core
