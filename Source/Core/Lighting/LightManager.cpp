/*
 * Shares a limited number of shadow maps among the lights, afresh on each pass. One updateLights
 * collects the camera, the view test and the main light; the other takes all maps back and gives
 * them out by priority until none is left. It works only while the render engine carries the
 * shadow bit, which setShadowsEnabled controls. The list of object entities is kept up by the
 * entity notifications and plays no part in the lending.
 */
#include "Core/Lighting/LightManager.h"

#include "Architecture/NodeList.h"
#include "Architecture/Room.h"
#include "Architecture/StoreyDesc.h"
#include "Architecture/Wall.h"
#include "Core/Application/Application.h"
#include "Core/Application/ISceneManager.h"
#include "Core/Camera/CameraManager.h"
#include "Core/Camera/PerspectiveCameraState.h"
#include "Core/Application/IArchitectureSiteManager.h"
#include "Core/Entities/ObjectEntity.h"
#include "Core/Entities/RoomEntity.h"
#include "Core/Sites/ArchitectureSite.h"
#include "Engine3D/Light.h"
#include "Engine3D/RenderDriver.h"
#include "Engine3D/Camera.h"
#include "Engine3D/Frustum.h"
#include "Engine3D/RenderEngine.h"
#include "Engine3D/SceneNode.h"
#include "Engine3D/ShadowMapPool.h"
#include "Math/AABB3.h"
#include "Math/Polygon.h"

#include <algorithm>
#include <map>
#include <set>
#include <vector>

namespace core
{
namespace
{
LightManager* gLightManager = nullptr;
}

LightManager::LightManager()
{
    gLightManager = this;
}

LightManager::~LightManager()
{
    // Clears the pointer only if no later manager has replaced this one.
    if (gLightManager == this)
        gLightManager = nullptr;
}

LightManager* LightManager::instance()
{
    return gLightManager;
}

void LightManager::entityAdded(ElementEntity* entity)
{
    // Other kinds of entity yield null here and are not recorded.
    if (ObjectEntity* object = entity->asObjectEntity())
        mObjectEntities.push_back(object);
}

void LightManager::entityRemoved(ElementEntity* entity)
{
    ObjectEntity* object = entity->asObjectEntity();
    if (!object)
        return;
    // Removes one entry and keeps the order of the rest; an object that was never recorded is
    // ignored.
    const auto found = std::find(mObjectEntities.begin(), mObjectEntities.end(), object);
    if (found != mObjectEntities.end())
        mObjectEntities.erase(found);
}

ArchitectureSite* LightManager::currentSite()
{
    const Application* application = Application::instance();
    const IArchitectureSiteManager* manager = application ? application->architectureSiteManager() : nullptr;
    return manager ? manager->architectureSite() : nullptr;
}

void LightManager::setShadowsEnabled(bool on)
{
    // Leaves flags and room lights untouched when depth textures are lacking. Switching off skips
    // this test and always goes through.
    if (on && !engine3D::RenderDriver::hasExtension(engine3D::RenderDriver::eDepthTexture))
        return;
    engine3D::RenderEngine* engine = engine3D::RenderEngine::instance();
    bool shadows = on;
    if (engine)
    {
        const int32_t flags = engine->getRenderFlags();
        engine->setRenderFlags(on ? flags | kRenderFlagShadows : flags & ~kRenderFlagShadows);
        // Read back from the engine, so the room lights follow the flag it really holds; without
        // an engine they follow the request.
        shadows = (engine->getRenderFlags() & kRenderFlagShadows) != 0;
    }
    const ArchitectureSite* site = currentSite();
    if (!site)
        return;
    // Brightness goes to all three channels alike, so a room light's previous colour is
    // overwritten with 1.3 or 1.0.
    const float level = shadows ? kShadowedRoomLightLevel : 1.0f;
    std::vector<RoomEntity*> rooms;
    site->currentStoreyRoomEntities(rooms);
    for (RoomEntity* room : rooms)
        if (engine3D::Light* light = room->roomLight())
            light->mColor = math::Vector3<float>(level, level, level);
}
} // namespace core

