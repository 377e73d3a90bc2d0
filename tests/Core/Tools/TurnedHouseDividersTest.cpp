// Houses drawn at an angle with the Wall tool and divided stroke by stroke:
// every divider is drawn (no element turns invalid, so the tool keeps it) and
// every compartment between walls is one room whose floor is the area inside
// its walls' faces. The strokes go through the tool's own steps on a running
// engine, in plan coordinates.
#include "EngineHarness.h"
#include "WallBandCompartments.h"

#include "Architecture/Room.h"
#include "Architecture/Storey.h"
#include "Architecture/Wall.h"
#include "Core/Settings/Settings.h"
#include "Core/Tools/WallTracer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace turned_house_dividers_test
{
using Point = math::Vector2<float>;

// A compartment of the house in the house's own frame, between the centre
// lines of its walls, all of them 0.2 thick.
struct Compartment
{
    double left;
    double right;
    double bottom;
    double top;

    double floorArea() const { return (right - left - 0.2) * (top - bottom - 0.2); }
    bool contains(double x, double y) const { return left < x && x < right && bottom < y && y < top; }
};

// The house's frame: a point of the plan is origin + x * axis + y * normal.
struct Frame
{
    Point origin;
    double angle;

    Point toPlan(double x, double y) const
    {
        const double c = std::cos(angle);
        const double s = std::sin(angle);
        return {static_cast<float>(origin.x + x * c - y * s), static_cast<float>(origin.y + x * s + y * c)};
    }
    void toHouse(const Point& p, double& x, double& y) const
    {
        const double c = std::cos(angle);
        const double s = std::sin(angle);
        const double dx = static_cast<double>(p.x) - origin.x;
        const double dy = static_cast<double>(p.y) - origin.y;
        x = dx * c + dy * s;
        y = -dx * s + dy * c;
    }
};

struct Stroke
{
    Point from;
    Point to;
};

// The point with the digits that give its floats back.
std::string text(const Point& p)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "(%.9g, %.9g)", static_cast<double>(p.x), static_cast<double>(p.y));
    return buffer;
}

// Whether a wall or a room is marked invalid (drawn red; the Wall tool drops
// a stroke that leaves one).
bool anyInvalid(arch::Storey& storey)
{
    const auto invalid = [](const auto* element) { return !element->isValid(); };
    const std::vector<arch::Wall*>& walls = storey.walls();
    const std::vector<arch::Room*>& rooms = storey.rooms();
    return std::any_of(walls.begin(), walls.end(), invalid) || std::any_of(rooms.begin(), rooms.end(), invalid);
}

// What is wrong with the rooms against the compartments; empty when each
// compartment is one valid room of its floor's area and the storey's indoor
// area is their sum.
std::string roomsFault(arch::Storey& storey, const Frame& frame, const std::vector<Compartment>& compartments)
{
    if (anyInvalid(storey))
        return "an element is invalid";
    if (storey.rooms().size() != compartments.size())
        return std::to_string(storey.rooms().size()) + " rooms for " + std::to_string(compartments.size()) +
               " compartments";
    double total = 0.0;
    for (const Compartment& compartment : compartments)
    {
        const arch::Room* found = nullptr;
        for (const arch::Room* room : storey.rooms())
        {
            double x = 0.0;
            double y = 0.0;
            frame.toHouse(room->getContourCentroid(), x, y);
            if (compartment.contains(x, y))
                found = room;
        }
        if (!found)
            return "no room over the compartment " + std::to_string(compartment.left) + ".." +
                   std::to_string(compartment.right) + " x " + std::to_string(compartment.bottom) + ".." +
                   std::to_string(compartment.top);
        if (std::abs(found->getIndoorAreaSize() - compartment.floorArea()) > 5e-3)
            return "a room of " + std::to_string(found->getIndoorAreaSize()) + " m2 for " +
                   std::to_string(compartment.floorArea());
        total += compartment.floorArea();
    }
    if (std::abs(storey.indoorAreaSize() - total) > 0.01)
        return "the storey's area " + std::to_string(storey.indoorAreaSize()) + " for " + std::to_string(total);
    return std::string();
}

