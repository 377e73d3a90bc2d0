#include "OpeningChecks.h"
#include "ModelSession.h"

#include "Architecture/ControlPoint.h"
#include "Architecture/Node.h"
#include "Architecture/NodeList.h"
#include "Architecture/Object.h"
#include "Architecture/ObjectConstraint2.h"
#include "Architecture/RoomSnapshot.h"
#include "Architecture/Storey.h"
#include "Architecture/Wall.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HD_RANDOM_EDITS_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define HD_RANDOM_EDITS_ASAN 1
#endif
#ifdef HD_RANDOM_EDITS_ASAN
#include <sanitizer/common_interface_defs.h>
#endif

using arch_test::ModelSession;
using math::Vector2;

namespace
{
// What the run is doing, for the sanitizer's report: a fault found there
// ends the process before any assertion can print it.
char gCurrentStep[256] = "";

#ifdef HD_RANDOM_EDITS_ASAN
void tellCurrentStep()
{
    std::fprintf(stderr, "ModelRandomEdits: failed during %s\n", gCurrentStep);
}
#endif

uint32_t seedFromEnvironment()
{
    const char* text = std::getenv("HD_RANDOM_EDITS_SEED");
    return text ? static_cast<uint32_t>(std::strtoul(text, nullptr, 10)) : 20261212u;
}

std::string idOf(const arch::Element* element)
{
    return element ? std::to_string(element->getId().value()) : std::string("-");
}

// The faults of the model's structure, one line each; empty when sound.
std::string structuralFaults(arch::Storey& storey)
{
    std::ostringstream faults;
    std::map<const arch::Node*, const arch::NodeList*> listOf;
    for (const arch::NodeList* list : storey.nodeLists())
    {
        std::vector<arch::Node*> nodes;
        list->nodes(nodes);
        if (nodes.size() != list->nodeCount())
            faults << "list " << idOf(list) << " walks " << nodes.size() << " nodes, counts " << list->nodeCount()
                   << "\n";
        for (const arch::Node* node : nodes)
        {
            if (!listOf.emplace(node, list).second)
                faults << "node " << idOf(node) << " in lists " << idOf(listOf[node]) << " and " << idOf(list)
                       << "\n";
            if (node->nodeList() != list)
                faults << "node " << idOf(node) << " walked in list " << idOf(list) << " names list "
                       << idOf(node->nodeList()) << "\n";
        }
    }
    for (const arch::Node* node : storey.nodes())
    {
        if (node->nextNode() && node->nextNode()->prevNode() != node)
            faults << "node " << idOf(node) << " -> " << idOf(node->nextNode()) << " is not linked back\n";
        if (node->prevNode() && node->prevNode()->nextNode() != node)
            faults << "node " << idOf(node) << " <- " << idOf(node->prevNode()) << " is not linked back\n";
        if (node->nodeList() && !storey.contains(node->nodeList()))
            faults << "node " << idOf(node) << " names a list that is gone\n";
        const arch::ControlPoint* point = node->controlPoint();
        if (point && storey.controlPoint(point->getId()) != point)
            faults << "node " << idOf(node) << " names a control point that is gone\n";
        else if (point && std::find(point->nodes().begin(), point->nodes().end(), node) == point->nodes().end())
            faults << "node " << idOf(node) << " is not among its control point's nodes\n";
    }
    for (const auto& entry : storey.controlPoints())
        for (const arch::Node* node : entry.second->nodes())
            if (!storey.contains(node) || node->controlPoint() != entry.second)
                faults << "control point " << entry.first.value() << " holds node " << idOf(node)
                       << " that does not name it\n";
    for (const arch::Wall* wall : storey.walls())
        for (int end : {0, 1})
        {
            const arch::ControlPoint* point = wall->getControlPoint(end);
            if (!point || storey.controlPoint(point->getId()) != point)
                faults << "chunk " << wall->getDebugName() << " names a control point that is gone\n";
        }
    auto live = [&storey](const arch::Element* element) { return !element || storey.contains(element); };
    for (const arch::Object* object : storey.objects())
    {
        for (const arch::ObjectConstraint2& record : object->constraints2())
            if (!live(record.element) || (record.element && !record.element->getId().isValid()))
                faults << "object " << idOf(object) << " has a record on an element that is gone or has no id\n";
        const arch::ObjectConstraint& legacy = object->constraint();
        for (const arch::Element* element : {static_cast<const arch::Element*>(legacy.nodeList),
                                             static_cast<const arch::Element*>(legacy.prevNode),
                                             static_cast<const arch::Element*>(legacy.secondaryNodeList),
                                             static_cast<const arch::Element*>(legacy.secondaryPrevNode)})
            if (!live(element))
                faults << "object " << idOf(object) << " has a legacy record on an element that is gone\n";
        // Reading the transform runs the binding over the records.
        const math::Transform3& t = object->transform();
        if (!(t.position.x == t.position.x))
            faults << "object " << idOf(object) << " stands nowhere\n";
    }
    return faults.str();
}

// Undoable edits of one project, as a user of the library makes them, each
// in a group of its own: given in full by the fixed sequences, drawn at
// random by step().
class RandomEditor
{
public:
    explicit RandomEditor(uint32_t seed) : mRandom(seed), mSession(std::make_unique<ModelSession>())
    {
        mSession->create();
    }

