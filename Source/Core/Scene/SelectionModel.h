#pragma once

#include "Architecture/Id.h"
#include "Core/Application/ISelectionModel.h"
#include "Utilities/BasicProperty.h"
#include "Utilities/Property.h"

#include <vector>

namespace arch
{
class ControlPoint;
class Storey;
} // namespace arch

namespace core
{
// What the user has selected in the current storey, kept as model ids only so
// that a selection survives the re-creation of entities and can be undone.
// Walls are selected as node ranges (start node to end node along the next
// links of one node list); every other element by its own id. The computed
// lists (entities, node lists, control points) follow the model lazily.
//
// While the architecture has an open command group every change is pushed
// into it as a command, so undoing an edit also restores its selection.
class SelectionModel : public ISelectionModel
{
public:
    struct Selection
    {
        arch::Id element;
        arch::Id startNode;
        arch::Id endNode;

        bool operator==(const Selection& other) const
        {
            return element == other.element && startNode == other.startNode && endNode == other.endNode;
        }
        bool operator!=(const Selection& other) const { return !(*this == other); }
    };
    using Selections = std::vector<Selection>;

    SelectionModel() = default;
    SelectionModel(const SelectionModel&) = delete;
    SelectionModel& operator=(const SelectionModel&) = delete;

    const Selections& selections() const { return mSelections.get(); }
    arch::Storey* storey() const { return mStorey.get(); }
    const std::vector<ElementEntity*>& elementEntitySelectionsList() const { return mElementEntitySelections.get(); }

    // Replaces the list; through an undoable command while the storey's
    // architecture has an open command group (an equal list then pushes
    // nothing).
    void setSelections(const Selections& selections);
    // Replaces the list directly; the command's way in.
    void applySelections(const Selections& selections);
    // Empties the list and always ends a wall-dimension edit in progress.
    void clearSelection();
    void selectElement(ElementEntity* entity, bool clearFirst);
    void selectNodeSegment(arch::Node* node, bool clearFirst);
    // Removes the first selection naming the entity's element (for a wall,
    // one of its structure nodes); the last selection takes its place.
    void toggleElement(ElementEntity* entity);

    std::vector<arch::Id> selectedNodeListIds() const;
    std::vector<arch::ControlPoint*> selectedControlPoints() const;
    std::vector<arch::Id> selectedControlPointIds() const;
    // Writes the list to the log.
    void dump() const;

    // ISelectionModel ---------------------------------------------------------

    bool isEntitySelected(const Entity* entity) const override;
    std::vector<ElementEntity*> elementEntitySelections() const override { return mElementEntitySelections.get(); }
    void elementDestroyed(arch::Element* element) override;
    // The list was split at `splitNode`; `tail` took the nodes from the split
    // on, and its first node replaces the split node in the ranges that
    // continue past it.
    void nodeListSplit(arch::NodeList* nodeList, arch::Node* splitNode, int index, arch::NodeList* tail) override;
    // The node lists of the selected rooms and node ranges, in selection
    // order, duplicates kept.
    std::vector<arch::Element*> selectedElements() const override;
    void toggleElement(arch::Element* element) override;

    void emptySlot() {}

private:
    arch::Storey* storeyBinding() const;
    std::vector<ElementEntity*> elementEntitySelectionsBinding() const;
    // Appends the segment from each node to its next node, once.
    static void addNodeSegments(Selections& selections, const std::vector<arch::Node*>& nodes);
    // The two nodes of a range, both found in the storey and on one list;
    // false otherwise.
    bool rangeNodes(const Selection& selection, arch::Node*& start, arch::Node*& end) const;

    utilities::Property<arch::Storey*, SelectionModel, &SelectionModel::storeyBinding, &SelectionModel::emptySlot>
        mStorey{this};
    utilities::BasicProperty<Selections, SelectionModel, &SelectionModel::emptySlot> mSelections{this};
    utilities::Property<std::vector<ElementEntity*>, SelectionModel, &SelectionModel::elementEntitySelectionsBinding,
                        &SelectionModel::emptySlot>
        mElementEntitySelections{this};
};
} // namespace core
