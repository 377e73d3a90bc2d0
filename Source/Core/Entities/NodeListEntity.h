#pragma once

#include "Core/Entities/ElementEntity.h"

namespace arch
{
class NodeList;
}

namespace core
{
// The entity of a node list: one hidden part, "links", without renderables.
// Its per-frame step brings the list's constraint up to date, so that a
// pending change of it is computed once per frame.
class NodeListEntity : public ElementEntity
{
public:
    NodeListEntity(arch::Element* element, StoreyNode* storeyNode);

    // Does nothing on the list once the element is gone.
    void updateApplicationEditionModeState(EEditionModeState state, float dt, int flags) override;

    NodeListEntity* asNodeListEntity() override { return this; }
    const NodeListEntity* asNodeListEntity() const override { return this; }

    // The bound node list; null when the element is gone or is not a list.
    arch::NodeList* nodeList() const;

private:
    SubEntity* mLinks;
};
} // namespace core
