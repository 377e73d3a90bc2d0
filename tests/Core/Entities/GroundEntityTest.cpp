// The site ground: its holes under ground-level rooms and sunken objects,
// its upload in whole-triangle runs, its material and its limit frame.
#include "ClipperUnionArea.h"
#include "GroundSceneFixture.h"

#include "Architecture/Environment.h"
#include "Core/Camera/CameraManager.h"
#include "Core/CommandGroupController.h"
#include "Core/SkinManager/SkinManager.h"
#include "Engine3D/DynamicStorage.h"
#include "Engine3D/Material.h"
#include "Engine3D/MaterialManager.h"
#include "Engine3D/Renderable.h"
#include "Engine3D/VertexData.h"
#include "Math/PolygonBooleans.h"
#include "Utilities/DirtySlotProperty.h"
#include "Utilities/UndoStack.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>

namespace groundtest
{
// Builds small sites and judges the ground mesh mostly by its area: what the footprints of rooms
// and sunken objects cover must be missing from a site of one million square metres. The usual
// path is to change the model through GroundScene, run a frame that brings the ground up to date,
// read the triangles back and sum them. The frame has to come between the change and the reading.
// Other tests count builds or change notices, follow a material drag through its command group, or
// step one scene through view modes. Scenes are local to a test or a single case, while the
// material manager is shared between them.
constexpr double kSiteArea = 1000.0 * 1000.0;

// The ground's triangles, read back from every renderable of its mesh.
std::vector<Vector3<float>> groundTriangles(const core::GroundEntity& ground)
{
    std::vector<Vector3<float>> points;
    const core::SubEntity& mesh = *ground.groundMesh();
    for (size_t index = 0; index < mesh.renderableCount(); ++index)
    {
        // Runs are joined in renderable order. This keeps the points in groups of three only while
        // each run holds whole triangles, which the vertex limit test checks.
        const std::vector<Vector3<float>> run = positionsOf(mesh.vertexData(index));
        points.insert(points.end(), run.begin(), run.end());
    }
    return points;
}

// Sums half the absolute cross product of two edges in plan, so height and winding do not matter:
// (0,0), (2,0), (0,2) gives |2*2 - 0*0| / 2 = 2. Triangles that overlap are counted twice and show
// up as too large an area.
double trianglesArea(const std::vector<Vector3<float>>& points)
{
    double area = 0.0;
    // Comparing k + 2 with the size avoids the unsigned wrap that size() - 2 would give on an
    // empty list.
    for (size_t k = 0; k + 2 < points.size(); k += 3)
    {
        const Vector3<float>& a = points[k];
        const Vector3<float>& b = points[k + 1];
        const Vector3<float>& c = points[k + 2];
        // Worked in double because a float near one million has steps of 0.0625, coarser than the
        // 0.05 tolerance of most area checks.
        area += std::abs((double(b.x) - a.x) * (double(c.y) - a.y) - (double(c.x) - a.x) * (double(b.y) - a.y)) / 2.0;
    }
    return area;
}

// An empty list counts as finite, so the tests pair this with an area check that a missing mesh
// would fail.
bool allFinite(const std::vector<Vector3<float>>& points)
{
    for (const Vector3<float>& p : points)
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
            return false;
    return true;
}

// Runs one frame before reading, so every change made before the call is in the measured mesh.
// Counters and visibility that depend on the frame are read after this call.
double groundArea(GroundScene& scene)
{
    scene.update();
    return trianglesArea(groundTriangles(scene.ground()));
}

TEST(GroundEntity, HolesFollowGroundLevelRoomsAndSunkenFloorVolumes)
{
    struct Case
    {
        const char* name;
        std::function<void(GroundScene&)> build;
        // Square metres expected to be missing from the site, with overlaps counted once.
        double holeArea;
    };
    const Case cases[] = {
        {"room of 10 m at altitude 0", [](GroundScene& s) { s.squareRoom(0, 0, 10); }, 100.0},
        {"room within a millimetre of 0", [](GroundScene& s) { s.squareRoom(0, 0, 10, 0.0005f); }, 100.0},
        {"room of an upper level", [](GroundScene& s) { s.squareRoom(0, 0, 10, 3.0f); }, 0.0},
        {"two overlapping rooms", [](GroundScene& s) {
             // The squares share 5 to 10 on both axes, so the hole is 100 + 100 - 25 = 175; adding
             // the rooms up separately would give 200.
             s.squareRoom(0, 0, 10);
             s.squareRoom(5, 5, 10);
         }, 175.0},
        {"pool sunk 1.2 m", [](GroundScene& s) { s.pool(20, 20, 0); }, 8.0},
        {"pool raised to 0.5 m", [](GroundScene& s) { s.pool(20, 20, 1.7f); }, 0.0},
        {"pool as a hole object", [](GroundScene& s) { s.pool(20, 20, 0, arch::ConstraintTypeHole); }, 0.0},
        {"room and pool apart", [](GroundScene& s) {
             // The pool covers x 19 to 21 and y 18 to 22, clear of the room, so the holes add up
             // to 100 + 8.
             s.squareRoom(0, 0, 10);
             s.pool(20, 20, 0);
         }, 108.0},
    };
    for (const Case& c : cases)
    {
        // A new scene for each case keeps the rooms and pools of one case out of the area of the
        // next.
        GroundScene scene;
        c.build(scene);
        // The tolerance is far below the smallest hole of 8, so a single lost or extra footprint
        // fails the case.
        EXPECT_NEAR(groundArea(scene), kSiteArea - c.holeArea, 0.05) << c.name;
    }
}

// Checks the premise of the hole cases: the basin reaches 1.2 below its origin, so placing it at 0
// puts the bottom at -1.2, and placing it at 1.7 puts it at 0.5, above the ground.
TEST(GroundEntity, PoolBottomsAreWhereTheCasesExpectThem)
{
    GroundScene scene;
    EXPECT_NEAR(scene.pool(0, 0, 0)->getWorldBottom(), -1.2f, 1e-5f);
    EXPECT_NEAR(scene.pool(5, 0, 1.7f)->getWorldBottom(), 0.5f, 1e-5f);
}

TEST(GroundEntity, PressedMoveGripShowsThePlainSquareUntilReleased)
{
    GroundScene scene;
    scene.squareRoom(0, 0, 10);
    entitytest::RecordingEntity grip;
    // The same entity serves as the scene's move grip and, below, as the tool's pressed entity;
    // the plain square is expected while the two coincide.
    scene.app.sceneManager.translateGrip = &grip;
    EXPECT_NEAR(groundArea(scene), kSiteArea - 100.0, 0.05);

    scene.tool.pressed.set(&grip);
    EXPECT_NEAR(groundArea(scene), kSiteArea, 0.05);
    // Six points are two triangles, the least that covers a square, so no trace of the hole's
    // corners is left in the mesh.
    EXPECT_EQ(groundTriangles(scene.ground()).size(), 6u);

    // The renderable made by the first build is refilled, never replaced.
    const engine3D::Renderable* drawn = scene.ground().groundMesh()->renderable(0);
    scene.tool.pressed.set(nullptr);
    EXPECT_NEAR(groundArea(scene), kSiteArea - 100.0, 0.05);
    EXPECT_EQ(scene.ground().groundMesh()->renderable(0), drawn);
    EXPECT_EQ(scene.ground().groundMesh()->renderableCount(), 1u);
}

// The mesh is built again only when a footprint changed: an opening moved
// about the house, or an object clear of the ground, keeps the last mesh;
// a sunken object moved or a room added builds it again, with the new area.
TEST(GroundEntity, MeshIsKeptWhileTheFootprintsStayTheSame)
{
    GroundScene scene;
    scene.squareRoom(0, 0, 10);
    arch::Object* opening = scene.pool(5, 5, 0, arch::ConstraintTypeHole);
    arch::Object* raised = scene.pool(20, 20, 1.7f);
    arch::Object* sunken = scene.pool(30, 0, 0);
    // Of the three objects only the sunken one counts, 2 x 4 = 8; the opening is a hole object and
    // the raised one has its bottom at 0.5.
    const double area = kSiteArea - 100.0 - 8.0;
    EXPECT_NEAR(groundArea(scene), area, 0.05);
    // Read after the first frame, so the initial build is not charged to the first step.
    const unsigned builds = scene.ground().groundMeshBuilds();

    struct Step
    {
        const char* what;
        std::function<void()> change;
        unsigned buildsAdded;
        double area;
    };
    // Replaces the whole transform, so rotation returns to identity and scale to one along with
    // the move.
    const auto moveTo = [](arch::Object* object, float x, float y, float z) {
        object->setTransformValue(
            math::Transform3(Vector3<float>(x, y, z), math::Quaternion::IDENTITY, Vector3<float>(1, 1, 1)));
    };
    // The steps run in order on one scene and their effects add up. The pool moved to (3, 3)
    // covers x 2 to 4 and y 1 to 5, inside the room, so its 8 vanish from the holes; the later
    // room adds 5 x 5, giving 125.
    const std::vector<Step> steps = {
        {"the opening moved", [&] { moveTo(opening, 6, 5, 0); }, 0, area},
        {"the opening moved again", [&] { moveTo(opening, 7, 5, 0); }, 0, area},
        {"the raised object moved", [&] { moveTo(raised, 25, 20, 1.7f); }, 0, area},
        {"the sunken object moved", [&] { moveTo(sunken, 40, 0, 0); }, 1, area},
        {"the sunken object moved into the room", [&] { moveTo(sunken, 3, 3, 0); }, 1, kSiteArea - 100.0},
        {"a room added", [&] { scene.squareRoom(50, 50, 5); }, 1, kSiteArea - 125.0},
        {"nothing", [] {}, 0, kSiteArea - 125.0},
    };
    unsigned previous = builds;
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        step.change();
        // Has to precede the build count, since it runs the frame in which a rebuild would happen.
        EXPECT_NEAR(groundArea(scene), step.area, 0.05);
        EXPECT_EQ(scene.ground().groundMeshBuilds() - previous, step.buildsAdded);
        // Moves the baseline forward so that each step answers for its own builds alone.
        previous = scene.ground().groundMeshBuilds();
    }
}

