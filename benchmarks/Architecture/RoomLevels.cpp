// Raising and lowering the ground-floor walls of a tower of 10 stacked rooms
// (8 x 8 m, 2.5 m walls, 0.25 m slabs, corners shared from floor to floor):
// every level above moves with the walls, in one command group per change.
// One iteration is one change, alternately up to 3.0 m and back to 2.5 m.
#include "Architecture/Architecture.h"
#include "Architecture/Node.h"
#include "Architecture/NodeAnchor.h"
#include "Architecture/NodeList.h"
#include "Architecture/NodeSnapshot.h"
#include "Architecture/Room.h"
#include "Architecture/RoomSnapshot.h"
#include "Architecture/Storey.h"
#include "Architecture/Wall.h"
#include "Utilities/UndoCommandGroup.h"
#include "Utilities/UndoStack.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
constexpr int LEVELS = 10;
constexpr float SIZE = 8.0f;
constexpr float HEIGHT = 2.5f;
constexpr float SLAB = 0.25f;

struct Tower
{
    Tower() : architecture(9), storey(*architecture.createStorey()) { architecture.createDefaultEnvironment(); }
    // The body runs before any member is destroyed, so the storey is cleared while the undo stack
    // still exists; the stack then goes before the architecture, in reverse order of declaration.
    ~Tower() { architecture.clearCurrentStorey(); }

    void open()
    {
        group = new utilities::UndoCommandGroup();
        // The group is pushed while still empty, so the redo that push runs finds no commands in
        // it to repeat.
        stack.push(group);
        architecture.setCurrentCommandGroup(group);
    }
    void close() { architecture.setCurrentCommandGroup(nullptr); }

    // Builds one closed square room at the given altitude. Each call reads and rewrites
    // controlPoints, so a level shares its corners with the level built before it.
    arch::Room* level(float altitude)
    {
        const math::Vector2<float> corners[] = {{0, 0}, {SIZE, 0}, {SIZE, SIZE}, {0, SIZE}};
        arch::NodeList* list = storey.createNodeList();
        list->setAltitude(altitude);
        for (int i = 0; i < 4; ++i)
        {
            arch::NodeSnapshot snapshot;
            snapshot.position = corners[i];
            snapshot.flags = arch::eNodeFlagCustomized;
            snapshot.controlPointId = controlPoints[i];
            arch::Node* node = storey.createNode(snapshot);
            // The id read back after the node's creation goes into the snapshot of the same corner
            // one level up.
            controlPoints[i] = snapshot.controlPointId;
            for (arch::ENodeAnchor anchor : {arch::eNodeAnchorPrev, arch::eNodeAnchorNext})
            {
                node->anchor(anchor)->setHeight(HEIGHT);
                node->anchor(anchor)->setThickness(0.2f);
            }
            list->appendNode(node);
        }
        list->close();
        arch::RoomSnapshot snapshot;
        snapshot.contourId = list->getId();
        return storey.createRoom(snapshot);
    }

    arch::Architecture architecture;
    arch::Storey& storey;
    utilities::UndoStack stack;
    utilities::UndoCommandGroup* group = nullptr;
    arch::Id controlPoints[4];
};

void raiseGroundFloorWalls(benchmark::State& state)
{
    Tower tower;
    tower.open();
    arch::Room* ground = tower.level(0.0f);
    std::vector<arch::Room*> rooms{ground};
    // Each level starts one wall and one slab above the last: level 1 at 2.75, level 9 at 24.75.
    for (int i = 1; i < LEVELS; ++i)
        rooms.push_back(tower.level(static_cast<float>(i) * (HEIGHT + SLAB)));
    tower.close();
    // Generate the chunks before timing.
    for (arch::Wall* wall : tower.storey.walls())
        benchmark::DoNotOptimize(wall->getGeometry().outer.size());

    // The walls start at 2.5, so the first change has to raise them; from then on each iteration
    // changes the height again.
    bool up = true;
    for (auto _ : state)
    {
        // Every iteration pushes a new group. Once the stack holds 250, each push also deletes the
        // oldest group, and that is part of the measured time.
        tower.open();
        ground->setWallHeightWithLevelsAbove(up ? HEIGHT + 0.5f : HEIGHT);
        tower.close();
        up = !up;
    }
    // With the levels following the walls, this depends on the parity of the iteration count:
    // 24.75 after an even number, 25.25 after an odd one.
    state.counters["topAltitude"] = rooms.back()->contour()->altitude();
    // Counts the last change alone; its group is still alive because the stack trims from the
    // oldest end.
    state.counters["commands"] = static_cast<double>(tower.group->commands().size());
}
} // namespace

BENCHMARK(raiseGroundFloorWalls)->Unit(benchmark::kMillisecond);
