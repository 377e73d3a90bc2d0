// The print preview's ruler: the printed sizes on its labels, the strips and
// labels around the print area in printed units, when it shows, and its
// label nodes.
#include "BackgroundSceneFixture.h"
#include "RulerSceneFixture.h"

#include "Engine3D/Light.h"
#include "Engine3D/Renderable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace printrulertest
{
using backgroundtest::QuadVertex;
using core::RulerEntity;
using rulertest::RulerScene;
using V2 = math::Vector2<float>;
using V3 = math::Vector3<float>;

constexpr float kInch = 0.39370078f;

// One way to print: units, scale, and the factors that follow.
struct PrintCase
{
    const char* name;
    bool metric;
    int scale;
    // Printed units per world unit, and the world-to-print factor.
    float u;
    float k;
    const char* width;
    const char* length;
};

// A 12.5 x 8 print area.
const PrintCase kPrintCases[] = {
    {"metric, small scale", true, 0, 1.0f, 1.0f, "12.50 cm", "8.00 cm"},
    {"metric, large scale", true, 1, 2.0f, 2.0f, "25.00 cm", "16.00 cm"},
    {"imperial, small scale", false, 0, kInch, 1.0f, "4.92 \"", "3.15 \""},
    {"imperial, large scale", false, 1, 2.0f * kInch, 2.0f, "9.84 \"", "6.30 \""},
};

const V2 kArea(12.5f, 8.0f);
const V2 kCentre(1.0f, -2.0f);

void usePrintCase(RulerScene& scene, const PrintCase& c)
{
    scene.metric.set(c.metric);
    scene.exporter.setArea(kArea, kCentre, c.scale);
}
} // namespace printrulertest

using namespace printrulertest;

TEST(PrintRuler, LabelsReadThePrintedWidthAndLength)
{
    RulerScene scene;
    scene.attach();
    // Outside the print mode the placeholders stay, without a font.
    scene.app.application.setEditionModeState(core::eEditionModeState2D);
    scene.frame();
    EXPECT_EQ(scene.label(RulerEntity::eLabelWidthAbove).text(), "TestTextWidth");
    EXPECT_EQ(scene.label(RulerEntity::eLabelWidthBelow).text(), "TestTextWidth");
    EXPECT_EQ(scene.label(RulerEntity::eLabelLengthRight).text(), "TestTextLength");
    EXPECT_EQ(scene.label(RulerEntity::eLabelLengthLeft).text(), "TestTextLength");
    EXPECT_EQ(scene.label(RulerEntity::eLabelWidthAbove).font(), nullptr);
    EXPECT_EQ(scene.ruler->meshSubEntity()->renderableCount(), 0u);

    // One ruler through every row: a change of units or of the print area
    // alone rebuilds it.
    scene.app.application.setEditionModeState(core::eEditionModeStatePrint3D);
    for (const PrintCase& c : kPrintCases)
    {
        SCOPED_TRACE(c.name);
        usePrintCase(scene, c);
        scene.frame();
        EXPECT_EQ(scene.label(RulerEntity::eLabelWidthAbove).text(), c.width);
        EXPECT_EQ(scene.label(RulerEntity::eLabelWidthBelow).text(), c.width);
        EXPECT_EQ(scene.label(RulerEntity::eLabelLengthRight).text(), c.length);
        EXPECT_EQ(scene.label(RulerEntity::eLabelLengthLeft).text(), c.length);
        ASSERT_NE(scene.label(RulerEntity::eLabelLengthLeft).font(), nullptr);
        EXPECT_EQ(scene.label(RulerEntity::eLabelLengthLeft).font()->getName(), RulerScene::kFontName);
    }
}

