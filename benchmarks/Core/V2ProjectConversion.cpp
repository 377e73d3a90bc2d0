// The conversion of a large older-format project into the scene message of
// the current format: 1,000 rooms of 10 walls each (10,000 walls), each room
// a decagon on control points of its own. Each room lists its walls shuffled
// and every third wall runs the other way, so that the chaining searches the
// room's walls for each link and reverses some. Measured: the scene built
// from the parsed older message, and the same with its serialisation.

#include "Core/Projects/V2ProjectImporter.h"
#include "Core/core.pb.h"
#include "Core/projectV2.pb.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace
{
constexpr int kRooms = 1000;
constexpr int kWallsPerRoom = 10;

archi_pb::Project makeOlderProject()
{
    archi_pb::Project project;
    project.mutable_camera_2d()->mutable_position()->set_x(0.0f);
    project.mutable_camera_2d()->mutable_position()->set_y(0.0f);
    project.mutable_camera_2d()->set_zoom(1.0f);
    project.mutable_camera_3d();
    std::mt19937 random(10000);
    int32_t nextPoint = 1;
    int32_t nextWall = 1;
    for (int room = 0; room < kRooms; ++room)
    {
        const float cx = float(room % 40) * 12.0f;
        const float cy = float(room / 40) * 12.0f;
        const int32_t firstPoint = nextPoint;
        for (int corner = 0; corner < kWallsPerRoom; ++corner)
        {
            archi_pb::CtrlPoint* point = project.add_ctrl_points();
            point->set_id(nextPoint++);
            const float angle = 6.2831853f * float(corner) / float(kWallsPerRoom);
            point->mutable_point()->set_x(cx + 5.0f * std::cos(angle));
            point->mutable_point()->set_y(cy + 5.0f * std::sin(angle));
        }
        std::vector<int32_t> wallIds;
        for (int side = 0; side < kWallsPerRoom; ++side)
        {
            archi_pb::Wall* wall = project.add_walls();
            wall->set_id(nextWall);
            const int32_t from = firstPoint + side;
            const int32_t to = firstPoint + (side + 1) % kWallsPerRoom;
            wall->set_start_point(side % 3 == 2 ? to : from);
            wall->set_end_point(side % 3 == 2 ? from : to);
            archi_pb::Material* material = wall->add_materials();
            material->set_key(side % 2 ? "sa" : "sb");
            material->set_diffuse_map("plaster.jpg");
            wallIds.push_back(nextWall++);
        }
        // The first wall stays first; the others come in any order.
        std::shuffle(wallIds.begin() + 1, wallIds.end(), random);
        archi_pb::Room* message = project.add_rooms();
        message->set_id(room + 1);
        for (const int32_t id : wallIds)
            message->add_walls(id);
    }
    return project;
}

const archi_pb::Project& olderProject()
{
    static const archi_pb::Project project = makeOlderProject();
    return project;
}

void checkScene(benchmark::State& state, const proto::core::SceneManager& scene)
{
    const auto& storey = scene.architecture_site_manager().architecture_sites(0).architecture().storeys(0);
    if (storey.rooms_size() != kRooms || storey.nodes_size() != kRooms * kWallsPerRoom)
        state.SkipWithError("the rooms did not all convert");
    state.counters["rooms"] = double(storey.rooms_size());
    state.counters["nodes"] = double(storey.nodes_size());
}

void V2BuildScene(benchmark::State& state)
{
    const archi_pb::Project& older = olderProject();
    proto::core::SceneManager scene;
    for (auto _ : state)
        core::V2ProjectImporter::buildScene(older, scene);
    checkScene(state, scene);
}
BENCHMARK(V2BuildScene)->Unit(benchmark::kMillisecond);

void V2BuildAndSerializeScene(benchmark::State& state)
{
    const archi_pb::Project& older = olderProject();
    proto::core::SceneManager scene;
    std::string bytes;
    for (auto _ : state)
    {
        core::V2ProjectImporter::buildScene(older, scene);
        scene.SerializeToString(&bytes);
    }
    checkScene(state, scene);
    state.counters["scene_MB"] = double(bytes.size()) / (1024.0 * 1024.0);
}
BENCHMARK(V2BuildAndSerializeScene)->Unit(benchmark::kMillisecond);
} // namespace
