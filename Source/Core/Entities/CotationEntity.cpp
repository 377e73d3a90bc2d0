/*
 * Builds and refreshes a dimension line: a line with arrows, a filled and outlined box, and a text
 * label with the length. Subclasses supply updateGeometry and applyRenderingState, which the
 * bindings of two counter properties call; whatever those functions read with dependency recording
 * decides when they run again. buildDimensionMeshes does the shared part of a build: it sets the
 * label, measures it, and uploads the meshes only if an input differs from the last build.
 * createSubEntities has to run before it, since it uses the label and the parts without checking
 * them.
 */
#include "Core/Entities/CotationEntity.h"

#include "Core/Application/Application.h"
#include "Core/Camera/CameraManager.h"
#include "Core/Entities/EntityCommon.h"
#include "Core/Entities/RebuildCount.h"
#include "Core/Entities/SubEntity.h"
#include "Core/Entities/TextEntity.h"
#include "Core/Localizer/Localizer.h"
#include "Engine3D/DynamicStorage.h"
#include "Engine3D/Material.h"
#include "Engine3D/RenderEngine.h"
#include "Engine3D/Renderable.h"
#include "Engine3D/SceneNode.h"
#include "Engine3D/VertexData.h"
#include "Engine3D/VertexFormat.h"
#include "Math/Transform3.h"

