// The automatic room in the tests' generated house (rooms of 4 m on a grid
// 5 m apart, a door and a window hung in each, furniture spread over the
// rooms), with the merge solver, each call in an undo group of its own that
// is undone before the next (the undo is not timed).
//
// AutomaticRoom/<rooms>: a room made on a free list of four walls drawn
// beside the house, from the list's control points.
// RoomSplit/<rooms>: a room made on a free wall drawn across the room in the
// middle of the house's middle row, from its south wall to its north wall,
// its ends on nodes of the room's contour as the merge of a drawn wall
// leaves them: it splits that room.

#include "FakeAutoRoomContext.h"
#include "HouseGenerator.h"

#include "Architecture/Architecture.h"
#include "Architecture/ControlPoint.h"
#include "Architecture/Node.h"
#include "Architecture/NodeList.h"
#include "Architecture/NodeSnapshot.h"
#include "Architecture/Room.h"
#include "Architecture/Object.h"
#include "Architecture/ObjectConstraint2.h"
#include "Architecture/OpeningWallReach.h"
#include "Architecture/Storey.h"
#include "Core/AutoRoomCreation/AutoRoomCreation.h"
#include "Core/Tools/MergeSolverService.h"
#include "Utilities/Log.h"
#include "Utilities/UndoCommandGroup.h"
#include "Utilities/UndoStack.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace
{
using V2 = math::Vector2<float>;

// The generated house, each door and window hung by one record on the wall
// it stands in, as a placed one is.
struct House
{
    explicit House(int rooms) : architecture(9), storey(*architecture.createStorey()), context(&storey)
    {
        architecture.setMergeService(&solver);
        inGroup([&]() {
            arch_test::HouseSize size;
            size.rooms = rooms;
            const arch_test::GeneratedHouse house = arch_test::HouseGenerator::build(storey, size, "model");
            for (arch::Object* opening : house.openings)
            {
                arch::Node* wall = arch::wallStoodIn(storey.nodes(), opening->localBox(), opening->transform());
                const std::vector<arch::ObjectConstraint2> records =
                    wall ? arch::centreRecords(wall, opening->localBox(), opening->transform())
                         : std::vector<arch::ObjectConstraint2>();
                if (!records.empty())
                    opening->setConstraints2({records.front()});
            }
            for (arch::Object* opening : house.openings)
                if (arch::heldByItsWall(*opening))
                    ++standing;
        });
    }
    ~House()
    {
        architecture.setMergeService(nullptr);
        architecture.clearCurrentStorey();
    }

    template <typename Edit>
    void inGroup(Edit edit)
    {
        auto* group = new utilities::UndoCommandGroup();
        stack.push(group);
        architecture.setCurrentCommandGroup(group);
        edit();
        architecture.setCurrentCommandGroup(nullptr);
    }

    // A node on the control point at the point (a new one when it is
    // invalid), its sides as the house's walls.
    arch::Node* wallNode(const V2& point, arch::Id controlPoint)
    {
        arch::NodeSnapshot snapshot;
        snapshot.position = point;
        snapshot.flags = arch::eNodeFlagCustomized;
        snapshot.controlPointId = controlPoint;
        arch::Node* node = storey.createNode(snapshot);
        for (arch::ENodeAnchor anchor : {arch::eNodeAnchorPrev, arch::eNodeAnchorNext})
        {
            node->anchor(anchor)->setHeight(arch_test::HouseGenerator::kHeight);
            node->anchor(anchor)->setThickness(arch_test::HouseGenerator::kThickness);
        }
        return node;
    }

    // An open list through the points, each point on the control point
    // given for it (a new one where the id is invalid, shared where the list
    // comes back to its first point); the ids of its control points.
    std::vector<arch::Id> drawFreeWalls(const std::vector<V2>& points, std::vector<arch::Id> on)
    {
        std::vector<arch::Id> ids;
        on.resize(points.size(), arch::Id::INVALID);
        inGroup([&]() {
            arch::NodeList* list = storey.createNodeList();
            for (size_t i = 0; i < points.size(); ++i)
            {
                const bool closing = i > 0 && points[i] == points[0];
                arch::Node* node = wallNode(points[i], closing ? ids.front() : on[i]);
                list->appendNode(node);
                if (!closing)
                    ids.push_back(node->controlPoint()->getId());
            }
        });
        return ids;
    }

    // Inserts a node at the point into the segment starting at the node, as
    // the merge of a drawn wall's end leaves one; its control point.
    arch::Id insertNode(arch::Node* start, const V2& point)
    {
        arch::Id id = arch::Id::INVALID;
        inGroup([&]() {
            arch::Node* node = wallNode(point, arch::Id::INVALID);
            start->nodeList()->addNodeAfter(node, start);
            id = node->controlPoint()->getId();
        });
        return id;
    }

    // Times the room creation from the control points, then undoes it.
    void timeRoom(benchmark::State& state, const std::vector<arch::Id>& ids)
    {
        size_t rooms = 0;
        for (auto _ : state)
        {
            auto* group = new utilities::UndoCommandGroup();
            stack.push(group);
            architecture.setCurrentCommandGroup(group);
            AutoRoomCreation::createRoomsFromControlPoints(ids, false, "", "", false, true);
            architecture.setCurrentCommandGroup(nullptr);
            state.PauseTiming();
            rooms = storey.rooms().size();
            stack.undo();
            state.ResumeTiming();
        }
        state.counters["rooms_after"] = double(rooms);
        state.counters["openings_standing"] = double(standing);
    }

    arch::Architecture architecture;
    arch::Storey& storey;
    core::MergeSolverService solver{architecture};
    core_test::FakeAutoRoomContext context;
    // Freed before the model: its commands refer to it.
    utilities::UndoStack stack;
    int standing = 0;
};

// The analytics event finds no platform object here: its ERROR is not the
// benchmark's.
struct QuietLog
{
    QuietLog()
    {
        utilities::setLogSink([](int32_t, const char*, int32_t, const std::string&) {});
    }
    ~QuietLog() { utilities::setLogSink(nullptr); }
};

void AutomaticRoom(benchmark::State& state)
{
    QuietLog quiet;
    House house(static_cast<int>(state.range(0)));
    const float x = float(arch_test::HouseGenerator::kColumns) * arch_test::HouseGenerator::kSpacing + 1.0f;
    const std::vector<arch::Id> ids = house.drawFreeWalls({{x, 0}, {x + 4, 0}, {x + 4, 4}, {x, 4}, {x, 0}}, {});
    house.timeRoom(state, ids);
}

void RoomSplit(benchmark::State& state)
{
    QuietLog quiet;
    const int rooms = static_cast<int>(state.range(0));
    House house(rooms);
    const int middle = rooms / 2 + arch_test::HouseGenerator::kColumns / 2;
    const V2 corner = arch_test::HouseGenerator::roomCorner(middle);
    const float side = arch_test::HouseGenerator::kSide;
    // West of the door, which stands in the middle of the south wall.
    const V2 south(corner.x + 1.0f, corner.y);
    const V2 north(corner.x + 1.0f, corner.y + side);
    arch::NodeList* contour = house.storey.rooms()[size_t(middle)]->contour();
    const arch::Id southPoint = house.insertNode(contour->nodeAt(corner, 0.001f), south);
    const arch::Id northPoint = house.insertNode(contour->nodeAt(corner + V2(side, side), 0.001f), north);
    const std::vector<arch::Id> ids = house.drawFreeWalls({south, north}, {southPoint, northPoint});
    house.timeRoom(state, ids);
}
} // namespace

BENCHMARK(AutomaticRoom)->Arg(50)->Arg(200)->ArgName("rooms")->Unit(benchmark::kMillisecond);
BENCHMARK(RoomSplit)->Arg(50)->Arg(200)->ArgName("rooms")->Unit(benchmark::kMillisecond);
