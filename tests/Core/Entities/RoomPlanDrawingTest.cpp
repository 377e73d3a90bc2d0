// A room in the 2D plan: the fill less the floor cuts, the outlines of the
// cuts, the name and area label and the colours and highlights of the
// entity, read back from CPU vertex data and materials.
#include "EntityTestSupport.h"
#include "FakeThumbnailManager.h"
#include "FakeWallTopMenu.h"
#include "Camera/RecordingCameraManagerHost.h"
#include "PlanMeshProbe.h"
#include "RoomEntityFixture.h"

#include "Architecture/NodeList.h"
#include "Architecture/Room.h"
#include "Core/Application/IPrintExporter.h"
#include "Core/Application/ISelectionTool.h"
#include "Core/Camera/CameraManager.h"
#include "Core/Entities/RoomEntity.h"
#include "Core/Entities/SubEntity.h"
#include "Core/Entities/TextEntity.h"
#include "Core/Localizer/Localizer.h"
#include "Core/SkinManager/SkinManager.h"
#include "Engine3D/Material.h"
#include "Engine3D/Renderable.h"
#include "Engine3D/SceneNode.h"
#include "Engine3D/VertexData.h"
#include "Math/PolygonBooleans.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

namespace roomplandrawingtest
{
using planmeshprobe::colourText;
using planmeshprobe::polygonsArea;
using planmeshprobe::positionsOf;
using planmeshprobe::sameColour;
using planmeshprobe::planArea;
using V2 = math::Vector2<float>;
using V3 = math::Vector3<float>;
using Colour = math::Vector4<float>;
using PlanRoom = core::RoomEntity;

// The skin colours differ from one another so that a check can tell which of them was used.
// kAccent and kAccentAlpha share red, green and blue, so only the alpha, 1.0 or 0.4, separates
// them.
const Colour kAccent(0.1f, 0.2f, 0.3f, 1.0f);
const Colour kAccentAlpha(0.1f, 0.2f, 0.3f, 0.4f);
const Colour kInvalid(0.9f, 0.1f, 0.15f, 1.0f);
const Colour kRoomFill(0.8f, 0.81f, 0.82f, 0.5f);
const Colour kRoomBelowFill(0.6f, 0.61f, 0.62f, 0.5f);
const Colour kRoomInvalidFill(1.0f, 0.4f, 0.45f, 0.5f);
const Colour kStroke(0.01f, 0.02f, 0.03f, 1.0f);
const Colour kBelowStroke(0.4f, 0.41f, 0.42f, 1.0f);
const Colour kName(0.05f, 0.06f, 0.07f, 1.0f);
// The two print colours are not put into the skin by RoomPlanScene, yet the print rows expect
// them: in the print preview the fill, outline and label do not follow the skin colours set here.
const Colour kPrintLabel(0.0f, 0.0f, 0.0f, 1.0f);
const Colour kPrintFill(0.25882354f, 0.3372549f, 0.4f, 0.09803922f);

// A print exporter whose answers the test sets.
class SetPrintExporter : public core::IPrintExporter
{
public:
    // Both answers ignore the room they are asked about, so one setting holds for the two rooms of
    // the scene at once.
    bool isRoomPrinted(const core::RoomEntity*) const override { return printed; }
    bool isRoomInPrintSelection(const core::RoomEntity*) const override { return inSelection; }
    bool printed = false;
    bool inSelection = false;
};

// A selection tool pressed on the entity the test sets.
class PressingSelectionTool : public core::ISelectionTool
{
public:
    core::Entity* pressedEntity() const override { return pressed; }
    // Not owned. Null means that nothing is pressed.
    core::Entity* pressed = nullptr;
};

// Two rooms 4 m square with 0.2 m walls: one on the floor at x 0, one
// raised to 1 m at x 10; a skin of distinct colours, a metric localiser, a
// camera manager over an 800 x 600 viewport looking down from 30 m, a
// capture manager, a wall-top menu, a print exporter, a selection tool and
// a platform whose pixel ratio the test sets.
class RoomPlanScene
{
public:
    // The skin's colours and font are set before the rooms are drawn, so the room entities are
    // created with them already in place.
    RoomPlanScene()
    {
        host.viewport.width = 800;
        host.viewport.height = 600;
        host.points = 1.0f;
        // The host and the camera manager refer to each other. The manager received the host's
        // address when it was built, so the way back can be set only here, and it is set before
        // the camera is moved.
        host.manager = &cameras;
        cameras.setCameraTransform(math::Transform3(V3(0.0f, 0.0f, 30.0f), math::Quaternion::IDENTITY, V3(1.0f)));
        // Fixed to metric, because the label checks compare with the square metre text of
        // metricArea.
        localizer.setMetricSource([] { return true; });
        // These four setters are given addresses of members of this scene; the destructor takes
        // each of them back.
        application().setContextualMenuInterface(&menu);
        application().setThumbnailManager(&captures);
        application().setPrintExporter(&exporter);
        application().setSelectionTool(&tool);
        skin.accentuationColor.set(kAccent);
        skin.accentuationAlphaColor.set(kAccentAlpha);
        skin.invalidColor.set(kInvalid);
        skin.roomFillColor.set(kRoomFill);
        skin.roomBelowFillColor.set(kRoomBelowFill);
        skin.roomFillInvalidColor.set(kRoomInvalidFill);
        skin.wallStrokeColor.set(kStroke);
        skin.wallBelowStrokeColor.set(kBelowStroke);
        skin.roomNameColor.set(kName);
        skin.guiFont.set("DejaVu Sans");
        floorRoom = world.drawRoom(0.0f, 4.0f);
        raisedRoom = world.drawRoom(10.0f, 4.0f, 1.0f);
        floorRoom->setNameWithoutCommand("Kitchen");
        raisedRoom->setNameWithoutCommand("Study");
    }
    // This body runs before the members are destroyed. The tool, exporter, menu and captures are
    // declared after the world and so die before it; clearing the pointers first keeps the
    // application from holding addresses of destroyed objects while the world is torn down.
    ~RoomPlanScene()
    {
        application().setSelectionTool(nullptr);
        application().setPrintExporter(nullptr);
        application().setThumbnailManager(nullptr);
        application().setContextualMenuInterface(nullptr);
    }
    core::Application& application() { return world.application(); }
    // The result is dereferenced without a check, so the room must still have its entity.
    PlanRoom& entity(const arch::Room* room) { return *roomtest::RoomScene::entityOf(room); }
    void update(core::EEditionModeState mode)
    {
        // The mode goes to the application first and then, with the same value, to both entities,
        // so that what an entity asks the application agrees with the mode it is passed.
        application().setEditionModeState(mode);
        for (const arch::Room* room : {floorRoom, raisedRoom})
            entity(room).updateApplicationEditionModeState(mode, 0.0f, 0);
    }
    // A 2 m square cut through the floor of the room on the floor, centred
    // at (2, 2): the opening of a stair well.
    void cutFloor()
    {
        // Two meshes are added under the one model name "cut": a basin 1.2 m deep and a flat 2 m
        // square named "cut_b_floor". The square is the cutting shape: from -1 to 1 around (2, 2)
        // it covers 1 to 3 on both axes, an area of 4 that the fill test counts on.
        objecttest::ObjectScene& objects = world.scene;
        objects.models.add("cut", objecttest::modelMesh("basin", {{"shell", objecttest::box(-1.0f, -1.0f, -1.2f, 1.0f,
                                                                                             1.0f, 0.0f)}}));
        objects.models.add("cut", objecttest::modelMesh("cut_b_floor", {{"cut", objecttest::box(-1.0f, -1.0f, 0.0f,
                                                                                                 1.0f, 1.0f, 0.0f)}}));
        objects.place("cut", arch::ConstraintTypeWallCollision, V3(2.0f, 2.0f, 0.5f));
    }