namespace core
{
namespace
{
using V2 = math::Vector2<float>;
using V3 = math::Vector3<float>;

// A loop joins the last vertex to the first, so the four corners of the box give a closed outline
// without repeating one.
constexpr int32_t kPrimitiveModeLineLoop = 2;
constexpr uint32_t kPositionsOnly = 1u << engine3D::eVertexAttributePosition3D;
// End points closer than this draw a collapsed line without a label.
constexpr float kMinimumLength = 0.001f;
// The render order of each part within the overlay layer.
constexpr uint32_t kLineOrder = 0;
constexpr uint32_t kArrowsOrder = 1;
// Lies between the line and arrows on one side and the label on the other, so that the box covers
// the line but not the text.
constexpr uint32_t kFrameFillOrder = 2;
constexpr uint32_t kLabelOrder = 4;
constexpr uint32_t kFrameBorderOrder = 5;

SubEntity* createPlainPart(Entity& entity, const char* name)
{
    SubEntity* part = entity.createSubEntity(name);
    part->material()->setShaderProgram("DiffuseColor");
    return part;
}
} // namespace

// Leaves the parts and the label null; they exist only after createSubEntities.
CotationEntity::CotationEntity(const RenderableNames& names) : Entity(eKindDimension), mNames(names) {}

// The node refers to the label by plain pointer, so the label is detached and the node deleted
// while the label still lives. Its removedFromScene answers the addedToScene call made in
// createSubEntities.
CotationEntity::~CotationEntity()
{
    if (mLabelText)
        mLabelText->removedFromScene();
    if (mLabelNode && mLabelText)
        mLabelNode->detachObject(mLabelText.get());
    mLabelNode.reset();
    mLabelText.reset();
}

bool CotationEntity::withGL()
{
    // GL buffers once the engine runs; before it (tools, tests) the vertices
    // stay on the CPU side.
    return engine3D::RenderEngine::instance() != nullptr;
}

V3 CotationEntity::trackedPixelSize()
{
    const CameraManager* cameras = CameraManager::instance();
    if (!cameras)
        return V3(0.0f, 0.0f, 0.0f);
    // These three values are not used; reading them ties the caller's binding to zoom and camera
    // changes, which the size query below is not relied on to do.
    cameras->orthoZoom.get();
    cameras->camera.get();
    cameras->cameraState.get();
    return cameras->getSizeAtDistance(0.0f);
}

void CotationEntity::createSubEntities()
{
    // Dimension lines never take part in selection.
    setHighlighted(false);
    setSelectable(false);
    mArrow = createPlainPart(*this, "arrow");
    mArrow->material()->setLineWidth(1.0f);
    mLine = createPlainPart(*this, "line");
    mLine->material()->setLineWidth(1.0f);
    mFrameFill = createPlainPart(*this, "frameFill");
    mFrameBorder = createPlainPart(*this, "frameBorder");

    mLabelText = std::make_unique<TextEntity>();
    mLabelText->setScene(currentArchitectureScene());
    mLabelText->setRenderFlags(kOverlayLayer);
    mLabelText->setRenderOrder(kLabelOrder);
    // The label joins the scene once, here. The entity's own addedToScene and removedFromScene
    // merely attach it to its node or detach it.
    mLabelText->addedToScene();

    mLabelNode = std::make_unique<engine3D::SceneNode>();
    mLabelNode->lookAt(V3(0.0f, 0.0f, 1.0f), V3(0.0f, 0.0f, -1.0f), V3(1.0f, 0.0f, 0.0f));
    mLabelNode->setPosition(V3(0.0f, 0.0f, 1.0f));
}

void CotationEntity::addedToScene()
{
    if (mLabelNode)
        mLabelNode->setParent(sceneNode.value());
    if (mLabelNode && mLabelText)
        mLabelNode->attachObject(mLabelText.get());
    updateGeometry();
}

// The label and its node are kept, only unhooked, so addedToScene can hang them up again.
void CotationEntity::removedFromScene()
{
    if (mLabelNode && mLabelText)
        mLabelNode->detachObject(mLabelText.get());
    if (mLabelNode)
        mLabelNode->setParent(nullptr);
}

void CotationEntity::updateApplicationEditionModeState(EEditionModeState state, float dt, int flags)
{
    // The geometry comes before the label's update because a build may change the label's text and
    // visibility, which the label then handles in the same pass.
    dirty.get();
    renderingStateDirty.get();
    if (mLabelText)
        mLabelText->updateApplicationEditionModeState(state, dt, flags);
    Entity::updateApplicationEditionModeState(state, dt, flags);
}

// The new count marks the rebuild for whoever watches the property; the number carries no other
// meaning.
unsigned int CotationEntity::dirtyBinding()
{
    updateGeometry();
    return nextRebuildCount(dirty);
}

unsigned int CotationEntity::renderingStateDirtyBinding()
{
    applyRenderingState();
    return nextRebuildCount(renderingStateDirty);
}

bool CotationEntity::canBuildGeometry() const
{
    // Read with dependency recording, so that showing the entity rebuilds it.
    return isVisible() && mLabelText != nullptr;
}

void CotationEntity::addDimensionRenderable(const char* name, SubEntity* subEntity, engine3D::VertexData* vertexData,
                                            uint16_t renderFlags, uint32_t renderOrder, bool cullFaces)
{
    auto* renderable = new engine3D::Renderable(name);
    renderable->setVertexData(vertexData, true);
    // Each part keeps its mesh in slot 0, where setPositions, fillFromStorage and hasAllPartMeshes
    // look for it.
    subEntity->setRenderable(0, renderable);
    renderable->setScene(currentArchitectureScene());
    renderable->setRenderFlags(renderFlags);
    renderable->renderOrder = renderOrder;
    renderable->cullFaceEnabled = cullFaces;
}

// Once the part has a renderable only its vertices change; name, mode and order matter on the
// first call alone, so a part cannot switch its primitive mode later.
void CotationEntity::setPositions(const char* name, SubEntity* subEntity, int32_t mode, const V3* vertices,
                                  uint32_t count, uint32_t renderOrder)
{
    if (engine3D::Renderable* renderable = subEntity->renderable(0))
    {
        renderable->getVertexData()->setVertices(count, vertices);
        // The bounds still describe the old vertices at this point, so they are recomputed before
        // the part is refreshed.
        renderable->updateAABB();
        subEntity->refreshRenderable(0);
        return;
    }
    auto vertexData =
        std::make_unique<engine3D::VertexData>(kPositionsOnly, mode, engine3D::kBufferUsageDynamicDraw, withGL(), false);
    vertexData->setVertices(count, vertices);
    addDimensionRenderable(name, subEntity, vertexData.release(), kOverlayLayer, renderOrder, true);
}

void CotationEntity::fillFromStorage(const char* name, SubEntity* subEntity, const engine3D::DynamicStorage& storage,
                                     uint32_t renderOrder)
{
    if (engine3D::Renderable* renderable = subEntity->renderable(0))
    {
        storage.updateVertexData(*renderable->getVertexData());
        renderable->updateAABB();
        subEntity->refreshRenderable(0);
        return;
    }
    addDimensionRenderable(name, subEntity, storage.createVertexData(true, withGL(), false).release(), kOverlayLayer,
                           renderOrder, false);
}

// A field added to MeshInputs must be compared here too, or a change in it would leave the old
// meshes standing.
bool CotationEntity::MeshInputs::operator==(const MeshInputs& other) const
{
    return p1 == other.p1 && p2 == other.p2 && pixelSize == other.pixelSize && shiftBox == other.shiftBox &&
           boxSlide == other.boxSlide && text == other.text && labelWidth == other.labelWidth &&
           labelHeight == other.labelHeight;
}

bool CotationEntity::hasAllPartMeshes() const
{
    for (const SubEntity* part : {mLine, mArrow, mFrameFill, mFrameBorder})
        if (!part || !part->renderable(0))
            return false;
    return true;
}

CotationGeometry CotationEntity::buildDimensionMeshes(const V2& p1, V2& p2, float pixelSize, bool shiftBox,
                                                      float boxSlide)
{
    float length = (p2 - p1).length();
    // Ends at (0, 0) and (3, 4) give a length of 5; ends 0.0005 apart fall under the limit and
    // collapse, which hides the label and sets the length to 0.
    const bool collapsed = length <= kMinimumLength;
    mLabelText->setSubEntitiesVisible(!collapsed);
    if (collapsed)
    {
        length = 0.0f;
        // The caller sees this change, as p2 is passed by reference. It also makes collapsed lines
        // with the same p1 compare equal, so tiny shifts of p2 cause no new upload.
        p2 = p1;
    }
    mLength = length;
    const Localizer* localizer = Localizer::instance();
    mLabelText->setText(localizer ? localizer->localizeDimensions(length, localizer->isInMeters()) : std::string());

    MeshInputs inputs;
    inputs.p1 = p1;
    inputs.p2 = p2;
    inputs.pixelSize = pixelSize;
    inputs.shiftBox = shiftBox;
    inputs.boxSlide = boxSlide;
    inputs.text = mLabelText->text();
    // The size is read after setText, since it depends on the new text. Text and size are inputs
    // as well, so a change of unit rebuilds the box even when the ends stay put.
    inputs.labelHeight = mLabelText->textHeight();
    inputs.labelWidth = mLabelText->textWidth();
    // Length and label are already current here, so only the mesh work is skipped. The part check
    // forces a build if a part has no renderable.
    if (mMeshesBuilt && inputs == mBuiltInputs && hasAllPartMeshes())
        return mBuiltGeometry;

    const CotationGeometry geometry =
        CotationGeometry::build(p1, p2, pixelSize, inputs.labelWidth, inputs.labelHeight, shiftBox, boxSlide);

    // Four vertices drawn as separate lines make two segments.
    setPositions(mNames[0], mLine, engine3D::kPrimitiveModeLines, geometry.line.data(), 4, kLineOrder);
    engine3D::DynamicStorage fill;
    fill.begin(engine3D::kPrimitiveModeTriangles, 0, false, true, false);
    // For a collapsed line the storage stays empty and is still passed on, so that a box filled by
    // an earlier build does not linger.
    if (!collapsed)
    {
        fill.addQuadPoints(geometry.box.data());
        fill.computeTexCoords(math::Transform3());
    }
    fillFromStorage(mNames[2], mFrameFill, fill, kFrameFillOrder);
    setPositions(mNames[3], mFrameBorder, kPrimitiveModeLineLoop, geometry.box.data(), 4, kFrameBorderOrder);
    // Twelve vertices make four triangles.
    setPositions(mNames[1], mArrow, engine3D::kPrimitiveModeTriangles, geometry.arrows.data(), 12, kArrowsOrder);
    mMeshesBuilt = true;
    // Moved from, so nothing below may read inputs any more.
    mBuiltInputs = std::move(inputs);
    mBuiltGeometry = geometry;
    ++mMeshBuilds;
    return geometry;
}
} // namespace core
