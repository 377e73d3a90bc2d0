#pragma once

#include "FakeCatalogue.h"
#include "FakeStoreyNodeFactory.h"
#include "PersistenceHelpers.h"

#include "Architecture/Architecture.h"
#include "Architecture/ConstraintSurface.h"
#include "Architecture/ControlPoint.h"
#include "Architecture/Node.h"
#include "Architecture/NodeAnchor.h"
#include "Architecture/NodeList.h"
#include "Architecture/NodeSnapshot.h"
#include "Architecture/Object.h"
#include "Architecture/ObjectSnapshot.h"
#include "Architecture/Storey.h"
#include "Architecture/architecture.pb.h"
#include "Utilities/UndoCommandGroup.h"
#include "Utilities/UndoStack.h"

#include <google/protobuf/util/field_comparator.h>
#include <google/protobuf/util/message_differencer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace arch_test
{
// One project as a user of the model library drives it: an architecture
// with the scene's storey node and catalogue stood in for, every edit in a
// group of its own on an undo history, saved to bytes and opened from them.
// "window" and "door" are Wall objects, "chair" stands on the floor.
class ModelSession
{
public:
    ModelSession()
    {
        factory.objectBoxes = {
            {"window", windowBox()}, {"door", doorBox()}, {"chair", chairBox()}, {"shelf", shelfBox()}};
        catalogue.types = {{"window", arch::ConstraintTypeWall},
                           {"door", arch::ConstraintTypeWall},
                           {"chair", arch::ConstraintTypeWallCollision},
                           {"shelf", arch::ConstraintTypeWallAttached}};
        architecture.setStoreyNodeFactory(&factory);
        architecture.setCatalogue(&catalogue);
    }
    ~ModelSession()
    {
        architecture.setCurrentCommandGroup(nullptr);
        architecture.clearCurrentStorey();
        architecture.setCatalogue(nullptr);
        architecture.setStoreyNodeFactory(nullptr);
    }
    ModelSession(const ModelSession&) = delete;
    ModelSession& operator=(const ModelSession&) = delete;

    // A new, empty project.
    arch::Storey& create()
    {
        architecture.createDefaultEnvironment();
        return *architecture.createStorey();
    }
    // The project saved in the bytes, as the application opens it.
    arch::Storey* open(const std::string& bytes)
    {
        proto::arch::Architecture message;
        if (!message.ParsePartialFromString(bytes))
            return nullptr;
        architecture.load(message, 9);
        return architecture.currentStorey();
    }
    arch::Storey& storey() const { return *architecture.currentStorey(); }

    // Runs the edit inside a group of its own on the history.
    template <typename Edit>
    void inGroup(Edit edit)
    {
        auto* group = new utilities::UndoCommandGroup();
        history.push(group);
        architecture.setCurrentCommandGroup(group);
        edit();
        architecture.setCurrentCommandGroup(nullptr);
    }
    void undo() { history.undo(); }
    void redo() { history.redo(); }

    std::string save() const
    {
        proto::arch::Architecture message;
        architecture.save(message);
        return deterministicBytes(message);
    }

    // A 1 m wide, 0.2 m deep, 1.2 m high window standing on its origin.
    static math::AABB3 windowBox()
    {
        return math::AABB3(math::Vector3<float>(-0.5f, -0.1f, 0.0f), math::Vector3<float>(0.5f, 0.1f, 1.2f));
    }
    // A 0.9 m wide, 0.2 m deep, 2.1 m high door standing on its origin.
    static math::AABB3 doorBox()
    {
        return math::AABB3(math::Vector3<float>(-0.45f, -0.1f, 0.0f), math::Vector3<float>(0.45f, 0.1f, 2.1f));
    }
    static math::AABB3 chairBox()
    {
        return math::AABB3(math::Vector3<float>(-0.25f, -0.25f, 0.0f), math::Vector3<float>(0.25f, 0.25f, 0.9f));
    }
    // A 0.8 m wide, 0.3 m deep, 0.3 m high shelf whose back (y = 0.15)
    // goes against the wall.
    static math::AABB3 shelfBox()
    {
        return math::AABB3(math::Vector3<float>(-0.4f, -0.15f, 0.0f), math::Vector3<float>(0.4f, 0.15f, 0.3f));
    }
    static math::AABB3 boxOf(const std::string& type)
    {
        return type == "window" ? windowBox() : type == "door" ? doorBox() : type == "shelf" ? shelfBox() : chairBox();
    }
    static bool isWallObject(const std::string& type) { return type == "window" || type == "door"; }
    static arch::EConstraintType constraintTypeOf(const std::string& type)
    {
        return isWallObject(type) ? arch::ConstraintTypeWall
               : type == "shelf"  ? arch::ConstraintTypeWallAttached
                                  : arch::ConstraintTypeWallCollision;
    }

    arch::Architecture architecture{9};
    FakeStoreyNodeFactory factory{math::AABB3()};
    FakeCatalogue catalogue;
    utilities::UndoStack history;
};

// A node at the point, on the control point with the id when it is valid,
// with every side 2.5 high and 0.1 thick; undoable.
inline arch::Node* drawNode(arch::Storey& storey, const math::Vector2<float>& point,
                            arch::Id controlPoint = arch::Id::INVALID)
{
    arch::NodeSnapshot snapshot;
    snapshot.position = point;
    snapshot.flags = arch::eNodeFlagCustomized;
    snapshot.controlPointId = controlPoint;
    arch::Node* node = storey.createNode(snapshot);
    if (node)
        for (arch::ENodeAnchor anchor : {arch::eNodeAnchorPrev, arch::eNodeAnchorNext})
        {
            node->anchor(anchor)->setHeight(2.5f);
            node->anchor(anchor)->setThickness(0.2f);
        }
    return node;
}

// A free wall from a to b: a new list of two new nodes; undoable.
inline arch::NodeList* drawWall(arch::Storey& storey, const math::Vector2<float>& a, const math::Vector2<float>& b)
{
    arch::NodeList* list = storey.createNodeList();
    if (!list)
        return nullptr;
    list->appendNode(drawNode(storey, a));
    list->appendNode(drawNode(storey, b));
    return list;
}

// A new object of the type at the place, on nothing yet; undoable. Null
// when it could not be made.
inline arch::Object* createObjectOfType(arch::Storey& storey, const std::string& type, const math::Transform3& place)
{
    arch::ObjectSnapshot snapshot;
    snapshot.typeName = type;
    snapshot.constraintType = ModelSession::constraintTypeOf(type);
    snapshot.localBox = ModelSession::boxOf(type);
    snapshot.transform = place;
    return storey.createObject(snapshot);
}

// The object of the type at the place, hung onto what it stands against
// within the reach as the placing tool hangs it; undoable. Null when it
// could not be made.
inline arch::Object* placeObject(arch::Storey& storey, const std::string& type, const math::Transform3& place,
                                 float reach)
{
    arch::Object* object = createObjectOfType(storey, type, place);
    if (!object)
        return nullptr;
    math::Transform3 placed;
    std::vector<arch::ConstraintSurface> contacts;
    std::vector<arch::ObjectConstraint2> records;
    object->computeConstraints2ForTransform(placed, place, place, arch::ConstraintSurface(), {}, reach, false, false,
                                            true, false, place.position, false, true, false, contacts, records);
    object->setConstraints2(records);
    return object;
}

// The wall faces within the reach of the point, as the plan view's pointer
// finds them: every side face of a wall whose plane passes that near.
inline std::vector<arch::ConstraintSurface> wallFacesNear(arch::Storey& storey, const math::Vector3<float>& at,
                                                          float reach)
{
    std::vector<arch::ConstraintSurface> all;
    storey.collectConstraintSurfaces(true, false, false, false, false, false, false, false, false, false, false,
                                     false, false, false, false, at, false, nullptr, all);
    std::vector<arch::ConstraintSurface> near;
    for (const arch::ConstraintSurface& surface : all)
        if (surface.element && surface.element->asNode() &&
            std::fabs(surface.plane.normal.dot(at) + surface.plane.d) <= reach)
            near.push_back(surface);
    return near;
}

// The object of the type dropped at the place as the plan view's object
// tool drops it: the face under the pointer preferred, held only on the
// faces it touches from their outside, turned along the walls, then one
// record per face it touches; undoable. Null when it could not be made.
inline arch::Object* dropObject(arch::Storey& storey, const std::string& type, const math::Transform3& place,
                                float reach, const arch::ConstraintSurface& underPointer)
{
    arch::Object* object = createObjectOfType(storey, type, place);
    if (!object)
        return nullptr;
    const arch::EConstraintType constraintType = object->constraintType();
    const bool onWall = constraintType == arch::ConstraintTypeWall;
    math::Transform3 placed;
    std::vector<arch::ConstraintSurface> contacts;
    std::vector<arch::ObjectConstraint2> records;
    object->computeConstraints2ForTransform(placed, place, place, underPointer, {}, reach,
                                            !onWall && constraintType != arch::ConstraintTypeRoomCeiling,
                                            true, true, false, place.position, true, true, true, contacts, records);
    object->setConstraints2(records);
    return object;
}

// The saved project with the entries of every kind sorted by id: undo
// re-creates what it brings back at the end of the storey's element list,
// so the order of the entries is the only thing it may change.
inline std::string canonicalBytes(const std::string& bytes)
{
    proto::arch::Architecture message;
    message.ParsePartialFromString(bytes);
    auto byId = [](auto* entries, auto idOf) {
        std::stable_sort(entries->begin(), entries->end(),
                         [&idOf](const auto& a, const auto& b) { return idOf(a) < idOf(b); });
    };
    for (proto::arch::Storey& storey : *message.mutable_storeys())
    {
        byId(storey.mutable_nodes(), [](const proto::arch::Node& e) { return e.super().super().id().value(); });
        byId(storey.mutable_node_lists(),
             [](const proto::arch::NodeList& e) { return e.super().super().id().value(); });
        byId(storey.mutable_control_points(),
             [](const proto::arch::ControlPoint& e) { return e.super().super().id().value(); });
        byId(storey.mutable_rooms(), [](const proto::arch::Room& e) { return e.super().super().super().id().value(); });
        byId(storey.mutable_objects(), [](const proto::arch::Object& e) { return e.super().super().id().value(); });
    }
    return deterministicBytes(message);
}

// Whether two saves are the same bytes; when not, what differs, field by
// field.
// With a margin, numbers may differ by up to it and the saves still count
// as the same.
inline testing::AssertionResult sameBytes(const std::string& expected, const std::string& actual,
                                          double margin = 0.0)
{
    if (expected == actual)
        return testing::AssertionSuccess();
    proto::arch::Architecture a;
    proto::arch::Architecture b;
    a.ParsePartialFromString(expected);
    b.ParsePartialFromString(actual);
    std::string differences;
    google::protobuf::util::DefaultFieldComparator comparator;
    if (margin > 0.0)
    {
        comparator.set_float_comparison(google::protobuf::util::DefaultFieldComparator::APPROXIMATE);
        comparator.SetDefaultFractionAndMargin(0.0, margin);
    }
    google::protobuf::util::MessageDifferencer differencer;
    differencer.set_field_comparator(&comparator);
    differencer.ReportDifferencesToString(&differences);
    // Compared in every case: the report is written by the comparison.
    const bool withinMargin = differencer.Compare(a, b);
    if (margin > 0.0 && withinMargin)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "the saves differ (" << expected.size() << " and " << actual.size()
                                       << " bytes):\n"
                                       << differences.substr(0, 4000);
}
} // namespace arch_test
