// The rebuild of every 3D face of a storey of 300 walls (75 square rooms of
// four walls) in which 100 windows are set, each with one rectangular
// boolean: contours, opening cuts with their reveals, the closing of the
// T-junctions between faces and the CPU vertex data. No GL upload: the faces
// are built without a render engine. The models' meshes load on Mesa's
// software context (run under a display, e.g. xvfb-run).

#include "Architecture/NodeList.h"
#include "Architecture/Object.h"
#include "Architecture/ObjectConstraint2.h"
#include "Architecture/ObjectSnapshot.h"
#include "Architecture/Storey.h"
#include "Architecture/Wall.h"
#include "Core/Application/Application.h"
#include "Core/Entities/ObjectBooleanManager.h"
#include "Core/Entities/StoreyNode.h"
#include "Core/Entities/SubEntity.h"
#include "Core/Entities/WallEntity.h"
#include "Core/Sites/ArchitectureSite.h"
#include "Engine3D/IMeshFileHandler.h"
#include "Engine3D/IModelBooleanRegistry.h"
#include "Engine3D/MaterialsLibrary.h"
#include "Engine3D/Mesh.h"
#include "Engine3D/MeshManager.h"
#include "Engine3D/VertexData.h"
#include "Engine3D/VertexFormat.h"
#include "Engine3D/engine3D.pb.h"
#include "Math/Quaternion.h"
#include "Math/Transform3.h"
#include "OneSiteManager.h"
#include "PlanBuilder.h"
#include "SoftwareGLContext.h"

