// The print exporter's room sets on a started application (recording GL
// table, empty site): the analysis of generated plans of 50, 200 and 500
// rooms, 2 m cells 25 to a row sharing their walls; and the printed-entity
// queries asked for every wall, object and room after one exclusion toggle,
// over 100 rooms with interior walls (529 wall entities) and 10 objects each.

#include "BenchmarkSite.h"
#include "GuiBenchmarkMain.h"
#include "PlanBuilder.h"

#include "Architecture/NodeList.h"
#include "Architecture/Object.h"
#include "Architecture/ObjectConstraint.h"
#include "Architecture/ObjectSnapshot.h"
#include "Architecture/Room.h"
#include "Architecture/RoomSnapshot.h"
#include "Architecture/Storey.h"
#include "Core/Entities/ElementEntity.h"
#include "Core/Entities/StoreyNode.h"
#include "Core/Entities/WallEntity.h"
#include "Core/Print/PrintableObjExporter.h"
#include "Platform/DesktopSession.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <set>
#include <vector>

namespace
{
using V2 = math::Vector2<float>;

// Builds the benchmark plan on the started application once in its constructor and keeps one
// exporter for it, so the benchmarks below time only calls on that exporter. Both the plan and the
// exporter live as long as this object.
class PrintPlan : public benchsupport::BenchmarkSite
{
public:
    // rooms cells; with `furnished`, three interior walls and ten objects each.
    PrintPlan(int rooms, bool furnished)
    {
        // Both pointers are dereferenced unchecked, so the base class must have left a site with a
        // current storey before this body runs.
        arch::Storey& storey = *site->currentStoreyNode()->storey();
        arch_test::PlanBuilder builder(storey);
        // Neighbouring cells repeat the same corner coordinates: cell 0's right edge and cell 1's
        // left edge both run along x = 2 from y = 0 to 2. Sharing the points makes that one wall,
        // so 25 x 4 cells give 125 + 104 = 229 walls instead of 400.
        builder.shareControlPoints = true;
        application->beginCommandGroup("PrintRoomSets::build", false);
        for (int index = 0; index < rooms; ++index)
        {
            // The index fills rows of 25: index 27 is column 2 of row 1, so its corner lies at (4,
            // 2).
            const float x = 2.0f * float(index % 25);
            const float y = 2.0f * float(index / 25);
            arch::NodeList* contour =
                builder.draw({{V2(x, y), V2(x + 2.0f, y), V2(x + 2.0f, y + 2.0f), V2(x, y + 2.0f)}, true});
            arch::RoomSnapshot snapshot;
            snapshot.contourId = contour->getId();
            storey.createRoom(snapshot);
            if (!furnished)
                continue;
            // The three interior walls end inside the cell and touch neither its contour nor each
            // other, so they split no room. With 100 rooms they add 300 walls to the 229 of the
            // contours.
            builder.draw({{V2(x + 0.5f, y + 0.4f), V2(x + 1.5f, y + 0.4f)}});
            builder.draw({{V2(x + 0.5f, y + 1.6f), V2(x + 1.5f, y + 1.6f)}});
            builder.draw({{V2(x + 1.8f, y + 0.6f), V2(x + 1.8f, y + 1.4f)}});
            for (int object = 0; object < 10; ++object)
            {
                arch::ObjectSnapshot item;
                item.localBox.minimum = math::Vector3<float>(-0.05f, -0.05f, 0.0f);
                item.localBox.maximum = math::Vector3<float>(0.05f, 0.05f, 0.5f);
                // Centres run from x + 0.2 to x + 1.55 in steps of 0.15; with boxes 0.1 wide,
                // neighbours stay 0.05 apart, and the row passes between the walls at y + 0.4 and
                // y + 1.6.
                item.transform.position = math::Vector3<float>(x + 0.2f + 0.15f * float(object), y + 1.0f, 0.0f);
                item.constraintType = arch::ConstraintTypeWallCollision;
                arch::Object* made = storey.createObjectWithoutCommand(item);
                arch::ObjectConstraint constraint;
                constraint.nodeList = contour;
                made->setConstraintWithoutCommand(constraint);
            }
        }
        application->endCommandGroup();
        application->update(0.016f);
        exporter = std::make_unique<engine3D::PrintableObjExporter>();
    }
    ~PrintPlan()
    {
        // Members are destroyed only after this body has run, so without the explicit reset the
        // exporter would outlive the application whose plan it was used on.
        exporter.reset();
        application->shutdown();
        application.reset();
    }

    std::unique_ptr<engine3D::PrintableObjExporter> exporter;
};

void ComputeRoomSets(benchmark::State& state)
{
    PrintPlan plan(int(state.range(0)), false);
    for (auto _ : state)
        plan.exporter->computeRoomSets(0.0f, 0.0f);
    state.counters["rooms"] = double(plan.exporter->roomCount());
    state.counters["sets"] = double(plan.exporter->roomSets().size());
}
BENCHMARK(ComputeRoomSets)->Arg(50)->Arg(200)->Arg(500)->Unit(benchmark::kMillisecond);

void PrintedQueriesAfterToggle(benchmark::State& state)
{
    // The benchmark library may call this function several times to settle the iteration count;
    // each call builds its own plan, outside the timed loop.
    PrintPlan plan(100, true);
    engine3D::PrintableObjExporter& exporter = *plan.exporter;
    exporter.computeRoomSets(0.0f, 0.0f);
    for (auto& set : exporter.roomSets())
        exporter.updateRoomSetFit(set);
    exporter.updateAllRoomSetsBounds();
    // A wall between two rooms can turn up in the lists of both, so a set keeps each wall once.
    std::set<const core::WallEntity*> walls;
    std::vector<const core::ObjectEntity*> objects;
    std::vector<const core::RoomEntity*> rooms;
    for (const auto& set : exporter.roomSets())
        for (const auto& room : set.mRooms)
        {
            rooms.push_back(room.mEntity);
            for (const auto* list : {&room.mWalls, &room.mSharedWalls})
                for (const auto& wall : *list)
                    walls.insert(wall.mEntity);
            for (const auto* list : {&room.mObjects, &room.mSharedObjects})
                for (const auto& object : *list)
                    objects.push_back(object.mEntity);
        }
    int printed = 0;
    bool excluded = false;
    for (auto _ : state)
    {
        // Room 0 alternates between excluded and included, starting with an exclusion, so every
        // iteration makes one real change before the queries.
        if (excluded)
            exporter.includeRoom(0);
        else
            exporter.excludeRoom(0);
        excluded = !excluded;
        for (const core::WallEntity* wall : walls)
            printed += exporter.isWallInRoomSets(wall) + exporter.isWallPrinted(wall);
        for (const core::ObjectEntity* object : objects)
            printed += exporter.isObjectPrinted(object);
        for (const core::RoomEntity* room : rooms)
            printed += exporter.isRoomPrinted(room) + exporter.isRoomInPrintSelection(room);
    }
    // The answers are summed and the sum handed over here so that the compiler cannot drop the
    // queries as unused.
    benchmark::DoNotOptimize(printed);
    state.counters["rooms"] = double(rooms.size());
    state.counters["walls"] = double(walls.size());
    state.counters["objects"] = double(objects.size());
}
BENCHMARK(PrintedQueriesAfterToggle)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    // The callback has nothing to release: each plan is a local of its benchmark function and is
    // gone when that returns.
    return benchsupport::runInGuiApplication(argc, argv, [] {});
}
