// One frame of the light manager's shadow-map lending in first-person view,
// on a storey of 200 furnished rooms (a 20 x 10 grid of 4 m rooms sharing
// their walls) with 8 shadow maps: the maps are taken back, then lent to the
// main light, the camera's room, its neighbours in view and the nearest
// furnished rooms in view. The camera stands in the middle of the grid and
// sees the half-plane in front of it. The room entities build their vertex
// data on the software GL context of the engine's benchmarks.

#include "OneSiteManager.h"
#include "PlanBuilder.h"
#include "SoftwareGLContext.h"

#include "Architecture/Architecture.h"
#include "Architecture/NodeList.h"
#include "Architecture/Object.h"
#include "Architecture/ObjectSnapshot.h"
#include "Architecture/Room.h"
#include "Architecture/RoomSnapshot.h"
#include "Architecture/Storey.h"
#include "Core/Application/Application.h"
#include "Core/Entities/ElementEntity.h"
#include "Core/Entities/RoomEntity.h"
#include "Core/Lighting/LightManager.h"
#include "Core/Camera/PerspectiveCameraState.h"
#include "Core/Sites/ArchitectureSite.h"
#include "Engine3D/Light.h"
#include "Engine3D/RenderEngine.h"
#include "Engine3D/SceneNode.h"
#include "Engine3D/ShadowMapPool.h"
#include "Math/AABB3.h"
#include "Utilities/UndoCommandGroup.h"
#include "Utilities/UndoStack.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

namespace
{
constexpr int kColumns = 20;
constexpr int kRows = 10;
constexpr float kRoom = 4.0f;
constexpr int kMaps = 8;

// A fresh HOME for the application, removed with everything in it at the end.
struct LightBenchHome
{
    LightBenchHome()
    {
        ok = mkdtemp(path) != nullptr;
        if (!ok)
            return;
        setenv("HOME", path, 1);
        setenv("TMPDIR", path, 1);
    }
    ~LightBenchHome()
    {
        std::error_code ignored;
        if (ok)
            std::filesystem::remove_all(path, ignored);
    }
    char path[28] = "/tmp/hd-bench-light-XXXXXX";
    bool ok = false;
};

class LitStorey
{
public:
    LitStorey()
    {
        application.setArchitectureSiteManager(&sites);
        engine.setRenderFlags(engine.getRenderFlags() | core::LightManager::kRenderFlagShadows);
        engine3D::ShadowMapPool& pool = engine3D::ShadowMapPool::instance();
        pool.setMaxShadowMaps(kMaps);
        for (int i = 0; i < kMaps; ++i)
        {
            engine3D::ShadowMap record;
            record.width = record.height = 1024;
            pool.getShadowMaps().push_back(record);
        }
        pool.setShadowMapCount(kMaps);

        arch::Architecture& architecture = *site.architecture();
        auto* group = new utilities::UndoCommandGroup();
        history.push(group);
        architecture.setCurrentCommandGroup(group);
        arch::Storey& storey = *architecture.currentStorey();
        arch_test::PlanBuilder builder(storey);
        builder.shareControlPoints = true;
        for (int row = 0; row < kRows; ++row)
            for (int column = 0; column < kColumns; ++column)
            {
                const float x0 = column * kRoom, y0 = row * kRoom;
                arch::NodeList* contour =
                    builder.draw({{{x0, y0}, {x0 + kRoom, y0}, {x0 + kRoom, y0 + kRoom}, {x0, y0 + kRoom}}, true});
                arch::RoomSnapshot snapshot;
                snapshot.contourId = contour->getId();
                arch::Room* room = storey.createRoom(snapshot);
                if (!room)
                    continue;
                arch::ObjectSnapshot object;
                object.typeName = "vase";
                object.localBox = math::AABB3(math::Vector3<float>(-0.1f, -0.1f, 0.0f), math::Vector3<float>(0.1f));
                object.transform.position = math::Vector3<float>(x0 + 1.0f, y0 + 1.0f, 0.0f);
                if (arch::Object* vase = storey.createObjectWithoutCommand(object))
                    contour->addObject(vase);
                auto* element = static_cast<core::ElementEntity*>(room->getEntity());
                if (core::RoomEntity* entity = element ? element->asRoomEntity() : nullptr)
                {
                    entity->lightNode()->setPosition(math::Vector3<float>(x0 + 2.0f, y0 + 2.0f, 2.4f));
                    ++rooms;
                }
            }
        architecture.setCurrentCommandGroup(nullptr);
    }
    ~LitStorey()
    {
        engine3D::ShadowMapPool& pool = engine3D::ShadowMapPool::instance();
        for (engine3D::ShadowMap& record : pool.getShadowMaps())
            if (record.light)
                record.light->setShadowMap(nullptr);
        pool.getShadowMaps().clear();
        pool.setShadowMapCount(0);
        history.clear();
        application.setArchitectureSiteManager(nullptr);
    }

    LightBenchHome home;
    core::Application application;
    engine3D::RenderEngine engine;
    core::ArchitectureSite site{nullptr};
    entitytest::OneSiteManager sites{site};
    utilities::UndoStack history;
    core::LightManager manager;
    engine3D::Light mainLight;
    int rooms = 0;
};

void UpdateLightsFirstPerson200Rooms(benchmark::State& state)
{
    if (!benchsupport::softwareContext())
        return state.SkipWithError("no GL context");
    LitStorey storey;
    if (!storey.home.ok)
        return state.SkipWithError("no temporary home");
    core::LightManager::View view;
    // In the room of the middle of the grid, looking towards +x.
    const float cameraX = (kColumns / 2) * kRoom + 1.0f;
    view.cameraPosition = math::Vector3<float>(cameraX, (kRows / 2) * kRoom + 2.0f, 1.6f);
    view.perspectiveState = int32_t(core::PerspectiveCameraState::FPSCamera);
    view.isInView = [cameraX](const math::AABB3& box) { return box.maximum.x > cameraX - 1.0f; };
    for (auto _ : state)
        storey.manager.updateLights(view, &storey.mainLight);
    int lent = 0;
    for (const engine3D::ShadowMap& record : engine3D::ShadowMapPool::instance().getShadowMaps())
        lent += record.light ? 1 : 0;
    state.counters["rooms"] = double(storey.rooms);
    state.counters["maps lent"] = double(lent);
}
BENCHMARK(UpdateLightsFirstPerson200Rooms)->Unit(benchmark::kMicrosecond);
} // namespace
