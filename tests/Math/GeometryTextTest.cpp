/*
 * Checks the text forms of points, polygons, segments and lines in both directions. Readers take a
 * string and return what they could scan; bad text costs a logged warning and leaves the unread
 * parts empty or zero. Writers build commands with a fixed number of decimals, which differs from
 * writer to writer. Only the 2D polygon command is also read back and compared bit for bit. A log
 * capture is set up before the calls whose messages matter, and its counts show whether a reading
 * was complete.
 */
#include "Math/GeometryText.h"

#include "Math/Polygon.h"
#include "Math/Ring3.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

using math::Vector2;
using math::Vector3;
using V2 = Vector2<float>;
using V3 = Vector3<float>;

namespace
{
// Compares representations, because == calls -0 and 0 equal and would hide a lost sign.
bool sameBits(float a, float b)
{
    return std::memcmp(&a, &b, sizeof(float)) == 0;
}

} // namespace

TEST(GeometryTextReaders, Vectors)
{
    EXPECT_EQ(math::parseVector2("(1, 2)"), V2(1, 2));
    EXPECT_EQ(math::parseVector2("(-1, -1)"), V2(-1, -1));
    EXPECT_EQ(math::parseVector2("(2.5e1,-1E-1)"), V2(25.0f, -0.1f));
    EXPECT_EQ(math::parseVector3("(3, 2,-0)"), V3(3, 2, 0));
    // The comparison above passes for either zero, so the sign needs its own check.
    EXPECT_TRUE(std::signbit(math::parseVector3("(3,2,-0)").z));

    // Every decimal of a float reads back as exactly that float.
    const V2 exact = math::parseVector2("(-3.119047641754150390625,3.708333492279052734375)");
    EXPECT_TRUE(sameBits(exact.x, -3.119047641754150390625f));
    EXPECT_TRUE(sameBits(exact.y, 3.708333492279052734375f));
}

TEST(GeometryTextReaders, Polygon3ReadsPointsInTextOrderUnchecked)
{
    testing_support::LogCapture log;
    const std::vector<V3> strip = math::parsePolygon3("Polygon[(3,2,0),(-3,2,0),(-3,1,0),(3,1,0)]");
    EXPECT_EQ(strip, (std::vector<V3>{{3, 2, 0}, {-3, 2, 0}, {-3, 1, 0}, {3, 1, 0}}));

    // Neighbouring duplicates and a last point equal to the first are kept, so cleaning up a ring
    // is left to the caller.
    const std::vector<V3> repeated = math::parsePolygon3("Polygon[(1,1,1),(2,2,2),(2,2,2),( 1,1,1)]");
    EXPECT_EQ(repeated, (std::vector<V3>{{1, 1, 1}, {2, 2, 2}, {2, 2, 2}, {1, 1, 1}}));

    const std::vector<V3> negativeZero = math::parsePolygon3("Polygon[(3,2,-0)]");
    ASSERT_EQ(negativeZero.size(), 1u);
    EXPECT_TRUE(std::signbit(negativeZero[0].z));

    EXPECT_TRUE(math::parsePolygon3("Polygon[]").empty());
    EXPECT_EQ(log.problems(), 0);
}

