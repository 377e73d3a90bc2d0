// The storey's node-list index on a plan of 10,000 node lists (a 100 x 100
// grid of rooms of four segments): creating the lists (each only queued),
// the first query that evaluates their boxes and fills the tree, and 100,000
// box queries. Next to it, the same 10,000 boxes in the three kinds of tree
// the geometry library offers: built one entry at a time with the quadratic
// split the storey uses, one entry at a time with the R* split, and packed
// in one go (bulk loading), each with the same 100,000 box queries.
#include "Architecture/Architecture.h"
#include "Architecture/Node.h"
#include "Architecture/NodeList.h"
#include "Architecture/NodeListSnapshot.h"
#include "Architecture/NodeSnapshot.h"
#include "Architecture/Storey.h"
#include "Math/AABB2.h"
#include "Math/BoostGeometryRegistration.h"

#include <benchmark/benchmark.h>
#include <boost/geometry/index/rtree.hpp>

#include <memory>
#include <random>
#include <utility>
#include <vector>

namespace
{
namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;

constexpr int SIDE = 100;  // rooms per row and per column
constexpr float ROOM = 4.0f;
constexpr int QUERIES = 100000;

using Box = bg::model::box<math::Vector2<float>>;
using Entry = std::pair<Box, int>;

// A closed list of four nodes around the room at (column, row), made without
// command like a loaded plan.
void addRoom(arch::Architecture& architecture, arch::Storey& storey, int column, int row)
{
    arch::NodeListSnapshot listSnapshot;
    listSnapshot.id = architecture.newId();
    arch::NodeList* list = storey.createNodeListWithoutCommand(listSnapshot);
    const float x = column * ROOM;
    const float y = row * ROOM;
    for (const math::Vector2<float>& corner :
         {math::Vector2<float>(x, y), math::Vector2<float>(x + ROOM, y), math::Vector2<float>(x + ROOM, y + ROOM),
          math::Vector2<float>(x, y + ROOM)})
    {
        arch::NodeSnapshot snapshot;
        snapshot.id = architecture.newId();
        snapshot.position = corner;
        arch::Node* node = storey.createNodeWithoutCommand(snapshot);
        for (arch::ENodeAnchor anchor : {arch::eNodeAnchorPrev, arch::eNodeAnchorNext})
            for (arch::ENodeAnchorSide side : {arch::eNodeAnchorSideLeft, arch::eNodeAnchorSideRight})
                node->anchorSide(anchor, side)->setThicknessWithoutCommand(0.1f);
        list->appendNodeWithoutCommand(node);
    }
    list->closeWithoutCommand();
}

struct Plan
{
    Plan() : architecture(9), storey(*architecture.createStorey()) {}
    ~Plan() { architecture.clearCurrentStorey(); }
    void build()
    {
        for (int row = 0; row < SIDE; ++row)
            for (int column = 0; column < SIDE; ++column)
                addRoom(architecture, storey, column, row);
    }

    arch::Architecture architecture;
    arch::Storey& storey;
};

// Query boxes of 1 to 8 m anywhere over the plan, the same for every run.
const std::vector<math::AABB2>& queryBoxes()
{
    static const std::vector<math::AABB2> boxes = [] {
        std::mt19937 random(42);
        std::uniform_real_distribution<float> where(0.0f, SIDE * ROOM);
        std::uniform_real_distribution<float> size(1.0f, 8.0f);
        std::vector<math::AABB2> result;
        result.reserve(QUERIES);
        for (int i = 0; i < QUERIES; ++i)
        {
            const math::Vector2<float> minimum(where(random), where(random));
            result.emplace_back(minimum, minimum + math::Vector2<float>(size(random), size(random)));
        }
        return result;
    }();
    return boxes;
}

// The plan boxes of the rooms' lists, as the storey's tree holds them.
const std::vector<Entry>& listBoxes()
{
    static const std::vector<Entry> entries = [] {
        Plan plan;
        plan.build();
        std::vector<Entry> result;
        for (arch::NodeList* list : plan.storey.nodeLists())
        {
            const math::AABB3& box = list->aabb();
            result.emplace_back(Box({box.minimum.x, box.minimum.y}, {box.maximum.x, box.maximum.y}),
                                static_cast<int>(result.size()));
        }
        return result;
    }();
    return entries;
}

void StoreyCreateLists(benchmark::State& state)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        auto plan = std::make_unique<Plan>();
        state.ResumeTiming();
        plan->build();
        state.PauseTiming();
        plan.reset();
        state.ResumeTiming();
    }
    state.counters["lists"] = SIDE * SIDE;
}
BENCHMARK(StoreyCreateLists)->Unit(benchmark::kMillisecond);

