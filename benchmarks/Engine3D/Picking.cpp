/*
 * Times three picking operations: a ray through one pointer position, the collecting of depth
 * records around a touch, and the evaluation of such records. The first two take a scene from a
 * cache keyed by triangle count and step through a fixed list of pointer positions, so neither
 * set-up is timed. The third skips the scene and fills its depth grids by hand, which fixes how
 * many objects compete. Random values come from fixed seeds, and besides the time each benchmark
 * reports a count or rate that shows whether the picking results have changed.
 */
#include "Engine3D/AreaPickResult.h"
#include "Engine3D/Camera.h"
#include "Engine3D/PickLayer.h"
#include "Engine3D/Renderable.h"
#include "Engine3D/SceneNode.h"
#include "Engine3D/VertexData.h"
#include "Engine3D/VertexFormat.h"
#include "Math/Quaternion.h"
#include "Math/Transform3.h"

#include <benchmark/benchmark.h>

#include <cfloat>
#include <map>
#include <memory>
#include <random>
#include <vector>

namespace
{
using Vec = math::Vector3<float>;
constexpr int kWidth = 1280;
constexpr int kHeight = 720;
// A touch at 96 dpi: a radius of 22 pixels.
const engine3D::PickLayer::TouchSize kTouch = engine3D::PickLayer::touchSize(96.0, 1.0);

// Wall-like patches of 100 x 50 quads (10,000 triangles, 5,151 shared
// vertices each) scattered and turned in front of a camera at eye height,
// as many as make up the asked triangle count; all pickable.
struct PickScene
{
    explicit PickScene(int triangles)
    {
        // The camera is placed through its node, so the position is set on the node.
        node.attachObject(&camera);
        camera.setAspectRatio(float(kWidth) / float(kHeight));
        node.setPosition(Vec(0, 1.7f, 0));

        constexpr int columns = 100, rows = 50;
        std::vector<Vec> points;
        for (int row = 0; row <= rows; ++row)
        {
            // The patch is centred on its origin and spans -2 to 2 across and -1.5 to 1.5 upwards.
            for (int column = 0; column <= columns; ++column)
                points.emplace_back(float(column) * 0.04f - 2.0f, float(row) * 0.06f - 1.5f, 0.0f);
        }
        std::vector<uint16_t> indices;
        for (int row = 0; row < rows; ++row)
        {
            for (int column = 0; column < columns; ++column)
            {
                // A row has 101 vertices, so row 1, column 0 gives a = 101, b = 102, c = 202 and d
                // = 203. The largest index is 5,150, well within 16 bits. The two triangles share
                // the diagonal from a to d.
                const uint16_t a = uint16_t(row * (columns + 1) + column), b = uint16_t(a + 1);
                const uint16_t c = uint16_t(a + columns + 1), d = uint16_t(c + 1);
                indices.insert(indices.end(), {a, b, d, a, d, c});
            }
        }
        const uint32_t mask = 1u << engine3D::eVertexAttributePosition3D;
        auto data = std::make_unique<engine3D::VertexData>(mask, engine3D::kPrimitiveModeTriangles,
                                                           engine3D::kBufferUsageStaticDraw, false, false);
        // Positions alone: the interleaved array is the points themselves.
        static_assert(sizeof(Vec) == 3 * sizeof(float), "packed positions");
        data->setData(uint32_t(points.size()), points.data(), uint32_t(indices.size()), indices.data());
        mesh = std::move(data);

        std::mt19937 random(94);
        std::uniform_real_distribution<float> across(-8.0f, 8.0f), ahead(-20.0f, -2.0f), turn(-1.5f, 1.5f);
        // 200,000 triangles give 20 patches and 1,000,000 give 100. A remainder is dropped, and
        // fewer than 10,000 leave the scene empty.
        const int patches = triangles / (2 * columns * rows);
        for (int i = 0; i < patches; ++i)
        {
            auto renderable = std::make_unique<engine3D::Renderable>();
            // All patches share one mesh, so a larger scene adds renderables and matrices but no
            // vertices.
            renderable->setVertexData(mesh.get(), false);
            // With its centre at height 1.5 a patch reaches from 0 to 3, so the camera at 1.7
            // looks at it and not over it. Turning is about the vertical axis only.
            const math::Transform3 place(Vec(across(random), 1.5f, ahead(random)),
                                         math::Quaternion::fromAxisAngle(Vec(0, 1, 0), turn(random)),
                                         Vec(1, 1, 1));
            renderable->setMatrix(place.toMatrix());
            renderable->setPickable(true);
            // A turned patch can show its back to the camera; without culling it is not meant to
            // be one-sided.
            renderable->cullFaceEnabled = false;
            list.push(renderable.get());
            // The list keeps the plain pointer. Moving the owner into the vector, or the vector
            // growing, does not move the renderable itself, so that pointer stays valid.
            renderables.push_back(std::move(renderable));
        }
    }