TEST(PrintRuler, StripsAndLabelsKeepTheirPrintedDistancesFromTheArea)
{
    const float xmin = kCentre.x - kArea.x / 2.0f;
    const float xmax = kCentre.x + kArea.x / 2.0f;
    const float ymin = kCentre.y - kArea.y / 2.0f;
    const float ymax = kCentre.y + kArea.y / 2.0f;
    for (const PrintCase& c : kPrintCases)
    {
        SCOPED_TRACE(c.name);
        RulerScene scene;
        engine3D::Light sun;
        scene.app.sceneManager.sceneSunLight = &sun;
        scene.attach();
        usePrintCase(scene, c);
        scene.frame();
        const engine3D::Renderable* strips = scene.ruler->meshSubEntity()->renderable(0);
        ASSERT_NE(strips, nullptr);
        EXPECT_EQ(strips->renderOrder, 14u);
        // Lit by the scene's sun, once.
        EXPECT_TRUE(scene.ruler->meshSubEntity()->hasLight(&sun));
        const std::vector<QuadVertex> vertices = backgroundtest::verticesOf(strips);
        ASSERT_EQ(vertices.size(), 24u);

        // Per strip (above, below, left, right): the outward distance of a
        // vertex from the area's side, and the printed length of that side.
        const float gap = 0.75f / c.u;
        const float width = 0.5f / c.u;
        for (size_t strip = 0; strip < 4; ++strip)
        {
            float lowest = 1e9f;
            float highest = -1e9f;
            for (size_t n = strip * 6; n < strip * 6 + 6; ++n)
            {
                const QuadVertex& vertex = vertices[n];
                const V3& p = vertex.position;
                const float outward = strip == 0 ? p.y - ymax : strip == 1 ? ymin - p.y : strip == 2 ? xmin - p.x : p.x - xmax;
                const float along = strip < 2 ? p.x : p.y;
                ASSERT_TRUE(vertex.textured);
                EXPECT_FLOAT_EQ(p.z, 0.1f);
                // v = 0 on the edge next to the area, 0.5 on the far one.
                if (vertex.texCoord.y == 0.0f)
                    EXPECT_NEAR(outward, gap, 1e-5f) << strip;
                else
                {
                    EXPECT_EQ(vertex.texCoord.y, 0.5f);
                    EXPECT_NEAR(outward, gap + width, 1e-5f) << strip;
                }
                lowest = std::min(lowest, vertex.texCoord.x);
                highest = std::max(highest, vertex.texCoord.x);
                EXPECT_GE(along, (strip < 2 ? xmin : ymin) - 1e-5f);
                EXPECT_LE(along, (strip < 2 ? xmax : ymax) + 1e-5f);
            }
            // One texture width per printed unit along the side.
            EXPECT_EQ(lowest, 0.0f);
            EXPECT_NEAR(highest, (strip < 2 ? kArea.x : kArea.y) * c.u, 1e-4f) << strip;
        }

        // Labels 1.5 printed units beyond each side, facing down the z axis,
        // at 1/86 world units per font pixel at the small scale.
        const float d = 1.5f / c.u;
        const V3 eyes[] = {{kCentre.x, ymax + d, 0.1f},
                           {kCentre.x, ymin - d, 0.1f},
                           {xmax + d, kCentre.y, 0.1f},
                           {xmin - d, kCentre.y, 0.1f}};
        const float s = 0.011627907f / c.k;
        for (int which = 0; which < RulerEntity::eLabelCount; ++which)
        {
            const engine3D::SceneNode* node = scene.ruler->labelNode(RulerEntity::ELabel(which));
            ASSERT_NE(node, nullptr);
            const math::Transform3& placed = node->transform.value();
            EXPECT_NEAR(placed.position.x, eyes[which].x, 1e-5f) << which;
            EXPECT_NEAR(placed.position.y, eyes[which].y, 1e-5f) << which;
            EXPECT_NEAR(placed.position.z, eyes[which].z, 1e-5f) << which;
            EXPECT_FLOAT_EQ(placed.scale.x, s);
            EXPECT_FLOAT_EQ(placed.scale.z, s);
        }
    }
}