// Told at once when the ground's footprints may have changed, without
// reading them again: counts the times.
class FootprintsWatcher
{
public:
    // Reads the value once so that the binding has visited the footprints before the first step.
    // The test reads it again after each step for the same reason.
    explicit FootprintsWatcher(core::GroundEntity& ground) : mGround(&ground) { value.get(); }
    // The size itself is not tested; the binding is there to read the footprints, so that the
    // value depends on them.
    size_t binding() { return mGround->groundFootprints.get().size(); }
    void changed() {}
    void dirtied() { ++notifications; }

    int notifications = 0;

private:
    // Not owned: the ground must outlive the watcher, which the test ensures by declaring the
    // scene first.
    core::GroundEntity* mGround;

public:
    // Declared after the members it works with, since members are initialised in declaration order
    // and destroyed in reverse: the ground pointer and the counter exist before the property and
    // outlast it.
    utilities::DirtySlotProperty<size_t, FootprintsWatcher, &FootprintsWatcher::binding, &FootprintsWatcher::changed,
                                 &FootprintsWatcher::dirtied>
        value{this};
};

// The footprints follow only the objects with a floor volume: a piece of
// furniture standing on the ground moved about the house (as a door dragged
// along its wall) leaves them clean, while a sunken pool moved does not.
TEST(GroundEntity, FootprintsFollowOnlyObjectsWithAFloorVolume)
{
    GroundScene scene;
    // The cupboard has a body mesh only, without the floor mesh that the pool model adds, so it
    // stands on the ground without a footprint.
    scene.models.add("cupboard", modelMesh("body", {{"shell", box(-0.5f, -0.3f, 0.0f, 0.5f, 0.3f, 2.0f)}}));
    scene.squareRoom(0, 0, 10);
    arch::Object* cupboard = scene.place("cupboard", arch::ConstraintTypeWallCollision, Vector3<float>(2, 2, 0));
    arch::Object* sunken = scene.pool(30, 0, 0);
    // Brings the ground up to date before the watcher is made, so that changes from the setup are
    // not left pending for the first step.
    scene.update();
    FootprintsWatcher watcher(scene.ground());

    struct Step
    {
        const char* what;
        arch::Object* object;
        float x;
        bool notified;
    };
    const Step steps[] = {
        {"the cupboard moved", cupboard, 3.0f, false},
        {"the cupboard moved again", cupboard, 4.0f, false},
        {"the sunken pool moved", sunken, 35.0f, true},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        watcher.notifications = 0;
        // Keeps height, rotation and scale as they were, so the move along x is the only change
        // that could cause a notice.
        const math::Transform3 was = step.object->transform();
        step.object->setTransformValue(math::Transform3(Vector3<float>(step.x, was.position.y, was.position.z),
                                                        was.rotation, was.scale));
        // Checked before anything is read again, so the notice must come from the move itself.
        // Whether one came matters, not how many did.
        EXPECT_EQ(watcher.notifications > 0, step.notified);
        watcher.value.get();
        scene.update();
    }
}