    // Members are destroyed in reverse order: the list, then the renderables it points to, then
    // the mesh they share, then the camera and its node. Reordering them would change that.
    engine3D::SceneNode node{"camera"};
    engine3D::Camera camera;
    std::unique_ptr<engine3D::VertexData> mesh;
    std::vector<std::unique_ptr<engine3D::Renderable>> renderables;
    engine3D::RenderList<engine3D::Renderable> list;
};

PickScene& sceneOf(int triangles)
{
    static std::map<int, std::unique_ptr<PickScene>> scenes;
    // Looking up a new count inserts an empty pointer, which the test below then fills. Later
    // calls with the same count get the finished scene.
    std::unique_ptr<PickScene>& scene = scenes[triangles];
    if (!scene)
        scene = std::make_unique<PickScene>(triangles);
    return *scene;
}

// Pointer positions spread over the middle of the view.
std::vector<std::pair<int, int>> pointers()
{
    std::mt19937 random(7);
    // Keeps an eighth of the view free at each edge: x from 160 to 1,120 and y from 90 to 630,
    // both ends included.
    std::uniform_int_distribution<int> x(kWidth / 8, kWidth * 7 / 8), y(kHeight / 8, kHeight * 7 / 8);
    std::vector<std::pair<int, int>> result;
    for (int i = 0; i < 1000; ++i)
        result.emplace_back(x(random), y(random));
    return result;
}

void PickRay(benchmark::State& state)
{
    PickScene& scene = sceneOf(int(state.range(0)));
    const auto positions = pointers();
    const std::function<bool(engine3D::Renderable*)> accept = [](engine3D::Renderable*) { return true; };
    size_t next = 0, hits = 0;
    for (auto _ : state)
    {
        // Starts over after 1,000 positions. A shorter run sees only the first ones, so its
        // averages can differ a little from those of a longer run.
        const auto& p = positions[next++ % positions.size()];
        Vec point;
        engine3D::Renderable* hit = engine3D::PickLayer::pickRay(scene.list, scene.camera, p.first, p.second, kWidth,
                                                                 kHeight, accept, &point);
        hits += hit ? 1 : 0;
        benchmark::DoNotOptimize(hit);
    }
    state.counters["hit rate"] = double(hits) / double(state.iterations());
}
BENCHMARK(PickRay)->Arg(200000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void PickTriangles(benchmark::State& state)
{
    PickScene& scene = sceneOf(int(state.range(0)));
    const auto positions = pointers();
    size_t next = 0, records = 0;
    std::vector<engine3D::PickRecordList> output;
    for (auto _ : state)
    {
        const auto& p = positions[next++ % positions.size()];
        // Emptied each turn so that the first list read below belongs to the current touch and not
        // to an earlier one.
        output.clear();
        engine3D::PickLayer::pickTriangles(scene.list, scene.camera, p.first, p.second, kWidth, kHeight,
                                           kTouch.radius, nullptr, nullptr, &output);
        records += output[0].records.size();
        benchmark::DoNotOptimize(output.data());
    }
    state.counters["records per touch"] = double(records) / double(state.iterations());
}
BENCHMARK(PickTriangles)->Arg(200000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// 200 objects under the finger, each a block of the square at its own
// depth, spread over two depth groups.
void PickArea(benchmark::State& state)
{
    std::mt19937 random(200);
    std::uniform_int_distribution<int> corner(0, 50), extent(5, 40);
    std::uniform_real_distribution<float> depth(0.5f, 1.9f);
    std::vector<std::unique_ptr<engine3D::Renderable>> renderables;
    std::vector<engine3D::PickRecordList> lists(2);
    // The second list opens a new depth group; the first 180 objects go into the first list and
    // the last 20 into the second.
    lists[1].startsDepthGroup = true;
    std::map<engine3D::Renderable*, unsigned int> keys;
    for (int i = 0; i < 200; ++i)
    {
        renderables.push_back(std::make_unique<engine3D::Renderable>());
        // Keys run from 1 to 200, so each object has its own and none is zero.
        keys[renderables.back().get()] = unsigned(i + 1);
        engine3D::PickRecord record;
        record.renderable = renderables.back().get();
        // Cells outside the object's block keep the largest float, farther than any depth written
        // below.
        record.depth.fill(FLT_MAX);
        record.inverseGridProjection = math::Matrix4::IDENTITY;
        record.inverseView = math::Matrix4::IDENTITY;
        const int x0 = corner(random), y0 = corner(random), w = extent(random), h = extent(random);
        const float d = depth(random);
        // Blocks are cut off at the edge of the 61 x 61 grid: a corner at 50 with an extent of 40
        // fills only 50 to 60. Cells are stored row by row, so row 1, column 0 is cell 61. Depth
        // grows by 0.001 per column, which slants the block slightly.
        for (int row = y0; row < std::min(61, y0 + h); ++row)
        {
            for (int column = x0; column < std::min(61, x0 + w); ++column)
                record.depth[size_t(row * 61 + column)] = d + 0.001f * float(column);
        }
        lists[i < 180 ? 0 : 1].records.push_back(record);
    }
    const std::function<unsigned int(engine3D::Renderable*)> key = [&keys](engine3D::Renderable* r) {
        // A renderable without an entry would be added here with key 0; the loop above has entered
        // all of them.
        return keys[r];
    };
    size_t found = 0;
    for (auto _ : state)
    {
        // Made anew each turn, so allocating and freeing the results is part of the measured time.
        std::vector<std::unique_ptr<engine3D::AreaPickResult>> results;
        engine3D::PickLayer::pickArea(lists, key, kTouch, &results);
        found = results.size();
        benchmark::DoNotOptimize(results.data());
    }
    state.counters["results"] = double(found);
}
BENCHMARK(PickArea)->Unit(benchmark::kMillisecond);
} // namespace
