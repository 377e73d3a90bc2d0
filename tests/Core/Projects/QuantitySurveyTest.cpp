#include "EngineHarness.h"
#include "PlanBuilder.h"

#include "Architecture/NodeAnchorSide.h"
#include "Architecture/NodeList.h"
#include "Architecture/Room.h"
#include "Architecture/RoomSnapshot.h"
#include "Architecture/Storey.h"
#include "Architecture/Wall.h"
#include "Core/CommandGroupController.h"
#include "Core/Entities/SubEntity.h"
#include "Core/Entities/WallEntity.h"
#include "Core/Localizer/Localizer.h"
#include "Core/Projects/ApplicationViewState.h"
#include "Core/Projects/Dictionary.h"
#include "Core/Projects/ProjectManager.h"
#include "Utilities/UndoStack.h"
#include "Core/Sites/ArchitectureSite.h"
#include "Core/core.pb.h"
#include "Engine3D/Material.h"
#include "Engine3D/MaterialManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using core::Dictionary;
using core::DictionaryColor;
using core::ProjectManager;

namespace
{
// Walls 2.5 m high and 0.2 m thick drawn on shared control points, on the
// engine as the program runs it.
//
// The surfaces the tests expect are worked out from the plan. A room's wall
// side is the wall's 2.5 m and the 0.25 m of the room's top slab above it,
// the chunk that stands above a shown ceiling; the slab under the floor
// belongs to no room of the storey. Along a 4 m contour line a side is 3.8 m
// long inside the corners and 4.2 m outside, and at each right-angled corner
// it ends in a face 0.1 * sqrt(2) m wide, from the corner to the contour
// point. A free end adds a face half the wall's thickness wide to each side.
class SurveyScene : public enginetest::EngineHarness
{
public:
    static constexpr float kHeight = 2.5f;
    static constexpr float kRoomSideHeight = 2.75f;
    static constexpr float kMitre = 0.2f * 1.41421356f;

    SurveyScene() { builder.shareControlPoints = true; }
    ~SurveyScene()
    {
        for (const std::shared_ptr<engine3D::Material>& material : mMaterials)
            engine3D::MaterialManager::getInstance()->unregisterMaterial(material);
    }

    ProjectManager& manager() { return *ProjectManager::instance(); }