    // Declared first, so it is built before and destroyed after everything else here.
    roomtest::RoomScene world;
    core::SkinManager skin;
    // Made after the application and the skin, which start without one.
    entitytest::PixelRatioPlatform platform;
    core::Localizer localizer;
    // The order of these three members matters: the host's initialiser takes the journal and the
    // camera manager's takes the host, and members are built in the order of declaration.
    std::vector<std::string> journal;
    cameratest::RecordingCameraManagerHost host{journal};
    core::CameraManager cameras{&host};
    core_test::FakeThumbnailManager captures;
    core_test::FakeWallTopMenu menu;
    SetPrintExporter exporter;
    PressingSelectionTool tool;
    // Set in the constructor's body. The scene keeps plain pointers and does not delete the rooms.
    arch::Room* floorRoom = nullptr;
    arch::Room* raisedRoom = nullptr;
};






// The metric area text written independently: one decimal and " m²".
std::string metricArea(float area)
{
    // An area of 14.44 gives "14.4 m²". The superscript two is written as its two UTF-8 bytes, so
    // the result does not depend on the encoding of the source, and snprintf would shorten a text
    // too long for the buffer instead of writing past it.
    char text[32];
    std::snprintf(text, sizeof(text), "%.1f m\xC2\xB2", double(area));
    return text;
}
} // namespace roomplandrawingtest

