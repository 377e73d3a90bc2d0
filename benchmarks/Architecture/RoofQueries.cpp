// Two reads that scan the roofs of a storey.
//
// ClippedTopUnderRoofs: the top face of a room of 200 corners (a circle of
// radius 10) under three roofs, read again after one roof moved: the
// colliding roofs, the triangulation and the hand-over to the clipper (a
// clipper that keeps everything, so the figure is the model's own share).
//
// GableBindingsAgainstRoofs: 5,000 segments (1,250 squares of 4 m, no
// rooms) and 1,000 objects of which 100 are roofs spanning the walls' top;
// one iteration moves a roof and reads every segment's gable top again.
#include "BenchmarkModel.h"

#include "Architecture/Object.h"
#include "Architecture/ObjectSnapshot.h"
#include "Architecture/RoofClipper.h"
#include "Architecture/Room.h"
#include "Architecture/RoomSnapshot.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
class KeepingClipper : public arch::RoofClipper
{
public:
    void clipTriangles(const std::vector<arch::Object*>&, const math::AABB3&,
                       std::vector<math::Vector3<float>>&) const override
    {
    }
};

arch::Object* placeObject(arch::Storey& storey, arch::EConstraintType type, const math::Vector3<float>& at,
                          const math::AABB3& box)
{
    arch::ObjectSnapshot snapshot;
    snapshot.typeName = type == arch::ConstraintTypeRoof ? "roof" : "chair";
    snapshot.constraintType = type;
    snapshot.localBox = box;
    snapshot.transform = math::Transform3(at, math::Quaternion::IDENTITY, math::Vector3<float>(1, 1, 1));
    return storey.createObjectWithoutCommand(snapshot);
}

math::Transform3 movedTo(const math::Vector3<float>& at)
{
    return math::Transform3(at, math::Quaternion::IDENTITY, math::Vector3<float>(1, 1, 1));
}

void ClippedTopUnderRoofs(benchmark::State& state)
{
    arch_benchmark::BenchmarkModel model;
    KeepingClipper clipper;
    model.architecture.setRoofClipper(&clipper);
    std::vector<math::Vector2<float>> corners;
    const int count = 200;
    for (int i = 0; i < count; ++i)
    {
        const double angle = 2.0 * M_PI * i / count;
        corners.emplace_back(static_cast<float>(10.0 * std::cos(angle)), static_cast<float>(10.0 * std::sin(angle)));
    }
    model.open();
    arch::NodeList* contour = model.draw(corners, true);
    arch::RoomSnapshot snapshot;
    snapshot.contourId = contour->getId();
    arch::Room* room = model.storey.createRoom(snapshot);
    model.close();
    const float top = room->getTopSlabTopAltitude();
    const math::AABB3 roofBox(math::Vector3<float>(-5, -5, 0), math::Vector3<float>(5, 5, 3));
    arch::Object* moving = placeObject(model.storey, arch::ConstraintTypeRoof, {-5, 0, top}, roofBox);
    placeObject(model.storey, arch::ConstraintTypeRoof, {5, 0, top}, roofBox);
    placeObject(model.storey, arch::ConstraintTypeRoof, {0, 5, top}, roofBox);
    bool flip = false;
    size_t triangles = 0;
    for (auto _ : state)
    {
        flip = !flip;
        moving->setTransformValue(movedTo({flip ? -5.0f : -5.5f, 0.0f, top}));
        triangles = room->getClippedTopSlabTop().size();
        benchmark::DoNotOptimize(triangles);
    }
    state.counters["triangles"] = static_cast<double>(triangles);
    model.architecture.setRoofClipper(nullptr);
    while (!model.storey.objects().empty())
        model.storey.destroyObjectWithoutCommand(model.storey.objects().back());
}
BENCHMARK(ClippedTopUnderRoofs)->Unit(benchmark::kMicrosecond);

void GableBindingsAgainstRoofs(benchmark::State& state)
{
    arch_benchmark::BenchmarkModel model;
    std::vector<arch::Node*> segments;
    model.open();
    for (int row = 0; row < 25; ++row)
    {
        for (int column = 0; column < 50; ++column)
        {
            const float x = 6.0f * column;
            const float y = 6.0f * row;
            arch::NodeList* list = model.draw({{x, y}, {x + 4, y}, {x + 4, y + 4}, {x, y + 4}}, true);
            std::vector<arch::Node*> nodes;
            list->nodes(nodes);
            segments.insert(segments.end(), nodes.begin(), nodes.end());
        }
    }
    model.close();
    // Objects spread over the plan, one in ten a roof over a wall's top.
    std::vector<arch::Object*> roofs;
    for (int i = 0; i < 1000; ++i)
    {
        const float x = 6.0f * static_cast<float>(i % 50) + 2.0f;
        const float y = 6.0f * static_cast<float>((i / 50) % 25);
        if (i % 10 == 0)
            roofs.push_back(placeObject(model.storey, arch::ConstraintTypeRoof, {x, y, 2.0f},
                                        math::AABB3({-1, -1, 0}, {1, 1, 1.5f})));
        else
            placeObject(model.storey, arch::ConstraintTypeWallCollision, {x, y + 2.0f, 0.0f},
                        math::AABB3({-0.3f, -0.3f, 0}, {0.3f, 0.3f, 1}));
    }
    bool flip = false;
    for (auto _ : state)
    {
        flip = !flip;
        roofs[0]->setTransformValue(movedTo({flip ? 2.0f : 2.5f, 0.0f, 2.0f}));
        float highest = 0.0f;
        for (arch::Node* node : segments)
            highest = std::max(highest, node->topAltitudeWithSlabAndGableToNextNode());
        benchmark::DoNotOptimize(highest);
    }
    state.counters["segments"] = static_cast<double>(segments.size());
    while (!model.storey.objects().empty())
        model.storey.destroyObjectWithoutCommand(model.storey.objects().back());
}
BENCHMARK(GableBindingsAgainstRoofs)->Unit(benchmark::kMillisecond);
} // namespace
