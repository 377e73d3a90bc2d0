// One pointer move of a whole-structure drag in the 3D view (the move grip
// held) against 10, 50 and 200 obstacle rooms: a 2 m room is pushed north
// into the first row of a grid of 3 m rooms whose top slabs are shown, so
// that every step backs off to the first touch and slides along the
// obstacle's edge. Reported: time per step and the collision tests one step
// runs ("collides/step").
//
// The application runs as in the tests: started in an empty temporary home
// on the program's resource package beside the program, its engine built on
// the recording GL table.

#include "BenchmarkSite.h"
#include "GuiBenchmarkMain.h"
#include "PlanBuilder.h"
#include "RecordingGL.h"

#include "Architecture/NodeList.h"
#include "Architecture/Room.h"
#include "Architecture/RoomSnapshot.h"
#include "Architecture/Storey.h"
#include "Core/Application/Application.h"
#include "Core/Camera/CameraManager.h"
#include "Core/Entities/Entity.h"
#include "Core/Entities/StoreyNode.h"
#include "Core/Entities/SubEntity.h"
#include "Core/Scene/SceneManager.h"
#include "Core/Sites/ArchitectureSite.h"
#include "Core/Sites/ArchitectureSiteManager.h"
#include "Core/Tools/SelectionTool.h"
#include "Core/Tools/ToolManager.h"
#include "Core/Tools/TranslateStructureTool.h"
#include "Engine3D/Camera.h"
#include "Engine3D/Frustum.h"
#include "Engine3D/SceneNode.h"
#include "Math/Plane.h"
#include "Platform/DesktopSession.h"
#include "Platform/PackageManager.h"
#include "Platform/ResourcesEngineHandler.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
using V2 = math::Vector2<float>;
using V3 = math::Vector3<float>;
using Pixel = math::Vector2<int32_t>;

class ObstacleScene : public benchsupport::BenchmarkSite
{
public:
    explicit ObstacleScene(int obstacles)
    {
        arch::Storey& storey = *site->currentStoreyNode()->storey();
        arch_test::PlanBuilder builder(storey);
        builder.shareControlPoints = true;
        const int columns = 20;
        application->beginCommandGroup("StructureMoveStep::build", false);
        for (int index = 0; index < obstacles; ++index)
        {
            // Rows of up to 20 from the middle outwards: 5, 10, 0, 15, -5 ...
            const int column = index % columns;
            const int offset = column % 2 ? (column + 1) / 2 : -(column / 2);
            const float x = 5.0f + 5.0f * static_cast<float>(offset);
            const float y = 5.0f * static_cast<float>(index / columns);
            room({{x, y}, {x + 3, y}, {x + 3, y + 3}, {x, y + 3}}, builder, storey);
        }
        // The moved room, south of the obstacle in the middle of the first row.
        moved = room({{5.5f, -4.0f}, {7.5f, -4.0f}, {7.5f, -2.0f}, {5.5f, -2.0f}}, builder, storey);
        // A node above the rooms makes a level over them, from which their
        // top slabs are shown.
        arch_test::PlanBuilder::Line lone;
        lone.points = {{40.0f, -40.0f}};
        lone.altitude = 3.0f;
        builder.draw(lone);
        application->endCommandGroup();

        float highest = -1.0f;
        int level = 0;
        for (int index = 0; index < 8; ++index)
        {
            site->setCurrentStoreyIndex(index);
            if (site->currentStoreyAltitude() > highest)
            {
                highest = site->currentStoreyAltitude();
                level = index;
            }
        }
        site->setCurrentStoreyIndex(level);
        application->setEditionModeState(core::eEditionModeState3D);
        for (int frame = 0; frame < 3; ++frame)
            application->update(0.016f);

        // Looking north from behind the moved room, low over the ground.
        engine3D::Camera* camera = core::CameraManager::instance()->currentCamera();
        camera->setFrustum(engine3D::Frustum(1.0f, 1000.0f / 800.0f, 0.1f, 200.0f));
        camera->sceneNode.get()->lookAt(V3(6.5f, -20.0f, 3.0f), V3(6.5f, 0.0f, 0.0f), V3(0.0f, 0.0f, 1.0f));

        selection = core::ToolManager::instance()->selectionTool();
        grip = std::make_unique<core::Entity>(core::Entity::eKindMoveGrip);
        selection->pressedSubEntity.set(grip->createSubEntity("grip"));
        std::vector<arch::ControlPoint*> points;
        moved->contour()->collectControlPoints(points);
        tool = std::make_unique<core::TranslateStructureTool>(selection, points,
                                                               std::vector<arch::Structure*>{moved});
        application->beginCommandGroup("SelectionTool::drag", false);
        tool->begin(V3(6.5f, -3.0f, 0.0f), Pixel(500, 400));
    }
    ~ObstacleScene()
    {
        tool->finish();
        application->cancelCommandGroup();
        tool.reset();
        selection->pressedSubEntity.set(nullptr);
        grip.reset();
        application->shutdown();
        application.reset();
    }