// Texts that leave the form: the reading stops where the text stops
// scanning, keeps what it read, logs a warning and never throws.
TEST(GeometryTextReaders, MalformedTextsEndTheReading)
{
    struct Case
    {
        const char* text;
        size_t points;
    };
    // A point counts only once the character after it has been read: "(1,2,3)" at the end of the
    // text is dropped, and one more comma keeps it. That character may be a blank, which is why
    // "(1,2,3) ,(" stops after one point: the blank is taken as the separator and the comma stands
    // where '(' must be. "Polygon[] " yields no points but still warns, unlike the exact
    // "Polygon[]".
    const Case cases[] = {
        {"", 0},
        {"Polygon", 0},
        {"polygon[(1,2,3)]", 0},
        {"Polygon[", 0},
        {"Polygon[x]", 0},
        {"Polygon[(1,2", 0},
        {"Polygon[(1,2,3)", 0},          // no character after the point
        {"Polygon[(1,2,3),", 1},
        {"Polygon[(1,2,3),(4,5)]", 1},
        {"Polygon[(1,2,3),(4,5,6),(7,8,)]", 2},
        {"Polygon[(1,2,3),(4,5,6)] ", 2}, // complete; the rest is never read
        {"Polygon[] ", 0},
        {"Polygon[(1,2,3) ,(4,5,6)]", 1},
        {"Polygon[(1,2,3), (4,5,6)]", 1}, // only numbers skip blanks
        {"Polygon[(,,)]", 0},
    };
    for (const Case& c : cases)
    {
        // A fresh capture for each case, so that the warnings of earlier texts are not counted.
        testing_support::LogCapture log;
        const std::string text(c.text, c.text + std::strlen(c.text));
        EXPECT_EQ(math::parsePolygon3(text).size(), c.points) << text;
        // Picks out the one row that is read to its closing bracket: two points and a blank after
        // the bracket. The other row with two points breaks off in its third and ends in ']'.
        // Testing the count first also keeps back() away from the empty text.
        const bool complete = c.points == 2 && text.back() != ']';
        EXPECT_EQ(log.count(eLogLevelWarning, "[parsePolygon3]"), complete ? 0 : 1) << text;
    }

    testing_support::LogCapture log;
    // A vector is all or nothing: when the text does not scan, the components already read are
    // dropped and zero comes back.
    EXPECT_EQ(math::parseVector2("(1;2)"), V2(0, 0));
    EXPECT_EQ(math::parseVector3("(1,2)"), V3(0, 0, 0));
    EXPECT_EQ(math::parseVector3(""), V3(0, 0, 0));
    EXPECT_EQ(log.count(eLogLevelWarning, "does not scan"), 3);
}

TEST(GeometryTextReaders, SeparatorAfterAPointIsReadAndIgnored)
{
    // Only ']' after a point ends the list; any other character separates.
    EXPECT_EQ(math::parsePolygon3("Polygon[(1,2,3);(4,5,6)]").size(), 2u);
    // The length is given because a plain literal would end at the embedded zero. The 24
    // characters are 15 up to the first ')', the zero, 7 for the second point and the final ']'.
    const std::string embedded("Polygon[(1,2,3)\0(4,5,6)]", 24);
    EXPECT_EQ(math::parsePolygon3(embedded).size(), 2u);
}

TEST(GeometryTextWriters, PointAndTriangleCommands)
{
    EXPECT_EQ(V2(1.5f, -2.0f).toGeoGebraString(), "Point[{1.500000000,-2.000000000}]");
    EXPECT_EQ(V3(1.5f, -2.0f, 0.25f).toGeoGebraString(), "(1.500000000,-2.000000000,0.250000000)");

    // One triangle and a spare point; the spare is left out of the command, since only full groups
    // of three are written.
    const std::vector<V3> four = {{0, 0, 0}, {1, 0, 0}, {0, 1, 2.5f}, {9, 9, 9}};
    EXPECT_EQ(math::trianglesToExecuteCommand(four),
              "Execute[{\"Polygon[(0.000000,0.000000,0.000000),(1.000000,0.000000,0.000000),"
              "(0.000000,1.000000,2.500000)]\"}]");

    std::vector<V3> six = four;
    // Two more points complete the second group, so the former spare now opens the second
    // triangle.
    six.resize(6, V3(-1, -2, -3));
    const std::string two = math::trianglesToExecuteCommand(six);
    EXPECT_NE(two.find("]\",\"Polygon[(9.000000,9.000000,9.000000),(-1.000000,-2.000000,-3.000000),"), std::string::npos)
        << two;
    EXPECT_EQ(math::trianglesToExecuteCommand({}), "Execute[{}]");
    EXPECT_EQ(math::trianglesToExecuteCommand({{1, 2, 3}, {4, 5, 6}}), "Execute[{}]");

    testing_support::LogCapture log;
    // The 2D form drops z, so the 2.5 of the third point does not appear in the logged text.
    math::printTriangles2D(four, "roof");
    ASSERT_EQ(log.entries.size(), 1u);
    EXPECT_EQ(log.entries[0].level, eLogLevelInfo);
    EXPECT_EQ(log.entries[0].text,
              "roof Execute[{\"Polygon[(0.000000,0.000000),(1.000000,0.000000),(0.000000,1.000000)]\"}]\n");
}

