// The plan view's backdrop: its quad for a stretched, a tiled and a plain
// background, where it sits under the camera, when it shows, and how it
// follows the window's size.
#include "BackgroundSceneFixture.h"

#include "Engine3D/Material.h"
#include "Engine3D/Shader.h"
#include "Engine3D/ShaderProgram.h"

#include <gtest/gtest.h>

#include <cmath>

namespace planbackgroundtest
{
using backgroundtest::BackgroundScene;
using backgroundtest::QuadVertex;
using backgroundtest::V2;
using backgroundtest::V3;

// Screen pixels per image pixel of a tile, halved.
constexpr float kTileScale = 25.0f / 44.0f;

// One window shape to run a test with. The expected extent is written out here instead of being
// read back from the scene, so the tests check the scene's own sizing against it.
struct Window
{
    const char* name;
    int width;
    int height;
    // The extent across, and the larger extent of the view.
    float zoom;
    // The height wins in a portrait window: 900 x 1600 pixels at 20 m across is 20 * 1600 / 900,
    // about 35.56 m down.
    float extent;
};

// A landscape and a portrait window showing 20 m across.
const Window kWindows[] = {
    {"16:9", 1600, 900, 20.0f, 20.0f},
    {"9:16", 900, 1600, 20.0f, 20.0f * 1600.0f / 900.0f},
};

::testing::AssertionResult near(const V3& actual, const V3& expected, float tolerance)
{
    // Each axis is compared on its own and the tolerance itself still passes. A NaN component
    // fails, because every comparison with it is false.
    if (std::fabs(actual.x - expected.x) <= tolerance && std::fabs(actual.y - expected.y) <= tolerance &&
        std::fabs(actual.z - expected.z) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ", " << actual.z
                                         << ") instead of (" << expected.x << ", " << expected.y << ", "
                                         << expected.z << ")";
}

// The vertex whose texture coordinate is the one given.
const QuadVertex* vertexAt(const std::vector<QuadVertex>& vertices, const V2& texCoord)
{
    // Vertices without texture coordinates are skipped, so a plain colour quad yields no match.
    // The first match wins, which is enough where triangles share a corner. The pointer refers
    // into the caller's vector and lasts only as long as that does.
    for (const QuadVertex& vertex : vertices)
        if (vertex.textured && std::fabs(vertex.texCoord.x - texCoord.x) < 1e-3f &&
            std::fabs(vertex.texCoord.y - texCoord.y) < 1e-3f)
            return &vertex;
    return nullptr;
}

// The vertex shader file of the material's program, or "".
std::string programFile(const engine3D::Material& material)
{
    // A material without a program, or a program without a vertex shader, gives an empty path, so
    // a search for a file name in it fails the expectation instead of crashing.
    const engine3D::ShaderProgram* program = material.getShaderProgram();
    const engine3D::Shader* shader = program ? program->getVertexShader() : nullptr;
    return shader ? shader->getPath() : std::string();
}
} // namespace planbackgroundtest

using namespace planbackgroundtest;

// Checks the stretched background at three camera positions per window: the node follows the
// camera while the quad's corners and the image offset stay fixed. It ends with idle frames that
// must change nothing.
TEST(PlanBackground, StretchedImageFillsTheViewWhereverTheCameraGoes)
{
    for (const Window& window : kWindows)
    {
        SCOPED_TRACE(window.name);
        BackgroundScene scene;
        scene.useImage(BackgroundScene::kImageName, false);
        scene.window(window.width, window.height, window.zoom);
        const V2 positions[] = {{0.0f, 0.0f}, {12.5f, -3.0f}, {-40.0f, 7.25f}};
        for (const V2& at : positions)
        {
            scene.look(at.x, at.y);
            scene.frame();
            // A stretched image has no offset of its own; the node's position alone carries the
            // camera's movement.
            EXPECT_EQ(scene.imageOffset(), V3(0.0f, 0.0f, 0.0f));
            // Under the camera, below the plan, the unit quad scaled to the
            // larger extent of the view.
            const math::Transform3& placed = scene.node.transform.value();
            EXPECT_TRUE(near(placed.position, V3(at.x, at.y, -10.0f), 1e-4f));
            EXPECT_TRUE(near(placed.scale, V3(window.extent, window.extent, window.extent), 1e-3f));
            const std::vector<QuadVertex> vertices = backgroundtest::verticesOf(scene.quad());
            ASSERT_EQ(vertices.size(), 6u);
            const QuadVertex* topLeft = vertexAt(vertices, V2(0.0f, 0.0f));
            const QuadVertex* bottomRight = vertexAt(vertices, V2(1.0f, 1.0f));
            ASSERT_NE(topLeft, nullptr);
            ASSERT_NE(bottomRight, nullptr);
            // Texture rows run downwards while y runs upwards, so texture coordinate (0, 0)
            // belongs to the corner with negative x and positive y.
            EXPECT_EQ(topLeft->position, V3(-0.5f, 0.5f, 0.0f));
            EXPECT_EQ(bottomRight->position, V3(0.5f, -0.5f, 0.0f));
            // In the landscape window with the camera at (12.5, -3), half the extent is 10, so
            // this corner lands at (22.5, -13, -10). The quad is square, so it overshoots the view
            // along the shorter side.
            EXPECT_TRUE(near(scene.world(bottomRight->position),
                             V3(at.x + window.extent / 2.0f, at.y - window.extent / 2.0f, -10.0f), 1e-3f));
        }
        EXPECT_NE(programFile(*scene.background.imageSubEntity()->material()).find("Background.vsh"),
                  std::string::npos);
        // A frame in which nothing moved rebuilds and places nothing.
        const engine3D::Renderable* quad = scene.quad();
        // Both values are taken after the last pan's frame, so they already include that move.
        // They back up the pointer comparison below, since a rebuilt quad could be allocated at
        // the old address.
        const uint32_t rebuilds = scene.background.subEntityDirty.cachedValue();
        const uint32_t placements = scene.background.transformDirty.cachedValue();
        scene.frame();
        scene.frame();
        EXPECT_EQ(scene.quad(), quad);
        EXPECT_EQ(scene.background.subEntityDirty.cachedValue(), rebuilds);
        EXPECT_EQ(scene.background.transformDirty.cachedValue(), placements);
    }
}

// Pins one tile corner to a point of the plan and pans away from it. The offset must cancel the
// camera's movement for the corner to stay there.
TEST(PlanBackground, TiledImageStaysOnThePlanWhileTheCameraPans)
{
    for (const Window& window : kWindows)
    {
        SCOPED_TRACE(window.name);
        BackgroundScene scene;
        scene.useImage(BackgroundScene::kImageName, true);
        scene.window(window.width, window.height, window.zoom);
        scene.look(0.0f, 0.0f);
        scene.frame();
        ASSERT_TRUE(scene.background.isTiled());
        const std::vector<QuadVertex> vertices = backgroundtest::verticesOf(scene.quad());
        // The tile corner at texture coordinate (0, 0).
        const QuadVertex* corner = vertexAt(vertices, V2(0.0f, 0.0f));
        ASSERT_NE(corner, nullptr);
        // Recorded with the camera at the origin. The same stored vertex is mapped again after
        // each pan, so only the scene's placement can move the result.
        const V3 planPoint = scene.world(corner->position);

        const V2 pans[] = {{3.5f, -2.25f}, {-30.0f, 18.0f}, {0.125f, 0.0f}};
        for (const V2& at : pans)
        {
            scene.look(at.x, at.y);
            scene.frame();
            EXPECT_TRUE(near(scene.world(corner->position), planPoint, 2e-3f)) << at.x << ", " << at.y;
            const V3 offset = scene.imageOffset();
            // The offset is a fraction of the view's larger extent, not metres: a pan of 3.5 m in
            // the landscape window gives -3.5 / 20 = -0.175. Both axes divide by the same extent
            // because the scale is uniform.
            EXPECT_NEAR(offset.x, -at.x / window.extent, 1e-5f);
            EXPECT_NEAR(offset.y, -at.y / window.extent, 1e-5f);
        }
        // Zooming keeps the tiles' pixel size: the quad does not change, the
        // node's scale does.
        const float a = float(window.width) / (BackgroundScene::kImageSide * kTileScale) * 100.0f;
        const float b = float(window.height) / (BackgroundScene::kImageSide * kTileScale) * 100.0f;
        // The vertices are a temporary here, so the pointer found may be compared with null but
        // not kept.
        EXPECT_NE(vertexAt(backgroundtest::verticesOf(scene.quad()), V2(a + 2.0f, b + 2.0f)), nullptr);
    }
}

TEST(PlanBackground, ResizingTheRenderTargetRebuildsTheTiles)
{
    BackgroundScene scene;
    scene.useImage(BackgroundScene::kImageName, true);
    scene.window(1600, 900, 20.0f);
    scene.frame();
    const engine3D::Renderable* before = scene.quad();
    ASSERT_NE(before, nullptr);

    struct Size
    {
        int width;
        int height;
    };
    // The second size also turns the window from landscape to portrait. For 640 x 1136 the values
    // are a = 5120 and b = 9088.
    for (const Size size : {Size{1280, 720}, Size{640, 1136}})
    {
        // Only the render target is told: the size callback marks the quad.
        scene.target.setSize(size.width, size.height);
        // The new quad is looked at only after a frame has run, and is fetched again because the
        // earlier pointer may no longer be the current one.
        scene.frame();
        ASSERT_NE(scene.quad(), nullptr);
        const float a = float(size.width) / (BackgroundScene::kImageSide * kTileScale) * 100.0f;
        const float b = float(size.height) / (BackgroundScene::kImageSide * kTileScale) * 100.0f;
        const std::vector<QuadVertex> vertices = backgroundtest::verticesOf(scene.quad());
        // Three corners are checked so that each axis is seen to reach its own far value and to
        // start from zero.
        EXPECT_NE(vertexAt(vertices, V2(a + 2.0f, b + 2.0f)), nullptr) << size.width << " x " << size.height;
        EXPECT_NE(vertexAt(vertices, V2(0.0f, b + 2.0f)), nullptr);
        EXPECT_NE(vertexAt(vertices, V2(a + 2.0f, 0.0f)), nullptr);
    }
}

// Runs the cases in order on a single scene, so the background must also come back after being
// hidden: capture 3 follows two hiding captures.
TEST(PlanBackground, ShowsOnlyInThePlanOutsideTheHidingCaptures)
{
    struct Case
    {
        core::EEditionModeState mode;
        int capture;
        bool visible;
    };
    const Case cases[] = {
        {core::eEditionModeState2D, 0, true},       {core::eEditionModeState2D, 1, false},
        {core::eEditionModeState2D, 2, false},      {core::eEditionModeState2D, 3, true},
        {core::eEditionModeState3D, 0, false},      {core::eEditionModeStatePrint3D, 0, false},
        {core::eEditionModeStateTransition2DTo3D, 0, false},
    };
    BackgroundScene scene;
    scene.useImage(BackgroundScene::kImageName, false);
    scene.window(1600, 900, 20.0f);
    for (const Case& c : cases)
    {
        scene.app.application.setEditionModeState(c.mode);
        scene.thumbnails.capturingMode.set(c.capture);
        scene.frame();
        // Visibility is checked at three levels, the computed value, the sub-entity and the
        // renderable, since a change could stop at one of them.
        EXPECT_EQ(scene.background.visible.cachedValue(), c.visible) << int(c.mode) << " " << c.capture;
        EXPECT_EQ(scene.background.imageSubEntity()->isVisible(), c.visible);
        // The quad must exist in the hidden cases too; hiding does not remove it.
        ASSERT_NE(scene.quad(), nullptr);
        EXPECT_EQ(scene.quad()->isVisible(), c.visible) << int(c.mode) << " " << c.capture;
    }
}

// The tile offset freezes while the 3D view is active and catches up with the camera on return to
// the plan.
TEST(PlanBackground, TheThreeDViewLeavesTheTilesWhereTheyWere)
{
    BackgroundScene scene;
    scene.useImage(BackgroundScene::kImageName, true);
    scene.window(1600, 900, 20.0f);
    scene.look(4.0f, 2.0f);
    scene.frame();
    const V3 planOffset = scene.imageOffset();
    EXPECT_NEAR(planOffset.x, -0.2f, 1e-6f);

    scene.app.application.setEditionModeState(core::eEditionModeState3D);
    // In the plan this position would give an x offset of 9 / 20 = 0.45; in 3D the offset must
    // stay at -0.2.
    scene.look(-9.0f, 6.0f);
    scene.frame();
    EXPECT_FALSE(scene.background.imageSubEntity()->isVisible());
    EXPECT_EQ(scene.imageOffset(), planOffset);

    scene.app.application.setEditionModeState(core::eEditionModeState2D);
    scene.frame();
    EXPECT_TRUE(scene.background.imageSubEntity()->isVisible());
    // The camera was not moved again after the switch back, so this offset comes from the position
    // set during 3D.
    EXPECT_NEAR(scene.imageOffset().x, 9.0f / 20.0f, 1e-6f);
    EXPECT_NEAR(scene.imageOffset().y, -6.0f / 20.0f, 1e-6f);
}

// Checks the fallback to a plain colour, which also overrides a request for tiling.
TEST(PlanBackground, WithoutALoadableImageThePlainColourQuadIsDrawn)
{
    struct Case
    {
        const char* name;
        const char* image;
        bool repeat;
    };
    const Case cases[] = {
        {"missing image, tiled", "/skin/missing.png", true},
        {"missing image, stretched", "/skin/missing.png", false},
        {"no image, tiled", "", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        BackgroundScene scene;
        scene.skin.view2DBackgroundColor.set(math::Vector4<float>(0.25f, 0.5f, 0.75f, 1.0f));
        scene.useImage(c.image, c.repeat);
        scene.window(1600, 900, 20.0f);
        scene.look(6.0f, -3.0f);
        scene.frame();
        EXPECT_FALSE(scene.background.isTiled());
        // The unit quad without texture coordinates, centred under the camera.
        const std::vector<QuadVertex> vertices = backgroundtest::verticesOf(scene.quad());
        ASSERT_EQ(vertices.size(), 6u);
        for (const QuadVertex& vertex : vertices)
        {
            EXPECT_FALSE(vertex.textured);
            // Absolute values make the check independent of vertex order, and 0.5 is exact in a
            // float, so no tolerance is needed.
            EXPECT_EQ(std::fabs(vertex.position.x), 0.5f);
            EXPECT_EQ(std::fabs(vertex.position.y), 0.5f);
        }
        // Were the quad treated as tiled, the camera at x = 6 would give an offset of -6 / 20 =
        // -0.3.
        EXPECT_EQ(scene.imageOffset(), V3(0.0f, 0.0f, 0.0f));
        const engine3D::Material& material = *scene.background.imageSubEntity()->material();
        EXPECT_NE(programFile(material).find("DiffuseColor.vsh"), std::string::npos) << programFile(material);
        const float* colour = material.getDiffuseColor();
        // The components are exact binary fractions, so they can be compared for equality. Alpha
        // is not compared.
        EXPECT_EQ(V3(colour[0], colour[1], colour[2]), V3(0.25f, 0.5f, 0.75f));
    }
}
