// The contextual menu's per-frame update while nothing changes: two walls of
// a small plan stay selected, the camera and the model stand still, and the
// figure is the time one update takes to find every property clean (run a
// million times).
//
// The application runs as in the scene tests: started in an empty temporary
// home on the program's resource package beside the program, its engine
// built on the recording GL table.

#include "BenchmarkSite.h"
#include "GuiBenchmarkMain.h"
#include "RecordingGL.h"

#include "Architecture/Node.h"
#include "Architecture/NodeAnchor.h"
#include "Architecture/NodeList.h"
#include "Architecture/Storey.h"
#include "Core/Application/Application.h"
#include "Core/Entities/StoreyNode.h"
#include "Core/Scene/ContextualMenuInterface.h"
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

namespace
{
using V2 = math::Vector2<float>;

class MenuOverSelectedWalls : public benchsupport::BenchmarkSite
{
public:
    MenuOverSelectedWalls()
    {
        arch::Storey& storey = *site->currentStoreyNode()->storey();
        application->beginCommandGroup("ContextualMenuUpdate::build", false);
        core::SelectionModel::Selections selected;
        for (int index = 0; index < 4; ++index)
        {
            const float y = float(index) * 3.0f;
            arch::NodeList* list = storey.createNodeList();
            for (const V2& point : {V2(0.0f, y), V2(4.0f, y)})
            {
                arch::Node* node = storey.createNodeAt(point, util::Flags<arch::ENodeFlag>());
                for (arch::ENodeAnchor anchor : {arch::eNodeAnchorPrev, arch::eNodeAnchorNext})
                {
                    node->anchor(anchor)->setHeight(2.5f);
                    node->anchor(anchor)->setThickness(0.1f);
                }
                list->appendNode(node);
            }
            if (index < 2)
                selected.push_back({arch::Id(), list->firstNode()->getId(), list->firstNode()->nextNode()->getId()});
        }
        application->endCommandGroup();
        application->update(0.016f);
        core::ToolManager::instance()->selectionTool()->selectionModel().setSelections(selected);
        // Two frames: the selection reaches the menu, then everything is clean.
        application->update(0.016f);
        application->update(0.016f);
        menu = core::ContextualMenuInterface::instance();
    }
    ~MenuOverSelectedWalls()
    {
        application->shutdown();
        application.reset();
    }

    core::ContextualMenuInterface* menu = nullptr;
};

std::unique_ptr<MenuOverSelectedWalls> gScene;

void ContextualMenuUpdateUnchangedSelection(benchmark::State& state)
{
    if (!gScene)
        gScene = std::make_unique<MenuOverSelectedWalls>();
    core::ContextualMenuInterface& menu = *gScene->menu;
    for (auto _ : state)
        menu.update();
    state.counters["selected"] = double(menu.hasSelection());
}
BENCHMARK(ContextualMenuUpdateUnchangedSelection)->Iterations(1000000)->Unit(benchmark::kNanosecond);
} // namespace

int main(int argc, char** argv)
{
    return benchsupport::runInGuiApplication(argc, argv, [] { gScene.reset(); });
}
