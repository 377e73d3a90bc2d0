#include "ModelDump.h"
#include "ModelFixture.h"

#include "Architecture/ControlPoint.h"
#include "Architecture/ECommandKind.h"
#include "Architecture/Node.h"
#include "Architecture/NodeList.h"
#include "Architecture/NodeSnapshot.h"
#include "Utilities/UndoCommandGroup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

using arch::ControlPoint;
using arch::Node;
using arch::NodeList;
using math::Vector2;

namespace
{
// Lists drawn through the undoable operations, with one-letter names for
// their nodes, and the walks of every list as text.
class DeletionFixture : public arch_test::ModelFixture
{
protected:
    // A list through the points named by the letters of names, in a group
    // of its own. A point that already has a control point (a node of that
    // name exists) shares it.
    NodeList* draw(const std::string& names, const std::vector<Vector2<float>>& points, bool closed = false,
                   util::Flags<arch::ENodeFlag> flags = util::Flags<arch::ENodeFlag>())
    {
        begin();
        NodeList* list = storey.createNodeList();
        for (size_t i = 0; i < names.size(); ++i)
        {
            arch::NodeSnapshot snapshot;
            snapshot.position = points[i];
            snapshot.flags = flags;
            if (ControlPoint* shared = pointNamed(names[i]))
                snapshot.controlPointId = shared->getId();
            Node* node = storey.createNode(snapshot);
            for (arch::ENodeAnchor anchor : {arch::eNodeAnchorPrev, arch::eNodeAnchorNext})
                for (arch::ENodeAnchorSide side : {arch::eNodeAnchorSideLeft, arch::eNodeAnchorSideRight})
                {
                    node->anchorSide(anchor, side)->setHeight(2.5f);
                    node->anchorSide(anchor, side)->setThickness(0.1f);
                    node->anchorSide(anchor, side)->setMaterial("brick");
                }
            mPoints[names[i]] = node->controlPoint()->getId();
            mNames[node->getId()] = names[i];
            list->appendNode(node);
        }
        if (closed)
            list->close();
        end();
        return list;
    }
    // Straight lists are drawn along x: a letter's x is its place in the alphabet.
    NodeList* line(const std::string& names, bool closed = false,
                   util::Flags<arch::ENodeFlag> flags = util::Flags<arch::ENodeFlag>())
    {
        std::vector<Vector2<float>> points;
        for (char name : names)
            points.push_back({float(name - 'a'), 0.0f});
        return draw(names, points, closed, flags);
    }
    ControlPoint* pointNamed(char name) const
    {
        auto found = mPoints.find(name);
        return found == mPoints.end() ? nullptr : storey.controlPoint(found->second);
    }
    // The live node of the name (the first one drawn through that point).
    Node* named(char name) const
    {
        for (Node* node : storey.nodes())
            if (nameOf(node) == name)
                return node;
        return nullptr;
    }
    char nameOf(const Node* node) const
    {
        auto found = mNames.find(node->getId());
        return found == mNames.end() ? '?' : found->second;
    }
    // Every list's walk, "abc" or "(abc)" for a ring, sorted.
    std::set<std::string> walks() const
    {
        std::set<std::string> result;
        for (const NodeList* list : storey.nodeLists())
        {
            std::vector<Node*> nodes;
            list->nodes(nodes);
            std::string walk;
            for (const Node* node : nodes)
                walk += nameOf(node);
            result.insert(list->closed() ? "(" + walk + ")" : walk);
        }
        return result;
    }
    std::string kinds() const
    {
        std::string text;
        for (const auto& command : group->commands())
            text += (text.empty() ? "" : " ") + std::to_string(command->kind());
        return text;
    }

