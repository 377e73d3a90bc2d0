// The VR scene description of a storey of wall-mounted windows, one on each
// 4 m wall: every window goes through the three adjustment passes (four
// distance lines made, measured and deleted, a move and an application
// update each), half of them past the end of their wall face so that they
// are narrowed too, and every move is undone after the window's block. The
// figure is the time of one whole export, file included, for 20, 100 and
// 200 windows.
//
// The application runs as in the scene tests: started in an empty temporary
// home on the program's resource package beside the program, its engine
// built on the recording GL table.

#include "BenchmarkSite.h"
#include "Entities/InMemoryModels.h"
#include "GuiBenchmarkMain.h"
#include "PlanBuilder.h"

#include "Architecture/NodeList.h"
#include "Architecture/Object.h"
#include "Architecture/ObjectConstraint2.h"
#include "Architecture/ObjectSnapshot.h"
#include "Architecture/Storey.h"
#include "Core/Entities/StoreyNode.h"
#include "Core/Exports/SceneExporter.h"
#include "Engine3D/MeshManager.h"
#include "Platform/DesktopSession.h"
#include "Utilities/Log.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
using V2 = math::Vector2<float>;
using V3 = math::Vector3<float>;

constexpr float kWallLength = 4.0f;
constexpr int kWallsPerRow = 10;

// A window 1 wide, 0.2 deep and 1 high: one quad across its box.
std::unique_ptr<engine3D::Mesh> windowMesh()
{
    const V3 a(-0.5f, -0.1f, 0.0f);
    const V3 b(0.5f, 0.1f, 1.0f);
    auto mesh = std::make_unique<engine3D::Mesh>();
    const engine3D::MaterialsLibrary library;
    const std::vector<std::vector<V3>> parts = {
        {a, V3(b.x, a.y, a.z), b, a, b, V3(a.x, b.y, b.z)}};
    return mesh->load(objecttest::triangleMeshRecord("window", parts, true), "bench", library) ? std::move(mesh)
                                                                                                : nullptr;
}

class WindowPlan : public benchsupport::BenchmarkSite
{
public:
    explicit WindowPlan(int windows) : count(windows)
    {
        engine3D::MeshManager::getInstance()->addFileHandler(&models);
        models.add("window", windowMesh());
        core::StoreyNode& node = *site->currentStoreyNode();
        arch::Storey& storey = *node.storey();
        application->beginCommandGroup("VRSceneExport::build", false);
        arch_test::PlanBuilder builder(storey);
        for (int i = 0; i < windows; ++i)
        {
            const float x = float(i % kWallsPerRow) * (kWallLength + 2.0f);
            const float y = float(i / kWallsPerRow) * 3.0f;
            arch_test::PlanBuilder::Line line;
            line.points = {V2(x, y), V2(x + kWallLength, y)};
            arch::NodeList* list = builder.draw(line);
            arch::ObjectSnapshot snapshot;
            snapshot.typeName = "window";
            snapshot.constraintType = arch::ConstraintTypeWall;
            arch::Object* object = node.createObject(snapshot, true);
            // Every other window 20 cm past the start of its wall face, the
            // others 1 cm short of 2 cm from it.
            math::Transform3 relative;
            relative.position = V3(i % 2 == 0 ? -0.3f : -0.51f, 0.0f, 1.0f);
            object->setConstraints2WithoutCommand(
                {arch::ObjectConstraint2(list->firstNode(), "eNodeAnchorSideLeft_center", relative)});
        }
        application->endCommandGroup();
        application->update(0.016f);
        path = (std::filesystem::temp_directory_path() / ("bench-vr-" + std::to_string(getpid()) + ".xml")).string();
    }
    ~WindowPlan()
    {
        std::remove(path.c_str());
        application->shutdown();
        application.reset();
    }

    objecttest::InMemoryModels models;
    int count = 0;
    std::string path;
};

std::unique_ptr<WindowPlan> gPlan;

void VRSceneExport(benchmark::State& state)
{
    const int windows = int(state.range(0));
    gPlan.reset();
    gPlan = std::make_unique<WindowPlan>(windows);
    // Every window's passes log "Case should not happen" (a window sees
    // both ends of its wall face from both faces): the lines are dropped.
    utilities::setLogSink([](int32_t, const char*, int32_t, const std::string&) {});
    int written = 0;
    for (auto _ : state)
    {
        core::SceneExporter exporter;
        written += exporter.exportVRScene(gPlan->path) ? 1 : 0;
    }
    state.counters["windows"] = double(windows);
    state.counters["written"] = double(written);
}
BENCHMARK(VRSceneExport)->Arg(20)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    return benchsupport::runInGuiApplication(argc, argv, [] { gPlan.reset(); });
}
