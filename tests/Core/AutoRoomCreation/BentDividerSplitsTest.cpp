// Rooms split by walls drawn with bends (corner rooms, closets against a
// wall, stepped dividers), each stroke drawn as the Wall tool draws it. The
// compartments are worked out test-side with Boost.Geometry: the house's
// outline less a band around every wall drawn.

#include "RoomCreationPlan.h"

#include "ModelSession.h"
#include "WallBandCompartments.h"

#include "Architecture/ControlPoint.h"
#include "Architecture/Room.h"
#include "Architecture/Wall.h"
#include "Core/Tools/SelectionTool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <set>
#include <string>
#include <vector>

using room_creation_test::Point;
using room_creation_test::RoomCreationPlan;
using room_creation_test::hasInvalidElements;

namespace bent_divider_splits_test
{
namespace bg = boost::geometry;
namespace bands = testsupport::wall_bands;
using BoostPoint = bands::Point;
using BoostPolygon = bands::Polygon;
using BoostShape = bands::Shape;

// Every wall drawn here is 0.2 thick, straddling its centre line.
const double kHalfThickness = 0.1;

BoostPoint boostPoint(const Point& p)
{
    return {static_cast<double>(p.x), static_cast<double>(p.y)};
}

std::vector<BoostPoint> boostPoints(const std::vector<Point>& points)
{
    std::vector<BoostPoint> converted;
    for (const Point& p : points)
        converted.push_back(boostPoint(p));
    return converted;
}

BoostPolygon polygonOf(const std::vector<Point>& ring)
{
    return bands::polygonOf(boostPoints(ring));
}

// A plan drawn so far: the house's outline and every divider, each a run of
// strokes drawn end to end. The last ones may stand loose (an unfinished
// divider, or what is left of one a deletion opened): their walls divide no
// room, and no room's floor leaves them out.
struct Drawing
{
    std::vector<Point> outline;
    std::vector<std::vector<Point>> lines;
    size_t looseLines = 0;