TEST(GroundEntity, PlanModeBuildsNothingAndTheThreeDViewBuildsIt)
{
    GroundScene scene;
    scene.squareRoom(0, 0, 10);
    // Set before the first frame, because the scene starts in 3D and a frame there would already
    // build the mesh.
    scene.app.application.setEditionModeState(core::eEditionModeState2D);
    scene.update();
    EXPECT_EQ(scene.ground().groundMesh()->renderableCount(), 0u);
    EXPECT_FALSE(scene.ground().groundMesh()->isVisible());

    scene.app.application.setEditionModeState(core::eEditionModeState3D);
    // The room drawn in plan mode was not lost: the first 3D frame builds the mesh with its hole.
    EXPECT_NEAR(groundArea(scene), kSiteArea - 100.0, 0.05);
    EXPECT_TRUE(scene.ground().groundMesh()->isVisible());
}

TEST(GroundEntity, NonFinitePlacementCutsNoHoleAndLeavesNoNaNVertex)
{
    // The model refuses positions that are not numbers; a scale or a
    // rotation still can be, and the world bottom then is not finite.
    const float nan = std::nanf("");
    const float inf = INFINITY;
    // Each function spoils one part of an otherwise valid transform: the vertical scale, the
    // horizontal scale or the rotation.
    const std::function<void(math::Transform3&)> spoilers[] = {
        [nan](math::Transform3& t) { t.scale.z = nan; },
        [inf](math::Transform3& t) { t.scale = Vector3<float>(inf, 1.0f, 1.0f); },
        [nan](math::Transform3& t) { t.rotation.w = nan; },
    };
    int index = 0;
    for (const auto& spoil : spoilers)
    {
        GroundScene scene;
        arch::Object* object = scene.pool(20, 20, 0);
        math::Transform3 transform = object->transform();
        spoil(transform);
        object->setTransformValue(transform);
        scene.update();
        const std::vector<Vector3<float>> triangles = groundTriangles(scene.ground());
        EXPECT_TRUE(allFinite(triangles)) << index;
        // The pool at height 0 would normally remove 8, so the full area shows that the spoiled
        // object cuts nothing, while the rest of the square is still drawn.
        EXPECT_NEAR(trianglesArea(triangles), kSiteArea, 0.05) << index;
        ++index;
    }
}

