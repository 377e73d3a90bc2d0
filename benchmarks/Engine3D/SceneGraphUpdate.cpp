#include "Engine3D/SceneNode.h"
#include "Math/Transform3.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
constexpr int kNodes = 10000;
constexpr int kBranching = 8;

math::Transform3 localOf(int i)
{
    return math::Transform3(math::Vector3<float>(static_cast<float>(i % 7), 1.0f, 0.5f),
                            math::Quaternion::fromAxisAngle(math::Vector3<float>(0, 0, 1), 0.001f * (i % 13)),
                            math::Vector3<float>(1, 1, 1));
}

// A tree of 10,000 nodes, each with up to eight children, in breadth-first
// order: node i's parent is (i - 1) / 8.
struct Tree
{
    Tree()
    {
        nodes.push_back(root.get());
        for (int i = 1; i < kNodes; ++i)
        {
            SceneNode* node = new engine3D::SceneNode();
            node->setParent(nodes[static_cast<size_t>((i - 1) / kBranching)]);
            node->transform.set(localOf(i));
            nodes.push_back(node);
        }
    }
    using SceneNode = engine3D::SceneNode;
    std::unique_ptr<SceneNode> root = std::make_unique<SceneNode>("root");
    std::vector<SceneNode*> nodes;
};

// Move the root, then read every world transform through the lazy bindings.
void LazyMoveRootAndReadAll(benchmark::State& state)
{
    Tree tree;
    float x = 0.0f;
    for (auto _ : state)
    {
        tree.root->setPositionX(x += 1.0f);
        for (engine3D::SceneNode* node : tree.nodes)
            benchmark::DoNotOptimize(node->worldTransform.get().position.x);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kNodes);
}
BENCHMARK(LazyMoveRootAndReadAll)->Unit(benchmark::kMicrosecond);

// Move the root, then read one leaf: only its ancestors are computed.
void LazyMoveRootAndReadOneLeaf(benchmark::State& state)
{
    Tree tree;
    float x = 0.0f;
    for (auto _ : state)
    {
        tree.root->setPositionX(x += 1.0f);
        benchmark::DoNotOptimize(tree.nodes.back()->worldTransform.get().position.x);
    }
}
BENCHMARK(LazyMoveRootAndReadOneLeaf)->Unit(benchmark::kMicrosecond);

// The baseline: the same tree as plain arrays, every world transform
// recomputed top-down after the root moved.
void EagerTopDownTraversal(benchmark::State& state)
{
    std::vector<math::Transform3> local(kNodes);
    std::vector<math::Transform3> world(kNodes);
    for (int i = 1; i < kNodes; ++i)
        local[static_cast<size_t>(i)] = localOf(i);
    float x = 0.0f;
    for (auto _ : state)
    {
        local[0].position.x = (x += 1.0f);
        world[0] = local[0];
        for (size_t i = 1; i < world.size(); ++i)
            world[i] = world[(i - 1) / kBranching] * local[i];
        benchmark::DoNotOptimize(world.back().position.x);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kNodes);
}
BENCHMARK(EagerTopDownTraversal)->Unit(benchmark::kMicrosecond);
} // namespace
