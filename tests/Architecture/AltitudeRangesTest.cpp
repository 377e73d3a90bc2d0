#include "WallObjectFixture.h"

#include "Architecture/AltitudeRanges.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <random>
#include <utility>
#include <vector>

using Ranges = std::vector<std::pair<float, float>>;

namespace
{
class AltitudeRanges : public arch_test::WallObjectFixture
{
};

// Merging by restarting from the first pair after each merge, as plainly as
// it can be written: the reference for the one-pass merge.
Ranges mergedByRestarting(Ranges ranges)
{
    std::stable_sort(ranges.begin(), ranges.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    bool merged = true;
    while (merged)
    {
        merged = false;
        for (size_t i = 0; i < ranges.size() && !merged; ++i)
            for (size_t j = i + 1; j < ranges.size() && !merged; ++j)
                if (std::min(ranges[i].second, ranges[j].second) - std::max(ranges[i].first, ranges[j].first) >= 0)
                {
                    ranges[i] = {std::min(ranges[i].first, ranges[j].first),
                                 std::max(ranges[i].second, ranges[j].second)};
                    ranges.erase(ranges.begin() + static_cast<long>(j));
                    merged = true;
                }
    }
    return ranges;
}

TEST_F(AltitudeRanges, SortAndMergeTable)
{
    struct Case
    {
        const char* name;
        Ranges input;
        Ranges expected;
    };
    const Case cases[] = {
        {"touching ranges merge", {{1, 2}, {0, 1}}, {{0, 2}}},
        {"a gap keeps two", {{2.6f, 5}, {0, 2.5f}}, {{0, 2.5f}, {2.6f, 5}}},
        {"a range inside another", {{0, 5}, {1, 2}}, {{0, 5}}},
        {"a late range bridges two", {{0, 1}, {2, 3}, {0.5f, 2.5f}}, {{0, 3}}},
        {"a long first range swallows later ones", {{0, 10}, {2, 3}, {4, 5}, {11, 12}}, {{0, 10}, {11, 12}}},
        {"empty", {}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Ranges ranges = c.input;
        arch::AltitudeRanges::sortAndMerge(ranges);
        EXPECT_EQ(c.expected, ranges);
    }

    // Random lists of 20 ranges merge as the restarting merge does.
    std::mt19937 random(50);
    std::uniform_real_distribution<float> start(0.0f, 20.0f);
    std::uniform_real_distribution<float> length(0.0f, 2.0f);
    for (int round = 0; round < 200; ++round)
    {
        Ranges ranges;
        for (int i = 0; i < 20; ++i)
        {
            const float bottom = std::round(start(random) * 4.0f) / 4.0f;
            ranges.emplace_back(bottom, bottom + std::round(length(random) * 4.0f) / 4.0f);
        }
        const Ranges expected = mergedByRestarting(ranges);
        arch::AltitudeRanges::sortAndMerge(ranges);
        ASSERT_EQ(expected, ranges) << "round " << round;
    }
}

TEST_F(AltitudeRanges, ChunksOfANodeSegment)
{
    // A list above the wall, 0.5 mm over its top: the bands join.
    arch::NodeList* lower = draw({{0, 0}, {4, 0}});
    draw({{0, 0}, {4, 0}}, false, 2.4995f, 2.5005f);
    EXPECT_EQ(Ranges({{0, 5}}), window(lower->firstNode(), 2, 0.5f)->allowedAltitudeRanges());
}

// Along a room's side with a wall standing on its top slab: the bottom slab
// never counts; the top slab counts only for objects that are not Wall
// objects, on the side away from the room. Where it does not count, it
// leaves a gap between two bands.
TEST_F(AltitudeRanges, SlabChunksOfARoomSide)
{
    arch::NodeList* contour = roomOfSize(4, 3);
    draw({{0, 0}, {4, 0}}, false, 2.5f, 2.75f);
    arch::Node* node = contour->firstNode();
    struct Case
    {
        const char* name;
        arch::EConstraintType type;
        const char* surface;
        Ranges expected;
    };
    const Case cases[] = {
        {"window inside", arch::ConstraintTypeWall, "eNodeAnchorSideLeft_center", {{0, 2.5f}, {2.75f, 5.25f}}},
        {"window outside", arch::ConstraintTypeWall, "eNodeAnchorSideRight_center", {{0, 2.5f}, {2.75f, 5.25f}}},
        {"shelf inside", arch::ConstraintTypeWallAttached, "eNodeAnchorSideLeft_side", {{0, 2.5f}, {2.75f, 5.25f}}},
        {"shelf outside", arch::ConstraintTypeWallAttached, "eNodeAnchorSideRight_side", {{0, 5.25f}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        arch::Object* object = attach(c.type, {{node, c.surface}}, at(2, 0, 0.5f));
        EXPECT_EQ(c.expected, object->allowedAltitudeRanges());
    }
}

TEST_F(AltitudeRanges, RoomSurfacesAndCarryingObjects)
{
    arch::Room* room = roomOn(draw({{0, 0}, {4, 0}, {4, 3}, {0, 3}}, true, 2.5f));
    arch::Room* lowRoom = roomOn(draw({{10, 0}, {14, 0}, {14, 3}, {10, 3}}, true, 2.45f));
    arch::Object* onFloor = attach(arch::ConstraintTypeWallCollision, {{room, "floor"}});
    arch::Object* onSlab = attach(arch::ConstraintTypeWallCollision, {{lowRoom, "topSlabTop"}});
    EXPECT_EQ(Ranges({{0, 2.5f}}), onFloor->allowedAltitudeRanges());
    ASSERT_EQ(1u, onSlab->allowedAltitudeRanges().size());
    EXPECT_FLOAT_EQ(2.7f, onSlab->allowedAltitudeRanges()[0].first);
    EXPECT_FLOAT_EQ(12.7f, onSlab->allowedAltitudeRanges()[0].second);

    // Over a carrying object: its band, whatever the carried one's type.
    arch::Object* table = create(arch::ConstraintTypeWallCollision, boxOfHeight(0.75f), at(20, 20, 0));
    arch::Object* lamp = attach(arch::ConstraintTypeWall, {{table, "Top_sideOut"}});
    EXPECT_EQ(Ranges({{0, 0.75f}}), lamp->allowedAltitudeRanges());
}

TEST_F(AltitudeRanges, FreeObjectsAndRoofs)
{
    arch::Object* chair = create(arch::ConstraintTypeWallCollision);
    EXPECT_EQ(Ranges({{0, 10}}), chair->allowedAltitudeRanges());
    EXPECT_EQ(std::make_pair(0.0f, 10.0f), chair->getAllowedAltitudeRange());

    // A roof may move by its own height, narrowed by the roofs at its z.
    arch::Object* roof = create(arch::ConstraintTypeRoof, boxOfHeight(2), at(0, 0, 3));
    EXPECT_EQ(Ranges({{1, 5}}), roof->allowedAltitudeRanges());
    arch::Object* lowRoof = create(arch::ConstraintTypeRoof, boxOfHeight(1), at(10, 0, 3));
    EXPECT_EQ(Ranges({{1, 4}}), roof->allowedAltitudeRanges());
    // A roof at another altitude does not narrow it.
    lowRoof->setTransformValue(at(10, 0, 3.5f));
    EXPECT_EQ(Ranges({{1, 5}}), roof->allowedAltitudeRanges());
    // Near the ground the range stops at 0.
    arch::Object* groundRoof = create(arch::ConstraintTypeRoof, boxOfHeight(2), at(20, 0, 1));
    EXPECT_EQ(Ranges({{0, 3}}), groundRoof->allowedAltitudeRanges());
}

TEST_F(AltitudeRanges, NodeWithoutNextNodeHasNoRange)
{
    arch::NodeList* list = draw({{0, 0}, {4, 0}});
    arch::Object* object = attach(arch::ConstraintTypeWallCollision, {{list->lastNode(), "eNodeAnchorSideLeft_side"}});
    EXPECT_TRUE(object->allowedAltitudeRanges().empty());
    EXPECT_EQ(std::make_pair(-FLT_MAX, FLT_MAX), object->getAllowedAltitudeRange());
}
} // namespace
