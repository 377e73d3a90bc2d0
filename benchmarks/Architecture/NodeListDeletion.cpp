// Deleting 1,000 node lists of two nodes each in one undo group (about
// 26,000 commands: per node its removal, detaching, eight side resets, its
// destruction and its control point's), then undoing and redoing the group.
// Every command finds its element again by id at each run.
#include "BenchmarkModel.h"

#include "Architecture/Node.h"
#include "Architecture/NodeList.h"
#include "Architecture/Storey.h"
#include "Utilities/UndoCommandGroup.h"
#include "Utilities/UndoStack.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
constexpr int LISTS = 1000;

struct Plan : arch_benchmark::BenchmarkModel
{
    Plan()
    {
        open();
        for (int i = 0; i < LISTS; ++i)
        {
            arch::NodeList* list = storey.createNodeList();
            const float x = static_cast<float>(i % 40) * 5.0f;
            const float y = static_cast<float>(i / 40) * 5.0f;
            for (const math::Vector2<float>& point : {math::Vector2<float>(x, y), math::Vector2<float>(x + 4.0f, y)})
                list->appendNode(storey.createNodeAt(point, util::Flags<arch::ENodeFlag>()));
        }
        close();
    }
    void deleteAll()
    {
        open();
        const std::vector<arch::NodeList*> lists = storey.nodeLists();
        for (arch::NodeList* list : lists)
            storey.destroyNodeList(list);
        close();
    }
};

// Times one step on fresh plans that prepare brought to where the step
// starts; the storey must hold `lists` node lists afterwards.
template <typename Prepare, typename Step>
void timeStep(benchmark::State& state, Prepare prepare, Step step, size_t lists)
{
    size_t commands = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        auto plan = std::make_unique<Plan>();
        prepare(*plan);
        state.ResumeTiming();
        step(*plan);
        state.PauseTiming();
        commands = plan->group->commands().size();
        if (plan->storey.nodeLists().size() != lists)
            state.SkipWithError("the step left another number of lists");
        plan.reset();
        state.ResumeTiming();
    }
    state.counters["commands"] = static_cast<double>(commands);
}

void DeleteGroup(benchmark::State& state)
{
    timeStep(
        state, [](Plan&) {}, [](Plan& plan) { plan.deleteAll(); }, 0);
}
BENCHMARK(DeleteGroup)->Unit(benchmark::kMillisecond);

void UndoGroup(benchmark::State& state)
{
    timeStep(
        state, [](Plan& plan) { plan.deleteAll(); }, [](Plan& plan) { plan.stack.undo(); }, LISTS);
}
BENCHMARK(UndoGroup)->Unit(benchmark::kMillisecond);

void RedoGroup(benchmark::State& state)
{
    timeStep(
        state,
        [](Plan& plan) {
            plan.deleteAll();
            plan.stack.undo();
        },
        [](Plan& plan) { plan.stack.redo(); }, 0);
}
BENCHMARK(RedoGroup)->Unit(benchmark::kMillisecond);
} // namespace