    // A room on the contour through the points; `asLoaded` makes it as a
    // project file brings it, without the checks of an edit (a contour
    // without area, say, which the editor refuses).
    arch::Room* room(std::vector<math::Vector2<float>> points, const std::string& name = "", float thickness = 0.2f,
                     bool asLoaded = false)
    {
        application().beginCommandGroup("SurveyScene::room", false);
        arch::NodeList* contour = builder.draw({std::move(points), true, kHeight, thickness, 0.0f});
        arch::RoomSnapshot snapshot;
        snapshot.contourId = contour->getId();
        snapshot.name = name;
        if (asLoaded)
            snapshot.id = storey().architecture()->newId();
        arch::Room* made = asLoaded ? storey().createRoomWithoutCommand(snapshot) : storey().createRoom(snapshot);
        application().endCommandGroup();
        frame();
        return made;
    }
    arch::Room* square(float x0, float y0, float size, const std::string& name = "")
    {
        return room(rectangle(x0, y0, x0 + size, y0 + size), name);
    }
    static std::vector<math::Vector2<float>> rectangle(float x0, float y0, float x1, float y1)
    {
        return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    }
    arch::NodeList* line(std::vector<math::Vector2<float>> points, float thickness = 0.2f)
    {
        application().beginCommandGroup("SurveyScene::line", false);
        arch::NodeList* list = builder.draw({std::move(points), false, kHeight, thickness, 0.0f});
        application().endCommandGroup();
        frame();
        return list;
    }
    // Hides every wall of the room's contour and its ceiling, with the top
    // slab that stands above a shown ceiling: nothing along the room is seen.
    void hideWalls(arch::Room& room)
    {
        application().beginCommandGroup("SurveyScene::hideWalls", false);
        room.setIsCeilingVisible(false, true);
        application().endCommandGroup();
        frame();
        std::vector<arch::Wall*> walls;
        room.getWalls(walls, true);
        for (arch::Wall* wall : walls)
            for (arch::EControlPoint end : {arch::eControlPointStart, arch::eControlPointEnd})
                for (arch::EWallSide side : {arch::eWallSideLeft, arch::eWallSideRight})
                    if (arch::NodeAnchorSide* anchorSide = wall->getNodeAnchorSide(end, side))
                        anchorSide->setVisibleWithoutCommand(false);
        frame();
    }
    // A material the faces can load by name, with its diffuse colour and
    // overlay colour (red -1 for none).
    void addMaterial(const std::string& name, const math::Vector3<float>& diffuse, const math::Vector3<float>& overlay)
    {
        auto material = std::make_shared<engine3D::Material>();
        material->setName(name);
        material->setDiffuseColor(diffuse.x, diffuse.y, diffuse.z, 1.0f);
        material->setOverlayColor(overlay.x, overlay.y, overlay.z);
        engine3D::MaterialManager::getInstance()->registerMaterial(material);
        mMaterials.push_back(material);
    }
    // Stores the material on the side of the wall at both ends.
    void paint(const arch::Wall& wall, arch::EWallSide side, const std::string& material)
    {
        for (arch::EControlPoint end : {arch::eControlPointStart, arch::eControlPointEnd})
            if (arch::NodeAnchorSide* anchorSide = wall.getNodeAnchorSide(end, side))
                anchorSide->setMaterialWithoutCommand(material);
        frame();
    }
    core::WallEntity* entityOf(const arch::Wall* wall) { return site().getWallEntity(wall); }
    // The chunk whose axis passes through the point.
    arch::Wall* wallThrough(float x, float y)
    {
        for (arch::Wall* wall : storey().walls())
        {
            const math::AABB3 box = wall->aabb();
            if (!wall->isSlab() && box.minimum.x <= x && box.maximum.x >= x && box.minimum.y <= y &&
                box.maximum.y >= y)
                return wall;
        }
        return nullptr;
    }
    // Both sides of every visible chunk from the floor up, measured as the
    // survey measures them: what the rooms and the outside share between
    // them when no room lies under another.
    float sidesFromTheFloorUp()
    {
        core::ApplicationViewState saved;
        core::saveApplicationViewState(saved);
        float total = 0.0f;
        for (arch::Wall* wall : storey().walls())
            if (wall->isVisible() && wall->getAltitude() > -0.001f)
                for (arch::EWallSide side : {arch::eWallSideLeft, arch::eWallSideRight})
                    total += ProjectManager::buildWallSideEntry(entityOf(wall), side).number("surface");
        core::restoreApplicationViewState(saved);
        return total;
    }
    // The scene message a save would write.
    std::string savedScene()
    {
        proto::core::SceneManager message;
        sceneManager().saveProject(&message);
        return message.SerializeAsString();
    }

    arch_test::PlanBuilder builder{storey()};

private:
    std::vector<std::shared_ptr<engine3D::Material>> mMaterials;
};

std::string outsideName()
{
    return core::Localizer::instance()->translate("METRE_OUTSIDE_ROOM_NAME");
}

// The total of the material entries' surfaces that carry rolls: the wall
// sides (floors and ceilings have none unless a wall side merged into them).
float wallSidesSurface(const std::vector<Dictionary>& materials)
{
    float total = 0.0f;
    for (const Dictionary& entry : materials)
        if (entry.contains("rolls"))
            total += entry.number("surface");
    return total;
}

constexpr float kTolerance = 0.01f;
} // namespace

