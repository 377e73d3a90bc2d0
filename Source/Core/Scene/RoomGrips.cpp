/*
 * Keeps one move handle on the first selected room and places it through the dirty property. Each
 * frame, update reads that property, which runs dirtyBinding again when something it depends on
 * has changed, and then steps the handle itself. The position goes to the node that carries the
 * handle, so the handle needs no placing of its own.
 */
#include "Core/Scene/RoomGrips.h"

#include "Architecture/NodeList.h"
#include "Architecture/Room.h"
#include "Core/Application/Application.h"
#include "Core/Application/ISelectionTool.h"
#include "Core/Entities/ElementEntity.h"
#include "Core/Entities/RebuildCount.h"
#include "Core/Entities/RoomEntity.h"
#include "Core/Entities/TextEntity.h"
#include "Core/Scene/TranslateGrip.h"
#include "Engine3D/SceneNode.h"

namespace core
{
namespace
{
const char* const kImage = "controlPoint_move.webp";
// The label's drawn width is its text width times its scale times this.
constexpr float kLabelWidthFactor = 3.0f;

bool isHeld(const Entity& grip)
{
    const Application* application = Application::instance();
    const ISelectionTool* tool = application ? application->selectionTool() : nullptr;
    return tool && tool->pressedEntity() == &grip;
}
} // namespace

SceneManager::RoomGrips::RoomGrips(engine3D::SceneNode* root)
    : mNode(std::make_unique<engine3D::SceneNode>()),
      mGrip(std::make_unique<TranslateGrip>(TranslateGrip::kShapeAll, kImage, kHalfSide))
{
    if (root)
        root->addChild(mNode.get());
    mGrip->setKind(Entity::eKindMoveGrip);
    mNode->attachObject(mGrip.get());
    mGrip->addedToScene();
}

SceneManager::RoomGrips::~RoomGrips()
{
    // The handle is detached before it is deleted, so the node never holds a pointer to a deleted
    // object. The node goes last for the same reason.
    mNode->detachObject(mGrip.get());
    mGrip->removedFromScene();
    mGrip.reset();
    mNode.reset();
}

void SceneManager::RoomGrips::update(EEditionModeState state, float dt, int flags)
{
    dirty.get();
    mGrip->updateApplicationEditionModeState(state, dt, flags);
}

unsigned int SceneManager::RoomGrips::dirtyBinding()
{
    // Hidden first, so that the early return below leaves no handle showing for a selection
    // without a room.
    mGrip->setSubEntitiesVisible(false);
    const std::vector<ElementEntity*> selected = selectedElementEntities();
    // Only the first selected entity counts; an empty selection or a null first entry gives no
    // room.
    RoomEntity* entity = selected.empty() || !selected.front() ? nullptr : selected.front()->asRoomEntity();
    const arch::Room* room = entity ? entity->room() : nullptr;
    // Hidden while the user drags it: the room shows where it goes instead.
    if (!room || isHeld(*mGrip))
        return nextRebuildCount(dirty);
    // Not highlighted: the selection tool takes a pan on it as a move of the
    // selected structure.
    mGrip->setHighlighted(false);
    mGrip->setSubEntitiesVisible(true);

    const SceneManager* manager = SceneManager::instance();
    const bool plan = !manager || manager->editionModeState.get() == eEditionModeState2D;
    math::Vector3<float> at(0.0f, 0.0f, room->contour() ? room->contour()->altitude() : 0.0f);
    const engine3D::SceneNode* labelNode = entity->labelNode();
    const TextEntity* label = entity->label();
    if (plan && labelNode && label)
    {
        // A third of the drawn width falls away again in the division by 6, which leaves half the
        // scaled text width. With textWidth 100, scale 2 and gripSize 140, labelWidth is 600 and
        // the handle sits 70 + 100 = 170 below the label.
        const math::Transform3& placed = labelNode->worldTransform.get();
        const float labelWidth = label->textWidth() * placed.scale.y * kLabelWidthFactor;
        const float gripSize = mGrip->extent() * mGrip->scale().y;
        at.x = placed.position.x;
        at.y = placed.position.y - (gripSize * 0.5f + labelWidth / 6.0f);
    }
    else
    {
        const math::Vector2<float> centroid = room->getContourCentroid();
        at.x = centroid.x;
        at.y = centroid.y;
    }
    mNode->setPosition(at);
    return nextRebuildCount(dirty);
}
} // namespace core
