/*
 * Puts a square on each end of the wire that leads the selection and turns a drag of a square into
 * an undoable change of that wire. Placement runs in the frame step, before the squares' own
 * steps. A drag runs through press, moves and release, which share the command group pointer: the
 * press opens the group, each move empties and refills it, and the release closes it and clears
 * the pointer.
 */
#include "Core/Scene/WireGrips.h"

#include "Architecture/Wire.h"
#include "Core/Application/Application.h"
#include "Core/CommandGroupController.h"
#include "Core/Entities/ElementEntity.h"
#include "Core/Entities/RebuildCount.h"
#include "Core/Entities/WireEntity.h"
#include "Core/Scene/TranslateGripWire.h"
#include "Core/Scene/GripParts.h"
#include "Engine3D/SceneNode.h"

namespace core
{
namespace
{
// The wire entity first in the selection, or null.
WireEntity* firstSelectedWire()
{
    const std::vector<ElementEntity*> selected = SceneManager::selectedElementEntities();
    // Only the front entry counts: a wire selected behind another entity gets no squares and
    // cannot be dragged.
    return selected.empty() || !selected.front() ? nullptr : selected.front()->asWireEntity();
}

// Takes the square off its node, hides it and forgets its wire.
void releaseSquare(TranslateGripWire& grip)
{
    GripParts::detach(grip);
    grip.setSubEntitiesVisible(false);
    grip.setWireEntity(nullptr);
}

void placeSquare(TranslateGripWire& grip, engine3D::SceneNode* node, WireEntity& wire)
{
    if (node)
        node->attachObject(&grip);
    grip.setSubEntitiesVisible(true);
    grip.setWireEntity(&wire);
}
} // namespace

SceneManager::WireGrips::WireGrips()
    : mGrip0(std::make_unique<TranslateGripWire>(0)), mGrip1(std::make_unique<TranslateGripWire>(1))
{
    mGrip0->addedToScene();
    mGrip1->addedToScene();
}

SceneManager::WireGrips::~WireGrips()
{
    for (TranslateGripWire* grip : {mGrip0.get(), mGrip1.get()})
    {
        GripParts::detach(*grip);
        grip->removedFromScene();
    }
    mGrip0.reset();
    mGrip1.reset();
}

void SceneManager::WireGrips::update(EEditionModeState state, float dt, int flags)
{
    dirty.get();
    mGrip0->updateApplicationEditionModeState(state, dt, flags);
    mGrip1->updateApplicationEditionModeState(state, dt, flags);
}

unsigned int SceneManager::WireGrips::dirtyBinding()
{
    // Released first, so the squares end up hidden when the selection no longer starts with a
    // wire.
    releaseSquare(*mGrip0);
    releaseSquare(*mGrip1);
    if (WireEntity* wire = firstSelectedWire())
    {
        placeSquare(*mGrip0, wire->startGripNode(), *wire);
        placeSquare(*mGrip1, wire->endGripNode(), *wire);
    }
    return nextRebuildCount(dirty);
}

void SceneManager::WireGrips::translateGripPressed(TranslateGripWire&)
{
    Application* application = Application::instance();
    if (!application || !firstSelectedWire())
        return;
    mCommandGroup = application->beginCommandGroup(kDragGroupLabel, true);
}

bool SceneManager::WireGrips::translateGripMoved(TranslateGripWire& grip, const math::Vector3<float>& delta)
{
    Application* application = Application::instance();
    WireEntity* entity = firstSelectedWire();
    arch::Wire* wire = entity && entity->isSelected() ? entity->wire() : nullptr;
    // Only the drag's own group may be emptied: without it, the open group
    // would be somebody else's.
    if (!application || !wire || !mCommandGroup ||
        application->commandGroupController().currentCommandGroup() != mCommandGroup)
        return false;
    // The delta covers the whole way since the press, so earlier moves must be undone before it is
    // added. With a start at x = 100 and deltas of 5, then 8, the point goes to 105, back to 100,
    // then to 108; without the undo it would reach 113.
    application->commandGroupController().undoCurrentCommandGroup();
    SceneManager* manager = SceneManager::instance();
    const bool start = grip.index() == 0;
    math::Vector3<float> point = (start ? wire->getStartPoint() : wire->getEndPoint()) + delta;
    // The snap distance is worked out for the moved point. Without a scene manager the point is
    // used unsnapped.
    if (manager)
        manager->snapPoint(wire, point, manager->snapDistance(point));
    // Both ends are set together, so the end that is not dragged is passed back as it stands.
    if (start)
        wire->setPoints(point, wire->getEndPoint());
    else
        wire->setPoints(wire->getStartPoint(), point);
    return true;
}

void SceneManager::WireGrips::translateGripReleased(TranslateGripWire&)
{
    Application* application = Application::instance();
    if (!application || !mCommandGroup)
        return;
    const WireEntity* entity = firstSelectedWire();
    const arch::Wire* wire = entity ? entity->wire() : nullptr;
    // A group left open would block every later undo, so a drag whose wire
    // left the selection is cancelled too.
    if (wire && wire->isValid())
        application->endCommandGroup();
    else
        application->cancelCommandGroup();
    // Cleared so that a late move finds no group of its own and a second release does nothing.
    mCommandGroup = nullptr;
}
} // namespace core
