// The scene manager's per-frame update in the 3D view over a storey of
// 10,000 catalogue objects and 5,000 walls, every entity already brought up
// to date by earlier frames: the figure is what a frame costs when nothing
// changed (the shadow box refit over every object and visible wall, the sun,
// the camera, the site and the walk over the entities). Two more figures
// time the shadow box refit alone and the entities' own updates alone.
//
// The application runs as in the tests: started in an empty temporary home
// on the program's resource package beside the program, on a 96 dpi screen,
// its engine built on the recording GL table (a frame draws nothing here).

#include "BenchmarkSite.h"
#include "GuiBenchmarkMain.h"
#include "RecordingGL.h"

#include "Architecture/Node.h"
#include "Architecture/NodeList.h"
#include "Architecture/ObjectSnapshot.h"
#include "Architecture/Storey.h"
#include "Core/Application/Application.h"
#include "Core/DatabaseManager/DatabaseManager.h"
#include "Core/DatabaseManager/ObjectInformation.h"
#include "Core/Entities/ElementEntity.h"
#include "Core/Entities/StoreyNode.h"
#include "Core/Entities/WallEntity.h"
#include "Core/Scene/SceneManager.h"
#include "Core/Sites/ArchitectureSite.h"
#include "Core/Sites/ArchitectureSiteManager.h"
#include "Platform/DesktopSession.h"
#include "Platform/PackageManager.h"
#include "Platform/ResourcesEngineHandler.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace
{
using V2 = math::Vector2<float>;
using V3 = math::Vector3<float>;

constexpr int kObjectCount = 10000;
constexpr int kWallCount = 5000;

// The furnished storey, built once for both figures.
class FurnishedScene : public benchsupport::BenchmarkSite
{
public:
    FurnishedScene()
    {
        core::ArchitectureSite& site = *BenchmarkSite::site;
        arch::Storey& storey = *site.currentStoreyNode()->storey();
        const core::DatabaseManager& catalogue = *application->databaseManager();
        const std::string id = catalogue.objects().empty() ? std::string("box") : catalogue.objects().front()->id;

        application->beginCommandGroup("SceneManagerFrame::build", false);
        // 5,000 free walls, one per node list, on a 50 m square.
        for (int index = 0; index < kWallCount; ++index)
        {
            const float x = float(index % 100) - 50.0f;
            const float y = float(index / 100) * 2.0f - 50.0f;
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
        }
        for (int index = 0; index < kObjectCount; ++index)
        {
            arch::ObjectSnapshot snapshot;
            snapshot.typeName = id;
            snapshot.localBox = math::AABB3(V3(-0.1f, -0.1f, 0.0f), V3(0.1f, 0.1f, 0.8f));
            snapshot.transform.position = V3(float(index % 100) - 50.0f + 0.5f, float(index / 100) - 50.0f, 0.0f);
            storey.createObjectWithoutCommand(snapshot);
        }
        application->endCommandGroup();
        application->setEditionModeState(core::eEditionModeState3D);
        for (int frame = 0; frame < 3; ++frame)
            application->update(0.016f);
    }
    ~FurnishedScene()
    {
        application->shutdown();
        application.reset();
    }

};

// Built at the first figure, deleted before the GUI application goes.
std::unique_ptr<FurnishedScene> gScene;

FurnishedScene& furnishedScene()
{
    if (!gScene)
        gScene = std::make_unique<FurnishedScene>();
    return *gScene;
}

void SceneManagerFrame3D(benchmark::State& state)
{
    core::SceneManager& manager = *furnishedScene().manager;
    for (auto _ : state)
        manager.updateApplicationEditionModeState(core::eEditionModeState3D, 0.016f, 0);
    state.counters["objects"] = double(kObjectCount);
    state.counters["walls"] = double(kWallCount);
    // The entities the frame walks: one per object and per wall.
    size_t entities = 0;
    for (const std::unique_ptr<core::StoreyNode>& node :
         manager.architectureSiteManager()->architectureSite()->storeyNodes())
        entities += node->entities().size() + node->wallEntities().size();
    state.counters["entities"] = double(entities);
}
BENCHMARK(SceneManagerFrame3D)->Unit(benchmark::kMicrosecond);

void SceneManagerLitBounds(benchmark::State& state)
{
    core::SceneManager& manager = *furnishedScene().manager;
    for (auto _ : state)
        manager.updateLitBounds();
}
BENCHMARK(SceneManagerLitBounds)->Unit(benchmark::kMicrosecond);

// The share of the frame that is the entities' own: every storey node
// entity's per-frame update, as the frame calls it.
void SceneManagerEntityWalk(benchmark::State& state)
{
    core::SceneManager& manager = *furnishedScene().manager;
    const core::ArchitectureSite& site = *manager.architectureSiteManager()->architectureSite();
    for (auto _ : state)
        for (const std::unique_ptr<core::StoreyNode>& node : site.storeyNodes())
        {
            for (core::ElementEntity* entity : node->entities())
                entity->updateApplicationEditionModeState(core::eEditionModeState3D, 0.016f, 0);
            for (core::WallEntity* entity : node->wallEntities())
                entity->updateApplicationEditionModeState(core::eEditionModeState3D, 0.016f, 0);
        }
}
BENCHMARK(SceneManagerEntityWalk)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    return benchsupport::runInGuiApplication(argc, argv, [] { gScene.reset(); });
}
