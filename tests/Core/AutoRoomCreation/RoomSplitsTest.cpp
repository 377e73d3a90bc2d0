#include "RoomCreationPlan.h"

#include "ModelDump.h"
#include "ModelSession.h"

#include "Architecture/NodeAnchorSide.h"
#include "Architecture/Room.h"
#include "Architecture/RoomSnapshot.h"
#include "Architecture/Wall.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

using room_creation_test::Point;
using room_creation_test::RoomCreationPlan;
using room_creation_test::hasInvalidElements;

namespace
{
// Shoelace area of a ring, independent of the model's own polygon code.
double shoelace(const std::vector<Point>& ring)
{
    double twice = 0.0;
    for (size_t i = 0; i < ring.size(); ++i)
    {
        const Point& a = ring[i];
        const Point& b = ring[(i + 1) % ring.size()];
        twice += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
    }
    return std::abs(twice) / 2.0;
}

// The floor inside an axis-aligned rectangle of wall centre lines whose
// sides are the given thicknesses (each wall straddles its centre line).
struct Cell
{
    float left;
    float right;
    float bottom;
    float top;
    float leftThickness = 0.2f;
    float rightThickness = 0.2f;
    float bottomThickness = 0.2f;
    float topThickness = 0.2f;

    double floorArea() const
    {
        const float x0 = left + leftThickness / 2;
        const float x1 = right - rightThickness / 2;
        const float y0 = bottom + bottomThickness / 2;
        const float y1 = top - topThickness / 2;
        return shoelace({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
    }
    bool contains(const Point& point) const
    {
        return left < point.x && point.x < right && bottom < point.y && point.y < top;
    }
};

std::vector<Point> contourPoints(const arch::Room& room)
{
    std::vector<arch::Node*> nodes;
    room.contour()->nodes(nodes);
    std::vector<Point> points;
    for (const arch::Node* node : nodes)
        points.push_back(node->position());
    return points;
}

const arch::Room* roomOver(const arch::Storey& storey, const Cell& cell)
{
    for (const arch::Room* room : storey.rooms())
        if (cell.contains(room->getContourCentroid()))
            return room;
    return nullptr;
}

// Every room's area is the one of its own cell (the model's area matching
// the test's own), its contour spans its cell and the storey's indoor area
// is their sum.
void expectRoomsAre(const arch::Storey& storey, const std::vector<Cell>& cells)
{
    ASSERT_EQ(cells.size(), storey.rooms().size());
    double total = 0.0;
    for (const Cell& cell : cells)
    {
        SCOPED_TRACE("cell from x = " + std::to_string(cell.left) + " to " + std::to_string(cell.right));
        const arch::Room* room = roomOver(storey, cell);
        ASSERT_NE(nullptr, room);
        const std::vector<Point> outline = contourPoints(*room);
        for (const Point& point : outline)
        {
            EXPECT_TRUE(point.x >= cell.left - 0.001f && point.x <= cell.right + 0.001f) << point.x;
            EXPECT_TRUE(point.y >= cell.bottom - 0.001f && point.y <= cell.top + 0.001f) << point.y;
        }
        EXPECT_NEAR(shoelace(outline), (cell.right - cell.left) * (cell.top - cell.bottom), 1e-3);
        EXPECT_NEAR(cell.floorArea(), room->getIndoorAreaSize(), 2e-3);
        total += cell.floorArea();
    }
    EXPECT_NEAR(total, storey.indoorAreaSize(), 5e-3);
}

// The plan saved and opened again has the same rooms.
void expectReopenedRoomsAre(RoomCreationPlan& plan, const std::vector<Cell>& cells)
{
    proto::arch::Architecture message;
    plan.architecture.save(message);
    arch_test::ModelSession reopened;
    arch::Storey* storey = reopened.open(arch_test::deterministicBytes(message));
    ASSERT_NE(nullptr, storey);
    expectRoomsAre(*storey, cells);
}

// The centre lines of a rectangular house's outer walls; every wall, its
// dividers' too, is 0.2 thick.
struct House
{
    float left;
    float right;
    float bottom;
    float top;
};
const House kHouse{0, 10, 0, 6};

// The cells the dividers at the given x leave in the house, left to right.
std::vector<Cell> cellsOf(const House& house, std::vector<float> splits)
{
    std::sort(splits.begin(), splits.end());
    std::vector<Cell> cells;
    float left = house.left;
    for (float x : splits)
    {
        cells.push_back({left, x, house.bottom, house.top});
        left = x;
    }
    cells.push_back({left, house.right, house.bottom, house.top});
    return cells;
}

// After the last divider's room creation is undone, its two cells are one
// room again, the other cells keep their areas and the storey's area is the
// sum of its rooms'. The joined room's own area is left out: the divider
// stays as a free wall whose ends fill the notches its joints leave in the
// room's walls.
void expectUndoneSplit(const arch::Storey& storey, const House& house, const std::vector<float>& splits)
{
    ASSERT_EQ(splits.size(), storey.rooms().size());
    double total = 0.0;
    for (const arch::Room* room : storey.rooms())
        total += room->getIndoorAreaSize();
    EXPECT_NEAR(total, storey.indoorAreaSize(), 1e-3);
    const std::vector<float> left(splits.begin(), splits.end() - 1);
    for (const Cell& cell : cellsOf(house, left))
    {
        if (cell.left < splits.back() && splits.back() < cell.right)
            continue;
        SCOPED_TRACE("cell from x = " + std::to_string(cell.left) + " to " + std::to_string(cell.right));
        const arch::Room* room = roomOver(storey, cell);
        ASSERT_NE(nullptr, room);
        EXPECT_NEAR(cell.floorArea(), room->getIndoorAreaSize(), 2e-3);
    }
}

// A room on the house's outline whose contour already has nodes where the
// dividing walls will meet it (the merge of a drawn wall's ends puts them
// there).
arch::NodeList* drawHouse(RoomCreationPlan& plan, const House& house, const std::vector<float>& splits)
{
    std::vector<Point> ring{{house.left, house.bottom}};
    for (float x : splits)
        ring.push_back({x, house.bottom});
    ring.push_back({house.right, house.bottom});
    ring.push_back({house.right, house.top});
    for (auto it = splits.rbegin(); it != splits.rend(); ++it)
        ring.push_back({*it, house.top});
    ring.push_back({house.left, house.top});
    arch::NodeList* contour = plan.draw(ring, 2.7f, true);
    plan.begin();
    arch::RoomSnapshot snapshot;
    snapshot.contourId = contour->getId();
    snapshot.name = "House";
    plan.storey.createRoom(snapshot);
    plan.end();
    return contour;
}
arch::NodeList* drawHouse(RoomCreationPlan& plan, const std::vector<float>& splits)
{
    return drawHouse(plan, kHouse, splits);
}

// The tracer's two steps: the wall drawn, then the room its ends close.
arch::NodeList* drawDivider(RoomCreationPlan& plan, float x, const House& house = kHouse)
{
    return plan.wall({x, house.bottom}, {x, house.top});
}
void divide(RoomCreationPlan& plan, float x, const House& house = kHouse)
{
    plan.closeRing(RoomCreationPlan::controlPointIdsOf(*drawDivider(plan, x, house)));
}

struct SplitCase
{
    const char* name;
    House house;
    std::vector<float> splits;
};

// A room drawn along the screen's grid, 400 by 200 pixels at 51.2 pixels a
// metre: two 3.90625 m squares once divided in its middle, whose floors were
// read as 13.7363 and 14.1169 m2 (the right one kept its right wall's strip).
const House kDrawnRoom{-1.953125f, 5.859375f, 0.390625f, 4.296875f};

TEST(RoomSplits, EachSideOfADividingWallIsARoomOfItsOwnOutline)
{
    const std::vector<SplitCase> cases{
        {"one wall", kHouse, {4}},
        {"two walls", kHouse, {3, 7}},
        // Off the binary grid, two walls compute the divider's corners a
        // few float steps apart.
        {"one wall at 2.2", kHouse, {2.2f}},
        {"the drawn room in its middle", kDrawnRoom, {1.953125f}},
    };
    for (const SplitCase& split : cases)
    {
        SCOPED_TRACE(split.name);
        RoomCreationPlan plan;
        drawHouse(plan, split.house, split.splits);
        expectRoomsAre(plan.storey, cellsOf(split.house, {}));
        for (float x : split.splits)
            divide(plan, x, split.house);
        const std::vector<Cell> cells = cellsOf(split.house, split.splits);
        expectRoomsAre(plan.storey, cells);
        // The first room keeps its name on its side; the dividing walls
        // are no free walls any more.
        EXPECT_EQ(cells.size(), plan.storey.nodeLists().size());

        // Undoing the last split joins its two rooms again; redo splits.
        plan.stack.undo();
        expectUndoneSplit(plan.storey, split.house, split.splits);
        plan.stack.redo();
        expectRoomsAre(plan.storey, cells);
    }
}

// After a divider at x across the house (turned or not: roomOf finds the
// room over each side's cell): an empty text when there are two rooms, each
// side's area is the floor inside its walls' faces and the storey's is their
// sum; else a line naming the divider and the areas read.
std::string dividedAreasFault(const arch::Storey& storey, float x,
                              const std::function<const arch::Room*(const Cell&)>& roomOf)
{
    std::string areas;
    bool right = storey.rooms().size() == 2;
    double total = 0.0;
    for (const Cell& cell : cellsOf(kHouse, {x}))
    {
        const arch::Room* room = roomOf(cell);
        const double area = room ? room->getIndoorAreaSize() : 0.0;
        right = right && std::abs(area - cell.floorArea()) <= 0.005;
        areas += " " + std::to_string(area);
        total += cell.floorArea();
    }
    right = right && std::abs(storey.indoorAreaSize() - total) <= 0.005;
    if (right)
        return "";
    return "\n  x = " + std::to_string(x) + ":" + areas + ", storey " + std::to_string(storey.indoorAreaSize());
}

// A divider every centimetre across the house: each side's area is the
// floor inside its walls' faces, and the storey's is their sum.
TEST(RoomSplits, EveryDividerAcrossTheHouseLeavesTwoFloorsOfTheirOwnAreas)
{
    std::string wrong;
    int wrongCount = 0;
    const int kFirst = 50;
    const int kLast = 950;
    for (int centimetres = kFirst; centimetres < kLast; ++centimetres)
    {
        const float x = static_cast<float>(centimetres / 100.0);
        RoomCreationPlan plan;
        drawHouse(plan, {x});
        divide(plan, x);
        const std::string fault =
            dividedAreasFault(plan.storey, x, [&plan](const Cell& cell) { return roomOver(plan.storey, cell); });
        if (!fault.empty())
        {
            ++wrongCount;
            wrong += fault;
        }
    }
    EXPECT_EQ(0, wrongCount) << "of " << (kLast - kFirst) << " dividers:" << wrong;
}

TEST(RoomSplits, ASingleUndoGivesBackTheWholeRoom)
{
    RoomCreationPlan plan;
    drawHouse(plan, {4});
    arch::NodeList* wall = drawDivider(plan, 4);
    const std::string drawn = arch_test::dumpModel(plan.storey);
    plan.closeRing(RoomCreationPlan::controlPointIdsOf(*wall));
    ASSERT_EQ(2u, plan.storey.rooms().size());
    plan.stack.undo();
    EXPECT_EQ(drawn, arch_test::dumpModel(plan.storey));
    ASSERT_EQ(1u, plan.storey.rooms().size());
    EXPECT_EQ("House", plan.storey.rooms().front()->name());
    EXPECT_NEAR(60.0, shoelace(contourPoints(*plan.storey.rooms().front())), 1e-3);
}

TEST(RoomSplits, ThickeningOneSideOfASplitChangesOnlyThatRoomAndSurvivesSaveAndReopen)
{
    RoomCreationPlan plan;
    drawHouse(plan, {4});
    divide(plan, 4);
    // The left room's top wall becomes 0.4 thick.
    const arch::Room* left = roomOver(plan.storey, {0, 4, 0, 6});
    ASSERT_NE(nullptr, left);
    plan.begin();
    arch::Node* corner = left->contour()->nodeAt({0, 6}, 0.001f);
    arch::Node* junction = left->contour()->nodeAt({4, 6}, 0.001f);
    ASSERT_TRUE(corner && junction);
    for (const std::pair<arch::Node*, arch::Node*>& segment : {std::make_pair(corner, junction), std::make_pair(junction, corner)})
        for (arch::ENodeAnchor anchor : {arch::eNodeAnchorPrev, arch::eNodeAnchorNext})
            if (segment.first->neighbour(anchor) == segment.second)
                segment.first->anchor(anchor)->setThickness(0.4f);
    plan.end();
    Cell thickLeft{0, 4, 0, 6};
    thickLeft.topThickness = 0.4f;
    const std::vector<Cell> cells{thickLeft, {4, 10, 0, 6}};
    expectRoomsAre(plan.storey, cells);

    expectReopenedRoomsAre(plan, cells);
}

// The house's four walls and its dividers from the bottom wall to the top
// one, each drawn as the Wall tool draws it.
void traceHouse(RoomCreationPlan& plan, const House& house)
{
    plan.traceRing({{house.left, house.bottom}, {house.right, house.bottom}, {house.right, house.top},
                    {house.left, house.top}});
}
void traceDivider(RoomCreationPlan& plan, const House& house, float x)
{
    plan.trace({x, house.bottom}, {x, house.top});
}

// Dividers drawn one by one across a house drawn with the Wall tool, in the
// order given: after each of them every compartment is one room of its own
// outline and floor, and the storey's area is their sum; undoing the last
// divider gives the compartments before it, redoing and a reopening give
// those after it.
TEST(RoomSplits, DividersDrawnInAnyOrderLeaveEveryCompartmentARoomOfItsOwn)
{
    const std::vector<SplitCase> cases{
        // The second divider, inside the right room, closed its ring round
        // the left one along the outer walls: two rooms over one floor.
        {"a divider right of the first one", {0, 7.363f, 0, 4.082f}, {1.719f, 2.949f}},
        // 400 by 200 pixels of the screen's grid at 51.2 pixels a metre,
        // dividers at the pixels 200, 67, 269 and 131 from its left wall.
        {"four dividers on the screen's grid", {0, 7.8125f, 0, 3.90625f}, {3.90625f, 1.30859375f, 5.25390625f, 2.55859375f}},
    };
    for (const SplitCase& split : cases)
    {
        SCOPED_TRACE(split.name);
        RoomCreationPlan plan;
        traceHouse(plan, split.house);
        expectRoomsAre(plan.storey, cellsOf(split.house, {}));
        std::vector<float> drawn;
        for (float x : split.splits)
        {
            SCOPED_TRACE("divider at x = " + std::to_string(x));
            traceDivider(plan, split.house, x);
            drawn.push_back(x);
            EXPECT_FALSE(hasInvalidElements(plan.storey));
            expectRoomsAre(plan.storey, cellsOf(split.house, drawn));
        }
        const std::vector<Cell> cells = cellsOf(split.house, split.splits);
        plan.stack.undo();
        expectRoomsAre(plan.storey, cellsOf(split.house, {split.splits.begin(), split.splits.end() - 1}));
        plan.stack.redo();
        expectRoomsAre(plan.storey, cells);
        expectReopenedRoomsAre(plan, cells);
    }
}

// A room among others, each wall it has shared with a neighbour: a divider
// drawn across it splits it, though none of its walls has a free side.
TEST(RoomSplits, ADividerAcrossARoomSurroundedByRoomsSplitsIt)
{
    const int kColumns = 5;
    const int kRows = 3;
    const float kSide = 4.0f;
    RoomCreationPlan plan;
    std::vector<Cell> cells;
    for (int row = 0; row < kRows; ++row)
        for (int column = 0; column < kColumns; ++column)
        {
            const float x = kSide * column;
            const float y = kSide * row;
            arch::NodeList* contour = plan.draw({{x, y}, {x + kSide, y}, {x + kSide, y + kSide}, {x, y + kSide}}, 2.7f, true);
            plan.begin();
            arch::RoomSnapshot snapshot;
            snapshot.contourId = contour->getId();
            plan.storey.createRoom(snapshot);
            plan.end();
            if (row != 1 || column != 2)
                cells.push_back({x, x + kSide, y, y + kSide});
        }
    const House middle{8, 12, 4, 8};
    traceDivider(plan, middle, 9.5f);
    EXPECT_FALSE(hasInvalidElements(plan.storey));
    for (const Cell& half : cellsOf(middle, {9.5f}))
        cells.push_back(half);
    expectRoomsAre(plan.storey, cells);
}

// Houses of random sizes on the screen's grid divided by three to six
// dividers in random order, all drawn as the Wall tool draws them: after
// every divider each compartment is one room of its own outline and floor,
// no element is invalid and the storey's area is their sum.
TEST(RoomSplits, RandomHousesDividedInRandomOrderKeepOneRoomPerCompartment)
{
    const float kPixel = 5.0f / 256.0f;
    std::string wrong;
    int wrongCount = 0;
    const uint32_t kSeeds = 150;
    for (uint32_t seed = 1; seed <= kSeeds; ++seed)
    {
        std::mt19937 random(seed);
        const auto pixels = [&random](int low, int high) {
            return std::uniform_int_distribution<int>(low, high)(random);
        };
        const float left = kPixel * pixels(-200, 200);
        const float bottom = kPixel * pixels(-200, 200);
        const int width = pixels(250, 600);
        const House sized{left, left + kPixel * width, bottom, bottom + kPixel * pixels(120, 400)};
        // Dividers at least 20 pixels (0.39 m) from the walls and each other.
        const int count = pixels(3, 6);
        std::vector<int> columns;
        while (static_cast<int>(columns.size()) < count)
        {
            const int column = pixels(20, width - 20);
            if (std::all_of(columns.begin(), columns.end(), [column](int other) { return std::abs(other - column) >= 20; }))
                columns.push_back(column);
        }
        RoomCreationPlan plan;
        traceHouse(plan, sized);
        std::vector<float> drawn;
        std::string steps = "house " + std::to_string(sized.left) + " " + std::to_string(sized.right) + " " +
                            std::to_string(sized.bottom) + " " + std::to_string(sized.top) + ", dividers";
        for (int column : columns)
        {
            const float x = sized.left + kPixel * column;
            steps += " " + std::to_string(x);
            traceDivider(plan, sized, x);
            drawn.push_back(x);
            const std::vector<Cell> cells = cellsOf(sized, drawn);
            bool right = plan.storey.rooms().size() == cells.size() && !hasInvalidElements(plan.storey);
            double total = 0.0;
            for (const Cell& cell : cells)
            {
                const arch::Room* room = roomOver(plan.storey, cell);
                right = right && room && std::abs(room->getIndoorAreaSize() - cell.floorArea()) <= 0.005;
                for (const Point& point : room ? contourPoints(*room) : std::vector<Point>())
                    right = right && point.x >= cell.left - 0.001f && point.x <= cell.right + 0.001f;
                total += cell.floorArea();
            }
            right = right && std::abs(plan.storey.indoorAreaSize() - total) <= 0.01;
            if (!right)
            {
                ++wrongCount;
                wrong += "\n  seed " + std::to_string(seed) + ": " + steps + " (storey " +
                         std::to_string(plan.storey.indoorAreaSize()) + " for " + std::to_string(total) + ")";
                break;
            }
        }
    }
    EXPECT_EQ(0, wrongCount) << "of " << kSeeds << " houses:" << wrong;
}

// The house turned about its first corner, the divider with it: each side's
// area is still the floor inside its walls' faces. The dividers are taken
// every few centimetres, and every one that read wrong when the floor was
// the contour less the union of its walls.
struct TurnedHouse
{
    double angle;
    int step;
    std::vector<int> wrongBefore;
};

Point turned(const Point& p, double angle)
{
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    return {static_cast<float>(p.x * c - p.y * s), static_cast<float>(p.x * s + p.y * c)};
}

TEST(RoomSplits, EveryDividerAcrossATurnedHouseLeavesTwoFloorsOfTheirOwnAreas)
{
    const TurnedHouse cases[] = {
        {0.3,
         7,
         {
             89, 94, 111, 139, 157, 249, 290, 305, 315, 319, 339, 353, 360, 388, 403, 415, 417, 483,
             507, 522, 529, 534, 537, 538, 553, 567, 584, 594, 603, 623, 624, 630, 632, 642, 646,
             656, 660, 690, 694, 697, 710, 726, 727, 728, 733, 734, 739, 748, 754, 760, 767, 769,
             771, 788, 792, 796, 800, 809, 825, 833, 867, 948
         }},
        {0.785,
         7,
         {
             64, 85, 88, 105, 118, 169, 174, 186, 188, 250, 268, 286, 299, 300, 339, 354, 363, 366,
             369, 371, 388, 410, 416, 434, 439, 443, 458, 480, 493, 582, 591, 593, 618, 629, 650,
             685, 725, 730, 761, 767, 769, 773, 779, 802, 809, 811, 812, 835, 873
         }},
    };
    for (const TurnedHouse& house : cases)
    {
        std::vector<int> dividers = house.wrongBefore;
        for (int centimetres = 50; centimetres < 950; centimetres += house.step)
            dividers.push_back(centimetres);
        std::string wrong;
        int wrongCount = 0;
        for (int centimetres : dividers)
        {
            const float x = static_cast<float>(centimetres / 100.0);
            RoomCreationPlan plan;
            std::vector<Point> ring{{kHouse.left, kHouse.bottom}, {x, kHouse.bottom}, {kHouse.right, kHouse.bottom},
                                    {kHouse.right, kHouse.top},   {x, kHouse.top},    {kHouse.left, kHouse.top}};
            for (Point& corner : ring)
                corner = turned(corner, house.angle);
            arch::NodeList* contour = plan.draw(ring, 2.7f, true);
            plan.begin();
            arch::RoomSnapshot snapshot;
            snapshot.contourId = contour->getId();
            plan.storey.createRoom(snapshot);
            plan.end();
            arch::NodeList* divider = plan.wall(ring[1], ring[4]);
            plan.closeRing(RoomCreationPlan::controlPointIdsOf(*divider));

            const std::string fault = dividedAreasFault(plan.storey, x, [&plan, &house](const Cell& cell) {
                const arch::Room* room = nullptr;
                for (const arch::Room* candidate : plan.storey.rooms())
                    if (cell.contains(turned(candidate->getContourCentroid(), -house.angle)))
                        room = candidate;
                return room;
            });
            if (!fault.empty())
            {
                ++wrongCount;
                wrong += fault;
            }
        }
        EXPECT_EQ(0, wrongCount) << "at " << house.angle << " rad, of " << dividers.size() << " dividers:" << wrong;
    }
}
} // namespace