    ModelSession& session() { return *mSession; }
    arch::Storey& storey() { return mSession->storey(); }

    // Makes one edit; answers what it did.
    std::string step()
    {
        // Deletions come about as often as additions, so that the project
        // stays small enough to reopen after every step.
        switch (pick(27))
        {
        case 0:
        case 1:
            return drawFreeWall();
        case 2:
            return drawFromNode();
        case 3:
            return drawToControlPoint();
        case 4:
            return moveControlPoint();
        case 5:
            return moveCarryingControlPoint();
        case 6:
            return pick(2) == 0 ? deleteSegment() : deleteList();
        case 7:
        case 8:
            return deleteSegment();
        case 9:
            return closeRing();
        case 10:
            return addWallObject(pick(3) == 0 ? "door" : "window");
        case 11:
            return addWallObject("window");
        case 12:
            return addGroundObject();
        case 13:
            return removeObject();
        case 14:
        case 15:
            if (!mSession->history.canUndo() || mSession->history.index() <= mEpisodeStart)
                return "nothing to undo";
            mSession->undo();
            return "undo";
        case 16:
        case 17:
            if (!mSession->history.canRedo())
                return "nothing to redo";
            mSession->redo();
            return "redo";
        case 18:
            return deleteNode();
        case 19:
            return insertNode();
        case 20:
            return dissolveControlPoint();
        case 21:
            return roomAroundFurniture();
        case 23:
            return addWallObjectNearAnEnd(pick(2) == 0 ? "door" : "window");
        case 24:
            return deleteCarrying();
        case 25:
            return drawShortWall();
        case 26:
            return roomAroundOpenings();
        default:
            return moveCarryingControlPoint();
        }
    }

    // The edits themselves ----------------------------------------------------

    void drawWall(const Vector2<float>& a, const Vector2<float>& b)
    {
        mSession->inGroup([&]() { arch_test::drawWall(storey(), a, b); });
    }
    // A new node at the point after the end node of its open list (before
    // it when it is the first node).
    void extendList(arch::Node* end, const Vector2<float>& to, arch::Id controlPoint = arch::Id::INVALID)
    {
        arch::NodeList* list = end->nodeList();
        const bool front = end == list->firstNode() && end != list->lastNode();
        mSession->inGroup([&]() {
            arch::Node* node = arch_test::drawNode(storey(), to, controlPoint);
            list->addNodeAfter(node, front ? nullptr : end);
        });
    }
    // A new list from the control point to the point, ending on the control
    // point `onto` there when given.
    void drawFrom(const arch::ControlPoint& from, const Vector2<float>& to, arch::Id onto = arch::Id::INVALID)
    {
        const arch::Id shared = from.getId();
        const Vector2<float> start = from.position().xy();
        mSession->inGroup([&]() {
            arch::NodeList* drawn = storey().createNodeList();
            drawn->appendNode(arch_test::drawNode(storey(), start, shared));
            drawn->appendNode(arch_test::drawNode(storey(), to, onto));
        });
    }
    // A move that folds a room flat is refused, as the moving tools refuse
    // it: undone at once.
    void moveControlPoint(arch::ControlPoint& point, const Vector2<float>& to)
    {
        mSession->inGroup([&]() { point.setPosition(to); });
        if (!arch_test::flatRoomFaults(storey()).empty())
        {
            mSession->undo();
            mSession->history.clear();
            startEpisode();
        }
    }
    void deleteList(arch::NodeList& list)
    {
        mSession->inGroup([&]() {
            storey().destroyNodeList(&list);
            endDeletion();
        });
    }
    // A window or a door hung, as the placing tool hangs it, onto the walls
    // within 0.6 of the place: one record per face it touches.
    // Turned by yaw about the vertical, as the tool turns it along a wall.
    arch::Object* hang(const std::string& type, const Vector2<float>& at, float altitude, float yaw = 0.0f)
    {
        const math::Transform3 place(math::Vector3<float>(at.x, at.y, altitude),
                                     math::Quaternion::fromAxisAngle(math::Vector3<float>(0, 0, 1), yaw),
                                     math::Vector3<float>(1, 1, 1));
        arch::Object* hung = nullptr;
        mSession->inGroup([&]() {
            hung = arch_test::placeObject(storey(), type, place, 0.6f);
            dropUnlessOnAWall(hung);
        });
        return hung;
    }
    // The same dropped as the plan view's object tool drops it, the pointer
    // over any of the wall faces near the place (or none), so that where
    // walls meet its first record may name any of them.
    arch::Object* drop(const std::string& type, const Vector2<float>& at, float altitude, float yaw)
    {
        const math::Transform3 place(math::Vector3<float>(at.x, at.y, altitude),
                                     math::Quaternion::fromAxisAngle(math::Vector3<float>(0, 0, 1), yaw),
                                     math::Vector3<float>(1, 1, 1));
        const std::vector<arch::ConstraintSurface> faces = arch_test::wallFacesNear(storey(), place.position, 0.6f);
        const size_t face = pick(faces.size() + 1);
        const arch::ConstraintSurface underPointer = face < faces.size() ? faces[face] : arch::ConstraintSurface();
        arch::Object* hung = nullptr;
        mSession->inGroup([&]() {
            hung = arch_test::dropObject(storey(), type, place, 0.6f, underPointer);
            dropUnlessOnAWall(hung);
        });
        return hung;
    }
    // The placing tool keeps what it places where the placement is valid
    // (a door or window whose first record names a wall) and drops the
    // rest. Every door and window it keeps must stand in the wall of its
    // first record, as the checks after the step say.
    void dropUnlessOnAWall(arch::Object*& hung)
    {
        if (hung && !hung->isPlacementValid(hung->constraints2()))
        {
            storey().destroyObject(hung);
            hung = nullptr;
        }
    }

