/*
 * Runs 10000 random edits, reads, insertions and removals on a graph of stored, list and computed
 * properties, and checks the graph against a plain model after each one. The model recomputes
 * values recursively from the stored data and keeps them for the length of one check. Computed
 * nodes take only earlier nodes as inputs, which rules out cycles, and how many of them they read
 * depends on the values, so links come and go.
 */
#include "PropertyLinks.h"

#include "Utilities/BasicProperty.h"
#include "Utilities/BasicVectorProperty.h"
#include "Utilities/Property.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

using namespace utilities;
using testing_support::checkLinks;

namespace
{
struct Graph;

// One node of a random acyclic graph: a stored value, a stored list or a
// computed value over earlier nodes. Each node carries all three properties
// and uses the one of its kind.
struct Node
{
    enum EKind
    {
        eStored,
        eList,
        eComputed
    };

    Node(Graph& graph, size_t index, EKind kind, std::vector<size_t> inputs, uint32_t salt)
        : graph(graph), index(index), kind(kind), inputs(std::move(inputs)), salt(salt)
    {
    }

    void emptySlot() {}
    uint32_t binding();

    // The value through the properties' read paths (recording inside bindings).
    uint32_t read()
    {
        switch (kind)
        {
        case eStored:
            return stored.get();
        case eList:
        {
            uint32_t sum = 0;
            for (uint32_t v : list.get())
                sum += v;
            return sum;
        }
        case eComputed:
            break;
        }
        return computed.get();
    }

    Graph& graph;
    // Position in the graph's node vector and in memo. It stays valid because a destroyed node
    // leaves a null entry instead of shifting the later ones.
    const size_t index;
    const EKind kind;
    const std::vector<size_t> inputs;
    const uint32_t salt;
    BasicProperty<uint32_t, Node, &Node::emptySlot> stored{this, 0};
    BasicVectorProperty<std::vector<uint32_t>, Node, &Node::emptySlot> list{this};
    Property<uint32_t, Node, &Node::binding, &Node::emptySlot> computed{this};
};

struct Graph
{
    std::vector<std::unique_ptr<Node>> nodes;
    // Expected value by node index, -1 while unknown; 64 bits hold every uint32_t beside that
    // mark. Each check refills it, since a step may have changed values.
    std::vector<int64_t> memo;

    // Folds the inputs' values; a value divisible by 4 stops the fold, so the
    // set of properties a binding reads changes with the values. The small
    // result range makes equal re-evaluations frequent.
    template <typename ValueOf>
    uint32_t combine(const Node& node, ValueOf valueOf)
    {
        uint32_t acc = node.salt;
        for (size_t index : node.inputs)
        {
            Node* input = nodes[index].get();
            // A destroyed input is skipped here for bindings and model alike, so destroying one
            // can change its readers' values, and a reader left clean with the old value fails the
            // check.
            if (!input)
                continue;
            const uint32_t v = valueOf(*input);
            // With salt 7 and inputs 2, 4, 3: 7 * 31 + 2 = 219, then 219 * 31 + 4 = 6793. The 4
            // stops the fold, so the third input is never read, and the result is 6793 % 5 = 3.
            acc = acc * 31u + v;
            if (v % 4u == 0)
                break;
        }
        return acc % 5u;
    }

    // The from-scratch value, computed without touching the machinery.
    uint32_t expected(size_t index)
    {
        if (memo[index] >= 0)
            return static_cast<uint32_t>(memo[index]);
        Node& node = *nodes[index];
        uint32_t value = 0;
        switch (node.kind)
        {
        case Node::eStored:
            value = node.stored.value();
            break;
        case Node::eList:
            for (uint32_t v : node.list.value())
                value += v;
            break;
        case Node::eComputed:
            // The recursion ends because inputs have smaller indexes; memo keeps a shared input
            // from being recomputed for each reader.
            value = combine(node, [this](Node& input) { return expected(input.index); });
            break;
        }
        memo[index] = value;
        return value;
    }
};

// Defined after Graph, whose members it needs. Inputs are read through the properties here,
// whereas the model runs the same fold on raw values.
uint32_t Node::binding()
{
    return graph.combine(*this, [](Node& input) { return input.read(); });
}

class RandomGraph
{
public:
    // The fixed seed repeats the same sequence on each run with a given standard library, so a
    // reported step number can be reached again.
    RandomGraph() : mRandom(20260117u)
    {
        for (int i = 0; i < 40; ++i)
            addNode();
    }

    void step()
    {
        const int choice = pick(100);
        if (choice < 30)
            setStored();
        else if (choice < 45)
            editList();
        else if (choice < 80)
            readOne();
        else if (choice < 85)
            destroyOne();
        else if (choice < 90)
            addNode();
        else
            markDirty();
    }

