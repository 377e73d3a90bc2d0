#include "Core/Scene/TranslateGripWall.h"

#include "Architecture/Wall.h"
#include "Core/Entities/ControlPointEntity.h"
#include "Core/Entities/RebuildCount.h"
#include "Core/Entities/SubEntity.h"
#include "Core/Entities/WallEntity.h"
#include "Core/Scene/GripParts.h"
#include "Core/Sites/ArchitectureSite.h"
#include "Engine3D/SceneNode.h"
#include "Math/Transform3.h"

#include <string>

namespace core
{
namespace
{
using V2 = math::Vector2<float>;
using V3 = math::Vector3<float>;

const char* const kImage = "gripWall.webp";
const char* const kWallTabName = "TranslateGripWall";

// The tab of index 0 rises towards +y from the grip node's x axis, the tab of
// index 1 hangs towards -y with its image mirrored, so that both read the same
// way from outside the wall.
GripParts::Quad tabQuad(int index)
{
    const float w = TranslateGripWall::kHalfWidth;
    const float h = TranslateGripWall::kHeight;
    if (index == 0)
        return {{V3(-w, 0.0f, 0.0f), V3(w, 0.0f, 0.0f), V3(w, h, 0.0f), V3(-w, h, 0.0f)},
                {V2(0.0f, 0.0f), V2(0.0f, 1.0f), V2(1.0f, 1.0f), V2(1.0f, 0.0f)}};
    return {{V3(-w, -h, 0.0f), V3(w, -h, 0.0f), V3(w, 0.0f, 0.0f), V3(-w, 0.0f, 0.0f)},
            {V2(1.0f, 0.0f), V2(1.0f, 1.0f), V2(0.0f, 1.0f), V2(0.0f, 0.0f)}};
}
} // namespace

TranslateGripWall::TranslateGripWall(int index) : Entity(eKindTranslateGrip), mIndex(uint8_t(index))
{
    mSubEntity = GripParts::createTexturedPart(*this, "TranslateGripWall_" + std::to_string(index), kWallTabName,
                                               kImage, tabQuad(index));
    GripParts::showInOverlay(*mSubEntity, kRenderOrder);
    // Not highlighted: the selection tool then takes a pan on the tab as a
    // move of the selected structure instead of handing it to the tab.
    setHighlighted(false);
}

TranslateGripWall::~TranslateGripWall() = default;

void TranslateGripWall::setSubEntitiesVisible(bool on)
{
    mVisible.set(on);
}

void TranslateGripWall::updateApplicationEditionModeState(EEditionModeState state, float dt, int flags)
{
    visibleDirty.get();
    transformDirty.get();
    Entity::updateApplicationEditionModeState(state, dt, flags);
}

float TranslateGripWall::gripHeight() const
{
    // Both reads are recorded, so that a dimension label placed above the
    // tab follows it.
    if (!isVisible())
        return 0.0f;
    return mHeight * mSubEntity->transform.get().scale.y;
}

unsigned int TranslateGripWall::visibleDirtyBinding()
{
    mSubEntity->setVisible(GripParts::isShown(mVisible.get()));
    return nextRebuildCount(visibleDirty);
}

unsigned int TranslateGripWall::transformDirtyBinding()
{
    const WallEntity* entity = mWallEntity.get();
    const arch::Wall* wall = entity ? entity->wall() : nullptr;
    const engine3D::SceneNode* node = sceneNode.get();
    if (!wall || !node)
        return nextRebuildCount(transformDirty);
    const ArchitectureSite* site = entity->architectureSite();
    ControlPointEntity* point = site ? site->getControlPointEntity(wall->getControlPoint(0)) : nullptr;

    math::Transform3 placed = mSubEntity->transform.value();
    const float s = GripParts::screenScale(node->worldTransform.get().position + V3(0.0f, 0.0f, wall->getHeight()),
                                           GripParts::kWorldScaleBase);
    placed.scale = V3(s, s, s);
    const float halfThickness = wall->getThickness() * 0.5f;
    placed.position.y = mIndex == 0 ? halfThickness : -halfThickness;
    placed.position.z = point ? point->gripAltitude.get() : 0.0f;
    mSubEntity->transform.set(placed);
    return nextRebuildCount(transformDirty);
}
} // namespace core
