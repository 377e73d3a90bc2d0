/*
 * Decides which assigned light falls on an object and sets up the lighting of its parts to match.
 * findAssignedLight takes the light from the wall, parent object or room that the object belongs
 * to, reading what those entities hold. assignedLightBinding first clears the drawn parts, then
 * applies either that light or the sun settings, and returns the assigned light or null. For a
 * visible object a failed lookup leads to the sun settings, so null is an ordinary result and not
 * an error.
 */
#include "Core/Entities/ObjectEntity.h"

#include "Architecture/Node.h"
#include "Architecture/Object.h"
#include "Architecture/ObjectConstraint2.h"
#include "Architecture/Room.h"
#include "Architecture/Wall.h"
#include "Core/Application/Application.h"
#include "Core/Application/ISceneManager.h"
#include "Core/Entities/RoomEntity.h"
#include "Core/Entities/StructureEntity.h"
#include "Core/Entities/SubEntity.h"
#include "Core/Entities/WallEntity.h"

#include <string>

namespace core
{
namespace
{
// How much a local light's shadows and ambient share weigh on a part it
// lights, and the sun's ambient share otherwise.
constexpr float kLitShadowFactor = 0.6666667f;
constexpr float kLitAmbientRatio = 0.3f;
constexpr float kSunShadowFactor = 1.0f;
constexpr float kSunAmbientRatio = 0.7f;

const WallEntity* wallEntityOf(const arch::Wall* wall)
{
    const auto* entity = wall ? static_cast<const ElementEntity*>(wall->getEntity()) : nullptr;
    return entity ? entity->asWallEntity() : nullptr;
}
} // namespace

// The first case that applies is final. An object on a wall that has no wall entity gets null and
// does not fall through to its parent or room.
engine3D::Light* ObjectEntity::findAssignedLight(const arch::Object& object) const
{
    const arch::Wall* wall = object.getAttachedWall();
    switch (object.constraintType())
    {
    case arch::ConstraintTypeWall:
    {
        // A door or window takes the light of the room on the side seen.
        const WallEntity* entity = wallEntityOf(wall);
        if (!entity)
            return nullptr;
        const WallEntity::AssignedLight& lights = entity->assignedLight.get();
        return attachedWallSideSeen() == arch::eWallSideLeft ? lights.left : lights.right;
    }
    case arch::ConstraintTypeRoof:
        return nullptr;
    default:
        break;
    }

    const arch::ObjectConstraint2* primary = object.getPrimaryConstraint2();
    // A copy of the primary constraint or a default one, so element and surfaceId can be read
    // below without testing primary again.
    const arch::ObjectConstraint2 first = primary ? *primary : arch::ObjectConstraint2();
    if (wall)
    {
        const WallEntity* entity = wallEntityOf(wall);
        if (!entity)
            return nullptr;
        const arch::Node* node = first.element ? first.element->asNode() : nullptr;
        const bool atEnd =
            wall->getControlPointIndex(node ? node->controlPoint() : nullptr) == arch::eControlPointEnd;
        const bool left = first.surfaceId.find("eNodeAnchorSideLeft") != std::string::npos;
        // The wall's direction from the node decides which room side the
        // anchor's left stands on.
        const WallEntity::AssignedLight& lights = entity->assignedLight.get();
        // At the wall's end, a left anchor gives the right light and any other anchor the left
        // one. Away from the end, a left anchor gives the left light and any other the right one.
        return atEnd == left ? lights.right : lights.left;
    }
    if (const arch::Object* parent = object.getParentObject())
    {
        const auto* entity = static_cast<const ElementEntity*>(parent->getEntity());
        const ObjectEntity* parentEntity = entity ? entity->asObjectEntity() : nullptr;
        // A parent still working out its own light has none to give yet.
        if (!parentEntity || parentEntity->mAssignedLight.isUpdating())
            return nullptr;
        return parentEntity->assignedLight();
    }
    if (const arch::Room* room = object.getPrimaryRoom())
    {
        // This surface id alone withholds the room's light, even though the object has a primary
        // room.
        if (first.surfaceId == "topSlabTop")
            return nullptr;
        const auto* entity = static_cast<const ElementEntity*>(room->getEntity());
        const RoomEntity* roomEntity = entity ? entity->asRoomEntity() : nullptr;
        return roomEntity ? roomEntity->assignedLight.get() : nullptr;
    }
    return nullptr;
}

engine3D::Light* ObjectEntity::assignedLightBinding()
{
    // Runs before the early return, so a hidden object keeps neither the sun nor lights from an
    // earlier run on its drawn parts.
    for (SubEntity* part : mDrawnSubEntities)
    {
        part->setSunLightEnabled(false);
        part->clearLights();
    }
    const arch::Object* object = getObject();
    if (!object || !object->isVisible())
        return nullptr;

    const Application* application = Application::instance();
    const EEditionModeState mode = StructureEntity::visibilityEditionMode(
        application ? application->getEditionModeState() : eEditionModeState2D);
    // The plan looks up no assigned light and adds no main light, yet its drawn parts still get
    // the sun flag through the else branch.
    const bool plan = mode == eEditionModeState2D;
    engine3D::Light* light = plan ? nullptr : findAssignedLight(*object);

    if (light)
    {
        // The entity always takes the light as a secondary one, but as a direct one only in the
        // two camera states tested below. The parts in mSubEntityList get both kinds whatever the
        // camera.
        addSecondaryLight(light);
        const PerspectiveCameraState camera = StructureEntity::perspectiveCameraState();
        if (camera == FPSCamera || camera == TransitionToFPSTarget)
            addLight(light);
        setShadowIntensityFactor(kLitShadowFactor);
        setAmbientRatio(kLitAmbientRatio);
        for (SubEntity* part : mDrawnSubEntities)
            part->setSunLightEnabled(false);
        for (SubEntity* part : mSubEntityList)
        {
            part->setSunLightEnabled(false);
            part->addSecondaryLight(light);
            part->addLight(light);
            part->setShadowIntensityFactor(kLitShadowFactor);
            part->setAmbientRatio(kLitAmbientRatio);
        }
    }
    else
    {
        setShadowIntensityFactor(kSunShadowFactor);
        setSunLightAmbientRatio(kSunAmbientRatio);
        // Turns back on what the first loop switched off; in the other branch the flag stays off.
        for (SubEntity* part : mDrawnSubEntities)
            part->setSunLightEnabled(true);
    }

    const ISceneManager* scene = application ? application->sceneManager() : nullptr;
    // Follows both branches: outside the plan the scene's main light is added to the entity even
    // when an assigned light was found.
    if (!plan && scene)
        if (engine3D::Light* sun = scene->mainLight())
            addLight(sun);
    return light;
}
} // namespace core
