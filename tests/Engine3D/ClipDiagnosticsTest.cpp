/*
 * Checks the text that the DynamicStorage dump functions send to the log. The tests open a
 * LogCapture, run a dump while it is in scope and compare the captured entries by count, order and
 * wording. Entry counts are asserted before single entries are indexed. Coordinates are either
 * compared as text or parsed back into points by pointsOf. The last test runs a real clip first,
 * so the printed cut segments can be held against the recorded ones.
 */
#include "Engine3D/DynamicStorage.h"
#include "Engine3D/VertexFormat.h"
#include "LogCapture.h"
#include "Math/GeometryText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using engine3D::DynamicStorage;
using math::ConvexVolume;
using math::Plane;
using V3 = math::Vector3<float>;
using testing_support::LogCapture;

namespace
{
// Every "(x,y,z)" of a text, read back.
std::vector<V3> pointsOf(const std::string& text)
{
    // Pairs each '(' with the next ')' and parses what they enclose, so "(1,2,3) (4,5,6)" gives
    // two points in text order. Other bracketed text would be parsed as a point too, which is why
    // callers cut the text down first.
    std::vector<V3> points;
    for (size_t open = text.find('('); open != std::string::npos; open = text.find('(', open + 1))
        points.push_back(math::parseVector3(text.substr(open, text.find(')', open) - open + 1)));
    return points;
}

const float kHalf = std::sqrt(0.5f);
} // namespace