TEST(PrintRuler, ShowsOnlyInThePreviewWithIncludedRoomsAndTheScaleAsked)
{
    struct Case
    {
        const char* name;
        core::EEditionModeState mode;
        core::PerspectiveCameraState camera;
        int capture;
        int rooms;
        bool scaleVisible;
        bool visible;
    };
    const Case cases[] = {
        {"preview", core::eEditionModeStatePrint3D, core::Print3DPreview, 0, 2, true, true},
        {"other capture", core::eEditionModeStatePrint3D, core::Print3DPreview, 1, 2, true, true},
        {"entering the preview", core::eEditionModeStatePrint3D, core::TransitionToPrint3DPreview, 0, 2, true, false},
        {"capture 3", core::eEditionModeStatePrint3D, core::Print3DPreview, 3, 2, true, false},
        {"no included room", core::eEditionModeStatePrint3D, core::Print3DPreview, 0, 0, true, false},
        {"scale not asked", core::eEditionModeStatePrint3D, core::Print3DPreview, 0, 2, false, false},
        {"3D view", core::eEditionModeState3D, core::Print3DPreview, 0, 2, true, false},
        {"plan", core::eEditionModeState2D, core::Print3DPreview, 0, 2, true, false},
    };
    RulerScene scene;
    scene.attach();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        scene.app.application.setEditionModeState(c.mode);
        scene.camera.setPerspectiveCameraState(c.camera);
        scene.thumbnails.capturingMode.set(c.capture);
        scene.exporter.includedRooms.set(c.rooms);
        scene.wrapper.visible.set(c.scaleVisible);
        scene.frame();
        EXPECT_EQ(scene.ruler->meshSubEntity()->isVisible(), c.visible);
        for (int which = 0; which < RulerEntity::eLabelCount; ++which)
            EXPECT_EQ(scene.ruler->label(RulerEntity::ELabel(which))->isVisible(), c.visible) << which;
    }

    // Without an exporter or a wrapper there is no room and no scale.
    for (const bool withExporter : {false, true})
    {
        scene.app.application.setEditionModeState(core::eEditionModeStatePrint3D);
        scene.camera.setPerspectiveCameraState(core::Print3DPreview);
        scene.thumbnails.capturingMode.set(0);
        scene.exporter.includedRooms.set(1);
        scene.wrapper.visible.set(true);
        scene.app.application.setPrintExporter(withExporter ? &scene.exporter : nullptr);
        scene.app.application.setPrintableObjExporterWrapper(withExporter ? nullptr : &scene.wrapper);
        // The slots are not observable: the visibility step is told by hand.
        scene.ruler->subEntititesVisibleDirty.setDirty();
        scene.frame();
        EXPECT_FALSE(scene.ruler->meshSubEntity()->isVisible()) << withExporter;
    }
}

TEST(PrintRuler, NothingIsBuiltBeforeTheRulerHangsOnANodeNorWhileThePreviewOpens)
{
    RulerScene scene;
    // Not attached yet: no label node, no strip, the placeholders stay.
    scene.frame();
    for (int which = 0; which < RulerEntity::eLabelCount; ++which)
        EXPECT_EQ(scene.ruler->labelNode(RulerEntity::ELabel(which)), nullptr);
    EXPECT_EQ(scene.ruler->meshSubEntity()->renderableCount(), 0u);
    EXPECT_EQ(scene.label(RulerEntity::eLabelWidthAbove).text(), "TestTextWidth");

    // While the camera moves into the preview nothing is built either.
    scene.camera.setPerspectiveCameraState(core::TransitionToPrint3DPreview);
    scene.attach();
    scene.frame();
    EXPECT_EQ(scene.node.children.value().size(), 4u);
    EXPECT_EQ(scene.ruler->meshSubEntity()->renderableCount(), 0u);
    EXPECT_EQ(scene.label(RulerEntity::eLabelWidthAbove).text(), "TestTextWidth");

    scene.camera.setPerspectiveCameraState(core::Print3DPreview);
    scene.frame();
    EXPECT_EQ(scene.ruler->meshSubEntity()->renderableCount(), 1u);
    EXPECT_EQ(scene.label(RulerEntity::eLabelWidthAbove).text(), "10.00 cm");
    for (int which = 0; which < RulerEntity::eLabelCount; ++which)
    {
        engine3D::SceneNode* node = scene.ruler->labelNode(RulerEntity::ELabel(which));
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->parent.value(), &scene.node);
        EXPECT_EQ(scene.ruler->label(RulerEntity::ELabel(which))->sceneNode.value(), node);
    }

    // The ruler takes its label nodes with it.
    scene.ruler.reset();
    EXPECT_TRUE(scene.node.children.value().empty());
}