// The compartment a divider crosses (the one holding its middle) replaced
// by its two parts.
void divideCompartments(std::vector<Compartment>& compartments, const Frame& frame, const Stroke& divider)
{
    double ax = 0.0;
    double ay = 0.0;
    double bx = 0.0;
    double by = 0.0;
    frame.toHouse(divider.from, ax, ay);
    frame.toHouse(divider.to, bx, by);
    const double mx = (ax + bx) / 2;
    const double my = (ay + by) / 2;
    for (size_t i = 0; i < compartments.size(); ++i)
    {
        const Compartment whole = compartments[i];
        if (!whole.contains(mx, my))
            continue;
        if (std::abs(ax - bx) < std::abs(ay - by))
        {
            compartments[i].right = mx;
            compartments.push_back({mx, whole.right, whole.bottom, whole.top});
        }
        else
        {
            compartments[i].top = my;
            compartments.push_back({whole.left, whole.right, my, whole.top});
        }
        return;
    }
}

// The engine with the grid's snap off while it lives: its alignments run
// along the plan's axes and would pull an end drawn on a turned wall off it.
class TurnedPlan
{
public:
    TurnedPlan() : mSnapBefore(engine.application().settings()->getSnap())
    {
        engine.application().settings()->setSnap(false);
    }
    ~TurnedPlan() { engine.application().settings()->setSnap(mSnapBefore); }
    TurnedPlan(const TurnedPlan&) = delete;
    TurnedPlan& operator=(const TurnedPlan&) = delete;

    // One wall drawn from `from` to `to` by the Wall tool, as a drag takes
    // it: pressed on the start, moved to the end, released. Whether the tool
    // kept it.
    bool stroke(const Point& from, const Point& to)
    {
        return tracer.beginAt({from.x, from.y, 0.0f}) && tracer.drawTo({to.x, to.y, 0.0f}) && tracer.complete();
    }
    arch::Storey& storey() { return engine.storey(); }

    enginetest::EngineHarness engine;
    core::WallTracer tracer;

private:
    bool mSnapBefore;
};

// The outline's four strokes, then the dividers, each drawn by the Wall tool;
// the rooms are checked after every divider. Empty when all is right, else
// the first fault with the stroke it followed.
std::string divideHouse(const std::vector<Point>& corners, const std::vector<Stroke>& dividers)
{
    TurnedPlan plan;
    for (size_t i = 0; i < corners.size(); ++i)
        if (!plan.stroke(corners[i], corners[(i + 1) % corners.size()]))
            return "the outline's wall " + std::to_string(i + 1) + " was refused";
    const Point axis = corners[1] - corners[0];
    const Frame frame{corners[0], std::atan2(static_cast<double>(axis.y), static_cast<double>(axis.x))};
    double width = 0.0;
    double height = 0.0;
    double ignored = 0.0;
    frame.toHouse(corners[1], width, ignored);
    frame.toHouse(corners[3], ignored, height);
    std::vector<Compartment> compartments{{0.0, width, std::min(0.0, height), std::max(0.0, height)}};
    std::string fault = roomsFault(plan.storey(), frame, compartments);
    if (!fault.empty())
        return "the outline: " + fault;
    for (size_t i = 0; i < dividers.size(); ++i)
    {
        const std::string named =
            "divider " + std::to_string(i + 1) + " " + text(dividers[i].from) + "-" + text(dividers[i].to);
        if (!plan.stroke(dividers[i].from, dividers[i].to))
            return named + ": refused";
        divideCompartments(compartments, frame, dividers[i]);
        fault = roomsFault(plan.storey(), frame, compartments);
        if (!fault.empty())
            return named + ": " + fault;
    }
    return std::string();
}