    double drawnLength() const
    {
        double length = 0.0;
        std::vector<std::vector<Point>> all = lines;
        all.push_back(outline);
        all.back().push_back(outline.front());
        for (const std::vector<Point>& line : all)
            for (size_t i = 0; i + 1 < line.size(); ++i)
                length += bg::distance(boostPoint(line[i]), boostPoint(line[i + 1]));
        return length;
    }
    BoostShape compartments() const
    {
        std::vector<std::vector<BoostPoint>> walls;
        for (size_t i = 0; i < lines.size() - looseLines; ++i)
            walls.push_back(boostPoints(lines[i]));
        return bands::compartments(boostPoints(outline), walls, kHalfThickness);
    }
};

BoostPolygon contourOf(const arch::Room& room)
{
    std::vector<arch::Node*> nodes;
    room.contour()->nodes(nodes);
    std::vector<Point> points;
    for (const arch::Node* node : nodes)
        points.push_back(node->position());
    return polygonOf(points);
}

// The plan length of the walls: each pair of control points joined by walls
// once, however many altitude bands its walls take.
double wallLength(arch::Storey& storey)
{
    std::set<std::pair<arch::Id, arch::Id>> joined;
    double length = 0.0;
    for (const arch::Wall* wall : storey.walls())
    {
        const arch::ControlPoint* a = wall->getControlPoint(0);
        const arch::ControlPoint* b = wall->getControlPoint(1);
        if (!a || !b || !joined.insert(std::minmax(a->getId(), b->getId())).second)
            continue;
        length += bg::distance(boostPoint(a->position().xy()), boostPoint(b->position().xy()));
    }
    return length;
}

// An empty text when every compartment of the drawing is one room of the
// storey whose floor is the compartment's area, no point of a compartment
// lies in two rooms, the rooms' outlines tile the house, the storey's area
// is their sum, no element is invalid and the walls are those drawn; else
// what differs.
std::string splitFault(arch::Storey& storey, const Drawing& drawing, double areaTolerance)
{
    const BoostShape compartments = drawing.compartments();
    std::string fault;
    if (hasInvalidElements(storey))
        fault += " an invalid element;";
    if (storey.rooms().size() != compartments.size())
        fault += " " + std::to_string(storey.rooms().size()) + " rooms for " + std::to_string(compartments.size()) +
                 " compartments;";
    double total = 0.0;
    double outlines = 0.0;
    for (const arch::Room* room : storey.rooms())
        outlines += bg::area(contourOf(*room));
    for (const BoostPolygon& compartment : compartments)
    {
        const double area = bg::area(compartment);
        total += area;
        const BoostPoint inside = bands::pointInside(compartment);
        std::vector<const arch::Room*> over;
        for (const arch::Room* room : storey.rooms())
            if (bg::within(inside, contourOf(*room)))
                over.push_back(room);
        if (over.size() != 1)
            fault += " " + std::to_string(over.size()) + " rooms over the compartment of " + std::to_string(area) + ";";
        else if (std::abs(over.front()->getIndoorAreaSize() - area) > areaTolerance)
            fault += " a room of " + std::to_string(over.front()->getIndoorAreaSize()) + " for " +
                     std::to_string(area) + ";";
    }
    if (std::abs(outlines - bg::area(polygonOf(drawing.outline))) > 1e-3)
        fault += " outlines of " + std::to_string(outlines) + " in a house of " +
                 std::to_string(bg::area(polygonOf(drawing.outline))) + ";";
    if (std::abs(storey.indoorAreaSize() - total) > areaTolerance * (1 + compartments.size()))
        fault += " storey " + std::to_string(storey.indoorAreaSize()) + " for " + std::to_string(total) + ";";
    if (std::abs(wallLength(storey) - drawing.drawnLength()) > 1e-3)
        fault += " walls " + std::to_string(wallLength(storey)) + " m long for " +
                 std::to_string(drawing.drawnLength()) + " drawn;";
    return fault;
}

// The plan saved and opened again.
std::string reopenedFault(RoomCreationPlan& plan, const Drawing& drawing, double areaTolerance)
{
    proto::arch::Architecture message;
    plan.architecture.save(message);
    arch_test::ModelSession reopened;
    arch::Storey* storey = reopened.open(arch_test::deterministicBytes(message));
    if (!storey)
        return " not reopened";
    return splitFault(*storey, drawing, areaTolerance);
}

Point turned(const Point& p, double angle)
{
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    return {static_cast<float>(p.x * c - p.y * s), static_cast<float>(p.x * s + p.y * c)};
}

std::vector<Point> turned(std::vector<Point> points, double angle)
{
    for (Point& p : points)
        p = turned(p, angle);
    return points;
}

// Draws the polyline stroke after stroke, each of its segments one stroke.
void drawStrokes(RoomCreationPlan& plan, Drawing& drawing, const std::vector<Point>& polyline)
{
    drawing.lines.push_back({polyline.front()});
    for (size_t i = 0; i + 1 < polyline.size(); ++i)
    {
        plan.trace(polyline[i], polyline[i + 1]);
        drawing.lines.back().push_back(polyline[i + 1]);
    }
}

const std::vector<Point> kHouse{{0, 0}, {10, 0}, {10, 7.5f}, {0, 7.5f}};
// Each side's foot of a divider bent by 30 degrees at its middle.
const float kBend = static_cast<float>(3.75 * std::tan(15.0 * M_PI / 180.0));

// The house turned by the angle, then the polylines in turn, each stroke
// after stroke.
void drawInHouse(RoomCreationPlan& plan, Drawing& drawing, const std::vector<std::vector<Point>>& polylines,
                 double angle)
{
    drawing.outline = turned(kHouse, angle);
    plan.traceRing(drawing.outline);
    for (const std::vector<Point>& polyline : polylines)
        drawStrokes(plan, drawing, turned(polyline, angle));
}

struct BentCase
{
    const char* name;
    // Drawn in turn, each polyline stroke after stroke.
    std::vector<std::vector<Point>> polylines;
    // The centre-line outline of every room afterwards.
    std::vector<std::vector<Point>> rooms;
};

// The room whose contour has the outline's area and every corner of it, and
// whose every node lies on it.
bool roomHasOutline(const arch::Room& room, const std::vector<Point>& outline)
{
    const BoostPolygon expected = polygonOf(outline);
    if (std::abs(bg::area(contourOf(room)) - bg::area(expected)) > 1e-3)
        return false;
    std::vector<arch::Node*> nodes;
    room.contour()->nodes(nodes);
    for (const arch::Node* node : nodes)
        if (bg::distance(boostPoint(node->position()), expected.outer()) > 1e-3)
            return false;
    for (const Point& corner : outline)
        if (!room.contour()->nodeAt(corner, 1e-3f))
            return false;
    return true;
}

TEST(RoomSplits, DividersWithBendsLeaveEachCompartmentARoomOfItsOwnOutline)
{
    const std::vector<BentCase> cases{
        {"corner room at the bottom right, down first",
         {{{5, 0}, {5, 3.75f}, {10, 3.75f}}},
         {{{5, 0}, {10, 0}, {10, 3.75f}, {5, 3.75f}}, {{0, 0}, {5, 0}, {5, 3.75f}, {10, 3.75f}, {10, 7.5f}, {0, 7.5f}}}},
        {"corner room at the bottom right, from the side first",
         {{{10, 3.75f}, {5, 3.75f}, {5, 0}}},
         {{{5, 0}, {10, 0}, {10, 3.75f}, {5, 3.75f}}, {{0, 0}, {5, 0}, {5, 3.75f}, {10, 3.75f}, {10, 7.5f}, {0, 7.5f}}}},
        {"corner room at the bottom left",
         {{{5, 0}, {5, 3.75f}, {0, 3.75f}}},
         {{{0, 0}, {5, 0}, {5, 3.75f}, {0, 3.75f}}, {{5, 0}, {10, 0}, {10, 7.5f}, {0, 7.5f}, {0, 3.75f}, {5, 3.75f}}}},
        {"corner room at the bottom left, from the side first",
         {{{0, 3.75f}, {5, 3.75f}, {5, 0}}},
         {{{0, 0}, {5, 0}, {5, 3.75f}, {0, 3.75f}}, {{5, 0}, {10, 0}, {10, 7.5f}, {0, 7.5f}, {0, 3.75f}, {5, 3.75f}}}},
        {"corner room at the top right",
         {{{5, 7.5f}, {5, 3.75f}, {10, 3.75f}}},
         {{{5, 3.75f}, {10, 3.75f}, {10, 7.5f}, {5, 7.5f}}, {{0, 0}, {10, 0}, {10, 3.75f}, {5, 3.75f}, {5, 7.5f}, {0, 7.5f}}}},
        {"corner room at the top right, from the side first",
         {{{10, 3.75f}, {5, 3.75f}, {5, 7.5f}}},
         {{{5, 3.75f}, {10, 3.75f}, {10, 7.5f}, {5, 7.5f}}, {{0, 0}, {10, 0}, {10, 3.75f}, {5, 3.75f}, {5, 7.5f}, {0, 7.5f}}}},
        {"corner room at the top left",
         {{{5, 7.5f}, {5, 3.75f}, {0, 3.75f}}},
         {{{0, 3.75f}, {5, 3.75f}, {5, 7.5f}, {0, 7.5f}}, {{0, 0}, {10, 0}, {10, 7.5f}, {5, 7.5f}, {5, 3.75f}, {0, 3.75f}}}},
        {"corner room at the top left, from the side first",
         {{{0, 3.75f}, {5, 3.75f}, {5, 7.5f}}},
         {{{0, 3.75f}, {5, 3.75f}, {5, 7.5f}, {0, 7.5f}}, {{0, 0}, {10, 0}, {10, 7.5f}, {5, 7.5f}, {5, 3.75f}, {0, 3.75f}}}},
        // Both ends of the closet stand on one wall: no corner of the old
        // contour lies between them.
        {"closet against the bottom wall",
         {{{6.25f, 0}, {6.25f, 2.5f}, {8.75f, 2.5f}, {8.75f, 0}}},
         {{{6.25f, 0}, {8.75f, 0}, {8.75f, 2.5f}, {6.25f, 2.5f}},
          {{0, 0}, {6.25f, 0}, {6.25f, 2.5f}, {8.75f, 2.5f}, {8.75f, 0}, {10, 0}, {10, 7.5f}, {0, 7.5f}}}},
        {"stepped divider",
         {{{5, 7.5f}, {5, 3.75f}, {6.25f, 3.75f}, {6.25f, 0}}},
         {{{0, 0}, {6.25f, 0}, {6.25f, 3.75f}, {5, 3.75f}, {5, 7.5f}, {0, 7.5f}},
          {{6.25f, 0}, {10, 0}, {10, 7.5f}, {5, 7.5f}, {5, 3.75f}, {6.25f, 3.75f}}}},
        {"L from an earlier divider to the bottom wall",
         {{{5, 0}, {5, 7.5f}}, {{5, 5}, {7.5f, 5}, {7.5f, 0}}},
         {{{0, 0}, {5, 0}, {5, 7.5f}, {0, 7.5f}},
          {{5, 0}, {7.5f, 0}, {7.5f, 5}, {5, 5}},
          {{7.5f, 0}, {10, 0}, {10, 7.5f}, {5, 7.5f}, {5, 5}, {7.5f, 5}}}},
        {"divider bent by 30 degrees",
         {{{4, 0}, {4 + kBend, 3.75f}, {4, 7.5f}}},
         {{{0, 0}, {4, 0}, {4 + kBend, 3.75f}, {4, 7.5f}, {0, 7.5f}},
          {{4, 0}, {10, 0}, {10, 7.5f}, {4, 7.5f}, {4 + kBend, 3.75f}}}},
    };
    for (const double angle : {0.0, 0.5})
        for (const BentCase& shape : cases)
        {
            SCOPED_TRACE(std::string(shape.name) + " at " + std::to_string(angle) + " rad");
            RoomCreationPlan plan;
            Drawing drawing;
            drawInHouse(plan, drawing, shape.polylines, angle);
            EXPECT_EQ("", splitFault(plan.storey, drawing, 0.005));
            ASSERT_EQ(shape.rooms.size(), plan.storey.rooms().size());
            for (const std::vector<Point>& outline : shape.rooms)
            {
                const std::vector<Point> expected = turned(outline, angle);
                EXPECT_TRUE(std::any_of(plan.storey.rooms().begin(), plan.storey.rooms().end(),
                                        [&expected](const arch::Room* room) { return roomHasOutline(*room, expected); }))
                    << "no room on the outline from (" << outline.front().x << ", " << outline.front().y << ")";
            }
        }
}

// The control point nearest the point, within a centimetre (the merge may
// have moved a stroke's end onto the wall it stands on); null without one.
arch::ControlPoint* controlPointNear(arch::Storey& storey, const Point& point)
{
    arch::ControlPoint* nearest = nullptr;
    double nearestDistance = 0.01;
    for (const auto& entry : storey.controlPoints())
    {
        const double distance = bg::distance(boostPoint(entry.second->position().xy()), boostPoint(point));
        if (distance < nearestDistance)
        {
            nearest = entry.second;
            nearestDistance = distance;
        }
    }
    return nearest;
}

// The drawing once the wall of one stroke of its last line is deleted: the
// strokes before it and those after it stand loose.
Drawing withoutStroke(const Drawing& drawing, size_t stroke)
{
    Drawing left = drawing;
    const std::vector<Point> line = left.lines.back();
    left.lines.pop_back();
    left.looseLines = 0;
    for (const std::vector<Point>& piece : {std::vector<Point>(line.begin(), line.begin() + stroke + 1),
                                            std::vector<Point>(line.begin() + stroke + 1, line.end())})
        if (piece.size() > 1)
        {
            left.lines.push_back(piece);
            ++left.looseLines;
        }
    return left;
}

// Deleting any one wall of a divider with bends, as a deletion of the
// selected wall does, joins the two rooms it parted into one room over both,
// whose floor stops at the faces of the walls that still enclose it, whichever
// way its contour runs; the divider's other walls stay where they were drawn,
// standing into the room. One undo brings the split back, a redo the joined
// room, and a reopening keeps it.
TEST(RoomSplits, DeletingAnyWallOfADividerWithBendsJoinsTheRoomsBack)
{
    const std::vector<std::pair<const char*, std::vector<std::vector<Point>>>> shapes{
        {"corner room, down first", {{{5, 0}, {5, 3.75f}, {10, 3.75f}}}},
        {"corner room, from the side first", {{{0, 3.75f}, {5, 3.75f}, {5, 7.5f}}}},
        {"closet against the bottom wall", {{{6.25f, 0}, {6.25f, 2.5f}, {8.75f, 2.5f}, {8.75f, 0}}}},
        {"stepped divider", {{{5, 7.5f}, {5, 3.75f}, {6.25f, 3.75f}, {6.25f, 0}}}},
        {"L from an earlier divider to the bottom wall", {{{5, 0}, {5, 7.5f}}, {{5, 5}, {7.5f, 5}, {7.5f, 0}}}},
        {"divider bent by 30 degrees", {{{4, 0}, {4 + kBend, 3.75f}, {4, 7.5f}}}},
    };
    for (const double angle : {0.0, 0.5})
        for (const auto& shape : shapes)
            for (size_t stroke = 0; stroke + 1 < shape.second.back().size(); ++stroke)
            {
                SCOPED_TRACE(std::string(shape.first) + ", the wall of stroke " + std::to_string(stroke + 1) +
                             " deleted, at " + std::to_string(angle) + " rad");
                RoomCreationPlan plan;
                Drawing drawing;
                drawInHouse(plan, drawing, shape.second, angle);
                ASSERT_EQ("", splitFault(plan.storey, drawing, 0.005));
                const std::vector<Point>& line = drawing.lines.back();
                arch::Wall* wall = plan.storey.wallBetween(controlPointNear(plan.storey, line[stroke]),
                                                           controlPointNear(plan.storey, line[stroke + 1]), 0.0f);
                ASSERT_NE(nullptr, wall);
                const size_t roomsBefore = plan.storey.rooms().size();

                plan.begin();
                core::SelectionTool::destroyWall(*wall);
                plan.end();

                const Drawing joined = withoutStroke(drawing, stroke);
                EXPECT_EQ(roomsBefore - 1, plan.storey.rooms().size());
                EXPECT_EQ("", splitFault(plan.storey, joined, 0.005));
                plan.stack.undo();
                EXPECT_EQ("", splitFault(plan.storey, drawing, 0.005)) << " undone";
                plan.stack.redo();
                EXPECT_EQ("", splitFault(plan.storey, joined, 0.005)) << " redone";
                EXPECT_EQ("", reopenedFault(plan, joined, 0.005));
            }
}
} // namespace bent_divider_splits_test

