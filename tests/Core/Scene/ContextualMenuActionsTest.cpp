// The actions of the contextual menu: a control point added in the middle of
// a wall, the copy buffer, the resets of dimensions and materials, deleting
// and deselecting, and renaming a room.
#include "ContextualMenuFixture.h"

#include "Architecture/Architecture.h"
#include "Architecture/Room.h"

#include <gtest/gtest.h>

#include <string>

namespace contextualmenuactionstest
{
using contextualmenutest::MenuScene;
using contextualmenutest::V2;
using contextualmenutest::V3;
using Menu = core::ContextualMenuInterface;

class ActionScene : public MenuScene
{
public:
    int undoSteps() { return undoStack().count(); }
    int linesWith(int32_t level, const std::string& text)
    {
        int count = 0;
        for (const std::string& line : environment().logged(level))
            count += line.find(text) != std::string::npos ? 1 : 0;
        return count;
    }
    // A free object of a catalogue type (or none), 1 x 1 x 1, at the place
    // with the scale.
    arch::Object* catalogueObject(const std::string& typeName, const V3& position,
                                  const V3& scale = V3(1.0f, 1.0f, 1.0f))
    {
        application().beginCommandGroup("object", false);
        arch::ObjectSnapshot snapshot;
        snapshot.typeName = typeName;
        snapshot.localBox = math::AABB3(V3(-0.5f, -0.5f, 0.0f), V3(0.5f, 0.5f, 1.0f));
        snapshot.transform = math::Transform3(position, math::Quaternion::IDENTITY, scale);
        arch::Object* made = storey().createObject(snapshot);
        application().endCommandGroup();
        frame();
        return made;
    }
    static std::vector<arch::Node*> nodesOf(const arch::NodeList& list)
    {
        std::vector<arch::Node*> nodes;
        list.nodes(nodes);
        return nodes;
    }
};

bool near(const V3& a, const V3& b)
{
    return (a - b).length() < 1e-4f;
}
} // namespace contextualmenuactionstest

using namespace contextualmenuactionstest;

// The new control point lies exactly halfway; each node list along the wall
// (here two stacked lists) gets one node on it; an object standing on the
// wall keeps its place; the selection becomes the segment from the node
// before the new one; the whole is one undo step.
TEST(ContextualMenuActions, AddControlPointSplitsTheWallInItsMiddle)
{
    ActionScene scene;
    Menu& menu = scene.menu();
    // Two lists stacked on the same two control points.
    scene.application().beginCommandGroup("stack", false);
    arch_test::PlanBuilder builder(scene.storey());
    builder.shareControlPoints = true;
    arch_test::PlanBuilder::Line line;
    line.points = {{0.0f, 0.0f}, {3.0f, 1.0f}};
    arch::NodeList* lower = builder.draw(line);
    line.altitude = 2.5f;
    line.height = 2.0f;
    arch::NodeList* upper = builder.draw(line);
    scene.application().endCommandGroup();
    scene.frame();
    arch::Object* window = scene.attach(lower->firstNode(), "eNodeAnchorSideLeft_center", V3(-0.8f, 0.0f, 1.0f));
    const V3 windowPlace = window->transform().position;
    ASSERT_EQ(scene.at(3.0f, 1.0f), upper->firstNode()->nextNode()->controlPoint());
    scene.select({scene.storey().wallBetween(scene.at(0.0f, 0.0f), scene.at(3.0f, 1.0f), 0.0f)});
    ASSERT_TRUE(menu.isAddControlPointEnabled());
    const int stepsBefore = scene.undoSteps();

    menu.addControlPoint();
    scene.frame();

    const arch::ControlPoint* middle = scene.at(1.5f, 0.5f);
    ASSERT_NE(middle, nullptr);
    EXPECT_EQ(middle->planPosition().x, 1.5f);
    EXPECT_EQ(middle->planPosition().y, 0.5f);
    for (const arch::NodeList* list : {lower, upper})
    {
        const std::vector<arch::Node*> nodes = ActionScene::nodesOf(*list);
        ASSERT_EQ(nodes.size(), 3u);
        EXPECT_EQ(nodes[1]->controlPoint(), middle);
    }
    EXPECT_TRUE(near(window->transform().position, windowPlace))
        << window->transform().position.x << ", " << window->transform().position.y;
    EXPECT_EQ(scene.undoSteps(), stepsBefore + 1);
    EXPECT_FALSE(scene.application().hasCommandGroup());

    const core::SelectionModel::Selections& selected = scene.selectionTool().selectionModel().selections();
    ASSERT_EQ(selected.size(), 1u);
    const arch::Node* start = scene.storey().node(selected[0].startNode);
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->controlPoint(), scene.at(0.0f, 0.0f));
    EXPECT_EQ(start->nextNode()->controlPoint(), middle);

    scene.application().undo();
    scene.frame();
    EXPECT_EQ(lower->nodeCount(), 2u);
    EXPECT_EQ(upper->nodeCount(), 2u);
    EXPECT_EQ(scene.at(1.5f, 0.5f), nullptr);
}