// Where each wall side is counted: the side facing a room in that room, the
// other side outside unless another room lies there, free walls both sides
// in the room they stand in or else outside. The outside entry comes last
// and is there only when a side faces it.
TEST(QuantitySurvey, RoomsSurveyCountsEachSideOnce)
{
    struct RoomExpected
    {
        std::string name;
        float surface;
        // Negative: worked out by the case's own checks.
        float wallSurface;
    };
    struct Case
    {
        const char* name;
        void (*draw)(SurveyScene&);
        std::vector<RoomExpected> rooms;
        // Negative: no outside entry.
        float outsideWallSurface;
    };
    const float sideHeight = SurveyScene::kRoomSideHeight;
    const float mitre = SurveyScene::kMitre;
    const float freeSide = SurveyScene::kHeight * (2.0f + 0.2f);
    const std::vector<Case> cases = {
        {"one room: its walls' inner sides inside, their outer sides outside",
         [](SurveyScene& s) { s.square(0.0f, 0.0f, 4.0f, "Kitchen"); },
         {{"Kitchen", 3.8f * 3.8f, 4 * sideHeight * (3.8f + mitre)}},
         4 * sideHeight * (4.2f + mitre)},
        {"a wall between two rooms: one side in each, nothing outside",
         [](SurveyScene& s) {
             s.square(0.0f, 0.0f, 4.0f, "West");
             s.square(4.0f, 0.0f, 4.0f, "East");
         },
         {{"West", 3.8f * 3.8f, -1.0f}, {"East", 3.8f * 3.8f, -1.0f}},
         0.0f},
        {"a free wall inside a room: both sides in the room",
         [](SurveyScene& s) {
             s.square(0.0f, 0.0f, 6.0f, "Hall");
             s.line({{2.0f, 3.0f}, {4.0f, 3.0f}});
         },
         {{"Hall", 5.8f * 5.8f, 4 * sideHeight * (5.8f + mitre) + 2 * freeSide}},
         4 * sideHeight * (6.2f + mitre)},
        {"a free wall in no room: both sides outside",
         [](SurveyScene& s) { s.line({{10.0f, 0.0f}, {12.0f, 0.0f}}); },
         {},
         2 * freeSide},
        {"a room with floor but no visible wall: present, and nothing outside",
         [](SurveyScene& s) { s.hideWalls(*s.square(0.0f, 0.0f, 4.0f, "Terrace")); },
         // Hidden walls take no floor.
         {{"Terrace", 4.0f * 4.0f, 0.0f}},
         -1.0f},
        {"nothing drawn: no entry at all", [](SurveyScene&) {}, {}, -1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SurveyScene scene;
        c.draw(scene);
        const std::vector<Dictionary> entries = scene.manager().getCurrentProjectRoomsSurfaces();
        const size_t expectedCount = c.rooms.size() + (c.outsideWallSurface >= 0.0f ? 1 : 0);
        ASSERT_EQ(entries.size(), expectedCount);
        float counted = 0.0f;
        for (const Dictionary& entry : entries)
            counted += entry.number("wallSurface");
        // Every side from the floor up once, none twice.
        EXPECT_NEAR(counted, scene.sidesFromTheFloorUp(), kTolerance);
        for (size_t i = 0; i < c.rooms.size(); ++i)
        {
            const Dictionary& entry = entries[i];
            const RoomExpected& e = c.rooms[i];
            EXPECT_EQ(entry.text("name"), e.name);
            EXPECT_NEAR(entry.number("surface"), e.surface, kTolerance) << e.name;
            if (e.wallSurface >= 0.0f)
            {
                EXPECT_NEAR(entry.number("wallSurface"), e.wallSurface, kTolerance) << e.name;
            }
            // The floor entry first, with the room's floor surface, then the
            // shown ceiling's; the wall sides add up to the wall surface.
            const std::vector<Dictionary> materials = entry.list("materials");
            ASSERT_GE(materials.size(), 1u);
            EXPECT_FLOAT_EQ(materials[0].number("surface"), entry.number("surface"));
            EXPECT_NEAR(wallSidesSurface(materials), entry.number("wallSurface"), kTolerance) << e.name;
        }
        if (c.outsideWallSurface >= 0.0f)
        {
            const Dictionary& outside = entries.back();
            EXPECT_EQ(outside.text("name"), outsideName());
            EXPECT_EQ(outside.number("surface"), 0.0f);
            if (c.outsideWallSurface > 0.0f)
            {
                EXPECT_NEAR(outside.number("wallSurface"), c.outsideWallSurface, kTolerance);
            }
            EXPECT_NEAR(wallSidesSurface(outside.list("materials")), outside.number("wallSurface"), kTolerance);
        }
    }
}

// The wall between two rooms, painted differently on each side: each room
// has one of its sides, the outside neither.
TEST(QuantitySurvey, SharedWallSidesGoToTheirRooms)
{
    SurveyScene scene;
    scene.addMaterial("survey_west", {0.5f, 0.5f, 0.5f}, {-1.0f, -1.0f, -1.0f});
    scene.addMaterial("survey_east", {0.5f, 0.5f, 0.5f}, {-1.0f, -1.0f, -1.0f});
    scene.square(0.0f, 0.0f, 4.0f, "West");
    scene.square(4.0f, 0.0f, 4.0f, "East");
    arch::Wall* shared = scene.wallThrough(4.0f, 2.0f);
    ASSERT_NE(shared, nullptr);
    // The side whose edge lies west of the wall's axis faces the west room.
    const math::Segment2<float> left = shared->getSideSegment(arch::eWallSideLeft);
    const bool leftIsWest = left.start.x + left.end.x < 8.0f;
    scene.paint(*shared, arch::eWallSideLeft, leftIsWest ? "survey_west" : "survey_east");
    scene.paint(*shared, arch::eWallSideRight, leftIsWest ? "survey_east" : "survey_west");

    const std::vector<Dictionary> entries = scene.manager().getCurrentProjectRoomsSurfaces();
    ASSERT_EQ(entries.size(), 3u);
    const auto names = [](const Dictionary& entry) {
        std::vector<std::string> out;
        for (const Dictionary& material : entry.list("materials"))
            if (material.text("name").rfind("survey_", 0) == 0)
                out.push_back(material.text("name"));
        return out;
    };
    EXPECT_EQ(names(entries[0]), std::vector<std::string>{"survey_west"});
    EXPECT_EQ(names(entries[1]), std::vector<std::string>{"survey_east"});
    EXPECT_EQ(names(entries[2]), std::vector<std::string>{});
    // The rooms are mirror images.
    EXPECT_NEAR(entries[0].number("wallSurface"), entries[1].number("wallSurface"), kTolerance);
}

TEST(QuantitySurvey, OutsideEntryIsNamedByTheInterfaceTexts)
{
    SurveyScene scene;
    scene.square(0.0f, 0.0f, 4.0f);
    const std::string name = outsideName();
    EXPECT_NE(name, "METRE_OUTSIDE_ROOM_NAME");
    const std::vector<Dictionary> entries = scene.manager().getCurrentProjectRoomsSurfaces();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries.back().text("name"), name);
    EXPECT_FALSE(entries.back().contains("ceilingSurface"));
    // The room's shown ceiling has its own entry, after the floor's.
    const std::vector<Dictionary> materials = entries.front().list("materials");
    ASSERT_GE(materials.size(), 2u);
    EXPECT_NEAR(entries.front().number("ceilingSurface"), 3.8f * 3.8f, kTolerance);
    EXPECT_FLOAT_EQ(materials[1].number("surface"), entries.front().number("ceilingSurface"));
}

