// The lights of a wall entity's faces: the scene's main light, and on each
// long side either the sun or the light of the room beside it.
#include "Architecture/Wall.h"
#include "Core/Application/Application.h"
#include "Core/Application/ISceneManager.h"
#include "Core/Entities/RoomEntity.h"
#include "Core/Entities/SubEntity.h"
#include "Core/Entities/WallEntity.h"
#include "Core/Sites/ArchitectureSite.h"
#include "Engine3D/Material.h"

namespace core
{
namespace
{
constexpr float kSunShadowIntensityFactor = 1.0f;
constexpr float kRoomLightShadowIntensityFactor = 0.6666667f;
constexpr float kSunLightAmbientRatio = 0.7f;
constexpr float kRoomLightAmbientRatio = 0.3f;

// The camera states in which a room light also lights the walls as a light.
bool seesRoomLightsInFull(PerspectiveCameraState camera)
{
    return camera == FPSCamera || camera == Print3DPreview || camera == TransitionToFPSTarget ||
           camera == TransitionPrint3DPreviewToPrint3DPreview;
}

bool isCeilingShown(const RoomEntity* room)
{
    return room && room->isCeilingVisible.get();
}
} // namespace

engine3D::Light* WallEntity::lightLongFace(arch::EWallSide side, const RoomEntity* room)
{
    SubEntity& part = *mFaces[size_t(side)];
    const arch::Wall& bound = *wall();
    if (!isCeilingShown(room) || bound.isSlabAlignedWithRoom(side) || bound.isGable())
    {
        part.setSunLightEnabled(true);
        part.setFlag1(true);
        part.setShadowIntensityFactor(kSunShadowIntensityFactor);
        part.setSunLightAmbientRatio(kSunLightAmbientRatio);
        return nullptr;
    }
    engine3D::Light* light = room->roomLight();
    part.addSecondaryLight(light);
    part.setAmbientRatio(kRoomLightAmbientRatio);
    if (seesRoomLightsInFull(perspectiveCameraState()))
    {
        part.addLight(light);
        part.setShadowIntensityFactor(kRoomLightShadowIntensityFactor);
    }
    else
        part.setShadowIntensityFactor(kSunShadowIntensityFactor);
    // The setters above pass a value on only when it changes, and the
    // material's ambient colour arrives only with a refresh: a side lit by
    // the room from its first evaluation (a wall drawn in the room, a project
    // opened) would keep the material's first ambient colour, black, and its
    // face turned away from the lamp would be drawn black.
    part.refreshMaterial();
    return light;
}

WallEntity::AssignedLight WallEntity::assignedLightBinding()
{
    AssignedLight result;
    for (SubEntity* face : mFaces)
    {
        face->setSunLightEnabled(false);
        face->setFlag1(false);
        face->clearLights();
    }
    const arch::Wall* bound = wall();
    const Application* application = Application::instance();
    if (!bound || !bound->getControlPoint(0) || !bound->getControlPoint(1) || !application ||
        application->getEditionModeState() == eEditionModeState2D)
        return result;

    for (const int face : {int(arch::eWallSideLeft), int(arch::eWallSideRight)})
        mFaces[size_t(face)]->material()->setTransparencyEnabled(true);
    const ISceneManager* sceneManager = application->sceneManager();
    if (engine3D::Light* mainLight = sceneManager ? sceneManager->mainLight() : nullptr)
        for (const int face : {int(arch::eWallSideLeft), int(arch::eWallSideRight), int(arch::eWallSideFrontLeft),
                               int(arch::eWallSideFrontRight), int(arch::eWallSideBackLeft),
                               int(arch::eWallSideBackRight), kFaceTop})
            mFaces[size_t(face)]->addLight(mainLight);

    const ArchitectureSite* site = architectureSite();
    const RoomEntity* left = site ? site->getRoomEntity(bound->getRoomByWallSide(arch::eWallSideLeft)) : nullptr;
    const RoomEntity* right = site ? site->getRoomEntity(bound->getRoomByWallSide(arch::eWallSideRight)) : nullptr;
    result.left = lightLongFace(arch::eWallSideLeft, left);
    result.right = lightLongFace(arch::eWallSideRight, right);

    SubEntity& top = *mFaces[kFaceTop];
    top.setSunLightEnabled(true);
    top.setFlag1(!isSelected() && !isCeilingShown(left) && !isCeilingShown(right));
    return result;
}
} // namespace core
