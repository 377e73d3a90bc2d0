#pragma once

#include "Architecture/Element.h"

#include <vector>

namespace proto
{
namespace arch
{
class Structure;
}
} // namespace proto

namespace arch
{
// The shared base of walls and rooms: elements that stand on node lists and
// control points and have a height.
class Structure : public Element
{
public:
    Structure* asStructure() override { return this; }
    const Structure* asStructure() const override { return this; }

    virtual float getHeight() const = 0;
    // Appends the control points that carry the structure.
    virtual void getControlPoints(std::vector<ControlPoint*>& out) const = 0;
    // Appends the node lists the structure is built on.
    virtual void getNodeLists(std::vector<NodeList*>& out) const = 0;
    // Undoable: gives the structure's wall sides this height.
    virtual void setWallHeight(float height) = 0;

    void load(const proto::arch::Structure& message);
    void save(proto::arch::Structure& message) const;

protected:
    Structure(Storey* storey, Id id);
};
} // namespace arch