using roomplandrawingtest::Colour;
using roomplandrawingtest::PlanRoom;
using roomplandrawingtest::positionsOf;
using roomplandrawingtest::RoomPlanScene;
using roomplandrawingtest::V3;

// The fill is the room's fill geometry less the floor cuts, at the contour's
// altitude; every ring of the cuts gives one segment per edge, the closing
// edge included. Without a cut the outline renderable exists, empty; in 3D
// nothing is rebuilt.
TEST(RoomPlanDrawing, FillLosesTheFloorCutsWhoseRingsAreOutlined)
{
    RoomPlanScene scene;
    PlanRoom& entity = scene.entity(scene.floorRoom);
    scene.update(core::eEditionModeState2D);
    // The uncut area is the reference for the checks that follow. Requiring more than 1 keeps them
    // from passing on empty geometry and leaves no doubt that there is a fill to cut.
    const double whole = roomplandrawingtest::polygonsArea(scene.floorRoom->getFillGeometry());
    ASSERT_GT(whole, 1.0);
    EXPECT_NEAR(roomplandrawingtest::planArea(positionsOf(*entity.part(PlanRoom::ePartFill))), whole, 1e-4);
    const core::SubEntity& outlines = *entity.part(PlanRoom::ePartFillOpeningsStrokes);
    ASSERT_NE(outlines.renderable(0), nullptr);
    EXPECT_EQ(outlines.renderable(0)->getName(), "RoomFillOpeningsStrokes");
    EXPECT_EQ(outlines.renderable(0)->renderOrder, 5u);
    EXPECT_EQ(outlines.renderable(0)->getVertexData()->getVertexCount(), 0u);

    // The 3D update comes between placing the cut and the next plan update on purpose of the
    // check: the fill must still have its old area and the outlines must still be empty. With a
    // plan update first, skipped work in 3D would not show.
    scene.cutFloor();
    scene.update(core::eEditionModeState3D);
    EXPECT_NEAR(roomplandrawingtest::planArea(positionsOf(*entity.part(PlanRoom::ePartFill))), whole, 1e-4);
    EXPECT_TRUE(positionsOf(outlines).empty());

    scene.update(core::eEditionModeState2D);
    // The cut lies wholly inside the room, so its 2 m by 2 m must come off the fill in full: the
    // area expected below is the whole less 4.
    const math::MultiPolygon2& cuts = entity.floorObjectsBooleans.get();
    ASSERT_NEAR(roomplandrawingtest::polygonsArea(cuts), 4.0, 1e-3);
    const std::vector<V3> fill = positionsOf(*entity.part(PlanRoom::ePartFill));
    EXPECT_NEAR(roomplandrawingtest::planArea(fill), whole - 4.0, 1e-3);
    // The room on the floor has its contour at altitude 0, and the comparison is exact.
    for (const V3& p : fill)
        EXPECT_EQ(p.z, 0.0f);

    // The expected segments are worked out here from the cut polygons, two positions for each
    // edge, so a ring of n points gives 2n positions.
    std::vector<V3> expected;
    for (const math::Polygon2& polygon : cuts)
    {
        // The outer ring goes first and the inner ones follow in their own order. The order
        // counts, since the final comparison goes position by position.
        std::vector<const math::Ring2<float>*> rings{&polygon.outer};
        for (const math::Ring2<float>& inner : polygon.inners)
            rings.push_back(&inner);
        for (const math::Ring2<float>* ring : rings)
            for (size_t i = 0; i < ring->size(); ++i)
            {
                const math::Vector2<float>& a = (*ring)[i];
                // The remainder wraps the last point to the first: in a ring of four, i = 3 pairs
                // point 3 with point 0 and closes the outline.
                const math::Vector2<float>& b = (*ring)[(i + 1) % ring->size()];
                expected.insert(expected.end(), {V3(a.x, a.y, 0.0f), V3(b.x, b.y, 0.0f)});
            }
    }
    // A square has four edges and so eight positions; a ring with extra points along its edges has
    // more. The lower bound also rules out that two empty lists are compared.
    EXPECT_GE(expected.size(), 8u);
    // Equality covers the order of the segments and the direction of each, not just the set of
    // edges.
    EXPECT_EQ(positionsOf(outlines), expected);
}