namespace bent_divider_splits_test
{
const float kPixel = 5.0f / 256.0f;

// A house on the screen's grid with 0 to 3 straight dividers from its bottom
// wall to its top one, then 1 to 3 dividers with bends, each inside one strip
// between walls, drawn stroke after stroke from either end: a corner room in
// a quarter of a strip, a closet against one of the quarter's two walls, or
// across a whole strip a stepped divider or one bent anywhere. Every point
// keeps 20 pixels (0.39 m) from the walls it does not stand on and from the
// other dividers. Points in pixels from the house's bottom left corner.
struct RandomHouse
{
    int width = 0;
    int height = 0;
    std::vector<std::vector<Point>> straight;
    std::vector<std::vector<Point>> bent;
};

RandomHouse randomHouse(std::mt19937& random)
{
    const auto pixels = [&random](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    RandomHouse house;
    house.width = pixels(320, 600);
    house.height = pixels(200, 400);
    const int straightCount = pixels(0, 3);
    std::vector<int> columns;
    for (int tries = 0; static_cast<int>(columns.size()) < straightCount && tries < 100; ++tries)
    {
        const int column = pixels(80, house.width - 80);
        if (std::all_of(columns.begin(), columns.end(), [column](int other) { return std::abs(other - column) >= 80; }))
            columns.push_back(column);
    }
    const auto point = [](int x, int y) { return Point{static_cast<float>(x), static_cast<float>(y)}; };
    for (int column : columns)
        house.straight.push_back({point(column, 0), point(column, house.height)});
    std::vector<int> edges = columns;
    edges.push_back(0);
    edges.push_back(house.width);
    std::sort(edges.begin(), edges.end());
    // Per strip, which quarters are taken (bottom left, bottom right, top
    // left, top right); a whole-strip divider takes all four.
    std::vector<std::array<bool, 4>> taken(edges.size() - 1, {false, false, false, false});
    // The ends of the bent dividers standing on the strips' sides.
    std::vector<Point> ends;
    const int bentCount = pixels(1, 3);
    for (int tries = 0; static_cast<int>(house.bent.size()) < bentCount && tries < 50; ++tries)
    {
        const size_t strip = static_cast<size_t>(pixels(0, static_cast<int>(taken.size()) - 1));
        const int x0 = edges[strip];
        const int x1 = edges[strip + 1];
        const int width = x1 - x0;
        std::vector<Point> line;
        if (pixels(0, 2) == 0)
        {
            if (std::any_of(taken[strip].begin(), taken[strip].end(), [](bool quarter) { return quarter; }))
                continue;
            taken[strip] = {true, true, true, true};
            const int middle = pixels(20, house.height - 20);
            if (pixels(0, 1) == 0)
            {
                // Stepped: down from the top wall, across, down to the bottom one.
                const int upper = pixels(20, width - 20);
                int lower = pixels(20, width - 20);
                while (std::abs(lower - upper) < 20)
                    lower = pixels(20, width - 20);
                line = {point(x0 + upper, house.height), point(x0 + upper, middle), point(x0 + lower, middle),
                        point(x0 + lower, 0)};
            }
            else
                line = {point(x0 + pixels(20, width - 20), 0), point(x0 + pixels(20, width - 20), middle),
                        point(x0 + pixels(20, width - 20), house.height)};
        }
        else
        {
            const int quarter = pixels(0, 3);
            if (taken[strip][static_cast<size_t>(quarter)])
                continue;
            // In the quarter, u runs from its side wall and v from its bottom
            // or top wall, each up to 10 pixels short of the strip's middle.
            const int across = width / 2 - 10;
            const int up = house.height / 2 - 10;
            const bool right = quarter % 2 == 1;
            const bool top = quarter >= 2;
            const auto at = [&](int u, int v) {
                return point(right ? x1 - u : x0 + u, top ? house.height - v : v);
            };
            int kind = pixels(0, 2);
            // A closet against the side wall where the quarter is too narrow
            // for one against its bottom or top wall.
            if (kind == 1 && across < 60)
                kind = 2;
            if (kind == 0)
            {
                const int u = pixels(20, across);
                const int v = pixels(20, up);
                line = {at(0, v), at(u, v), at(u, 0)};
            }
            else if (kind == 1)
            {
                const int first = pixels(20, across - 20);
                const int second = pixels(first + 20, across);
                const int depth = pixels(20, up);
                line = {at(first, 0), at(first, depth), at(second, depth), at(second, 0)};
            }
            else
            {
                const int first = pixels(20, up - 20);
                const int second = pixels(first + 20, up);
                const int depth = pixels(20, across);
                line = {at(0, first), at(depth, first), at(depth, second), at(0, second)};
            }
            // A straight divider may hold walls from both sides: their ends
            // keep 20 pixels apart, as a user's do (closer, the merge joins
            // them).
            const bool crowded = std::any_of(line.begin(), line.end(), [&](const Point& end) {
                return std::any_of(ends.begin(), ends.end(), [&end](const Point& other) {
                    return other.x == end.x && std::abs(other.y - end.y) < 20;
                });
            });
            if (crowded)
                continue;
            for (const Point& end : line)
                if (end.x == x0 || end.x == x1)
                    ends.push_back(end);
            taken[strip][static_cast<size_t>(quarter)] = true;
        }
        house.bent.push_back(line);
    }
    for (std::vector<Point>& line : house.straight)
        if (pixels(0, 1) == 1)
            std::reverse(line.begin(), line.end());
    for (std::vector<Point>& line : house.bent)
        if (pixels(0, 1) == 1)
            std::reverse(line.begin(), line.end());
    return house;
}

// Pixels to metres from the corner, turned about the origin.
std::vector<Point> placed(const std::vector<Point>& pixelPoints, const Point& corner, double angle)
{
    std::vector<Point> points;
    for (const Point& p : pixelPoints)
        points.push_back(turned({corner.x + kPixel * p.x, corner.y + kPixel * p.y}, angle));
    return points;
}

std::string describe(const std::vector<Point>& line)
{
    std::string text;
    for (const Point& p : line)
        text += " (" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")";
    return text;
}

// What went wrong in the house drawn from the seed: after which stroke, or
// at the undo of every divider, their redo or the reopening; empty when
// nothing did.
std::string randomHouseFault(uint32_t seed, bool turnedHouse)
{
    std::mt19937 random(seed);
    const RandomHouse house = randomHouse(random);
    const Point corner{kPixel * std::uniform_int_distribution<int>(-200, 200)(random),
                       kPixel * std::uniform_int_distribution<int>(-200, 200)(random)};
    const double angle = turnedHouse ? std::uniform_real_distribution<double>(0.2, 1.2)(random) : 0.0;
    const double tolerance = 0.005;
    RoomCreationPlan plan;
    Drawing drawing;
    const float w = static_cast<float>(house.width);
    const float h = static_cast<float>(house.height);
    drawing.outline = placed({{0, 0}, {w, 0}, {w, h}, {0, h}}, corner, angle);
    plan.traceRing(drawing.outline);
    std::string steps = "house" + describe(drawing.outline) + " at " + std::to_string(angle) + " rad";
    std::vector<std::vector<Point>> lines = house.straight;
    lines.insert(lines.end(), house.bent.begin(), house.bent.end());
    const Drawing undrawn = drawing;
    int strokes = 0;
    for (const std::vector<Point>& line : lines)
    {
        const std::vector<Point> points = placed(line, corner, angle);
        steps += ";" + describe(points);
        drawing.lines.push_back({points.front()});
        for (size_t i = 0; i + 1 < points.size(); ++i)
        {
            plan.trace(points[i], points[i + 1]);
            drawing.lines.back().push_back(points[i + 1]);
            ++strokes;
            // Before its last stroke the divider stands free in its room:
            // the floor areas are left to the rows on free walls, the rooms
            // and their outlines are checked.
            drawing.looseLines = i + 2 < points.size() ? 1 : 0;
            const std::string fault = splitFault(plan.storey, drawing, drawing.looseLines > 0 ? 1.0 : tolerance);
            if (!fault.empty())
                return steps + " (stroke " + std::to_string(i + 1) + "):" + fault;
        }
    }
    for (int i = 0; i < strokes; ++i)
        plan.stack.undo();
    std::string fault = splitFault(plan.storey, undrawn, tolerance);
    if (!fault.empty())
        return steps + " (all undone):" + fault;
    for (int i = 0; i < strokes; ++i)
        plan.stack.redo();
    fault = splitFault(plan.storey, drawing, tolerance);
    if (!fault.empty())
        return steps + " (all redone):" + fault;
    fault = reopenedFault(plan, drawing, tolerance);
    if (!fault.empty())
        return steps + " (reopened):" + fault;
    return "";
}

void expectRandomHousesRight(bool turnedHouse)
{
    const uint32_t kSeeds = 300;
    std::string wrong;
    int wrongCount = 0;
    for (uint32_t seed = 1; seed <= kSeeds; ++seed)
    {
        const std::string fault = randomHouseFault(seed, turnedHouse);
        if (!fault.empty())
        {
            ++wrongCount;
            wrong += "\n  seed " + std::to_string(seed) + ": " + fault;
        }
    }
    EXPECT_EQ(0, wrongCount) << "of " << kSeeds << " houses:" << wrong;
}

TEST(RoomSplits, RandomHousesDividedWithBendsKeepOneRoomPerCompartment)
{
    expectRandomHousesRight(false);
}

TEST(RoomSplits, RandomTurnedHousesDividedWithBendsKeepOneRoomPerCompartment)
{
    expectRandomHousesRight(true);
}
} // namespace bent_divider_splits_test
