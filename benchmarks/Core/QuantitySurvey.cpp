// The quantity survey of a storey of 200 rooms and 2,000 walls: a 20 x 10
// grid of 4 m square rooms 5 m apart (800 contour walls, 0.2 m thick), each
// with six free 2 m walls standing in it (1,200 walls), measured from the
// plan as the user interface asks for it.
//
// MaterialsSurvey and RoomsSurvey time one whole survey each, from the plan
// (argument 0, as the user interface asks) and from the 3D view with the
// first-person camera (argument 1, where the forced updates switch nothing).
// ViewStateBracket times what both surveys spend around their measuring:
// the switch to the 3D view with the first-person camera, the forced
// application update, the switch back and the second forced update, with
// nothing measured in between. The measuring itself is a survey's time less
// the bracket's from the same view.
// FirstSurvey times one materials survey on a plan never shown in 3D, which
// builds every wall's and room's 3D faces in its first forced update.
//
// The application runs as in the tests: started in an empty temporary home
// on the program's resource package beside the program, its engine built on
// the recording GL table.

#include "BenchmarkSite.h"
#include "GuiBenchmarkMain.h"
#include "PlanBuilder.h"

#include "Architecture/NodeList.h"
#include "Architecture/Room.h"
#include "Architecture/RoomSnapshot.h"
#include "Architecture/Storey.h"
#include "Core/Camera/CameraManager.h"
#include "Core/Entities/StoreyNode.h"
#include "Core/Projects/ApplicationViewState.h"
#include "Core/Projects/Dictionary.h"
#include "Core/Projects/ProjectManager.h"
#include "Platform/DesktopSession.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

namespace
{
constexpr int kColumns = 20;
constexpr int kRows = 10;
constexpr float kSide = 4.0f;
constexpr float kSpacing = 5.0f;
constexpr int kFreeWallsPerRoom = 6;

class SurveyedPlan : public benchsupport::BenchmarkSite
{
public:
    SurveyedPlan()
    {
        arch::Storey& storey = *site->currentStoreyNode()->storey();
        arch_test::PlanBuilder builder(storey);
        builder.shareControlPoints = true;
        application->beginCommandGroup("QuantitySurvey::build", false);
        for (int row = 0; row < kRows; ++row)
            for (int column = 0; column < kColumns; ++column)
            {
                const float x = kSpacing * static_cast<float>(column);
                const float y = kSpacing * static_cast<float>(row);
                arch_test::PlanBuilder::Line contour;
                contour.points = {{x, y}, {x + kSide, y}, {x + kSide, y + kSide}, {x, y + kSide}};
                contour.closed = true;
                arch::NodeList* list = builder.draw(contour);
                arch::RoomSnapshot snapshot;
                snapshot.contourId = list->getId();
                storey.createRoom(snapshot);
                for (int wall = 0; wall < kFreeWallsPerRoom; ++wall)
                {
                    const float wy = y + 0.6f + 0.5f * static_cast<float>(wall);
                    arch_test::PlanBuilder::Line free;
                    free.points = {{x + 1.0f, wy}, {x + 3.0f, wy}};
                    builder.draw(free);
                }
            }
        application->endCommandGroup();
        application->setEditionModeState(core::eEditionModeState2D);
        application->update(0.016f);
        chunks = static_cast<double>(storey.walls().size());
        rooms = static_cast<double>(storey.rooms().size());
    }
    ~SurveyedPlan()
    {
        application->shutdown();
        application.reset();
    }

    core::ProjectManager& projects() { return *core::ProjectManager::instance(); }

    double chunks = 0.0;
    double rooms = 0.0;
};

std::unique_ptr<SurveyedPlan> gPlan;

SurveyedPlan& plan()
{
    if (!gPlan)
        gPlan = std::make_unique<SurveyedPlan>();
    return *gPlan;
}

// Argument 0: from the plan, as the user interface asks; 1: from the 3D view
// with the first-person camera already, so that neither forced update
// switches anything.
void enterStartView(SurveyedPlan& surveyed, bool from3D)
{
    surveyed.application->setEditionModeState(from3D ? core::eEditionModeState3D : core::eEditionModeState2D);
    core::CameraManager::instance()->setPerspectiveCameraState(from3D ? core::FPSCamera : core::OrbitalCamera);
    surveyed.application->update(0.016f);
}

void count(benchmark::State& state, const SurveyedPlan& surveyed)
{
    state.counters["rooms"] = surveyed.rooms;
    state.counters["wall_chunks"] = surveyed.chunks;
}

// Registered first, so that it runs on the plan before anything showed it
// in 3D (unless a filter leaves it out).
void FirstSurvey(benchmark::State& state)
{
    SurveyedPlan& surveyed = plan();
    size_t entries = 0;
    for (auto _ : state)
        entries = surveyed.projects().getCurrentProjectMaterialsSurfaces().size();
    state.counters["entries"] = static_cast<double>(entries);
    count(state, surveyed);
}
BENCHMARK(FirstSurvey)->Iterations(1)->Unit(benchmark::kMillisecond);

void MaterialsSurvey(benchmark::State& state)
{
    SurveyedPlan& surveyed = plan();
    enterStartView(surveyed, state.range(0) == 1);
    size_t entries = 0;
    for (auto _ : state)
        entries = surveyed.projects().getCurrentProjectMaterialsSurfaces().size();
    enterStartView(surveyed, false);
    state.counters["entries"] = static_cast<double>(entries);
    count(state, surveyed);
}
BENCHMARK(MaterialsSurvey)->Arg(0)->Arg(1)->Iterations(2)->Unit(benchmark::kMillisecond);

void RoomsSurvey(benchmark::State& state)
{
    SurveyedPlan& surveyed = plan();
    enterStartView(surveyed, state.range(0) == 1);
    size_t entries = 0;
    for (auto _ : state)
        entries = surveyed.projects().getCurrentProjectRoomsSurfaces().size();
    enterStartView(surveyed, false);
    state.counters["entries"] = static_cast<double>(entries);
    count(state, surveyed);
}
BENCHMARK(RoomsSurvey)->Arg(0)->Arg(1)->Iterations(2)->Unit(benchmark::kMillisecond);

// save_ms and restore_ms split the time between the two halves.
void ViewStateBracket(benchmark::State& state)
{
    SurveyedPlan& surveyed = plan();
    enterStartView(surveyed, state.range(0) == 1);
    double saveMs = 0.0;
    double restoreMs = 0.0;
    for (auto _ : state)
    {
        core::ApplicationViewState saved;
        const auto start = std::chrono::steady_clock::now();
        core::saveApplicationViewState(saved);
        const auto middle = std::chrono::steady_clock::now();
        core::restoreApplicationViewState(saved);
        const auto end = std::chrono::steady_clock::now();
        saveMs += std::chrono::duration<double, std::milli>(middle - start).count();
        restoreMs += std::chrono::duration<double, std::milli>(end - middle).count();
    }
    enterStartView(surveyed, false);
    state.counters["save_ms"] = saveMs / static_cast<double>(state.iterations());
    state.counters["restore_ms"] = restoreMs / static_cast<double>(state.iterations());
    count(state, surveyed);
}
BENCHMARK(ViewStateBracket)->Arg(0)->Arg(1)->Iterations(2)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    return benchsupport::runInGuiApplication(argc, argv, [] { gPlan.reset(); });
}
