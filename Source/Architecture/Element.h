#pragma once

#include "Architecture/EElementType.h"
#include "Architecture/Identifier.h"
#include "Math/AABB3.h"
#include "Utilities/BasicProperty.h"
#include "Utilities/BasicVectorProperty.h"
#include "Utilities/DirtySlotProperty.h"

#include <cstdint>
#include <string>
#include <vector>

namespace proto
{
namespace arch
{
class Element;
}
} // namespace proto

namespace arch
{
class Architecture;
class Comment;
class ControlPoint;
class Node;
class NodeList;
class Object;
class Plan;
class Room;
class Storey;
class Structure;
class Wall;
class Wire;
struct ConstraintSurface;

// Base of every editable thing of the building: its id, its kind, its storey
// and the observable state that the scene and the editing tools watch. The
// storey owns, registers and destroys elements; an element only holds them.
class Element : public Identifier
{
public:
    ~Element() override;

    Element* asElement() override { return this; }
    const Element* asElement() const override { return this; }

    EElementType type() const { return mType; }
    // Bit (1 << kind) for every kind of the class chain.
    uint32_t typeMask() const { return mTypeMask; }
    Storey* storey() const { return mStorey; }
    // The storey's architecture, null without a storey.
    Architecture* architecture() const;

    bool isValid() const { return mValid.get(); }
    void setValid(bool valid) { mValid.set(valid); }
    // True from the start of the destructor on, before any member goes.
    bool isDestroyed() const { return mDestroyed.get(); }
    // The scene entity that shows the element, opaque to the model.
    void* getEntity() const { return mEntity.get(); }
    void setEntity(void* entity) { mEntity.set(entity); }

    // The objects attached to this element, in the order they were attached.
    const std::vector<Object*>& objects() const { return mObjects.get(); }
    void addObject(Object* object) { mObjects.appendIfAbsent(object); }
    void removeObject(Object* object) { mObjects.erase(object); }

    // The world box, re-evaluated from computeWorldAABB when an input changed.
    const math::AABB3& aabb() const { return mAABB.get(); }
    // The box as last evaluated, read without recording; and the box kept
    // from the change before, the key of the element's index entry.
    const math::AABB3& cachedAABB() const { return mAABB.cachedValue(); }
    const math::AABB3& lastAABB() const { return mLastAABB; }

    virtual std::string getDebugName() const;

    virtual Node* asNode() { return nullptr; }
    virtual const Node* asNode() const { return nullptr; }
    virtual Room* asRoom() { return nullptr; }
    virtual const Room* asRoom() const { return nullptr; }
    virtual NodeList* asNodeList() { return nullptr; }
    virtual const NodeList* asNodeList() const { return nullptr; }
    virtual Wall* asWall() { return nullptr; }
    virtual const Wall* asWall() const { return nullptr; }
    virtual Structure* asStructure() { return nullptr; }
    virtual const Structure* asStructure() const { return nullptr; }
    virtual Object* asObject() { return nullptr; }
    virtual const Object* asObject() const { return nullptr; }
    virtual Plan* asPlan() { return nullptr; }
    virtual const Plan* asPlan() const { return nullptr; }
    virtual ControlPoint* asControlPoint() { return nullptr; }
    virtual const ControlPoint* asControlPoint() const { return nullptr; }
    virtual Wire* asWire() { return nullptr; }
    virtual const Wire* asWire() const { return nullptr; }
    virtual Comment* asComment() { return nullptr; }
    virtual const Comment* asComment() const { return nullptr; }

    // The world box; the empty box for an element without extent. Every
    // property read here becomes an input of aabb().
    virtual math::AABB3 computeWorldAABB() const = 0;
    // Appends every surface whose id is exactly the name.
    virtual void getConstraintSurfacesNamed(const std::string& name, std::vector<ConstraintSurface>& out) const;
    // Appends the surfaces on which objects can be attached; none by default.
    virtual void getConstraintSurfaces(std::vector<ConstraintSurface>& out) const;

    // Reads the identity. An id that the registry already gives to another
    // identifier is replaced by a fresh one (logged), so two elements never
    // share an id; an id not yet in use is reserved.
    void load(const proto::arch::Element& message);
    // Writes the identity as the identifier's `id` (never `deprecated_id`).
    void save(proto::arch::Element& message) const;

    void emptySlot() {}

protected:
    // Only the kinds call it; the storey's creation operations reserve the id
    // and register the element.
    Element(Storey* storey, Id id);

    // Called after the box took a new value and its readers were told; the
    // default keeps the new box as the last one.
    virtual void onAABBChanged();
    // Called every time the box is told it is, or may be, out of date.
    virtual void onAABBDirtyChanged() {}

    math::AABB3 aabbBinding() { return computeWorldAABB(); }
    void onAABBChangedNonVirtual() { onAABBChanged(); }
    void onAABBDirtyChangedNonVirtual() { onAABBDirtyChanged(); }

    EElementType mType = eElementTypeElement;
    Storey* mStorey;
    utilities::BasicProperty<bool, Element, &Element::emptySlot> mValid;
    uint32_t mTypeMask = 1;
    utilities::BasicProperty<void*, Element, &Element::emptySlot> mEntity;
    utilities::BasicVectorProperty<std::vector<Object*>, Element, &Element::emptySlot> mObjects;
    utilities::BasicProperty<bool, Element, &Element::emptySlot> mDestroyed;
    math::AABB3 mLastAABB;
    utilities::DirtySlotProperty<math::AABB3, Element, &Element::aabbBinding, &Element::onAABBChangedNonVirtual,
                                 &Element::onAABBDirtyChangedNonVirtual>
        mAABB;
};
} // namespace arch
