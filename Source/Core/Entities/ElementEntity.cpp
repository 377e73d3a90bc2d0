/*
 * Ties an entity to its architecture element in both directions and mirrors the application's
 * selection into the entity's own state. The stored element feeds a binding that filters out
 * destroyed elements, and the other methods reach the element through that binding. The selection
 * is compared with the selection model when it is brought up to date, and a change is then passed
 * on to the base class. The site is reached through the storey node, which may be null.
 */
#include "Core/Entities/ElementEntity.h"

#include "Architecture/Element.h"
#include "Architecture/NodeList.h"
#include "Architecture/Structure.h"
#include "Core/Application/Application.h"
#include "Core/Application/ISelectionModel.h"
#include "Core/Entities/StoreyNode.h"
#include "Core/Sites/ArchitectureSite.h"
#include "Engine3D/SceneNode.h"

#include <algorithm>

namespace core
{
ElementEntity::ElementEntity(arch::Element* element, StoreyNode* storeyNode)
    : Entity(eKindElement), mStoreyNode(storeyNode)
{
    // During construction this call resolves to this class's version, so a subclass override does
    // not run here.
    setElement(element);
}

ElementEntity::~ElementEntity()
{
    // Non-virtual on purpose: the subclasses are gone already.
    ElementEntity::setElement(nullptr);
}

void ElementEntity::setElement(arch::Element* element)
{
    // Read through the binding, which evaluates to null for an element being destroyed, so such an
    // element is not written to.
    if (arch::Element* previous = mElementBinding.get())
        previous->setEntity(nullptr);
    mElement.set(element);
    if (arch::Element* bound = mElement.get())
        bound->setEntity(static_cast<ElementEntity*>(this));
    mElementBinding.update();
}

arch::Element* ElementEntity::elementBinding()
{
    arch::Element* element = mElement.get();
    if (!element || element->isDestroyed())
        return nullptr;
    // Restores the back-pointer whenever the binding is evaluated, should it have come to point
    // elsewhere.
    if (element->getEntity() != static_cast<ElementEntity*>(this))
        element->setEntity(static_cast<ElementEntity*>(this));
    return element;
}

void ElementEntity::onElementDirtyChanged()
{
    // The element's destruction has begun: drop it at once, so that nothing
    // reads a half-destroyed element through this entity.
    const arch::Element* element = mElement.value();
    if (element && element->isDestroyed())
        mElement.set(nullptr);
}

bool ElementEntity::selectedDirtyBinding()
{
    const Application* application = Application::instance();
    const ISelectionModel* model = application ? application->selectionModel() : nullptr;
    return model && model->isEntitySelected(this);
}

void ElementEntity::onSelectedDirtyChanged()
{
    const bool selected = mSelected.cachedValue();
    // The qualified call reads the stored state; the virtual isSelected() would update mSelected
    // again from within its own callback.
    if (selected != Entity::isSelected())
        setSelectedFlag(selected);
}

bool ElementEntity::isSelected() const
{
    mSelected.update();
    return Entity::isSelected();
}

void ElementEntity::updateApplicationEditionModeState(EEditionModeState state, float dt, int flags)
{
    // Applies a pending selection change even when nobody asks isSelected().
    mSelected.update();
    Entity::updateApplicationEditionModeState(state, dt, flags);
}

bool ElementEntity::isOnCurrentStorey() const
{
    return mStoreyNode && mStoreyNode->isCurrent();
}

bool ElementEntity::isElementValid() const
{
    const arch::Element* live = element();
    return live && live->isValid();
}

ArchitectureSite* ElementEntity::architectureSite() const
{
    return mStoreyNode ? mStoreyNode->site() : nullptr;
}

engine3D::SceneNode* ElementEntity::createSiteChildNode() const
{
    auto* node = new engine3D::SceneNode();
    const ArchitectureSite* site = architectureSite();
    // Without a site or a root node, the new node is returned without a parent.
    if (site && site->sceneNode())
        site->sceneNode()->addChild(node);
    return node;
}

void ElementEntity::leaveSelection()
{
    arch::Element* bound = element();
    const Application* application = Application::instance();
    ISelectionModel* selection = application ? application->selectionModel() : nullptr;
    if (!bound || !selection)
        return;
    // The selection lists node lists (a model may also list the element
    // itself): the entity is in it when the element or one of its lists is.
    const std::vector<arch::Element*> selected = selection->selectedElements();
    const auto listed = [&selected](const arch::Element* element) {
        return std::find(selected.begin(), selected.end(), element) != selected.end();
    };
    // Stays empty when the element is not a structure; only the element itself is then looked up.
    std::vector<arch::NodeList*> lists;
    if (const arch::Structure* structure = bound->asStructure())
        structure->getNodeLists(lists);
    if (listed(bound) || std::any_of(lists.begin(), lists.end(), listed))
        selection->toggleElement(bound);
}
} // namespace core
