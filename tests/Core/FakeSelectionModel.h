#pragma once

#include "Architecture/Element.h"
#include "Core/Application/ISelectionModel.h"
#include "Core/Entities/ElementEntity.h"
#include "Utilities/BasicProperty.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace core_test
{
// A selection model that holds the entities it is given and records the
// notifications it receives. The selection is an observable property, so a
// binding that asked isEntitySelected follows later changes. As the real
// model does, it lets go of an entity when its element is destroyed: a held
// pointer would otherwise outlive its entity, and a new entity given the
// freed address would read as selected.
class FakeSelectionModel : public core::ISelectionModel
{
public:
    bool isEntitySelected(const core::Entity* entity) const override
    {
        const std::vector<const core::Entity*>& held = mSelection.get();
        return std::find(held.begin(), held.end(), entity) != held.end();
    }
    // The held entities that are element entities, in selection order.
    std::vector<core::ElementEntity*> elementEntitySelections() const override
    {
        std::vector<core::ElementEntity*> elements;
        for (const core::Entity* entity : mSelection.get())
            if (auto* element = dynamic_cast<const core::ElementEntity*>(entity))
                elements.push_back(const_cast<core::ElementEntity*>(element));
        return elements;
    }
    void elementDestroyed(arch::Element* element) override
    {
        destroyedElements.push_back(element);
        if (!element)
            return;
        // The element still lives; its entity may already be gone, so the
        // held entries are matched by the element's id recorded at selection.
        const arch::Id id = element->getId();
        if (std::find(mElementIds.begin(), mElementIds.end(), id) == mElementIds.end())
            return;
        mSelection.modify([this, id](std::vector<const core::Entity*>& held) {
            for (size_t i = held.size(); i-- > 0;)
            {
                if (mElementIds[i] != id)
                    continue;
                held.erase(held.begin() + static_cast<std::ptrdiff_t>(i));
                mElementIds.erase(mElementIds.begin() + static_cast<std::ptrdiff_t>(i));
            }
        });
    }
    void nodeListSplit(arch::NodeList* nodeList, arch::Node*, int index, arch::NodeList* newNodeList) override
    {
        splits.push_back({nodeList, index, newNodeList});
    }

    // The elements of the held element entities, in selection order; none
    // while listsElements is false (a model whose element list disagrees
    // with its entity selection).
    std::vector<arch::Element*> selectedElements() const override
    {
        std::vector<arch::Element*> elements;
        if (!listsElements)
            return elements;
        for (core::ElementEntity* entity : elementEntitySelections())
            if (entity->element())
                elements.push_back(entity->element());
        return elements;
    }
    // Deselects the element's entity when held, selects it otherwise; every
    // call is counted.
    void toggleElement(arch::Element* element) override
    {
        ++toggles;
        auto* entity = element ? static_cast<const core::Entity*>(
                                     static_cast<const core::ElementEntity*>(element->getEntity()))
                               : nullptr;
        if (!entity)
            return;
        const auto found = std::find(mSelection.get().begin(), mSelection.get().end(), entity);
        if (found == mSelection.get().end())
        {
            select(entity);
            return;
        }
        const auto at = found - mSelection.get().begin();
        mSelection.modify([this, at](std::vector<const core::Entity*>& held) {
            held.erase(held.begin() + at);
            mElementIds.erase(mElementIds.begin() + at);
        });
    }

    void select(const core::Entity* entity)
    {
        const auto* element = dynamic_cast<const core::ElementEntity*>(entity);
        const arch::Id id = element && element->element() ? element->element()->getId() : arch::Id::INVALID;
        mSelection.modify([this, entity, id](std::vector<const core::Entity*>& held) {
            held.push_back(entity);
            mElementIds.push_back(id);
        });
    }

    struct Split
    {
        arch::NodeList* nodeList;
        int index;
        arch::NodeList* newNodeList;
    };
    std::vector<arch::Element*> destroyedElements;
    std::vector<Split> splits;
    int toggles = 0;
    bool listsElements = true;

    void emptySlot() {}

private:
    utilities::BasicProperty<std::vector<const core::Entity*>, FakeSelectionModel, &FakeSelectionModel::emptySlot>
        mSelection{this};
    // The id of each held entity's element, in step with the selection;
    // invalid for an entity without an element.
    std::vector<arch::Id> mElementIds;
};
} // namespace core_test