namespace core
{
namespace
{
// The storey tolerance of a room's contour altitude.
constexpr float kStoreyTolerance = 0.001f;

bool liesOnStorey(const arch::NodeList* contour, float storeyAltitude)
{
    if (!contour)
        return false;
    const float a = contour->altitude();
    // An altitude of 2.5 matches storeys from about 2.499 to 2.501, so float rounding doesn't
    // separate a room from its storey.
    return storeyAltitude >= a - kStoreyTolerance && storeyAltitude <= a + kStoreyTolerance;
}

bool hasObjects(const arch::NodeList* contour)
{
    return contour && !contour->objects().empty();
}

RoomEntity* entityOf(const arch::Room* room)
{
    // The cast is unchecked: whatever is attached to a room must be an ElementEntity. Entities of
    // another kind than rooms then come out as null.
    auto* entity = room ? static_cast<ElementEntity*>(room->getEntity()) : nullptr;
    return entity ? entity->asRoomEntity() : nullptr;
}

math::AABB3 roomBox(const RoomEntity* entity)
{
    const arch::Element* element = entity->element();
    return element ? element->aabb() : math::AABB3();
}

// Lends the pool's records one after another to distinct lights.
class ShadowMapLender
{
public:
    // Holds a reference to the pool's own records, and lights keep pointers into them, so the
    // vector must not be resized while maps are lent. A negative count becomes 0, and 8 maps asked
    // of 4 records become 4.
    explicit ShadowMapLender(engine3D::ShadowMapPool& pool)
        : mRecords(pool.getShadowMaps()),
          // A count above the number of records would index past them.
          mCount(std::min<size_t>(size_t(std::max(0, pool.getShadowMapCount())), pool.getShadowMaps().size()))
    {
    }

    // Step one of every frame: the records are filled from the first without
    // gaps, so the first free one ends the walk.
    void takeBack()
    {
        // Walks all records and not just the first mCount, so lights beyond a lowered count lose
        // their maps too.
        for (engine3D::ShadowMap& record : mRecords)
        {
            if (!record.light)
                break;
            record.light->setShadowMap(nullptr);
            record.light = nullptr;
        }
    }

    bool hasFree() const { return mGiven < mCount; }
    bool holds(engine3D::Light* light) const { return mUsed.count(light) != 0; }