// When and what the label shows, and where: the name and the metric area
// over the room's centroid, one metre up, or in the print preview the name
// alone at the contour's altitude.
TEST(RoomPlanDrawing, LabelTable)
{
    struct Row
    {
        const char* name;
        core::EEditionModeState mode;
        bool nameSetting;
        bool selected;
        bool gripPressed;
        // The value given to capturingMode. The rows use 0, which lets the label show, and 2,
        // which hides it.
        int32_t capture;
        bool printed;
        bool inPrintSelection;
        // Expected:
        bool shown;
        // Checked only for rows whose label is shown.
        bool nameOnly;
    };
    const core::EEditionModeState plan = core::eEditionModeState2D;
    const core::EEditionModeState print = core::eEditionModeStatePrint3D;
    // In the plan, selection shows the name even with the setting off, while a pressed move grip
    // or a running capture hides it even with the setting on. In the print preview it takes
    // printed true and inPrintSelection false: true and true hides it, and so does false and
    // false. The rows share one scene, and the last one proves that the label returns after being
    // hidden.
    const Row rows[] = {
        {"setting off", plan, false, false, false, 0, false, false, false, false},
        {"setting off, selected", plan, false, true, false, 0, false, false, true, false},
        {"setting on", plan, true, false, false, 0, false, false, true, false},
        {"setting on, move grip pressed", plan, true, false, true, 0, false, false, false, false},
        {"setting on, selected, move grip pressed", plan, true, true, true, 0, false, false, false, false},
        {"setting on, capture running", plan, true, false, false, 2, false, false, false, false},
        {"3D", core::eEditionModeState3D, true, true, false, 0, false, false, false, false},
        {"print, another room's print", print, true, false, false, 0, true, false, true, true},
        {"print, this room's print", print, true, false, false, 0, true, true, false, false},
        {"print, not printable", print, true, false, false, 0, false, false, false, false},
        {"setting on again", plan, true, false, false, 0, false, false, true, false},
    };
    RoomPlanScene scene;
    PlanRoom& entity = scene.entity(scene.floorRoom);
    entitytest::RecordingEntity grip;
    // The same object is registered as the scene manager's move grip and later reported by the
    // tool as pressed, so the two pointers are equal in the grip rows.
    scene.world.scene.app.sceneManager.structureMoveGrip = &grip;
    const arch::Room& room = *scene.floorRoom;
    const math::Vector2<float> centre = room.getGravityCenter();
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        scene.world.settings.setRoomNameDisplayed(row.nameSetting);
        // The selection call is a toggle, so it is made only when the state differs from the
        // row's. Called in each row, it would deselect a room that two rows in succession want
        // selected.
        if (row.selected != entity.isSelected())
            scene.world.selection.toggleElement(scene.floorRoom);
        scene.tool.pressed = row.gripPressed ? &grip : nullptr;
        scene.captures.capturingMode.set(row.capture);
        scene.exporter.printed = row.printed;
        scene.exporter.inSelection = row.inPrintSelection;
        // The press and the print sets are not observable: the label is
        // asked again as the program does when they change.
        entity.textDirty.setDirty();
        // The checks read the state after a second update in the same mode, so the result has to
        // survive a repeated pass.
        scene.update(row.mode);
        scene.update(row.mode);
        // Confirms that the toggle took effect; otherwise the expectations below would be tested
        // against the wrong case.
        ASSERT_EQ(entity.isSelected(), row.selected);

        EXPECT_EQ(entity.label()->isVisible(), row.shown);
        // The text and position of a hidden label are left unchecked, since the table makes no
        // promise about them.
        if (!row.shown)
            continue;
        const std::string area = roomplandrawingtest::metricArea(room.getIndoorAreaSize());
        // The area text is expected in the print row too, although the label there leaves it out.
        EXPECT_EQ(entity.areaText(), area);
        EXPECT_EQ(entity.label()->text(), row.nameOnly ? "Kitchen" : "Kitchen\n" + area);
        // This height is relative to the anchor, which itself stays at the contour's altitude,
        // here 0, in both cases.
        EXPECT_FLOAT_EQ(entity.labelNode()->transform.value().position.z, row.nameOnly ? 0.0f : 1.0f);
        const math::Transform3& anchor = entity.labelAnchorNode()->transform.value();
        EXPECT_EQ(anchor.position, V3(centre.x, centre.y, 0.0f));
        EXPECT_TRUE(std::isfinite(anchor.scale.x));
        EXPECT_GT(anchor.scale.x, 0.0f);
        // The plan axes share one scale and the vertical one stays at 1, so the scaling does not
        // stretch the label's one metre offset above its anchor.
        EXPECT_EQ(anchor.scale.x, anchor.scale.y);
        EXPECT_EQ(anchor.scale.z, 1.0f);
        // The anchor's scale sets the label's size, so the label's own constant screen size must
        // be off.
        EXPECT_FALSE(entity.label()->constantScreenSize.value());
    }
}