// A wall at most 0.8 long is not split: nothing changes, no undo step.
TEST(ContextualMenuActions, AddControlPointNeedsALongEnoughWall)
{
    ActionScene scene;
    Menu& menu = scene.menu();
    arch::NodeList* list = scene.draw({{0.0f, 0.0f}, {0.8f, 0.0f}});
    scene.select({scene.storey().wallBetween(scene.at(0.0f, 0.0f), scene.at(0.8f, 0.0f), 0.0f)});
    const int stepsBefore = scene.undoSteps();
    const size_t controlPoints = scene.storey().controlPoints().size();
    menu.addControlPoint();
    scene.frame();
    EXPECT_EQ(list->nodeCount(), 2u);
    EXPECT_EQ(scene.storey().controlPoints().size(), controlPoints);
    EXPECT_EQ(scene.undoSteps(), stepsBefore);
}

// A wall and two objects selected copy the two objects, in selection order,
// with their height above the current storey at altitude 3; each is
// reported by its catalogue kind. A selection without objects empties the
// buffer; no selection leaves it as it is.
TEST(ContextualMenuActions, CopyObjectFillsTheBuffer)
{
    ActionScene scene;
    Menu& menu = scene.menu();
    scene.inMode(core::eEditionModeState3D);
    // A room whose top is at 3 makes a storey there.
    arch::Room* room = scene.drawRoom({{0.0f, 0.0f}, {6.0f, 0.0f}, {6.0f, 6.0f}, {0.0f, 6.0f}}, 0.0f, 2.75f);
    ASSERT_NEAR(room->getHeight() + room->topSlabThickness(), 3.0f, 1e-5f);
    scene.site().setCurrentStoreyAltitude(3.0f);
    scene.frame();
    ASSERT_FLOAT_EQ(scene.site().currentStoreyAltitude(), 3.0f);

    arch::Wall* wall = scene.storey().wallBetween(scene.at(0.0f, 0.0f), scene.at(6.0f, 0.0f), 0.0f);
    arch::Object* sofa = scene.catalogueObject("sofa_01", V3(2.0f, 3.0f, 3.4f));
    arch::Object* door = scene.catalogueObject("door_01", V3(4.0f, 1.0f, 3.0f));
    const V3 sofaPlace = sofa->transform().position;
    const V3 doorPlace = door->transform().position;
    scene.select({wall, door, sofa});
    ASSERT_GE(scene.menu().hasSelection(), 3);
    scene.listener.heard.clear();

    menu.copyObject();

    const std::vector<arch::ObjectSnapshot> copied = menu.getCopiedObjects();
    ASSERT_EQ(copied.size(), 2u);
    EXPECT_EQ(copied[0].typeName, "door_01");
    EXPECT_EQ(copied[1].typeName, "sofa_01");
    EXPECT_TRUE(near(copied[0].transform.position, doorPlace - V3(0.0f, 0.0f, 3.0f)));
    EXPECT_TRUE(near(copied[1].transform.position, sofaPlace - V3(0.0f, 0.0f, 3.0f)));
    EXPECT_FALSE(copied[0].id.isValid());
    EXPECT_EQ(copied[0].storey, nullptr);
    EXPECT_EQ(menu.getCopiedMaterialNames().size(), 2u);
    EXPECT_EQ(menu.getCopyObjectTypeName(), "door_01");
    EXPECT_TRUE(menu.isCopyObjectReady());
    EXPECT_EQ(scene.listener.count("copyObjectReadyChanged"), 1);
    EXPECT_EQ(scene.linesWith(eLogLevelInfo, "\"Architecture_Copy\""), 1);
    EXPECT_EQ(scene.linesWith(eLogLevelInfo, "\"Object_Copy\""), 1);

    scene.select({});
    menu.copyObject();
    EXPECT_EQ(menu.getCopiedObjects().size(), 2u);
    scene.select({wall});
    menu.copyObject();
    EXPECT_FALSE(menu.isCopyObjectReady());
    EXPECT_EQ(scene.listener.count("copyObjectReadyChanged"), 2);
}

