// Houses drawn at an angle with the Wall tool and divided stroke by stroke:
// every divider is drawn (no element turns invalid, so the tool keeps it) and
// every compartment between walls is one room whose floor is the area inside
// its walls' faces.
#include "RoomCreationPlan.h"

#include "Architecture/Room.h"
#include "Architecture/Wall.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using room_creation_test::Point;
using room_creation_test::RoomCreationPlan;

namespace
{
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

std::string text(const Point& p)
{
    return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")";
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

// The outline's four strokes, then the dividers, each drawn as the Wall tool
// draws it; the rooms are checked after every divider. Empty when all is
// right, else the first fault with the divider it followed.
std::string divideHouse(const std::vector<Point>& corners, const std::vector<Stroke>& dividers)
{
    RoomCreationPlan plan;
    plan.traceRing(corners);
    const Point axis = corners[1] - corners[0];
    const Frame frame{corners[0], std::atan2(static_cast<double>(axis.y), static_cast<double>(axis.x))};
    double width = 0.0;
    double height = 0.0;
    double ignored = 0.0;
    frame.toHouse(corners[1], width, ignored);
    frame.toHouse(corners[3], ignored, height);
    std::vector<Compartment> compartments{{0.0, width, std::min(0.0, height), std::max(0.0, height)}};
    std::string fault = roomsFault(plan.storey, frame, compartments);
    if (!fault.empty())
        return "the outline: " + fault;
    for (size_t i = 0; i < dividers.size(); ++i)
    {
        plan.trace(dividers[i].from, dividers[i].to);
        divideCompartments(compartments, frame, dividers[i]);
        fault = roomsFault(plan.storey, frame, compartments);
        if (!fault.empty())
            return "divider " + std::to_string(i + 1) + " " + text(dividers[i].from) + "-" + text(dividers[i].to) +
                   ": " + fault;
    }
    return std::string();
}

// A house turned by about 1.05 rad: the outline of a neighbouring room got
// two corners in one line off by float rounding, and the fifth divider was
// refused as crossing that outline.
TEST(TurnedHouseDividers, AHouseAtAnAngleTakesEveryDivider)
{
    const std::vector<Point> corners{{-0.860917985f, -1.39651871f},
                                     {3.54239106f, 6.16478872f},
                                     {6.14159012f, 4.65115166f},
                                     {1.73828125f, -2.91015601f}};
    const std::vector<Stroke> dividers{
        {{0.658094585f, -2.28111196f}, {5.06140327f, 5.28019571f}},
        {{1.13067615f, -2.55631876f}, {5.53398514f, 5.00498867f}},
        {{5.02110529f, 2.72706866f}, {4.41350031f, 3.08090615f}},
        {{3.17328811f, -0.445979923f}, {2.56568313f, -0.0921425968f}},
        {{3.39935088f, -0.0577877983f}, {2.7917459f, 0.296049535f}},
    };
    EXPECT_EQ("", divideHouse(corners, dividers));
}
} // namespace
