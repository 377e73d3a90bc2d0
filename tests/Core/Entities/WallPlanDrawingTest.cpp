// A wall in the 2D plan: the fill, the stroke, the dashes of an invisible
// wall and the capture outline, read back from the CPU copies of their
// vertex data, and the colours, widths and shaders of its parts in every
// state.
#include "FakeThumbnailManager.h"
#include "FakeWallTopMenu.h"
#include "Camera/RecordingCameraManagerHost.h"
#include "PlanMeshProbe.h"
#include "RoomEntityFixture.h"

#include "Architecture/ControlPoint.h"
#include "Architecture/Node.h"
#include "Architecture/NodeAnchorSide.h"
#include "Architecture/Wall.h"
#include "Core/Camera/CameraManager.h"
#include "Core/Entities/StoreyNode.h"
#include "Core/Entities/SubEntity.h"
#include "Core/Entities/WallEntity.h"
#include "Core/SkinManager/SkinManager.h"
#include "Engine3D/Material.h"
#include "Engine3D/Renderable.h"
#include "Engine3D/Shader.h"
#include "Engine3D/ShaderProgram.h"
#include "Engine3D/Texture.h"
#include "Engine3D/TextureManager.h"
#include "Engine3D/VertexData.h"
#include "Math/Polygon.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace wallplandrawingtest
{
using planmeshprobe::colourText;
using planmeshprobe::planArea;
using planmeshprobe::positionsOf;
using planmeshprobe::sameColour;
using V2 = math::Vector2<float>;
using V3 = math::Vector3<float>;
using Colour = math::Vector4<float>;
using PlanWall = core::WallEntity;

const Colour kAccent(0.1f, 0.2f, 0.3f, 1.0f);
const Colour kInvalid(0.9f, 0.1f, 0.15f, 1.0f);
const Colour kStroke(0.01f, 0.02f, 0.03f, 1.0f);
const Colour kBelowStroke(0.4f, 0.41f, 0.42f, 1.0f);
const Colour kFill(0.5f, 0.6f, 0.7f, 1.0f);
const Colour kBelowFill(0.71f, 0.72f, 0.73f, 1.0f);
const Colour kInvalidFill(1.0f, 0.5f, 0.55f, 1.0f);
const Colour kPaint(0.25f, 0.35f, 0.45f, 1.0f);
const Colour kWhite(1.0f, 1.0f, 1.0f, 1.0f);
const Colour kPrintStroke(0.2f, 0.2f, 0.2f, 1.0f);
const Colour kPrintFill(0.42745098f, 0.56078434f, 0.7058824f, 1.0f);
constexpr float kStrokeWidth = 1.5f;
constexpr float kSelectedStrokeWidth = 3.0f;
constexpr const char* kHatchingPath = "/GUI/Common/hatching.webp";

// A small white picture in PNG, cached as the hatching texture.
std::string whitePng()
{
    QImage image(4, 4, QImage::Format_RGBA8888);
    image.fill(Qt::white);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return std::string(bytes.constData(), size_t(bytes.size()));
}

// A free wall from (10, 0) along x, 2.5 high and 0.2 thick, at the altitude
// given, on the ground storey of a room scene, with a skin of distinct
// colours, a camera manager over an 800 x 600 viewport looking down from 30
// m, a capture manager and a wall-top menu.
class WallPlanScene
{
public:
    explicit WallPlanScene(float length = 3.75f, float altitude = 0.0f)
    {
        host.viewport.width = 800;
        host.viewport.height = 600;
        host.points = 1.0f;
        host.manager = &cameras;
        cameras.setCameraTransform(math::Transform3(V3(0.0f, 0.0f, 30.0f), math::Quaternion::IDENTITY, V3(1.0f)));
        application().setContextualMenuInterface(&menu);
        application().setThumbnailManager(&captures);
        skin.accentuationColor.set(kAccent);
        skin.invalidColor.set(kInvalid);
        skin.wallStrokeColor.set(kStroke);
        skin.wallBelowStrokeColor.set(kBelowStroke);
        skin.wallFillColor.set(kFill);
        skin.wallBelowFillColor.set(kBelowFill);
        skin.wallFillInvalidColor.set(kInvalidFill);
        skin.dimensionLineSelectedColor.set(kPaint);
        skin.wallStrokeWidth.set(kStrokeWidth);
        skin.wallStrokeSelectedWidth.set(kSelectedStrokeWidth);
        skin.pathCache[{"hatching.webp", true}] = kHatchingPath;
        hatching = engine3D::TextureManager::getInstance()->getTexture(
            kHatchingPath, whitePng(), engine3D::Texture::kFilterLinear, engine3D::Texture::kFilterLinear,
            engine3D::Texture::kWrapRepeat);

        application().beginCommandGroup("WallPlanDrawingTest::draw", false);
        arch_test::PlanBuilder(world.storey()).draw({{{10.0f, 0.0f}, {10.0f + length, 0.0f}}, false, 2.5f, 0.2f,
                                                     altitude});
        application().endCommandGroup();
        for (PlanWall* candidate : world.scene.node().wallEntities())
            if (candidate->wall() && !candidate->wall()->isSlab())
                entity = candidate;
    }
    ~WallPlanScene()
    {
        engine3D::TextureManager::getInstance()->unregisterTexture(hatching);
        application().setThumbnailManager(nullptr);
        application().setContextualMenuInterface(nullptr);
    }
    core::Application& application() { return world.application(); }
    arch::Wall& wall() { return *entity->wall(); }
    void update(core::EEditionModeState mode)
    {
        application().setEditionModeState(mode);
        for (PlanWall* each : world.scene.node().wallEntities())
            each->updateApplicationEditionModeState(mode, 0.0f, 0);
    }
    // Hides the wall: its plan shows the dashed axis instead.
    void hideWall()
    {
        for (arch::EControlPoint end : {arch::eControlPointStart, arch::eControlPointEnd})
            for (arch::EWallSide side : {arch::eWallSideLeft, arch::eWallSideRight})
                if (arch::NodeAnchorSide* anchor = wall().getNodeAnchorSide(end, side))
                    anchor->setVisibleWithoutCommand(false);
    }

    roomtest::RoomScene world;
    core::SkinManager skin;
    std::vector<std::string> journal;
    cameratest::RecordingCameraManagerHost host{journal};
    core::CameraManager cameras{&host};
    core_test::FakeThumbnailManager captures;
    core_test::FakeWallTopMenu menu;
    std::shared_ptr<engine3D::Texture> hatching;
    PlanWall* entity = nullptr;
};



double ringArea(const math::Ring2<float>& ring)
{
    double twice = 0.0;
    for (size_t i = 0; i < ring.size(); ++i)
    {
        const V2& a = ring[i];
        const V2& b = ring[(i + 1) % ring.size()];
        twice += double(a.x) * b.y - double(b.x) * a.y;
    }
    return twice * 0.5;
}

// The four corners of each quad stored as the triangles (a, b, c), (c, d, a).
std::vector<std::vector<V2>> quadsOf(const std::vector<V3>& triangles)
{
    std::vector<std::vector<V2>> quads;
    for (size_t first = 0; first + 5 < triangles.size(); first += 6)
    {
        const V3* t = &triangles[first];
        quads.push_back({V2(t[0].x, t[0].y), V2(t[1].x, t[1].y), V2(t[2].x, t[2].y), V2(t[4].x, t[4].y)});
    }
    return quads;
}

float distanceToLine(const V2& p, const V2& a, const V2& b)
{
    const V2 d = b - a;
    const float length = std::sqrt(d.x * d.x + d.y * d.y);
    return std::fabs(d.x * (p.y - a.y) - d.y * (p.x - a.x)) / length;
}



// "auto 3D" for the lighting programs, else the file name of the program's
// vertex shader without its folder and extension ("DiffuseColor").
std::string shaderOf(const engine3D::Material& material)
{
    if (material.getShaderProgramAutoSelectionMask() != 0)
        return "auto 3D";
    const engine3D::ShaderProgram* program = material.getShaderProgram();
    if (!program || !program->getVertexShader())
        return std::string();
    std::string path = program->getVertexShader()->getPath();
    path = path.substr(path.find_last_of('/') + 1);
    return path.substr(0, path.find('.'));
}

// Runs the call; a call still running after the limit ends the whole test
// program with a message, since nothing else could stop it.
template <typename Call>
void runWithin(std::chrono::milliseconds limit, const char* what, Call&& call)
{
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    std::thread watchdog([&] {
        std::unique_lock<std::mutex> lock(mutex);
        if (!finished.wait_for(lock, limit, [&] { return done; }))
        {
            std::fprintf(stderr, "%s did not return within %lld ms\n", what, static_cast<long long>(limit.count()));
            std::_Exit(1);
        }
    });
    call();
    {
        std::lock_guard<std::mutex> lock(mutex);
        done = true;
    }
    finished.notify_one();
    watchdog.join();
}
} // namespace wallplandrawingtest

