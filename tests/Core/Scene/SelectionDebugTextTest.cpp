// The developers' description of the selection: the wall, room and object
// dumps on small plans, the winding of the node lists they show, and the
// selections that have none.
#include "ContextualMenuFixture.h"

#include "Architecture/Room.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace selectiondebugtexttest
{
// The expected texts; the 64-decimal coordinates are the floats of the
// plan exactly, as the geometry viewer reads them.
const char* const kFreeWall =
    "Wall: CP6CP4Alt0000\n"
    "    isVisible: true\n"
    "    visibilityByCurrentStoreyAltitude: Current\n"
    "    entity visibility: VisibleAndDisplayed\n"
    "    entity visible: true\n"
    "    altitude: 0.00000\n"
    "    height: 2.50000\n"
    "    thickness: 0.20000\n"
    "    isBottomChunk: true\n"
    "    isTopChunk: true\n"
    "    firstAboveWallChunk: nullptr\n"
    "    firstBelowWallChunk: nullptr\n"
    "    firstAboveWallSlab: nullptr\n"
    "    firstBelowWallSlab: nullptr\n"
    "    wallType: normal\n"
    "    isTopSlab: false\n"
    "    isBottomSlab: false\n"
    "    isAlignedWithSlab: false\n"
    "    startControlPoint slice index: 0\n"
    "    endControlPoint slice index: 0\n"
    "\n"
    " - startNode: 3 nodeList 2 CCW altitude 0.000000 nextAnchorHeight 2.500000 "
    "nextAnchorTopAltitude 2.500000\n"
    "    - left: visible 1\n"
    "    - right: visible 1\n"
    "    - nextLeft: visible 1\n"
    "    - nextRight: visible 1\n"
    "\n"
    "Walls not selected that use same ControlPoints\n"
    "\n"
    "\n"
    "ControlPoints:\n"
    " - Start ControlPoint 6\n"
    "    - type: normal, altitude: 0.00000, height: 2.50000\n"
    " - End ControlPoint 4\n"
    "    - type: normal, altitude: 0.00000, height: 2.50000\n";

// Differs from the free wall by its room, its slabs and the clockwise winding. The three slices
// stack without a gap: -0.25 to 0, 0 to 2.5 and 2.5 to 2.75, so the wall itself has slice index 1.
// The Alt part of a name is the altitude in thousandths, as in Alt-250 for -0.25. The two slabs
// share both control points with the wall and are therefore listed as not selected.
const char* const kWallOfARoom =
    "Wall: CP6CP4Alt0000\n"
    "    isVisible: true\n"
    "    visibilityByCurrentStoreyAltitude: Current\n"
    "    entity visibility: VisibleAndDisplayed\n"
    "    entity visible: true\n"
    "    altitude: 0.00000\n"
    "    height: 2.50000\n"
    "    thickness: 0.20000\n"
    "    isBottomChunk: true\n"
    "    isTopChunk: true\n"
    "    firstAboveWallChunk: nullptr\n"
    "    firstBelowWallChunk: nullptr\n"
    "    firstAboveWallSlab: CP6CP4Alt2500\n"
    "    firstBelowWallSlab: CP6CP4Alt-250\n"
    "    wallType: normal\n"
    "    isTopSlab: false\n"
    "    isBottomSlab: false\n"
    "    isAlignedWithSlab: false\n"
    "    startControlPoint slice index: 1\n"
    "    endControlPoint slice index: 1\n"
    "    left room: 11\n"
    "        nodeList: 2\n"
    "        isTerrain: false\n"
    "        isCeilingVisible: true\n"
    "    rooms room: 11\n"
    "        nodeList: 2\n"
    "        isTerrain: false\n"
    "        isCeilingVisible: true\n"
    "\n"
    " - startNode: 3 nodeList 2 CC altitude 0.000000 nextAnchorHeight 2.500000 nextAnchorTopAltitude "
    "2.500000\n"
    "    - left: visible 1\n"
    "    - right: visible 1\n"
    "    - nextLeft: visible 1\n"
    "    - nextRight: visible 1\n"
    "\n"
    "Walls not selected that use same ControlPoints\n"
    "    Wall: CP6CP4Alt-250\n"
    "        isVisible: true\n"
    "        visibilityByCurrentStoreyAltitude: JustBelow\n"
    "        entity visibility: NotDisplayed\n"
    "        entity visible: false\n"
    "        altitude: -0.25000\n"
    "        height: 0.25000\n"
    "        thickness: 0.20000\n"
    "        wallType: slab\n"
    "        isTopSlab: false\n"
    "        isBottomSlab: true\n"
    "        firstAboveWallChunk: CP6CP4Alt0000\n"
    "        firstBelowWallChunk: nullptr\n"
    "        firstAboveWallSlab: CP6CP4Alt0000\n"
    "        firstBelowWallSlab: nullptr\n"
    "    Wall: CP6CP4Alt2500\n"
    "        isVisible: true\n"
    "        visibilityByCurrentStoreyAltitude: Above\n"
    "        entity visibility: NotDisplayed\n"
    "        entity visible: false\n"
    "        altitude: 2.50000\n"
    "        height: 0.25000\n"
    "        thickness: 0.20000\n"
    "        wallType: slab\n"
    "        isTopSlab: true\n"
    "        isBottomSlab: false\n"
    "        firstAboveWallChunk: nullptr\n"
    "        firstBelowWallChunk: CP6CP4Alt0000\n"
    "        firstAboveWallSlab: nullptr\n"
    "        firstBelowWallSlab: CP6CP4Alt0000\n"
    "\n"
    "\n"
    "ControlPoints:\n"
    " - Start ControlPoint 6\n"
    "    - type: slab, altitude: -0.25000, height: 0.25000\n"
    "    - type: normal, altitude: 0.00000, height: 2.50000\n"
    "    - type: slab, altitude: 2.50000, height: 0.25000\n"
    " - End ControlPoint 4\n"
    "    - type: slab, altitude: -0.25000, height: 0.25000\n"
    "    - type: normal, altitude: 0.00000, height: 2.50000\n"
    "    - type: slab, altitude: 2.50000, height: 0.25000\n";

// Three outlines of one square drawn from 10 to 12 and 0 to 2. The top slab reaches 0.1 outside
// it, the ceiling lies on it and the floor stays 0.1 inside, which is half the wall thickness of
// 0.2 seen in the wall dumps. The digits are exact float values, so two corners meant to be at
// -0.1 print differently; even a reordered calculation can change this text. Long numbers run on
// from one literal to the next.
const char* const kRoom =
    "Room: 11 name: Hall nodeList: 2 altitude: 0.000000 height: 2.500000 ceiling: 2.500000\n"
    "    Top slab geometry:\n"
    "Contour:\n"
    "  "
    "Polygon[(9.8999996185302734375000000000000000000000000000000000000000000000,-0.09999990463256835"
    "93750000000000000000000000000000000000000000000),"
    "(12.1000003814697265625000000000000000000000000000000000000000000000,-0.100000001490116119384765"
    "6250000000000000000000000000000000000000),"
    "(12.1000003814697265625000000000000000000000000000000000000000000000,2.0999999046325683593750000"
    "000000000000000000000000000000000000000),"
    "(9.8999996185302734375000000000000000000000000000000000000000000000,2.09999990463256835937500000"
    "00000000000000000000000000000000000000)]\n"
    "Holes:\n"
    "    Ceiling geometry:\n"
    " :\n"
    "Contour:\n"
    "  "
    "Polygon[(10.0000000000000000000000000000000000000000000000000000000000000000,0.00000000000000000"
    "00000000000000000000000000000000000000000000000),"
    "(12.0000000000000000000000000000000000000000000000000000000000000000,0.0000000000000000000000000"
    "000000000000000000000000000000000000000),"
    "(12.0000000000000000000000000000000000000000000000000000000000000000,2.0000000000000000000000000"
    "000000000000000000000000000000000000000),"
    "(10.0000000000000000000000000000000000000000000000000000000000000000,2.0000000000000000000000000"
    "000000000000000000000000000000000000000)]\n"
    "Holes:\n"
    "    Floor geometry:\n"
    " :\n"
    "Contour:\n"
    "  "
    "Polygon[(10.1000003814697265625000000000000000000000000000000000000000000000,0.10000000149011611"
    "93847656250000000000000000000000000000000000000),"
    "(11.8999996185302734375000000000000000000000000000000000000000000000,0.1000000014901161193847656"
    "250000000000000000000000000000000000000),"
    "(11.8999996185302734375000000000000000000000000000000000000000000000,1.8999999761581420898437500"
    "000000000000000000000000000000000000000),"
    "(10.1000003814697265625000000000000000000000000000000000000000000000,1.8999999761581420898437500"
    "000000000000000000000000000000000000000)]\n"
    "Holes:\n"
    "    visibilityByCurrentStoreyAltitude: Current\n"
    "\n"
    "Contrained rooms:\n";

// Element 2 in the constraint is the carrier, whose own dump starts with "Object: 2". The
// constraint's position is relative to the carrier, hence zero, while the position below it is in
// the plan, at the height of 0.5. The materials print with back before seat, although the test
// sets them the other way round.
const char* const kCatalogueObject =
    "Object: 3 sofa_01 (Sejour) type 0 (WallCollision)\n"
    "    constraint.element: 2 eElementTypeObject constraint.surfaceId: Top_sideOut "
    "constraint.transform: position = (0.000000000,0.000000000,0.000000000) orientation = "
    "w:1.000000000,x:0.000000000,y:0.000000000,z:0.000000000 axis "
    "(1.000000000,0.000000000,0.000000000) angle 0.000000 deg scale = "
    "(-1.000000000,1.000000000,2.000000000)\n"
    "    position:    x = 20.00000, y = 0.00000, z = 0.50000\n"
    "    scale:       x = -1.00000, y = 1.00000, z = 2.00000\n"
    "    orientation: x = 0.00000, y = 0.00000, z = 0.00000, w = 1.00000\n"
    "    materialName: \"back\" = \"linen\"\n"
    "    materialName: \"seat\" = \"oak\"\n"
    "    subEntity: \"menuPick7\"\n"
    "    subEntity: \"sofa_01_sofa_01_0\"\n"
    "    subEntity: \"sofa_01_sofa_01_1\"\n"
    "    subEntity: \"sofa_01_sofa_01_2\"\n"
    "    subEntity: \"sofa_01_sofa_01_3\"\n"
    "    subEntity: \"sofa_01_sofa_01_4\"\n"
    "    subEntity: \"sofa_01_sofa_01_5\"\n"
    "    subEntity: \"sofa_01_sofa_01_6\"\n";

// An unknown type leaves the parentheses empty and prints type -1 with a null name. The carrier
// has no constraint, no material names and no parts, so those lines are absent and not printed
// empty.
const char* const kUnknownObject =
    "Object: 2 nowhere-in-the-catalogue () type -1 (null)\n"
    "    position:    x = 20.00000, y = 0.00000, z = 0.00000\n"
    "    scale:       x = 1.00000, y = 1.00000, z = 1.00000\n"
    "    orientation: x = 0.00000, y = 0.00000, z = 0.00000, w = 1.00000\n";

using contextualmenutest::MenuScene;
using contextualmenutest::V2;
using contextualmenutest::V3;

// The first node line of a wall dump, from its winding on.
std::string windingOfFirstNode(const std::string& text)
{
    // The dump has one such line for each node it shows, and only the first is read.
    const std::string marker = " - startNode: ";
    const size_t line = text.find(marker);
    // This text equals no expected winding, so a dump without a node line fails the comparison
    // with a readable message.
    if (line == std::string::npos)
        return "no node line";
    // "nodeList " is nine characters long, so the inner search starts at the list's number and
    // stops at the space after it. In " - startNode: 3 nodeList 2 CCW altitude" the word is found
    // at 16, the number at 25, the space at 26 and the winding at 27. The room lines write
    // "nodeList:" with a colon and do not match.
    const size_t winding = text.find(' ', text.find("nodeList ", line) + 9) + 1;
    return text.substr(winding, text.find(' ', winding) - winding);
}

// A free wall: no room, no slab, no chunk above or below, and a node list
// of two points, which has no area and counts as anticlockwise.
TEST(SelectionDebugText, FreeWall)
{
    // The expected text names control points and nodes by their ids, so the wall has to be the
    // first thing drawn in a new scene.
    MenuScene scene;
    arch::Wall* wall = scene.wall(V2(0.0f, 0.0f), V2(4.0f, 0.0f));
    scene.select({wall});
    EXPECT_EQ(scene.menu().selectionDebugText(), std::string(kFreeWall));
}

// A wall of a room traced clockwise: the room on its left, the floor and top
// slabs as the chunks below and above that are not selected, and the
// control points' three slices.
TEST(SelectionDebugText, WallOfARoom)
{
    MenuScene scene;
    // The signed area of these points is -16, which makes the list clockwise, written CC in the
    // dump.
    scene.drawRoom({{0.0f, 0.0f}, {0.0f, 4.0f}, {4.0f, 4.0f}, {4.0f, 0.0f}});
    // Three walls join these two control points, at -0.25, 0 and 2.5; the expected one is at
    // altitude 0.
    arch::Wall* wall = scene.storey().wallBetween(scene.at(0.0f, 0.0f), scene.at(0.0f, 4.0f), 0.0f);
    ASSERT_NE(wall, nullptr);
    scene.select({wall});
    EXPECT_EQ(scene.menu().selectionDebugText(), std::string(kWallOfARoom));
}

// The winding follows the sign of the area that the points enclose, with an open list treated as
// if its last point joined the first. Zero area counts as anticlockwise.
TEST(SelectionDebugText, NodeLineShowsTheWindingOfItsList)
{
    struct Case
    {
        const char* name;
        std::vector<V2> points;
        // Whether the last point is joined back to the first by a wall.
        bool closed;
        const char* winding;
    };
    // The signed areas are -16 and +16 for the squares, -8 for the open bend and 0 for the
    // straight line. Only a negative area gives CC.
    const Case cases[] = {
        {"clockwise square", {{0.0f, 0.0f}, {0.0f, 4.0f}, {4.0f, 4.0f}, {4.0f, 0.0f}}, true, "CC"},
        {"anticlockwise square", {{0.0f, 0.0f}, {4.0f, 0.0f}, {4.0f, 4.0f}, {0.0f, 4.0f}}, true, "CCW"},
        {"open clockwise bend", {{0.0f, 0.0f}, {0.0f, 4.0f}, {4.0f, 4.0f}}, false, "CC"},
        {"straight line", {{0.0f, 0.0f}, {4.0f, 0.0f}, {8.0f, 0.0f}}, false, "CCW"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The shapes all start at the origin, so each needs a scene of its own to keep its walls
        // and node list apart from the others.
        MenuScene scene;
        scene.draw(c.points, c.closed);
        // The first two points of each case are neighbours in its list, so a wall is sure to run
        // between them.
        const V2 from = c.points[0];
        const V2 to = c.points[1];
        arch::Wall* wall = scene.storey().wallBetween(scene.at(from.x, from.y), scene.at(to.x, to.y), 0.0f);
        ASSERT_NE(wall, nullptr);
        scene.select({wall});
        EXPECT_EQ(windingOfFirstNode(scene.menu().selectionDebugText()), c.winding);
    }
}

// Compares the complete room dump: the heading with the room's name, the three outlines and the
// visibility.
TEST(SelectionDebugText, Room)
{
    MenuScene scene;
    // The points run anticlockwise, and the expected outlines keep that direction and start at the
    // same corner.
    arch::Room* room = scene.drawRoom({{10.0f, 0.0f}, {12.0f, 0.0f}, {12.0f, 2.0f}, {10.0f, 2.0f}});
    // The name is set before the room is selected, inside a command group of its own, and must
    // appear in the heading.
    scene.application().beginCommandGroup("name", false);
    room->setName("Hall", false);
    scene.application().endCommandGroup();
    scene.select({room});
    EXPECT_EQ(scene.menu().selectionDebugText(), std::string(kRoom));
}

// An object of the catalogue standing on another, with material names and a
// drawn part; and one that the catalogue does not know.
TEST(SelectionDebugText, Objects)
{
    MenuScene scene;
    // The carrier is created first, which gives it the lower id and lets the sofa's constraint
    // point to it.
    arch::Object* carrier = scene.object(V2(20.0f, 0.0f), V3(1.0f, 1.0f, 0.5f));
    scene.application().beginCommandGroup("sofa", false);
    arch::ObjectSnapshot snapshot;
    snapshot.typeName = "sofa_01";
    // The box starts at z 0, so the object's origin lies on its underside and its position is the
    // point it stands on.
    snapshot.localBox = math::AABB3(V3(-0.25f, -0.25f, 0.0f), V3(0.25f, 0.25f, 0.5f));
    // The height of 0.5 puts the sofa on top of the carrier. The scale is mirrored in x and
    // doubled in z, so that a lost sign or a swapped axis would show in the text.
    snapshot.transform = math::Transform3(V3(20.0f, 0.0f, 0.5f), math::Quaternion::IDENTITY, V3(-1.0f, 1.0f, 2.0f));
    arch::Object* sofa = scene.storey().createObject(snapshot);
    // The offset from the carrier's surface is zero, and the scale repeats the object's own, so
    // the dump shows the same scale in the constraint and in the object.
    const math::Transform3 onTop(V3(0.0f, 0.0f, 0.0f), math::Quaternion::IDENTITY, V3(-1.0f, 1.0f, 2.0f));
    sofa->setConstraints2({arch::ObjectConstraint2(carrier, "Top_sideOut", onTop)});
    // Set in reverse alphabetical order, so the dump's order cannot simply be the order given
    // here.
    sofa->setMetaData({{"seat", "oak"}, {"back", "linen"}}, false);
    scene.application().endCommandGroup();
    scene.frame();
    // The part is added before the selection is made and the text read, so that it is among the
    // listed parts.
    scene.partOf(sofa);
    scene.select({sofa});
    EXPECT_EQ(scene.menu().selectionDebugText(), std::string(kCatalogueObject));

    // Selecting the carrier alone must replace the sofa's text completely, with none of its
    // constraint, material or part lines left over.
    scene.select({carrier});
    EXPECT_EQ(scene.menu().selectionDebugText(), std::string(kUnknownObject));
}

// The text exists for walls, rooms and objects on their own. Plans and comments have none, and
// neither do the mixed selections tried here, even when both elements would have a text alone.
TEST(SelectionDebugText, OtherSelectionsHaveNoText)
{
    MenuScene scene;
    // The wall, room, object and comment stand well apart, so that drawing the room does not join
    // or split the wall. They are shared by all the cases, which change only the selection.
    arch::Wall* wall = scene.wall(V2(-10.0f, -10.0f), V2(-6.0f, -10.0f));
    arch::Room* room = scene.drawRoom({{0.0f, 0.0f}, {4.0f, 0.0f}, {4.0f, 4.0f}, {0.0f, 4.0f}});
    arch::Object* object = scene.object(V2(20.0f, 20.0f), V3(1.0f, 1.0f, 1.0f));
    arch::Comment* comment = scene.comment(V3(30.0f, 30.0f, 0.0f));
    arch::Plan* plan = scene.plan(0.5f);
    struct Case
    {
        const char* name;
        std::vector<const arch::Element*> selection;
    };
    // A wall and a room each have a dump of their own, so that pair shows that the texts are not
    // joined. The last case pairs an object with an element that has no text.
    const Case cases[] = {
        {"nothing", {}},
        {"plan", {plan}},
        {"comment", {comment}},
        {"wall and room", {wall, room}},
        {"object and comment", {object, comment}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A text first, so that an empty one is a change.
        scene.select({wall});
        // Without this check, a text that was never filled would pass the comparison with the
        // empty string below.
        ASSERT_FALSE(scene.menu().selectionDebugText().empty());
        scene.select(c.selection);
        EXPECT_EQ(scene.menu().selectionDebugText(), "");
    }
}
} // namespace selectiondebugtexttest