// A room with no floor and no wall to measure is left out.
TEST(QuantitySurvey, RoomWithNothingToMeasureIsLeftOut)
{
    SurveyScene scene;
    // A contour folded onto one line encloses no floor: the editor makes no
    // room on it, but an older project file may hold one.
    arch::Room* flat = scene.room({{0.0f, 0.0f}, {2.0f, 0.0f}, {4.0f, 0.0f}}, "", 0.2f, true);
    ASSERT_NE(flat, nullptr);
    EXPECT_EQ(flat->getIndoorAreaExcludingBooleansSize(), 0.0f);
    const std::vector<Dictionary> walled = scene.manager().getCurrentProjectRoomsSurfaces();
    ASSERT_EQ(walled.size(), 2u);
    EXPECT_GT(walled[0].number("wallSurface"), 0.0f);
    scene.hideWalls(*flat);
    EXPECT_TRUE(scene.manager().getCurrentProjectRoomsSurfaces().empty());
}

// The materials survey: both sides of every visible chunk, slabs included,
// then each room's floor and shown ceiling, one entry per material name and
// overlay colour. The overlay colour is the face material's, not its
// diffuse colour.
TEST(QuantitySurvey, MaterialsSurveyReportsOverlayColours)
{
    SurveyScene scene;
    scene.addMaterial("survey_tinted", {0.2f, 0.4f, 0.6f}, {1.0f, 0.5f, 0.25f});
    scene.addMaterial("survey_plain", {0.2f, 0.4f, 0.6f}, {-1.0f, -1.0f, -1.0f});
    scene.square(0.0f, 0.0f, 4.0f);
    arch::Wall* south = scene.wallThrough(2.0f, 0.0f);
    ASSERT_NE(south, nullptr);
    scene.paint(*south, arch::eWallSideLeft, "survey_tinted");
    scene.paint(*south, arch::eWallSideRight, "survey_plain");

    const std::vector<Dictionary> entries = scene.manager().getCurrentProjectMaterialsSurfaces();
    const Dictionary* tinted = nullptr;
    const Dictionary* plain = nullptr;
    float walls = 0.0f;
    float floors = 0.0f;
    for (const Dictionary& entry : entries)
    {
        if (entry.text("name") == "survey_tinted")
            tinted = &entry;
        if (entry.text("name") == "survey_plain")
            plain = &entry;
        (entry.contains("rolls") ? walls : floors) += entry.number("surface");
    }
    ASSERT_NE(tinted, nullptr);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(tinted->color("overlayColor"), (DictionaryColor{255, 127, 63}));
    EXPECT_EQ(plain->color("overlayColor"), (DictionaryColor{255, 255, 255}));
    EXPECT_EQ(tinted->text("category"), "null");
    EXPECT_EQ(tinted->text("fileName"), "");
    // The chunks stand 3 m from the slab under the floor to the top slab.
    EXPECT_NEAR(walls, 4 * 3.0f * (3.8f + 4.2f + 2 * SurveyScene::kMitre), kTolerance);
    // The floor and the shown ceiling.
    EXPECT_NEAR(floors, 2 * 3.8f * 3.8f, kTolerance);
}

