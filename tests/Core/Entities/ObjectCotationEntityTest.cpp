#include "ObjectCotationFixture.h"
#include "Camera/RecordingCameraManagerHost.h"

#include "Core/Camera/CameraManager.h"
#include "Core/Entities/SubEntity.h"
#include "Engine3D/VertexData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace objectcotationtest
{
namespace
{
constexpr float kTolerance = 1e-4f;
constexpr float kReattachTolerance = 2e-3f;

void expectPoint(const V2& expected, const V2& actual, const std::string& what)
{
    EXPECT_NEAR(expected.x, actual.x, kTolerance) << what;
    EXPECT_NEAR(expected.y, actual.y, kTolerance) << what;
}

// The plan rectangle of a line's label box, from its outline's corners.
struct Box
{
    V2 minimum{0.0f, 0.0f};
    V2 maximum{0.0f, 0.0f};
    V2 centre() const { return (minimum + maximum) * 0.5f; }
};

Box labelBox(const core::ObjectCotationEntity& line)
{
    const engine3D::VertexData& data = *line.frameBorderSubEntity()->vertexData(0);
    Box box;
    for (uint32_t n = 0; n < data.getVertexCount(); ++n)
    {
        const float* v = reinterpret_cast<const float*>(data.getVertex(n));
        box.minimum = n == 0 ? V2(v[0], v[1]) : V2(std::min(box.minimum.x, v[0]), std::min(box.minimum.y, v[1]));
        box.maximum = n == 0 ? V2(v[0], v[1]) : V2(std::max(box.maximum.x, v[0]), std::max(box.maximum.y, v[1]));
    }
    return box;
}

// A plan view whose pixel is a known world length, so that object sizes can
// be given in pixels as the user sees them.
struct PlanView
{
    PlanView()
    {
        host.viewport.width = 800;
        host.viewport.height = 600;
        host.points = 1.0f;
        host.manager = &cameras;
        // The plan's edition mode, then the view's size, put the
        // orthographic projection in use.
        cameras.editionModeState.get();
        cameras.onViewportSizeChanged(host.viewport.width, host.viewport.height);
    }
    float pixel() const { return cameras.getSizeAtDistance(0.0f).x; }

    std::vector<std::string> journal;
    cameratest::RecordingCameraManagerHost host{journal};
    core::CameraManager cameras{&host};
};
} // namespace

// The size lines of a 2 x 1 object run along its -y edge (width) and its -x
// edge (depth), in the object's turned frame; a scaled object measures its
// scaled box.
TEST(ObjectCotationEntity, SizeLinesRunAlongTheOutline)
{
    struct Case
    {
        int kind;
        V3 scale;
        V2 first;
        V2 second;
        float length;
    };
    const Case cases[] = {
        {0, V3(1.0f, 1.0f, 1.0f), V2(-1.0f, -0.5f), V2(1.0f, -0.5f), 2.0f},
        {1, V3(1.0f, 1.0f, 1.0f), V2(-1.0f, 0.5f), V2(-1.0f, -0.5f), 1.0f},
        {0, V3(2.0f, 1.0f, 1.0f), V2(-2.0f, -0.5f), V2(2.0f, -0.5f), 4.0f},
        {1, V3(1.0f, 3.0f, 1.0f), V2(-1.0f, 1.5f), V2(-1.0f, -1.5f), 3.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE("kind " + std::to_string(c.kind) + " scale " + std::to_string(c.scale.x) + "," +
                     std::to_string(c.scale.y));
        ObjectCotationScene scene;
        const arch::Object* object = scene.put("box", arch::ConstraintTypeWallCollision, 3.0f, 2.0f, 30.0f, c.scale);
        core::ObjectCotationEntity& line = scene.line(c.kind, object);
        expectPoint(c.first, line.firstPoint(), "first end");
        expectPoint(c.second, line.secondPoint(), "second end");
        EXPECT_NEAR(c.length, line.length(), kTolerance);
        EXPECT_TRUE(line.labelText()->isVisible());
        EXPECT_FALSE(line.frameFillSubEntity()->testFlags(core::SubEntity::ePropertyPickable));
    }
}

// The labels of the size lines turn a half turn so that they read upright:
// the width's once the object is turned past a quarter turn either way, the
// depth's once it is turned clockwise.
TEST(ObjectCotationEntity, SizeLabelsReadUpright)
{
    struct Case
    {
        float yawDegrees;
        float widthSign;
        float depthSign;
    };
    const Case cases[] = {{0.0f, 1.0f, 1.0f}, {100.0f, -1.0f, 1.0f}, {-100.0f, -1.0f, -1.0f}, {80.0f, 1.0f, 1.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE("yaw " + std::to_string(c.yawDegrees));
        ObjectCotationScene scene;
        const arch::Object* object = scene.put("box", arch::ConstraintTypeWallCollision, 0.0f, 0.0f, c.yawDegrees);
        core::ObjectCotationEntity& width = scene.line(0, object);
        core::ObjectCotationEntity& depth = scene.line(1, object);
        EXPECT_EQ(c.widthSign, width.labelSign());
        EXPECT_EQ(c.depthSign, depth.labelSign());
        // The label's x axis reads along the line, or against it when turned.
        const V3 widthAxis = width.labelNode()->transform.value().rotation.rotate(V3(1.0f, 0.0f, 0.0f));
        EXPECT_NEAR(c.widthSign, widthAxis.x, kTolerance);
    }
}

// The width label lies inside the front edge and the depth label inside the
// left edge; on a small footprint the two would meet near the front-left
// corner. The depth label then slides back along its edge, staying beside its
// line, until the boxes no longer overlap; where they never meet, the depth
// label keeps its place at the middle of its edge.
TEST(ObjectCotationEntity, SizeLabelsNeverOverlap)
{
    struct Case
    {
        float widthPixels;
        float depthPixels;
        bool centred;
    };
    // The fake font's labels are 60 to 70 pixels long and 20 high; a box adds 5.
    const Case cases[] = {
        {55.0f, 30.0f, false},  {20.0f, 20.0f, false}, {40.0f, 90.0f, false},  {90.0f, 40.0f, false},
        {110.0f, 110.0f, false}, {200.0f, 200.0f, true}, {600.0f, 30.0f, true}, {200.0f, 400.0f, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE("footprint " + std::to_string(c.widthPixels) + " x " + std::to_string(c.depthPixels) + " px");
        PlanView view;
        const float s = view.pixel();
        ASSERT_GT(s, 0.0f);
        ObjectCotationScene scene;
        // The box model is 2 x 1.
        const V3 scale(c.widthPixels * s / 2.0f, c.depthPixels * s, 1.0f);
        const arch::Object* object = scene.put("box", arch::ConstraintTypeWallCollision, 0.0f, 0.0f, 0.0f, scale);
        core::ObjectCotationEntity& width = scene.line(0, object);
        core::ObjectCotationEntity& depth = scene.line(1, object);
        ASSERT_TRUE(width.labelText()->isVisible());
        ASSERT_TRUE(depth.labelText()->isVisible());
        const Box a = labelBox(width);
        const Box b = labelBox(depth);
        const float slack = 0.05f * s;
        const bool apartAcross = std::min(a.maximum.x, b.maximum.x) - std::max(a.minimum.x, b.minimum.x) <= slack;
        const bool apartAlong = std::min(a.maximum.y, b.maximum.y) - std::max(a.minimum.y, b.minimum.y) <= slack;
        EXPECT_TRUE(apartAcross || apartAlong) << "width box (" << a.minimum.x / s << ", " << a.minimum.y / s
                                               << ")-(" << a.maximum.x / s << ", " << a.maximum.y / s
                                               << ") px, depth box (" << b.minimum.x / s << ", " << b.minimum.y / s
                                               << ")-(" << b.maximum.x / s << ", " << b.maximum.y / s << ") px";
        // The depth box stays inside its edge, touching it, and its label
        // stays on it.
        const float halfWidth = c.widthPixels * s / 2.0f;
        EXPECT_NEAR(-halfWidth, b.minimum.x, slack);
        const V3 label = depth.labelNode()->transform.value().position;
        EXPECT_NEAR(b.centre().x, label.x, slack);
        EXPECT_NEAR(b.centre().y, label.y, slack);
        // The line itself still measures the whole depth.
        EXPECT_NEAR(c.depthPixels * s, depth.length(), kTolerance);
        if (c.centred)
        {
            EXPECT_NEAR(0.0f, b.centre().y, slack);
        }
        // The width label never moves.
        EXPECT_NEAR(0.0f, a.centre().x, slack);
        EXPECT_NEAR(-c.depthPixels * s / 2.0f, a.minimum.y, slack);
    }
}

// Editing a size line has nothing to move: no step joins the history and
// the object stays where it is.
TEST(ObjectCotationEntity, SizeLineEditChangesNothing)
{
    ObjectCotationScene scene;
    const arch::Object* object = scene.put("box", arch::ConstraintTypeWallCollision, 1.0f, 2.0f);
    for (int kind : {0, 1})
    {
        core::ObjectCotationEntity& line = scene.line(kind, object);
        const int steps = scene.undoSteps();
        line.cotationEdited(5.0f);
        EXPECT_EQ(steps, scene.undoSteps());
        EXPECT_FALSE(scene.application().hasCommandGroup());
        EXPECT_NEAR(1.0f, object->transform().position.x, kTolerance);
        EXPECT_NEAR(2.0f, object->transform().position.y, kTolerance);
    }
}

// A click on a size line shows its length with that length as the range.
TEST(ObjectCotationEntity, ReleasedShowsTheEditorAtTheLabel)
{
    ObjectCotationScene scene;
    const arch::Object* object = scene.put("box", arch::ConstraintTypeWallCollision, 0.0f, 0.0f);
    core::ObjectCotationEntity& line = scene.line(0, object);
    EXPECT_TRUE(line.released(nullptr, V3(0.0f, 0.0f, 0.0f), nullptr));
    const core::Application::ShownCotation& shown = scene.application().shownCotation();
    EXPECT_EQ(&line, shown.entity);
    EXPECT_NEAR(2.0f, shown.value, kTolerance);
    EXPECT_NEAR(2.0f, shown.maximum, kTolerance);
    EXPECT_TRUE(shown.shown);
    const V3 label = line.labelNode()->worldTransform.get().position;
    EXPECT_EQ(label.x, shown.position.x);
    EXPECT_EQ(label.y, shown.position.y);
    EXPECT_EQ(label.z, shown.position.z);
    // Hiding the line closes its editor.
    line.setSubEntitiesVisible(false);
    EXPECT_FALSE(scene.application().shownCotation().shown);
}

// Scheme 3 takes the selected-dimension colours, scheme 5 the distance
// colours, every part its own entry; any other scheme leaves the colours
// alone. The text's size is 20 in every scheme.
TEST(ObjectCotationEntity, ColourSchemes)
{
    const auto colour = [](int index) {
        return math::Vector4<float>{0.1f * float(index), 0.05f, 0.2f, 0.5f + 0.05f * float(index)};
    };
    struct Case
    {
        int scheme;
        int line;
        int text;
        int frame;
    };
    const Case cases[] = {{3, 1, 2, 3}, {5, 4, 5, 6}, {4, 0, 0, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE("scheme " + std::to_string(c.scheme));
        ObjectCotationScene scene;
        scene.skin.dimensionLineSelectedColor.set(colour(1));
        scene.skin.dimensionTextSelectedColor.set(colour(2));
        scene.skin.dimensionFrameSelectedColor.set(colour(3));
        scene.skin.distanceLineColor.set(colour(4));
        scene.skin.distanceTextColor.set(colour(5));
        scene.skin.distanceFrameColor.set(colour(6));
        const arch::Object* object = scene.put("box", arch::ConstraintTypeWallCollision, 0.0f, 0.0f);
        auto line = std::make_unique<core::ObjectCotationEntity>();
        line->createSubEntities(0, c.scheme);
        const std::vector<float> before(line->lineSubEntity()->material()->getDiffuseColor(),
                                        line->lineSubEntity()->material()->getDiffuseColor() + 4);
        scene.lineNode.attachObject(line.get());
        line->addedToScene();
        line->setObjectEntity(ObjectCotationScene::entityOf(object));
        ObjectCotationScene::settle(*line);
        const auto expectColour = [&](const core::SubEntity* part, int index, const char* what) {
            const float* actual = part->material()->getDiffuseColor();
            const math::Vector4<float> expected =
                index == 0 ? math::Vector4<float>{before[0], before[1], before[2], before[3]} : colour(index);
            EXPECT_FLOAT_EQ(expected.x, actual[0]) << what;
            EXPECT_FLOAT_EQ(expected.w, actual[3]) << what;
        };
        expectColour(line->lineSubEntity(), c.line, "line");
        expectColour(line->arrowSubEntity(), c.line, "arrows");
        expectColour(line->frameFillSubEntity(), c.frame, "fill");
        expectColour(line->frameBorderSubEntity(), c.frame, "outline");
        if (c.text != 0)
            expectColour(line->labelText()->textSubEntity(), c.text, "text");
        EXPECT_EQ(20.0f, line->labelText()->textSubEntity()->material()->getLineWidth());
        line->removedFromScene();
        scene.lineNode.detachObject(line.get());
    }
}

// The distance from the 2 x 1 box at the origin (exit point (1, 0) towards
// +x) to the nearest wall or object in the line's direction. Walls are
// 0.2 thick around the drawn axis.
TEST(ObjectDistanceLines, RayTable)
{
    struct Obstacle
    {
        const char* id;
        arch::EConstraintType type;
        float x;
        float y;
        V3 scale;
    };
    struct Case
    {
        const char* name;
        int kind;
        arch::EConstraintType measuredType;
        V3 measuredScale;
        std::vector<std::vector<V2>> walls;
        std::vector<Obstacle> obstacles;
        float length;
    };
    const V3 one(1.0f, 1.0f, 1.0f);
    const arch::EConstraintType free = arch::ConstraintTypeWallCollision;
    const std::vector<V2> wallAtX4{{4.0f, -3.0f}, {4.0f, 3.0f}};
    const std::vector<Case> cases = {
        {"a wall ahead, near face", 5, free, one, {wallAtX4}, {}, 2.9f},
        {"towards -x", 3, free, one, {{{-4.0f, -3.0f}, {-4.0f, 3.0f}}}, {}, 2.9f},
        {"towards +y", 4, free, one, {{{-3.0f, 3.0f}, {3.0f, 3.0f}}}, {}, 2.4f},
        {"towards -y", 6, free, one, {{{-3.0f, -3.0f}, {3.0f, -3.0f}}}, {}, 2.4f},
        // The face at y = 0 runs along the ray: only the wall's end meets it.
        {"a face along the ray is ignored", 5, free, one, {{{2.0f, -0.1f}, {6.0f, -0.1f}}}, {}, 1.0f},
        {"a wall face at the start counts", 5, free, one, {{{1.1f, -3.0f}, {1.1f, 3.0f}}}, {}, 0.0f},
        {"an object edge at the start counts", 5, free, one, {wallAtX4}, {{"box", free, 2.0f, 0.0f, one}}, 0.0f},
        {"a nearer object replaces the wall", 5, free, one, {wallAtX4}, {{"box", free, 3.0f, 0.0f, one}}, 1.0f},
        {"an object as far as the wall", 5, free, one, {wallAtX4}, {{"box", free, 4.9f, 0.0f, one}}, 2.9f},
        {"ceiling objects meet ceiling objects and walls", 5, arch::ConstraintTypeRoomCeiling, one,
         {{{8.0f, -3.0f}, {8.0f, 3.0f}}},
         {{"box", free, 3.0f, 0.0f, one}, {"box", arch::ConstraintTypeRoomCeiling, 4.5f, 0.0f, one}}, 2.5f},
        {"others pass ceiling objects", 5, free, one, {wallAtX4},
         {{"box", arch::ConstraintTypeRoomCeiling, 3.0f, 0.0f, one}}, 2.9f},
        {"carpets are no obstacle", 5, free, one, {wallAtX4}, {{"box", arch::ConstraintTypeCarpet, 3.0f, 0.0f, one}},
         2.9f},
        {"a scaled neighbour is met at its scaled edge", 5, free, one, {},
         {{"box", free, 5.0f, 0.0f, V3(2.0f, 1.0f, 1.0f)}}, 2.0f},
        {"a thin footprint leaves 5 mm from the centre", 5, free, V3(0.001f, 1.0f, 1.0f), {wallAtX4}, {}, 3.895f},
        {"nothing ahead", 5, free, one, {}, {}, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ObjectCotationScene scene;
        for (const std::vector<V2>& wall : c.walls)
            scene.wall(wall);
        for (const Obstacle& o : c.obstacles)
            scene.put(o.id, o.type, o.x, o.y, 0.0f, o.scale);
        const arch::Object* object = scene.put("box", c.measuredType, 0.0f, 0.0f, 0.0f, c.measuredScale);
        core::ObjectCotationEntity& line = scene.line(c.kind, object);
        EXPECT_NEAR(c.length, line.length(), kTolerance);
        EXPECT_EQ(c.length > 0.0f, line.labelText()->isVisible());
    }
}

// Without any obstacle the line collapses, and the opposite line's editor
// then offers the open range; with one, its own length plus the opposite's.
TEST(ObjectDistanceLines, TheOppositeLineGivesTheEditorsRange)
{
    ObjectCotationScene scene;
    scene.wall({{4.0f, -3.0f}, {4.0f, 3.0f}});
    const arch::Object* object = scene.put("box", arch::ConstraintTypeWallCollision, 0.0f, 0.0f);
    core::ObjectCotationEntity& towardsWall = scene.line(5, object);
    core::ObjectCotationEntity& open = scene.line(3, object);
    scene.app.sceneManager.distanceLines = {{3, &open}, {5, &towardsWall}};
    ASSERT_EQ(0.0f, open.length());
    ASSERT_NEAR(2.9f, towardsWall.length(), kTolerance);

    towardsWall.released(nullptr, V3(0.0f, 0.0f, 0.0f), nullptr);
    EXPECT_EQ(&towardsWall, scene.application().shownCotation().entity);
    EXPECT_NEAR(2.9f, scene.application().shownCotation().value, kTolerance);
    EXPECT_EQ(100.0f, scene.application().shownCotation().maximum);

    scene.wall({{-4.0f, -3.0f}, {-4.0f, 3.0f}});
    open.setSubEntitiesVisible(false);
    open.setSubEntitiesVisible(true);
    ObjectCotationScene::settle(open);
    ASSERT_NEAR(2.9f, open.length(), kTolerance);
    towardsWall.released(nullptr, V3(0.0f, 0.0f, 0.0f), nullptr);
    EXPECT_NEAR(5.8f, scene.application().shownCotation().maximum, kTolerance);
    EXPECT_TRUE(scene.application().shownCotation().shown);
}

// A typed distance moves the object so that the line measures it, in one
// undo step that one undo takes back.
TEST(ObjectDistanceLines, EditMovesTheObjectInOneUndoStep)
{
    struct Case
    {
        int kind;
        V2 wallFrom;
        V2 wallTo;
    };
    const Case cases[] = {{5, V2(4.0f, -3.0f), V2(4.0f, 3.0f)},
                          {3, V2(-4.0f, -3.0f), V2(-4.0f, 3.0f)},
                          {4, V2(-3.0f, 3.0f), V2(3.0f, 3.0f)},
                          {6, V2(-3.0f, -3.0f), V2(3.0f, -3.0f)}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE("kind " + std::to_string(c.kind));
        ObjectCotationScene scene;
        scene.wall({c.wallFrom, c.wallTo});
        const arch::Object* object = scene.put("box", arch::ConstraintTypeWallCollision, 0.0f, 0.0f);
        core::ObjectCotationEntity& line = scene.line(c.kind, object);
        const int steps = scene.undoSteps();
        line.cotationEdited(1.25f);
        EXPECT_EQ(steps + 1, scene.undoSteps());
        EXPECT_FALSE(scene.application().hasCommandGroup());
        EXPECT_EQ(nullptr, ObjectCotationScene::entityOf(object)->moveCommandGroup);
        ObjectCotationScene::settle(line);
        EXPECT_NEAR(1.25f, line.length(), kTolerance);

        scene.application().undo();
        EXPECT_NEAR(0.0f, object->transform().position.x, kTolerance);
        EXPECT_NEAR(0.0f, object->transform().position.y, kTolerance);
    }
}

// An edit that would take the object past 50 m stops it at the border.
TEST(ObjectDistanceLines, EditStopsAtTheSiteBorder)
{
    ObjectCotationScene scene;
    scene.wall({{40.0f, -3.0f}, {40.0f, 3.0f}});
    const arch::Object* object = scene.put("box", arch::ConstraintTypeWallCollision, 45.0f, 0.0f);
    core::ObjectCotationEntity& line = scene.line(3, object);
    ASSERT_NEAR(3.9f, line.length(), kTolerance);
    line.cotationEdited(20.0f);
    EXPECT_NEAR(50.0f, object->transform().position.x, kTolerance);
    EXPECT_NEAR(0.0f, object->transform().position.y, kTolerance);
}

// A window on a 4 m wall measures along the wall to the wall's ends; the
// lines hide when the window has no wall to measure along.
TEST(ObjectDistanceLines, WallMountedMeasuresAlongTheWall)
{
    ObjectCotationScene scene;
    arch::NodeList* list = scene.wall({{0.0f, 0.0f}, {4.0f, 0.0f}});
    ASSERT_NE(nullptr, list);
    const arch::Object* window = scene.hang(*list, -1.5f);
    ASSERT_NEAR(1.5f, window->transform().position.x, kTolerance);
    ASSERT_NE(nullptr, window->getAttachedWall());
    std::vector<float> lengths;
    for (int kind : {3, 4, 5, 6})
    {
        core::ObjectCotationEntity& line = scene.line(kind, window);
        EXPECT_FALSE(line.overhangsWallEnd()) << kind;
        lengths.push_back(line.length());
    }
    // The window spans x 1 to 2: one side is 1 from its end, the other 2.
    for (float length : lengths)
        EXPECT_TRUE(std::abs(length - 1.0f) < kTolerance || std::abs(length - 2.0f) < kTolerance) << length;

    const arch::Object* loose = scene.put("window", arch::ConstraintTypeWall, 1.0f, 3.0f);
    ASSERT_EQ(nullptr, loose->getAttachedWall());
    core::ObjectCotationEntity& hidden = scene.line(5, loose);
    EXPECT_FALSE(hidden.isVisible());
}

// An edit moves a wall-mounted object along its wall; the line then
// measures the typed value.
TEST(ObjectDistanceLines, WallMountedEditMovesAlongTheWall)
{
    for (int kind : {3, 4, 5, 6})
    {
        SCOPED_TRACE("kind " + std::to_string(kind));
        ObjectCotationScene scene;
        arch::NodeList* list = scene.wall({{0.0f, 0.0f}, {4.0f, 0.0f}});
        const arch::Object* window = scene.hang(*list, -1.5f);
        ASSERT_NEAR(1.5f, window->transform().position.x, kTolerance);
        core::ObjectCotationEntity& line = scene.line(kind, window);
        const V3 before = window->transform().position;
        const float length = line.length();
        line.cotationEdited(0.5f);
        const V3 after = window->transform().position;
        // Re-attached to the wall face, the window may settle a millimetre
        // off the axis; it does not move across the wall.
        EXPECT_NEAR(before.y, after.y, kReattachTolerance);
        EXPECT_NEAR(std::abs(length - 0.5f), std::abs(after.x - before.x), kTolerance);
        ObjectCotationScene::settle(line);
        EXPECT_NEAR(0.5f, line.length(), kTolerance);
    }
}

// A window whose corner lies past the end of its wall face says so, and an
// edit then moves it by length + value.
TEST(ObjectDistanceLines, OverhangingTheWallEnd)
{
    ObjectCotationScene scene;
    arch::NodeList* list = scene.wall({{0.0f, 0.0f}, {4.0f, 0.0f}});
    const arch::Object* window = scene.hang(*list, -3.8f);
    ASSERT_NEAR(3.8f, window->transform().position.x, kTolerance);
    core::ObjectCotationEntity* overhanging = nullptr;
    for (int kind : {3, 4, 5, 6})
    {
        core::ObjectCotationEntity& line = scene.line(kind, window);
        if (line.overhangsWallEnd())
            overhanging = &line;
    }
    ASSERT_NE(nullptr, overhanging);
    const V3 before = window->transform().position;
    const float length = overhanging->length();
    overhanging->cotationEdited(0.02f);
    const V3 after = window->transform().position;
    EXPECT_NEAR(length + 0.02f, std::abs(after.x - before.x), kTolerance);
    EXPECT_NEAR(before.y, after.y, kReattachTolerance);
}
} // namespace objectcotationtest