TEST(GeometryTextReaders, PolygonsSegmentsAndLines)
{
    testing_support::LogCapture log;
    EXPECT_TRUE(math::parsePolygon("Polygon[]").empty());
    EXPECT_EQ(math::parsePolygon("Polygon[(30,-13),(32,-14),(32,-14),(33,-15),(34,-10),(35,-17)]"),
              (math::Ring2<float>{{30, -13}, {32, -14}, {32, -14}, {33, -15}, {34, -10}, {35, -17}}));
    // Blanks are accepted in front of a number, even in the middle of a pair.
    const math::Ring2<float> blanks = math::parsePolygon(
        "Polygon[(-3.6046,3.2242),(-3.6046,-2.4553),(3.5632,-2.4093),(2.7818, -0.771),(1.6082, 1.6898),(0.8763, "
        "3.2242)]");
    ASSERT_EQ(blanks.size(), 6u);
    EXPECT_EQ(blanks[3], V2(2.7818f, -0.771f));
    EXPECT_EQ(blanks[5], V2(0.8763f, 3.2242f));

    const math::Ring2<float> exact =
        math::parsePolygon("Polygon[(-3.119047641754150390625,3.708333492279052734375)]");
    ASSERT_EQ(exact.size(), 1u);
    EXPECT_TRUE(sameBits(exact[0].x, -3.119047641754150390625f));
    EXPECT_TRUE(sameBits(exact[0].y, 3.708333492279052734375f));

    const math::Segment2<float> wall = math::parseSegment2("Segment[(-9.990001,20.646002),(-9.990001,13.609000)]");
    EXPECT_EQ(wall.start, V2(-9.990001f, 20.646002f));
    EXPECT_EQ(wall.end, V2(-9.990001f, 13.609f));
    const math::Segment2<float> vertical = math::parseSegment2("Segment[(0.0,-1.0),(0.0,1.0)]");
    EXPECT_EQ(vertical.start, V2(0, -1));
    EXPECT_EQ(vertical.end, V2(0, 1));
    const math::Segment3<float> spatial = math::parseSegment3("Segment[(1,2,3),(-4,5.5,-0)]");
    EXPECT_EQ(spatial.start, V3(1, 2, 3));
    EXPECT_EQ(spatial.end, V3(-4, 5.5f, 0));
    EXPECT_TRUE(std::signbit(spatial.end.z));

    const math::Line2<float> horizontal = math::parseLine("Line[(10,0),(-10,0)]");
    EXPECT_EQ(horizontal.origin, V2(10, 0));
    // The direction is the second point minus the first, (-10, 0) - (10, 0), and keeps its length
    // of 20.
    EXPECT_EQ(horizontal.direction, V2(-20, 0));
    const math::Line2<float> upright = math::parseLine("Line[(0,10),(0,-10)]");
    EXPECT_EQ(upright.origin, V2(0, 10));
    EXPECT_EQ(upright.direction, V2(0, -20));
    EXPECT_EQ(log.problems(), 0);
}

