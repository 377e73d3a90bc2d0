#include "Core/Entities/ObjectEntity.h"

#include "Architecture/NodeList.h"
#include "Architecture/Object.h"
#include "Architecture/ObjectConstraint.h"
#include "Architecture/ObjectConstraint2.h"
#include "Architecture/Room.h"
#include "Architecture/Wall.h"
#include "Core/Application/Application.h"
#include "Core/Entities/StructureEntity.h"
#include "Core/Entities/SubEntity.h"
#include "Engine3D/Renderable.h"
#include "Engine3D/SceneNode.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

namespace core
{
namespace
{
// Below this height an object counts as flat (a rug, a roof window): it is
// lifted just over the floor it lies on so that the floor does not hide it.
constexpr float kFlatObjectHeight = 0.04f;
constexpr float kFlatObjectLift = 0.02f;
// The plan symbols float this much over what they stand for.
constexpr float kTopViewLift = 0.01f;
// Older projects saved objects standing on the ground a hair off 0.
constexpr float kGroundSnapDistance = 0.03f;

bool isLiftedWhenFlat(arch::EConstraintType type)
{
    return type != arch::ConstraintTypeWall && type != arch::ConstraintTypeWallAttached &&
           type != arch::ConstraintTypeRoomCeiling && type != arch::ConstraintTypeRoof &&
           type != arch::ConstraintTypeFlyingAllowed;
}

EEditionModeState placementEditionMode()
{
    const Application* application = Application::instance();
    return StructureEntity::visibilityEditionMode(application ? application->getEditionModeState()
                                                              : eEditionModeState2D);
}

// Writes the transform into the part's first renderable; the property only
// notifies its readers when the value differs.
void placePlanSymbol(SubEntity& part, const math::Transform3& transform)
{
    if (engine3D::Renderable* renderable = part.renderable(0))
        renderable->transform.set(transform);
}
} // namespace

math::Transform3 ObjectEntity::transformBinding()
{
    const arch::Object* object = getObject();
    if (!object)
        return mTransform.isNeverEvaluated() ? math::Transform3() : mTransform.cachedValue();

    math::Transform3 t = object->transform();
    if (object->getLocalHeight() < kFlatObjectHeight)
    {
        const arch::EConstraintType type = object->constraintType();
        const arch::NodeList* nodeList = object->constraint().nodeList;
        if (isLiftedWhenFlat(type))
            t.position.z = std::max(t.position.z, (nodeList ? nodeList->altitude() : 0.0f) + kFlatObjectLift);
        // A roof window sinks into the slab it opens.
        if (type == arch::ConstraintTypeHole && nodeList && nodeList->room())
            t.position.z -= nodeList->room()->bottomSlabThickness() * 0.5f;
    }

    if (mSceneNode)
        mSceneNode->transform.set(t);
    if (mPositionNode)
        mPositionNode->setPosition(t.position);

    float symbolZ = object->getWorldBottom(t);
    if (placementEditionMode() == eEditionModeState2D)
    {
        const arch::Wall* wall = object->getAttachedWall();
        const arch::Wall* top = wall ? wall->getTopMostWallChunk(true) : nullptr;
        symbolZ = top ? top->getAltitude() + top->getHeight() + kTopViewLift
                      : object->transform().position.z + object->getWorldHeight() + kTopViewLift;
    }

    const math::Transform3 topView(math::Vector3<float>(t.position.x, t.position.y, symbolZ), t.rotation,
                                   math::Vector3<float>(t.scale.x, t.scale.y, 1.0f));
    for (SubEntity* part : mTopViewSubEntities)
        placePlanSymbol(*part, topView);

    // The bay symbol keeps equal x and y scale magnitudes; it is shifted so
    // that its edge at the largest local y stays where the object's own
    // scale puts it.
    float edgeY = -FLT_MAX;
    for (const SubEntity* part : mBayTopViewSubEntities)
        edgeY = std::max(edgeY, part->boundingBox().maximum.y);
    const float bayScaleY = std::copysign(std::fabs(t.scale.x), t.scale.y);
    const float shift = edgeY * t.scale.y - edgeY * bayScaleY;
    math::Vector3<float> bayPosition = t.position + t.rotation.rotate(math::Vector3<float>(0.0f, shift, 0.0f));
    bayPosition.z = symbolZ;
    const math::Transform3 bayTopView(bayPosition, t.rotation, math::Vector3<float>(t.scale.x, bayScaleY, 1.0f));
    for (SubEntity* part : mBayTopViewSubEntities)
        placePlanSymbol(*part, bayTopView);
    return t;
}

void ObjectEntity::fixAltitude()
{
    arch::Object* object = getObject();
    if (!object)
        return;
    // Only objects a hair off the ground are put back on it: one sunk on
    // purpose (a pool) or raised keeps its altitude.
    math::Transform3 t = object->transform();
    if (std::fabs(t.position.z) >= kGroundSnapDistance)
        return;
    t.position.z = 0.0f;
    // The transform follows the first attachment record: that record is
    // moved too, or the next evaluation would lift the object again.
    std::vector<arch::ObjectConstraint2> records = object->constraints2();
    if (!records.empty())
    {
        records.front().setWorldTransform(object->localBox(), t);
        object->setConstraints2WithoutCommand(records);
    }
    object->setTransformValue(t);
}
} // namespace core
