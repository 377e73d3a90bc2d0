#pragma once

#include "Core/Entities/Entity.h"
#include "Utilities/BasicProperty.h"
#include "Utilities/DirtySlotProperty.h"
#include "Utilities/Property.h"

#include <vector>

namespace arch
{
class Element;
}

namespace engine3D
{
class SceneNode;
}

namespace core
{
class ArchitectureSite;
class CommentEntity;
class ControlPointEntity;
class NodeEntity;
class NodeListEntity;
class ObjectEntity;
class PlanEntity;
class RoomEntity;
class StoreyNode;
class StructureEntity;
class WallEntity;
class WireEntity;

// The scene entity of one element of a storey. The binding runs both ways:
// the element keeps a back-pointer to its entity, and the entity forgets the
// element as soon as the element's destruction begins, so every binding that
// read element() turns null without any call on the entity.
class ElementEntity : public Entity
{
public:
    ElementEntity(arch::Element* element, StoreyNode* storeyNode);
    // Unbinds, so that the element no longer points to the entity.
    ~ElementEntity() override;
    ElementEntity(const ElementEntity&) = delete;
    ElementEntity& operator=(const ElementEntity&) = delete;

    // Re-evaluates the selection first, which may apply a change.
    bool isSelected() const override;
    void updateApplicationEditionModeState(EEditionModeState state, float dt, int flags) override;

    // Binds the entity to the element (null unbinds): the previous element
    // loses its back-pointer, the new one points to this entity.
    virtual void setElement(arch::Element* element);

    virtual ObjectEntity* asObjectEntity() { return nullptr; }
    virtual const ObjectEntity* asObjectEntity() const { return nullptr; }
    virtual PlanEntity* asPlanEntity() { return nullptr; }
    virtual const PlanEntity* asPlanEntity() const { return nullptr; }
    virtual StructureEntity* asStructureEntity() { return nullptr; }
    virtual const StructureEntity* asStructureEntity() const { return nullptr; }
    virtual RoomEntity* asRoomEntity() { return nullptr; }
    virtual const RoomEntity* asRoomEntity() const { return nullptr; }
    virtual WallEntity* asWallEntity() { return nullptr; }
    virtual const WallEntity* asWallEntity() const { return nullptr; }
    virtual ControlPointEntity* asControlPointEntity() { return nullptr; }
    virtual const ControlPointEntity* asControlPointEntity() const { return nullptr; }
    virtual NodeEntity* asNodeEntity() { return nullptr; }
    virtual const NodeEntity* asNodeEntity() const { return nullptr; }
    virtual NodeListEntity* asNodeListEntity() { return nullptr; }
    virtual const NodeListEntity* asNodeListEntity() const { return nullptr; }
    virtual WireEntity* asWireEntity() { return nullptr; }
    virtual const WireEntity* asWireEntity() const { return nullptr; }
    virtual CommentEntity* asCommentEntity() { return nullptr; }
    virtual const CommentEntity* asCommentEntity() const { return nullptr; }

    // The live element: the bound one while it is not being destroyed, else
    // null. Read with dependency recording.
    arch::Element* element() const { return mElementBinding.get(); }
    StoreyNode* storeyNode() const { return mStoreyNode; }
    // The parts that the printable-model export walks, in its order.
    const std::vector<SubEntity*>& subEntityList() const { return mSubEntityList; }
    void setStoreyNode(StoreyNode* node) { mStoreyNode = node; }
    // True while the storey node is the site's current one.
    bool isOnCurrentStorey() const;
    // A live element whose valid flag is set.
    bool isElementValid() const;
    ArchitectureSite* architectureSite() const;

    arch::Element* elementBinding();
    void onElementDirtyChanged();
    bool selectedDirtyBinding();
    void onSelectedDirtyChanged();

protected:
    // Takes the element out of the selection, and only when the selection
    // model holds it or one of its node lists: a toggle on an element it
    // does not hold would select it.
    void leaveSelection();
    // A new unnamed scene node, made a child of the site's root node when the
    // entity has a site. The caller owns it and deletes it while the root
    // exists: deleting a node takes it out of its parent's children.
    engine3D::SceneNode* createSiteChildNode() const;

    // Parts that subclasses switch together; the entity only keeps the list.
    std::vector<SubEntity*> mSubEntityList;

private:
    StoreyNode* mStoreyNode;
    utilities::BasicProperty<arch::Element*, ElementEntity, &ElementEntity::emptySlot> mElement{this, nullptr};
    utilities::DirtySlotProperty<arch::Element*, ElementEntity, &ElementEntity::elementBinding,
                                 &ElementEntity::emptySlot, &ElementEntity::onElementDirtyChanged>
        mElementBinding{this};
    // Mutable: isSelected brings it up to date.
    mutable utilities::Property<bool, ElementEntity, &ElementEntity::selectedDirtyBinding,
                                &ElementEntity::onSelectedDirtyChanged>
        mSelected{this};
};
} // namespace core
