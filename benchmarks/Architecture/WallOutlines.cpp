// Wall outlines of a plan of 1,000 chunks: every outline evaluated cold, then
// one control point moved and every outline read again (the counter
// "evaluations" is the number of outlines recomputed per move). And the
// floor and outer outlines of a room of 200 segments, recomputed after a
// corner moved.
#include "Architecture/Architecture.h"
#include "Architecture/ControlPoint.h"
#include "Architecture/Node.h"
#include "Architecture/NodeList.h"
#include "Architecture/RoomSnapshot.h"
#include "Architecture/Storey.h"
#include "Architecture/Wall.h"
#include "Utilities/Profiler.h"
#include "Utilities/UndoCommandGroup.h"
#include "Utilities/UndoStack.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int LISTS = 25;
constexpr int SEGMENTS = 40;

struct Model
{
    Model() : architecture(9), storey(*architecture.createStorey()) { architecture.createDefaultEnvironment(); }
    ~Model() { architecture.clearCurrentStorey(); }

    void open()
    {
        group = new utilities::UndoCommandGroup();
        stack.push(group);
        architecture.setCurrentCommandGroup(group);
    }
    void close() { architecture.setCurrentCommandGroup(nullptr); }
    arch::NodeList* draw(const std::vector<math::Vector2<float>>& points, bool closed)
    {
        arch::NodeList* list = storey.createNodeList();
        for (const math::Vector2<float>& point : points)
        {
            arch::Node* node = storey.createNodeAt(point, util::Flags<arch::ENodeFlag>());
            for (arch::ENodeAnchor anchor : {arch::eNodeAnchorPrev, arch::eNodeAnchorNext})
            {
                node->anchor(anchor)->setHeight(2.5f);
                node->anchor(anchor)->setThickness(0.2f);
            }
            list->appendNode(node);
        }
        if (closed)
            list->close();
        return list;
    }
    // Zig-zag lists: every chunk meets its neighbours at an angle.
    void drawPlan()
    {
        open();
        for (int row = 0; row < LISTS; ++row)
        {
            std::vector<math::Vector2<float>> points;
            for (int i = 0; i <= SEGMENTS; ++i)
                points.emplace_back(static_cast<float>(i), static_cast<float>(row) * 5.0f + (i % 2 ? 1.0f : 0.0f));
            draw(points, false);
        }
        close();
    }
    void readOutlines()
    {
        for (arch::Wall* wall : storey.walls())
            benchmark::DoNotOptimize(wall->getGeometry().outer.size());
    }
    void moveFirstPoint(float x)
    {
        open();
        storey.controlPoints().begin()->second->setPosition({x, 0.0f});
        close();
    }

    arch::Architecture architecture;
    arch::Storey& storey;
    utilities::UndoStack stack;
    utilities::UndoCommandGroup* group = nullptr;
};

// The number of outline evaluations since the profiler last reported.
double evaluations(utilities::Profiler& profiler)
{
    for (const utilities::Profiler::ReportLine& line : profiler.report())
        if (line.text.find("Wall::computeGeometry") != std::string::npos)
            return std::stod(line.text.substr(line.text.find("samples=") + 8));
    return 0.0;
}

void BM_PlanOutlinesCold(benchmark::State& state)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        auto model = std::make_unique<Model>();
        model->drawPlan();
        model->storey.walls();
        state.ResumeTiming();
        model->readOutlines();
        state.PauseTiming();
        model.reset();
        state.ResumeTiming();
    }
    Model counted;
    counted.drawPlan();
    state.counters["chunks"] = static_cast<double>(counted.storey.walls().size());
}
BENCHMARK(BM_PlanOutlinesCold)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PlanOutlinesAfterOneMove(benchmark::State& state)
{
    Model model;
    model.drawPlan();
    model.readOutlines();
    utilities::Profiler profiler;
    profiler.reset();
    float x = 0.0f;
    double evaluated = 0.0;
    int64_t moves = 0;
    for (auto _ : state)
    {
        x = x == 0.0f ? 0.25f : 0.0f;
        model.moveFirstPoint(x);
        model.readOutlines();
        ++moves;
    }
    evaluated = evaluations(profiler);
    state.counters["evaluations"] = moves > 0 ? evaluated / static_cast<double>(moves) : 0.0;
}
BENCHMARK(BM_PlanOutlinesAfterOneMove)->Unit(benchmark::kMicrosecond);

void BM_RoomOutlines(benchmark::State& state)
{
    Model model;
    model.open();
    std::vector<math::Vector2<float>> points;
    for (int i = 0; i < 200; ++i)
    {
        const float angle = static_cast<float>(i) * 6.2831853f / 200.0f;
        points.emplace_back(20.0f * std::cos(angle), 20.0f * std::sin(angle));
    }
    arch::NodeList* contour = model.draw(points, true);
    arch::RoomSnapshot snapshot;
    snapshot.contourId = contour->getId();
    model.storey.createRoom(snapshot);
    model.close();
    model.storey.walls();
    float x = 20.0f;
    for (auto _ : state)
    {
        x = x == 20.0f ? 20.25f : 20.0f;
        model.moveFirstPoint(x);
        benchmark::DoNotOptimize(contour->floorPolygon().size());
        benchmark::DoNotOptimize(contour->externalPolygon().size());
    }
}
BENCHMARK(BM_RoomOutlines)->Unit(benchmark::kMillisecond);
} // namespace
