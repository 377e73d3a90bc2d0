/*
 * Builds and maintains a flat ground with cut-outs, a fixed red frame around its centre, and the
 * material shown on the ground. The per-frame update pulls four properties, whose bindings read
 * the model and the application state. For the mesh, the path runs from room contours and object
 * volumes to a list of footprints, then to their union, the difference from the square, triangles
 * and finally renderables. The drag handlers share one command group pointer: entering opens the
 * group and changes the environment's material, which the material property then picks up, and
 * leaving or dropping closes the group.
 */
#include "Core/Entities/GroundEntity.h"

#include "Architecture/Architecture.h"
#include "Architecture/Environment.h"
#include "Architecture/NodeList.h"
#include "Architecture/Object.h"
#include "Architecture/Room.h"
#include "Architecture/Storey.h"
#include "Core/Application/Application.h"
#include "Core/Application/ISceneManager.h"
#include "Core/Application/ISelectionTool.h"
#include "Core/Application/IThumbnailManager.h"
#include "Core/Camera/CameraManager.h"
#include "Core/CommandGroupController.h"
#include "Core/Entities/Boolean3D.h"
#include "Core/Entities/EntityCommon.h"
#include "Core/Entities/EntityVertexData.h"
#include "Core/Entities/FootprintUnion.h"
#include "Core/Entities/ObjectEntity.h"
#include "Core/Entities/SubEntity.h"
#include "Core/SkinManager/SkinManager.h"
#include "Core/Sites/ArchitectureSite.h"
#include "Engine3D/DynamicStorage.h"
#include "Engine3D/Material.h"
#include "Engine3D/MaterialManager.h"
#include "Engine3D/Renderable.h"
#include "Engine3D/VertexData.h"
#include "Math/PolygonBooleans.h"
#include "Math/Transform3.h"
#include "Math/Triangulation.h"
#include "Utilities/PathUtils.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <iterator>
#include <utility>

