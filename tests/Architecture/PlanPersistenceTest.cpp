/*
 * Checks how a plan loads messages with older fields and that saving leaves those fields unset.
 * The first test parses text messages holding a two-dimensional placement, an altitude or a
 * two-dimensional box, loads each into a fresh plan and compares the three-dimensional result. The
 * second saves a plan, inspects the message and loads it into another fresh plan. Both start from
 * loadingPlan(), so a box that the message does not supply is the default snapshot's.
 */
#include "Architecture/Plan.h"
#include "Architecture/PlanSnapshot.h"
#include "Architecture/architecture.pb.h"

#include <google/protobuf/text_format.h>
#include <gtest/gtest.h>

#include <string>

using V3 = math::Vector3<float>;

namespace
{
// A plan outside any storey, as loading builds it from the default snapshot.
arch::Plan loadingPlan()
{
    const arch::PlanSnapshot defaults;
    // The invalid id is only a start value: load() replaces it with the one in the message, 40 or
    // 77 in the tests below.
    return arch::Plan(defaults.transform, defaults.localBox, defaults.echelle, defaults.imageRatio,
                      defaults.opacity, nullptr, arch::Id::INVALID, defaults.typeName);
}

proto::arch::Plan parse(const std::string& text)
{
    proto::arch::Plan message;
    google::protobuf::TextFormat::Parser parser;
    // Old projects miss fields that were required when they were written.
    parser.AllowPartialMessage(true);
    // An ASSERT macro cannot be used in a function that returns a value, so after a failed parse
    // the test is marked failed but goes on with whatever was read.
    EXPECT_TRUE(parser.ParseFromString(text, &message)) << text;
    return message;
}

// The part every message below shares: scale and look.
const std::string COMMON = "echelle { x: 2 y: 3 } imageratio: 1.25 opacity: 0.5 ";
// The three prefixes share id 40 and differ only in the altitude: absent, 0 or 1.5. Absent and 0
// both give a height of 0.
const std::string ID = "super { super { id { value: 40 } } } ";
const std::string ID_AT_0 = "super { super { id { value: 40 } } deprecated_altitude: 0 } ";
const std::string ID_AT_1_5 = "super { super { id { value: 40 } } deprecated_altitude: 1.5 } ";

TEST(PlanPersistence, OldPlansLoadTheirTwoDimensionalPlacement)
{
    // Cosine and sine of 45 degrees: a quaternion holds half the angle, so a quarter turn about z
    // has w = z = 0.7071.
    const float half = 0.70710677f;
    struct Case
    {
        const char* name;
        std::string text;
        V3 position;
        math::Quaternion rotation;
        V3 scale;
        math::AABB3 box;
    };
    // Expected wherever the message has no deprecated_aabb2: loading then leaves the box as
    // constructed.
    const math::AABB3 constructed = arch::PlanSnapshot().localBox;
    const Case cases[] = {
        {"quarter turn",
         ID_AT_0 +
             "deprecated_transform2 { position { x: 2 y: 3 } orientation { s: 1 c: 0 } scale { x: 0.5 y: 0.5 } }",
         V3(2, 3, 0), math::Quaternion(half, 0, 0, half), V3(0.5f, 0.5f, 1), constructed},
        {"raised",
         ID_AT_1_5 +
             "deprecated_transform2 { position { x: 2 y: 3 } orientation { s: 1 c: 0 } scale { x: 0.5 y: 0.5 } }",
         V3(2, 3, 1.5f), math::Quaternion(half, 0, 0, half), V3(0.5f, 0.5f, 1), constructed},
        {"no orientation", ID + "deprecated_transform2 { position { x: -1 y: 4 } scale { x: 2 y: 3 } }",
         V3(-1, 4, 0), math::Quaternion::IDENTITY, V3(2, 3, 1), constructed},
        {"old box",
         ID + "deprecated_aabb2 { minimum { x: -1 y: -2 } maximum { x: 3 y: 4 } }"
              "transform { position { x: 1 y: 2 z: 3 } orientation { x: 0 y: 0 z: 0 w: 1 } scale { x: 1 y: 1 z: 1 } }",
         V3(1, 2, 3), math::Quaternion::IDENTITY, V3(1, 1, 1), math::AABB3(V3(-1, -2, 0), V3(3, 4, 0))},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        arch::Plan plan = loadingPlan();
        plan.load(parse(COMMON + c.text));
        const math::Transform3& t = plan.transform();
        EXPECT_EQ(t.position, c.position);
        // Compared by component with a tolerance, since the expected value is rounded. The negated
        // quaternion, though the same rotation, would fail here.
        EXPECT_NEAR(t.rotation.w, c.rotation.w, 1e-6f);
        EXPECT_NEAR(t.rotation.x, c.rotation.x, 1e-6f);
        EXPECT_NEAR(t.rotation.y, c.rotation.y, 1e-6f);
        EXPECT_NEAR(t.rotation.z, c.rotation.z, 1e-6f);
        EXPECT_EQ(t.scale, c.scale);
        EXPECT_EQ(plan.box().minimum, c.box.minimum);
        EXPECT_EQ(plan.box().maximum, c.box.maximum);
        EXPECT_EQ(plan.getId(), arch::Id(40));
        EXPECT_EQ(plan.echelle(), math::Vector2<float>(2, 3));
        EXPECT_EQ(plan.imageRatio(), 1.25f);
        EXPECT_EQ(plan.opacity(), 0.5f);
    }
}

TEST(PlanPersistence, SavedPlansLoadAgainWithoutOldFields)
{
    // The quaternion has unit length (0.36 + 0.64 = 1). The box is not empty, so the empty box
    // found after loading shows that it did not travel through the message.
    arch::Plan plan(math::Transform3(V3(1, -2, 0.5f), math::Quaternion(0.6f, 0.0f, 0.0f, 0.8f), V3(2, 3, 1)),
                    math::AABB3(V3(-4, -3, 0), V3(4, 3, 0)), math::Vector2<float>(0.02f, 0.03f), 1.3333f, 0.35f,
                    nullptr, arch::Id(77), "plans/ground floor.png");
    proto::arch::Plan saved;
    plan.save(saved);
    // True only when every required field is set, nested messages included.
    EXPECT_TRUE(saved.IsInitialized()) << saved.InitializationErrorString();
    EXPECT_FALSE(saved.has_deprecated_transform2());
    EXPECT_FALSE(saved.has_deprecated_aabb2());
    EXPECT_FALSE(saved.has_deprecated_aabb());
    EXPECT_FALSE(saved.has_deprecated_meta_data());
    EXPECT_FALSE(saved.has_filename_deprecated());
    EXPECT_FALSE(saved.super().has_deprecated_altitude());

    arch::Plan loaded = loadingPlan();
    loaded.load(saved);
    EXPECT_EQ(loaded.getId(), plan.getId());
    EXPECT_EQ(loaded.transform(), plan.transform());
    EXPECT_EQ(loaded.typeName(), "plans/ground floor.png");
    EXPECT_EQ(loaded.echelle(), plan.echelle());
    EXPECT_EQ(loaded.imageRatio(), plan.imageRatio());
    EXPECT_EQ(loaded.opacity(), plan.opacity());
    // The box comes from the image, not from the file.
    EXPECT_TRUE(loaded.box().isEmpty());
}
} // namespace
