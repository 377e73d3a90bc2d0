/*
 * Checks how high a wall chunk may reach given what stands around or above it. Each test draws the
 * surroundings first, then a free wall, and compares the maximum height of that wall's first chunk
 * with a worked value. The table's cases share one storey, so earlier drawings stay in place.
 */
#include "WallFixture.h"

#include "Architecture/NodeList.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using arch::NodeList;
using arch::Wall;

namespace
{
class WallMaxHeight : public arch_test::WallFixture
{
protected:
    // The chunk standing on the list's first segment.
    static Wall* firstChunk(const NodeList& list)
    {
        std::vector<Wall*> walls;
        list.collectWalls(walls, false);
        // Null when the list gave no walls, so callers assert before reading the height.
        return walls.empty() ? nullptr : walls.front();
    }
};

TEST_F(WallMaxHeight, TheLevelAboveOrTheContainingRoomLimitsTheChunk)
{
    // Each case around a free wall along x from (x, 0) to (x + 4, 0) at
    // altitude 0, the cases 20 m apart.
    struct Case
    {
        const char* what;
        std::function<void(float x)> around;
        float expected;
    };
    const std::vector<Case> cases = {
        {"nothing around", [](float) {}, 10.0f},
        {"room above at 3.0 (bottom slab 0.25)",
         [this](float x) {
             roomOn(draw({{x - 1, -1}, {x + 5, -1}, {x + 5, 1}, {x - 1, 1}}, true, 2.5f, 3.0f));
         },
         2.75f},
        {"free list above whose wall crosses the chunk",
         [this](float x) {
             // No room here, hence no bottom slab to subtract: the limit is the list's own
             // altitude, 3.0.
             draw({{x + 2, -1}, {x + 2, 1}}, false, 2.5f, 3.0f);
         },
         3.0f},
        {"free list above along the chunk, not crossing it",
         [this](float x) {
             // At 0.2 thick this wall spans y -0.05 to 0.15, overlapping the chunk's -0.1 to 0.1,
             // yet sets no limit.
             draw({{x + 1, 0.05f}, {x + 3, 0.05f}}, false, 2.5f, 3.0f);
         },
         10.0f},
        {"free list below the chunk",
         [this](float x) {
             draw({{x + 2, -1}, {x + 2, 1}}, false, 2.5f, -3.0f);
         },
         10.0f},
    };
    float x = 0.0f;
    for (const Case& c : cases)
    {
        c.around(x);
        NodeList* wall = draw({{x, 0}, {x + 4, 0}});
        Wall* chunk = firstChunk(*wall);
        ASSERT_NE(nullptr, chunk) << c.what;
        EXPECT_FLOAT_EQ(c.expected, chunk->getMaxHeight()) << c.what;
        x += 20.0f;
    }
}

TEST_F(WallMaxHeight, AFreeWallInsideARoomReachesTheRoomsTop)
{
    // 2.7 differs from the free wall's default height of 2.5, so the two cannot be confused.
    roomOn(draw({{0, 0}, {6, 0}, {6, 6}, {0, 6}}, true, 2.7f));
    NodeList* wall = draw({{1, 3}, {5, 3}});
    Wall* chunk = firstChunk(*wall);
    ASSERT_NE(nullptr, chunk);
    EXPECT_FLOAT_EQ(2.7f, chunk->getMaxHeight());
}
} // namespace