    // Saves, opens the bytes in a new session and goes on there; its history
    // starts empty, and so does a new episode.
    void reopen()
    {
        const std::string bytes = mSession->save();
        auto reopened = std::make_unique<ModelSession>();
        reopened->open(bytes);
        mSession = std::move(reopened);
        startEpisode();
    }

    // The history keeps at most 250 steps: each episode starts it afresh,
    // so that all of its steps can be undone.
    void startEpisode()
    {
        mSession->history.clear();
        mEpisodeStart = mSession->history.index();
        mEpisodeSave = mSession->save();
    }
    // Undoes every edit of the episode; answers false when one could not be undone.
    bool undoEpisode()
    {
        while (mSession->history.index() > mEpisodeStart)
        {
            const int32_t before = mSession->history.index();
            mSession->undo();
            if (mSession->history.index() == before)
                return false;
        }
        return true;
    }
    void redoAll()
    {
        while (mSession->history.canRedo())
            mSession->redo();
    }
    const std::string& episodeSave() const { return mEpisodeSave; }

private:
    size_t pick(size_t count) { return std::uniform_int_distribution<size_t>(0, count - 1)(mRandom); }
    // A point of a 6 x 6 grid of metres: edits meet often enough to collapse
    // segments and share places.
    Vector2<float> point() { return Vector2<float>(float(pick(7)), float(pick(7))); }
    Vector2<float> pointOtherThan(const Vector2<float>& other)
    {
        Vector2<float> p = point();
        while (p == other)
            p = point();
        return p;
    }
    static std::string text(const Vector2<float>& p)
    {
        std::ostringstream out;
        out << "(" << p.x << "," << p.y << ")";
        return out.str();
    }
    template <typename T>
    T* any(const std::vector<T*>& items)
    {
        return items.empty() ? nullptr : items[pick(items.size())];
    }
    std::vector<arch::NodeList*> lists(bool openOnly)
    {
        std::vector<arch::NodeList*> out;
        for (arch::NodeList* list : storey().nodeLists())
            if (!openOnly || !list->closed())
                out.push_back(list);
        return out;
    }
    std::vector<arch::ControlPoint*> controlPoints()
    {
        std::vector<arch::ControlPoint*> out;
        for (const auto& entry : storey().controlPoints())
            out.push_back(entry.second);
        return out;
    }
    // Nodes that start a segment.
    std::vector<arch::Node*> segmentStarts()
    {
        std::vector<arch::Node*> out;
        for (arch::Node* node : storey().nodes())
            if (node->nodeList() && node->nextNode() && node->nextNode() != node)
                out.push_back(node);
        return out;
    }
    // The end nodes of the open lists.
    std::vector<arch::Node*> listEnds()
    {
        std::vector<arch::Node*> out;
        for (arch::NodeList* list : lists(true))
            for (arch::Node* end : {list->firstNode(), list->lastNode()})
                if (end && std::find(out.begin(), out.end(), end) == out.end())
                    out.push_back(end);
        return out;
    }

    // A deletion ends as the editing tools end it: the objects it cut off
    // are destroyed, or attached again where they stand.
    void endDeletion()
    {
        if (pick(2) == 0)
            storey().destroyDetachedObjects();
        else
            storey().reattachDetachedObjects();
    }

    std::string drawFreeWall()
    {
        const Vector2<float> a = point();
        const Vector2<float> b = pointOtherThan(a);
        drawWall(a, b);
        return "draw wall " + text(a) + "-" + text(b);
    }