// Where two walls meet at an angle their long sides differ in length: each
// side's strips are counted on its own edge.
TEST(QuantitySurvey, EachSideIsMeasuredOnItsOwnEdge)
{
    SurveyScene scene;
    // A 1 m thick wall turning at a right angle: the first chunk's inner
    // side is 0.5 m shorter than its 6.36 m axis, its outer side 0.5 m
    // longer. Each side's surface is 2.5 m high along its edge, plus the
    // free end's 0.5 m face and the corner's 0.5 * sqrt(2) m face.
    scene.line({{0.0f, 0.0f}, {6.36f, 0.0f}, {6.36f, 6.36f}}, 1.0f);
    arch::Wall* first = scene.wallThrough(2.0f, 0.0f);
    ASSERT_NE(first, nullptr);
    core::WallEntity* entity = scene.entityOf(first);
    ASSERT_NE(entity, nullptr);
    struct Case
    {
        float length;
        float surface;
        float rolls;
        float rollsJoined;
    };
    // Inner: 12 strips of 3.12 m (3.42 m joined): 3.74 and 4.10 rolls; on
    // the outer edge's length it would take 13 strips and 4 joined rolls.
    const Case inner{5.86f, 2.5f * 5.86f + 1.25f + 1.7678f, 4.0f, 5.0f};
    // Outer: 13 strips of 3.04 m (3.34 m): 3.95 and 4.34 rolls; on the inner
    // edge's length it would take 12 strips and 5 rolls.
    const Case outer{6.86f, 2.5f * 6.86f + 1.25f + 1.7678f, 4.0f, 5.0f};
    // The faces are built as a survey builds them: in the 3D view.
    core::ApplicationViewState saved;
    core::saveApplicationViewState(saved);
    for (arch::EWallSide side : {arch::eWallSideLeft, arch::eWallSideRight})
    {
        SCOPED_TRACE(side == arch::eWallSideLeft ? "left" : "right");
        const math::Segment2<float> edge = first->getSideSegment(side);
        const Case& c = edge.start.y + edge.end.y > 0.0f ? inner : outer;
        ASSERT_NEAR((edge.end - edge.start).length(), c.length, kTolerance);
        const Dictionary entry = ProjectManager::buildWallSideEntry(entity, side);
        EXPECT_NEAR(entry.number("surface"), c.surface, kTolerance);
        EXPECT_EQ(entry.number("rolls"), c.rolls);
        EXPECT_EQ(entry.number("rollsJoined"), c.rollsJoined);
    }
    core::restoreApplicationViewState(saved);
}