    std::map<char, arch::Id> mPoints;
    std::map<arch::Id, char> mNames;
};

// The segments given by their first nodes go the way their place in the
// list asks; every deletion is one undo step.
class DestroyNodes : public DeletionFixture
{
};

TEST_F(DestroyNodes, EachPlaceInAListRemovesTheRightSegment)
{
    struct Case
    {
        std::string list;
        bool closed;
        std::string given;
        std::set<std::string> after;
    };
    const std::vector<Case> cases{
        {"ab", false, "a", {}},               // the first node, then the list with one node left
        {"abcd", false, "c", {"abc"}},        // before the last: the last node goes
        {"abcd", false, "a", {"bcd"}},        // the first node goes
        {"abcd", false, "b", {"ab", "cd"}},   // a middle node splits after it
        {"abcd", true, "b", {"cdab"}},        // a ring opens after it
        {"abcd", true, "d", {"abcd"}},
        {"abcde", false, "bc", {"ab", "de"}}, // c first, then b of the chain abc: b is before its last
        {"abcd", false, "d", {"abcd"}},       // the last node starts no segment: no list is split off
        {"abcd", false, "cd", {"abc"}},       // d first (nothing), then c, before the last
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.list + (c.closed ? " closed" : " open") + " given " + c.given);
        line(c.list, c.closed);
        const std::string before = arch_test::dumpModel(storey);
        std::vector<Node*> given;
        for (char name : c.given)
            given.push_back(named(name));
        begin();
        storey.destroyNodes(given);
        end();
        EXPECT_EQ(c.after, walks());
        undo();
        EXPECT_EQ(before, arch_test::dumpModel(storey));
        architecture.clearCurrentStorey();
        mPoints.clear();
        mNames.clear();
    }
}

TEST_F(DestroyNodes, ANodeThatAnEarlierStepDestroyedIsSkippedWithoutHarm)
{
    line("abc");
    Node* a = named('a');
    Node* b = named('b');
    // The last b first (it stands before the last node: c goes), then a (the
    // first node: it goes, and the list left with b alone goes too); the
    // first b is gone by then and is skipped.
    begin();
    storey.destroyNodes({b, a, b});
    end();
    EXPECT_TRUE(walks().empty());
    EXPECT_TRUE(storey.nodes().empty());
    EXPECT_TRUE(storey.controlPoints().empty());
}

TEST_F(DestroyNodes, NothingHappensWithoutAnOpenGroup)
{
    line("abc");
    const std::string before = arch_test::dumpModel(storey);
    storey.destroyNodes({named('a')});
    storey.destroyNodeList(storey.nodeLists().front());
    storey.destroyControlPoint(pointNamed('b'));
    EXPECT_EQ(before, arch_test::dumpModel(storey));
}

// A control point that is only a straight pass-through disappears with its
// nodes, their neighbours joined; any other refuses and changes nothing.
class Dissolve : public DeletionFixture
{
};

