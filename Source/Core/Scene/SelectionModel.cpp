/*
 * Keeps selected elements and wall node ranges as ids and resolves them against the current storey
 * when entities, node lists or control points are asked for. An edit builds a new list and hands
 * it to setSelections, which stores it at once or wraps it in a command for the open group; that
 * command comes back through applySelections. The entity list is a computed property, while node
 * lists and control points are collected anew at each call. Destroyed elements and split node
 * lists rewrite the ids through the same path.
 */
#include "Core/Scene/SelectionModel.h"

#include "Architecture/Architecture.h"
#include "Architecture/ControlPoint.h"
#include "Architecture/Node.h"
#include "Architecture/NodeList.h"
#include "Architecture/Room.h"
#include "Architecture/Storey.h"
#include "Architecture/Wall.h"
#include "Core/Application/Application.h"
#include "Core/Application/IArchitectureSiteManager.h"
#include "Core/Camera/CameraManager.h"
#include "Core/Entities/ElementEntity.h"
#include "Core/Entities/WallEntity.h"
#include "Core/Scene/SetSelectionsCommand.h"
#include "Core/Sites/ArchitectureSite.h"
#include "Utilities/Log.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace core
{
namespace
{
// Null as soon as one link of the chain is missing, so callers have to test the result.
ArchitectureSite* currentSite()
{
    const Application* application = Application::instance();
    const IArchitectureSiteManager* sites = application ? application->architectureSiteManager() : nullptr;
    return sites ? sites->architectureSite() : nullptr;
}

// The 3D view walked through at eye height: rooms and walls are around the
// viewer and are not highlighted.
bool isFirstPersonView()
{
    const CameraManager* camera = CameraManager::instance();
    return camera && camera->cameraState.get() == CameraState3D && camera->perspectiveCameraState.get() == FPSCamera;
}

// The range covering one step of the node list. The last node of an open list has no successor and
// gets a default endNode id.
SelectionModel::Selection segmentFrom(const arch::Node* node)
{
    const arch::Node* next = node->nextNode();
    return {arch::Id(), node->getId(), next ? next->getId() : arch::Id()};
}

// The wall whose structure nodes stand for the wall in the node ranges: a top
// or bottom chunk is selected through its neighbour in the stack.
const arch::Wall* rangeWallOf(const arch::Wall* wall)
{
    const arch::Wall* taken = wall;
    if (wall->isTopChunk())
        taken = wall->getFirstBelowWall(false);
    else if (wall->isBottomChunk())
        taken = wall->getFirstAboveWall(false);
    // A chunk with no neighbour on that side stands for itself, so the result is null only if the
    // argument was.
    return taken ? taken : wall;
}

// Removes the entry by moving the last one into its place.
void removeSwappingLast(SelectionModel::Selections& selections, size_t index)
{
    // The order is not kept: removing B from A, B, C, D leaves A, D, C. The list must not be
    // empty; removing the last entry assigns it to itself before the pop.
    selections[index] = selections.back();
    selections.pop_back();
}
} // namespace

// Computes the value behind storey(). It is null without a site or an architecture, which is why
// every method that resolves ids checks it first.
arch::Storey* SelectionModel::storeyBinding() const
{
    const ArchitectureSite* site = currentSite();
    const arch::Architecture* architecture = site ? site->architecture() : nullptr;
    return architecture ? architecture->currentStorey() : nullptr;
}

// Every edit in this class ends here. The command group is reached through the current storey, so
// without a storey the list is stored directly and no command records the change.
void SelectionModel::setSelections(const Selections& selections)
{
    arch::Storey* current = storey();
    arch::Architecture* architecture = current ? current->architecture() : nullptr;
    utilities::UndoCommandGroup* group = architecture ? architecture->currentCommandGroup() : nullptr;
    if (!group)
    {
        applySelections(selections);
        return;
    }
    // Needed only on the command path, where an equal list would otherwise leave an undo step that
    // changes nothing.
    if (selections == mSelections.get())
        return;
    // The command gets the list as it stands now as its old state, so this has to be read before
    // the new list is applied.
    group->push(new SetSelectionsCommand(this, mSelections.get(), selections));
}

// Never looks for a command group. Undo and redo rely on this: going through setSelections they
// could push a new command while one is being replayed.
void SelectionModel::applySelections(const Selections& selections)
{
    // An equal list keeps the dependents clean.
    mSelections.set(selections);
}

void SelectionModel::clearSelection()
{
    // Uses setSelections rather than applySelections, so that clearing inside an open command
    // group can be undone as well.
    setSelections({});
    if (Application* application = Application::instance())
        application->finishWallCotationEdition();
}

// A wall adds one range for each structure node of all its chunks; another element adds a single
// entry with its own id and default node ids.
void SelectionModel::selectElement(ElementEntity* entity, bool clearFirst)
{
    arch::Element* element = entity ? entity->element() : nullptr;
    // Clearing comes before the null test, so a null entity with clearFirst set still empties the
    // selection.
    if (clearFirst)
        clearSelection();
    if (!element)
        return;
    // Taken after the clearing, otherwise the old entries would come back with the copy.
    Selections copy = mSelections.get();
    if (const arch::Wall* wall = element->asWall())
    {
        // The vector keeps the nodes of the earlier chunks: segments already
        // added are found again and not repeated.
        std::vector<arch::Node*> nodes;
        for (const arch::Wall* chunk : wall->getAllWallChunks())
        {
            chunk->getStructureNodes(nodes);
            if (!nodes.empty())
                addNodeSegments(copy, nodes);
        }
    }
    else
    {
        // No search for an earlier entry here: selecting the same room twice lists it twice.
        copy.push_back({element->getId(), arch::Id(), arch::Id()});
    }
    setSelections(copy);
}

void SelectionModel::addNodeSegments(Selections& selections, const std::vector<arch::Node*>& nodes)
{
    selections.reserve(selections.size() + nodes.size());
    for (const arch::Node* node : nodes)
    {
        // With A, B, C linked in that order, the nodes A and B give the ranges A-B and B-C. If A-B
        // is already listed, only B-C is added.
        const Selection segment = segmentFrom(node);
        if (std::find(selections.begin(), selections.end(), segment) == selections.end())
            selections.push_back(segment);
    }
}

void SelectionModel::selectNodeSegment(arch::Node* node, bool clearFirst)
{
    if (clearFirst)
        clearSelection();
    if (!node)
        return;
    Selections copy = mSelections.get();
    // Unlike addNodeSegments, this appends the range even when the list already holds it.
    copy.push_back(segmentFrom(node));
    setSelections(copy);
}

void SelectionModel::toggleElement(ElementEntity* entity)
{
    // The conditional has the type arch::Element*, so this calls the overload for model elements
    // and not itself; a null entity ends there without a change.
    toggleElement(entity ? entity->element() : nullptr);
}

// Only takes entries out: an element that no selection names leaves the list as it was.
void SelectionModel::toggleElement(arch::Element* element)
{
    if (!element)
        return;
    Selections copy = mSelections.get();
    // Stays empty for anything but a wall, so that such an element can match by its own id only.
    std::vector<arch::Node*> nodes;
    if (const arch::Wall* wall = element->asWall())
        rangeWallOf(wall)->getStructureNodes(nodes);
    const arch::Id id = element->getId();
    for (size_t i = 0; i < copy.size(); ++i)
    {
        const Selection& selection = copy[i];
        // Only the start node counts. A range that merely ends at one of the wall's nodes belongs
        // to the stretch before it and is not matched.
        const bool namesNode = std::any_of(nodes.begin(), nodes.end(), [&selection](const arch::Node* node) {
            return node->getId() == selection.startNode;
        });
        if (selection.element == id || namesNode)
        {
            removeSwappingLast(copy, i);
            break;
        }
    }
    setSelections(copy);
}

void SelectionModel::elementDestroyed(arch::Element* element)
{
    if (!element)
        return;
    const arch::Id id = element->getId();
    Selections kept;
    for (const Selection& selection : mSelections.get())
    {
        // An entry is judged by the ids it uses: an element entry by its element, a range by its
        // two ends. A range goes when either end is destroyed, since it could no longer be
        // resolved.
        const bool keep = selection.element.isValid() ? selection.element != id
                                                      : selection.startNode != id && selection.endNode != id;
        if (keep)
            kept.push_back(selection);
    }
    setSelections(kept);
}

void SelectionModel::nodeListSplit(arch::NodeList* nodeList, arch::Node* splitNode, int /*index*/,
                                   arch::NodeList* tail)
{
    const arch::Node* newNode = tail ? tail->firstNode() : nullptr;
    const arch::Storey* current = storey();
    if (!splitNode || !newNode || !current)
        return;
    // Built as a new list because one range can become two. Take the nodes 1, 2, 3, 4 split at 3,
    // with 9 as the first node of the tail: 1-4 becomes 1-3 and 9-4, 3-4 becomes 9-4, and 1-3 and
    // 1-2 stay.
    Selections result;
    for (const Selection& selection : mSelections.get())
    {
        arch::Node* start = selection.element.isValid() ? nullptr : current->node(selection.startNode);
        arch::Node* end = selection.element.isValid() ? nullptr : current->node(selection.endNode);
        // Element entries, ranges with an end not found in the storey and ranges on other lists
        // pass through unchanged. Both ends must still report the list being split for a range to
        // be rewritten.
        if (!start || !end || start->nodeList() != end->nodeList() || start->nodeList() != nodeList)
        {
            result.push_back(selection);
            continue;
        }
        if (start == splitNode)
        {
            utilities::log(eLogLevelInfo, __FILE__, __LINE__, "startNode == splitNode");
            result.push_back({arch::Id(), newNode->getId(), selection.endNode});
            continue;
        }
        // The split node remains the end of the first part, so a range ending there needs no new
        // id.
        if (end == splitNode)
        {
            result.push_back(selection);
            continue;
        }
        bool inside = false;
        // Looks for the split node strictly between the two ends, which were dealt with above; a
        // range lying wholly on one side is kept as it is.
        for (const arch::Node* node = start->nextNode(); node && node != end; node = node->nextNode())
            if (node == splitNode)
            {
                inside = true;
                break;
            }
        if (!inside)
        {
            result.push_back(selection);
            continue;
        }
        result.push_back({arch::Id(), selection.startNode, splitNode->getId()});
        result.push_back({arch::Id(), newNode->getId(), selection.endNode});
    }
    setSelections(result);
}

// The outputs are left untouched when there is no storey or the entry names an element, and may be
// set even when the result is false. Callers should use them only after true.
bool SelectionModel::rangeNodes(const Selection& selection, arch::Node*& start, arch::Node*& end) const
{
    const arch::Storey* current = storey();
    if (!current || selection.element.isValid())
        return false;
    start = current->node(selection.startNode);
    end = current->node(selection.endNode);
    return start && end && start->nodeList() == end->nodeList();
}

std::vector<ElementEntity*> SelectionModel::elementEntitySelectionsBinding() const
{
    std::vector<ElementEntity*> entities;
    // Read ahead of the early return, so that the computed list depends on the selection even when
    // it comes back empty.
    const Selections& list = mSelections.get();
    const arch::Storey* current = storey();
    const arch::Architecture* architecture = current ? current->architecture() : nullptr;
    if (!currentSite() || !architecture)
        return entities;
    const bool firstPerson = isFirstPersonView();
    for (const Selection& selection : list)
    {
        if (selection.element.isValid())
        {
            arch::Identifier* found = architecture->findElement(selection.element);
            const arch::Element* element = found ? found->asElement() : nullptr;
            auto* entity = element ? static_cast<ElementEntity*>(element->getEntity()) : nullptr;
            // In first person only rooms are dropped among the element entries; other selected
            // elements keep their entities.
            if (!entity || (firstPerson && entity->asRoomEntity()))
                continue;
            entities.push_back(entity);
            continue;
        }
        arch::Node* start = nullptr;
        arch::Node* end = nullptr;
        if (firstPerson || !rangeNodes(selection, start, end))
            continue;
        // Each node yields the walls leading to its successor, so the end node is left out: its
        // walls lie beyond the range. A range A-C over A, B, C takes the walls of A and B.
        for (const arch::Node* node = start; node && node != end; node = node->nextNode())
            for (const arch::Wall* wall : node->wallsToNextNode(true))
            {
                auto* entity = static_cast<ElementEntity*>(wall->getEntity());
                WallEntity* wallEntity = entity ? entity->asWallEntity() : nullptr;
                // Overlapping ranges can reach the same wall, which is listed once; hidden wall
                // entities are left out.
                if (wallEntity && wallEntity->isVisible() &&
                    std::find(entities.begin(), entities.end(), wallEntity) == entities.end())
                    entities.push_back(wallEntity);
            }
    }
    return entities;
}

// Compares addresses in the computed list, so a selected room reports false in first person. The
// list holds no null, hence a null entity is never selected.
bool SelectionModel::isEntitySelected(const Entity* entity) const
{
    const std::vector<ElementEntity*>& entities = mElementEntitySelections.get();
    return std::any_of(entities.begin(), entities.end(),
                       [entity](const ElementEntity* held) { return static_cast<const Entity*>(held) == entity; });
}

std::vector<arch::Element*> SelectionModel::selectedElements() const
{
    std::vector<arch::Element*> lists;
    const arch::Storey* current = storey();
    const arch::Architecture* architecture = current ? current->architecture() : nullptr;
    for (const Selection& selection : mSelections.get())
    {
        if (selection.element.isValid())
        {
            arch::Identifier* found = architecture ? architecture->findElement(selection.element) : nullptr;
            arch::Element* element = found ? found->asElement() : nullptr;
            // Only rooms have a list to offer here: other elements, and rooms without a contour,
            // add nothing.
            if (const arch::Room* room = element ? element->asRoom() : nullptr)
                if (room->contour())
                    lists.push_back(room->contour());
            continue;
        }
        arch::Node* start = nullptr;
        arch::Node* end = nullptr;
        // rangeNodes also accepts two nodes that both have no list, hence the extra test before
        // adding it.
        if (rangeNodes(selection, start, end) && start->nodeList())
            lists.push_back(start->nodeList());
    }
    return lists;
}

std::vector<arch::Id> SelectionModel::selectedNodeListIds() const
{
    std::vector<arch::Id> ids;
    // No null test is needed, as selectedElements adds only pointers it has checked.
    for (const arch::Element* list : selectedElements())
        ids.push_back(list->getId());
    return ids;
}

std::vector<arch::ControlPoint*> SelectionModel::selectedControlPoints() const
{
    std::vector<arch::ControlPoint*> points;
    const arch::Storey* current = storey();
    const arch::Architecture* architecture = current ? current->architecture() : nullptr;
    // Also covers a missing storey, so current can be used freely below.
    if (!architecture)
        return points;
    for (const Selection& selection : mSelections.get())
    {
        if (selection.element.isValid())
        {
            arch::Identifier* found = architecture->findElement(selection.element);
            const arch::Element* element = found ? found->asElement() : nullptr;
            if (const arch::Room* room = element ? element->asRoom() : nullptr)
            {
                // Collected apart: the room's own collection skips points
                // already listed, and a room selected twice lists them twice.
                std::vector<arch::ControlPoint*> roomPoints;
                room->getControlPoints(roomPoints);
                points.insert(points.end(), roomPoints.begin(), roomPoints.end());
            }
            continue;
        }
        arch::Node* node = current->node(selection.startNode);
        const arch::Node* end = current->node(selection.endNode);
        if (!node || !end)
            continue;
        for (; node; node = node->nextNode())
        {
            points.push_back(node->controlPoint());
            // Tested after the push so that the end's point is included: A-C gives the points of
            // A, B and C. Adjoining ranges A-B and B-C therefore list the point of B twice.
            if (node == end)
                break;
        }
    }
    return points;
}

std::vector<arch::Id> SelectionModel::selectedControlPointIds() const
{
    std::vector<arch::Id> ids;
    // A missing point gives a default id instead of being skipped, which keeps both lists matched
    // index by index.
    for (const arch::ControlPoint* point : selectedControlPoints())
        ids.push_back(point ? point->getId() : arch::Id());
    return ids;
}

void SelectionModel::dump() const
{
    std::string text;
    // Holds one piece at a time. The longest, with two ids of 11 characters, takes 74 characters
    // plus the terminator.
    char line[128];
    for (const Selection& selection : mSelections.get())
    {
        if (selection.element.isValid())
        {
            std::snprintf(line, sizeof(line), "selection.element %d\n", int(selection.element.value()));
            text += line;
            continue;
        }
        if (!selection.startNode.isValid() && !selection.endNode.isValid())
            continue;
        std::snprintf(line, sizeof(line), "selection.startNode %d selection.endNode %d betweenIds: ",
                      int(selection.startNode.value()), int(selection.endNode.value()));
        text += line;
        arch::Node* start = nullptr;
        arch::Node* end = nullptr;
        if (!rangeNodes(selection, start, end))
            continue;
        // Prints only the nodes between the ends: a range 4-7 over 4, 5, 6, 7 adds "5 6 ".
        for (const arch::Node* node = start->nextNode(); node && node != end; node = node->nextNode())
        {
            std::snprintf(line, sizeof(line), "%d ", int(node->getId().value()));
            text += line;
        }
        text += "\n";
    }
    utilities::log(eLogLevelInfo, __FILE__, __LINE__, "SELECTIONS\n %s", text.c_str());
}
} // namespace core