    // Goes on from an end of an open list, or starts a new list on the
    // control point of any node.
    std::string drawFromNode()
    {
        arch::Node* from = any(storey().nodes());
        if (!from || !from->controlPoint() || !from->nodeList())
            return "no node to draw from";
        const Vector2<float> to = pointOtherThan(from->controlPoint()->position().xy());
        arch::NodeList* list = from->nodeList();
        const bool atEnd = !list->closed() && (from == list->lastNode() || from == list->firstNode());
        if (atEnd && pick(2) == 0)
        {
            extendList(from, to);
            return "extend list " + idOf(list) + " from node " + idOf(from) + " to " + text(to);
        }
        drawFrom(*from->controlPoint(), to);
        return "draw from control point " + idOf(from->controlPoint()) + " to " + text(to);
    }

    // A wall that meets existing nodes at its end: an open list goes on onto
    // the control point of a node of another list, or a new list joins two
    // control points.
    std::string drawToControlPoint()
    {
        arch::ControlPoint* onto = any(controlPoints());
        if (!onto)
            return "no control point to draw to";
        arch::Node* end = any(listEnds());
        const bool ownList = end && end->controlPoint() &&
                             std::any_of(onto->nodes().begin(), onto->nodes().end(), [end](const arch::Node* node) {
                                 return node->nodeList() == end->nodeList();
                             });
        if (end && !ownList && end->position() != onto->position().xy() && pick(2) == 0)
        {
            extendList(end, onto->position().xy(), onto->getId());
            return "join list " + idOf(end->nodeList()) + " from node " + idOf(end) + " onto control point " +
                   idOf(onto);
        }
        arch::ControlPoint* from = any(controlPoints());
        if (from == onto || from->position().xy() == onto->position().xy())
            return "no control point to draw from";
        drawFrom(*from, onto->position().xy(), onto->getId());
        return "join control points " + idOf(from) + " and " + idOf(onto);
    }

    std::string moveControlPoint()
    {
        arch::ControlPoint* moved = any(controlPoints());
        if (!moved)
            return "no control point to move";
        const Vector2<float> to = pointOtherThan(moved->position().xy());
        moveControlPoint(*moved, to);
        return "move control point " + idOf(moved) + " to " + text(to);
    }

    // A control point at an end of a segment that carries an object goes to
    // a point of the grid, or half a metre along an axis.
    std::string moveCarryingControlPoint()
    {
        std::vector<arch::ControlPoint*> carrying;
        for (arch::Node* start : segmentStarts())
            if (!start->objects().empty())
                for (arch::Node* end : {start, start->nextNode()})
                    if (end->controlPoint() &&
                        std::find(carrying.begin(), carrying.end(), end->controlPoint()) == carrying.end())
                        carrying.push_back(end->controlPoint());
        arch::ControlPoint* moved = any(carrying);
        if (!moved)
            return "no control point of a carrying wall";
        const Vector2<float> from = moved->position().xy();
        Vector2<float> to = from;
        switch (pick(3))
        {
        case 0:
            to.x += pick(2) == 0 ? 0.5f : -0.5f;
            break;
        case 1:
            to.y += pick(2) == 0 ? 0.5f : -0.5f;
            break;
        default:
            to = pointOtherThan(from);
        }
        moveControlPoint(*moved, to);
        return "nudge control point " + idOf(moved) + " of a carrying wall to " + text(to);
    }

    // The node goes, its list joins its neighbours; a list left with one
    // node and a control point left with none go with it. What stood on
    // the node's segments is cut off by the deletion itself.
    std::string deleteNode()
    {
        arch::Node* node = any(storey().nodes());
        if (!node)
            return "no node to delete";
        return deleteNode(node);
    }
    std::string deleteNode(arch::Node* node)
    {
        const std::string what = "delete node " + idOf(node);
        const arch::Id listId = node->nodeList() ? node->nodeList()->getId() : arch::Id::INVALID;
        const arch::Id pointId = node->controlPoint() ? node->controlPoint()->getId() : arch::Id::INVALID;
        mSession->inGroup([&]() {
            storey().destroyNode(node);
            if (arch::ControlPoint* point = storey().controlPoint(pointId))
                point->dissolve(nullptr);
            arch::NodeList* list = storey().nodeList(listId);
            if (list && list->nodeCount() < 2)
                storey().destroyNodeList(list);
            else if (list && list->closed() && list->nodeCount() < 3)
                list->openAfter(list->firstNode());
            endDeletion();
        });
        return what;
    }

    // A node in the middle of a segment, of an open list or a ring.
    std::string insertNode()
    {
        arch::Node* start = any(segmentStarts());
        if (!start)
            return "no segment to insert a node into";
        const Vector2<float> at = (start->position() + start->nextNode()->position()) * 0.5f;
        mSession->inGroup([&]() { start->nodeList()->addNodeAfter(arch_test::drawNode(storey(), at), start); });
        return "insert a node at " + text(at) + " after node " + idOf(start);
    }