using wallplandrawingtest::Colour;
using wallplandrawingtest::PlanWall;
using wallplandrawingtest::positionsOf;
using wallplandrawingtest::V2;
using wallplandrawingtest::V3;
using wallplandrawingtest::WallPlanScene;

// The fill covers the wall's outline once, at the wall's top, for a free wall,
// a raised one and the mitred walls of a room; the stroke draws the outline's
// visible edges at the same height.
TEST(WallPlanDrawing, FillCoversTheOutlineAndStrokeItsEdgesAtTheTop)
{
    struct Row
    {
        const char* name;
        float altitude;
        bool roomWalls;
    };
    const Row rows[] = {
        {"free wall on the floor", 0.0f, false},
        {"free wall raised to 1.2", 1.2f, false},
        {"mitred walls of a room", 0.0f, true},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        WallPlanScene scene(3.75f, row.altitude);
        if (row.roomWalls)
            scene.world.drawRoom(0.0f, 4.0f);
        scene.update(core::eEditionModeState2D);
        int checked = 0;
        for (PlanWall* entity : scene.world.scene.node().wallEntities())
        {
            const arch::Wall* wall = entity->wall();
            if (!wall || wall->isSlab() || (row.roomWalls && wall->getRooms().empty()))
                continue;
            ++checked;
            const std::vector<V3> fill = positionsOf(*entity->fill());
            ASSERT_FALSE(fill.empty());
            EXPECT_EQ(fill.size() % 3, 0u);
            EXPECT_NEAR(wallplandrawingtest::planArea(fill), wallplandrawingtest::ringArea(wall->getGeometry().outer),
                        1e-5);
            const float top = wall->getAltitude() + wall->getHeight();
            for (const V3& p : fill)
                EXPECT_EQ(p.z, top);

            std::vector<V2> segments;
            wall->getVisibleStrokeSegments(segments);
            const std::vector<V3> stroke = positionsOf(*entity->stroke());
            ASSERT_EQ(stroke.size(), segments.size());
            for (size_t index = 0; index < stroke.size(); ++index)
                EXPECT_EQ(stroke[index], V3(segments[index].x, segments[index].y, top));
            EXPECT_EQ(entity->fill()->renderable(0)->getName(), "WallFill");
            EXPECT_EQ(entity->stroke()->renderable(0)->getName(), "WallStroke");
        }
        EXPECT_GT(checked, 0);
    }
}

