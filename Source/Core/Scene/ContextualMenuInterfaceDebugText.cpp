// The selection described in plain text for developers: the selected walls,
// the first selected room or the first selected object, with the internal
// state that matters when a plan misbehaves.
#include "Core/Scene/ContextualMenuInterface.h"

#include "Architecture/ControlPoint.h"
#include "Architecture/EConstraintType.h"
#include "Architecture/EElementType.h"
#include "Architecture/Node.h"
#include "Architecture/NodeList.h"
#include "Architecture/Object.h"
#include "Architecture/ObjectConstraint2.h"
#include "Architecture/Room.h"
#include "Architecture/Wall.h"
#include "Core/DatabaseManager/DatabaseManager.h"
#include "Core/DatabaseManager/ObjectInformation.h"
#include "Core/Entities/ObjectEntity.h"
#include "Core/Entities/RoomEntity.h"
#include "Core/Entities/WallEntity.h"
#include "Math/PolygonBooleans.h"
#include "Utilities/StringUtils.h"

#include <algorithm>
#include <string>
#include <vector>

namespace core
{
namespace
{
namespace selection_debug_text
{
// A node list's ring counts as clockwise below this signed area.
constexpr float kClockwiseArea = -1e-6f;

const char* boolText(bool value)
{
    return value ? "true" : "false";
}

// A name from a table, or "?" for a value outside it.
template <size_t N>
const char* nameAt(const char* const (&names)[N], int index)
{
    return index >= 0 && index < static_cast<int>(N) ? names[index] : "?";
}

const char* storeyAltitudeName(StructureEntity::VisibilityByCurrentStoreyAltitude value)
{
    static const char* const kNames[] = {"Above", "Current", "JustBelow", "Below"};
    return nameAt(kNames, static_cast<int>(value));
}

const char* wallEntityVisibilityName(WallEntity::Visibility value)
{
    static const char* const kNames[] = {"VisibleAndDisplayed", "NotDisplayed", "Invisible"};
    return nameAt(kNames, static_cast<int>(value));
}

const char* wallTypeName(int type)
{
    static const char* const kNames[] = {"normal", "slab", "gable"};
    return nameAt(kNames, type);
}

int idOf(const arch::Identifier* identifier)
{
    return identifier ? static_cast<int>(identifier->getId().value()) : -1;
}

std::string debugNameOrNullptr(const arch::Element* element)
{
    return element ? element->getDebugName() : std::string("nullptr");
}

const WallEntity* wallEntityOf(const arch::Wall* wall)
{
    const auto* entity = wall ? static_cast<const ElementEntity*>(wall->getEntity()) : nullptr;
    return entity ? entity->asWallEntity() : nullptr;
}

// "CC" for a node list traced clockwise, "CCW" otherwise (a list without
// area included); the walk's positions, closed back to the first node.
const char* windingName(const arch::NodeList& nodeList)
{
    std::vector<arch::Node*> nodes;
    nodeList.nodes(nodes);
    std::vector<math::Vector2<float>> ring;
    ring.reserve(nodes.size());
    for (const arch::Node* node : nodes)
        ring.push_back(node->position());
    return math::signedArea(ring) < kClockwiseArea ? "CC" : "CCW";
}

// The state lines shared by a selected wall and a chunk beside it; the
// chunk's lines are indented further and leave some out.
void appendWallState(std::string& text, const arch::Wall& wall, const std::string& indent, bool selected)
{
    const WallEntity* entity = wallEntityOf(&wall);
    const char* indentText = indent.c_str();
    text += utilities::format("%sisVisible: %s\n", indentText, boolText(wall.isVisible()));
    if (entity)
    {
        text += utilities::format("%svisibilityByCurrentStoreyAltitude: %s\n", indentText,
                                  storeyAltitudeName(entity->visibilityByCurrentStoreyAltitude()));
        text += utilities::format("%sentity visibility: %s\n", indentText,
                                  wallEntityVisibilityName(entity->visibility()));
        text += utilities::format("%sentity visible: %s\n", indentText, boolText(entity->isVisible()));
    }
    else
    {
        text += utilities::format("%svisibilityByCurrentStoreyAltitude: null\n", indentText);
        text += utilities::format("%sentity visibility: null\n", indentText);
        text += utilities::format("%sentity visible: null\n", indentText);
    }
    text += utilities::format("%saltitude: %0.5f\n", indentText, static_cast<double>(wall.getAltitude()));
    text += utilities::format("%sheight: %0.5f\n", indentText, static_cast<double>(wall.getHeight()));
    text += utilities::format("%sthickness: %0.5f\n", indentText, static_cast<double>(wall.getThickness()));
    const auto appendNeighbours = [&] {
        text += utilities::format("%sfirstAboveWallChunk: %s\n", indentText,
                                  debugNameOrNullptr(wall.getFirstAboveWall(false)).c_str());
        text += utilities::format("%sfirstBelowWallChunk: %s\n", indentText,
                                  debugNameOrNullptr(wall.getFirstBelowWall(false)).c_str());
        text += utilities::format("%sfirstAboveWallSlab: %s\n", indentText,
                                  debugNameOrNullptr(wall.getFirstAboveWall(true)).c_str());
        text += utilities::format("%sfirstBelowWallSlab: %s\n", indentText,
                                  debugNameOrNullptr(wall.getFirstBelowWall(true)).c_str());
    };
    if (selected)
    {
        text += utilities::format("%sisBottomChunk: %s\n", indentText, boolText(wall.isBottomChunk()));
        text += utilities::format("%sisTopChunk: %s\n", indentText, boolText(wall.isTopChunk()));
        appendNeighbours();
    }
    text += utilities::format("%swallType: %s\n", indentText, wallTypeName(wall.getWallType()));
    text += utilities::format("%sisTopSlab: %s\n", indentText, boolText(wall.isTopSlabChunk()));
    text += utilities::format("%sisBottomSlab: %s\n", indentText, boolText(wall.isBottomSlabChunk()));
    if (selected)
        text += utilities::format("%sisAlignedWithSlab: %s\n", indentText, boolText(wall.hasSlabLevel()));
    else
        appendNeighbours();
}

void appendRoomLines(std::string& text, const char* label, const arch::Room* room)
{
    if (!room)
        return;
    text += utilities::format("    %s room: %d\n", label, idOf(room));
    text += utilities::format("        nodeList: %d\n", idOf(room->contour()));
    text += utilities::format("        isTerrain: %s\n", boolText(room->isTerrain()));
    text += utilities::format("        isCeilingVisible: %s\n", boolText(room->isCeilingVisible()));
}

const char* visibleFlag(const arch::NodeAnchor* anchor, arch::ENodeAnchorSide side)
{
    const arch::NodeAnchorSide* anchorSide = anchor ? anchor->side(side) : nullptr;
    return anchorSide && anchorSide->isVisible() ? "1" : "0";
}

void appendNodeLines(std::string& text, const arch::Node& node)
{
    const arch::NodeList* nodeList = node.nodeList();
    const arch::NodeAnchor* next = node.anchor(arch::eNodeAnchorNext);
    const float altitude = nodeList ? nodeList->altitude() : 0.0f;
    const float height = next ? next->height() : 0.0f;
    text += utilities::format("\n - startNode: %d nodeList %d %s altitude %f nextAnchorHeight %f "
                              "nextAnchorTopAltitude %f\n",
                              idOf(&node), idOf(nodeList), nodeList ? windingName(*nodeList) : "CCW",
                              static_cast<double>(altitude), static_cast<double>(height),
                              static_cast<double>(height + altitude));
    text += utilities::format("    - left: visible %s\n", visibleFlag(next, arch::eNodeAnchorSideLeft));
    text += utilities::format("    - right: visible %s\n", visibleFlag(next, arch::eNodeAnchorSideRight));
    // The end of an open list has no next node, so no far side to show.
    if (const arch::Node* nextNode = node.nextNode())
    {
        const arch::NodeAnchor* previous = nextNode->anchor(arch::eNodeAnchorPrev);
        text += utilities::format("    - nextLeft: visible %s\n", visibleFlag(previous, arch::eNodeAnchorSideLeft));
        text += utilities::format("    - nextRight: visible %s\n", visibleFlag(previous, arch::eNodeAnchorSideRight));
    }
}

void appendControlPointLines(std::string& text, const char* label, const arch::ControlPoint* controlPoint)
{
    text += utilities::format(" - %s ControlPoint %d\n", label, idOf(controlPoint));
    if (!controlPoint)
        return;
    for (const arch::ControlPoint::Slice& slice : controlPoint->slices())
        text += utilities::format("    - type: %s, altitude: %0.5f, height: %0.5f\n", wallTypeName(slice.kind),
                                  static_cast<double>(slice.altitude), static_cast<double>(slice.height));
}

std::string wallsText(const std::vector<ElementEntity*>& selected)
{
    std::vector<const arch::Wall*> selectedWalls;
    for (const ElementEntity* entity : selected)
        if (const WallEntity* wallEntity = entity->asWallEntity(); wallEntity && wallEntity->wall())
            selectedWalls.push_back(wallEntity->wall());
    std::string text;
    for (const arch::Wall* wall : selectedWalls)
    {
        text += utilities::format("Wall: %s\n", wall->getDebugName().c_str());
        appendWallState(text, *wall, "    ", true);
        text += utilities::format("    startControlPoint slice index: %d\n",
                                  static_cast<int>(wall->getControlPointSlice(0)));
        text += utilities::format("    endControlPoint slice index: %d\n",
                                  static_cast<int>(wall->getControlPointSlice(1)));
        appendRoomLines(text, "left", wall->getRoomByWallSide(arch::eWallSideLeft));
        appendRoomLines(text, "right", wall->getRoomByWallSide(arch::eWallSideRight));
        for (const arch::Room* room : wall->getRooms())
            appendRoomLines(text, "rooms", room);
        std::vector<arch::Node*> nodes;
        wall->getStructureNodes(nodes);
        for (const arch::Node* node : nodes)
            appendNodeLines(text, *node);

        text += "\nWalls not selected that use same ControlPoints\n";
        std::vector<const arch::Wall*> shown;
        for (const arch::Wall* chunk : wall->getAllWallChunks())
        {
            if (!chunk || std::find(selectedWalls.begin(), selectedWalls.end(), chunk) != selectedWalls.end() ||
                std::find(shown.begin(), shown.end(), chunk) != shown.end())
                continue;
            shown.push_back(chunk);
            text += utilities::format("    Wall: %s\n", chunk->getDebugName().c_str());
            appendWallState(text, *chunk, "        ", false);
        }
        text += "\n";
    }
    if (selectedWalls.empty())
        return text;
    text += "\nControlPoints:\n";
    appendControlPointLines(text, "Start", selectedWalls.front()->getControlPoint(0));
    appendControlPointLines(text, "End", selectedWalls.front()->getControlPoint(1));
    return text;
}

// The three shapes of a room, under labels indented as given.
void appendRoomGeometries(std::string& text, const arch::Room& room, const char* indent)
{
    text += utilities::format("%sTop slab geometry:\n%s", indent, room.getTopSlabGeometry().toString("").c_str());
    text += utilities::format("%sCeiling geometry:\n%s", indent, room.getCeilingGeometry().toString("").c_str());
    text += utilities::format("%sFloor geometry:\n%s", indent, room.getFillGeometry().toString("").c_str());
}

std::string roomText(const RoomEntity& entity)
{
    const arch::Room* room = entity.room();
    if (!room)
        return std::string();
    const arch::NodeList* contour = room->contour();
    const float altitude = contour ? contour->altitude() : 0.0f;
    const float height = room->getHeight();
    std::string text = utilities::format("Room: %d name: %s nodeList: %d altitude: %f height: %f ceiling: %f\n",
                                         idOf(room), room->name().c_str(), idOf(contour),
                                         static_cast<double>(altitude), static_cast<double>(height),
                                         static_cast<double>(altitude + height));
    appendRoomGeometries(text, *room, "    ");
    text += utilities::format("    visibilityByCurrentStoreyAltitude: %s\n",
                              storeyAltitudeName(entity.visibilityByCurrentStoreyAltitude()));
    text += "\nContrained rooms:\n";
    if (!contour)
        return text;
    for (const arch::NodeList* constrained : contour->constrainedNodeLists())
    {
        const arch::Room* other = constrained ? constrained->room() : nullptr;
        if (!other)
            continue;
        text += utilities::format("  Room: %d nodeList: %d\n", idOf(other), idOf(constrained));
        appendRoomGeometries(text, *other, "      ");
    }
    return text;
}

std::string objectText(const ObjectEntity& entity)
{
    const arch::Object* object = entity.getObject();
    if (!object)
        return std::string();
    const DatabaseManager* database = DatabaseManager::instance();
    const ObjectInformation* information = database ? database->getObjectById(object->typeName()) : nullptr;
    std::string text;
    if (information)
        text = utilities::format("Object: %d %s (%s) type %d (%s)\n", idOf(object), object->typeName().c_str(),
                                 information->categoryId().c_str(), static_cast<int>(information->constraintType),
                                 arch::constraintTypeName(static_cast<arch::EConstraintType>(
                                     information->constraintType)));
    else
        text = utilities::format("Object: %d %s () type -1 (null)\n", idOf(object), object->typeName().c_str());

    for (const arch::ObjectConstraint2& constraint : object->constraints2())
        text += utilities::format(
            "    constraint.element: %s constraint.surfaceId: %s constraint.transform: %s\n",
            constraint.element ? constraint.element->getDebugName().c_str() : "null", constraint.surfaceId.c_str(),
            constraint.transform.toString().c_str());

    const math::Transform3& transform = object->transform();
    text += utilities::format("    position:    x = %0.5f, y = %0.5f, z = %0.5f\n",
                              static_cast<double>(transform.position.x), static_cast<double>(transform.position.y),
                              static_cast<double>(transform.position.z));
    text += utilities::format("    scale:       x = %0.5f, y = %0.5f, z = %0.5f\n",
                              static_cast<double>(transform.scale.x), static_cast<double>(transform.scale.y),
                              static_cast<double>(transform.scale.z));
    text += utilities::format("    orientation: x = %0.5f, y = %0.5f, z = %0.5f, w = %0.5f\n",
                              static_cast<double>(transform.rotation.x), static_cast<double>(transform.rotation.y),
                              static_cast<double>(transform.rotation.z), static_cast<double>(transform.rotation.w));
    for (const auto& [key, value] : object->metaData())
        text += utilities::format("    materialName: \"%s\" = \"%s\"\n", key.c_str(), value.c_str());

    // The entity's parts are kept by name.
    for (const auto& subEntity : entity.subEntities())
        text += utilities::format("    subEntity: \"%s\"\n", subEntity.first.c_str());
    return text;
}
} // namespace selection_debug_text
} // namespace

std::string ContextualMenuInterface::selectionDebugTextBinding() const
{
    const std::vector<ElementEntity*>& selected = selectedElementEntities();
    if (selected.empty())
        return std::string();
    switch (commonElementType())
    {
    case arch::eElementTypeWall:
        return selection_debug_text::wallsText(selected);
    case arch::eElementTypeRoom:
        if (const RoomEntity* room = selected.front()->asRoomEntity())
            return selection_debug_text::roomText(*room);
        return std::string();
    case arch::eElementTypeObject:
        if (const ObjectEntity* object = selected.front()->asObjectEntity())
            return selection_debug_text::objectText(*object);
        return std::string();
    default:
        return std::string();
    }
}
} // namespace core
