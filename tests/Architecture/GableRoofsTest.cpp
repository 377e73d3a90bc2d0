/*
 * Puts roof objects around one wall segment and checks the top altitude its first node reports. A
 * roof counts when its turned box meets the segment's outline in plan and its height span contains
 * the top reached so far; the top then rises to the roof's upper end. Roofs are taken in the
 * storey's order, so the result depends on which was placed first, and a node list crossing on the
 * wall's top cancels the raise.
 */
#include "RoofFixture.h"

#include "Architecture/Node.h"
#include "Architecture/NodeList.h"

#include <gtest/gtest.h>

#include <cmath>

using arch::Node;
using arch::Object;
using V3 = math::Vector3<float>;

namespace
{
class GableRoofs : public arch_test::RoofFixture
{
protected:
    // An open wall 2.5 high from (0, 0) to (4, 0), 0.25 thick: its outline
    // spans y from -0.125 to 0.125 and its top is 2.5.
    Node* segment(float x = 0.0f) { return draw({{x, 0}, {x + 4, 0}}, false, 2.5f, 0.0f, 0.25f)->firstNode(); }
    // The default box is 1 high from its origin, so a roof placed at z 2 spans 2 to 3. The
    // rotation takes effect only through the transform set after placing.
    Object* roof(const V3& at, const math::AABB3& localBox = box(-1, -1, 0, 1, 1, 1),
                 const math::Quaternion& rotation = math::Quaternion::IDENTITY,
                 arch::EConstraintType type = arch::ConstraintTypeRoof)
    {
        Object* object = place(type, localBox, at);
        object->setTransformValue(math::Transform3(at, rotation, V3(1, 1, 1)));
        return object;
    }
};

TEST_F(GableRoofs, RoofsOnTheSegmentRaiseItsTop)
{
    const float half = static_cast<float>(M_PI) / 4.0f;
    // The quaternion takes the cosine and sine of half the angle, so 45 degrees here gives a turn
    // of 90 degrees about z.
    const math::Quaternion quarterTurn(std::cos(half), 0, 0, std::sin(half));
    struct Case
    {
        const char* what;
        V3 at;
        math::AABB3 localBox;
        math::Quaternion rotation;
        arch::EConstraintType type;
        float top;
    };
    const math::AABB3 unit = box(-1, -1, 0, 1, 1, 1);
    const math::AABB3 long3 = box(-3, -0.5f, 0, 3, 0.5f, 1);
    const math::Quaternion none = math::Quaternion::IDENTITY;
    // The outline ends at y 0.125. A unit roof at y 1.125 reaches down to just 0.125 and counts,
    // one at 1.2 stops at 0.2 and does not. In height, a bottom at exactly 2.5 counts, 2.6 is too
    // high, and 1.4 ends at 2.4, too low. The long box at y 3 covers y 2.5 to 3.5 as it lies, but
    // 0 to 6 once turned.
    const Case cases[] = {
        {"over the wall", V3(2, 0, 2), unit, none, arch::ConstraintTypeRoof, 3.0f},
        {"touching the outline", V3(2, 1.125f, 2), unit, none, arch::ConstraintTypeRoof, 3.0f},
        {"beside the outline", V3(2, 1.2f, 2), unit, none, arch::ConstraintTypeRoof, 2.5f},
        {"standing on the top", V3(2, 0, 2.5f), unit, none, arch::ConstraintTypeRoof, 3.5f},
        {"wholly above", V3(2, 0, 2.6f), unit, none, arch::ConstraintTypeRoof, 2.5f},
        {"wholly below", V3(2, 0, 1.4f), unit, none, arch::ConstraintTypeRoof, 2.5f},
        {"not a roof", V3(2, 0, 2), unit, none, arch::ConstraintTypeWallCollision, 2.5f},
        {"long across, turned onto the wall", V3(2, 3, 2), long3, quarterTurn, arch::ConstraintTypeRoof, 3.0f},
        {"long along, clear of the wall", V3(2, 3, 2), long3, none, arch::ConstraintTypeRoof, 2.5f},
    };
    Node* node = segment();
    ASSERT_FLOAT_EQ(2.5f, node->topAltitudeWithSlabAndGableToNextNode());
    for (const Case& c : cases)
    {
        Object* object = roof(c.at, c.localBox, c.rotation, c.type);
        EXPECT_NEAR(c.top, node->topAltitudeWithSlabAndGableToNextNode(), 1e-5f) << c.what;
        storey.destroyObjectWithoutCommand(object);
        // The raise must go with the roof, otherwise the next case would start from the wrong top.
        EXPECT_FLOAT_EQ(2.5f, node->topAltitudeWithSlabAndGableToNextNode()) << c.what;
    }
}

TEST_F(GableRoofs, ListAlongTheSameLineCancelsTheRaise)
{
    Node* node = segment();
    roof(V3(2, 0, 2));
    ASSERT_FLOAT_EQ(3.0f, node->topAltitudeWithSlabAndGableToNextNode());
    // A list standing on the wall's top along the same line, reaching past
    // its start so that the two outlines cross.
    draw({{-1, 0}, {3, 0}}, false, 2.5f, 2.5f);
    EXPECT_FLOAT_EQ(2.5f, node->topAltitudeWithSlabAndGableToNextNode());
}

TEST_F(GableRoofs, StackedRoofsRaiseInTheStoreysOrder)
{
    // The lower roof reaches 3, the upper one spans 2.9 to 4.
    const math::AABB3 upperBox = box(-1, -1, 0, 1, 1, 1.1f);
    {
        Node* node = segment();
        roof(V3(2, 0, 2));
        roof(V3(2, 0, 2.9f), upperBox);
        // The first roof lifts the top from 2.5 to 3, which lies within 2.9 to 4, so the second
        // lifts it to 4.
        EXPECT_NEAR(4.0f, node->topAltitudeWithSlabAndGableToNextNode(), 1e-5f);
    }
    {
        // Listed the other way round, the upper roof does not span 2.5 when
        // it is looked at.
        Node* node = segment(10);
        // These roofs stand at x 11 to 13, clear of the first pair, which is still in the storey.
        // 2.9 is above 2.5, so this one is passed over and not looked at again after the lower
        // roof has raised the top to 3.
        roof(V3(12, 0, 2.9f), upperBox);
        roof(V3(12, 0, 2));
        EXPECT_NEAR(3.0f, node->topAltitudeWithSlabAndGableToNextNode(), 1e-5f);
    }
}
} // namespace