TEST(GeometryTextReaders, MalformedPairsKeepWhatScanned)
{
    struct Case
    {
        const char* text;
        V2 start;
        V2 end;
    };
    // The same rule as for polygons, applied to each end: an end is stored only when a character
    // follows it. "Segment[(1,2),(3,4)" therefore keeps its start and leaves its end at zero.
    const Case cases[] = {
        {"Segment[(1,2)", {0, 0}, {0, 0}},     // no character after the point
        {"Segment[(1,2),(3", {1, 2}, {0, 0}},
        {"Segment[(1,2),(3,4)", {1, 2}, {0, 0}},
        {"Segment[x]", {0, 0}, {0, 0}},
        {"Line[(1,2),(3,4)]", {0, 0}, {0, 0}}, // not a segment
        {"", {0, 0}, {0, 0}},
    };
    for (const Case& c : cases)
    {
        testing_support::LogCapture log;
        const math::Segment2<float> segment = math::parseSegment2(c.text);
        EXPECT_EQ(segment.start, c.start) << c.text;
        EXPECT_EQ(segment.end, c.end) << c.text;
        EXPECT_EQ(log.count(eLogLevelWarning, "[parseSegment2]"), 1) << c.text;
    }
    testing_support::LogCapture log;
    const math::Line2<float> line = math::parseLine("Line[(1,2),(x,4)]");
    EXPECT_EQ(line.origin, V2(1, 2));
    // The second point does not scan and counts as (0, 0), so the direction becomes (0, 0) - (1,
    // 2). A bad line thus still returns a direction that is not zero, and only the warning tells.
    EXPECT_EQ(line.direction, V2(-1, -2));
    EXPECT_EQ(math::parseSegment3("Segment[(1,2,3),(4,5)]").end, V3(0, 0, 0));
    EXPECT_EQ(math::parsePolygon("Polygon[(1,2),(3,4),(5,6").size(), 2u);
    // One problem for each of the three readings above.
    EXPECT_EQ(log.problems(), 3);
}

// The 2D polygon command writes every float exactly: any ring reads back bit
// for bit, negative zero, the smallest subnormal, the largest value and
// infinities included.
TEST(GeometryTextRoundTrip, PolygonCommandReadsBackBitForBit)
{
    math::Ring2<float> ring{{-0.0f, 1.4e-45f}, {3.4028235e38f, -3.4028235e38f},
                            {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()}};
    std::mt19937 random(7);
    std::uniform_int_distribution<uint32_t> bits;
    // Random bit patterns spread over all exponents, where random values from a range would hardly
    // reach tiny numbers. The seed is fixed, so a failure repeats.
    while (ring.size() < 200)
    {
        float v[2];
        for (float& f : v)
        {
            const uint32_t b = bits(random);
            std::memcpy(&f, &b, sizeof f);
        }
        // Patterns for infinity or not-a-number are thrown away; the infinities are already in the
        // starting ring.
        if (std::isfinite(v[0]) && std::isfinite(v[1]))
            ring.emplace_back(v[0], v[1]);
    }
    testing_support::LogCapture log;
    const math::Ring2<float> back = math::parsePolygon(ring.toPolygonCommand());
    // Must hold before the loop, which indexes both rings by the size of the first.
    ASSERT_EQ(back.size(), ring.size());
    for (size_t i = 0; i < ring.size(); ++i)
    {
        EXPECT_TRUE(sameBits(back[i].x, ring[i].x)) << i;
        EXPECT_TRUE(sameBits(back[i].y, ring[i].y)) << i;
    }
    EXPECT_EQ(log.problems(), 0);
}

