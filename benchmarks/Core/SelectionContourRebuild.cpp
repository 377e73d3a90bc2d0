// The cost of one rebuild of the selection contour and of the handle
// placement around 1, 50 and 500 selected catalogue objects: the figure is
// one run of the object grips' dirty binding, forced each iteration.
//
// The application runs as in the scene tests: started in an empty temporary
// home on the program's resource package beside the program, its engine
// built on the recording GL table.

#include "BenchmarkHome.h"
#include "BenchmarkScreen.h"
#include "GuiBenchmarkMain.h"
#include "RecordingGL.h"

#include "Architecture/Object.h"
#include "Architecture/ObjectSnapshot.h"
#include "Architecture/Storey.h"
#include "Core/Application/Application.h"
#include "Core/Entities/ElementEntity.h"
#include "Core/Entities/StoreyNode.h"
#include "Core/Scene/ObjectGrips.h"
#include "Core/Scene/SceneManager.h"
#include "Core/Scene/SelectionModel.h"
#include "Core/Sites/ArchitectureSite.h"
#include "Core/Sites/ArchitectureSiteManager.h"
#include "Core/Tools/SelectionTool.h"
#include "Core/Tools/ToolManager.h"
#include "Math/Quaternion.h"
#include "Math/Transform3.h"
#include "Platform/DesktopSession.h"
#include "Platform/PackageManager.h"
#include "Platform/ResourcesEngineHandler.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
using V3 = math::Vector3<float>;

// Both the number of boxes built and the largest selection measured, so select() stays within
// objects.
constexpr int kMostObjects = 500;

// Fixture that builds all the boxes once; select() then decides how many of them a run works on.
// The object, model and grips pointers are borrowed from the running application and are usable
// only until it shuts down. The destructor ends the application while the home, platform, package,
// handler and GL members still exist.
class ContourObjects
{
public:
    ContourObjects()
    {
        application = std::make_unique<core::Application>();
        application->start();
        application->engineInit(1000, 800);
        core::SceneManager* manager = core::SceneManager::instance();
        core::ArchitectureSite& site = *manager->architectureSiteManager()->createArchitectureSite();
        arch::Storey& storey = *site.currentStoreyNode()->storey();
        // Turned boxes on a 25 x 20 grid, 1.5 m apart.
        for (int index = 0; index < kMostObjects; ++index)
        {
            // Seven yaws from 0 to 0.6 rad repeat, so neighbours are turned differently. Index 499
            // lands in column 24, row 19, at (18, 13.5), with yaw 0.1 * (499 % 7) = 0.2 rad.
            const float yaw = 0.1f * float(index % 7);
            arch::ObjectSnapshot snapshot;
            snapshot.typeName = "contourBenchBox";
            snapshot.constraintType = arch::ConstraintTypeWallCollision;
            snapshot.localBox = math::AABB3(V3(-0.5f, -0.25f, 0.0f), V3(0.5f, 0.25f, 1.0f));
            // The quaternion holds the cosine and sine of half the yaw, w first, which is a turn
            // about the z axis.
            snapshot.transform = math::Transform3(
                V3(float(index % 25) * 1.5f - 18.0f, float(index / 25) * 1.5f - 15.0f, 0.0f),
                math::Quaternion(std::cos(yaw * 0.5f), 0.0f, 0.0f, std::sin(yaw * 0.5f)), V3(1.0f, 1.0f, 1.0f));
            arch::Object* object = storey.createObjectWithoutCommand(snapshot);
            object->setTransformValue(snapshot.transform);
            objects.push_back(object);
        }
        application->update(0.016f);
        model = &core::ToolManager::instance()->selectionTool()->selectionModel();
        grips = manager->objectGrips();
    }
    ~ContourObjects()
    {
        // The selection is emptied before shutdown, while the model and the selected entities
        // still exist.
        model->clearSelection();
        application->shutdown();
        application.reset();
    }

    // Makes the first count objects the whole selection; clearing first keeps the objects of an
    // earlier run out of it. The index is unchecked, so count must not exceed objects.size().
    void select(size_t count)
    {
        model->clearSelection();
        for (size_t i = 0; i < count; ++i)
            model->selectElement(static_cast<core::ElementEntity*>(objects[i]->getEntity()), false);
    }

    benchsupport::BenchmarkHome home;
    benchsupport::BenchmarkScreen platform;
    platform::PackageManager packages;
    qml::ResourcesEngineHandler handler;
    rendertest::RecordingGL gl;
    std::unique_ptr<core::Application> application;
    std::vector<arch::Object*> objects;
    core::SelectionModel* model = nullptr;
    core::SceneManager::ObjectGrips* grips = nullptr;
};

std::unique_ptr<ContourObjects> gObjects;

void SelectionContourRebuild(benchmark::State& state)
{
    // Kept between calls, because the library enters this function for each argument and may
    // repeat it to settle the iteration count.
    if (!gObjects)
        gObjects = std::make_unique<ContourObjects>();
    ContourObjects& scene = *gObjects;
    scene.select(size_t(state.range(0)));
    std::vector<core::SceneManager::ObjectGrips::Selected> selected;
    core::SceneManager::ObjectGrips::selectedObjectsAndPlans(selected);
    for (auto _ : state)
    {
        // The mark comes before the read, otherwise get() could return the result of the previous
        // iteration without rebuilding.
        scene.grips->dirty.setDirty();
        benchmark::DoNotOptimize(scene.grips->dirty.get());
    }
    state.counters["selected"] = double(selected.size());
}
BENCHMARK(SelectionContourRebuild)->Arg(1)->Arg(50)->Arg(kMostObjects)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    // The callback destroys the fixture explicitly instead of leaving it to static destruction
    // after main.
    return benchsupport::runInGuiApplication(argc, argv, [] { gObjects.reset(); });
}