    // Link symmetry everywhere; every clean computed value correct without
    // reading it; and, on some steps, every computed value read and compared.
    void check(bool readEverything)
    {
        // No evaluation is under way between steps, so the stack has to be empty.
        ASSERT_TRUE(PropertyEvaluationStack::entries().empty());
        mGraph.memo.assign(mGraph.nodes.size(), -1);
        for (size_t i = 0; i < mGraph.nodes.size(); ++i)
        {
            Node* node = mGraph.nodes[i].get();
            if (!node)
                continue;
            ASSERT_EQ(checkLinks(node->stored), "") << "node " << i;
            ASSERT_EQ(checkLinks(node->list), "") << "node " << i;
            ASSERT_EQ(checkLinks(node->computed), "") << "node " << i;
            // Dirty nodes are left out: their cached value may be out of date until the next read.
            if (node->kind == Node::eComputed && node->computed.state() == ePropertyStateClean)
            {
                ASSERT_EQ(node->computed.cachedValue(), mGraph.expected(i)) << "stale clean node " << i;
            }
        }
        if (!readEverything)
            return;
        std::vector<size_t> order(mGraph.nodes.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        // In shuffled order a node is sometimes read before its inputs, which makes evaluations
        // nest, and sometimes after them. Reads change no stored value, so memo stays valid
        // throughout.
        std::shuffle(order.begin(), order.end(), mRandom);
        for (size_t i : order)
        {
            Node* node = mGraph.nodes[i].get();
            if (node && node->kind == Node::eComputed)
            {
                ASSERT_EQ(node->computed.get(), mGraph.expected(i)) << "node " << i;
            }
        }
    }

    bool coinFlip(int percent) { return pick(100) < percent; }

private:
    int pick(int bound) { return std::uniform_int_distribution<int>(0, bound - 1)(mRandom); }

    // Returns null when no node of the kind is left; the callers then leave the graph as it is.
    Node* randomLive(Node::EKind kind)
    {
        std::vector<Node*> candidates;
        for (auto& node : mGraph.nodes)
            if (node && node->kind == kind)
                candidates.push_back(node.get());
        return candidates.empty() ? nullptr : candidates[static_cast<size_t>(pick(static_cast<int>(candidates.size())))];
    }

    void addNode()
    {
        const size_t count = mGraph.nodes.size();
        const int roll = pick(10);
        // The first six nodes are stored ones, so a computed node has at least six entries to
        // choose inputs from. After that, 3 in 10 are stored, 1 in 10 is a list and the rest are
        // computed.
        const Node::EKind kind = count < 6 || roll < 3 ? Node::eStored : roll < 4 ? Node::eList : Node::eComputed;
        std::vector<size_t> inputs;
        if (kind == Node::eComputed)
        {
            // Inputs among the 30 latest nodes, repeats allowed: reads of the
            // same property in a row and after another binding both occur.
            const size_t first = count > 30 ? count - 30 : 0;
            const int n = 1 + pick(4);
            for (int i = 0; i < n; ++i)
                inputs.push_back(first + static_cast<size_t>(pick(static_cast<int>(count - first))));
        }
        mGraph.nodes.push_back(
            std::make_unique<Node>(mGraph, count, kind, std::move(inputs), static_cast<uint32_t>(pick(1000))));
        if (kind == Node::eStored)
            mGraph.nodes.back()->stored.set(static_cast<uint32_t>(pick(8)));
    }

    void setStored()
    {
        if (Node* node = randomLive(Node::eStored))
            node->stored.set(static_cast<uint32_t>(pick(8)));
    }

    void editList()
    {
        Node* node = randomLive(Node::eList);
        if (!node)
            return;
        // Six possible values collide often, so appendIfAbsent may find its value present and
        // erase may find none. The plain push_back is what brings duplicates into a list.
        const uint32_t value = static_cast<uint32_t>(pick(6));
        switch (pick(3))
        {
        case 0:
            node->list.appendIfAbsent(value);
            break;
        case 1:
            node->list.erase(value);
            break;
        default:
            node->list.modify([value](std::vector<uint32_t>& v) { v.push_back(value); });
            break;
        }
    }

    void readOne()
    {
        if (Node* node = randomLive(Node::eComputed))
            node->read();
    }

    void destroyOne()
    {
        // May pick an entry that is null already; the step then changes nothing.
        const size_t index = static_cast<size_t>(pick(static_cast<int>(mGraph.nodes.size())));
        mGraph.nodes[index].reset();
    }

    void markDirty()
    {
        // No input changes here, so the expected values stay the same and re-evaluation has to
        // arrive at them again.
        if (Node* node = randomLive(Node::eComputed))
            node->computed.setDirty();
    }

    std::mt19937 mRandom;
    Graph mGraph;
};
} // namespace

TEST(PropertyRandom, RandomGraphStaysConsistent)
{
    RandomGraph graph;
    for (int i = 0; i < 10000; ++i)
    {
        graph.step();
        // Reading everything brings the computed nodes up to date, so it is done on about a
        // quarter of the steps; in between, dirty nodes survive for later steps to work on.
        graph.check(graph.coinFlip(25));
        // A failed ASSERT only returns from check, so the loop has to look for it and stop at the
        // first bad step.
        if (testing::Test::HasFatalFailure())
        {
            ADD_FAILURE() << "at step " << i;
            return;
        }
    }
}
