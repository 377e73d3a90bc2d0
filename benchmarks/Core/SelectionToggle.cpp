// The cost of one selection change over a large selection: 2,000 free walls
// are selected, then one of them is removed (and, at the next step, the full
// selection comes back); the figure is the time every wall entity's selected
// binding takes to follow, read once each as the frame does.
//
// The application runs as in the scene tests: started in an empty temporary
// home on the program's resource package beside the program, its engine
// built on the recording GL table.

#include "BenchmarkSite.h"
#include "GuiBenchmarkMain.h"
#include "RecordingGL.h"

#include "Architecture/Node.h"
#include "Architecture/NodeList.h"
#include "Architecture/Storey.h"
#include "Core/Application/Application.h"
#include "Core/Entities/StoreyNode.h"
#include "Core/Entities/WallEntity.h"
#include "Core/Scene/SceneManager.h"
#include "Core/Scene/SelectionModel.h"
#include "Core/Sites/ArchitectureSite.h"
#include "Core/Sites/ArchitectureSiteManager.h"
#include "Core/Tools/SelectionTool.h"
#include "Core/Tools/ToolManager.h"
#include "Platform/DesktopSession.h"
#include "Platform/PackageManager.h"
#include "Platform/ResourcesEngineHandler.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
using V2 = math::Vector2<float>;

constexpr int kWallCount = 2000;

class SelectedWalls : public benchsupport::BenchmarkSite
{
public:
    SelectedWalls()
    {
        core::ArchitectureSite& site = *BenchmarkSite::site;
        arch::Storey& storey = *site.currentStoreyNode()->storey();
        application->beginCommandGroup("SelectionToggle::build", false);
        // One wall per node list, on a 40 m square.
        for (int index = 0; index < kWallCount; ++index)
        {
            const float x = float(index % 50) - 25.0f;
            const float y = float(index / 50) - 20.0f;
            arch::NodeList* list = storey.createNodeList();
            for (const V2& point : {V2(x, y), V2(x + 0.8f, y)})
            {
                arch::Node* node = storey.createNodeAt(point, util::Flags<arch::ENodeFlag>());
                for (arch::ENodeAnchor anchor : {arch::eNodeAnchorPrev, arch::eNodeAnchorNext})
                {
                    node->anchor(anchor)->setHeight(2.5f);
                    node->anchor(anchor)->setThickness(0.1f);
                }
                list->appendNode(node);
            }
            all.push_back({arch::Id(), list->firstNode()->getId(), list->firstNode()->nextNode()->getId()});
        }
        application->endCommandGroup();
        application->update(0.016f);
        model = &core::ToolManager::instance()->selectionTool()->selectionModel();
        model->setSelections(all);
        walls = site.currentStoreyNode()->wallEntities();
        for (core::WallEntity* wall : walls)
            benchmark::DoNotOptimize(wall->isSelected());
    }
    ~SelectedWalls()
    {
        application->shutdown();
        application.reset();
    }

    core::SelectionModel* model = nullptr;
    core::SelectionModel::Selections all;
    std::vector<core::WallEntity*> walls;
};

std::unique_ptr<SelectedWalls> gScene;

void SelectionToggleOneOf2000Walls(benchmark::State& state)
{
    if (!gScene)
        gScene = std::make_unique<SelectedWalls>();
    SelectedWalls& scene = *gScene;
    bool removed = false;
    size_t selected = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        if (removed)
            scene.model->setSelections(scene.all);
        else
            scene.model->toggleElement(scene.walls[scene.walls.size() / 2]);
        removed = !removed;
        state.ResumeTiming();
        selected = 0;
        for (core::WallEntity* wall : scene.walls)
            selected += wall->isSelected() ? 1 : 0;
    }
    state.counters["walls"] = double(scene.walls.size());
    state.counters["selected"] = double(selected);
}
BENCHMARK(SelectionToggleOneOf2000Walls)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    return benchsupport::runInGuiApplication(argc, argv, [] { gScene.reset(); });
}
