#include "Math/GeometryText.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using math::Vector2;
using math::Vector3;
using V2 = Vector2<float>;
using V3 = Vector3<float>;

namespace
{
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
        testing_support::LogCapture log;
        const std::string text(c.text, c.text + std::strlen(c.text));
        EXPECT_EQ(math::parsePolygon3(text).size(), c.points) << text;
        const bool complete = c.points == 2 && text.back() != ']';
        EXPECT_EQ(log.count(eLogLevelWarning, "[parsePolygon3]"), complete ? 0 : 1) << text;
    }

    testing_support::LogCapture log;
    EXPECT_EQ(math::parseVector2("(1;2)"), V2(0, 0));
    EXPECT_EQ(math::parseVector3("(1,2)"), V3(0, 0, 0));
    EXPECT_EQ(math::parseVector3(""), V3(0, 0, 0));
    EXPECT_EQ(log.count(eLogLevelWarning, "does not scan"), 3);
}

TEST(GeometryTextReaders, SeparatorAfterAPointIsReadAndIgnored)
{
    // Only ']' after a point ends the list; any other character separates.
    EXPECT_EQ(math::parsePolygon3("Polygon[(1,2,3);(4,5,6)]").size(), 2u);
    const std::string embedded("Polygon[(1,2,3)\0(4,5,6)]", 24);
    EXPECT_EQ(math::parsePolygon3(embedded).size(), 2u);
}

TEST(GeometryTextWriters, PointAndTriangleCommands)
{
    EXPECT_EQ(V2(1.5f, -2.0f).toGeoGebraString(), "Point[{1.500000000,-2.000000000}]");

    const std::vector<V3> four = {{0, 0, 0}, {1, 0, 0}, {0, 1, 2.5f}, {9, 9, 9}};
    EXPECT_EQ(math::trianglesToExecuteCommand(four),
              "Execute[{\"Polygon[(0.000000,0.000000,0.000000),(1.000000,0.000000,0.000000),"
              "(0.000000,1.000000,2.500000)]\"}]");

    std::vector<V3> six = four;
    six.resize(6, V3(-1, -2, -3));
    const std::string two = math::trianglesToExecuteCommand(six);
    EXPECT_NE(two.find("]\",\"Polygon[(9.000000,9.000000,9.000000),(-1.000000,-2.000000,-3.000000),"), std::string::npos)
        << two;
    EXPECT_EQ(math::trianglesToExecuteCommand({}), "Execute[{}]");
    EXPECT_EQ(math::trianglesToExecuteCommand({{1, 2, 3}, {4, 5, 6}}), "Execute[{}]");

    testing_support::LogCapture log;
    math::printTriangles2D(four, "roof");
    ASSERT_EQ(log.entries.size(), 1u);
    EXPECT_EQ(log.entries[0].level, eLogLevelInfo);
    EXPECT_EQ(log.entries[0].text,
              "roof Execute[{\"Polygon[(0.000000,0.000000),(1.000000,0.000000),(0.000000,1.000000)]\"}]\n");
}
