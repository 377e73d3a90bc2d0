/*
 * Checks the scene graph's nodes and the objects attached to them: where world transforms and
 * boxes come from, how points map down from an ancestor, and what attaching, reparenting and
 * deleting do to lists and hooks. Derived values such as worldTransform and aabb are read through
 * get(), so the tests edit a source and read again to see the change arrive. A node deletes its
 * child nodes, which are therefore made with new, but only detaches its objects, which stay the
 * property of the test. RecordingObject makes the order of the attach and detach hooks visible.
 */
#include "Engine3D/MovableObject.h"
#include "Engine3D/SceneNode.h"
#include "Expectations.h"
#include "FakeSubEntity.h"
#include "Math/AABB3.h"
#include "Math/Transform3.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using engine3D::MovableObject;
using engine3D::SceneNode;
using math::AABB3;
using math::Quaternion;
using math::Transform3;
using Vec = math::Vector3<float>;

namespace
{
// As a float this lies slightly above pi / 2, so a quarter turn leaves tiny remainders where the
// exact result is zero. Turned positions are therefore compared with a tolerance.
const float kHalfPi = 1.5707964f;

// A positive angle turns +x towards +y: a quarter turn takes (1, 0, 0) to (0, 1, 0) and (0, 1, 0)
// to (-1, 0, 0).
Quaternion aboutZ(float angle)
{
    return Quaternion::fromAxisAngle(Vec(0.0f, 0.0f, 1.0f), angle);
}

// Writes every hook call into a shared journal as "<event> <name>".
class RecordingObject : public MovableObject
{
public:
    RecordingObject(std::string name, std::vector<std::string>& journal) : mName(std::move(name)), mJournal(journal)
    {
    }
    void onAttached(SceneNode*) override { mJournal.push_back("attached " + mName); }
    void onDetached(SceneNode*) override { mJournal.push_back("detached " + mName); }

private:
    std::string mName;
    // Held by reference so that several objects write into one journal in call order. The journal
    // must outlive the objects and the nodes they are still attached to, since deleting a node
    // calls onDetached.
    std::vector<std::string>& mJournal;
};
} // namespace

