#include "Core/Lighting/LightManager.h"

#include "Core/Application/Application.h"
#include "Core/Application/IArchitectureSiteManager.h"
#include "Core/Entities/ObjectEntity.h"
#include "Core/Entities/RoomEntity.h"
#include "Core/Entities/StoreyNode.h"
#include "Core/Sites/ArchitectureSite.h"
#include "Engine3D/Light.h"
#include "Engine3D/RenderDriver.h"
#include "Engine3D/RenderEngine.h"

#include <algorithm>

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
    if (gLightManager == this)
        gLightManager = nullptr;
}

LightManager* LightManager::instance()
{
    return gLightManager;
}

void LightManager::entityAdded(ElementEntity* entity)
{
    if (ObjectEntity* object = entity->asObjectEntity())
        mObjectEntities.push_back(object);
}

void LightManager::entityRemoved(ElementEntity* entity)
{
    ObjectEntity* object = entity->asObjectEntity();
    if (!object)
        return;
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
    if (on && !engine3D::RenderDriver::hasExtension(engine3D::RenderDriver::eDepthTexture))
        return;
    engine3D::RenderEngine* engine = engine3D::RenderEngine::instance();
    bool shadows = on;
    if (engine)
    {
        const int32_t flags = engine->getRenderFlags();
        engine->setRenderFlags(on ? flags | kRenderFlagShadows : flags & ~kRenderFlagShadows);
        shadows = (engine->getRenderFlags() & kRenderFlagShadows) != 0;
    }
    const ArchitectureSite* site = currentSite();
    const StoreyNode* storey = site ? site->currentStoreyNode() : nullptr;
    if (!storey)
        return;
    const float level = shadows ? kShadowedRoomLightLevel : 1.0f;
    for (ElementEntity* entity : storey->entities())
        if (auto* room = dynamic_cast<RoomEntity*>(entity))
            if (engine3D::Light* light = room->roomLight())
                light->mColor = math::Vector3<float>(level, level, level);
}
} // namespace core