    // A control point whose walls run straight through it goes, its
    // segments merging; any other stays.
    std::string dissolveControlPoint()
    {
        arch::ControlPoint* point = any(controlPoints());
        if (!point)
            return "no control point to dissolve";
        const std::string what = "dissolve control point " + idOf(point);
        bool dissolved = false;
        mSession->inGroup([&]() { dissolved = point->dissolve(nullptr); });
        return what + (dissolved ? "" : ": kept");
    }

    // A room on a closed list without one; the objects held by nothing that
    // stand on its floor are attached where they stand, as the automatic
    // room creation attaches them.
    std::string roomAroundFurniture()
    {
        std::vector<arch::NodeList*> candidates;
        for (arch::NodeList* list : lists(false))
            if (list->closed() && !list->room())
                candidates.push_back(list);
        arch::NodeList* contour = any(candidates);
        if (!contour)
            return "no ring for a room";
        return roomOn(*contour);
    }
    std::string roomOn(arch::NodeList& contour)
    {
        mSession->inGroup([&]() {
            arch::RoomSnapshot snapshot;
            snapshot.contourId = contour.getId();
            if (!storey().createRoom(snapshot))
                return;
            for (arch::Object* object : std::vector<arch::Object*>(storey().objects()))
                if (object->constraints2().empty() &&
                    contour.unorderedPolygon().containsPoint(object->transform().position.xy()))
                    object->reattachToSurface(arch::ConstraintSurface(), nullptr);
        });
        return "room on list " + idOf(&contour);
    }

    std::string deleteList()
    {
        arch::NodeList* list = any(lists(false));
        if (!list)
            return "no list to delete";
        const std::string what = "delete list " + idOf(list);
        deleteList(*list);
        return what;
    }

    std::string deleteSegment()
    {
        arch::Node* start = any(segmentStarts());
        if (!start)
            return "no segment to delete";
        const std::string what = "delete segment from node " + idOf(start);
        mSession->inGroup([&]() {
            storey().destroyNodes({start});
            endDeletion();
        });
        return what;
    }

    std::string closeRing()
    {
        std::vector<arch::NodeList*> candidates;
        for (arch::NodeList* list : lists(true))
            if (list->nodeCount() >= 3)
                candidates.push_back(list);
        arch::NodeList* list = any(candidates);
        if (!list)
            return "no list to close";
        mSession->inGroup([&]() { list->close(); });
        return "close list " + idOf(list);
    }

    // A window or a door somewhere along a segment at least 1.2 m long:
    // near its ends it touches the walls that meet there too.
    std::string addWallObject(const std::string& type)
    {
        arch::Node* start = any(segmentsOfAtLeast(1.2f));
        if (!start)
            return "no segment for a " + type;
        const float along = float(1 + pick(9)) / 10.0f;
        return dropOnSegment(type, type, start, along);
    }

    // The segment starts whose segments are at least that long.
    std::vector<arch::Node*> segmentsOfAtLeast(float length)
    {
        std::vector<arch::Node*> out;
        for (arch::Node* node : segmentStarts())
            if (node->position().distance(node->nextNode()->position()) >= length)
                out.push_back(node);
        return out;
    }

    // The door or window dropped on the segment from the start at the part
    // of its length, turned along it; a window at one of three heights, the
    // highest reaching over the wall's top. Described as what.
    std::string dropOnSegment(const std::string& type, const std::string& what, arch::Node* start, float along)
    {
        const Vector2<float> a = start->position();
        const Vector2<float> b = start->nextNode()->position();
        const Vector2<float> at = a + (b - a) * along;
        const float altitude = type == "door" ? 0.0f : 0.5f * float(1 + pick(3));
        const arch::Object* hung = drop(type, at, altitude, std::atan2(b.y - a.y, b.x - a.x));
        return what + " at " + text(at) + " on the segment from node " + idOf(start) + ", " +
               std::to_string(hung ? hung->constraints2().size() : 0) + " records";
    }

    // A chair between the grid lines, set on the ground by its record, or
    // hung onto what it stands against.
    std::string addGroundObject()
    {
        const Vector2<float> p = point() + Vector2<float>(0.5f, 0.5f);
        const math::Transform3 place(math::Vector3<float>(p.x, p.y, 0.0f), math::Quaternion::IDENTITY,
                                     math::Vector3<float>(1, 1, 1));
        if (pick(2) == 0)
        {
            mSession->inGroup([&]() { arch_test::placeObject(storey(), "chair", place, 0.001f); });
            return "chair placed at " + text(p);
        }
        mSession->inGroup([&]() {
            arch::ObjectSnapshot snapshot;
            snapshot.typeName = "chair";
            snapshot.localBox = ModelSession::chairBox();
            snapshot.transform = place;
            if (arch::Object* chair = storey().createObject(snapshot))
                chair->setConstraints2({arch::ObjectConstraint2(nullptr, "Ground", place)});
        });
        return "chair on the ground at " + text(p);
    }

