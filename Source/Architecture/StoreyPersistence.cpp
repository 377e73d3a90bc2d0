#include "Architecture/Storey.h"

#include "Architecture/Architecture.h"
#include "Architecture/Comment.h"
#include "Architecture/ControlPoint.h"
#include "Architecture/ControlPointIndex.h"
#include "Architecture/FiniteNumbersRepair.h"
#include "Architecture/Node.h"
#include "Architecture/NodeList.h"
#include "Architecture/Object.h"
#include "Architecture/ObjectTransformMessage.h"
#include "Architecture/Plan.h"
#include "Architecture/PlanSnapshot.h"
#include "Architecture/Room.h"
#include "Architecture/StoreyListener.h"
#include "Architecture/StoreyNodeFactory.h"
#include "Architecture/Wall.h"
#include "Architecture/Wire.h"
#include "Architecture/architecture.pb.h"
#include "Utilities/Log.h"

#include <cmath>

namespace arch
{
namespace
{
// The id an element message carries, read the way the element's own load
// reads it.
Id elementId(const proto::arch::Element& message)
{
    return Id::fromIdentifier(message.super());
}

// Every id the message holds is reserved before anything is built: an
// element whose id repeats one already loaded gets a fresh id, which must
// not be one that a later entry of the file uses.
void reserveIds(Architecture& architecture, const proto::arch::Storey& message)
{
    auto reserve = [&architecture](const proto::arch::Element& element) {
        const Id id = elementId(element);
        if (!architecture.isIdUsed(id))
            architecture.reserveId(id);
    };
    for (const proto::arch::Node& entry : message.nodes())
        reserve(entry.super());
    for (const proto::arch::NodeList& entry : message.node_lists())
        reserve(entry.super());
    for (const proto::arch::ControlPoint& entry : message.control_points())
        reserve(entry.super());
    for (const proto::arch::Wire& entry : message.wires())
        reserve(entry.super());
    for (const proto::arch::Comment& entry : message.comments())
        reserve(entry.super());
    for (const proto::arch::Room& entry : message.rooms())
        reserve(entry.super().super());
    for (const proto::arch::Plan& entry : message.plans())
        reserve(entry.super());
    for (const proto::arch::Object& entry : message.objects())
        reserve(entry.super());
}

// The snapshot a loaded plan is created from, before the storey node sizes
// it: the transform, echelle, ratio, opacity, image name and id of the entry.
PlanSnapshot planSnapshot(const proto::arch::Plan& message)
{
    PlanSnapshot snapshot;
    // A plan of the 2D era turned in the plane; its altitude is read by the
    // plan's own load.
    if (message.has_deprecated_transform2())
        snapshot.transform = ObjectTransformMessage::fromDeprecated(message.deprecated_transform2(), 0.0f);
    else
        snapshot.transform.fromMessage(message.transform());
    snapshot.echelle = math::Vector2<float>(message.echelle().x(), message.echelle().y());
    snapshot.imageRatio = message.imageratio();
    snapshot.opacity = message.opacity();
    if (message.has_type_name())
        snapshot.typeName = message.type_name();
    if (message.super().super().has_id())
        snapshot.id.load(message.super().super().id());
    return snapshot;
}
} // namespace

void Storey::save(proto::arch::Storey& message) const
{
    message.set_deprecated_altitude(0.0f);
    // An object writes the transform it holds without evaluating it: an
    // edit of its records leaves that transform stale until the next read,
    // and the file must hold the place the records give.
    for (const Object* object : mObjects.get())
        object->transform();
    for (const Element* element : mElements.get())
    {
        if (!element)
        {
            utilities::log(eLogLevelError, __FILE__, __LINE__, "element at null in room when saving");
            continue;
        }
        // The first kind that answers decides; chunks are generated again
        // from the control points and never saved.
        if (const Object* object = element->asObject())
            object->save(*message.add_objects());
        else if (const Plan* plan = element->asPlan())
            plan->save(*message.add_plans());
        else if (const Room* room = element->asRoom())
            room->save(*message.add_rooms());
        else if (element->asWall())
            continue;
        else if (const ControlPoint* point = element->asControlPoint())
            point->save(*message.add_control_points());
        else if (const NodeList* list = element->asNodeList())
            list->save(*message.add_node_lists());
        else if (const Node* node = element->asNode())
            node->save(*message.add_nodes());
        else if (const Wire* wire = element->asWire())
            wire->save(*message.add_wires());
        else if (const Comment* comment = element->asComment())
            comment->save(*message.add_comments());
    }
    // The objects that could not be built when the project was read.
    for (const std::string& bytes : mUnbuiltObjects)
        message.add_objects()->ParsePartialFromString(bytes);
}

void Storey::load(const proto::arch::Storey& original)
{
    // Numbers that are not finite are repaired, or their elements dropped,
    // before anything is built from them.
    proto::arch::Storey repaired;
    const proto::arch::Storey& message =
        FiniteNumbersRepair::repair(original, mArchitecture->defaultHeight(), mArchitecture->defaultWallThickness(),
                                    repaired)
            ? repaired
            : original;
    reserveIds(*mArchitecture, message);

    for (const proto::arch::Node& entry : message.nodes())
    {
        Node* node = new Node(this, Id::INVALID, math::Vector2<float>(0.0f, 0.0f));
        node->load(entry);
        mPendingNodes.insert(node);
        enterElement(node);
        mNodes.modify([node](std::vector<Node*>& nodes) { nodes.push_back(node); });
    }

    for (const proto::arch::NodeList& entry : message.node_lists())
    {
        NodeList* list = new NodeList(this, Id::INVALID);
        list->load(entry);
        mPendingNodeLists.insert(list);
        enterElement(list);
        mNodeLists.modify([list](std::vector<NodeList*>& lists) { lists.push_back(list); });
    }

    for (const proto::arch::ControlPoint& entry : message.control_points())
    {
        ControlPoint* point = new ControlPoint(this, Id::INVALID);
        // Straight into the tree at the position of a control point without
        // nodes; evaluating it once makes every later change queue it, so
        // the nodes attached next move the entry at the next query.
        const math::Vector3<float>& key = point->lastIndexedPosition();
        mControlPointIndex->insert(math::Vector2<float>(key.x, key.y), point);
        point->position();
        point->load(entry);
        enterElement(point);
        mControlPoints.insert(point->getId(), point);
        addDirtyWallsControlPoint(point);
    }

    for (const proto::arch::Wire& entry : message.wires())
    {
        Wire* wire = new Wire(this);
        wire->load(entry);
        registerWire(wire);
    }

    for (const proto::arch::Comment& entry : message.comments())
    {
        Comment* comment = new Comment(this);
        comment->load(entry);
        registerComment(comment);
    }

    for (const proto::arch::Room& entry : message.rooms())
    {
        Room* room = new Room(this);
        if (!room->load(entry))
        {
            // The room's load logged why it refused; the rest still loads.
            delete room;
            continue;
        }
        enterElement(room);
        mRooms.modify([room](std::vector<Room*>& rooms) { rooms.push_back(room); });
        mListeners.notify([room](StoreyListener& listener) { listener.roomCreated(room); });
    }

    // Every loaded control point is queued: all chunks are generated here,
    // before the plan.
    walls();

    mPlan = nullptr;
    if (message.plans_size() != 0)
    {
        const proto::arch::Plan& entry = message.plans(0);
        PlanSnapshot snapshot = planSnapshot(entry);
        Plan* plan = nullptr;
        if (StoreyNodeFactory* factory = mArchitecture->storeyNodeFactory())
        {
            plan = factory->createPlan(*this, snapshot);
        }
        else
        {
            // The box is never saved: created from the snapshot as read, the
            // plan loses nothing the file holds.
            utilities::log(eLogLevelError, __FILE__, __LINE__,
                           "No storey node factory: the plan is created without its image's box");
            plan = createPlanWithoutCommand(snapshot);
        }
        if (plan)
            plan->load(entry);
        else
            utilities::log(eLogLevelError, __FILE__, __LINE__, "Null plan \"%s\"", snapshot.typeName.c_str());
    }

    const std::map<Id, math::Transform3> savedPlaces = loadObjects(message);

    runLoadRepairs(savedPlaces);
    rebuildLegacyRecords();
}
} // namespace arch
