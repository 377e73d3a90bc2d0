#pragma once

namespace arch
{
class Comment;
class Element;
class Node;
class NodeList;
class Object;
class Plan;
class Room;
class Wall;
class Wire;

// Observer of the elements of a storey. Every callback does nothing by
// default. Creations are told once the element is in the storey's lists and
// registered (walls: before); destructions while the element is still in its
// kind list, and elementDestroyed last, before the element is deleted.
class StoreyListener
{
public:
    virtual ~StoreyListener() = default;

    // The element left the registry and the storey's lists; it is deleted next.
    virtual void elementDestroyed(Element*) {}
    virtual void wallCreated(Wall*) {}
    virtual void wallDestroyed(Wall*) {}
    virtual void roomCreated(Room*) {}
    virtual void roomDestroyed(Room*) {}
    // `nodeList` was split at `node`; `newNodeList` received the other part.
    virtual void nodeListSplit(NodeList* /*nodeList*/, Node* /*node*/, int /*index*/, NodeList* /*newNodeList*/) {}
    virtual void objectCreated(Object*) {}
    virtual void objectDestroyed(Object*) {}
    virtual void planCreated(Plan*) {}
    virtual void planDestroyed(Plan*) {}
    virtual void wireCreated(Wire*) {}
    virtual void wireDestroyed(Wire*) {}
    virtual void commentCreated(Comment*) {}
    virtual void commentDestroyed(Comment*) {}
};
} // namespace arch