// Each object gets back its catalogue size with its own mirroring, whatever
// the first selected object's is, and a place within the site.
TEST(ContextualMenuActions, ResetDimensionsKeepsEachObjectsMirroring)
{
    ActionScene scene;
    Menu& menu = scene.menu();
    arch::Object* plain = scene.catalogueObject("sofa_01", V3(0.0f, 0.0f, 0.0f), V3(2.0f, 1.5f, 1.0f));
    arch::Object* mirrored = scene.catalogueObject("table_01", V3(5.0f, 0.0f, 0.0f), V3(-2.0f, 1.0f, 3.0f));
    // Asked off the site: the model holds every object inside it, at its
    // border, and the reset keeps it there.
    scene.application().beginCommandGroup("away", false);
    math::Transform3 away = plain->transform();
    away.position = V3(70.0f, -60.0f, 0.0f);
    plain->setTransform(away);
    scene.application().endCommandGroup();
    scene.frame();
    scene.select({plain, mirrored});
    const int stepsBefore = scene.undoSteps();

    menu.resetDimensions();
    scene.frame();

    EXPECT_TRUE(near(plain->transform().position, V3(50.0f, -50.0f, 0.0f)));
    EXPECT_TRUE(near(plain->transform().scale, V3(1.0f, 1.0f, 1.0f)));
    EXPECT_TRUE(near(mirrored->transform().scale, V3(-1.0f, 1.0f, 1.0f)));
    EXPECT_EQ(scene.undoSteps(), stepsBefore + 1);
    EXPECT_EQ(scene.linesWith(eLogLevelInfo, "\"Object_Scale_reset\""), 2);
}