    std::string removeObject()
    {
        arch::Object* object = any(storey().objects());
        if (!object)
            return "no object to remove";
        const std::string what = "remove object " + idOf(object);
        mSession->inGroup([&]() { storey().destroyObject(object); });
        return what;
    }

    // The segments that carry a door or a window by its first record.
    std::vector<arch::Node*> carryingStarts()
    {
        std::vector<arch::Node*> out;
        for (arch::Node* start : segmentStarts())
            for (const arch::Object* object : start->objects())
                if (object->constraintType() == arch::ConstraintTypeWall && !object->constraints2().empty() &&
                    object->constraints2().front().element == start)
                {
                    out.push_back(start);
                    break;
                }
        return out;
    }

    // A door or window where walls meet or end: on a segment of any length
    // of at least 0.3 m, at one of its ends or up to 0.45 m from it, turned
    // along it; near an end it touches the walls that meet there.
    std::string addWallObjectNearAnEnd(const std::string& type)
    {
        arch::Node* start = any(segmentsOfAtLeast(0.3f));
        if (!start)
            return "no segment for a " + type + " near an end";
        const float length = start->position().distance(start->nextNode()->position());
        const float offset = std::min(0.15f * float(pick(4)), length);
        const float along = (pick(2) == 0 ? offset : length - offset) / length;
        return dropOnSegment(type, type + " near an end", start, along);
    }

    // The segment, the start node or the list of a segment that carries a
    // door or a window goes, ended as the deleting tools end it.
    std::string deleteCarrying()
    {
        arch::Node* start = any(carryingStarts());
        if (!start)
            return "no segment carrying an opening";
        switch (pick(3))
        {
        case 0:
        {
            const std::string what = "delete the carrying segment from node " + idOf(start);
            mSession->inGroup([&]() {
                storey().destroyNodes({start});
                endDeletion();
            });
            return what;
        }
        case 1:
            return deleteNode(start);
        default:
        {
            const std::string what = "delete the carrying list " + idOf(start->nodeList());
            deleteList(*start->nodeList());
            return what;
        }
        }
    }

    // A wall half a metre long along an axis from a control point, going
    // on from an end of an open list there or starting a new list on it:
    // short walls and walls meeting a metre apart.
    std::string drawShortWall()
    {
        arch::ControlPoint* from = any(controlPoints());
        if (!from)
            return "no control point for a short wall";
        Vector2<float> to = from->position().xy();
        const float step = pick(2) == 0 ? 0.5f : -0.5f;
        if (pick(2) == 0)
            to.x += step;
        else
            to.y += step;
        for (arch::Node* node : from->nodes())
        {
            arch::NodeList* list = node->nodeList();
            if (list && !list->closed() && (node == list->firstNode() || node == list->lastNode()) && pick(2) == 0)
            {
                extendList(node, to);
                return "short wall extending list " + idOf(list) + " to " + text(to);
            }
        }
        drawFrom(*from, to);
        return "short wall from control point " + idOf(from) + " to " + text(to);
    }

    // A room on a closed list without one whose walls carry doors or
    // windows, as the automatic room creation makes it.
    std::string roomAroundOpenings()
    {
        std::vector<arch::NodeList*> candidates;
        for (arch::Node* start : carryingStarts())
        {
            arch::NodeList* list = start->nodeList();
            if (list->closed() && !list->room() && std::find(candidates.begin(), candidates.end(), list) == candidates.end())
                candidates.push_back(list);
        }
        arch::NodeList* contour = any(candidates);
        if (!contour)
            return "no ring with openings for a room";
        return roomOn(*contour);
    }

