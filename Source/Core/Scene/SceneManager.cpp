/*
 * Builds the scene's parts, steps them each frame, and loads and saves their state. The
 * constructor creates the scene first, because its root takes the nodes and its pointer goes to
 * the managers, and registers with the application last; the destructor undoes those links before
 * it deletes the parts. Each frame the lighting (outside the plan only) and the camera are updated
 * first, then the site's entities, then the handles that follow them. A change of edition mode
 * switches the rendering state. The roof queries look at the current storey and pass the roofs
 * they find on to collectRoofClipVolumes.
 */
#include "Core/Scene/SceneManager.h"

#include "Architecture/Architecture.h"
#include "Architecture/Element.h"
#include "Architecture/Object.h"
#include "Architecture/Storey.h"
#include "Architecture/Wall.h"
#include "Core/Application/Application.h"
#include "Core/Camera/CameraManager.h"
#include "Core/Entities/Background.h"
#include "Core/Entities/ElementEntity.h"
#include "Core/Entities/Grid.h"
#include "Core/Entities/ObjectEntity.h"
#include "Core/Entities/GroundEntity.h"
#include "Core/Entities/RulerEntity.h"
#include "Core/Entities/StoreyNode.h"
#include "Core/Entities/WallEntity.h"
#include "Core/Application/ISelectionModel.h"
#include "Core/Scene/RoomGrips.h"
#include "Core/Scene/TranslateGrip.h"
#include "Core/Scene/TranslateGripWall.h"
#include "Core/Scene/WallGrips.h"
#include "Core/Scene/WireGrips.h"
#include "Core/Lighting/DayTimeManager.h"
#include "Core/Lighting/LightManager.h"
#include "Core/Localizer/Localizer.h"
#include "Core/Scene/LitBounds.h"
#include "Core/Scene/ObjectGrips.h"
#include "Core/Scene/TranslateGrip.h"
#include "Core/Sites/ArchitectureSite.h"
#include "Core/Sites/ArchitectureSiteManager.h"
#include "Core/core.pb.h"
#include "Engine3D/ArchitectureScene.h"
#include "Engine3D/Camera.h"
#include "Engine3D/ISkyDome.h"
#include "Engine3D/Light.h"
#include "Engine3D/PostEffectSAO.h"
#include "Engine3D/RenderTarget.h"
#include "Engine3D/SceneNode.h"
#include "Math/AABB2.h"
#include "Platform/PlatformSpecifications.h"
#include "Utilities/Log.h"
#include "Utilities/Profiler.h"
#include "Utilities/StringUtils.h"

#include <algorithm>
#include <cmath>