// Each survey gives the edition mode, the camera state and the visitor mode
// back as they were, and changes nothing a save would write.
TEST(QuantitySurvey, LeavesTheViewAndTheProjectAsTheyWere)
{
    struct Case
    {
        core::EEditionModeState mode;
        core::PerspectiveCameraState camera;
        bool visitor;
    };
    const std::vector<Case> cases = {
        {core::eEditionModeState2D, core::OrbitalCamera, false},
        {core::eEditionModeState2D, core::FPSCamera, false},
        {core::eEditionModeState3D, core::OrbitalCamera, false},
        {core::eEditionModeState3D, core::FreeCamera, true},
        {core::eEditionModeState3D, core::FPSCamera, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", camera " << c.camera << ", visitor " << c.visitor);
        SurveyScene scene;
        scene.square(0.0f, 0.0f, 4.0f, "Kitchen");
        scene.line({{10.0f, 0.0f}, {12.0f, 0.0f}});
        scene.application().setEditionModeState(c.mode);
        scene.cameraManager().setPerspectiveCameraState(c.camera);
        scene.application().setIsInVisitorMode(c.visitor);
        scene.frame();
        const std::string before = scene.savedScene();
        const math::Transform3 view = scene.cameraManager().getCameraTransform();
        const int32_t undoable = scene.application().commandGroupController().undoStack().count();

        for (int survey = 0; survey < 2; ++survey)
        {
            SCOPED_TRACE(survey == 0 ? "materials" : "rooms");
            const std::vector<Dictionary> entries = survey == 0
                                                        ? scene.manager().getCurrentProjectMaterialsSurfaces()
                                                        : scene.manager().getCurrentProjectRoomsSurfaces();
            EXPECT_FALSE(entries.empty());
            EXPECT_EQ(scene.application().getEditionModeState(), c.mode);
            EXPECT_EQ(scene.cameraManager().getPerspectiveCameraState(), c.camera);
            EXPECT_EQ(scene.application().isInVisitorMode(), c.visitor);
            EXPECT_EQ(scene.savedScene(), before);
            EXPECT_TRUE(scene.cameraManager().getCameraTransform() == view);
            EXPECT_EQ(scene.application().commandGroupController().undoStack().count(), undoable);
        }
    }
}