TEST(ClipDiagnostics, PlaneTextAndSquare)
{
    // The printed distance is the negated d: Plane(V3(0, 0, 1), -2) prints 2. The expected corners
    // are those of a 20 x 20 square through the origin, projected at right angles onto the plane.
    // In the diagonal case (0,-10,-10) lies -7.071 along the normal and so lands on (5,-5,-10).
    const struct
    {
        const char* name;
        Plane plane;
        // An empty text skips the comparison of normal and distance; the square is still checked.
        std::string text;
        std::vector<V3> square;
    } cases[] = {
        {"horizontal z = 2",
         Plane(V3(0, 0, 1), -2),
         "normal = (0.000000000,0.000000000,1.000000000) distance = 2.000000000",
         {{-10, -10, 2}, {10, -10, 2}, {10, 10, 2}, {-10, 10, 2}}},
        {"vertical x = 3: the x = 0 square",
         Plane(V3(1, 0, 0), -3),
         "normal = (1.000000000,0.000000000,0.000000000) distance = 3.000000000",
         {{3, -10, -10}, {3, 10, -10}, {3, 10, 10}, {3, -10, 10}}},
        {"vertical y = -1: the y = 0 square",
         Plane(V3(0, 1, 0), 1),
         "normal = (0.000000000,1.000000000,0.000000000) distance = -1.000000000",
         {{-10, -1, -10}, {10, -1, -10}, {10, -1, 10}, {-10, -1, 10}}},
        {"diagonal, a tie: the x = 0 square",
         Plane(V3(kHalf, kHalf, 0), 0),
         "",
         {{5, -5, -10}, {-5, 5, -10}, {-5, 5, 10}, {5, -5, 10}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogCapture capture;
        DynamicStorage::dumpCuts({c.plane}, {{}});
        // Even a plane without segments gives seven entries: "cuts", "{", the plane, its "    {",
        // the segment line, "    }" and "}". The plane is therefore entry 2.
        ASSERT_EQ(capture.entries.size(), 7u);
        const std::string& line = capture.entries[2].text;
        ASSERT_EQ(line.rfind("    plane ", 0), 0u) << line;
        if (!c.text.empty())
        {
            // Ten is the length of "    plane ", matched just above.
            EXPECT_EQ(line.substr(10, c.text.size()), c.text);
        }
        // Starting at "Polygon[" keeps the bracketed normal out of the points.
        const std::vector<V3> points = pointsOf(line.substr(line.find("Polygon[")));
        ASSERT_EQ(points.size(), 4u) << line;
        // Corners are compared by index, so the starting corner and the winding matter, not just
        // the shape.
        for (size_t i = 0; i < 4; ++i)
            EXPECT_LT(points[i].distance(c.square[i]), 1e-5f) << i << ": " << line;
    }
}

TEST(ClipDiagnostics, DumpsLogTheirLines)
{
    const ConvexVolume volume = {Plane(V3(0, 0, 1), -2), Plane(V3(0, 1, 0), 0.25f)};
    {
        LogCapture capture;
        DynamicStorage::dumpVolume(volume);
        ASSERT_EQ(capture.entries.size(), 2u);
        for (size_t i = 0; i < 2; ++i)
        {
            EXPECT_EQ(capture.entries[i].level, eLogLevelInfo);
            // Plane lines carry a leading blank and a line break of their own, unlike the entries
            // of dumpCuts, which have no trailing break.
            EXPECT_EQ(capture.entries[i].text, " " + volume[i].toString() + "\n");
        }
    }
    {
        LogCapture capture;
        // The second argument is one keep volume with a single plane, so its heading is followed
        // by just one plane line.
        DynamicStorage::dumpVolumes({volume}, {{volume[0]}});
        std::vector<std::string> texts;
        for (const auto& entry : capture.entries)
        {
            EXPECT_EQ(entry.level, eLogLevelInfo);
            texts.push_back(entry.text);
        }
        EXPECT_EQ(texts, (std::vector<std::string>{"== clipVolumes ==", "= volume =", " " + volume[0].toString() + "\n",
                                                    " " + volume[1].toString() + "\n", "== keepVolumes ==",
                                                    "= volume =", " " + volume[0].toString() + "\n"}));
    }
    {
        LogCapture capture;
        const std::vector<math::Segment3<float>> segments = {{{0.1f, -7.25f, 2}, {1e-5f, 3.3333333f, 2}}};
        DynamicStorage::dumpCuts({volume[0]}, {segments});
        ASSERT_EQ(capture.entries.size(), 7u);
        EXPECT_EQ(capture.entries[0].text, "cuts");
        EXPECT_EQ(capture.entries[1].text, "{");
        EXPECT_EQ(capture.entries[3].text, "    {");
        // The expected text comes from the same formatter the dump is compared with, so this pins
        // the indent and the wiring but not the number format.
        EXPECT_EQ(capture.entries[4].text, "        " + math::segmentsToExecuteCommand(segments, ""));
        EXPECT_EQ(capture.entries[5].text, "    }");
        EXPECT_EQ(capture.entries[6].text, "}");
    }
}

TEST(ClipDiagnostics, GroupsTextReadsBack)
{
    const std::vector<ConvexVolume> clip = {{Plane(V3(0, 1, 0), -5)}};
    // The plane x = 100 cannot touch the triangle, whose x ends at 5. It stands for a plane that
    // has no cuts but must still be printed.
    const std::vector<ConvexVolume> keep = {{Plane(V3(0, 1, 0), -2), Plane(V3(1, 0, 0), -100)}};
    DynamicStorage input;
    input.begin(engine3D::kPrimitiveModeTriangles, 0, false, false, false);
    input.addGeometry({{-5, 0, 0}, {5, 0, 0}, {0, 10, 0}}, {}, {}, {});
    DynamicStorage output;
    DynamicStorage::CutRecord cuts;
    input.clip(clip, keep, output, &cuts);

    LogCapture capture;
    DynamicStorage::dumpGroups(clip, keep, cuts);
    ASSERT_EQ(capture.entries.size(), 1u);
    EXPECT_EQ(capture.entries[0].level, eLogLevelInfo);
    const std::string& text = capture.entries[0].text;
    const std::string emptyPlane = "    {\n        Execute[{}]\n    }\n";
    EXPECT_NE(text.find("group {\n    plane normal = (0.000000000,1.000000000,0.000000000) distance = 2.000000000 "),
              std::string::npos)
        << text;
    EXPECT_NE(text.find(emptyPlane + "}\ngroup {\n"), std::string::npos) << text; // the keep volume's x plane
    EXPECT_EQ(text.substr(text.size() - 2), "}\n");

    // The segment points read back as recorded.
    std::vector<V3> recorded;
    for (const auto& volume : cuts)
        for (const auto& segments : volume)
            for (const auto& s : segments)
                recorded.insert(recorded.end(), {s.start, s.end});
    // One segment at y = 2 from the keep volume and one at y = 5 from the clip volume, two points
    // each.
    ASSERT_EQ(recorded.size(), 4u);
    std::vector<V3> printed;
    // Reading only from "Segment[" to its ']' leaves out the polygon corners, which are bracketed
    // in the same way.
    for (size_t at = text.find("Segment["); at != std::string::npos; at = text.find("Segment[", at + 1))
    {
        const std::vector<V3> points = pointsOf(text.substr(at, text.find(']', at) - at));
        printed.insert(printed.end(), points.begin(), points.end());
    }
    ASSERT_EQ(printed.size(), recorded.size());
    // Near 2 or 4 neighbouring floats are more than 1e-7 apart, so at this tolerance only the
    // identical float passes.
    for (size_t i = 0; i < printed.size(); ++i)
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(printed[i][k], recorded[i][k], 1e-9) << i;
}