namespace core
{
namespace
{
// Render layers and primitive modes.
constexpr uint16_t kLayerGround = 0x02;
constexpr uint16_t kLayerPlan = 0x08;
constexpr uint16_t kLayerElements = 0x20;
constexpr int32_t kModeTriangles = 4;
// A level is at the ground when its altitude is within a millimetre of 0.
// The limit frame floats this far above the ground.
constexpr float kLimitHeight = 0.06f;
constexpr float kLimitWidth = 0.5f;
constexpr const char* kDragGroupLabel = "GroundEntity::dragEntered eDraggedDataTypeMaterial";

bool isPrintState(EEditionModeState mode)
{
    return mode == eEditionModeStatePrint3D || mode == eEditionModeStateTransition2DToPrint3D ||
           mode == eEditionModeStateTransition3DToPrint3D;
}

// The corners run counter-clockwise seen from above, starting at the lower left; rebuildGroundMesh
// relies on this order when it picks corners by index. A half side of 500 gives (-500, -500),
// (500, -500), (500, 500), (-500, 500).
math::Ring2<float> squareRing(float half)
{
    return math::Ring2<float>{{-half, -half}, {half, -half}, {half, half}, {-half, half}};
}

bool isFinite(const math::Transform3& t)
{
    const float values[] = {t.position.x, t.position.y, t.position.z, t.rotation.w, t.rotation.x,
                            t.rotation.y, t.rotation.z, t.scale.x,    t.scale.y,    t.scale.z};
    return std::all_of(std::begin(values), std::end(values), [](float v) { return std::isfinite(v); });
}

void appendRoomFootprints(const arch::Storey& storey, FootprintUnion& footprints)
{
    for (const arch::Room* room : storey.rooms())
    {
        const arch::NodeList* contour = room ? room->contour() : nullptr;
        if (!contour || contour->constraint().nodeList)
            continue;
        const float altitude = contour->altitude();
        // The tolerance widens the test to both sides of 0, bounds included. With a tolerance of
        // 0.001, a contour at 0.0005 or -0.0005 still cuts the ground and one at 0.2 does not.
        if (altitude + kAltitudeTolerance < 0.0f || altitude - kAltitudeTolerance > 0.0f)
            continue;
        footprints.add(contour->polygon());
    }
}

// An object cuts the ground through the floor volumes of its model, which its entity holds and not
// the architecture object; an object without an entity in the site is therefore passed over.
void appendFloorVolumes(const ArchitectureSite& site, const arch::Storey& storey, FootprintUnion& footprints)
{
    for (const arch::Object* object : storey.objects())
    {
        if (!object || object->constraintType() == arch::ConstraintTypeHole)
            continue;
        const ObjectEntity* entity = site.getObjectEntity(object);
        if (!entity)
            continue;
        const std::deque<Boolean3D>& volumes = entity->getModelBooleans();
        // The placement is read only for an object that has a floor volume:
        // the moves of the others (doors, furniture) leave the ground clean.
        if (std::none_of(volumes.begin(), volumes.end(),
                         [](const Boolean3D& volume) { return volume.type == Boolean3D::Floor; }))
            continue;
        const math::Transform3& transform = object->transform();
        // Only an object whose bottom is at or below 0 cuts: a bottom of -0.3 or exactly 0 goes
        // on, one of 0.05 leaves the ground whole.
        const float bottom = object->getWorldBottom();
        // A non-finite placement would carry NaN outlines into the union,
        // whose result is then undefined: such an object cuts nothing.
        if (!std::isfinite(bottom) || !isFinite(transform) || bottom > 0.0f)
            continue;
        for (const Boolean3D& volume : volumes)
        {
            if (volume.type != Boolean3D::Floor)
                continue;
            math::MultiPolygon2 outline;
            volume.appendTransformedPolygons(transform, math::Quaternion::IDENTITY, outline);
            footprints.add(std::move(outline));
        }
    }
}

} // namespace

GroundEntity::GroundEntity(ArchitectureSite* site) : Entity(eKindGround), mSite(site)
{
    createSubEntities();
}

GroundEntity::~GroundEntity()
{
    // A drag still open would leave its group open with nobody to close it.
    // A group that someone else has closed since is not ours to cancel.
    Application* application = Application::instance();
    if (mCommandGroup && application &&
        application->commandGroupController().currentCommandGroup() == mCommandGroup)
        application->cancelCommandGroup();
    mCommandGroup = nullptr;
    for (size_t index = 0; index < mGroundMesh->renderableCount(); ++index)
        if (engine3D::Renderable* renderable = mGroundMesh->renderable(index))
            renderable->setScene(nullptr);
}

// Only the frame gets its geometry here; the ground mesh gets its triangles when
// groundSubEntityDirty is first evaluated outside the plan.
void GroundEntity::createSubEntities()
{
    mGroundMesh = createSubEntity("groundMesh");
    mGroundMesh->material()->setShaderProgram("auto 3D");
    mGroundMesh->setPickable(true);
    mGroundMesh->setShadowCosTheta(-0.1f);

    mGroundLimit = createSubEntity("groundLimit");
    mGroundLimit->material()->setShaderProgram("DiffuseColor");
    mGroundLimit->material()->setDiffuseColor(1.0f, 0.0f, 0.0f, 0.5f);
    buildGroundLimit();
}

// The frame is four trapezoids, left, right, bottom and top, whose slanted ends meet on the
// diagonals of the corners. They do not overlap, so the half-transparent red is not blended twice
// there. All four wind counter-clockwise seen from above.
void GroundEntity::buildGroundLimit()
{
    engine3D::DynamicStorage storage;
    // Four quads of two triangles with three vertices each make the 24.
    storage.begin(kModeTriangles, 24, true, true, false);
    const float in = kLimitHalfSize;
    const float out = kLimitHalfSize + kLimitWidth;
    const float z = kLimitHeight;
    using V3 = math::Vector3<float>;
    const V3 quads[4][4] = {
        {V3(-out, -out, z), V3(-in, -in, z), V3(-in, in, z), V3(-out, out, z)},
        {V3(out, out, z), V3(in, in, z), V3(in, -in, z), V3(out, -out, z)},
        {V3(out, -out, z), V3(in, -in, z), V3(-in, -in, z), V3(-out, -out, z)},
        {V3(-out, out, z), V3(-in, in, z), V3(in, in, z), V3(out, out, z)},
    };
    for (const auto& quad : quads)
        storage.addQuadPoints(quad);
    storage.computeTexCoords(math::Transform3());

    auto* renderable = new engine3D::Renderable("GroundLimit");
    renderable->setVertexData(storage.createVertexData(false, entityVertexDataUsesGL(), true).release(), true);
    mGroundLimit->addRenderable(renderable);
    renderable->setScene(currentArchitectureScene());
    renderable->setRenderFlags(kLayerPlan);
}

// Reading a property is what brings it up to date, so one left out here would not be refreshed by
// this update. groundFootprints is not in the list because rebuildGroundMesh reads it when it
// needs it.
void GroundEntity::updateApplicationEditionModeState(EEditionModeState state, float dt, int flags)
{
    materialName.get();
    groundSubEntityDirty.get();
    subEntititesVisibleDirty.get();
    renderingStateDirty.get();
    Entity::updateApplicationEditionModeState(state, dt, flags);
}

// Material ---------------------------------------------------------------

std::string GroundEntity::materialNameBinding()
{
    const arch::Architecture* architecture = mSite ? mSite->architecture() : nullptr;
    const arch::Environment* environment = architecture ? architecture->environment() : nullptr;
    return environment ? environment->groundMaterial() : std::string();
}

// Works on the mesh's existing material instead of replacing it. The environment's name comes
// first and gets its extension here, so "grass" is looked up as "grass.mat". With no name the skin
// decides: a "mat" entry is loaded as a material, another non-empty entry becomes the diffuse
// texture.
void GroundEntity::onMaterialNameChanged()
{
    const std::string& name = materialName.cachedValue();
    const std::shared_ptr<engine3D::Material>& material = mGroundMesh->material();
    if (!name.empty())
    {
        engine3D::MaterialManager::getInstance()->getMaterialOrStandIn(name + ".mat", material);
        return;
    }
    SkinManager* skin = SkinManager::instance();
    const std::string skinMaterial = skin ? skin->groundMaterial.value() : std::string();
    // The material object is reused, so a diffuse colour left by an earlier material would
    // otherwise tint the skin's texture.
    material->setDiffuseColor(1.0f, 1.0f, 1.0f, 1.0f);
    material->setOverlayColor(-1.0f, -1.0f, -1.0f);
    if (utilities::fileExtension(skinMaterial) == "mat")
    {
        engine3D::MaterialManager::getInstance()->getMaterialOrStandIn(skinMaterial, material);
        return;
    }
    material->setShaderProgram("auto 3D");
    if (skin && !skinMaterial.empty())
        material->setDiffuseTexture(skin->resolvePath(skinMaterial, true), true, true);
}

// Sets the material inside a command group, so that dragExited can take the preview back as a
// whole and dropped can keep it. While a group is open a second enter does nothing, so groups do
// not nest. The result is true even for data that is ignored.
bool GroundEntity::dragEntered(SubEntity*, const float*, const std::shared_ptr<engine3D::Material>& material,
                               int32_t dataType)
{
    Application* application = Application::instance();
    if (dataType != eDraggedDataTypeMaterial || !application || !material || mCommandGroup)
        return true;
    arch::Architecture* architecture = mSite ? mSite->architecture() : nullptr;
    arch::Environment* environment = architecture ? architecture->environment() : nullptr;
    if (!environment)
        return true;
    mCommandGroup = application->beginCommandGroup(kDragGroupLabel, false);
    environment->setGroundMaterial(material->getName(), true);
    return true;
}

void GroundEntity::dragExited(SubEntity*, const float*, const std::shared_ptr<engine3D::Material>&, int32_t dataType)
{
    if (dataType != eDraggedDataTypeMaterial || !mCommandGroup)
        return;
    mCommandGroup = nullptr;
    if (Application* application = Application::instance())
        application->cancelCommandGroup();
}

// Ending the group keeps the material set by dragEntered as one undoable step. A material drop
// without an open group goes straight to the base class; other data stops at the first test.
void GroundEntity::dropped(SubEntity* subEntity, const float* position,
                           const std::shared_ptr<engine3D::Material>& material, int32_t dataType)
{
    if (dataType != eDraggedDataTypeMaterial)
        return;
    if (mCommandGroup)
    {
        mCommandGroup = nullptr;
        if (Application* application = Application::instance())
            application->endCommandGroup();
    }
    Entity::dropped(subEntity, position, material, dataType);
}

void GroundEntity::dragMoved(SubEntity*, const float*, const std::shared_ptr<engine3D::Material>&, int32_t) {}

// Ground mesh ------------------------------------------------------------

bool GroundEntity::isMoveGripPressed() const
{
    const Application* application = Application::instance();
    if (!application || !application->selectionTool() || !application->sceneManager())
        return false;
    const Entity* grip = application->sceneManager()->objectTranslateGrip();
    // Without the null test, a missing grip would equal a null pressed entity and the result would
    // be true with nothing pressed.
    return grip && application->selectionTool()->pressedEntity() == grip;
}

void GroundEntity::computeGroundPolygons(const ArchitectureSite& site, const arch::Storey& storey,
                                         std::vector<math::Polygon2>& ground)
{
    FootprintUnion collected;
    appendRoomFootprints(storey, collected);
    appendFloorVolumes(site, storey, collected);
    groundPolygonsFromFootprints(collected.takeParts(), ground);
}

void GroundEntity::groundPolygonsFromFootprints(std::vector<math::MultiPolygon2> footprints,
                                                std::vector<math::Polygon2>& ground)
{
    math::Polygon2 square;
    square.outer = squareRing(kGroundHalfSize);
    // The footprints are merged before the subtraction, so an area shared by two of them counts
    // once. One room of 10 m by 10 m takes 100 from the 1,000,000 square metres and leaves
    // 999,900; with no footprint the plain square is the result.
    const math::MultiPolygon2 merged = FootprintUnion(std::move(footprints)).take();
    if (merged.empty())
        ground.push_back(square);
    else
        math::computeDifference(square, merged, ground);
}

std::vector<math::MultiPolygon2> GroundEntity::groundFootprintsBinding()
{
    const arch::Architecture* architecture = mSite ? mSite->architecture() : nullptr;
    const arch::Storey* storey = architecture ? architecture->currentStorey() : nullptr;
    if (!storey)
        return {};
    FootprintUnion collected;
    appendRoomFootprints(*storey, collected);
    appendFloorVolumes(*mSite, *storey, collected);
    return collected.takeParts();
}

// In the plan the mesh is hidden, so no triangles are computed and the footprints are not read.
// The building is a side effect of the evaluation; the returned count carries no geometry.
uint32_t GroundEntity::groundSubEntityDirtyBinding()
{
    if (currentEditionMode() != eEditionModeState2D)
        rebuildGroundMesh();
    return nextCount(groundSubEntityDirty);
}

void GroundEntity::rebuildGroundMesh()
{
    const arch::Architecture* architecture = mSite ? mSite->architecture() : nullptr;
    const arch::Storey* storey = architecture ? architecture->currentStorey() : nullptr;
    std::vector<math::Vector3<float>> triangles;
    // While the move grip is held the ground is the whole square without holes, so a rebuild
    // during the move runs no union, difference or triangulation. Two triangles, corners 0 1 2 and
    // 2 3 0, cover it.
    if (!storey || isMoveGripPressed())
    {
        const math::Ring2<float> square = squareRing(kGroundHalfSize);
        for (const int corner : {0, 1, 2, 2, 3, 0})
            triangles.emplace_back(square[corner].x, square[corner].y, 0.0f);
    }
    else
    {
        std::vector<math::Polygon2> ground;
        groundPolygonsFromFootprints(groundFootprints.get(), ground);
        std::vector<math::Triangle2> pieces;
        math::triangulatePolygons(ground, pieces);
        triangles.reserve(pieces.size() * 3);
        for (const math::Triangle2& piece : pieces)
            for (const math::Vector2<float>& corner : piece.corners)
                triangles.emplace_back(corner.x, corner.y, 0.0f);
    }
    ++mGroundMeshBuilds;
    uploadGround(triangles);
    setUpLighting();
}

void GroundEntity::uploadGround(const std::vector<math::Vector3<float>>& triangles)
{
    // Whole triangles only: the run length is a multiple of three.
    constexpr size_t kRun = engine3D::DynamicStorage::kIdentityIndexCount / 3 * 3;
    // Rounds up, with at least one run even for an empty list, so that old triangles are
    // overwritten when the footprints cover the whole square. If a run held 99 vertices, 201 would
    // give (201 + 98) / 99 = 3 runs of 99, 99 and 3.
    const size_t runs = std::max<size_t>(1, (triangles.size() + kRun - 1) / kRun);
    for (size_t run = 0; run < runs; ++run)
    {
        const size_t first = run * kRun;
        const size_t count = std::min(kRun, triangles.size() - std::min(first, triangles.size()));
        engine3D::DynamicStorage storage;
        storage.begin(kModeTriangles, uint32_t(count), true, true, true);
        if (count != 0)
        {
            const std::vector<math::Vector3<float>> points(triangles.begin() + long(first),
                                                           triangles.begin() + long(first + count));
            storage.addTriangles(points);
        }
        storage.setAllNormals(math::Vector3<float>(0.0f, 0.0f, 1.0f));
        storage.computeTexCoords(math::Transform3());
        storage.computeTangents();

        engine3D::Renderable* renderable = mGroundMesh->renderable(run);
        if (renderable && renderable->getVertexData())
        {
            // Refilling in place keeps the renderable with its scene and render flags, which are
            // set only when it is created; the bounds still have to follow the new vertices.
            storage.updateVertexData(*renderable->getVertexData());
            renderable->updateAABB();
            mGroundMesh->refreshRenderable(run);
            continue;
        }
        renderable = new engine3D::Renderable("Ground");
        renderable->setVertexData(storage.createVertexData(true, entityVertexDataUsesGL(), true).release(), true);
        mGroundMesh->setRenderable(run, renderable);
        renderable->setScene(currentArchitectureScene());
        renderable->setRenderFlags(kLayerGround);
    }
    // Fewer triangles than last time leave renderables behind the last run. Each leaves the scene
    // and the sub-entity before it is deleted, or they would hold a dangling pointer. Working from
    // the end keeps the indices of the runs in use.
    while (mGroundMesh->renderableCount() > runs)
    {
        engine3D::Renderable* surplus = mGroundMesh->renderable(mGroundMesh->renderableCount() - 1);
        if (surplus)
            surplus->setScene(nullptr);
        mGroundMesh->removeRenderable(surplus);
        delete surplus;
    }
}

// Runs after each rebuild, so the lights are cleared first; otherwise the main light would be
// added once more every time.
void GroundEntity::setUpLighting()
{
    mGroundMesh->clearLights();
    mGroundMesh->setFlag1(true);
    mGroundMesh->setSunLightAmbientRatio(0.7f);
    mGroundMesh->setSunLightEnabled(true);
    mGroundMesh->setFlag7(false);
    const Application* application = Application::instance();
    if (application && application->sceneManager())
        if (engine3D::Light* light = application->sceneManager()->mainLight())
            mGroundMesh->addLight(light);
}

// Visibility and rendering state -------------------------------------------

uint32_t GroundEntity::subEntititesVisibleDirtyBinding()
{
    const Application* application = Application::instance();
    const EEditionModeState mode = currentEditionMode();
    const bool visitor = application && application->isInVisitorMode();
    const CameraManager* camera = CameraManager::instance();
    const bool firstPerson =
        mode == eEditionModeState3D && camera && camera->getPerspectiveCameraState() == FPSCamera;
    const IThumbnailManager* thumbnails = application ? application->thumbnailManager() : nullptr;
    const bool capturing = thumbnails && thumbnails->getCapturingMode() != 0;
    // The ground shows neither in the plan nor in print, whereas the frame can stay visible in the
    // plan; the frame also disappears for visitors, in first person and while a thumbnail is
    // captured.
    mGroundMesh->setVisible(mode != eEditionModeState2D && !isPrintState(mode));
    mGroundLimit->setVisible(!visitor && !firstPerson && !capturing && !isPrintState(mode));
    return nextCount(subEntititesVisibleDirty);
}

// The frame is the single renderable made by buildGroundLimit, so index 0 covers all of it. In the
// plan it goes to the plan layer with render order 3, elsewhere to the elements layer with order
// 0.
uint32_t GroundEntity::renderingStateDirtyBinding()
{
    const bool plan = currentEditionMode() == eEditionModeState2D;
    if (engine3D::Renderable* renderable = mGroundLimit->renderable(0))
    {
        renderable->setRenderFlags(plan ? kLayerPlan : kLayerElements);
        renderable->renderOrder = plan ? 3u : 0u;
    }
    return nextCount(renderingStateDirty);
}
} // namespace core
