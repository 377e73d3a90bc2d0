/*
 * Shows a wire in the 2D plan as a coloured line, with a wider, fully transparent quad over it for
 * picking. Each state update first brings the geometry and then the colour up to date, by reading
 * two properties whose bindings do the work. The geometry binding takes the end points from the
 * bound wire and the width from the line's material and the camera, creates both renderables on
 * its first run with a wire and refills them afterwards. The entity owns its scene node and two
 * grip nodes, which it releases itself.
 */
#include "Core/Entities/WireEntity.h"

#include "Architecture/Wire.h"
#include "Core/Application/Application.h"
#include "Core/Application/IThumbnailManager.h"
#include "Core/Camera/CameraManager.h"
#include "Core/Entities/EntityCommon.h"
#include "Core/Entities/RebuildCount.h"
#include "Core/Entities/SubEntity.h"
#include "Core/SkinManager/SkinManager.h"
#include "Engine3D/DynamicStorage.h"
#include "Engine3D/Material.h"
#include "Engine3D/RenderEngine.h"
#include "Engine3D/Renderable.h"
#include "Engine3D/SceneNode.h"
#include "Engine3D/VertexData.h"
#include "Engine3D/VertexFormat.h"

#include <cfloat>
#include <cmath>

namespace core
{
namespace
{
using V3 = math::Vector3<float>;

// Counted in skin points, not world units; the picking quad derives its width from it through the
// material.
constexpr float kLineWidth = 2.0f;
// The line lies this far above the plan.
constexpr float kLift = 10.0f;

} // namespace

WireEntity::WireEntity(arch::Wire* wire, StoreyNode* storeyNode) : ElementEntity(wire, storeyNode)
{
    createSubEntities();
}

// The base class holds only a plain pointer to the wire's own node, so the pointer is cleared
// before the node is destroyed; the other way round it would dangle while the base is torn down.
WireEntity::~WireEntity()
{
    mStartGripNode.reset();
    mEndGripNode.reset();
    setSceneNode(nullptr);
    mOwnNode.reset();
}

void WireEntity::createSubEntities()
{
    // The wire's bit is added to the kinds already set, so those of the base are kept.
    setKind(kind() | eKindWire);
    // The storey node leaves element entities where they are: the wire hangs
    // its own node on the site's root node.
    mOwnNode.reset(createSiteChildNode());
    setSceneNode(mOwnNode.get());
    // Read once, here: whether the wire can be selected and picked is settled from the storey that
    // is current at construction.
    const bool current = isOnCurrentStorey();
    setSelectable(current);

    mLine = createSubEntity("wireLine");
    mLine->material()->setShaderProgram("DiffuseColor");
    mLine->material()->setLineWidth(kLineWidth);
    mLine->setPickable(current);
    mLine->setFlag3(current);

    mPickingLine = createSubEntity("wirePickingLine");
    mPickingLine->material()->setShaderProgram("DiffuseColor");
    // An alpha of 0 keeps the quad unseen while the part stays visible, and pickable on the
    // current storey.
    mPickingLine->material()->setDiffuseColor(0.0f, 0.0f, 0.0f, 0.0f);
    mPickingLine->setPickable(current);
    mPickingLine->setFlag3(current);

    mStartGripNode.reset(createSiteChildNode());
    mEndGripNode.reset(createSiteChildNode());
}

// Null when no element is bound or when the element is not a wire, so callers must test the
// result.
arch::Wire* WireEntity::wire() const
{
    arch::Element* bound = element();
    return bound ? bound->asWire() : nullptr;
}

// Refuses in every case, whatever the arguments, as does dragEntered.
bool WireEntity::acceptsInteraction(SubEntity*, const float*, const std::shared_ptr<engine3D::Material>&, int32_t)
{
    return false;
}

bool WireEntity::dragEntered(SubEntity*, const float*, const std::shared_ptr<engine3D::Material>&, int32_t)
{
    return false;
}

void WireEntity::updateApplicationEditionModeState(EEditionModeState state, float dt, int flags)
{
    // A change of selection reaches the state bit first, so the colour
    // follows it in the same frame rather than the next.
    isSelected();
    // The values are dropped; reading the properties runs their bindings when they are out of
    // date. Both are read before the base class does its own update.
    lineEntityDirty.get();
    renderingStateDirty.get();
    ElementEntity::updateApplicationEditionModeState(state, dt, flags);
}

unsigned int WireEntity::lineEntityDirtyBinding()
{
    const Application* application = Application::instance();
    const EEditionModeState mode = application ? application->getEditionModeState() : eEditionModeState2D;
    // Visibility is settled before the test for a bound wire, so it follows the mode even without
    // one. The picking part copies the line's flag, so a hidden line cannot be picked through its
    // quad.
    mLine->setVisible(mode == eEditionModeState2D);
    mPickingLine->setVisible(mLine->testFlags(SubEntity::ePropertyVisible));

    const arch::Wire* bound = wire();
    if (!bound)
        return nextRebuildCount(lineEntityDirty);
    const V3 start = bound->getStartPoint();
    const V3 end = bound->getEndPoint();
    const V3 lift(0.0f, 0.0f, kLift);
    const V3 a = start + lift;
    const V3 b = end + lift;

    // One skin point at the camera's distance from the origin; the camera's
    // transform and zoom are read so that zooming rebuilds the quad.
    float scale = 0.0f;
    if (const CameraManager* cameras = CameraManager::instance())
    {
        cameras->getCameraTransform();
        cameras->orthoZoom.get();
        scale = cameras->getWorldScale(V3(0.0f, 0.0f, 0.0f), 1.0f);
    }
    // With a line width of 2 and a scale of 0.01 this is 0.01. The quad reaches twice that to
    // either side, so it is 0.04 wide, double the drawn line, which makes the wire easier to hit.
    // Without a camera manager the scale is 0 and the quad has no width.
    const float halfWidth = mLine->material()->getLineWidth() * 0.5f * scale;
    V3 direction = end - start;
    // A wire shorter than 0.01 has no dependable direction, so the x axis stands in for it. Only
    // the sideways offset uses this; the corners below still start from the real end points.
    if (direction.x * direction.x + direction.y * direction.y + direction.z * direction.z < 0.0001f)
        direction = V3(0.01f, 0.0f, 0.0f);
    const float length = std::sqrt(direction.x * direction.x + direction.y * direction.y + direction.z * direction.z);
    const V3 unit = length > FLT_EPSILON ? V3(direction.x / length, direction.y / length, direction.z / length)
                                         : V3(0.0f, 0.0f, 0.0f);
    const V3 across = V3(-unit.y, unit.x, 0.0f) * (2.0f * halfWidth);
    // A local storage is enough, since the quad is passed on to the picking renderable's vertex
    // data before the function returns. Its six vertices are the two triangles of the quad.
    engine3D::DynamicStorage quad;
    quad.begin(engine3D::kPrimitiveModeTriangles, 6, false, false, false);
    const V3 corners[4] = {start - across + lift, start + across + lift, end + across + lift, end - across + lift};
    quad.addQuadPoints(corners);
    const float line[6] = {a.x, a.y, a.z, b.x, b.y, b.z};

    engine3D::Renderable* lineRenderable = mLine->renderable(0);
    engine3D::Renderable* pickingRenderable = mPickingLine->renderable(0);
    // The two renderables are made together, so the other branch can rely on both, and on their
    // vertex data, being there.
    if (!lineRenderable || !pickingRenderable)
    {
        // GL buffers once the engine runs; before it the vertices stay on
        // the CPU side.
        const bool withGL = engine3D::RenderEngine::instance() != nullptr;
        // The format is a bit mask with the position as its only attribute, to match the three
        // floats per end point in the array.
        auto lineData = std::make_unique<engine3D::VertexData>(1u << engine3D::eVertexAttributePosition3D,
                                                               engine3D::kPrimitiveModeLines,
                                                               engine3D::kBufferUsageDynamicDraw, withGL, true);
        lineData->setVertices(2, line);
        lineRenderable = new engine3D::Renderable("WireLine");
        lineRenderable->setVertexData(lineData.release(), true);
        mLine->setRenderable(0, lineRenderable);
        lineRenderable->setScene(currentArchitectureScene());
        lineRenderable->setRenderFlags(kOverlayLayer);

        pickingRenderable = new engine3D::Renderable("WireLinePicking");
        pickingRenderable->setVertexData(quad.createVertexData(false, withGL, true).release(), true);
        mPickingLine->setRenderable(0, pickingRenderable);
        pickingRenderable->setScene(currentArchitectureScene());
        pickingRenderable->setRenderFlags(kOverlayLayer);
        // Lets the quad be hit from both sides, so the winding of its corners does not matter.
        pickingRenderable->cullFaceEnabled = false;
    }
    else
    {
        // The vertex data is refilled in place. The boxes and the parts must be refreshed after
        // it, or they would still describe the wire where it was before.
        lineRenderable->getVertexData()->setVertices(2, line);
        lineRenderable->updateAABB();
        mLine->refreshRenderable(0);
        quad.updateVertexData(*pickingRenderable->getVertexData());
        pickingRenderable->updateAABB();
        mPickingLine->refreshRenderable(0);
    }
    return nextRebuildCount(lineEntityDirty);
}

// The accent colour needs three things at once: a selected wire, no capture under way and a skin
// to read from. If one is missing the line is plain red, so a captured picture does not show the
// selection.
unsigned int WireEntity::renderingStateDirtyBinding()
{
    const Application* application = Application::instance();
    const IThumbnailManager* thumbnails = application ? application->thumbnailManager() : nullptr;
    const bool capturing = thumbnails && thumbnails->getCapturingMode() != 0;
    const SkinManager* skin = SkinManager::instance();
    if (isSelected() && !capturing && skin)
    {
        const SkinManager::Colour& accent = skin->accentuationColor.get();
        mLine->material()->setDiffuseColor(accent.x, accent.y, accent.z, accent.w);
    }
    else
    {
        mLine->material()->setDiffuseColor(1.0f, 0.0f, 0.0f, 1.0f);
    }
    return nextRebuildCount(renderingStateDirty);
}
} // namespace core