TEST_F(Dissolve, OnlyUnflaggedStraightPassThroughsGo)
{
    struct Case
    {
        std::string what;
        std::vector<Vector2<float>> points;
        util::Flags<arch::ENodeFlag> flags;
        char at;
        bool dissolved;
        std::set<std::string> after;
    };
    const util::Flags<arch::ENodeFlag> none;
    const std::vector<Case> cases{
        {"straight", {{0, 0}, {1, 0}, {4, 0}}, none, 'm', true, {"pq"}},
        {"L corner", {{0, 0}, {1, 0}, {1, 3}}, none, 'm', false, {"pmq"}},
        {"list end", {{0, 0}, {1, 0}, {4, 0}}, none, 'p', false, {"pmq"}},
        {"flagged", {{0, 0}, {1, 0}, {4, 0}}, arch::eNodeFlagCustomized, 'm', false, {"pmq"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        draw("pmq", c.points, false, c.flags);
        const std::string before = arch_test::dumpModel(storey);
        Node* node = named(c.at);
        ControlPoint* point = pointNamed(c.at);
        std::vector<Node*> removed{nullptr};
        begin();
        EXPECT_EQ(c.dissolved, point->dissolve(&removed));
        end();
        EXPECT_EQ(c.after, walks());
        if (c.dissolved)
        {
            EXPECT_EQ((std::vector<Node*>{nullptr, node}), removed);
            EXPECT_EQ(nullptr, pointNamed(c.at));
            undo();
            EXPECT_EQ(before, arch_test::dumpModel(storey));
        }
        else
        {
            EXPECT_EQ(std::vector<Node*>{nullptr}, removed);
            EXPECT_EQ(0u, commandCount());
            EXPECT_EQ(before, arch_test::dumpModel(storey));
        }
        architecture.clearCurrentStorey();
        mPoints.clear();
        mNames.clear();
    }
}

TEST_F(Dissolve, TakesEveryListThroughThePointAndAPointWithoutNodes)
{
    // Two straight lists crossing at x: both lose their node there.
    draw("axb", {{0, 0}, {1, 0}, {2, 0}});
    draw("cxd", {{1, -1}, {1, 0}, {1, 1}});
    std::vector<Node*> removed;
    begin();
    EXPECT_TRUE(pointNamed('x')->dissolve(&removed));
    end();
    EXPECT_EQ(2u, removed.size());
    EXPECT_EQ((std::set<std::string>{"ab", "cd"}), walks());

    begin();
    ControlPoint* alone = storey.createControlPoint();
    const arch::Id id = alone->getId();
    EXPECT_TRUE(alone->dissolve(nullptr));
    end();
    EXPECT_EQ(nullptr, storey.controlPoint(id));
}

// Deleting a node list, one undo step, and the way back.
class NodeListDeletion : public DeletionFixture
{
};

TEST_F(NodeListDeletion, ARingGoesCommandByCommandAndOneUndoBringsItBack)
{
    NodeList* ring = draw("abc", {{0, 0}, {4, 0}, {0, 3}}, true);
    begin();
    ring->setAltitude(1.5f);
    end();
    const std::string before = arch_test::dumpModel(storey);
    const arch::Id lastId = architecture.newId();

    begin();
    storey.destroyNodeList(ring);
    end();
    // Per node: removal, detaching, the meta data of four sides (terrain
    // flag and material each), destruction, then the dissolution of its
    // control point, left without nodes.
    std::string perNode;
    perNode += std::to_string(arch::eCommandKindRemoveNode) + " " + std::to_string(arch::eCommandKindNodeRegistration);
    for (int i = 0; i < 8; ++i)
        perNode += " " + std::to_string(arch::eCommandKindProperty);
    perNode += " " + std::to_string(arch::eCommandKindDestroyNode) + " " + std::to_string(arch::eCommandKindControlPoint);
    EXPECT_EQ(std::to_string(arch::eCommandKindOpenAfterNodeList) + " " + std::to_string(arch::eCommandKindProperty) +
                  " " + perNode + " " + perNode + " " + perNode + " " + std::to_string(arch::eCommandKindDestroyNodeList),
              kinds());
    EXPECT_TRUE(storey.nodeLists().empty());
    EXPECT_TRUE(storey.nodes().empty());
    EXPECT_TRUE(storey.controlPoints().empty());
    for (uint32_t value = 2; value < lastId.value(); ++value)
        EXPECT_EQ(nullptr, architecture.element(arch::Id(value))) << "id " << value;
    EXPECT_NE(nullptr, architecture.element(arch::Id(1)));
    const std::string after = arch_test::dumpModel(storey);

    undo();
    EXPECT_EQ(before, arch_test::dumpModel(storey));
    // The re-created nodes are other objects: the redo finds them by id.
    redo();
    EXPECT_EQ(after, arch_test::dumpModel(storey));
    undo();
    EXPECT_EQ(before, arch_test::dumpModel(storey));
}

TEST_F(NodeListDeletion, AListAtAltitudeZeroPushesNoAltitudeReset)
{
    NodeList* list = line("ab");
    begin();
    storey.destroyNodeList(list);
    end();
    EXPECT_EQ(std::to_string(arch::eCommandKindRemoveNode), kinds().substr(0, kinds().find(' ')));
}

TEST_F(NodeListDeletion, UndoPutsADetachedNodeBackInItsPlaceAtTheControlPoint)
{
    draw("axb", {{0, 0}, {1, 0}, {2, 0}});
    draw("cxd", {{1, -1}, {1, 0}, {1, 1}});
    auto order = [this] {
        std::vector<uint32_t> ids;
        for (const Node* node : pointNamed('x')->nodes())
            ids.push_back(node->getId().value());
        return ids;
    };
    const std::vector<uint32_t> before = order();
    ASSERT_EQ(2u, before.size());
    begin();
    storey.destroyNode(pointNamed('x')->nodes().front());
    end();
    undo();
    EXPECT_EQ(before, order());
}

// Seeded deletions of every kind, undos and redos over a small plan of
// lists that share control points: each undo gives back the model as it
// was, each redo the model after the deletion.
TEST_F(NodeListDeletion, RandomDeletionsUndoAndRedoExactly)
{
    std::mt19937 random(33);
    auto pick = [&](size_t count) { return std::uniform_int_distribution<size_t>(0, count - 1)(random); };
    auto chance = [&](int percent) { return std::uniform_int_distribution<int>(0, 99)(random) < percent; };
    for (int round = 0; round < 20; ++round)
    {
        SCOPED_TRACE("round " + std::to_string(round));
        // A grid of three rows and three columns through shared points, some
        // nodes flagged, one row closed into a ring with the corners.
        auto flags = [&] {
            return chance(30) ? util::Flags<arch::ENodeFlag>(arch::eNodeFlagCustomized) : util::Flags<arch::ENodeFlag>();
        };
        draw("abc", {{0, 0}, {1, 0}, {2, 0}}, false, flags());
        draw("def", {{0, 1}, {1, 1}, {2, 1}}, false, flags());
        draw("ghi", {{0, 2}, {1, 2}, {2, 2}}, false, flags());
        draw("adg", {{0, 0}, {0, 1}, {0, 2}}, false, flags());
        draw("beh", {{1, 0}, {1, 1}, {1, 2}}, false, flags());
        draw("cfi", {{2, 0}, {2, 1}, {2, 2}}, chance(50), flags());

        std::vector<std::string> states{arch_test::dumpModel(storey)};
        size_t position = 0;
        for (int step = 0; step < 30; ++step)
        {
            const int kind = std::uniform_int_distribution<int>(0, 4)(random);
            if (kind == 3 && position > 0)
            {
                undo();
                --position;
                ASSERT_EQ(states[position], arch_test::dumpModel(storey)) << "undo at step " << step;
                continue;
            }
            if (kind == 4 && position + 1 < states.size())
            {
                redo();
                ++position;
                ASSERT_EQ(states[position], arch_test::dumpModel(storey)) << "redo at step " << step;
                continue;
            }
            if (storey.nodes().empty())
                continue;
            begin();
            if (kind == 0)
            {
                std::vector<Node*> given;
                for (Node* node : storey.nodes())
                    if (node->nextNode() && node->controlPoint() && chance(25))
                        given.push_back(node);
                storey.destroyNodes(given);
            }
            else if (kind == 1 && !storey.nodeLists().empty())
                storey.destroyNodeList(storey.nodeLists()[pick(storey.nodeLists().size())]);
            else
                storey.destroyNode(storey.nodes()[pick(storey.nodes().size())]);
            end();
            states.resize(position + 1);
            states.push_back(arch_test::dumpModel(storey));
            ++position;
        }
        while (position > 0)
        {
            undo();
            --position;
            ASSERT_EQ(states[position], arch_test::dumpModel(storey)) << "unwinding";
        }
        architecture.clearCurrentStorey();
        stack.clear();
        mPoints.clear();
        mNames.clear();
    }
}
} // namespace
