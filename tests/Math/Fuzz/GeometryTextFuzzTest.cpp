#include "Math/GeometryText.h"

#include "ThreadCpuTime.h"
#include "Utilities/Log.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace
{
const char* const kSeeds[] = {
    "Polygon[]",
    "Polygon[(30,-13),(32,-14),(32,-14),(33,-15),(34,-10),(35,-17)]",
    "Polygon[(-3.6046,3.2242),(-3.6046,-2.4553),(3.5632,-2.4093),(2.7818, -0.771),(1.6082, 1.6898),(0.8763, 3.2242)]",
    "Polygon[(-3.119047641754150390625,3.708333492279052734375),(1,2)]",
    "Polygon[(3,2,0),(-3,2,0),(-3,1,0),(3,1,0)]",
    "Polygon[(3,2,-0)]",
    "Segment[(-9.990001,20.646002),(-9.990001,13.609000)]",
    "Segment[(0.0,-1.0),(0.0,1.0)]",
    "Segment[(1,2,3),(4,5,6)]",
    "Line[(10,0),(-10,0)]",
    "Line[(0,10),(0,-10)]",
    "(1, 2)",
    "(-1, -1)",
    "(1.000000000,-2.500000000,0.000000000)",
};

// Characters the forms are made of, plus a few that break them.
const char kAlphabetChars[] = "()[],.;-+eE0123456789 PolygnSemtLi\t\n\0xnaINF";
const std::string kAlphabet(kAlphabetChars, sizeof(kAlphabetChars) - 1);

// One random edit: overwrite, insert, erase, duplicate a range, truncate,
// or splice in a piece of another seed.
void mutate(std::string& text, std::mt19937& random)
{
    auto pick = [&random](size_t n) { return n == 0 ? 0 : std::uniform_int_distribution<size_t>(0, n - 1)(random); };
    const char c = kAlphabet[pick(kAlphabet.size())];
    switch (pick(6))
    {
    case 0:
        if (!text.empty())
            text[pick(text.size())] = c;
        break;
    case 1:
        text.insert(text.begin() + static_cast<std::ptrdiff_t>(pick(text.size() + 1)), c);
        break;
    case 2:
        if (!text.empty())
        {
            const size_t at = pick(text.size());
            text.erase(at, 1 + pick(text.size() - at));
        }
        break;
    case 3:
        if (!text.empty())
        {
            const size_t at = pick(text.size());
            const std::string piece = text.substr(at, 1 + pick(16));
            text.insert(pick(text.size() + 1), piece);
        }
        break;
    case 4:
        text.resize(pick(text.size() + 1));
        break;
    default:
    {
        const std::string other = kSeeds[pick(sizeof(kSeeds) / sizeof(kSeeds[0]))];
        const size_t at = pick(other.size());
        text.insert(pick(text.size() + 1), other.substr(at, 1 + pick(24)));
        break;
    }
    }
}
} // namespace

// Seeded, so a failure repeats: every reader on mutations of the recorded
// forms must return, without throwing, a result no larger than the text allows.
TEST(GeometryTextFuzz, ReadersSurviveMutatedForms)
{
    utilities::setLogSink([](int32_t, const char*, int32_t, const std::string&) {});
    std::mt19937 random(20261212);
    const double start = testsupport::threadCpuSeconds();
    size_t pointsRead = 0;
    for (int iteration = 0; iteration < 20000; ++iteration)
    {
        std::string text = kSeeds[static_cast<size_t>(iteration) % (sizeof(kSeeds) / sizeof(kSeeds[0]))];
        const int edits = 1 + iteration % 4;
        for (int e = 0; e < edits; ++e)
            mutate(text, random);

        // A point takes at least "(a,b)" or "(a,b,c)" and one more character.
        const std::vector<math::Vector3<float>> points3 = math::parsePolygon3(text);
        ASSERT_LE(points3.size(), text.size() / 8) << text;
        pointsRead += points3.size();
        const math::Ring2<float> ring = math::parsePolygon(text);
        ASSERT_LE(ring.size(), text.size() / 6) << text;
        pointsRead += ring.size();
        math::parseVector2(text);
        math::parseVector3(text);
        math::parseSegment2(text);
        math::parseSegment3(text);
        math::parseLine(text);
    }
    utilities::setLogSink(nullptr);
    EXPECT_GT(pointsRead, 0u) << "the mutations never left a readable point";
    // The readers are linear in the text: about 1 s here under the sanitizers.
    EXPECT_LT(testsupport::threadCpuSeconds() - start, 20.0);
}
