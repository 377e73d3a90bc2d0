#pragma once

#include "ModelFixture.h"
#include "PlanBuilder.h"

#include "Architecture/ControlPoint.h"
#include "Architecture/Room.h"
#include "Architecture/RoomSnapshot.h"
#include "Architecture/StoreyListener.h"
#include "Architecture/Wall.h"
#include "Math/PolygonBooleans.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

namespace arch_test
{
// Counts the chunks the storey announces, and notes whether a new chunk was
// already in the storey's lists when it was announced (read without
// regenerating anything: the announcement comes from a regeneration).
class WallCounter : public arch::StoreyListener
{
public:
    explicit WallCounter(arch::Storey& storey) : mStorey(storey) { mStorey.addListener(this); }
    ~WallCounter() override { mStorey.removeListener(this); }

    void wallCreated(arch::Wall* wall) override
    {
        ++created;
        listedWhenCreated += mStorey.contains(wall) ? 1 : 0;
    }
    void wallDestroyed(arch::Wall*) override { ++destroyed; }

    int created = 0;
    int destroyed = 0;
    int listedWhenCreated = 0;

private:
    arch::Storey& mStorey;
};

// Plans whose lists share the control points where they meet, drawn through
// the undoable operations, and texts of what the control points generated.
class WallFixture : public ModelFixture
{
protected:
    WallFixture() { builder.shareControlPoints = true; }

    arch::NodeList* draw(std::vector<math::Vector2<float>> points, bool closed = false, float height = 2.5f,
                         float altitude = 0.0f, float thickness = 0.2f)
    {
        PlanBuilder::Line line;
        line.points = std::move(points);
        line.closed = closed;
        line.height = height;
        line.altitude = altitude;
        line.thickness = thickness;
        begin();
        arch::NodeList* list = builder.draw(line);
        end();
        return list;
    }
    arch::Room* roomOn(arch::NodeList* contour)
    {
        arch::RoomSnapshot snapshot;
        snapshot.contourId = contour->getId();
        begin();
        arch::Room* room = storey.createRoom(snapshot);
        end();
        return room;
    }
    // A size x size square from (x0, y0), closed.
    arch::NodeList* square(float x0, float y0, float size, float altitude = 0.0f, float height = 2.5f)
    {
        return draw({{x0, y0}, {x0 + size, y0}, {x0 + size, y0 + size}, {x0, y0 + size}}, true, height, altitude);
    }
    // The area of a multipolygon, holes counted negatively.
    static float areaOf(const math::MultiPolygon2& shape)
    {
        float area = 0.0f;
        for (const math::Polygon2& polygon : shape)
        {
            area += math::signedArea(polygon.outer);
            for (const math::Ring2<float>& hole : polygon.inners)
                area += math::signedArea(hole);
        }
        return area;
    }
    // A w x h rectangle from the origin, closed, with a room.
    arch::NodeList* roomOfSize(float width, float depth)
    {
        arch::NodeList* contour = draw({{0, 0}, {width, 0}, {width, depth}, {0, depth}}, true);
        roomOn(contour);
        return contour;
    }
    // A 3 x 3 and a 2 x 2 square joined by a passage 0.15 wide, closed: the
    // walls along the passage close it, which splits the floor in two.
    arch::NodeList* drawSplitContour()
    {
        return draw({{0, 0},
                     {3, 0},
                     {3, 1.425f},
                     {4, 1.425f},
                     {4, 0.5f},
                     {6, 0.5f},
                     {6, 2.5f},
                     {4, 2.5f},
                     {4, 1.575f},
                     {3, 1.575f},
                     {3, 3},
                     {0, 3}},
                    true);
    }
    arch::ControlPoint* controlPointAt(float x, float y) const
    {
        for (const auto& entry : storey.controlPoints())
        {
            const math::Vector3<float>& p = entry.second->position();
            if (p.x == x && p.y == y)
                return entry.second;
        }
        return nullptr;
    }

    // "-0.25..0 slab, 0..2.5 normal": the control point's slices.
    static std::string slicesOf(const arch::ControlPoint& point)
    {
        static const char* const kinds[] = {"normal", "slab", "gable"};
        std::string text;
        for (const arch::ControlPoint::Slice& slice : point.slices())
            text += (text.empty() ? "" : ", ") + number(slice.altitude) + ".." +
                    number(slice.altitude + slice.height) + " " + kinds[slice.kind];
        return text;
    }
    // One chunk by its ends' plan positions (the lower first), the slice
    // index at each of those ends, its band and its type:
    // "(0,0)-(4,0) 1/1 0..2.5 type 0".
    static std::string describe(const arch::Wall& wall)
    {
        int first = 0;
        const math::Vector3<float>& a = wall.getControlPoint(0)->position();
        const math::Vector3<float>& b = wall.getControlPoint(1)->position();
        if (b.x < a.x || (b.x == a.x && b.y < a.y))
            first = 1;
        auto point = [&wall](int end) {
            const math::Vector3<float>& p = wall.getControlPoint(end)->position();
            return "(" + number(p.x) + "," + number(p.y) + ")";
        };
        return point(first) + "-" + point(1 - first) + " " + std::to_string(wall.getControlPointSlice(first)) + "/" +
               std::to_string(wall.getControlPointSlice(1 - first)) + " " + number(wall.getAltitude()) + ".." +
               number(wall.getAltitude() + wall.getHeight()) + " type " + std::to_string(wall.getWallType());
    }
    std::set<std::string> chunkSet()
    {
        std::set<std::string> chunks;
        for (const arch::Wall* wall : storey.walls())
            chunks.insert(describe(*wall));
        return chunks;
    }
    // A control point at the plan position (one single-node list), and a
    // chunk built by hand between two of them. A test that builds chunks by
    // hand must not read the walls afterwards: the regeneration would remove
    // them. Hand-built normal chunks have no list along them and so are
    // hidden; gable chunks always show.
    arch::ControlPoint* pointAt(float x, float y)
    {
        if (arch::ControlPoint* existing = controlPointAt(x, y))
            return existing;
        draw({{x, y}});
        return controlPointAt(x, y);
    }
    arch::Wall* handChunk(math::Vector2<float> from, math::Vector2<float> to, float altitude = 0.0f,
                          float height = 2.5f, arch::EWallType type = arch::eWallTypeGable)
    {
        return storey.createWall(pointAt(from.x, from.y), 0, pointAt(to.x, to.y), 0, altitude, height, type);
    }

    static std::string number(float value)
    {
        char text[32];
        std::snprintf(text, sizeof(text), "%g", static_cast<double>(value));
        return text;
    }

    PlanBuilder builder{storey};
};
} // namespace arch_test