// The strokes and the fill follow the wall only in the plan: a round trip
// through 3D with nothing changed keeps their meshes, and a change of height
// made in 3D shows when the plan comes back.
TEST(WallPlanDrawing, StrokesFollowTheWallOnlyInThePlan)
{
    WallPlanScene scene;
    ASSERT_NE(scene.entity, nullptr);
    scene.update(core::eEditionModeState2D);
    ASSERT_EQ(positionsOf(*scene.entity->stroke()).size(), 12u);
    EXPECT_EQ(positionsOf(*scene.entity->stroke()).front().z, 2.5f);
    const std::vector<V3> stroke = positionsOf(*scene.entity->stroke());
    const std::vector<V3> fill = positionsOf(*scene.entity->fill());
    const unsigned int strokeBuilds = scene.entity->strokeMeshDirty.get();
    const unsigned int fillBuilds = scene.entity->fillMeshDirty.get();
    scene.update(core::eEditionModeState3D);
    scene.update(core::eEditionModeState2D);
    EXPECT_EQ(scene.entity->strokeMeshDirty.get(), strokeBuilds);
    EXPECT_EQ(scene.entity->fillMeshDirty.get(), fillBuilds);
    EXPECT_EQ(positionsOf(*scene.entity->stroke()), stroke);
    EXPECT_EQ(positionsOf(*scene.entity->fill()), fill);

    arch::Wall& wall = scene.wall();
    wall.setControlPointsWithoutCommand(wall.getControlPoint(0), wall.getControlPoint(1), 0.0f, 3.0f);
    ASSERT_FLOAT_EQ(scene.wall().getHeight(), 3.0f);
    scene.update(core::eEditionModeState3D);
    EXPECT_EQ(positionsOf(*scene.entity->stroke()).front().z, 2.5f);
    EXPECT_EQ(positionsOf(*scene.entity->fill()).front().z, 2.5f);
    scene.update(core::eEditionModeState2D);
    EXPECT_EQ(positionsOf(*scene.entity->stroke()).front().z, 3.0f);
    EXPECT_EQ(positionsOf(*scene.entity->fill()).front().z, 3.0f);
}