// The first query after the lists were made: every queued box is evaluated
// and inserted.
void StoreyFlush(benchmark::State& state)
{
    std::vector<arch::NodeList*> out;
    for (auto _ : state)
    {
        state.PauseTiming();
        auto plan = std::make_unique<Plan>();
        plan->build();
        state.ResumeTiming();
        out.clear();
        plan->storey.queryNodeLists(math::AABB2({0, 0}, {1, 1}), out);
        state.PauseTiming();
        if (plan->storey.indexedNodeListCount() != SIDE * SIDE)
            state.SkipWithError("the tree does not hold every list");
        plan.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(StoreyFlush)->Unit(benchmark::kMillisecond);

void StoreyQueries(benchmark::State& state)
{
    Plan plan;
    plan.build();
    std::vector<arch::NodeList*> out;
    plan.storey.queryNodeLists(math::AABB2({0, 0}, {1, 1}), out);
    size_t found = 0;
    for (auto _ : state)
        for (const math::AABB2& box : queryBoxes())
        {
            out.clear();
            plan.storey.queryNodeLists(box, out);
            found += out.size();
        }
    benchmark::DoNotOptimize(found);
    state.counters["queries"] = QUERIES;
}
BENCHMARK(StoreyQueries)->Unit(benchmark::kMillisecond);

template <typename Parameters>
bgi::rtree<Entry, Parameters> insertOneByOne()
{
    bgi::rtree<Entry, Parameters> tree;
    for (const Entry& entry : listBoxes())
        tree.insert(entry);
    return tree;
}

template <typename Parameters>
bgi::rtree<Entry, Parameters> packAll()
{
    return bgi::rtree<Entry, Parameters>(listBoxes().begin(), listBoxes().end());
}

template <typename Parameters, bool Packed>
void TreeInsert(benchmark::State& state)
{
    listBoxes();
    for (auto _ : state)
    {
        auto tree = Packed ? packAll<Parameters>() : insertOneByOne<Parameters>();
        benchmark::DoNotOptimize(tree.size());
    }
}
BENCHMARK_TEMPLATE(TreeInsert, bgi::quadratic<16, 4>, false)->Name("TreeInsert/quadratic")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(TreeInsert, bgi::rstar<16, 4>, false)->Name("TreeInsert/rstar")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(TreeInsert, bgi::quadratic<16, 4>, true)->Name("TreeInsert/packed")->Unit(benchmark::kMillisecond);

template <typename Parameters, bool Packed>
void TreeQueries(benchmark::State& state)
{
    const auto tree = Packed ? packAll<Parameters>() : insertOneByOne<Parameters>();
    std::vector<Entry> out;
    size_t found = 0;
    for (auto _ : state)
        for (const math::AABB2& box : queryBoxes())
        {
            out.clear();
            tree.query(bgi::intersects(Box(box.minimum, box.maximum)), std::back_inserter(out));
            found += out.size();
        }
    benchmark::DoNotOptimize(found);
    state.counters["queries"] = QUERIES;
}
BENCHMARK_TEMPLATE(TreeQueries, bgi::quadratic<16, 4>, false)->Name("TreeQueries/quadratic")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(TreeQueries, bgi::rstar<16, 4>, false)->Name("TreeQueries/rstar")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(TreeQueries, bgi::quadratic<16, 4>, true)->Name("TreeQueries/packed")->Unit(benchmark::kMillisecond);
} // namespace