// The label's anchor is scaled by twice the world scale at the anchor
// divided by the screen's pixel ratio; a ratio of 0 or below (a headless
// screen) counts as 1 and leaves the scale finite.
TEST(RoomPlanDrawing, LabelScaleStaysFiniteForAnyPixelRatio)
{
    RoomPlanScene scene;
    scene.world.settings.setRoomNameDisplayed(true);
    PlanRoom& entity = scene.entity(scene.floorRoom);
    for (const double ratio : {1.0, 2.0, 0.0, -1.0})
    {
        SCOPED_TRACE(ratio);
        scene.platform.ratio = ratio;
        // Marked by hand so that the next update works out the scale again with the ratio just
        // set.
        entity.textDirty.setDirty();
        scene.update(core::eEditionModeState2D);
        ASSERT_TRUE(entity.label()->isVisible());
        const math::Transform3& anchor = entity.labelAnchorNode()->transform.value();
        // With a world scale of s at the anchor, ratio 1 gives 2s and ratio 2 gives s; 0 and -1
        // are replaced by 1 and give 2s again, where a plain division would give infinity or a
        // mirrored label.
        const float expected =
            2.0f * scene.cameras.getWorldScale(anchor.position, 0.96f) / float(ratio > 0.0 ? ratio : 1.0);
        EXPECT_TRUE(std::isfinite(anchor.scale.x) && std::isfinite(anchor.scale.y));
        // The tolerance grows with the expected value; the small constant keeps it above zero when
        // that value is close to zero.
        EXPECT_NEAR(anchor.scale.x, expected, std::fabs(expected) * 1e-5f + 1e-9f);
        EXPECT_EQ(anchor.scale.y, anchor.scale.x);
    }
}