// The dashed axis of an invisible wall outside the plan, where the dash
// scale is fixed (width 0.015, dash 0.04, gap 0.02): for an axis of 3.75 m,
// which the period 0.06 does not divide, 63 dashes along the axis at 0.02
// above the floor, the last one shortened to end on the axis's end.
TEST(WallPlanDrawing, DashesRunAlongTheAxisAndTheLastEndsOnItsEnd)
{
    WallPlanScene scene;
    ASSERT_NE(scene.entity, nullptr);
    scene.hideWall();
    scene.update(core::eEditionModeState3D);
    ASSERT_TRUE(scene.entity->invisibleStroke()->isVisible());
    EXPECT_EQ(scene.entity->invisibleStroke()->renderable(0)->getName(), "WallInvisibilityDash");

    const math::Segment2<float> axis = scene.wall().getLimitPoints();
    const V2 direction = (axis.end - axis.start) * (1.0f / (axis.end - axis.start).length());
    const std::vector<std::vector<V2>> dashes =
        wallplandrawingtest::quadsOf(positionsOf(*scene.entity->invisibleStroke()));
    ASSERT_EQ(dashes.size(), 63u);
    for (const V3& p : positionsOf(*scene.entity->invisibleStroke()))
        EXPECT_FLOAT_EQ(p.z, scene.wall().getAltitude() + 0.02f);
    for (size_t index = 0; index < dashes.size(); ++index)
    {
        const std::vector<V2>& q = dashes[index];
        const V2 from = (q[0] + q[1]) * 0.5f;
        const V2 to = (q[2] + q[3]) * 0.5f;
        const V2 expected = axis.start + direction * (0.06f * float(index));
        EXPECT_NEAR(from.x, expected.x, 1e-4f) << index;
        EXPECT_NEAR(from.y, expected.y, 1e-4f) << index;
        EXPECT_NEAR((q[0] - q[1]).length(), 0.015f, 1e-5f) << index;
        if (index + 1 < dashes.size())
            EXPECT_NEAR((to - from).length(), 0.04f, 1e-4f) << index;
        else
        {
            EXPECT_NEAR(to.x, axis.end.x, 1e-6f);
            EXPECT_NEAR(to.y, axis.end.y, 1e-6f);
            EXPECT_NEAR((to - from).length(), 0.03f, 1e-4f);
        }
    }
}

// In the plan the dashes scale with the camera: 6000 times the world scale
// at the wall's height. A world scale of 0 (a screen reporting a pixel ratio
// of 0, or no viewport) draws no dash and returns at once instead of
// stepping along the axis by 0 for ever.
TEST(WallPlanDrawing, DashesFollowTheWorldScaleAndAZeroScaleDrawsNone)
{
    WallPlanScene scene;
    ASSERT_NE(scene.entity, nullptr);
    scene.hideWall();
    scene.update(core::eEditionModeState2D);
    ASSERT_TRUE(scene.entity->invisibleStroke()->isVisible());
    const float z = scene.wall().getAltitude() + 0.02f;
    const float h = 6000.0f * scene.cameras.getWorldScale(V3(0.0f, -z, 0.0f), 0.97f);
    ASSERT_GT(h, 0.0f);
    const float length = (scene.wall().getLimitPoints().end - scene.wall().getLimitPoints().start).length();
    const std::vector<std::vector<V2>> dashes =
        wallplandrawingtest::quadsOf(positionsOf(*scene.entity->invisibleStroke()));
    EXPECT_EQ(dashes.size(), size_t(std::ceil(length / (0.006f * h))));
    ASSERT_FALSE(dashes.empty());
    EXPECT_NEAR((dashes[0][0] - dashes[0][1]).length(), 0.0015f * h, 1e-4f);

    scene.host.viewport.width = 0;
    scene.host.viewport.height = 0;
    ASSERT_EQ(scene.cameras.getWorldScale(V3(0.0f, -z, 0.0f), 0.97f), 0.0f);
    // A camera move so that the dashes are drawn again at the new scale.
    scene.cameras.setCameraTransform(math::Transform3(V3(0.0f, 0.0f, 31.0f), math::Quaternion::IDENTITY, V3(1.0f)));
    wallplandrawingtest::runWithin(std::chrono::milliseconds(1000), "The dash rebuild at a world scale of 0",
                                   [&scene] { scene.update(core::eEditionModeState2D); });
    EXPECT_TRUE(positionsOf(*scene.entity->invisibleStroke()).empty());
}