#include "BenchmarkHome.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace
{
using V3 = math::Vector3<float>;

// Nine rooms a row: the model keeps objects within 50 m of the origin.
constexpr int kRoomsPerRow = 9;
constexpr int kRoomCount = 75;
constexpr int kWindowCount = 100;
constexpr float kRoomSize = 4.0f;

// The window model: one boolean mesh, a 1 x 1.2 rectangle in the model's
// x-z plane, as two triangles.
std::unique_ptr<engine3D::Mesh> windowBooleanMesh()
{
    const std::vector<float> vertices = {-0.5f, 0.0f, 0.0f, 0.5f, 0.0f, 0.0f, 0.5f, 0.0f, 1.2f, -0.5f, 0.0f, 1.2f};
    const std::vector<uint16_t> indices = {0, 1, 2, 0, 2, 3};
    proto::engine3D::Mesh record;
    record.set_name("b_o");
    proto::engine3D::SubMesh& subMesh = *record.add_sub_meshes();
    subMesh.set_name("opening");
    subMesh.set_default_material("none");
    proto::engine3D::VertexData& data = *subMesh.mutable_vertexdata();
    data.set_layout_attributes_mask(1u << engine3D::eVertexAttributePosition3D);
    data.set_vertex_buffer(std::string(reinterpret_cast<const char*>(vertices.data()), vertices.size() * sizeof(float)));
    data.set_indice_buffer(std::string(reinterpret_cast<const char*>(indices.data()), indices.size() * sizeof(uint16_t)));
    data.set_gl_vertex_mode(engine3D::kPrimitiveModeTriangles);
    data.set_auto_uniform_flags(0);
    data.set_vertex_buffer_shared(false);
    math::AABB3(V3(-0.5f, 0.0f, 0.0f), V3(0.5f, 0.0f, 1.2f)).toMessage(*data.mutable_aabb());
    auto mesh = std::make_unique<engine3D::Mesh>();
    const engine3D::MaterialsLibrary library;
    return mesh->load(record, "bench", library) ? std::move(mesh) : nullptr;
}

// Serves the window model for every ".mod" path.
class WindowModels : public engine3D::IMeshFileHandler
{
public:
    const std::set<std::string>& getExtensions() const override { return mExtensions; }
    bool load(const std::string&, std::vector<engine3D::Mesh*>& meshes, engine3D::MaterialsLibrary&) override
    {
        if (!mMesh)
            return false;
        meshes.push_back(mMesh.get());
        return true;
    }

private:
    std::set<std::string> mExtensions{"mod"};
    std::unique_ptr<engine3D::Mesh> mMesh = windowBooleanMesh();
};

// The storey of rooms, its windows and the entities, in 3D.
class WallHouse
{
public:
    WallHouse()
    {
        engine3D::IModelBooleanRegistry::install(&booleans);
        meshManager.addFileHandler(&models);
        application.setArchitectureSiteManager(&sites);
        application.setEditionModeState(core::eEditionModeState3D);

        application.beginCommandGroup("WallFacesRebuild::rooms", false);
        arch::Storey& storey = *site->architecture()->currentStorey();
        arch_test::PlanBuilder builder(storey);
        std::vector<arch::NodeList*> lists;
        for (int room = 0; room < kRoomCount; ++room)
        {
            const float x = float(room % kRoomsPerRow) * (kRoomSize + 1.0f);
            const float y = float(room / kRoomsPerRow) * (kRoomSize + 1.0f);
            lists.push_back(builder.draw(
                {{{x, y}, {x + kRoomSize, y}, {x + kRoomSize, y + kRoomSize}, {x, y + kRoomSize}}, true, 2.5f, 0.2f,
                 0.0f}));
        }
        // One window in the middle of the first wall of every room, a second
        // one in the third wall of the first rooms.
        for (int window = 0; window < kWindowCount; ++window)
        {
            arch::NodeList* list = lists[size_t(window % kRoomCount)];
            arch::Node* node = list->firstNode();
            if (window >= kRoomCount)
                node = node->nextNode()->nextNode();
            arch::ObjectSnapshot snapshot;
            snapshot.typeName = "window";
            snapshot.constraintType = arch::ConstraintTypeWall;
            arch::Object* object = site->currentStoreyNode()->createObject(snapshot, false);
            math::Transform3 relative;
            relative.position = V3(-0.5f * kRoomSize, 0.0f, 1.0f);
            std::vector<arch::ObjectConstraint2> records;
            records.emplace_back(node, "eNodeAnchorSideLeft_center", relative);
            object->setConstraints2WithoutCommand(records);
            object->transform();
        }
        application.endCommandGroup();

        for (core::WallEntity* entity : site->currentStoreyNode()->wallEntities())
        {
            entity->updateApplicationEditionModeState(core::eEditionModeState3D, 0.0f, 0);
            walls.push_back(entity);
        }
    }
    ~WallHouse()
    {
        walls.clear();
        site.reset();
        application.setArchitectureSiteManager(nullptr);
        engine3D::IModelBooleanRegistry::install(nullptr);
    }

    // The walls whose long sides lost a window's area (their mesh is smaller
    // than their contour), the face vertices and the objects set in walls.
    void measure(int& opened, size_t& vertices, size_t& booleans) const
    {
        opened = 0;
        booleans = 0;
        vertices = 0;
        std::vector<std::vector<V3>> rings;
        for (core::WallEntity* entity : walls)
        {
            booleans += entity->wall()->getBooleanObjects().size();
            rings.clear();
            entity->wall()->computeWallFaceContour(arch::eWallSideLeft, false, rings);
            float contour = 0.0f;
            for (const std::vector<V3>& ring : rings)
            {
                V3 sum(0.0f);
                for (size_t i = 0; i < ring.size(); ++i)
                    sum += ring[i].cross(ring[(i + 1) % ring.size()]);
                contour += 0.5f * sum.length();
            }
            if (entity->faceArea(arch::eWallSideLeft) < contour - 0.5f)
                ++opened;
            for (int face = 0; face < core::WallEntity::kFaceCount; ++face)
                if (const engine3D::VertexData* data = entity->face(face)->vertexData(0))
                    vertices += data->getVertexCount();
        }
    }

    benchsupport::BenchmarkHome home;
    WindowModels models;
    core::ObjectBooleanManager booleans;
    engine3D::MeshManager meshManager;
    core::Application application;
    std::unique_ptr<core::ArchitectureSite> site = std::make_unique<core::ArchitectureSite>(nullptr);
    entitytest::OneSiteManager sites{*site};
    std::vector<core::WallEntity*> walls;
};

void WallFacesRebuildHouse(benchmark::State& state)
{
    if (!benchsupport::softwareContext())
        return state.SkipWithError("no GL context for the models' meshes");
    WallHouse house;
    if (!house.home.ok)
        return state.SkipWithError("no temporary home");
    for (auto _ : state)
    {
        for (core::WallEntity* entity : house.walls)
            benchmark::DoNotOptimize(entity->wallFacesDirtyBinding());
    }
    int opened = 0;
    size_t vertices = 0;
    size_t booleans = 0;
    house.measure(opened, vertices, booleans);
    state.counters["boolean objects"] = double(booleans);
    state.counters["walls"] = double(house.walls.size());
    state.counters["walls with windows"] = double(opened);
    state.counters["face vertices"] = double(vertices);
}
BENCHMARK(WallFacesRebuildHouse)->Unit(benchmark::kMillisecond);
} // namespace
