#pragma once

#include "FreeWallGrid.h"
#include "WallFixture.h"

#include "Architecture/ControlPoint.h"
#include "Architecture/Node.h"
#include "Architecture/NodeList.h"
#include "Core/AutoRoomCreation/RoomPathSearch.h"
#include "Math/PolygonBooleans.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace path_search_test
{
using Point = math::Vector2<float>;

// Plans of free walls drawn as two-node lists whose ends share control
// points, sides 0.1 and height 2.7, and readers of a search's output. The
// search's module-level lists and its cap are reset around every test.
class PathSearchFixture : public arch_test::WallFixture
{
protected:
    PathSearchFixture()
    {
        AutoRoomCreation::requestedControlPointIds.clear();
        AutoRoomCreation::nodeIdsToRemove.clear();
    }
    ~PathSearchFixture() override
    {
        AutoRoomCreation::requestedControlPointIds.clear();
        AutoRoomCreation::nodeIdsToRemove.clear();
        AutoRoomCreation::candidatePathCap = mDefaultCap;
    }

    arch::NodeList* wall(Point from, Point to, float altitude = 0.0f)
    {
        return draw({from, to}, false, 2.7f, altitude);
    }
    // Free walls between consecutive points, the last back to the first.
    std::vector<arch::NodeList*> ringOfWalls(const std::vector<Point>& corners, float altitude = 0.0f)
    {
        std::vector<arch::NodeList*> walls;
        for (size_t i = 0; i < corners.size(); ++i)
            walls.push_back(wall(corners[i], corners[(i + 1) % corners.size()], altitude));
        return walls;
    }
    // A closed contour with a room on it.
    arch::NodeList* roomOnRing(const std::vector<Point>& corners, float altitude = 0.0f)
    {
        arch::NodeList* contour = draw(corners, true, 2.7f, altitude);
        roomOn(contour);
        return contour;
    }
    // The n x n grid of unit free walls from the origin.
    void grid(int n)
    {
        begin();
        drawFreeWallGrid(builder, n);
        end();
    }

    // The first node at the plan position whose list lies at the altitude.
    arch::Node* nodeAt(Point position, float altitude = 0.0f) const
    {
        for (arch::Node* node : storey.nodes())
            if (node->position() == position && node->nodeList() &&
                std::fabs(node->nodeList()->altitude() - altitude) <= 0.001f)
                return node;
        return nullptr;
    }
    // The node at `from` whose next node is at `to`, in a list at the altitude.
    arch::Node* segmentStart(Point from, Point to, float altitude = 0.0f) const
    {
        for (arch::Node* node : storey.nodes())
            if (node->position() == from && node->nextNode() && node->nextNode()->position() == to &&
                std::fabs(node->nodeList()->altitude() - altitude) <= 0.001f)
                return node;
        return nullptr;
    }
    static std::vector<arch::Id> firstNodeIds(const std::vector<arch::NodeList*>& lists)
    {
        std::vector<arch::Id> ids;
        for (const arch::NodeList* list : lists)
            ids.push_back(list->firstNode()->getId());
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    static std::vector<arch::Id> sortedRemovals()
    {
        std::vector<arch::Id> ids = AutoRoomCreation::nodeIdsToRemove;
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    // The area the output nodes enclose.
    static float areaOf(const std::vector<arch::Node*>& output)
    {
        std::vector<Point> points;
        for (const arch::Node* node : output)
            points.push_back(node->position());
        return std::fabs(math::signedArea(points));
    }
    // The corners the output runs through: consecutive equal positions once,
    // and the closing repeat of the first dropped.
    static std::vector<Point> cornersOf(const std::vector<arch::Node*>& output)
    {
        std::vector<Point> corners;
        for (const arch::Node* node : output)
            if (corners.empty() || !(corners.back() == node->position()))
                corners.push_back(node->position());
        if (corners.size() > 1 && corners.back() == corners.front())
            corners.pop_back();
        return corners;
    }
    // The output walks the expected corners, from any of them and either
    // way, and every step between two corners goes along one list segment.
    static testing::AssertionResult isRing(const std::vector<arch::Node*>& output, std::vector<Point> expected)
    {
        for (size_t i = 0; i + 1 < output.size(); ++i)
        {
            const arch::Node* a = output[i];
            const arch::Node* b = output[i + 1];
            if (a->position() == b->position())
                continue;
            if (a->nextNode() != b && a->prevNode() != b)
                return testing::AssertionFailure() << "output nodes " << i << " and " << i + 1
                                                   << " are no segment of one list";
        }
        const std::vector<Point> corners = cornersOf(output);
        if (corners.size() == expected.size())
            for (int turn = 0; turn < 2; ++turn)
            {
                for (size_t start = 0; start < expected.size(); ++start)
                {
                    std::rotate(expected.begin(), expected.begin() + 1, expected.end());
                    if (corners == expected)
                        return testing::AssertionSuccess();
                }
                std::reverse(expected.begin(), expected.end());
            }
        return testing::AssertionFailure() << "corners " << text(corners);
    }
    static std::string text(const std::vector<Point>& points)
    {
        std::string result;
        for (const Point& p : points)
            result += "(" + number(p.x) + "," + number(p.y) + ")";
        return result;
    }

private:
    const int mDefaultCap = AutoRoomCreation::candidatePathCap;
};
} // namespace path_search_test