    // Call only after hasFree, as the index isn't checked here. Filling upwards from record 0 is
    // what keeps the records without gaps for the next takeBack.
    void give(engine3D::Light* light)
    {
        engine3D::ShadowMap& record = mRecords[mGiven++];
        record.light = light;
        light->setShadowMap(&record);
        mUsed.insert(light);
    }

private:
    std::vector<engine3D::ShadowMap>& mRecords;
    size_t mCount;
    size_t mGiven = 0;
    std::set<engine3D::Light*> mUsed;
};
} // namespace

void LightManager::updateLights()
{
    View view;
    CameraManager* cameras = CameraManager::instance();
    engine3D::Camera* camera = cameras ? cameras->currentCamera() : nullptr;
    if (cameras)
        view.perspectiveState = int32_t(cameras->getPerspectiveCameraState());
    if (camera)
    {
        if (const engine3D::SceneNode* node = camera->sceneNode.get())
            view.cameraPosition = node->transform.get().position;
        // The lambda keeps a raw camera pointer, which is fine because the view lives only for
        // this call.
        view.isInView = [camera](const math::AABB3& box) { return camera->getFrustum().intersectsAABB(box); };
    }
    const Application* application = Application::instance();
    const ISceneManager* sceneManager = application ? application->sceneManager() : nullptr;
    updateLights(view, sceneManager ? sceneManager->mainLight() : nullptr);
}

void LightManager::updateLights(const View& view, engine3D::Light* mainLight)
{
    const engine3D::RenderEngine* engine = engine3D::RenderEngine::instance();
    if (!engine || !(engine->getRenderFlags() & kRenderFlagShadows))
        return;
    // Without a view test nothing counts as in view, which leaves the main light and the camera's
    // room as the only takers.
    const auto inView = [&view](const math::AABB3& box) { return view.isInView && view.isInView(box); };

    ShadowMapLender lender(engine3D::ShadowMapPool::instance());
    // Has to come before the first give, or it would take back maps lent in this same pass.
    lender.takeBack();

    // The room entities of the current level, by the level's node lists.
    ArchitectureSite* site = currentSite();
    std::vector<RoomEntity*> rooms;
    float storeyAltitude = 0.0f;
    if (const arch::Architecture::StoreyDesc* desc = site ? site->currentStoreyDesc() : nullptr)
    {
        storeyAltitude = desc->mAltitude;
        // Lists without a room or room entity are skipped; the order of the lists decides which
        // room is met first further down.
        for (const arch::NodeList* list : desc->mAllNodeLists.get())
            if (RoomEntity* entity = entityOf(list->room()))
                rooms.push_back(entity);
    }

    if (site && lender.hasFree() && mainLight)
        lender.give(mainLight);

    // In any other camera state the pass ends here, with the main light as the sole holder.
    if (view.perspectiveState != int32_t(PerspectiveCameraState::FPSCamera) &&
        view.perspectiveState != int32_t(PerspectiveCameraState::TransitionToFPSTarget))
        return;

    // The room the camera stands in; while maps are left the first one wins,
    // otherwise a later one replaces it.
    const math::Vector2<float> p(view.cameraPosition.x, view.cameraPosition.y);
    RoomEntity* cameraRoom = nullptr;
    for (RoomEntity* entity : rooms)
    {
        const arch::Room* room = entity->room();
        // Rooms whose ceiling is hidden are passed over here, as they are for the neighbours and
        // the nearest rooms.
        if (!room || !entity->isCeilingVisible.get())
            continue;
        bool contains = false;
        // The assignment inside the condition is intended: it keeps the result for the test after
        // the loop. One polygon containing the point is enough.
        for (const math::Polygon2& polygon : room->getGeometry())
            if ((contains = polygon.containsPoint(p)))
                break;
        if (!contains)
            continue;
        cameraRoom = entity;
        if (lender.hasFree())
        {
            // A room without a light uses up no map, yet still ends the search, so its neighbours
            // are served next.
            if (engine3D::Light* light = entity->roomLight())
                lender.give(light);
            break;
        }
    }

    // The lit rooms across each wall of the camera's room.
    if (cameraRoom && cameraRoom->room())
    {
        std::vector<arch::Wall*> walls;
        cameraRoom->room()->getWalls(walls, false);
        for (const arch::Wall* wall : walls)
        {
            if (!lender.hasFree())
                break;
            // At most one room is considered per wall: the first suitable one ends the loop, even
            // if it has no light, is out of view or already holds a map.
            for (const arch::Room* room : wall->getRooms())
            {
                if (room == cameraRoom->room() || !liesOnStorey(room->contour(), storeyAltitude))
                    continue;
                RoomEntity* entity = entityOf(room);
                if (!entity || !entity->isCeilingVisible.get() || !hasObjects(room->contour()))
                    continue;
                engine3D::Light* light = entity->roomLight();
                // A neighbour sharing two walls with the camera's room turns up twice; the holds
                // test keeps it from taking a second map.
                if (light && !lender.holds(light) && inView(roomBox(entity)))
                    lender.give(light);
                break;
            }
        }
    }

    // The nearest lit rooms in view; of two at the same distance the first
    // listed keeps its place.
    if (!lender.hasFree())
        return;
    // The map sorts by squared distance, which gives the same order as the distance without a
    // root: an offset of (3, 4, 0) is filed under 25.
    std::map<float, RoomEntity*> byDistance;
    for (RoomEntity* entity : rooms)
    {
        const arch::Room* room = entity->room();
        engine3D::Light* light = entity->roomLight();
        if (!room || !light || !liesOnStorey(room->contour(), storeyAltitude) || !entity->isCeilingVisible.get() ||
            !hasObjects(room->contour()) || lender.holds(light))
            continue;
        const engine3D::SceneNode* node = entity->lightNode();
        // A room light without a node is measured as if it stood at the origin.
        const math::Vector3<float> position = node ? node->worldTransform.get().position : math::Vector3<float>();
        const math::Vector3<float> d = position - view.cameraPosition;
        byDistance.emplace(d.x * d.x + d.y * d.y + d.z * d.z, entity);
    }
    for (const auto& entry : byDistance)
    {
        if (!lender.hasFree())
            break;
        // Tested only now, nearest first, so no boxes are checked once the maps run out. With 4
        // maps, of which the main light, the camera's room and one neighbour hold 3, just the
        // nearest room in view gets the last.
        if (inView(roomBox(entry.second)))
            lender.give(entry.second->roomLight());
    }
}
} // namespace core
