// One wall 40 m long carrying 200 windows and 50 shelves, each shelf holding
// a vase: the wall is moved sideways, then every object's world transform
// is read again (the windows and shelves follow the wall's surfaces, the
// vases follow their shelves). The counter "objects" is the number of
// transforms read per move.
#include "BenchmarkModel.h"

#include "Architecture/ConstraintSurface.h"
#include "Architecture/ControlPoint.h"
#include "Architecture/Object.h"
#include "Architecture/ObjectSnapshot.h"
#include "Math/Plane.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

using V3 = math::Vector3<float>;

namespace
{
math::Transform3 at(float x, float y, float z)
{
    return math::Transform3(V3(x, y, z), math::Quaternion::IDENTITY, V3(1, 1, 1));
}

// A shelf offering its box's top face, "Top_sideOut", to what stands on it.
class Shelf : public arch::Object
{
public:
    Shelf(arch::Storey& storey, arch::Id id)
        : arch::Object(math::Transform3(), math::AABB3(V3(-0.3f, 0.0f, 0.0f), V3(0.3f, 0.3f, 0.05f)),
                       arch::ConstraintTypeWallAttached, &storey, id, "shelf")
    {
    }
    void getConstraintSurfaces(std::vector<arch::ConstraintSurface>& out) const override
    {
        const math::AABB3 box = computeWorldAABB();
        const float z = box.maximum.z;
        arch::ConstraintSurface top;
        top.element = const_cast<Shelf*>(this);
        top.id = "Top_sideOut";
        top.center = V3((box.minimum.x + box.maximum.x) / 2, (box.minimum.y + box.maximum.y) / 2, z);
        top.plane = math::Plane(V3(0, 0, 1), -z);
        math::Polygon3 polygon;
        polygon.outer = {V3(box.minimum.x, box.minimum.y, z), V3(box.maximum.x, box.minimum.y, z),
                         V3(box.maximum.x, box.maximum.y, z), V3(box.minimum.x, box.maximum.y, z)};
        top.polygons.push_back(polygon);
        out.push_back(top);
    }
    void getConstraintSurfacesNamed(const std::string& name, std::vector<arch::ConstraintSurface>& out) const override
    {
        if (name == "Top_sideOut")
            getConstraintSurfaces(out);
    }
};

struct WallWithObjects : arch_benchmark::BenchmarkModel
{
    WallWithObjects()
    {
        open();
        arch::NodeList* list = draw({{-20.0f, 0.0f}, {20.0f, 0.0f}}, false);
        close();
        arch::Node* node = list->firstNode();
        for (int i = 0; i < 200; ++i)
        {
            arch::Object* window = create(arch::ConstraintTypeWall, "window");
            attach(window, node, "eNodeAnchorSideLeft_center", at(0.1f + 0.2f * static_cast<float>(i), 0.0f, 1.0f));
        }
        for (int i = 0; i < 50; ++i)
        {
            arch::Object* shelf = new Shelf(storey, arch::Id(900000u + static_cast<uint32_t>(i)));
            attach(shelf, node, "eNodeAnchorSideRight_side", at(0.4f + 0.8f * static_cast<float>(i), 0.0f, 1.5f));
            attach(create(arch::ConstraintTypeWallCollision, "vase"), shelf, "Top_sideOut", at(0.0f, 0.1f, 0.0f));
        }
    }
    ~WallWithObjects()
    {
        while (!storey.objects().empty())
            storey.destroyObjectWithoutCommand(storey.objects().back());
    }
    arch::Object* create(arch::EConstraintType type, const char* name)
    {
        arch::ObjectSnapshot snapshot;
        snapshot.typeName = name;
        snapshot.constraintType = type;
        snapshot.localBox = math::AABB3(V3(-0.05f, -0.05f, 0.0f), V3(0.05f, 0.05f, 0.3f));
        if (type == arch::ConstraintTypeWall)
            snapshot.localBox = math::AABB3(V3(-0.08f, -0.1f, 0.0f), V3(0.08f, 0.1f, 1.0f));
        return storey.createObjectWithoutCommand(snapshot);
    }
    static void attach(arch::Object* object, arch::Element* element, const char* surface,
                       const math::Transform3& relative)
    {
        object->setConstraints2WithoutCommand({arch::ObjectConstraint2(element, surface, relative)});
    }
    // Moves both ends of the wall to y = 0 and y = 0.5 in turn.
    void moveWall()
    {
        moved = !moved;
        const float y = moved ? 0.5f : 0.0f;
        open();
        for (const auto& entry : storey.controlPoints())
        {
            const V3& p = entry.second->position();
            entry.second->setPosition({p.x, y});
        }
        close();
    }
    // Reads every transform; the sum of their y keeps the reads alive.
    float readTransforms() const
    {
        float sum = 0.0f;
        for (const arch::Object* object : storey.objects())
            sum += object->transform().position.y;
        return sum;
    }

    bool moved = false;
};

void BM_MoveWallWithObjects(benchmark::State& state)
{
    WallWithObjects model;
    model.readTransforms();
    for (auto _ : state)
    {
        model.moveWall();
        benchmark::DoNotOptimize(model.readTransforms());
    }
    // Every object followed the wall: the windows and shelves stand on it,
    // the vases on the shelves beyond it.
    const float wallY = model.moved ? 0.5f : 0.0f;
    for (const arch::Object* object : model.storey.objects())
        if (std::fabs(object->transform().position.y - wallY) > 0.5f)
        {
            state.SkipWithError(("an object did not follow the wall: " + object->typeName()).c_str());
            break;
        }
    state.counters["objects"] = static_cast<double>(model.storey.objects().size());
}
BENCHMARK(BM_MoveWallWithObjects)->Unit(benchmark::kMillisecond);
} // namespace