    std::mt19937 mRandom;
    std::unique_ptr<ModelSession> mSession;
    int32_t mEpisodeStart = -1;
    std::string mEpisodeSave;
};

// The checks after every step: a sound structure, every door and window on
// a wall, every room with an area, and the saved project opened again saves
// the same bytes (so no object moves at a reopening). A
// step that left the same bytes as the one before was checked already.
void checkStep(RandomEditor& editor, const std::string& where, std::string& lastChecked)
{
    ASSERT_EQ("", structuralFaults(editor.storey())) << where;
    ASSERT_EQ("", arch_test::openingFaults(editor.storey())) << where;
    ASSERT_EQ("", arch_test::flatRoomFaults(editor.storey())) << where;
    std::string saved = editor.session().save();
    if (saved == lastChecked)
        return;
    ASSERT_EQ("", arch_test::reloadFault(saved)) << where;
    lastChecked = std::move(saved);
}

// Random edits from the seed, checked after every step; every 97th step
// saves and goes on in the project opened from the bytes, and every 200th
// undoes the episode's edits back to its start and redoes them. Counts the
// kinds of edit made by the first word of their description.
void runRandomEdits(uint32_t seed, int steps, std::map<std::string, int>& made)
{
    constexpr int EPISODE = 200;
    RandomEditor editor(seed);
    editor.startEpisode();
    std::string lastChecked;
    for (int step = 1; step <= steps; ++step)
    {
        std::string what;
        if (step % 97 == 0)
        {
            std::snprintf(gCurrentStep, sizeof gCurrentStep, "seed %u step %d: save and load", seed, step);
            editor.reopen();
            what = "save and load";
        }
        else
        {
            std::snprintf(gCurrentStep, sizeof gCurrentStep, "seed %u step %d", seed, step);
            what = editor.step();
        }
        ++made[what.substr(0, what.find(' '))];
        std::snprintf(gCurrentStep, sizeof gCurrentStep, "seed %u step %d: %s", seed, step, what.c_str());
        const std::string where = "seed " + std::to_string(seed) + " step " + std::to_string(step) + ": " + what;
        checkStep(editor, where, lastChecked);
        if (testing::Test::HasFatalFailure())
            return;

        if (step % EPISODE == 0)
        {
            // Back to the episode's start, then forward again to here.
            ASSERT_TRUE(editor.undoEpisode()) << where;
            // Entries in id order (undo brings elements back at the end of
            // the storey's list), numbers within 1e-4: an object on
            // surfaces is placed by a solver that starts from where it stood
            // before, so undo may bring it back a rounding away.
            ASSERT_TRUE(arch_test::sameBytes(arch_test::canonicalBytes(editor.episodeSave()),
                                             arch_test::canonicalBytes(editor.session().save()), 1e-4))
                << where << ": undo back to the episode's start";
            ASSERT_EQ("", structuralFaults(editor.storey())) << where << ": undone";
            // Forward again: redo must leave a sound model. Its save is not
            // compared with the one before: an object on several surfaces is
            // placed from where it stood before, and may land a millimetre
            // away.
            editor.redoAll();
            ASSERT_EQ("", structuralFaults(editor.storey())) << where << ": redone";
            editor.startEpisode();
        }
    }
}

// Tells the sanitizer's report which step was running while the test runs.
class StepReport
{
public:
    StepReport()
    {
#ifdef HD_RANDOM_EDITS_ASAN
        __sanitizer_set_death_callback(tellCurrentStep);
#endif
    }
    ~StepReport()
    {
#ifdef HD_RANDOM_EDITS_ASAN
        __sanitizer_set_death_callback(nullptr);
#endif
    }
    StepReport(const StepReport&) = delete;
    StepReport& operator=(const StepReport&) = delete;
};

// HD_RANDOM_EDITS_SEED names the seed, HD_RANDOM_EDITS_STEPS the number of
// steps (2000 unless given): a run of 200 steps from one seed is the run of
// that seed below, for seeds beyond theirs run by hand.
TEST(ModelRandomEdits, EveryStepLeavesASoundModel)
{
    const uint32_t seed = seedFromEnvironment();
    const char* stepsText = std::getenv("HD_RANDOM_EDITS_STEPS");
    const int steps = stepsText ? std::atoi(stepsText) : 2000;
    const StepReport report;
    std::map<std::string, int> made;
    runRandomEdits(seed, steps, made);
    if (HasFatalFailure() || steps < 2000)
        return;
    std::string counts;
    for (const auto& entry : made)
        counts += entry.first + " " + std::to_string(entry.second) + ", ";
    std::printf("seed %u: %s\n", seed, counts.c_str());
    // Each kind of edit was made.
    for (const char* kind : {"draw", "extend", "join", "move", "nudge", "delete", "close", "window", "door", "chair",
                             "remove", "undo", "redo", "insert", "dissolve", "room", "short"})
        EXPECT_GT(made[kind], 0) << kind;
}

// Many short runs, each from its own seed, so that their projects stay small
// and each starts from an empty storey; the seeds come in ranges, one test
// entry each, so that the ranges run side by side.
class ModelRandomEdits : public testing::TestWithParam<uint32_t>
{
};

TEST_P(ModelRandomEdits, TwoHundredStepsFromTheSeed)
{
    const StepReport report;
    std::map<std::string, int> made;
    runRandomEdits(GetParam(), 200, made);
}

std::string seedName(const testing::TestParamInfo<uint32_t>& info)
{
    return "seed" + std::to_string(info.param);
}

INSTANTIATE_TEST_SUITE_P(Seeds001To020, ModelRandomEdits, testing::Range(1u, 21u), seedName);
INSTANTIATE_TEST_SUITE_P(Seeds021To040, ModelRandomEdits, testing::Range(21u, 41u), seedName);
INSTANTIATE_TEST_SUITE_P(Seeds041To060, ModelRandomEdits, testing::Range(41u, 61u), seedName);
INSTANTIATE_TEST_SUITE_P(Seeds061To080, ModelRandomEdits, testing::Range(61u, 81u), seedName);
INSTANTIATE_TEST_SUITE_P(Seeds081To100, ModelRandomEdits, testing::Range(81u, 101u), seedName);
INSTANTIATE_TEST_SUITE_P(Seeds101To120, ModelRandomEdits, testing::Range(101u, 121u), seedName);
INSTANTIATE_TEST_SUITE_P(Seeds121To140, ModelRandomEdits, testing::Range(121u, 141u), seedName);
INSTANTIATE_TEST_SUITE_P(Seeds141To160, ModelRandomEdits, testing::Range(141u, 161u), seedName);
INSTANTIATE_TEST_SUITE_P(Seeds161To180, ModelRandomEdits, testing::Range(161u, 181u), seedName);
INSTANTIATE_TEST_SUITE_P(Seeds181To200, ModelRandomEdits, testing::Range(181u, 201u), seedName);

arch::ControlPoint* controlPointAt(arch::Storey& storey, const Vector2<float>& p)
{
    for (const auto& entry : storey.controlPoints())
        if (entry.second->position().xy() == p)
            return entry.second;
    return nullptr;
}

arch::Node* nodeAt(arch::Storey& storey, const Vector2<float>& p)
{
    for (arch::Node* node : storey.nodes())
        if (node->position() == p)
            return node;
    return nullptr;
}

using Step = std::function<void(RandomEditor&)>;

// The steps on a new project, checked after each as the random runs are.
void runSteps(const std::vector<Step>& steps)
{
    RandomEditor editor(1);
    std::string lastChecked;
    for (size_t i = 0; i < steps.size(); ++i)
    {
        steps[i](editor);
        if (testing::Test::HasFatalFailure())
            return;
        checkStep(editor, "step " + std::to_string(i + 1), lastChecked);
        if (testing::Test::HasFatalFailure())
            return;
    }
}

Step wall(Vector2<float> a, Vector2<float> b)
{
    return [a, b](RandomEditor& e) { e.drawWall(a, b); };
}

Step moveControlPoint(Vector2<float> from, Vector2<float> to)
{
    return [from, to](RandomEditor& e) {
        arch::ControlPoint* point = controlPointAt(e.storey(), from);
        ASSERT_NE(nullptr, point);
        e.moveControlPoint(*point, to);
    };
}

// A window at 1 m, turned by yaw along the wall it stands in, that touches
// the faces of two walls (with records, at least, the number given).
Step windowOnTwoWalls(Vector2<float> at, float yaw, size_t records = 2)
{
    return [at, yaw, records](RandomEditor& e) {
        const arch::Object* hung = e.hang("window", at, 1.0f, yaw);
        ASSERT_NE(nullptr, hung);
        EXPECT_LE(records, hung->constraints2().size());
    };
}

// An open list goes on from its end node at the point.
Step extend(Vector2<float> end, Vector2<float> to)
{
    return [end, to](RandomEditor& e) {
        arch::Node* node = nodeAt(e.storey(), end);
        ASSERT_NE(nullptr, node);
        e.extendList(node, to);
    };
}

// A window hung across two walls, then a node of the other wall moved away:
// reopening rewrote both records of the window. (The window now stands in
// the wall (4,2)-(1,3) where the two cross, turned along it, as the placing
// tool hangs one; placed there it takes one record.)
TEST(ModelRandomEdits, FixedSequenceMovesTheOtherWallOfAWindow)
{
    runSteps({wall({1, 2}, {6, 4}), wall({4, 2}, {1, 3}), wall({0, 1}, {5, 0}),
              windowOnTwoWalls({2.3636f, 2.5455f}, std::atan2(1.0f, -3.0f), 1),
              moveControlPoint({1, 2}, {5, 3})});
}

// Walls drawn on and from each other's control points, then a window where
// they meet: reopening moved the window 0.13 m along both axes.
TEST(ModelRandomEdits, FixedSequenceHangsAWindowWhereWallsMeet)
{
    runSteps({wall({3, 2}, {6, 4}), wall({3, 1}, {3, 3}),
              [](RandomEditor& e) {
                  arch::Node* start = nodeAt(e.storey(), {3, 2});
                  ASSERT_NE(nullptr, start);
                  e.deleteList(*start->nodeList());
              },
              extend({3, 3}, {0, 0}), extend({0, 0}, {5, 5}), moveControlPoint({3, 3}, {2, 5}),
              [](RandomEditor& e) {
                  arch::ControlPoint* from = controlPointAt(e.storey(), {3, 1});
                  ASSERT_NE(nullptr, from);
                  e.drawFrom(*from, {0, 3});
              },
              windowOnTwoWalls({1.5f, 2.0f}, std::atan2(2.0f, -3.0f))});
}
} // namespace
