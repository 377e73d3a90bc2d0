// Loading a project converted from the older format: one open list of 1,000
// nodes of which 100 repeat an earlier node, each node on its own control
// point, and 500 control points without nodes. The same project loaded as a
// current one gives the cost of the load without the completion.
#include "Architecture/Architecture.h"
#include "Architecture/MergeService.h"
#include "Architecture/Storey.h"
#include "Architecture/architecture.pb.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr int NODES = 1000;
// The repeated nodes are part of NODES, so 900 places are distinct.
constexpr int REPEATED = 100;
constexpr int EMPTY_CONTROL_POINTS = 500;

// Gives the architecture a merge service whose solve does nothing, so no merging work enters the
// measured time.
class NoMerge : public arch::MergeService
{
public:
    void mergeSolve(bool, const std::vector<arch::Id>&, const std::vector<arch::Id>&, bool) override {}
};

// Fills both sides of an anchor with the same wall values, 2.5 high and 0.2 thick.
void setSides(proto::arch::NodeAnchor& anchor)
{
    for (proto::arch::NodeAnchorSide* side : {anchor.mutable_left_side(), anchor.mutable_right_side()})
    {
        side->set_height(2.5f);
        side->set_thickness(0.2f);
        side->set_visible(true);
        // Calling the mutable accessor is enough to mark the submessage as present, though it
        // stays empty.
        side->mutable_meta_data();
    }
}

const proto::arch::Architecture& importedProject()
{
    // Built on the first call and shared afterwards; callers that need a change must work on a
    // copy.
    static const proto::arch::Architecture message = []() {
        proto::arch::Architecture m;
        proto::arch::Storey& storey = *m.add_storeys();
        proto::arch::NodeList& list = *storey.add_node_lists();
        list.mutable_super()->mutable_super()->mutable_id()->set_value(2);
        list.set_closed(false);
        list.set_altitude(0.0f);
        // One counter serves nodes and control points, starting above the list's id 2, so no id is
        // used twice. Node i gets 10 + 2i and its control point 11 + 2i; the empty control points
        // follow from 2010 to 2509.
        uint32_t next = 10;
        const int distinct = NODES - REPEATED;
        for (int i = 0; i < NODES; ++i)
        {
            // The last nodes come back, 4 mm off, onto every ninth node.
            const int place = i < distinct ? i : (i - distinct) * 9;
            // Node 901, for example, takes place (901 - 900) * 9 = 9 and lands at x = 13.504,
            // beside node 9 at 13.5. The last node takes place 891, still inside the 900 distinct
            // ones.
            const float offset = i < distinct ? 0.0f : 0.004f;
            proto::arch::Node& node = *storey.add_nodes();
            const uint32_t nodeId = next++;
            node.mutable_super()->mutable_super()->mutable_id()->set_value(nodeId);
            // Places run 100 to a row, 1.5 apart both ways, which gives nine rows.
            node.mutable_position()->set_x(static_cast<float>(place % 100) * 1.5f + offset);
            node.mutable_position()->set_y(static_cast<float>(place / 100) * 1.5f);
            node.set_flags(0);
            setSides(*node.mutable_prev_anchor());
            setSides(*node.mutable_next_anchor());
            list.add_node_ids()->set_value(nodeId);
            proto::arch::ControlPoint& point = *storey.add_control_points();
            point.mutable_super()->mutable_super()->mutable_id()->set_value(next++);
            point.add_node_ids()->set_value(nodeId);
        }
        for (int i = 0; i < EMPTY_CONTROL_POINTS; ++i)
            storey.add_control_points()->mutable_super()->mutable_super()->mutable_id()->set_value(next++);
        m.set_default_height(2.5f);
        m.set_default_wall_thickness(0.2f);
        m.mutable_environment();
        return m;
    }();
    return message;
}

void loadProject(benchmark::State& state, bool imported)
{
    // Copied because the flag set next differs between the two benchmarks while the shared project
    // must stay unchanged.
    proto::arch::Architecture message = importedProject();
    message.set_v2project(imported);
    // Declared outside the loop so that it outlives each architecture holding a pointer to it.
    NoMerge merges;
    size_t nodes = 0;
    size_t controlPoints = 0;
    for (auto _ : state)
    {
        arch::Architecture architecture(9);
        architecture.setMergeService(&merges);
        architecture.load(message, 9);
        // Read inside the loop because the architecture is gone when the iteration ends; the
        // counters report the last load. Construction, clearing and destruction are timed along
        // with the load.
        nodes = architecture.currentStorey()->nodes().size();
        controlPoints = architecture.currentStorey()->controlPoints().size();
        benchmark::DoNotOptimize(nodes);
        architecture.clearCurrentStorey();
    }
    state.counters["nodes"] = static_cast<double>(nodes);
    state.counters["controlPoints"] = static_cast<double>(controlPoints);
}

void loadImportedProject(benchmark::State& state)
{
    loadProject(state, true);
}
void loadCurrentProject(benchmark::State& state)
{
    loadProject(state, false);
}
// Both benchmarks run the same fixed number of loads on data that differs only in the flag, so the
// gap between their times is the cost of the completion.
BENCHMARK(loadImportedProject)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(loadCurrentProject)->Unit(benchmark::kMillisecond)->Iterations(10);
} // namespace