// Houses whose last divider the tool refused: when its ends merged, the
// outline of a neighbouring room got corners in one line, off it by float
// rounding, and that room read as crossing itself. The first is turned by
// about 1.05 rad; the others, found by the scan below, by 0.56 and 0.92 rad.
TEST(TurnedHouseDividers, AHouseAtAnAngleTakesEveryDivider)
{
    struct House
    {
        std::vector<Point> corners;
        std::vector<Stroke> dividers;
    };
    const House houses[] = {
        {{{-0.860917985f, -1.39651871f}, {3.54239106f, 6.16478872f},
          {6.14159012f, 4.65115166f}, {1.73828125f, -2.91015601f}},
         {{{0.658094585f, -2.28111196f}, {5.06140327f, 5.28019571f}},
          {{1.13067615f, -2.55631876f}, {5.53398514f, 5.00498867f}},
          {{5.02110529f, 2.72706866f}, {4.41350031f, 3.08090615f}},
          {{3.17328811f, -0.445979923f}, {2.56568313f, -0.0921425968f}},
          {{3.39935088f, -0.0577877983f}, {2.7917459f, 0.296049535f}}}},
        {{{1.28860939f, 4.57952881f}, {7.08458471f, 8.24069309f},
          {4.52907181f, 12.2863169f}, {-1.26690388f, 8.62515259f}},
         {{{1.02784264f, 4.99234772f}, {6.82381821f, 8.65351105f}},
          {{2.10169721f, 10.7530088f}, {4.39644384f, 7.1202035f}},
          {{3.65389585f, 11.7334909f}, {5.94864225f, 8.10068607f}}}},
        {{{-1.48319852f, -2.82617617f}, {4.67178059f, 5.17875338f},
          {0.754474998f, 8.19076443f}, {-5.40050411f, 0.185835093f}},
         {{{-4.02247953f, -0.87372613f}, {2.13249946f, 7.13120317f}},
          {{-3.11768579f, 0.303013921f}, {-0.578404665f, -1.649436f}},
          {{-3.35578966f, -0.00665451121f}, {-0.816508353f, -1.95910442f}}}},
    };
    for (const House& house : houses)
        EXPECT_EQ("", divideHouse(house.corners, house.dividers)) << "the house from " << text(house.corners.front());
}

// A random house on the screen's grid (pixels of 5/256 m from a grid corner,
// turned about the origin) divided 3 to 8 times: each divider runs straight
// across one compartment, vertical or horizontal at random, in either
// direction, its ends 20 pixels or more from the compartment's corners and
// from every other divider's ends (closer, the merge joins them).
struct RandomHouse
{
    std::vector<Point> outline;
    std::vector<Stroke> dividers;
    double angle;
};