// While a capture runs each outline edge gets a strip zoom x 0.0015 wide,
// centred on the edge; a strip of 90,000 m² or more (a zoom so
// large that the strips reach over the whole plan) is left out.
TEST(WallPlanDrawing, CaptureStripsAreZoomWideAndHugeOnesAreSkipped)
{
    struct Row
    {
        const char* name;
        float zoom;
        size_t strips;
    };
    const Row rows[] = {
        {"zoom 20", 20.0f, 6},
        {"zoom 90", 90.0f, 6},
        // Strips 22,500 m wide: the long sides' strips, 3.75 m long, stay
        // below 90,000 m².
        {"zoom 15000000", 15000000.0f, 6},
        // 30,000 m wide: the long sides' strips are skipped, the caps' stay.
        {"zoom 20000000", 20000000.0f, 4},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        WallPlanScene scene;
        ASSERT_NE(scene.entity, nullptr);
        scene.cameras.setOrthoZoomUnclamped(row.zoom);
        scene.captures.capturingMode.set(1);
        scene.update(core::eEditionModeState2D);
        ASSERT_NE(scene.entity->thumbnailStroke()->renderable(0), nullptr);
        EXPECT_EQ(scene.entity->thumbnailStroke()->renderable(0)->getName(), "Thumbnail_WallStroke");
        const float width = row.zoom * 0.0015f;
        const std::vector<std::vector<V2>> strips =
            wallplandrawingtest::quadsOf(positionsOf(*scene.entity->thumbnailStroke()));
        EXPECT_EQ(strips.size(), row.strips);
        std::array<math::Segment2<float>, 6> edges;
        scene.entity->outlineEdges(edges);
        for (const std::vector<V2>& strip : strips)
        {
            if (row.zoom > 1000.0f)
                break;
            // The strip runs along an outline edge, half its width to each side.
            bool onAnEdge = false;
            for (const math::Segment2<float>& edge : edges)
            {
                if ((edge.end - edge.start).length() < 1e-4f)
                    continue;
                std::vector<float> distances;
                for (const V2& corner : strip)
                    distances.push_back(wallplandrawingtest::distanceToLine(corner, edge.start, edge.end));
                onAnEdge = onAnEdge || std::all_of(distances.begin(), distances.end(), [width](float d) {
                               return std::fabs(d - width * 0.5f) < 1e-4f;
                           });
            }
            EXPECT_TRUE(onAnEdge);
        }
    }
}