    arch::Room* room(const std::vector<V2>& points, arch_test::PlanBuilder& builder, arch::Storey& storey)
    {
        arch_test::PlanBuilder::Line line;
        line.points = points;
        line.closed = true;
        arch::NodeList* contour = builder.draw(line);
        arch::RoomSnapshot snapshot;
        snapshot.contourId = contour->getId();
        return storey.createRoom(snapshot);
    }
    // The pixel over the ground point, found by Newton steps on the
    // projection.
    Pixel pixelOver(const V2& target)
    {
        const math::Plane ground(V3(0.0f, 0.0f, 1.0f), 0.0f);
        auto at = [this, &ground](float x, float y) {
            V3 point;
            manager->projectScreenPoint(point, Pixel(static_cast<int32_t>(x), static_cast<int32_t>(y)), ground);
            return V2(point.x, point.y);
        };
        float x = 500.0f;
        float y = 400.0f;
        for (int step = 0; step < 20; ++step)
        {
            const V2 p = at(x, y);
            const V2 dx = (at(x + 10.0f, y) - p) * 0.1f;
            const V2 dy = (at(x, y + 10.0f) - p) * 0.1f;
            const V2 r = target - p;
            const float det = dx.x * dy.y - dx.y * dy.x;
            if (std::fabs(det) < 1e-12f)
                break;
            x += (r.x * dy.y - r.y * dy.x) / det;
            y += (dx.x * r.y - dx.y * r.x) / det;
        }
        return Pixel(static_cast<int32_t>(std::lround(x)), static_cast<int32_t>(std::lround(y)));
    }

    arch::Room* moved = nullptr;
    core::SelectionTool* selection = nullptr;
    std::unique_ptr<core::Entity> grip;
    std::unique_ptr<core::TranslateStructureTool> tool;
};

std::unique_ptr<ObstacleScene> gScene;

void StructureMoveStep3D(benchmark::State& state)
{
    gScene.reset();
    gScene = std::make_unique<ObstacleScene>(static_cast<int>(state.range(0)));
    ObstacleScene& scene = *gScene;
    // The grabbed centre of the moved room goes 2.5 m north (into the
    // obstacle's south side) and a little east or west.
    const Pixel pointers[] = {scene.pixelOver(V2(6.8f, 1.5f)), scene.pixelOver(V2(6.2f, 1.6f))};
    const uint64_t before = scene.tool->collisionTestCount();
    size_t step = 0;
    for (auto _ : state)
        scene.tool->move(V3(), pointers[step++ % 2]);
    const double steps = static_cast<double>(state.iterations());
    state.counters["obstacles"] = static_cast<double>(state.range(0));
    state.counters["collides/step"] =
        steps > 0 ? static_cast<double>(scene.tool->collisionTestCount() - before) / steps : 0.0;
    state.counters["lift"] = static_cast<double>(scene.moved->contour()->altitude());
}
BENCHMARK(StructureMoveStep3D)->Arg(10)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    return benchsupport::runInGuiApplication(argc, argv, [] { gScene.reset(); });
}
