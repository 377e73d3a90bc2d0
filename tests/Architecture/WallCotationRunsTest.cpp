#include "LogCapture.h"
#include "WallFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

using arch::Wall;
using testing_support::LogCapture;

namespace
{
constexpr arch::EControlPoint kStart = arch::eControlPointStart;
constexpr arch::EControlPoint kEnd = arch::eControlPointEnd;
constexpr arch::EWallSide kLeft = arch::eWallSideLeft;
constexpr arch::EWallSide kRight = arch::eWallSideRight;

// Runs only read the chunks at each control point and their directions, so
// the rows are built by hand: each chunk runs exactly as given.
class WallCotationRuns : public arch_test::WallFixture
{
protected:
    Wall* chunk(math::Vector2<float> from, math::Vector2<float> to, float altitude = 0.0f,
                arch::EWallType type = arch::eWallTypeNormal)
    {
        return handChunk(from, to, altitude, 2.5f, type);
    }
    // W1, W2 and W3 along the x axis, 4 long each; W2 reversed on request.
    void row(bool reverseMiddle)
    {
        w1 = chunk({0, 0}, {4, 0});
        w2 = reverseMiddle ? chunk({8, 0}, {4, 0}) : chunk({4, 0}, {8, 0});
        w3 = chunk({8, 0}, {12, 0});
    }
    static std::string text(const Wall::CotationRunEnd& run, const std::vector<const Wall*>& names)
    {
        std::string wall = "?";
        for (size_t i = 0; i < names.size(); ++i)
            if (names[i] == run.wall)
                wall = "W" + std::to_string(i + 1);
        return wall + (run.end == kStart ? " start " : " end ") + (run.side == kLeft ? "left" : "right");
    }
    std::string runOf(const Wall* wall, arch::EWallSide side, arch::EControlPoint end) const
    {
        return text(wall->getCotationRunEnd(side, end), {w1, w2, w3, w4});
    }
    struct Run
    {
        const Wall* wall;
        arch::EWallSide side;
        arch::EControlPoint end;
        const char* expected;
    };
    void expectRuns(const std::vector<Run>& runs) const
    {
        for (const Run& run : runs)
            EXPECT_EQ(run.expected, runOf(run.wall, run.side, run.end)) << runOf(run.wall, run.side, run.end);
    }

    Wall* w1 = nullptr;
    Wall* w2 = nullptr;
    Wall* w3 = nullptr;
    Wall* w4 = nullptr;
};

TEST_F(WallCotationRuns, StraightRowRunsToItsFarEnds)
{
    row(false);
    expectRuns({
        {w1, kLeft, kEnd, "W3 end left"},     {w1, kRight, kEnd, "W3 end right"},
        {w2, kLeft, kStart, "W1 start left"}, {w2, kRight, kEnd, "W3 end right"},
        {w3, kLeft, kStart, "W1 start left"}, {w3, kRight, kStart, "W1 start right"},
        {w1, kLeft, kStart, "W1 start left"}, {w3, kRight, kEnd, "W3 end right"},
    });
}

TEST_F(WallCotationRuns, ReversedChunkCarriesTheRunOnItsOppositeFace)
{
    row(true);
    // Through W2 the face is W2's right one, read from W2's start.
    expectRuns({
        {w1, kLeft, kEnd, "W3 end left"},     {w2, kRight, kStart, "W3 end left"},
        {w1, kRight, kEnd, "W3 end right"},   {w3, kLeft, kStart, "W1 start left"},
        {w2, kLeft, kEnd, "W1 start right"},
    });
}

TEST_F(WallCotationRuns, BendsUpToTwoDegreesContinue)
{
    struct Case
    {
        float degrees;
        const char* left;
        const char* right;
    };
    const Case cases[] = {{1.5f, "W2 end left", "W2 end right"},
                          {-1.5f, "W2 end left", "W2 end right"},
                          {3.0f, "W1 end left", "W1 end right"},
                          {-3.0f, "W1 end left", "W1 end right"}};
    float x = 0.0f;
    for (const Case& c : cases)
    {
        // Each case on fresh control points.
        const float radians = c.degrees * 3.14159265f / 180.0f;
        w1 = chunk({x, 0}, {x + 4, 0});
        w2 = chunk({x + 4, 0}, {x + 4 + 4 * std::cos(radians), 4 * std::sin(radians)});
        EXPECT_EQ(c.left, runOf(w1, kLeft, kEnd)) << c.degrees;
        EXPECT_EQ(c.right, runOf(w1, kRight, kEnd)) << c.degrees;
        x += 20.0f;
    }
}

TEST_F(WallCotationRuns, WallMeetingTheJointStopsOnlyTheFaceItMeets)
{
    row(false);
    w4 = chunk({4, 0}, {4, 3});
    expectRuns({
        {w1, kLeft, kEnd, "W1 end left"},     {w1, kRight, kEnd, "W3 end right"},
        {w3, kLeft, kStart, "W2 start left"}, {w3, kRight, kStart, "W1 start right"},
    });
}

// A chunk stacked on W2's own control points lies on W2's faces: taken as a
// neighbour at angle 0 it would end the right runs at W2's end and the left
// runs at W2's start.
TEST_F(WallCotationRuns, ChunkStackedOnTheSamePairChangesNoRun)
{
    row(false);
    w4 = chunk({4, 0}, {8, 0}, 2.5f, arch::eWallTypeGable);
    expectRuns({
        {w2, kRight, kEnd, "W3 end right"}, {w2, kLeft, kStart, "W1 start left"},
        {w2, kLeft, kEnd, "W3 end left"},   {w2, kRight, kStart, "W1 start right"},
        {w1, kRight, kEnd, "W3 end right"}, {w3, kLeft, kStart, "W1 start left"},
    });
}

// 200 chunks turning by 1.8 degrees each: every joint continues the run, so
// a run comes back to the chunk it started from.
TEST_F(WallCotationRuns, RoundWallEndsItsRunBeforeComingBackToItself)
{
    const int count = 200;
    std::vector<math::Vector2<float>> points;
    for (int i = 0; i < count; ++i)
    {
        const double angle = 2.0 * 3.14159265358979 * i / count;
        points.emplace_back(static_cast<float>(10.0 * std::cos(angle)), static_cast<float>(10.0 * std::sin(angle)));
    }
    std::vector<Wall*> ring;
    for (int i = 0; i < count; ++i)
        ring.push_back(chunk(points[i], points[(i + 1) % count]));

    LogCapture log;
    const auto begin = std::chrono::steady_clock::now();
    const Wall::CotationRunEnd run = ring[0]->getCotationRunEnd(kLeft, kEnd);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    EXPECT_LT(seconds, 1.0);
    EXPECT_EQ(ring[count - 1], run.wall);
    EXPECT_EQ(kEnd, run.end);
    EXPECT_EQ(kLeft, run.side);
    for (Wall* wall : ring)
        for (arch::EWallSide side : {kLeft, kRight})
            for (arch::EControlPoint end : {kStart, kEnd})
                EXPECT_NE(nullptr, wall->getCotationRunEnd(side, end).wall);
    EXPECT_EQ(0, log.count(eLogLevelError, ""));
}
} // namespace
