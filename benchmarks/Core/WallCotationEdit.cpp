// One typed value of a wall dimension edit (setEditWallCotationValue: the
// revert of the previous value, the attempts with the merge solver and the
// validity checks) on a plan of 500 walls, where the measured face is the
// bottom of a U whose two sides are chains of 10 straight walls each, so
// that 20 walls move. Two cases: a value the first attempt satisfies, and
// one that runs every attempt and the fallback.
//
// The application runs as in the scene tests: started in an empty temporary
// home on the program's resource package beside the program, its engine
// built on the recording GL table.

#include "BenchmarkSite.h"
#include "GuiBenchmarkMain.h"
#include "PlanBuilder.h"
#include "RecordingGL.h"

#include "Architecture/Storey.h"
#include "Architecture/Wall.h"
#include "Core/Application/Application.h"
#include "Core/Entities/StoreyNode.h"
#include "Core/Entities/WallCotationEntity.h"
#include "Core/Scene/SceneManager.h"
#include "Core/Sites/ArchitectureSite.h"
#include "Core/Sites/ArchitectureSiteManager.h"
#include "Engine3D/SceneNode.h"
#include "Platform/DesktopSession.h"
#include "Platform/PackageManager.h"
#include "Platform/ResourcesEngineHandler.h"
#include "Utilities/Log.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
using V2 = math::Vector2<float>;

constexpr int kWallCount = 500;
constexpr int kChainWallsPerSide = 10;

class EditedPlan : public benchsupport::BenchmarkSite
{
public:
    EditedPlan()
    {
        core::ArchitectureSite& site = *BenchmarkSite::site;
        arch::Storey& storey = *site.currentStoreyNode()->storey();
        application->beginCommandGroup("WallCotationEdit::build", false);
        arch_test::PlanBuilder builder(storey);
        // The U: down the left chain, along the bottom, up the right chain.
        arch_test::PlanBuilder::Line u;
        for (int i = kChainWallsPerSide; i >= 0; --i)
            u.points.emplace_back(0.0f, float(i));
        for (int i = 0; i <= kChainWallsPerSide; ++i)
            u.points.emplace_back(4.0f, float(i));
        builder.draw(u);
        const int uWalls = 2 * kChainWallsPerSide + 1;
        // Free walls on a grid away from the U.
        for (int index = 0; index < kWallCount - uWalls; ++index)
        {
            arch_test::PlanBuilder::Line free;
            const float x = float(index % 25) * 2.0f - 25.0f;
            const float y = -5.0f - float(index / 25) * 2.0f;
            free.points = {V2(x, y), V2(x + 1.2f, y)};
            builder.draw(free);
        }
        application->endCommandGroup();
        application->update(0.016f);
        walls = storey.walls().size();

        arch::Wall* bottom = nullptr;
        for (arch::Wall* wall : storey.walls())
        {
            const math::Vector3<float>& a = wall->getControlPoint(0)->position();
            const math::Vector3<float>& b = wall->getControlPoint(1)->position();
            // The chunk may run either way.
            if (a.y == 0.0f && b.y == 0.0f && a.x + b.x == 4.0f && !wall->isSlab() && !wall->isGable())
                bottom = wall;
        }
        // The face inside the U: left when the chunk runs along +x.
        const arch::EWallSide inside =
            bottom->getControlPoint(0)->position().x == 0.0f ? arch::eWallSideLeft : arch::eWallSideRight;
        const arch::Wall::CotationRunEnd start = bottom->getCotationRunEnd(inside, arch::eControlPointStart);
        const arch::Wall::CotationRunEnd end = bottom->getCotationRunEnd(inside, arch::eControlPointEnd);
        line = new core::WallCotationEntity(site.getWallEntity(start.wall), start.end, start.side,
                                            site.getWallEntity(end.wall), end.end, end.side);
        line->createSubEntities();
        manager->rootNode()->attachObject(line);
        line->addedToScene();
        application->editWallCotation(line, line->length(), core::WallCotationEntity::kEditMaximum,
                                      math::Vector3<float>(0.0f, 0.0f, 0.0f), true);
        moving = application->editedCotationFirstControlPoints().size() +
                 application->editedCotationSecondControlPoints().size();
    }
    ~EditedPlan()
    {
        application->cancelWallCotationEdition();
        application->shutdown();
        application.reset();
    }

    core::WallCotationEntity* line = nullptr;
    size_t walls = 0;
    size_t moving = 0;
};

std::unique_ptr<EditedPlan> gPlan;

void runValues(benchmark::State& state, float first, float second)
{
    if (!gPlan)
        gPlan = std::make_unique<EditedPlan>();
    EditedPlan& plan = *gPlan;
    // The attempts log at INFO on every value: the lines are formatted and
    // then dropped.
    utilities::setLogSink([](int32_t, const char*, int32_t, const std::string&) {});
    const float start = plan.line->length();
    bool odd = false;
    int valid = 0;
    for (auto _ : state)
    {
        valid += plan.application->setEditWallCotationValue(start + (odd ? first : second)) ? 1 : 0;
        odd = !odd;
    }
    state.counters["walls"] = double(plan.walls);
    state.counters["movingControlPoints"] = double(plan.moving);
    state.counters["validValues"] = double(valid);
}

// Each value lengthens the bottom; the first attempt holds.
void WallCotationEditFirstAttempt(benchmark::State& state)
{
    runValues(state, 0.5f, 0.3f);
}
BENCHMARK(WallCotationEditFirstAttempt)->Unit(benchmark::kMillisecond);

// Each value would bring the two sides within 0.4 m: every attempt runs,
// then the fallback and its revert.
void WallCotationEditEveryAttempt(benchmark::State& state)
{
    runValues(state, -3.85f, -3.9f);
}
BENCHMARK(WallCotationEditEveryAttempt)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    return benchsupport::runInGuiApplication(argc, argv, [] { gPlan.reset(); });
}
