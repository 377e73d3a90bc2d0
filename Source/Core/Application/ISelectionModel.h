#pragma once

#include <vector>

namespace arch
{
class Element;
class Node;
class NodeList;
} // namespace arch

namespace core
{
class ElementEntity;
class Entity;

// What the scene entities and the storey nodes ask of the selection model.
// An entity's selected state follows isEntitySelected; a model that keeps
// its selection in observable properties makes that state follow changes.
class ISelectionModel
{
public:
    virtual ~ISelectionModel() = default;

    virtual bool isEntitySelected(const Entity* entity) const = 0;
    // The selected element entities, in selection order, read with
    // dependency recording; none by default.
    virtual std::vector<ElementEntity*> elementEntitySelections() const { return {}; }
    // The element is about to be deleted: nothing may keep it selected.
    virtual void elementDestroyed(arch::Element* element) = 0;
    // `nodeList` was split at `node`; `newNodeList` received the other part.
    virtual void nodeListSplit(arch::NodeList* nodeList, arch::Node* node, int index, arch::NodeList* newNodeList) = 0;
    // The node lists of the selected rooms and walls, read with dependency
    // recording; none by default.
    virtual std::vector<arch::Element*> selectedElements() const { return {}; }
    // Takes the element out of the selection; an element that is not
    // selected stays unselected.
    virtual void toggleElement(arch::Element* /*element*/) {}
};
} // namespace core