TEST(SceneGraph, NodeWorldTransformComposesParentFirst)
{
    struct Case
    {
        const char* name;
        Transform3 parent;
        Transform3 child;
        // In the third case (1, 1, 0) is scaled by (2, 3, 1) to (2, 3, 0), turned to (-3, 2, 0)
        // and moved by (1, 2, 3) to (-2, 4, 3). Turning before scaling would end at (-1, 5, 3).
        Vec position;
        // Scales multiply per component, whatever the rotation: (2, 3, 1) times (0.5, 1, 1) gives
        // (1, 3, 1).
        Vec scale;
    };
    // The parent's scale applies to the child's position before its rotation.
    const Case cases[] = {
        {"identity parent", Transform3(), Transform3(Vec(1, 2, 3), Quaternion::IDENTITY, Vec(1, 1, 1)), Vec(1, 2, 3),
         Vec(1, 1, 1)},
        {"translated parent", Transform3(Vec(10, 0, 0), Quaternion::IDENTITY, Vec(1, 1, 1)),
         Transform3(Vec(1, 2, 3), Quaternion::IDENTITY, Vec(1, 1, 1)), Vec(11, 2, 3), Vec(1, 1, 1)},
        {"scale then rotation", Transform3(Vec(1, 2, 3), aboutZ(kHalfPi), Vec(2, 3, 1)),
         Transform3(Vec(1, 1, 0), Quaternion::IDENTITY, Vec(0.5f, 1, 1)), Vec(1 - 3, 2 + 2, 3), Vec(1, 3, 1)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SceneNode root("root");
        SceneNode* child = new SceneNode("child");
        child->setParent(&root);
        // Both transforms are set after the parenting, so the child has to follow values that did
        // not exist when it was linked.
        root.transform.set(c.parent);
        child->transform.set(c.child);

        EXPECT_EQ(root.worldTransform.get(), c.parent);
        const Transform3& world = child->worldTransform.get();
        expectNear(world.position, c.position);
        expectNear(world.scale, c.scale);
        EXPECT_EQ(world.rotation, c.parent.rotation * c.child.rotation);
        // A later edit of the parent reaches the child on the next read.
        root.translate(Vec(0, 0, 5));
        expectNear(child->worldTransform.get().position, c.position + Vec(0, 0, 5));
    }
}

// The source depends on what the object hangs on: its own transform with inheritTransform off,
// otherwise its node, the node of its sub-entity's owner or its parent's node, and the identity
// when there is none of these.
TEST(SceneGraph, MovableObjectWorldTransformFollowsWhatItHangsOn)
{
    const Transform3 nodePlace(Vec(5, 0, 0), aboutZ(kHalfPi), Vec(1, 1, 1));
    const Transform3 own(Vec(-7, 8, 9), Quaternion::IDENTITY, Vec(2, 2, 2));
    const Transform3 part(Vec(1, 0, 0), Quaternion::IDENTITY, Vec(1, 1, 1));

    struct Case
    {
        const char* name;
        std::function<void(SceneNode&, MovableObject&, MovableObject&, FakeSubEntity&)> setUp;
        Vec position;
    };
    const Case cases[] = {
        {"own transform when not inheriting",
         [&](SceneNode& node, MovableObject& object, MovableObject&, FakeSubEntity&) {
             // Attached all the same, so the case shows that switching inheritance off wins over
             // an existing node.
             node.attachObject(&object);
             object.inheritTransform.set(false);
         },
         own.position},
        {"its node, ignoring its own transform",
         [](SceneNode& node, MovableObject& object, MovableObject&, FakeSubEntity&) { node.attachObject(&object); },
         nodePlace.position},
        // Node first: (5, 0, 0) + Rz(90)(1, 0, 0); the other order would give (6, 0, 0).
        {"owning entity's node composed with the part",
         [](SceneNode& node, MovableObject& object, MovableObject& entity, FakeSubEntity& subEntity) {
             // The object itself is never attached here. Its node is found through the
             // sub-entity's owner, so all three links are needed.
             node.attachObject(&entity);
             subEntity.owner.set(&entity);
             object.setSubEntity(&subEntity);
         },
         Vec(5, 1, 0)},
        {"parent's node",
         [](SceneNode& node, MovableObject& object, MovableObject& entity, FakeSubEntity&) {
             // The parent only leads to the node: the object's own transform is not composed on
             // top, which would give (-3, -7, 9) instead of (5, 0, 0).
             node.attachObject(&entity);
             object.setParent(&entity);
         },
         nodePlace.position},
        {"default", [](SceneNode&, MovableObject&, MovableObject&, FakeSubEntity&) {}, Vec(0, 0, 0)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        FakeSubEntity subEntity;
        subEntity.transform.set(part);
        MovableObject entity;
        MovableObject object;
        // Set in every case so that a wrong use of it shows. Only the first case expects it back;
        // the default case expects the origin although this position is (-7, 8, 9).
        object.transform.set(own);
        SceneNode node("node");
        node.transform.set(nodePlace);
        c.setUp(node, object, entity, subEntity);
        expectNear(object.worldTransform.get().position, c.position);
    }
}

TEST(SceneGraph, SubEntityTransformIsADependency)
{
    FakeSubEntity subEntity;
    MovableObject entity;
    MovableObject object;
    SceneNode node("node");
    node.setPosition(Vec(5, 0, 0));
    node.attachObject(&entity);
    subEntity.owner.set(&entity);
    object.setSubEntity(&subEntity);
    // This read is needed: without it the later ones would be first evaluations and could not show
    // that a change to the sub-entity or the node renews a value already computed.
    expectNear(object.worldTransform.get().position, Vec(5, 0, 0));

    subEntity.transform.set(Transform3(Vec(0, 2, 0), Quaternion::IDENTITY, Vec(1, 1, 1)));
    expectNear(object.worldTransform.get().position, Vec(5, 2, 0));
    node.setPositionZ(3);
    expectNear(object.worldTransform.get().position, Vec(5, 2, 3));
}

TEST(SceneGraph, BoxTransform)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Transform3 quarterTurn(Vec(10, 0, 0), aboutZ(kHalfPi), Vec(1, 1, 1));
    struct Case
    {
        const char* name;
        AABB3 box;
        Transform3 transform;
        // The quarter turn maps x to 10 - y and y to x, so the unit box spans 9 to 10 in x. In the
        // second case the scaled box, 2 long in x, becomes 2 long in y; turning first would leave
        // it 2 long in x.
        AABB3 expected;
        // Set for boxes that transform() must leave alone; expected is then not read.
        bool unchanged;
    };
    const Case cases[] = {
        {"unit box, quarter turn about z, moved", AABB3(Vec(0, 0, 0), Vec(1, 1, 1)), quarterTurn,
         AABB3(Vec(9, 0, 0), Vec(10, 1, 1)), false},
        {"scale before rotation", AABB3(Vec(0, 0, 0), Vec(1, 1, 1)),
         Transform3(Vec(0, 0, 0), aboutZ(kHalfPi), Vec(2, 1, 1)), AABB3(Vec(-1, 0, 0), Vec(0, 2, 1)), false},
        {"empty box", AABB3(), quarterTurn, AABB3(), true},
        {"NaN minimum", AABB3(Vec(nan, 0, 0), Vec(1, 1, 1)), quarterTurn, AABB3(), true},
        {"NaN maximum", AABB3(Vec(0, 0, 0), Vec(1, 1, nan)), quarterTurn, AABB3(), true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        AABB3 box = c.box;
        box.transform(c.transform);
        if (c.unchanged)
        {
            // Compares bytes because NaN is unequal to itself, so a comparison by value would fail
            // even on an untouched box.
            EXPECT_EQ(std::memcmp(&box, &c.box, sizeof(AABB3)), 0);
            continue;
        }
        // Floats between 8 and 16 are about 9.5e-7 apart, so near x = 10 this tolerance allows a
        // single rounding step.
        expectNear(box.minimum, c.expected.minimum, 1e-6f);
        expectNear(box.maximum, c.expected.maximum, 1e-6f);
    }
}

TEST(SceneGraph, NodeBoxesCoverItsObjects)
{
    SceneNode node("node");
    EXPECT_TRUE(node.aabb.get().isEmpty());
    EXPECT_TRUE(node.worldAABB.get().isEmpty());

    // Declared after the node and so destroyed before it while still attached; the object's
    // destructor takes it off the node's list.
    MovableObject object;
    object.setAABB(AABB3(Vec(-1, -1, -1), Vec(1, 1, 1)));
    node.setPosition(Vec(5, 0, 0));
    node.attachObject(&object);
    expectNear(node.worldAABB.get().minimum, Vec(4, -1, -1));
    expectNear(node.worldAABB.get().maximum, Vec(6, 1, 1));
    // The node's own box leaves out its position: -1 to 1 here, against 4 to 6 in the world.
    expectNear(node.aabb.get().minimum, Vec(-1, -1, -1));
    expectNear(node.aabb.get().maximum, Vec(1, 1, 1));

    // A second object widens both; moving the node moves only the world box.
    MovableObject other;
    other.setAABB(AABB3(Vec(0, 0, 0), Vec(3, 0.5f, 0.5f)));
    node.attachObject(&other);
    node.setPositionY(10);
    expectNear(node.worldAABB.get().minimum, Vec(4, 9, -1));
    expectNear(node.worldAABB.get().maximum, Vec(8, 11, 1));
    expectNear(node.aabb.get().maximum, Vec(3, 1, 1));

    // Expanding merges: z now reaches 4, while the 3 in x stays although the added box is flat
    // there. The node has to notice the change in an object it already lists.
    other.expandAABB(AABB3(Vec(0, 0, 0), Vec(0, 0, 4)));
    expectNear(node.aabb.get().maximum, Vec(3, 1, 4));
    // The box must shrink again, so it has to be rebuilt from the remaining objects and cannot
    // just grow.
    node.detachObject(&other);
    expectNear(node.aabb.get().maximum, Vec(1, 1, 1));
}

TEST(SceneGraph, MapFromAncestorInvertsTransformRelativeTo)
{
    SceneNode root("root");
    // The scales in this chain are uniform. An uneven scale above a rotation can produce shear,
    // which a position, rotation and scale cannot hold, and the round trip below would no longer
    // be exact.
    root.transform.set(Transform3(Vec(1, -2, 3), aboutZ(0.3f), Vec(2, 2, 2)));
    SceneNode* middle = new SceneNode("middle");
    middle->setParent(&root);
    middle->transform.set(
        Transform3(Vec(0, 4, -1), Quaternion::fromAxisAngle(Vec(1, 0, 0), 1.1f), Vec(0.5f, 0.5f, 0.5f)));
    SceneNode* leaf = new SceneNode("leaf");
    leaf->setParent(middle);
    leaf->lookAt(Vec(3, 1, 2), Vec(0, 0, 0), Vec(0, 0, 1));

    // Given the node itself, transformRelativeTo returns the node's own transform, not the
    // identity, while mapFromAncestor returns the point as it is.
    EXPECT_EQ(leaf->transformRelativeTo(leaf), leaf->transform.get());
    const Vec point(0.7f, -1.5f, 2.25f);
    EXPECT_EQ(leaf->mapFromAncestor(point, leaf), point);
    const Vec mapped = leaf->mapFromAncestor(point, &root);
    // The root's own transform counts as part of the chain, so point is given in the space the
    // root is placed in, not in the root's local space.
    expectNear(leaf->transformRelativeTo(&root).transformPoint(mapped), point);
    // Relative to the root, the whole chain is the leaf's world transform.
    expectNear(leaf->transformRelativeTo(&root).position, leaf->worldTransform.get().position);
}

TEST(SceneGraph, WorldTransformsAreComputedOnlyWhenRead)
{
    SceneNode root("root");
    SceneNode* leaf = &root;
    // Adds 999 nodes below the root, each one unit along x from its parent, so the chain has 1000
    // nodes and the last sits at x = 999.
    for (int i = 1; i < 1000; ++i)
    {
        SceneNode* next = new SceneNode();
        next->setParent(leaf);
        next->setPosition(Vec(1, 0, 0));
        leaf = next;
    }
    EXPECT_FLOAT_EQ(leaf->worldTransform.get().position.x, 999.0f);

    // The counter is shared by all nodes and keeps running, so only differences from this point
    // count. The read above has already brought the whole chain up to date.
    const uint64_t before = SceneNode::worldTransformEvaluationCount();
    root.setPosition(Vec(0, 0, 7));
    EXPECT_EQ(SceneNode::worldTransformEvaluationCount() - before, 0u);

    // One read at the far end evaluates each of the 1000 nodes once, the root included; reading
    // again adds nothing.
    EXPECT_FLOAT_EQ(leaf->worldTransform.get().position.z, 7.0f);
    EXPECT_EQ(SceneNode::worldTransformEvaluationCount() - before, 1000u);

    leaf->worldTransform.get();
    EXPECT_EQ(SceneNode::worldTransformEvaluationCount() - before, 1000u);
}

TEST(SceneGraph, DeletingANodeDetachesObjectsLastFirstAndDeletesItsSubtree)
{
    std::vector<std::string> journal;
    RecordingObject a("a", journal), b("b", journal), c("c", journal), deep("deep", journal);
    SceneNode* node = new SceneNode("node");
    SceneNode* child = new SceneNode("child");
    SceneNode* grandChild = new SceneNode("grand child");
    child->setParent(node);
    grandChild->setParent(child);
    grandChild->attachObject(&deep);
    for (RecordingObject* object : {&a, &b, &c})
        node->attachObject(object);
    // Drops the attach entries so that only the deletion is recorded.
    journal.clear();

    delete node;
    // The subtree goes before the node's own objects, which then leave in reverse order of
    // attaching.
    EXPECT_EQ(journal, (std::vector<std::string>{"detached deep", "detached c", "detached b", "detached a"}));
    for (MovableObject* object : std::vector<MovableObject*>{&a, &b, &c, &deep})
        EXPECT_EQ(object->sceneNode.get(), nullptr);
}

TEST(SceneGraph, AttachingAndReattaching)
{
    std::vector<std::string> journal;
    // Declared before the nodes so that they outlive them: b is still attached to other at the
    // end, and its detach hook writes to the journal then.
    RecordingObject a("a", journal), b("b", journal);
    SceneNode node("node");
    node.attachObject(&a);
    node.attachObject(&b);
    EXPECT_EQ(journal, (std::vector<std::string>{"attached a", "attached b"}));

    // The same node again: both hooks, and the object moves to the end.
    journal.clear();
    a.setSceneNode(&node);
    EXPECT_EQ(journal, (std::vector<std::string>{"detached a", "attached a"}));
    EXPECT_EQ(node.movableObjects.get(), (std::vector<MovableObject*>{&b, &a}));

    // A second attach of a listed object adds nothing.
    journal.clear();
    // Unlike setSceneNode with the same node, this calls no hook and keeps the order.
    node.attachObject(&a);
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(node.movableObjects.get(), (std::vector<MovableObject*>{&b, &a}));

    // Attaching to another node leaves the first one's list.
    SceneNode other("other");
    journal.clear();
    other.attachObject(&b);
    EXPECT_EQ(journal, (std::vector<std::string>{"detached b", "attached b"}));
    EXPECT_EQ(node.movableObjects.get(), (std::vector<MovableObject*>{&a}));
    EXPECT_EQ(b.sceneNode.get(), &other);

    a.setSceneNode(nullptr);
    EXPECT_EQ(a.sceneNode.get(), nullptr);
    EXPECT_TRUE(node.movableObjects.get().empty());
}

TEST(SceneGraph, ObjectDeletedAfterADoubleAttachLeavesNoEntry)
{
    // Without the duplicate check the node would keep a dangling entry and
    // call onDetached on freed memory when deleted.
    SceneNode* node = new SceneNode("node");
    auto object = std::make_unique<MovableObject>();
    node->attachObject(object.get());
    node->attachObject(object.get());
    EXPECT_EQ(node->movableObjects.get().size(), 1u);
    // Destroyed while attached: the single entry must go with it, leaving the deletion of the node
    // nothing to detach.
    object.reset();
    EXPECT_TRUE(node->movableObjects.get().empty());
    delete node;
}

TEST(SceneGraph, ReparentingKeepsEachNodeInOneList)
{
    SceneNode first("first");
    SceneNode second("second");
    SceneNode* a = new SceneNode("a");
    SceneNode* b = new SceneNode("b");
    first.addChild(a);
    first.addChild(b);
    EXPECT_EQ(a->parent.get(), &first);

    // The same parent again moves the node to the end of its siblings.
    a->setParent(&first);
    EXPECT_EQ(first.children.get(), (std::vector<SceneNode*>{b, a}));

    // addChild of another node's child takes it out of that node's list, so
    // that deleting both parents deletes it once.
    second.addChild(a);
    EXPECT_EQ(first.children.get(), (std::vector<SceneNode*>{b}));
    EXPECT_EQ(second.children.get(), (std::vector<SceneNode*>{a}));

    first.removeChild(a); // not its child: nothing happens
    EXPECT_EQ(a->parent.get(), &second);
    second.removeChild(a);
    EXPECT_EQ(a->parent.get(), nullptr);
    EXPECT_TRUE(second.children.get().empty());
    // Without a parent no node deletes a, so the test has to. b still belongs to first and goes
    // with it.
    delete a;
}

TEST(SceneGraph, Names)
{
    SceneNode unnamed;
    EXPECT_EQ(unnamed.getName(), "");
    SceneNode node("wall");
    EXPECT_EQ(node.getName(), "wall");
    // A node must keep its name when given it back, even if the getter hands out the stored string
    // itself.
    node.setName(node.getName());
    EXPECT_EQ(node.getName(), "wall");
    node.setName("");
    EXPECT_EQ(node.getName(), "");
}