// A wall, a room and an object selected together are reset each by its own
// rule in one undo step; resetting materials on the same selection touches
// only the object's stored materials.
TEST(ContextualMenuActions, ResetsActOnEachKindInOneStep)
{
    ActionScene scene;
    Menu& menu = scene.menu();
    const arch::Architecture& architecture = *scene.site().architecture();
    arch::Room* room = scene.drawRoom({{0.0f, 0.0f}, {4.0f, 0.0f}, {4.0f, 4.0f}, {0.0f, 4.0f}}, 0.0f, 3.2f);
    scene.draw({{10.0f, 0.0f}, {14.0f, 0.0f}});
    arch::Object* chair = scene.catalogueObject("armchair_01", V3(2.0f, 2.0f, 0.0f), V3(1.5f, 1.5f, 1.5f));
    const auto freeWall = [&] { return scene.storey().wallBetween(scene.at(10.0f, 0.0f), scene.at(14.0f, 0.0f), 0.0f); };
    scene.application().beginCommandGroup("shape", false);
    freeWall()->setWallThickness(0.45f);
    chair->setMetaData({{"seat", "leather"}}, true);
    scene.application().endCommandGroup();
    scene.frame();
    ASSERT_NE(architecture.defaultHeight(), 3.2f);
    ASSERT_NE(architecture.defaultWallThickness(), 0.45f);

    scene.select({freeWall(), room, chair});
    const int stepsBefore = scene.undoSteps();
    menu.resetDimensions();
    scene.frame();
    EXPECT_NEAR(freeWall()->getThickness(), architecture.defaultWallThickness(), 1e-5f);
    EXPECT_NEAR(room->getHeight(), architecture.defaultHeight(), 1e-5f);
    EXPECT_TRUE(near(chair->transform().scale, V3(1.0f, 1.0f, 1.0f)));
    EXPECT_EQ(chair->metaData().at("seat"), "leather");
    EXPECT_EQ(scene.undoSteps(), stepsBefore + 1);

    scene.application().undo();
    scene.frame();
    EXPECT_NEAR(freeWall()->getThickness(), 0.45f, 1e-5f);
    EXPECT_NEAR(room->getHeight(), 3.2f, 1e-5f);
    EXPECT_TRUE(near(chair->transform().scale, V3(1.5f, 1.5f, 1.5f)));

    scene.select({freeWall(), room, chair});
    menu.resetMaterials();
    scene.frame();
    EXPECT_EQ(chair->metaData().at("seat"), "");
    EXPECT_NEAR(freeWall()->getThickness(), 0.45f, 1e-5f);
    EXPECT_NEAR(room->getHeight(), 3.2f, 1e-5f);
    EXPECT_TRUE(near(chair->transform().scale, V3(1.5f, 1.5f, 1.5f)));
    EXPECT_EQ(scene.undoSteps(), stepsBefore + 1);
    EXPECT_EQ(scene.linesWith(eLogLevelInfo, "\"Object_Material_reset\""), 1);
}

// Delete destroys the selection and deselect empties it, each only while no
// other tool records an edit.
TEST(ContextualMenuActions, DeleteAndDeselectWaitForOtherTools)
{
    ActionScene scene;
    Menu& menu = scene.menu();
    arch::Object* chair = scene.object(V2(0.0f, 0.0f), V3(1.0f, 1.0f, 1.0f));
    scene.select({chair});

    scene.application().beginCommandGroup("another tool", false);
    menu.deleteSelection();
    menu.removeSelection();
    scene.application().endCommandGroup();
    scene.frame();
    EXPECT_EQ(scene.storey().objects().size(), 1u);
    EXPECT_EQ(menu.hasSelection(), 1);

    menu.removeSelection();
    scene.frame();
    EXPECT_EQ(menu.hasSelection(), 0);
    EXPECT_EQ(scene.storey().objects().size(), 1u);

    scene.select({chair});
    menu.deleteSelection();
    scene.frame();
    EXPECT_TRUE(scene.storey().objects().empty());
    EXPECT_EQ(menu.hasSelection(), 0);
}

// A room is renamed only while its name editor is open, and the edit is one
// undo step however many times the name is written.
TEST(ContextualMenuActions, RenameIsOneStep)
{
    ActionScene scene;
    Menu& menu = scene.menu();
    arch::Room* room = scene.drawRoom({{0.0f, 0.0f}, {4.0f, 0.0f}, {4.0f, 4.0f}, {0.0f, 4.0f}});
    scene.select({room});
    const std::string before = room->name();

    menu.rename("Ignored");
    EXPECT_EQ(room->name(), before);

    const int stepsBefore = scene.undoSteps();
    menu.beginNameModification();
    menu.rename("K");
    menu.rename("Kit");
    menu.rename("Kitchen");
    menu.endNameModification();
    scene.frame();
    EXPECT_EQ(room->name(), "Kitchen");
    EXPECT_EQ(menu.name(), "Kitchen");
    EXPECT_EQ(scene.undoSteps(), stepsBefore + 1);
    scene.application().undo();
    scene.frame();
    EXPECT_EQ(room->name(), before);
}