namespace core
{
namespace
{
// The manager constructed last. A destructor clears it only when it still points to the manager
// being destroyed, so a newer one stays registered.
SceneManager* gSceneManager = nullptr;

// The running build's version code; "0" without a platform object.
std::string runningVersionCode()
{
    // The fallback is the same "0" that loadProject stores for a project without a version code.
    platform::PlatformSpecifications* platform = platform::PlatformSpecifications::instance();
    return platform ? platform->versionCode() : std::string("0");
}

// Moves or inserts the entry at the front and keeps the newest entries.
void addRecent(std::vector<std::string>& list, std::string entry)
{
    // Adding c to a, b, c gives c, a, b: the old place is erased first, so an entry never appears
    // twice. The entry is taken by value, so a caller may pass a string that lives in this very
    // list without the erase or the insert changing it midway.
    const auto found = std::find(list.begin(), list.end(), entry);
    if (found != list.end())
        list.erase(found);
    list.insert(list.begin(), std::move(entry));
    if (list.size() > SceneManager::kRecentListLimit)
        list.resize(SceneManager::kRecentListLimit);
}

// The localised text of the key, the key itself without a localiser.
std::string localised(const Application* application, const char* key)
{
    const Localizer* localizer = application ? application->localizer() : nullptr;
    return localizer ? localizer->translate(key) : std::string(key);
}

void setSkyVisible(DayTimeManager& dayTime, bool visible)
{
    // The day time manager may have no sky dome; the switch then does nothing.
    if (engine3D::ISkyDome* sky = dayTime.getSkyDome())
        sky->setVisible(visible);
}
} // namespace

SceneManager::SceneManager(bool withArchitectureScene)
    : Entity(eKindElement), mCreationVersionCode(runningVersionCode())
{
    // Set before the parts are built, so code they run may already call instance(). Members
    // further down the constructor are still null at that point.
    gSceneManager = this;
    Application* application = Application::instance();

    if (withArchitectureScene)
    {
        mArchitectureScene = std::make_unique<engine3D::ArchitectureScene>();
        if (application)
        {
            application->setArchitectureScene(mArchitectureScene.get());
            application->addScene(mArchitectureScene.get());
            application->setPickScene(mArchitectureScene.get());
        }
    }
    // Null without an architecture scene. Each use below is guarded, so the nodes are still
    // created but hang under no root.
    engine3D::SceneNode* root = rootNode();

    mBackground = std::make_unique<Background>();
    mBackgroundNode = std::make_unique<engine3D::SceneNode>();
    if (root)
        root->addChild(mBackgroundNode.get());
    mBackgroundNode->attachObject(mBackground.get());
    if (engine3D::RenderTarget* target = application ? application->renderTarget() : nullptr)
        target->setBackgroundSizeCallback([this](int width, int height) {
            if (mBackground)
                mBackground->onRenderTargetSizeChanged(width, height);
        });

    mArchitectureSiteManager = std::make_unique<ArchitectureSiteManager>();
    // The camera manager has to exist before the day time manager and the scene are given its
    // current camera below.
    mCameraManager = std::make_unique<CameraManager>(application ? application->cameraManagerHost() : nullptr);

    mGrid = std::make_unique<Grid>();
    mGridNode = std::make_unique<engine3D::SceneNode>();
    mGridNode->attachObject(mGrid.get());
    if (root)
        root->addChild(mGridNode.get());

    mLightManager = std::make_unique<LightManager>();
    mDayTimeManager = std::make_unique<DayTimeManager>();
    mLitBounds = std::make_unique<LitBounds>();
    mDayTimeManager->setScene(mArchitectureScene.get());
    engine3D::Camera* camera = mCameraManager->currentCamera();
    mDayTimeManager->setCamera(camera);
    if (engine3D::PostEffectSAO* sao = mDayTimeManager->sao())
        sao->setCamera(camera);

    if (mArchitectureScene)
    {
        mArchitectureScene->setCamera(camera);
        mCameraNode = camera ? camera->sceneNode.value() : nullptr;
        if (root && mCameraNode)
            root->addChild(mCameraNode);
        // The scene lends its shadow maps through the light manager before a
        // frame with shadows, and asks the application for the edition mode.
        mArchitectureScene->setLightsUpdater([this] {
            if (mLightManager)
                mLightManager->updateLights();
        });
        // Asks the application anew at each call and captures nothing, falling back to the plan
        // just as editionModeStateBinding does.
        mArchitectureScene->setEditionModeSource([] {
            const Application* current = Application::instance();
            return int32_t(current ? current->getEditionModeState() : eEditionModeState2D);
        });
    }
    mCameraManager->setOrthoZoom(kOrthoZoom);

    mObjectGrips = std::make_unique<ObjectGrips>();
    if (root)
        root->attachObject(mObjectGrips.get());
    mObjectGrips->addedToScene();
    // The handles of a selected wall, room or wire, hidden until selected.
    mWallGrips = std::make_unique<WallGrips>();
    // Hangs its node under the root, so the destructor has to delete these handles before the
    // scene that owns the root.
    mRoomGrips = std::make_unique<RoomGrips>(root);
    mWireGrips = std::make_unique<WireGrips>();

    if (application)
    {
        // The application learns of both managers only now, so whoever reaches them through it
        // finds every part in place.
        application->setDayTimeManager(mDayTimeManager.get());
        application->setSceneManager(this);
    }
}

SceneManager::~SceneManager()
{
    Application* application = Application::instance();
    if (application)
    {
        // Each link is cleared only when it still leads to this manager's own part. If another
        // manager has registered since, its registrations stay untouched.
        if (application->sceneManager() == this)
            application->setSceneManager(nullptr);
        if (application->dayTimeManager() == mDayTimeManager.get())
            application->setDayTimeManager(nullptr);
        application->removeScene(mArchitectureScene.get());
        // The application must not keep a scene that is about to go.
        if (mArchitectureScene && application->architectureScene() == mArchitectureScene.get())
            application->setArchitectureScene(nullptr);
        if (mArchitectureScene && application->pickScene() == mArchitectureScene.get())
            application->setPickScene(nullptr);
    }
    mDayTimeManager->setScene(nullptr);
    // A later resize must not reach the deleted background.
    if (engine3D::RenderTarget* target = application ? application->renderTarget() : nullptr)
        target->setBackgroundSizeCallback(nullptr);
    if (mArchitectureScene)
    {
        mArchitectureScene->setLightsUpdater(nullptr);
        mArchitectureScene->setEditionModeSource(nullptr);
    }

    // The camera manager owns its node: it leaves the root, which would
    // otherwise delete it a second time with the scene.
    engine3D::SceneNode* root = rootNode();
    // The parent is checked because the node may have been moved elsewhere or never added; only a
    // child of this root has to be taken out.
    if (root && mCameraNode && mCameraNode->parent.value() == root)
        mCameraNode->setParent(nullptr);
    mCameraNode = nullptr;

    // Its handles and nodes go while the scene root still holds them.
    mObjectGrips->removedFromScene();
    // The handles leave the scene while it, and the nodes they hang on, exist.
    mWallGrips.reset();
    mRoomGrips.reset();
    mWireGrips.reset();

    mGrid.reset();
    mBackground.reset();
    mGridNode.reset();
    mBackgroundNode.reset();
    mLightManager.reset();
    mCameraManager.reset();
    mDayTimeManager.reset();
    mArchitectureSiteManager.reset();
    // The scene goes after the nodes that hung under its root and after the managers that were
    // given pointers to it.
    mArchitectureScene.reset();
    if (gSceneManager == this)
        gSceneManager = nullptr;
}

SceneManager* SceneManager::instance()
{
    return gSceneManager;
}

void SceneManager::clear()
{
    if (mArchitectureSiteManager)
        mArchitectureSiteManager->clear();
}

// Lights and nodes ------------------------------------------------------------

engine3D::Light* SceneManager::mainLight() const
{
    // The lit box of updateLitBounds goes to this light, whereas the rendering states switch
    // shadows on the one from sunLight(). The two come from different getters of the scene, so
    // don't exchange them.
    return mArchitectureScene ? mArchitectureScene->getDayTimeSunLight() : nullptr;
}

engine3D::Light* SceneManager::sunLight() const
{
    return mArchitectureScene ? mArchitectureScene->getSunLight() : nullptr;
}

engine3D::SceneNode* SceneManager::rootNode() const
{
    return mArchitectureScene ? mArchitectureScene->getRootNode() : nullptr;
}

// Edition modes -----------------------------------------------------------------

EEditionModeState SceneManager::editionModeStateBinding()
{
    const Application* application = Application::instance();
    return application ? application->getEditionModeState() : eEditionModeState2D;
}

void SceneManager::onEditionModeStateChanged()
{
    // Passages between the plan and 3D are drawn in the 3D state in both directions, so the plan's
    // lighting comes back only once the state has arrived at 2D. In the same way, each passage to
    // or from the 3D print already uses the print state, which also hides the grid.
    switch (editionModeState.cachedValue())
    {
    case eEditionModeState2D:
        apply2DRenderingState();
        break;
    case eEditionModeState3D:
    case eEditionModeStateTransition2DTo3D:
    case eEditionModeStateTransition3DTo2D:
        apply3DRenderingState();
        break;
    case eEditionModeStatePrint3D:
    case eEditionModeStateTransition2DToPrint3D:
    case eEditionModeStateTransition3DToPrint3D:
    case eEditionModeStateTransitionPrint3DTo2D:
        applyPrint3DRenderingState();
        break;
    }
    // The new lighting shows only in a picture drawn after it. The last
    // passage of a project opened before its view shows ends in a frame
    // drawn in the 3D state; without a new picture the plan would keep that
    // lighting, lighter than the plan's own, until something else changed.
    if (Application* application = Application::instance())
        application->requestRepaint();
}

void SceneManager::apply2DRenderingState()
{
    if (mArchitectureScene)
    {
        // The counterpart is apply3DRenderingState, which reverses the impostor sun, the shadows,
        // the sky and the lighting. It sets neither the ambient colour nor the intensity, so
        // values changed here are not put back there.
        mArchitectureScene->setUseImpostorSun(true);
        mArchitectureScene->setAmbientColor({kPlanAmbientRed, kPlanAmbientGreen, kPlanAmbientBlue});
        if (engine3D::Light* sun = mArchitectureScene->getSunLight())
        {
            sun->setCastShadows(false);
            sun->mIntensity = 1.0f;
        }
    }
    setSkyVisible(*mDayTimeManager, false);
    mDayTimeManager->setLightingEnabled(false);
}

void SceneManager::apply3DRenderingState()
{
    if (mArchitectureScene)
    {
        mArchitectureScene->setUseImpostorSun(false);
        // Follows the switch above so that the impostor sun stands where the sun node is when the
        // 3D state begins.
        mArchitectureScene->moveImpostorSunToSunNode();
        if (engine3D::Light* sun = mArchitectureScene->getSunLight())
            sun->setCastShadows(true);
    }
    setSkyVisible(*mDayTimeManager, true);
    mDayTimeManager->setLightingEnabled(true);
}

void SceneManager::applyPrint3DRenderingState()
{
    // The print state is the 3D state with the grid hidden; everything else comes from the call
    // below.
    mGrid->setSubEntitiesVisible(false);
    apply3DRenderingState();
}

// Per frame -------------------------------------------------------------------

void SceneManager::updateLitBounds()
{
    // Any missing link, from the site to its current storey, ends the step early and leaves the
    // light's box and the scene centre as they were.
    const ArchitectureSite* site = mArchitectureSiteManager ? mArchitectureSiteManager->architectureSite() : nullptr;
    const StoreyNode* node = site ? site->currentStoreyNode() : nullptr;
    arch::Storey* storey = node ? node->storey() : nullptr;
    if (!storey)
        return;
    const math::AABB3 box = mLitBounds->box(*storey);
    if (engine3D::Light* sun = mainLight())
        sun->mLitBox = box;
    // An empty box has no meaningful centre, so the origin stands in for it. The light above gets
    // the box even when it is empty.
    mDayTimeManager->setSceneCenter(box.isEmpty() ? math::Vector3<float>(0.0f, 0.0f, 0.0f) : box.center());
}

void SceneManager::updateEntity(Entity* entity, EEditionModeState state, float dt, int flags)
{
    // Accepts null, which lets callers pass optional entities such as the site's ground or ruler
    // without a check of their own.
    if (entity)
        entity->updateApplicationEditionModeState(state, dt, flags);
}

void SceneManager::updateSiteEntities(EEditionModeState state, float dt, int flags)
{
    ArchitectureSite* site = mArchitectureSiteManager->architectureSite();
    if (!site)
        return;
    // By index: an entity's update may add to the list it is in.
    for (const std::unique_ptr<StoreyNode>& node : site->storeyNodes())
    {
        // Has to run before the wall list is read below, so that the loop steps the walls as they
        // are in this frame.
        node->updateWallEntities();
        const std::vector<ElementEntity*>& entities = node->entities();
        // The size is read again on every pass, so an entity appended during the loop is stepped
        // in the same frame. Iterators would become invalid if the vector had to grow.
        for (size_t i = 0; i < entities.size(); ++i)
            updateEntity(entities[i], state, dt, flags);
        const std::vector<WallEntity*>& walls = node->wallEntities();
        for (size_t i = 0; i < walls.size(); ++i)
            updateEntity(walls[i], state, dt, flags);
        const std::vector<ElementEntity*>& controlPoints = node->controlPointEntities();
        for (size_t i = 0; i < controlPoints.size(); ++i)
            updateEntity(controlPoints[i], state, dt, flags);
    }
    updateEntity(site->groundEntity(), state, dt, flags);
    updateEntity(site->rulerEntity(), state, dt, flags);
}

void SceneManager::updateApplicationEditionModeState(EEditionModeState state, float dt, int flags)
{
    utilities::ProfileScope profile("SceneManager::updateApplicationEditionModeState");
    // Decided by the manager's own property and not by the state argument, which is only handed
    // on. Reading the property here also brings it up to date before anything else is stepped.
    if (editionModeState.get() != eEditionModeState2D)
    {
        // The bounds come first because they hand the day time manager the scene centre that its
        // update then works with.
        updateLitBounds();
        mDayTimeManager->update(dt);
        mLightManager->update(dt);
    }
    // The camera is updated before the entities and handles, so whatever depends on the view, such
    // as handles that keep their size on screen, works with this frame's camera.
    mCameraManager->update(dt);
    if (mArchitectureScene)
        mArchitectureSiteManager->setEditionModeState(dt);
    updateSiteEntities(state, dt, flags);
    updateEntity(mBackground.get(), state, dt, flags);
    updateEntity(mGrid.get(), state, dt, flags);
    updateEntity(mObjectGrips.get(), state, dt, flags);
    // The handles follow the entities they are placed by: the room handle, for one, reads the
    // world transform of the room's label node, which should be settled by then.
    mWallGrips->update(state, dt, flags);
    mRoomGrips->update(state, dt, flags);
    mWireGrips->update(state, dt, flags);
}

// Recent lists and constraint surfaces -------------------------------------------

void SceneManager::addRecentJoinery(std::string id)
{
    addRecent(mRecentJoineries, std::move(id));
}

void SceneManager::addRecentTexture(const std::string& name)
{
    addRecent(mRecentTextures, name);
}

void SceneManager::addRecentObject(std::string id)
{
    addRecent(mRecentObjects, std::move(id));
}

void SceneManager::clearRecentLists()
{
    mRecentTextures.clear();
    mRecentObjects.clear();
    mRecentJoineries.clear();
}

void SceneManager::setConstraintSurfaces(const std::vector<arch::ConstraintSurface>& surfaces)
{
    mConstraintSurfaces.set(surfaces);
}

bool SceneManager::isConstraintSurfaceElement(const arch::Element* element) const
{
    // Compares addresses, not contents, and gives false while no surfaces are set.
    const std::vector<arch::ConstraintSurface>& surfaces = mConstraintSurfaces.get();
    return std::any_of(surfaces.begin(), surfaces.end(),
                       [element](const arch::ConstraintSurface& surface) { return surface.element == element; });
}

// Persistence -------------------------------------------------------------------

bool SceneManager::loadProject(const proto::core::SceneManager& message)
{
    Application* application = Application::instance();
    // Checked before anything is stored, so a refused project leaves the current one as it was. A
    // message without a version passes this test and is treated as version 0.
    if (message.has_protoversion() && message.protoversion() > kProtoVersion)
    {
        const std::string title = localised(application, "PROJECT_NOT_READABLE_TITLE_WARNING");
        // The translated text goes in as an argument of "%s", so a percent sign left in it is
        // printed and not taken for a format specifier.
        const std::string text = utilities::format(
            "%s", utilities::replaceAll(localised(application, "PROJECT_NOT_READABLE_WARNING"), "%PRODUCT%",
                                        Application::productTitle())
                      .c_str());
        if (platform::PlatformSpecifications* platform = platform::PlatformSpecifications::instance())
            platform->errorPopup(__FILE__, __LINE__, title, text);
        utilities::log(eLogLevelError, __FILE__, __LINE__, "Can't parse project created with a newer version.");
        return false;
    }
    mProtoVersion = message.has_protoversion() ? message.protoversion() : 0;
    mVersionCode = message.has_versioncode() ? message.versioncode() : std::string("0");
    // Replaces the creation stamp that the constructor took from the running build. saveProject
    // writes these two values back unchanged, so they keep telling where the project began.
    mCreationProtoVersion = message.has_creationprotoversion() ? message.creationprotoversion() : 0;
    mCreationVersionCode = message.has_creationversioncode() ? message.creationversioncode() : std::string("0");
    utilities::log(eLogLevelInfo, __FILE__, __LINE__,
                   "Loading project with protoVersion %d, versionCode %s, creationProtoVersion %d, "
                   "creationVersionCode %s",
                   int(mProtoVersion), mVersionCode.c_str(), int(mCreationProtoVersion), mCreationVersionCode.c_str());
    utilities::log(eLogLevelInfo, __FILE__, __LINE__, "Current protoVersion %d versionCode %s", int(kProtoVersion),
                   runningVersionCode().c_str());

    // The camera and site managers are loaded even when the message lacks their part, with a
    // default message in its place. The day time manager below is loaded only when its part is
    // present and otherwise keeps its current settings.
    mCameraManager->load(message.has_camera_manager() ? message.camera_manager()
                                                       : proto::core::CameraManager::default_instance(),
                         mProtoVersion);
    mArchitectureSiteManager->load(message.has_architecture_site_manager()
                                       ? message.architecture_site_manager()
                                       : proto::core::ArchitectureSiteManager::default_instance(),
                                   mProtoVersion);
    if (message.has_day_time_manager())
        mDayTimeManager->load(message.day_time_manager());
    // Projects of the older format saved objects standing on the ground a
    // hair off it; a message that names no format is not one of them.
    if (message.has_protoversion() && message.protoversion() < 3)
        fixObjectAltitudes();
    return true;
}

void SceneManager::fixObjectAltitudes()
{
    // Works on the current storey only, so the sites must be loaded first. A message that states
    // version 2 gets here and one that states 3 does not; neither does one without a version,
    // although mProtoVersion is 0 then.
    const ArchitectureSite* site = mArchitectureSiteManager ? mArchitectureSiteManager->architectureSite() : nullptr;
    const StoreyNode* node = site ? site->currentStoreyNode() : nullptr;
    const arch::Storey* storey = node ? node->storey() : nullptr;
    if (!storey)
        return;
    // A copy: a moved object may reorder the storey's list.
    const std::vector<arch::Object*> objects = storey->objects();
    // The static cast relies on each non-null entity of a storey's object being an ElementEntity.
    // Objects without an entity, and entities of another kind, are passed over.
    for (arch::Object* object : objects)
        if (auto* entity = static_cast<ElementEntity*>(object->getEntity()))
            if (ObjectEntity* objectEntity = entity->asObjectEntity())
                objectEntity->fixAltitude();
}

void SceneManager::saveProject(proto::core::SceneManager* message) const
{
    mCameraManager->save(*message->mutable_camera_manager());
    mArchitectureSiteManager->save(*message->mutable_architecture_site_manager());
    mDayTimeManager->save(*message->mutable_day_time_manager());
    // The format and version code are those of the running build, while the creation pair is
    // carried over. A project created by version code "100" and saved by "120" is written with
    // versioncode "120" and creationversioncode "100".
    message->set_protoversion(kProtoVersion);
    message->set_versioncode(runningVersionCode());
    message->set_creationprotoversion(mCreationProtoVersion);
    message->set_creationversioncode(mCreationVersionCode);
}

// Object grips ----------------------------------------------------------------------

Entity* SceneManager::objectTranslateGrip() const
{
    return mObjectGrips ? mObjectGrips->translateGrip() : nullptr;
}

ObjectCotationEntity* SceneManager::objectCotationEntity(int type) const
{
    return mObjectGrips ? mObjectGrips->cotationEntity(type) : nullptr;
}

// Roof clip volumes -----------------------------------------------------------------

// collectRoofClipVolumes: SceneManagerRoofClipVolumes.cpp.

void SceneManager::appendRoofsInBox(const math::AABB3& box, std::vector<arch::Object*>& roofs) const
{
    // Without a current storey, or with an empty box, the function adds nothing and leaves roofs
    // untouched. Otherwise the query takes the box's footprint in x and y, its lower height and
    // its extent upwards: a box from z = 250 to z = 400 asks from 250 over 150.
    const ArchitectureSite* site = mArchitectureSiteManager ? mArchitectureSiteManager->architectureSite() : nullptr;
    const StoreyNode* node = site ? site->currentStoreyNode() : nullptr;
    arch::Storey* storey = node ? node->storey() : nullptr;
    if (!storey || box.isEmpty())
        return;
    // Only the roofs cut: the query leaves the walls and rooms that ask it
    // clean when another kind of object is made, moved or destroyed.
    storey->queryRoofObjects(math::AABB2({box.minimum.x, box.minimum.y}, {box.maximum.x, box.maximum.y}),
                             box.minimum.z, std::fabs(box.maximum.z - box.minimum.z), roofs);
}

void SceneManager::collectRoofClipVolumesInBox(const math::AABB3& box, bool horizontalCut, bool includeLowObjects,
                                               bool withSideVolumes, std::vector<math::ConvexVolume>& cuts,
                                               std::vector<math::ConvexVolume>& sides) const
{
    // Unlike computeRoofClipVolumes, this takes the side volume flag as a plain value, so there is
    // nothing to put off and the collection runs even when no roof was found.
    std::vector<arch::Object*> roofs;
    appendRoofsInBox(box, roofs);
    collectRoofClipVolumes(roofs, box, horizontalCut, includeLowObjects, withSideVolumes, cuts, sides);
}

void SceneManager::computeRoofClipVolumes(const math::AABB3& box, bool isGable, bool isFree,
                                          const std::function<bool()>& hasCommandGroup,
                                          std::vector<math::ConvexVolume>& toRemove,
                                          std::vector<math::ConvexVolume>& toKeep)
{
    // A vector of its own per call: collecting the cuts evaluates the roofs,
    // which may ask this again for another structure.
    std::vector<arch::Object*> roofs;
    appendRoofsInBox(box, roofs);
    // Without a roof the flag changes nothing: left unread, opening a command
    // group does not make every wall far from a roof compute its cut again.
    if (roofs.empty())
        return;
    // A missing callback counts as false. The test comes first because calling an empty
    // std::function throws.
    const bool withSideVolumes = hasCommandGroup && hasCommandGroup();
    // isGable is passed on as horizontalCut and isFree as includeLowObjects. The arguments go by
    // position and both are bool, so a swap would compile without complaint.
    collectRoofClipVolumes(roofs, box, isGable, isFree, withSideVolumes, toRemove, toKeep);
}

void SceneManager::computeRoofClipVolumesForObjects(const std::vector<arch::Object*>& objects, const math::AABB3& box,
                                                    bool horizontalCut, bool includeLowObjects,
                                                    const std::function<bool()>& withSideVolumes,
                                                    std::vector<math::ConvexVolume>& toRemove,
                                                    std::vector<math::ConvexVolume>& toKeep)
{
    // Without a roof the flag changes nothing: left unread, as above.
    const bool hasRoof = std::any_of(objects.begin(), objects.end(), [](const arch::Object* object) {
        // Null entries are tolerated here and simply don't count as roofs.
        return object && object->constraintType() == arch::ConstraintTypeRoof;
    });
    if (!hasRoof)
        return;
    // The whole list goes on, including objects that are not roofs; the test above decides only
    // whether there is work to do. The callback runs at most once, after that test.
    collectRoofClipVolumes(objects, box, horizontalCut, includeLowObjects, withSideVolumes && withSideVolumes(),
                           toRemove, toKeep);
}

// Wall, room and wire handles ---------------------------------------------------

float SceneManager::wallTranslateGripHeight() const
{
    // The first handle's height stands for the wall handles as a whole. The result is 0 while
    // there are none, as during destruction once they are deleted.
    return mWallGrips ? mWallGrips->grip(0).gripHeight() : 0.0f;
}

const Entity* SceneManager::moveGrip() const
{
    // The handle stays owned by the room handles, so the pointer must not be kept beyond the life
    // of this manager.
    return mRoomGrips ? &mRoomGrips->grip() : nullptr;
}

std::vector<ElementEntity*> SceneManager::selectedElementEntities()
{
    const Application* application = Application::instance();
    // Without an application or a selection model the result is an empty list, which callers such
    // as the room handles treat as nothing selected.
    const ISelectionModel* model = application ? application->selectionModel() : nullptr;
    return model ? model->elementEntitySelections() : std::vector<ElementEntity*>();
}
} // namespace core
