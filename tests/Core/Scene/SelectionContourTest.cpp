/*
 * Checks the two rings drawn around selected elements, comparing the vertices the binding wrote
 * with corners computed here from the element boxes. Each test builds its own scene, adds and
 * selects elements, then evaluates the grips' dirty binding, because the overlays show the new
 * state only after that. place() forces the first run. Later calls to dirty.get() alone show that
 * a change of selection, capture mode or transform reaches the binding by itself. Ring offsets are
 * in screen units and become plan lengths through the world scale.
 */
#include "SelectionContourFixture.h"

#include "Architecture/Wall.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace selectioncontourtest
{
namespace
{
using objectgripstest::placedAt;

constexpr float kContourTolerance = 2e-4f;

// Compares x and y only, so the height at which the contour is drawn is not checked here.
void expectPlanarNear(const V3& actual, const V3& expected, const std::string& what)
{
    EXPECT_NEAR(actual.x, expected.x, kContourTolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, kContourTolerance) << what;
}

// The rectangle's lower and upper bounds along one axis once a side below
// the minimum has been widened about its centre; a side of no length stays.
void widened(float lo, float hi, float minimum, float& outLo, float& outHi)
{
    // The bounds arrive by value, so a caller may pass the same variables as input and output.
    const float length = hi - lo;
    outLo = lo;
    outHi = hi;
    // With a minimum of 1, a side from 2.99 to 3.01 becomes 2.5 to 3.5. The zero test keeps a flat
    // side flat, so its rings are set apart by the offsets alone.
    if (length > 0.0f && length < minimum)
    {
        const float centre = (lo + hi) * 0.5f;
        outLo = centre - minimum * 0.5f;
        outHi = centre + minimum * 0.5f;
    }
}

// The box is in the object's own space; position and scale are applied when the object is placed.
struct ContourCase
{
    const char* name;
    math::AABB3 box;
    V3 scale;
};
} // namespace

// The rings of an unturned object: its footprint widened to 70 screen units,
// then 9 and 19 units out; the band centre holds the rotate handle.
TEST(SelectionContour, RingsSurroundTheFootprintAtScreenConstantOffsets)
{
    // The cases cover a footprint that needs no widening, one widened on both axes, one with a
    // side of no length, and one whose mirroring must not flip the contour to the other side of
    // the origin.
    const std::vector<ContourCase> cases = {
        {"large box", boxOf(6.0f, 4.0f), V3(1.0f, 1.0f, 1.0f)},
        {"tiny box", boxOf(0.02f, 0.01f), V3(1.0f, 1.0f, 1.0f)},
        {"flat along y", boxOf(6.0f, 0.0f), V3(1.0f, 1.0f, 1.0f)},
        {"mirrored off-centre box", math::AABB3(V3(0.0f, -1.0f, 0.0f), V3(5.0f, 2.0f, 1.0f)),
         V3(-1.0f, 1.0f, 1.0f)},
    };
    for (const ContourCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        ContourScene scene;
        const V3 position(3.0f, 2.0f, 0.0f);
        arch::Object* object =
            scene.addObject(arch::ConstraintTypeWallCollision, c.box, placedAt(position, 0.0f, c.scale));
        scene.select({object});
        scene.place();

        // The length of one screen unit in the plan, taken at the object's position and its
        // pivot's height.
        const float s = scene.worldScale(V3(position.x, position.y, object->getLocalPivot().z));
        // At a scale of zero both rings would fall onto the footprint and the offsets would prove
        // nothing.
        ASSERT_GT(s, 0.0f);
        // The unmirrored box: each scale component taken positive.
        float xLo = position.x + std::fabs(c.scale.x) * c.box.minimum.x;
        // In the mirrored case x runs from 3 + 0 to 3 + 5, so 3 to 8, although the scale of -1
        // would put the box itself at -2 to 3.
        float xHi = position.x + std::fabs(c.scale.x) * c.box.maximum.x;
        // The y scale is 1 in all the cases, so it is left out here; a case with another y scale
        // would need it.
        float yLo = position.y + c.box.minimum.y;
        float yHi = position.y + c.box.maximum.y;
        widened(xLo, xHi, 70.0f * s, xLo, xHi);
        widened(yLo, yHi, 70.0f * s, yLo, yHi);
        // The corners follow the order strokeRing() returns, so one index addresses the same
        // corner in all the arrays.
        const V3 footprint[4] = {V3(xLo, yLo, 0.0f), V3(xHi, yLo, 0.0f), V3(xHi, yHi, 0.0f), V3(xLo, yHi, 0.0f)};
        // The diagonals are not normalised: each side moves out by the full offset, and a corner
        // moves by that offset on both axes.
        const V3 directions[4] = {V3(-1.0f, -1.0f, 0.0f), V3(1.0f, -1.0f, 0.0f), V3(1.0f, 1.0f, 0.0f),
                                  V3(-1.0f, 1.0f, 0.0f)};
        const std::array<V3, 4> outer = scene.strokeRing(false);
        const std::array<V3, 4> inner = scene.strokeRing(true);
        for (size_t k = 0; k < 4; ++k)
        {
            expectPlanarNear(inner[k], footprint[k] + directions[k] * (9.0f * s), "inner " + std::to_string(k));
            expectPlanarNear(outer[k], footprint[k] + directions[k] * (19.0f * s), "outer " + std::to_string(k));
        }
        // The middle of the band lies at (9 + 19) / 2 = 14 units, at the upper right corner.
        expectPlanarNear(scene.rotateGripPosition(), footprint[2] + directions[2] * (14.0f * s), "band (+,+)");
        // Centred on the object's box.
        EXPECT_NEAR((outer[0].x + outer[2].x) * 0.5f, (xLo + xHi) * 0.5f, kContourTolerance);
        EXPECT_NEAR((outer[0].y + outer[2].y) * 0.5f, (yLo + yHi) * 0.5f, kContourTolerance);
        // Only the overlays are drawn.
        EXPECT_TRUE(scene.grips().contourFillOverlay()->isVisible());
        EXPECT_TRUE(scene.grips().contourStrokeOverlay()->isVisible());
        EXPECT_FALSE(scene.grips().contourFill()->isVisible());
        EXPECT_FALSE(scene.grips().contourStroke()->isVisible());
    }
}

// The object is turned by 0.3 and the plan is not, so the union needs the turned object's real
// extent and not its unturned box.
TEST(SelectionContour, SeveralElementsShareOneContourAroundTheirUnionBox)
{
    ContourScene scene;
    arch::Object* first =
        scene.addObject(arch::ConstraintTypeWallCollision, boxOf(2.0f, 2.0f), placedAt(V3(0.0f, 0.0f, 0.0f), 0.3f));
    arch::Plan* plan = scene.addPlan(boxOf(2.0f, 2.0f), placedAt(V3(6.0f, 4.0f, 0.0f)));
    scene.select({first, plan});
    scene.place();

    // The turned square reaches sqrt(2) cos(pi/4 - 0.3) from its centre.
    const float reach = std::sqrt(2.0f) * std::cos(0.7853982f - 0.3f);
    // The expected corners contain no widening: the union is about 8.25 by 6.25, which is taken to
    // exceed the 70 unit minimum.
    const float s = scene.worldScale(V3(6.0f, 4.0f, 0.0f));
    const std::array<V3, 4> outer = scene.strokeRing(false);
    // The lower corner comes from the turned square, whose reach is about 1.25, and the upper one
    // from the plan, which ends at 6 + 1 and 4 + 1.
    expectPlanarNear(outer[0], V3(-reach - 19.0f * s, -reach - 19.0f * s, 0.0f), "(-,-)");
    expectPlanarNear(outer[2], V3(7.0f + 19.0f * s, 5.0f + 19.0f * s, 0.0f), "(+,+)");
    // The rings stay axis-aligned with several elements.
    EXPECT_NEAR(outer[1].y, outer[0].y, kContourTolerance);
    EXPECT_NEAR(outer[3].x, outer[0].x, kContourTolerance);
}

// The object alone shows its contour and handles first, so that their absence afterwards is due to
// the added wall.
TEST(SelectionContour, AnObjectSelectedWithAWallHidesEverything)
{
    ContourScene scene;
    core::ArchitectureSite& site = *scene.scene().architectureSiteManager()->architectureSite();
    arch::Wall* wall = scenetest::drawWallAlongX(scene.application(), site, "contourWall");
    ASSERT_NE(wall, nullptr);
    arch::Object* object =
        scene.addObject(arch::ConstraintTypeWallCollision, boxOf(1.0f, 1.0f), placedAt(V3(2.0f, 3.0f, 0.0f)));
    scene.select({object});
    scene.place();
    ASSERT_TRUE(scene.grips().contourStrokeOverlay()->isVisible());
    ASSERT_TRUE(scene.grips().rotateGrip()->wantsVisible());
    ASSERT_TRUE(scene.dimensionShown(0));

    // Wall entities are selected by their node range and listed once drawn.
    scene.harness.frame();
    scene.select({object, wall});
    ASSERT_EQ(scene.model.elementEntitySelections().size(), 2u);
    // No setDirty() here: the changed selection has to invalidate the binding.
    scene.grips().dirty.get();
    EXPECT_FALSE(scene.grips().contourStrokeOverlay()->isVisible());
    EXPECT_FALSE(scene.grips().contourFillOverlay()->isVisible());
    EXPECT_FALSE(scene.grips().rotateGrip()->wantsVisible());
    for (size_t i = 0; i < core::SceneManager::ObjectGrips::kScaleGripCount; ++i)
        EXPECT_FALSE(scene.grips().scaleGrip(i)->wantsVisible()) << i;
    for (size_t i = 0; i < core::SceneManager::ObjectGrips::kDimensionCount; ++i)
    {
        EXPECT_FALSE(scene.dimensionShown(i)) << i;
        // A hidden dimension must also let go of the object it measured.
        EXPECT_EQ(scene.grips().dimension(i)->objectEntity(), nullptr) << i;
    }
}

// A capture hides the overlays and the dimension lines; they come back when
// it ends, without anything else changing.
TEST(SelectionContour, CaptureHidesTheOverlaysUntilItEnds)
{
    ContourScene scene;
    arch::Object* object =
        scene.addObject(arch::ConstraintTypeWallCollision, boxOf(1.0f, 1.0f), placedAt(V3(2.0f, 3.0f, 0.0f)));
    scene.select({object});
    scene.place();
    ASSERT_TRUE(scene.grips().contourFillOverlay()->isVisible());
    ASSERT_TRUE(scene.dimensionShown(0));

    // Only the capture mode changes, so the binding must depend on it to be evaluated again.
    scene.thumbnails.setCapturingMode(1);
    scene.grips().dirty.get();
    EXPECT_FALSE(scene.grips().contourFillOverlay()->isVisible());
    EXPECT_FALSE(scene.grips().contourStrokeOverlay()->isVisible());
    EXPECT_FALSE(scene.dimensionShown(0));

    scene.thumbnails.setCapturingMode(0);
    scene.grips().dirty.get();
    EXPECT_TRUE(scene.grips().contourFillOverlay()->isVisible());
    EXPECT_TRUE(scene.grips().contourStrokeOverlay()->isVisible());
    EXPECT_TRUE(scene.dimensionShown(0));
}

// The overlay renderables are made once and refilled in place afterwards.
TEST(SelectionContour, ContourMeshesAreUpdatedInPlace)
{
    ContourScene scene;
    arch::Object* object =
        scene.addObject(arch::ConstraintTypeWallCollision, boxOf(4.0f, 4.0f), placedAt(V3(2.0f, 3.0f, 0.0f)));
    scene.select({object});
    scene.place();
    const engine3D::Renderable* stroke = scene.grips().contourStrokeOverlay()->renderable(0);
    const engine3D::Renderable* fill = scene.grips().contourFillOverlay()->renderable(0);
    ASSERT_NE(stroke, nullptr);
    ASSERT_NE(fill, nullptr);
    EXPECT_EQ(stroke->getName(), "SelectionContourStrokeOverlay");
    EXPECT_EQ(fill->getName(), "SelectionContourFillOverlay");
    EXPECT_EQ(fill->getVertexData()->getVertexCount(), 24u);
    // The overlays draw before the handles' overlays, which lie on top.
    EXPECT_EQ(stroke->renderOrder, 9u);
    EXPECT_EQ(fill->renderOrder, 9u);
    // The value is copied now because the move below rewrites the same vertex buffer.
    const float before = scene.strokeRing(false)[0].x;

    object->setTransformValue(placedAt(V3(5.0f, 3.0f, 0.0f)));
    scene.grips().dirty.get();
    // The same pointer and a count of one show that the move neither replaced the renderable nor
    // added a second.
    EXPECT_EQ(scene.grips().contourStrokeOverlay()->renderable(0), stroke);
    EXPECT_EQ(scene.grips().contourStrokeOverlay()->renderableCount(), 1u);
    // The object moves from x 2 to x 5. The ring follows by exactly 3 only while the world scale
    // is equal at both places, so that the 19 unit offset cancels out.
    EXPECT_NEAR(scene.strokeRing(false)[0].x - before, 3.0f, kContourTolerance);
}
} // namespace selectioncontourtest