RandomHouse randomHouse(uint32_t seed)
{
    const float kPixel = 5.0f / 256.0f;
    std::mt19937 random(seed);
    const auto pixels = [&random](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    const Point corner{kPixel * pixels(-200, 200), kPixel * pixels(-200, 200)};
    const int width = pixels(250, 600);
    const int height = pixels(150, 400);
    RandomHouse house;
    house.angle = std::uniform_real_distribution<double>(0.2, 1.2)(random);
    const auto placed = [&](int x, int y) {
        const double px = corner.x + kPixel * x;
        const double py = corner.y + kPixel * y;
        const double c = std::cos(house.angle);
        const double s = std::sin(house.angle);
        return Point{static_cast<float>(px * c - py * s), static_cast<float>(px * s + py * c)};
    };
    house.outline = {placed(0, 0), placed(width, 0), placed(width, height), placed(0, height)};
    struct Cell
    {
        int left, right, bottom, top;
    };
    std::vector<Cell> cells{{0, width, 0, height}};
    std::vector<std::pair<int, int>> ends;
    const auto farFromEnds = [&ends](int x, int y) {
        return std::all_of(ends.begin(), ends.end(), [x, y](const std::pair<int, int>& end) {
            return std::hypot(end.first - x, end.second - y) >= 20.0;
        });
    };
    const int count = pixels(3, 8);
    for (int attempt = 0; attempt < 200 && static_cast<int>(house.dividers.size()) < count; ++attempt)
    {
        const size_t index = static_cast<size_t>(pixels(0, static_cast<int>(cells.size()) - 1));
        const Cell cell = cells[index];
        const bool vertical = pixels(0, 1) == 1;
        const int low = vertical ? cell.left : cell.bottom;
        const int high = vertical ? cell.right : cell.top;
        // The tool draws nothing under one and a half snap distances (about
        // 0.53 m here): a divider spans 30 pixels (0.59 m) or more.
        const int span = vertical ? cell.top - cell.bottom : cell.right - cell.left;
        if (high - low < 40 || span < 30)
            continue;
        const int at = pixels(low + 20, high - 20);
        std::pair<int, int> from = vertical ? std::make_pair(at, cell.bottom) : std::make_pair(cell.left, at);
        std::pair<int, int> to = vertical ? std::make_pair(at, cell.top) : std::make_pair(cell.right, at);
        if (!farFromEnds(from.first, from.second) || !farFromEnds(to.first, to.second))
            continue;
        ends.push_back(from);
        ends.push_back(to);
        if (pixels(0, 1) == 1)
            std::swap(from, to);
        house.dividers.push_back({placed(from.first, from.second), placed(to.first, to.second)});
        if (vertical)
        {
            cells[index].right = at;
            cells.push_back({at, cell.right, cell.bottom, cell.top});
        }
        else
        {
            cells[index].top = at;
            cells.push_back({cell.left, cell.right, at, cell.top});
        }
    }
    return house;
}

namespace bands = testsupport::wall_bands;

bands::Point bandPoint(const Point& p)
{
    return {static_cast<double>(p.x), static_cast<double>(p.y)};
}

// What is wrong with the rooms against the compartments the walls drawn
// leave (the house less a band around every wall); empty when each
// compartment lies in one valid room of its area and the storey's indoor
// area is their sum.
std::string bandsFault(arch::Storey& storey, const std::vector<Point>& outline, const std::vector<Stroke>& drawn)
{
    if (anyInvalid(storey))
        return "an element is invalid";
    std::vector<bands::Point> ring;
    for (const Point& corner : outline)
        ring.push_back(bandPoint(corner));
    std::vector<std::vector<bands::Point>> lines;
    for (const Stroke& stroke : drawn)
        lines.push_back({bandPoint(stroke.from), bandPoint(stroke.to)});
    const bands::Shape compartments = bands::compartments(ring, lines, 0.1);
    if (storey.rooms().size() != compartments.size())
        return std::to_string(storey.rooms().size()) + " rooms for " + std::to_string(compartments.size()) +
               " compartments";
    double total = 0.0;
    for (const bands::Polygon& compartment : compartments)
    {
        const double area = bands::bg::area(compartment);
        total += area;
        const bands::Point inside = bands::pointInside(compartment);
        std::vector<const arch::Room*> over;
        for (const arch::Room* room : storey.rooms())
        {
            std::vector<bands::Point> contour;
            for (const Point& corner : room->contour()->polygon())
                contour.push_back(bandPoint(corner));
            if (bands::bg::within(inside, bands::polygonOf(contour)))
                over.push_back(room);
        }
        if (over.size() != 1)
            return std::to_string(over.size()) + " rooms over the compartment of " + std::to_string(area) + " m2";
        if (std::abs(over.front()->getIndoorAreaSize() - area) > 5e-3)
            return "a room of " + std::to_string(over.front()->getIndoorAreaSize()) + " m2 for " +
                   std::to_string(area);
    }
    if (std::abs(storey.indoorAreaSize() - total) > 0.01)
        return "the storey's area " + std::to_string(storey.indoorAreaSize()) + " for " + std::to_string(total);
    return std::string();
}

// The house drawn by the Wall tool, its rooms checked after every divider:
// empty when all is right, else the house and the first fault.
std::string randomHouseFault(uint32_t seed)
{
    const RandomHouse house = randomHouse(seed);
    std::string steps = "house";
    for (const Point& corner : house.outline)
        steps += " " + text(corner);
    steps += " at " + std::to_string(house.angle) + " rad";
    TurnedPlan plan;
    for (size_t i = 0; i < house.outline.size(); ++i)
        if (!plan.stroke(house.outline[i], house.outline[(i + 1) % house.outline.size()]))
            return steps + ": the outline's wall " + std::to_string(i + 1) + " refused";
    std::vector<Stroke> drawn;
    for (const Stroke& divider : house.dividers)
    {
        steps += "; " + text(divider.from) + "-" + text(divider.to);
        if (!plan.stroke(divider.from, divider.to))
            return steps + ": refused";
        drawn.push_back(divider);
        const std::string fault = bandsFault(plan.storey(), house.outline, drawn);
        if (!fault.empty())
            return steps + ": " + fault;
    }
    return std::string();
}

// Turned houses on the screen's grid divided stroke after stroke: the Wall
// tool draws every divider and the rooms are the compartments between walls.
TEST(TurnedHouseDividers, RandomTurnedHousesTakeEveryDivider)
{
    const uint32_t kSeeds = 300;
    std::string wrong;
    int wrongCount = 0;
    for (uint32_t seed = 1; seed <= kSeeds; ++seed)
    {
        const std::string fault = randomHouseFault(seed);
        if (!fault.empty())
        {
            ++wrongCount;
            wrong += "\n  seed " + std::to_string(seed) + ": " + fault;
        }
    }
    EXPECT_EQ(0, wrongCount) << "of " << kSeeds << " houses:" << wrong;
}
} // namespace turned_house_dividers_test