// The union of the footprints measured by an independent clipper, as the
// oracle of the ground's area.
double clipperUnionArea(const std::vector<std::vector<Vector2<float>>>& rings)
{
    ClipperLib::Paths paths;
    // All rings are gathered before measuring, because the union has to count ground shared by
    // several rings once.
    for (const std::vector<Vector2<float>>& ring : rings)
        clippertest::addClipperPath(ring, paths);
    return clippertest::clipperUnionArea(paths);
}

// Seeded random rectangles of rooms and pools over the limit square.
struct RandomSite
{
    // Rings of everything placed, rooms first and then pools, from which the expected area is
    // computed.
    std::vector<std::vector<Vector2<float>>> footprints;

    RandomSite(GroundScene& scene, unsigned seed, int rooms, int pools)
    {
        // A fixed seed repeats the same site on each run. Distributions may differ between
        // standard libraries, but the expected area comes from the same drawn numbers, so the test
        // still holds.
        std::mt19937 random(seed);
        std::uniform_real_distribution<float> where(-45.0f, 45.0f);
        std::uniform_real_distribution<float> size(1.0f, 8.0f);
        for (int k = 0; k < rooms; ++k)
        {
            // Rounded to centimetres, for example 12.3456 to 1234.56, then 1235, then 12.35. Each
            // number is drawn in its own statement, which fixes the order in which they are taken
            // from the generator.
            const float x = std::round(where(random) * 100.0f) / 100.0f;
            const float y = std::round(where(random) * 100.0f) / 100.0f;
            const float w = std::round(size(random) * 100.0f) / 100.0f;
            const float h = std::round(size(random) * 100.0f) / 100.0f;
            // One ring serves both the room and the expected area, so both sides work from
            // identical floats.
            const std::vector<Vector2<float>> ring{{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
            scene.room(scene.contour(ring));
            footprints.push_back(ring);
        }
        for (int k = 0; k < pools; ++k)
        {
            const float x = std::round(where(random));
            const float y = std::round(where(random));
            scene.pool(x, y, 0.0f);
            // Repeats by hand the 2 x 4 floor volume of the pool model around its origin; a change
            // to that model has to be made here too. Whole-metre positions keep these edges exact
            // and let edges of different pools coincide.
            footprints.push_back({{x - 1, y - 2}, {x + 1, y - 2}, {x + 1, y + 2}, {x - 1, y + 2}});
        }
    }
};

TEST(GroundEntity, AreaMatchesAnIndependentUnionOfManyFootprints)
{
    GroundScene scene;
    const RandomSite site(scene, 138u, 200, 50);
    const double expected = kSiteArea - clipperUnionArea(site.footprints);
    // The comma runs the frame first and then reads the mesh.
    const std::vector<Vector3<float>> triangles = (scene.update(), groundTriangles(scene.ground()));
    EXPECT_TRUE(allFinite(triangles));
    // The footprints fit in a square of 100 by 100, so the expected area lies between 990,000 and
    // 1,000,000 and the tolerance is about one square metre.
    EXPECT_NEAR(trianglesArea(triangles), expected, expected * 1e-6);
}

TEST(GroundEntity, MeshPastTheVertexLimitIsDrawnWholeInSeveralRenderables)
{
    GroundScene scene;
    // Round rooms of many corners: every hole corner adds triangles until
    // one upload could not hold them all.
    constexpr int kCorners = 256;
    // A plain sum is enough here: centres 10 apart with a radius of 4 leave gaps of 2, so no two
    // rooms overlap. The 25,600 hole corners and 4 outer ones need 25,802 triangles, or 77,406
    // points, if no corners are added.
    double holes = 0.0;
    for (int i = 0; i < 10; ++i)
        for (int j = 0; j < 10; ++j)
        {
            std::vector<Vector2<float>> ring;
            for (int k = 0; k < kCorners; ++k)
            {
                // Starting with 2.0 keeps the division in floating point. k stops short of
                // kCorners, so the first corner is not repeated at the end.
                const double angle = 2.0 * M_PI * k / kCorners;
                ring.emplace_back(float(-45.0 + 10.0 * i + 4.0 * std::cos(angle)),
                                  float(-45.0 + 10.0 * j + 4.0 * std::sin(angle)));
            }
            scene.room(scene.contour(ring));
            // Measures the polygon instead of the circle: 256 chords lose about 0.005 per room,
            // which over 100 rooms would use up the whole tolerance of 0.5. The area is signed, so
            // the order of the corners matters.
            holes += math::signedAreaInDouble(ring);
        }
    scene.update();
    const core::SubEntity& mesh = *scene.ground().groundMesh();
    const std::vector<Vector3<float>> triangles = groundTriangles(scene.ground());
    // Fatal, because the checks below prove nothing unless the mesh really exceeds one upload.
    ASSERT_GT(triangles.size(), size_t(engine3D::DynamicStorage::kIdentityIndexCount));
    EXPECT_GT(mesh.renderableCount(), 1u);
    for (size_t index = 0; index < mesh.renderableCount(); ++index)
    {
        const engine3D::VertexData* data = mesh.vertexData(index);
        ASSERT_NE(data, nullptr);
        EXPECT_LE(data->getVertexCount(), engine3D::DynamicStorage::kIdentityIndexCount);
        // No triangle may be divided between two renderables, as each is drawn on its own.
        EXPECT_EQ(data->getVertexCount() % 3, 0u);
    }
    EXPECT_NEAR(trianglesArea(triangles), kSiteArea - holes, 0.5);
}

TEST(GroundEntity, MaterialDragPreviewsAndDropLeavesOneUndoStep)
{
    GroundScene scene;
    arch::Environment& environment = *scene.architecture().environment();
    environment.setGroundMaterialWithoutCommand("grass");
    utilities::UndoStack& history = scene.app.application.commandGroupController().undoStack();
    auto dragged = std::make_shared<engine3D::Material>();
    dragged->setName("gravel");
    const float position[2] = {0.0f, 0.0f};
    core::GroundEntity& ground = scene.ground();

    // Taken after the starting material is set, so only the drags can change the count.
    const int32_t before = history.count();
    EXPECT_TRUE(ground.dragEntered(ground.groundMesh(), position, dragged, core::eDraggedDataTypeMaterial));
    EXPECT_EQ(environment.groundMaterial(), "gravel");
    // Leaving without a drop must take back the preview, add no undo step and close the command
    // group.
    ground.dragExited(ground.groundMesh(), position, dragged, core::eDraggedDataTypeMaterial);
    EXPECT_EQ(environment.groundMaterial(), "grass");
    EXPECT_EQ(history.count(), before);
    EXPECT_FALSE(scene.app.application.hasCommandGroup());

    EXPECT_TRUE(ground.dragEntered(ground.groundMesh(), position, dragged, core::eDraggedDataTypeMaterial));
    ground.dropped(ground.groundMesh(), position, dragged, core::eDraggedDataTypeMaterial);
    EXPECT_EQ(environment.groundMaterial(), "gravel");
    // The preview on entering and the drop together make one step, so the single undo below goes
    // straight back to grass.
    EXPECT_EQ(history.count(), before + 1);
    scene.app.application.undo();
    EXPECT_EQ(environment.groundMaterial(), "grass");

    // Another kind of dragged data is ignored.
    EXPECT_TRUE(ground.dragEntered(ground.groundMesh(), position, dragged, 1));
    // The call still returns true; that the data was ignored shows in no command group being
    // opened.
    EXPECT_FALSE(scene.app.application.hasCommandGroup());
}

TEST(GroundEntity, DestroyedDuringADragCancelsItsGroup)
{
    GroundScene scene;
    arch::Environment& environment = *scene.architecture().environment();
    environment.setGroundMaterialWithoutCommand("grass");
    auto dragged = std::make_shared<engine3D::Material>();
    dragged->setName("gravel");
    const float position[2] = {0.0f, 0.0f};
    // Left open on purpose, with neither exit nor drop. The ground is fetched anew on each use
    // instead of being held in a reference, because it is about to be replaced.
    scene.ground().dragEntered(scene.ground().groundMesh(), position, dragged, core::eDraggedDataTypeMaterial);
    // Fatal, since without an open group the check after the replacement would pass for no reason.
    ASSERT_TRUE(scene.app.application.hasCommandGroup());

    // A new environment replaces the ground while the drag is open.
    scene.site->environmentChanged(&environment);
    EXPECT_FALSE(scene.app.application.hasCommandGroup());
    EXPECT_EQ(environment.groundMaterial(), "grass");
}

TEST(GroundEntity, EmptyEnvironmentMaterialTakesTheSkinDefault)
{
    GroundScene scene;
    // The skin is not handed to the scene, so the ground has to find it by itself.
    core::SkinManager skin;
    auto prototype = std::make_shared<engine3D::Material>();
    prototype->setName("skinground");
    // Each channel has its own value, so the blue of 0.75 read back below identifies this
    // prototype.
    prototype->setDiffuseColor(0.25f, 0.5f, 0.75f, 1.0f);
    prototype->setShaderProgramAutoSelectionMask(0);
    engine3D::MaterialManager::getInstance()->registerMaterial(prototype);

    // The prototype is registered as "skinground", while the setting names it with the .mat
    // ending.
    skin.groundMaterial.set("skinground.mat");
    scene.update();
    const engine3D::Material& material = *scene.ground().groundMesh()->material();
    EXPECT_FLOAT_EQ(material.getDiffuseColor()[2], 0.75f);
    EXPECT_EQ(material.getShaderProgramAutoSelectionMask(), 0);

    // Any other value is a texture drawn by the lit shader.
    scene.site->environmentChanged(scene.architecture().environment());
    skin.groundMaterial.set("grass.jpg");
    scene.update();
    // Fetched again because the environment change replaced the ground, and the earlier reference
    // belongs to the old one.
    const engine3D::Material& textured = *scene.ground().groundMesh()->material();
    EXPECT_EQ(textured.getDiffuseColor()[2], 1.0f);
    // Supplies the expected mask from the named shader itself, so the test does not depend on its
    // numeric value.
    engine3D::Material lit;
    lit.setShaderProgram("auto 3D");
    EXPECT_EQ(textured.getShaderProgramAutoSelectionMask(), lit.getShaderProgramAutoSelectionMask());
    // The manager is a shared instance, so the prototype would otherwise stay for later tests. The
    // checks above are non-fatal, so a failed one still reaches this line.
    engine3D::MaterialManager::getInstance()->unregisterMaterial(prototype);
}

TEST(GroundEntity, LimitFrameLayersAndVisibility)
{
    GroundScene scene;
    const core::SubEntity& limit = *scene.ground().groundLimit();
    const engine3D::VertexData* data = limit.vertexData(0);
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(data->getVertexCount(), 24u);
    for (const Vector3<float>& p : positionsOf(data))
    {
        // The larger of the two distances is constant along a square outline, so the bounds
        // describe a square band half a metre wide: a corner point (50.5, 50.5) and an edge point
        // (50.5, 10) both give 50.5.
        const float reach = std::max(std::abs(p.x), std::abs(p.y));
        EXPECT_GE(reach, 50.0f);
        EXPECT_LE(reach, 50.5f);
        EXPECT_FLOAT_EQ(p.z, 0.06f);
    }

    core::CameraManager camera;
    struct Case
    {
        core::EEditionModeState mode;
        bool visitor;
        core::PerspectiveCameraState perspective;
        int capture;
        bool visible;
        uint16_t flags;
        uint32_t order;
    };
    // Each hidden row differs from one of the two visible rows in a single setting, so it shows
    // that this setting alone hides the frame. Flags and order depend on the mode: 8 and 3 in
    // plan, 32 and 0 in the other modes listed.
    const Case cases[] = {
        {core::eEditionModeState2D, false, core::OrbitalCamera, 0, true, 8, 3},
        {core::eEditionModeState3D, false, core::OrbitalCamera, 0, true, 32, 0},
        {core::eEditionModeState3D, false, core::FPSCamera, 0, false, 32, 0},
        {core::eEditionModeState3D, true, core::OrbitalCamera, 0, false, 32, 0},
        {core::eEditionModeState3D, false, core::OrbitalCamera, 3, false, 32, 0},
        {core::eEditionModeState2D, false, core::OrbitalCamera, 1, false, 8, 3},
        {core::eEditionModeStatePrint3D, false, core::OrbitalCamera, 0, false, 32, 0},
        {core::eEditionModeStateTransition3DToPrint3D, false, core::OrbitalCamera, 0, false, 32, 0},
    };
    for (const Case& c : cases)
    {
        // One scene serves all rows, so all four settings are written each time; a skipped one
        // would keep its value from the row before.
        scene.app.application.setEditionModeState(c.mode);
        scene.app.application.setIsInVisitorMode(c.visitor);
        camera.setPerspectiveCameraState(c.perspective);
        scene.thumbnails.mode.set(c.capture);
        scene.update();
        EXPECT_EQ(limit.isVisible(), c.visible) << c.mode << " " << c.visitor << " " << c.perspective << " " << c.capture;
        // The top bit is the renderable's own visible flag.
        EXPECT_EQ(limit.renderable(0)->getRenderFlags() & 0x7FFF, c.flags) << c.mode;
        // Flags and order are checked on hidden rows too, so they must follow the mode even while
        // the frame is not shown.
        EXPECT_EQ(limit.renderable(0)->renderOrder, c.order) << c.mode;
    }
}
} // namespace groundtest