TEST(GeometryTextWriters, PolygonCommands)
{
    // An empty ring is written as "{}" and not as "Polygon[]", the empty form the readers accept
    // without a warning.
    EXPECT_EQ(math::Ring2<float>().toPolygonCommand(), "{}");
    const std::string z64(64, '0');
    const math::Ring2<float> pair{{1, 2}, {3, 4}};
    EXPECT_EQ(pair.toPolygonCommand(),
              "Polygon[(1." + z64 + ",2." + z64 + "),(3." + z64 + ",4." + z64 + ")]");
    // The longest piece, a float written with 64 decimals, is written whole.
    const math::Ring2<float> largest{{-3.4028235e38f, 0}};
    // The first number takes a sign, 39 digits, the point and 64 decimals, 105 in all; the zero
    // takes 66. With the 12 fixed characters that makes 183.
    EXPECT_EQ(largest.toPolygonCommand().size(), std::string("Polygon[(,)]").size() + (1 + 39 + 1 + 64) + (2 + 64));

    EXPECT_EQ(math::Ring3<float>().toString(), "{}");
    EXPECT_EQ((math::Ring3<float>{{1, -2.5f, 0}, {0, 0, 3}}).toString(),
              "Polygon[(1.000000000,-2.500000000,0.000000000),(0.000000000,0.000000000,3.000000000)]");

    testing_support::LogCapture log;
    pair.print("room");
    ASSERT_EQ(log.entries.size(), 1u);
    EXPECT_EQ(log.entries[0].level, eLogLevelInfo);
    EXPECT_EQ(log.entries[0].text, "room " + pair.toPolygonCommand() + "\n");
}

TEST(GeometryTextWriters, PolygonAndMultiPolygonTexts)
{
    const math::Ring2<float> square{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const math::Ring2<float> hole{{0.25f, 0.25f}, {0.25f, 0.5f}, {0.5f, 0.5f}};
    const math::Polygon2 withHole{square, {hole, hole}};
    // The argument is the indentation of the headings, and rings go two blanks deeper: 4 for
    // "Contour:" and 6 for its ring.
    EXPECT_EQ(withHole.toString("    "), "    Contour:\n      " + square.toPolygonCommand() + "\n    Holes:\n      " +
                                             hole.toPolygonCommand() + "\n      " + hole.toPolygonCommand() + "\n");

    const math::MultiPolygon2 room{math::Polygon2{square, {}}};
    // The "Holes:" heading is written even when there are none.
    EXPECT_EQ(room.toString("roomMultiPolygon"),
              "roomMultiPolygon :\nContour:\n  " + square.toPolygonCommand() + "\nHoles:\n");
    EXPECT_EQ(math::MultiPolygon2{}.toString("none"), "none :\n");
    const math::MultiPolygon2 two{math::Polygon2{square, {}}, withHole};
    // A multi-polygon is its name line followed by the texts of its polygons, each without
    // indentation.
    EXPECT_EQ(two.toString("two"), "two :\n" + two[0].toString("") + two[1].toString(""));

    testing_support::LogCapture log;
    room.print("roomMultiPolygon");
    ASSERT_EQ(log.entries.size(), 1u);
    EXPECT_EQ(log.entries[0].level, eLogLevelInfo);
    EXPECT_EQ(log.entries[0].text, room.toString("roomMultiPolygon"));
}

TEST(GeometryTextWriters, SegmentCommands)
{
    // An empty label adds no leading blank, and an empty list still gives a complete command.
    EXPECT_EQ(math::segmentsToExecuteCommand({}, ""), "Execute[{}]");
    const std::vector<math::Segment3<float>> walls{{{0, 0, 0}, {4, 0, 2.5f}}, {{4, 0, 0}, {4, -3, 0}}};
    // A label is set off by one blank. Coordinates have nine decimals here, against six in the
    // triangle command.
    EXPECT_EQ(math::segmentsToExecuteCommand({walls[0]}, "walls"),
              "walls Execute[{\"Segment[(0.000000000,0.000000000,0.000000000),(4.000000000,0.000000000,"
              "2.500000000)]\"}]");
    EXPECT_EQ(math::segmentsToExecuteCommand(walls, ""),
              "Execute[{\"Segment[(0.000000000,0.000000000,0.000000000),(4.000000000,0.000000000,2.500000000)]\","
              "\"Segment[(4.000000000,0.000000000,0.000000000),(4.000000000,-3.000000000,0.000000000)]\"}]");
}
