// The drawing every dimension line shares: the vertices between two end
// points, a collapsed line, the length label through the real localizer,
// the label measured before any text, and the rebuild a zoom step causes.

#include "WallCotationFixture.h"

#include "Core/Entities/CotationGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace dimensionlinegeometrytest
{
using wallcotationtest::V2;
using wallcotationtest::V3;

void expectNear(const V3& actual, const V3& expected, const char* what)
{
    SCOPED_TRACE(what);
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

class DimensionLineGeometry : public testing::Test
{
protected:
    wallcotationtest::WallCotationFixture world;
};
} // namespace dimensionlinegeometrytest

using dimensionlinegeometrytest::DimensionLineGeometry;
using dimensionlinegeometrytest::expectNear;
using wallcotationtest::positionsOf;
using wallcotationtest::V2;
using wallcotationtest::V3;

// A 1 m line along x at 1 cm per pixel, its label 40 by 20 pixels: darts at
// both ends, segments from 8 pixels inside each end to the gap, the box
// around the gap (shifted off the line when asked), everything at z = 11.
TEST_F(DimensionLineGeometry, VerticesOfAHorizontalLine)
{
    for (const bool shifted : {false, true})
    {
        SCOPED_TRACE(shifted ? "box shifted" : "box centred");
        const core::CotationGeometry g =
            core::CotationGeometry::build(V2(0.0f, 0.0f), V2(1.0f, 0.0f), 0.01f, 40.0f, 20.0f, shifted);
        const std::vector<V3> arrows{{0.0f, 0.0f, 11.0f},    {0.12f, -0.04f, 11.0f}, {0.08f, 0.0f, 11.0f},
                                     {0.12f, 0.04f, 11.0f},  {0.0f, 0.0f, 11.0f},    {0.08f, 0.0f, 11.0f},
                                     {1.0f, 0.0f, 11.0f},    {0.88f, 0.04f, 11.0f},  {0.92f, 0.0f, 11.0f},
                                     {0.88f, -0.04f, 11.0f}, {1.0f, 0.0f, 11.0f},    {0.92f, 0.0f, 11.0f}};
        for (size_t n = 0; n < arrows.size(); ++n)
            expectNear(g.arrows[n], arrows[n], "arrow vertex");
        // The gap spans the label plus 5 pixels: 0.225 m on each side of
        // the middle; the line lies 0.01 pixel to its left.
        const float e = 0.0001f;
        const std::vector<V3> line{{0.08f, e, 11.0f}, {0.275f, e, 11.0f}, {0.92f, e, 11.0f}, {0.725f, e, 11.0f}};
        for (size_t n = 0; n < line.size(); ++n)
            expectNear(g.line[n], line[n], "line vertex");
        const float lift = shifted ? 0.125f : 0.0f;
        const std::vector<V3> box{{0.725f, e + 0.125f + lift, 11.0f},
                                  {0.725f, e - 0.125f + lift, 11.0f},
                                  {0.275f, e - 0.125f + lift, 11.0f},
                                  {0.275f, e + 0.125f + lift, 11.0f}};
        for (size_t n = 0; n < box.size(); ++n)
            expectNear(g.box[n], box[n], "box corner");
    }
}

// A slid box and its gap move along the line together; a slide that takes
// the box past an end leaves the segments between the notches instead of
// drawing them past that end.
TEST_F(DimensionLineGeometry, SlidBoxMovesWithItsGap)
{
    struct Case
    {
        float slide;
        float gapStart;
        float gapEnd;
        float segmentStart;
        float segmentEnd;
    };
    // The 1 m line and 40 by 20 pixel label above: the gap spans 0.275 to
    // 0.725 unslid; the notches lie at 0.08 and 0.92.
    const Case cases[] = {{0.1f, 0.375f, 0.825f, 0.375f, 0.825f},
                          {-0.2f, 0.075f, 0.525f, 0.08f, 0.525f},
                          {0.5f, 0.775f, 1.225f, 0.775f, 0.92f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE("slide " + std::to_string(c.slide));
        const core::CotationGeometry g =
            core::CotationGeometry::build(V2(0.0f, 0.0f), V2(1.0f, 0.0f), 0.01f, 40.0f, 20.0f, true, c.slide);
        EXPECT_NEAR(g.box[2].x, c.gapStart, 1e-5f);
        EXPECT_NEAR(g.box[0].x, c.gapEnd, 1e-5f);
        EXPECT_NEAR(g.line[1].x, c.segmentStart, 1e-5f);
        EXPECT_NEAR(g.line[3].x, c.segmentEnd, 1e-5f);
        EXPECT_NEAR(g.line[0].x, 0.08f, 1e-5f);
        EXPECT_NEAR(g.line[2].x, 0.92f, 1e-5f);
    }
}

// A line shorter than its label still draws both segments: each runs from
// its notch towards the far side of the gap, so they cross.
TEST_F(DimensionLineGeometry, ShortLineKeepsBothSegments)
{
    const core::CotationGeometry g =
        core::CotationGeometry::build(V2(2.0f, 1.0f), V2(2.0f, 1.1f), 0.01f, 40.0f, 20.0f, false);
    // Along +y the gap ends lie 0.175 m beyond each end.
    EXPECT_NEAR(g.line[0].y, 1.08f, 1e-5f);
    EXPECT_NEAR(g.line[1].y, 0.825f, 1e-5f);
    EXPECT_NEAR(g.line[2].y, 1.02f, 1e-5f);
    EXPECT_NEAR(g.line[3].y, 1.275f, 1e-5f);
    EXPECT_NEAR(g.line[0].x, 2.0f - 0.0001f, 1e-6f);
}

// Coinciding end points (two straight walls meeting, measured from the
// first one's end to the second one's start) draw a collapsed line: length
// 0, no label even once the colours were applied, an empty box fill, and
// the four parts keep their renderables.
TEST_F(DimensionLineGeometry, CollapsedLineHidesItsLabel)
{
    const std::vector<core::WallEntity*> walls = world.draw({{0.0f, 0.0f}, {2.0f, 0.0f}, {4.0f, 0.0f}});
    ASSERT_EQ(walls.size(), 2u);
    // The corner where the two walls' faces meet, on the same face side.
    core::WallCotationEntity* line = nullptr;
    for (const arch::EControlPoint a : {arch::eControlPointStart, arch::eControlPointEnd})
        for (const arch::EControlPoint b : {arch::eControlPointStart, arch::eControlPointEnd})
            for (const arch::EWallSide sa : {arch::eWallSideLeft, arch::eWallSideRight})
                for (const arch::EWallSide sb : {arch::eWallSideLeft, arch::eWallSideRight})
                    if (!line && walls[0]->wall()->getCornerPoint(a, sa).distance(walls[1]->wall()->getCornerPoint(b, sb)) <
                                     1e-4f)
                        line = new core::WallCotationEntity(walls[0], a, sa, walls[1], b, sb);
    ASSERT_NE(line, nullptr);
    line->createSubEntities();
    world.root.attachObject(line);
    line->addedToScene();
    line->setSubEntitiesVisible(false);
    line->setSubEntitiesVisible(true);
    world.settle(*line);

    EXPECT_EQ(line->length(), 0.0f);
    EXPECT_FALSE(line->labelText()->isVisible());
    // New colours alone leave the geometry as it is: the label stays hidden
    // through the frame that applies them, not only from the next build.
    world.skin.dimensionTextColor.set(wallcotationtest::WallCotationFixture::colour(9));
    world.frame(*line);
    EXPECT_FALSE(line->labelText()->isVisible());
    for (core::SubEntity* part : {line->lineSubEntity(), line->arrowSubEntity(), line->frameFillSubEntity(),
                                  line->frameBorderSubEntity()})
        ASSERT_NE(part->renderable(0), nullptr) << part->name();
    EXPECT_EQ(line->frameFillSubEntity()->vertexData(0)->getVertexCount(), 0u);
    EXPECT_EQ(line->frameBorderSubEntity()->vertexData(0)->getVertexCount(), 4u);
    const std::vector<V3> arrows = positionsOf(*line->arrowSubEntity()->vertexData(0));
    ASSERT_EQ(arrows.size(), 12u);
    for (const V3& p : arrows)
        expectNear(p, arrows.front(), "collapsed arrow");
    EXPECT_NEAR(arrows.front().x, 2.0f, 1e-3f);
    // Without a direction there is no outward normal: the line stays on
    // the corner.
    EXPECT_NEAR(std::fabs(arrows.front().y), 0.1f, 1e-3f);
}

// The label is the localizer's text of the run's length, in either unit.
TEST_F(DimensionLineGeometry, LabelsThroughTheLocalizer)
{
    struct Case
    {
        float length;
        bool metric;
        const char* text;
    };
    for (const Case& c : {Case{2.5f, true, "2.50 m"}, Case{2.5f, false, "8' 2''"}, Case{0.3f, false, "1'"},
                          Case{0.3f, true, "0.30 m"}})
    {
        SCOPED_TRACE(c.text);
        wallcotationtest::WallCotationFixture fresh;
        fresh.metric = c.metric;
        core::WallEntity* wall = fresh.draw({{0.0f, 0.0f}, {c.length, 0.0f}}).front();
        core::WallCotationEntity* line = fresh.lineOf(*wall, arch::eWallSideLeft);
        fresh.settle(*line);
        EXPECT_NEAR(line->length(), c.length, 1e-5f);
        EXPECT_EQ(line->labelText()->text(), c.text);
    }
}

// Built before any text was laid out (the font is there, the text empty),
// the line is offset by the height of the placeholder "1,0 m", which the
// length then replaces.
TEST_F(DimensionLineGeometry, FirstBuildMeasuresThePlaceholder)
{
    core::WallEntity* wall = world.draw({{0.0f, 0.0f}, {4.0f, 0.0f}}).front();
    const arch::Wall::CotationRunEnd start = wall->wall()->getCotationRunEnd(arch::eWallSideLeft, arch::eControlPointStart);
    const arch::Wall::CotationRunEnd end = wall->wall()->getCotationRunEnd(arch::eWallSideLeft, arch::eControlPointEnd);
    auto* line = new core::WallCotationEntity(wall, start.end, start.side, wall, end.end, end.side);
    line->createSubEntities();
    line->labelText()->setFont("Sans", 20.0f);
    line->labelText()->updateApplicationEditionModeState(core::eEditionModeState2D, 0.0f, 0);
    ASSERT_EQ(line->labelText()->textHeight(), 0.0f);
    world.root.attachObject(line);
    line->addedToScene();

    // A 20-pixel label: 12.5 pixels out from the face 0.1 m off the axis.
    EXPECT_NEAR(std::fabs(line->labelOffset().y), 12.5f, 1e-3f);
    const std::vector<V3> points = positionsOf(*line->lineSubEntity()->vertexData(0));
    ASSERT_EQ(points.size(), 4u);
    EXPECT_NEAR(std::fabs(points[1].y), 0.1f + 0.125f, 1e-3f);
    EXPECT_EQ(line->labelText()->text(), "4.00 m");
}

// A zoom step alone rebuilds a settled line once, at the new pixel size,
// through the frame update of the wall entity that holds it.
TEST_F(DimensionLineGeometry, ZoomStepRebuildsOnce)
{
    core::WallEntity* wall = world.draw({{0.0f, 0.0f}, {4.0f, 0.0f}}).front();
    const auto wallFrame = [wall] { wall->updateApplicationEditionModeState(core::eEditionModeState2D, 0.016f, 0); };
    // The wall entity makes the line of its run in its first frame.
    for (int n = 0; n < 5; ++n)
        wallFrame();
    core::WallCotationEntity* line = wall->leftDimensionEntity();
    ASSERT_NE(line, nullptr);
    ASSERT_TRUE(line->visible.value());
    const unsigned int before = line->dirty.cachedValue();
    wallFrame();
    EXPECT_EQ(line->dirty.cachedValue(), before);

    world.cameras.setOrthoZoom(16.0f);
    wallFrame();
    wallFrame();
    EXPECT_EQ(line->dirty.cachedValue(), before + 1);
    // Two centimetres per pixel: the first barb lies 24 cm from the end.
    const std::vector<V3> arrows = positionsOf(*line->arrowSubEntity()->vertexData(0));
    ASSERT_EQ(arrows.size(), 12u);
    EXPECT_NEAR(std::fabs(arrows[1].x - arrows[0].x), 0.24f, 1e-4f);
}