// The rendering state in each case, on one scene whose state changes from
// row to row (so that each change must reach the binding).
TEST(WallPlanDrawing, RenderingStateTable)
{
    using namespace wallplandrawingtest;
    struct Row
    {
        const char* name;
        bool selected;
        bool invalid;
        bool below;
        bool hatching;
        core::EEditionModeState mode;
        int32_t capture;
        bool wallTopEdited;
        bool constraintSurface;
        // Expected:
        float strokeWidth;
        Colour fill;
        Colour stroke;
        const char* topShader;
        Colour top;
        int32_t sideFilter;
        bool hatched;
    };
    const core::EEditionModeState plan = core::eEditionModeState2D;
    const core::EEditionModeState print = core::eEditionModeStatePrint3D;
    const Row rows[] = {
        {"plain", false, false, false, false, plan, 0, false, false, kStrokeWidth, kFill, kStroke, "auto 3D", kWhite, 0,
         false},
        {"selected", true, false, false, false, plan, 0, false, false, kSelectedStrokeWidth, kAccent, kStroke,
         "DiffuseColor", kAccent, 0, false},
        {"selected while a capture runs", true, false, false, false, plan, 1, false, false, kStrokeWidth, kFill,
         kStroke, "auto 3D", kWhite, 0, false},
        {"invalid and selected", true, true, false, false, plan, 0, false, false, kSelectedStrokeWidth, kInvalidFill,
         kStroke, "DiffuseColor", kInvalid, 1, false},
        {"invalid", false, true, false, false, plan, 0, false, false, kStrokeWidth, kInvalidFill, kStroke,
         "DiffuseColor", kInvalid, 1, false},
        {"storey below", false, false, true, false, plan, 0, false, false, kStrokeWidth, kBelowFill, kBelowStroke,
         "auto 3D", kWhite, 0, false},
        {"hatching on", false, false, false, true, plan, 0, false, false, kStrokeWidth, kFill, kStroke, "auto 3D",
         kWhite, 0, true},
        {"print mode", false, false, false, false, print, 0, false, false, kStrokeWidth, kPrintFill, kPrintStroke,
         "auto 3D", kWhite, 0, true},
        {"print mode, invalid and below", false, true, true, false, print, 0, false, false, kStrokeWidth, kPrintFill,
         kPrintStroke, "DiffuseColor", kInvalid, 1, true},
        {"wall top edited", false, false, false, false, plan, 0, true, false, kStrokeWidth, kAccent, kStroke,
         "DiffuseColor", kAccent, 0, false},
        {"constraint surface of a node shown", false, false, false, false, plan, 0, false, true, kStrokeWidth,
         kAccent, kStroke, "DiffuseColor", kAccent, 0, false},
        {"plain again", false, false, false, false, plan, 0, false, false, kStrokeWidth, kFill, kStroke, "auto 3D",
         kWhite, 0, false},
    };
    WallPlanScene scene;
    ASSERT_NE(scene.entity, nullptr);
    PlanWall& entity = *scene.entity;
    arch::Wall& wall = scene.wall();
    const float top = wall.getAltitude() + wall.getHeight();
    std::vector<arch::Node*> nodes;
    wall.getStructureNodes(nodes);
    ASSERT_FALSE(nodes.empty());
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        if (row.selected != entity.isSelected())
            scene.world.selection.toggleElement(&wall);
        wall.setValid(!row.invalid);
        scene.menu.altitude.set(row.below ? top : std::numeric_limits<float>::lowest());
        scene.menu.topAltitude.set(row.wallTopEdited ? top : std::numeric_limits<float>::lowest());
        scene.world.scene.app.sceneManager.constraintElements.set(
            row.constraintSurface ? std::vector<const arch::Element*>{nodes.front()}
                                  : std::vector<const arch::Element*>());
        scene.skin.wallFillWithHatching.set(row.hatching);
        scene.captures.capturingMode.set(row.capture);
        // The selected state is taken in at the end of a frame; the rendering
        // state follows it in the next.
        scene.update(row.mode);
        scene.update(row.mode);
        ASSERT_EQ(entity.isSelected(), row.selected);
        ASSERT_EQ(entity.visibilityByCurrentStoreyAltitude() == core::StructureEntity::eStructureEndsAtStorey,
                  row.below);

        EXPECT_FLOAT_EQ(entity.stroke()->material()->getLineWidth(), row.strokeWidth);
        const float* fill = entity.fill()->material()->getDiffuseColor();
        EXPECT_TRUE(sameColour(fill, row.fill)) << colourText(fill);
        for (const core::SubEntity* stroke : {entity.stroke(), entity.invisibleStroke()})
            EXPECT_TRUE(sameColour(stroke->material()->getDiffuseColor(), row.stroke))
                << colourText(stroke->material()->getDiffuseColor());
        const engine3D::Material& topFace = *entity.face(PlanWall::kFaceTop)->material();
        EXPECT_EQ(shaderOf(topFace), row.topShader);
        EXPECT_TRUE(sameColour(topFace.getDiffuseColor(), row.top)) << colourText(topFace.getDiffuseColor());
        for (int side = 0; side < PlanWall::kFaceTop; ++side)
        {
            const engine3D::Material& face = *entity.face(side)->material();
            EXPECT_EQ(face.getFilter(), row.sideFilter) << side;
            EXPECT_TRUE(sameColour(face.getHighlightColor(), Colour(kInvalid.x, kInvalid.y, kInvalid.z, 0.5f)));
        }
        const engine3D::Material& fillMaterial = *entity.fill()->material();
        EXPECT_EQ(shaderOf(fillMaterial), row.hatched ? "DiffuseColorTexture" : "DiffuseColor");
        if (row.hatched)
        {
            ASSERT_NE(scene.hatching, nullptr);
            EXPECT_EQ(fillMaterial.getDiffuseTexture(), scene.hatching);
        }
        EXPECT_TRUE(sameColour(entity.startPaintLine()->material()->getDiffuseColor(), kPaint));
        EXPECT_TRUE(sameColour(entity.endPaintLine()->material()->getDiffuseColor(), kPaint));
    }
}