// The colours and highlights in each case, on one scene whose state changes
// from row to row.
TEST(RoomPlanDrawing, RenderingStateTable)
{
    using namespace roomplandrawingtest;
    struct Row
    {
        const char* name;
        // Chooses the room under test: the one raised to 1 m, or the one on the floor.
        bool raised;
        bool selected;
        bool invalid;
        bool below;
        core::EEditionModeState mode;
        // The wall top edited: none, at the floor, at the top of the slab above.
        enum WallTop
        {
            eNone,
            eAtFloor,
            eAtSlabTop
        } wallTop;
        // Expected:
        bool upperHighlighted;
        bool lowerHighlighted;
        // Compared in all rows, even where no part is highlighted, so the colour must be up to
        // date while the highlight is off.
        Colour highlight;
        Colour fill;
        Colour outline;
        Colour label;
    };
    const core::EEditionModeState plan = core::eEditionModeState2D;
    const core::EEditionModeState print = core::eEditionModeStatePrint3D;
    // The highlight takes the red, green and blue of the skin colour with an alpha of 0.5.
    const Colour accentHalf(kAccent.x, kAccent.y, kAccent.z, 0.5f);
    const Colour invalidHalf(kInvalid.x, kInvalid.y, kInvalid.z, 0.5f);
    // Two states at once show which one wins: a selected, invalid room keeps the accent fill but
    // takes the invalid highlight. A wall top at the floor highlights the lower parts of the
    // raised room, whose floor is at 1, but nothing in the room at 0. Print replaces the fill,
    // outline and label colours, while a selected room keeps its highlights.
    const Row rows[] = {
        {"plain", false, false, false, false, plan, Row::eNone, false, false, accentHalf, kRoomFill, kStroke, kName},
        {"selected", false, true, false, false, plan, Row::eNone, true, true, accentHalf, kAccentAlpha, kStroke,
         kName},
        {"selected while invalid", false, true, true, false, plan, Row::eNone, true, true, invalidHalf, kAccentAlpha,
         kStroke, kName},
        {"invalid", false, false, true, false, plan, Row::eNone, true, true, invalidHalf, kRoomInvalidFill, kStroke,
         kName},
        {"storey below", false, false, false, true, plan, Row::eNone, false, false, accentHalf, kRoomBelowFill,
         kBelowStroke, kName},
        {"wall top at the floor of a room on the ground", false, false, false, false, plan, Row::eAtFloor, false,
         false, accentHalf, kRoomFill, kStroke, kName},
        {"wall top at the floor of a raised room", true, false, false, false, plan, Row::eAtFloor, false, true,
         accentHalf, kRoomFill, kStroke, kName},
        {"wall top at the slab top", false, false, false, false, plan, Row::eAtSlabTop, true, false, accentHalf,
         kRoomFill, kStroke, kName},
        {"print", false, false, false, false, print, Row::eNone, false, false, accentHalf, kPrintFill, kPrintFill,
         kPrintLabel},
        {"print, selected", false, true, false, false, print, Row::eNone, true, true, accentHalf, kPrintFill,
         kPrintFill, kPrintLabel},
        {"plain again", false, false, false, false, plan, Row::eNone, false, false, accentHalf, kRoomFill, kStroke,
         kName},
    };
    RoomPlanScene scene;
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        arch::Room& room = *(row.raised ? scene.raisedRoom : scene.floorRoom);
        PlanRoom& entity = scene.entity(&room);
        if (row.selected != entity.isSelected())
            scene.world.selection.toggleElement(&room);
        room.setValid(!row.invalid);
        const float floor = room.contour()->altitude();
        // The top of the slab above is the floor altitude plus the room's height plus the slab's
        // thickness, so for the raised room it lies 1 m higher than for an equal room on the
        // ground.
        const float slabTop = floor + room.getHeight() + room.topSlabThickness();
        // A menu altitude at the slab top puts the room on the storey below. Otherwise lowest(),
        // the most negative finite float, is used, which no floor or slab top here can equal;
        // min() would not do, being a tiny positive number.
        scene.menu.altitude.set(row.below ? slabTop : std::numeric_limits<float>::lowest());
        scene.menu.topAltitude.set(row.wallTop == Row::eAtFloor     ? floor
                                   : row.wallTop == Row::eAtSlabTop ? slabTop
                                                                    : std::numeric_limits<float>::lowest());
        scene.update(row.mode);
        scene.update(row.mode);
        ASSERT_EQ(entity.isSelected(), row.selected);
        // Checked in both directions: rows not marked as below must not report the room as ending
        // at the storey.
        ASSERT_EQ(entity.visibilityByCurrentStoreyAltitude() == core::StructureEntity::eStructureEndsAtStorey,
                  row.below);

        // The parts are highlighted in two groups of three. A filter of 1 means highlighted and 0
        // not, so with the wall top at the slab top these three have 1 and the lower three 0.
        for (const PlanRoom::Part upper :
             {PlanRoom::ePartTopSlabTop, PlanRoom::ePartTopSlabOpenings, PlanRoom::ePartCeiling})
        {
            const engine3D::Material& material = *entity.part(upper)->material();
            EXPECT_EQ(material.getFilter(), row.upperHighlighted ? 1 : 0) << upper;
            EXPECT_TRUE(sameColour(material.getHighlightColor(), row.highlight)) << upper;
        }
        for (const PlanRoom::Part lower :
             {PlanRoom::ePartFloor, PlanRoom::ePartBottomSlabOpenings, PlanRoom::ePartBottomSlabBottom})
        {
            const engine3D::Material& material = *entity.part(lower)->material();
            EXPECT_EQ(material.getFilter(), row.lowerHighlighted ? 1 : 0) << lower;
            EXPECT_TRUE(sameColour(material.getHighlightColor(), row.highlight)) << lower;
        }
        const float* fill = entity.part(PlanRoom::ePartFill)->material()->getDiffuseColor();
        EXPECT_TRUE(sameColour(fill, row.fill)) << colourText(fill);
        const engine3D::Material& outline = *entity.part(PlanRoom::ePartFillOpeningsStrokes)->material();
        EXPECT_TRUE(sameColour(outline.getDiffuseColor(), row.outline)) << colourText(outline.getDiffuseColor());
        // The width is the same in all rows, print included; only the outline's colour changes.
        EXPECT_FLOAT_EQ(outline.getLineWidth(), 2.0f);
        const float* label = entity.label()->textSubEntity()->material()->getDiffuseColor();
        EXPECT_TRUE(sameColour(label, row.label)) << colourText(label);
        // A row sets the validity and selection of its own room only. Since the next row may use
        // the other room, this one is made valid and deselected here, or its state would linger in
        // the shared scene.
        room.setValid(true);
        if (entity.isSelected())
            scene.world.selection.toggleElement(&room);
    }
}
