/*
 * Drives an architecture site through a started application and checks its levels, current storey,
 * environment entities, saved messages, undo steps and entity lookup. The levels are not set
 * directly: walls are drawn, moved or destroyed inside command groups, and the tests read the
 * levels that the altitudes of the node lists produce. An assigned altitude ends on one of those
 * levels, and the index, the level description and the scene query follow from it. Repaints and
 * logged messages are counted to show that a step did no more than it should. Each test builds its
 * own fixture, so none relies on what another left.
 */
#include "SiteFixture.h"

#include "Architecture/Environment.h"
#include "Architecture/Object.h"
#include "Architecture/SceneQuery.h"
#include "Architecture/Wall.h"
#include "Architecture/architecture.pb.h"
#include "Core/CommandGroupController.h"
#include "Core/DatabaseManager/DatabaseManager.h"
#include "Core/Entities/GroundEntity.h"
#include "Core/Entities/ObjectEntity.h"
#include "Core/Entities/RoomEntity.h"
#include "Core/Entities/StoreyNode.h"
#include "Core/Entities/WallEntity.h"
#include "Core/Entities/RulerEntity.h"
#include "Core/Settings/Settings.h"
#include "Core/core.pb.h"
#include "FakeStoreyNodeFactory.h"
#include "Platform/Logger.h"
#include "Utilities/UndoStack.h"

#include <google/protobuf/text_format.h>

#include <algorithm>
#include <map>

using core::ArchitectureSite;
using sitetest::SiteFixture;

namespace
{
// A site with walls standing at 0, 2.5 and 5: the levels 0, 2.5 and 5.
struct ThreeLevels : SiteFixture
{
    // The base fixture and the site reference are ready before this body runs, so walls can be
    // drawn at once. A new site already has a level at 0, so the walls at 0 add none: three draws
    // give three levels, not four.
    ThreeLevels()
    {
        ground = drawWalls(site, 0.0f);
        middle = drawWalls(site, 2.5f);
        top = drawWalls(site, 5.0f);
    }

    // The site belongs to the manager, so this reference is good only until the manager is
    // cleared.
    ArchitectureSite& site = *manager.createArchitectureSite();
    arch::NodeList* ground = nullptr;
    arch::NodeList* middle = nullptr;
    arch::NodeList* top = nullptr;
};
} // namespace

TEST(ArchitectureSite, NewSiteHangsItsNodesAndHoldsOneStoreyAndTheDefaultEnvironment)
{
    SiteFixture fixture;
    ArchitectureSite& site = *fixture.manager.createArchitectureSite();
    EXPECT_EQ(SiteFixture::tree(*fixture.manager.rootNode()),
              (std::vector<std::string>{"ArchitectureRootNode", "  ArchitectureNode", "    ()"}));
    EXPECT_EQ(site.sceneNode()->getName(), "ArchitectureNode");
    // The unnamed third line of the tree is this node, so its place has to be checked by pointer
    // and not by name.
    EXPECT_EQ(site.environmentNode()->parent.value(), site.sceneNode());

    arch::Architecture& model = *site.architecture();
    EXPECT_EQ(model.version(), 9);
    ASSERT_NE(model.currentStorey(), nullptr);
    // A storey without node lists still yields one level at 0, as the altitudes below show, so
    // index 0 is valid even on an empty site.
    EXPECT_TRUE(model.currentStorey()->nodeLists().empty());
    ASSERT_NE(model.environment(), nullptr);
    EXPECT_EQ(model.environment()->getId(), arch::Id(1));
    EXPECT_EQ(SiteFixture::levelAltitudes(site), std::vector<float>{0.0f});
    EXPECT_EQ(site.currentStoreyAltitude(), 0.0f);
}

TEST(ArchitectureSite, EachEnvironmentGetsItsOwnGroundUnderTheEnvironmentNode)
{
    SiteFixture fixture;
    ArchitectureSite& site = *fixture.manager.createArchitectureSite();
    core::GroundEntity* first = site.groundEntity();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->sceneNode.value(), site.environmentNode());
    EXPECT_EQ(first->site(), &site);

    // A new environment brings new entities but keeps the same environment node. The tree
    // afterwards is therefore the same three lines, with no second unnamed node.
    site.architecture()->createDefaultEnvironment();
    core::GroundEntity* second = site.groundEntity();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->sceneNode.value(), site.environmentNode());
    EXPECT_EQ(SiteFixture::tree(*fixture.manager.rootNode()),
              (std::vector<std::string>{"ArchitectureRootNode", "  ArchitectureNode", "    ()"}));
}

TEST(ArchitectureSite, EachEnvironmentGetsItsGroundAndRulerUnderTheEnvironmentNode)
{
    SiteFixture fixture;
    ArchitectureSite& site = *fixture.manager.createArchitectureSite();
    core::RulerEntity* first = site.rulerEntity();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->site(), &site);
    // The comparison is ordered: the ground comes before the ruler on the node.
    const std::vector<engine3D::MovableObject*> expected{site.groundEntity(), first};
    EXPECT_EQ(site.environmentNode()->movableObjects.value(), expected);
    // A frame hangs the ruler's label nodes under the environment node.
    site.setEditionModeState(0.016f);
    EXPECT_EQ(site.environmentNode()->children.value().size(), 4u);

    site.architecture()->createDefaultEnvironment();
    core::RulerEntity* second = site.rulerEntity();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->sceneNode.value(), site.environmentNode());
    // Exactly the new pair hangs on the node. A ground or ruler left over from the first
    // environment would make this list longer than two.
    EXPECT_EQ(site.environmentNode()->movableObjects.value(),
              (std::vector<engine3D::MovableObject*>{site.groundEntity(), second}));
    // The label nodes of the first ruler went with it, and the second has had no frame yet, so
    // there are no children.
    EXPECT_TRUE(site.environmentNode()->children.value().empty());
}

TEST(ArchitectureSite, AssignedAltitudeSnapsToALevel)
{
    ThreeLevels fixture;
    ArchitectureSite& site = fixture.site;
    ASSERT_EQ(SiteFixture::levelAltitudes(site), (std::vector<float>{0.0f, 2.5f, 5.0f}));
    // A level within 0.001 of the assigned value wins, otherwise the highest level below it. So
    // 2.4991 is 0.0009 short of 2.5 and still gives 2.5, where the level below would be 0. The
    // value 2.502 is 0.002 away and reaches 2.5 by the second rule. The value 4.0 lies nearer to 5
    // than to 2.5 but gives 2.5, because the snap goes down and not to the nearest.
    const struct
    {
        float assigned;
        float level;
        int index;
    } cases[] = {
        {2.5004f, 2.5f, 1}, // within a millimetre
        {2.4991f, 2.5f, 1},
        {5.0f, 5.0f, 2},
        {4.0f, 2.5f, 1},   // no level there, no remembered list: the level below
        {2.502f, 2.5f, 1}, // just past the millimetre
        {7.0f, 5.0f, 2},
        {-1.0f, 0.0f, 0},  // nothing below: the first level
        {0.0008f, 0.0f, 0},
    };
    // The cases share one site, so each starts from the level the one before it left. The result
    // must depend on the assigned value alone.
    for (const auto& c : cases)
    {
        site.setCurrentStoreyAltitude(c.assigned);
        EXPECT_EQ(site.currentStoreyAltitude(), c.level) << c.assigned;
        EXPECT_EQ(site.currentStoreyIndex(), c.index) << c.assigned;
        EXPECT_EQ(site.currentStoreyDesc(), site.architecture()->storeyDescs()[size_t(c.index)]) << c.assigned;
    }

    // The index selects; an index outside the levels changes nothing.
    site.setCurrentStoreyIndex(1);
    EXPECT_EQ(site.currentStoreyAltitude(), 2.5f);
    // With three levels the valid indices are 0 to 2, so 3 is the first one past the end.
    for (int outside : {-1, 3, 100})
    {
        site.setCurrentStoreyIndex(outside);
        EXPECT_EQ(site.currentStoreyAltitude(), 2.5f) << outside;
    }
}

TEST(ArchitectureSite, StepsUpAndDownWithinTheLevels)
{
    ThreeLevels fixture;
    ArchitectureSite& site = fixture.site;
    // Two of the six steps start at an end and stay there: up from index 2 and down from index 0.
    // The other four move by one level.
    const struct
    {
        int from;
        bool up;
        float to;
    } cases[] = {
        {0, true, 2.5f}, {1, true, 5.0f}, {2, true, 5.0f},   // the top stays
        {2, false, 2.5f}, {1, false, 0.0f}, {0, false, 0.0f}, // the bottom stays
    };
    for (const auto& c : cases)
    {
        site.setCurrentStoreyIndex(c.from);
        ASSERT_EQ(site.currentStoreyIndex(), c.from);
        // Counted after the index is set, because selecting the starting level can request a
        // repaint of its own.
        const int repaints = fixture.countJournal("app:repaint");
        if (c.up)
            site.goToUpperStorey();
        else
            site.goToLowerStorey();
        EXPECT_EQ(site.currentStoreyAltitude(), c.to) << c.from << (c.up ? " up" : " down");
        // The index equals the start only for the two steps at the ends, so the repaint check is
        // skipped for steps that moved.
        if (site.currentStoreyIndex() == c.from)
        {
            EXPECT_EQ(fixture.countJournal("app:repaint"), repaints) << "a step at the end changes nothing";
        }
    }
}

TEST(ArchitectureSite, FollowsTheNodeListsOfAMovedLevel)
{
    ThreeLevels fixture;
    ArchitectureSite& site = fixture.site;
    site.setCurrentStoreyIndex(1);
    ASSERT_EQ(site.currentStoreyAltitude(), 2.5f);

    // The lists that stood at 2.5 now stand at 2.7: the level they make is
    // the current one.
    fixture.moveList(*fixture.middle, 2.7f);
    ASSERT_EQ(SiteFixture::levelAltitudes(site), (std::vector<float>{0.0f, 2.7f, 5.0f}));
    EXPECT_FLOAT_EQ(site.currentStoreyAltitude(), 2.7f);
    EXPECT_EQ(site.currentStoreyIndex(), 1);

    // A level still within a millimetre of the altitude keeps it, even when
    // some of its lists left.
    arch::NodeList* second = fixture.drawWalls(site, 2.7f, 10.0f);
    ASSERT_EQ(site.currentStoreyIndex(), 1);
    // The middle list stays at 2.7 and holds the level there, while the moved list makes a further
    // level at 4.
    fixture.moveList(*second, 4.0f);
    EXPECT_FLOAT_EQ(site.currentStoreyAltitude(), 2.7f);

    // When the level's lists are gone without a trace, the altitude falls to
    // the level below.
    fixture.application.beginCommandGroup("ArchitectureSiteTest::destroy", false);
    site.architecture()->currentStorey()->destroyNodeList(fixture.middle);
    fixture.application.endCommandGroup();
    // The level at 4 is nearer to 2.7 than 0 is, by 1.3 against 2.7, yet the altitude falls to 0
    // because only levels below count.
    ASSERT_EQ(SiteFixture::levelAltitudes(site), (std::vector<float>{0.0f, 4.0f, 5.0f}));
    EXPECT_EQ(site.currentStoreyAltitude(), 0.0f);
}

TEST(ArchitectureSite, TwoLevelsWithinAMillimetreGiveTheFirst)
{
    SiteFixture fixture;
    proto::core::ArchitectureSite saved;
    {
        ArchitectureSite& site = *fixture.manager.createArchitectureSite();
        // The two lines stand 1.2 millimetres apart, just too far to share a level. With the level
        // at 0 that makes three.
        fixture.drawWalls(site, 1.0f);
        fixture.drawWalls(site, 1.0012f, 10.0f);
        ASSERT_EQ(SiteFixture::levelAltitudes(site).size(), 3u);
        site.save(saved);
    }
    // A saved level keeps its own altitude where a level still stands within
    // a millimetre of it: 1.0005 stays beside 1.0.
    ASSERT_EQ(saved.architecture().storeydescs_size(), 3);
    // Index 2 is the level of the list at 1.0012. The new altitude is 0.7 millimetres from that
    // list, so loading keeps it, and 0.5 millimetres from the level at 1.0, so both levels can now
    // match one assigned value.
    saved.mutable_architecture()->mutable_storeydescs(2)->set_altitude(1.0005f);

    ArchitectureSite& site = *fixture.manager.createArchitectureSite();
    site.load(saved, 9);
    ASSERT_EQ(SiteFixture::levelAltitudes(site), (std::vector<float>{0.0f, 1.0f, 1.0005f}));
    // The value 1.0003 is nearer to 1.0005 than to 1.0, and 1.0005 is an exact hit on the second
    // level. Both still give index 1: the first match in level order wins, not the closest.
    for (float assigned : {1.0003f, 1.0005f, 1.0f})
    {
        site.setCurrentStoreyAltitude(assigned);
        EXPECT_EQ(site.currentStoreyIndex(), 1) << assigned;
        EXPECT_EQ(site.currentStoreyDesc()->mAltitude, 1.0f) << assigned;
        EXPECT_EQ(site.currentStoreyAltitude(), 1.0f) << assigned;
    }
}

TEST(ArchitectureSite, IndexAndLevelOfAnAltitudeAtNoLevelAreTheFirst)
{
    // While an assignment is told (the repaint it requests), the altitude is
    // the assigned one, not yet snapped to a level.
    ThreeLevels fixture;
    ArchitectureSite& site = fixture.site;
    std::vector<std::pair<int, float>> seen;
    // Reads the site from inside the repaint callback, the one moment at which the altitude is
    // assigned but not yet snapped.
    struct Reader : core::ApplicationListener
    {
        void onRepaintRequested(int) override
        {
            seen->emplace_back(site->currentStoreyIndex(), site->currentStoreyDesc()->mAltitude);
        }
        ArchitectureSite* site;
        std::vector<std::pair<int, float>>* seen;
    } reader;
    // The pointers have no initial value, so both must be set before the listener is added and can
    // be called.
    reader.site = &site;
    reader.seen = &seen;
    fixture.application.addListener(&reader);
    site.setCurrentStoreyAltitude(4.0f);
    EXPECT_EQ(site.currentStoreyAltitude(), 2.5f);
    // The reader is destroyed before the fixture, so it has to be taken off the application while
    // it still exists.
    fixture.application.removeListener(&reader);
    // The assignment of 4, then the snap to 2.5.
    EXPECT_EQ(seen, (std::vector<std::pair<int, float>>{{0, 0.0f}, {1, 2.5f}}));
}

TEST(ArchitectureSite, SelectingAPlainLevelMakesItANamedStoreyWithOneRepaint)
{
    ThreeLevels fixture;
    ArchitectureSite& site = fixture.site;
    const std::vector<arch::Architecture::StoreyDesc*>& levels = site.architecture()->storeyDescs();
    // Both upper levels start with status 0, so the status and name found later come from the
    // selection and not from drawing the walls.
    ASSERT_EQ(levels[1]->mStatus, 0);
    ASSERT_EQ(levels[2]->mStatus, 0);

    const int before = fixture.countJournal("app:repaint");
    site.setCurrentStoreyIndex(1);
    EXPECT_EQ(site.currentStoreyAltitude(), 2.5f);
    // The index leads straight to an existing level, so there is no second repaint for a snap, and
    // turning the level into a named storey must not request one either.
    EXPECT_EQ(fixture.countJournal("app:repaint"), before + 1);
    // The list is asked for again after the selection, so the checks read the levels as the model
    // holds them now.
    const std::vector<arch::Architecture::StoreyDesc*>& now = site.architecture()->storeyDescs();
    EXPECT_EQ(now[0]->mStatus, 2);
    EXPECT_EQ(now[1]->mStatus, 1);
    EXPECT_EQ(now[1]->mName, "STOREY_FLOOR 1");
    EXPECT_EQ(now[2]->mStatus, 0) << "only the selected level";
}

TEST(ArchitectureSite, StoreyAltitudeOutsideTheLevelsIsZeroWithOneError)
{
    ThreeLevels fixture;
    ArchitectureSite& site = fixture.site;
    // Level 0 really stands at 0, the same value an invalid index returns. A caller cannot tell
    // the two apart by the result; only the logged error shows the difference.
    EXPECT_EQ(site.storeyAltitude(0), 0.0f);
    EXPECT_EQ(site.storeyAltitude(2), 5.0f);
    const struct
    {
        int index;
        const char* error;
    } cases[] = {
        {3, "ArchitectureSite::storeyAltitude: no level 3 of 3"},
        {-1, "ArchitectureSite::storeyAltitude: no level -1 of 3"},
    };
    // The message carries the index and the number of levels, so each case has a text of its own
    // and a count of 1 means one error for that call.
    for (const auto& c : cases)
    {
        EXPECT_EQ(site.storeyAltitude(c.index), 0.0f) << c.index;
        EXPECT_EQ(fixture.started.environment.countLogged(eLogLevelError, c.error), 1) << c.index;
    }
}

TEST(ArchitectureSite, MetricSettingReachesTheModelAtTheNextFrame)
{
    SiteFixture fixture;
    ArchitectureSite& site = *fixture.manager.createArchitectureSite();
    core::Settings& settings = *fixture.application.settings();
    arch::Architecture& model = *site.architecture();
    ASSERT_TRUE(settings.getInMeters());
    // One frame first brings the model in line with the setting, so that the loop starts from a
    // known state.
    fixture.manager.setEditionModeState(0.016f);
    ASSERT_TRUE(model.inMeters());

    // Each value differs from the one before it, starting from true. That is why the model must
    // still hold the opposite value until the next frame.
    for (bool inMeters : {false, true, false})
    {
        settings.setInMeters(inMeters);
        EXPECT_EQ(model.inMeters(), !inMeters) << "not before the frame";
        fixture.manager.setEditionModeState(0.016f);
        EXPECT_EQ(model.inMeters(), inMeters);
        EXPECT_EQ(site.inMeters2(), inMeters);
    }
}

TEST(ArchitectureSite, DestructionLeavesTheUndoStackAsItWas)
{
    SiteFixture fixture;
    core::Application& application = fixture.application;
    utilities::UndoStack& stack = application.commandGroupController().undoStack();
    const std::string warning = "A previous command group was not ended";

    // Walls drawn in two steps: the teardown of the site adds none.
    ArchitectureSite* site = fixture.manager.createArchitectureSite();
    fixture.drawWalls(*site, 0.0f);
    fixture.drawWalls(*site, 2.5f);
    // Each call of drawWalls is one command group and so one undo step. The index counts from 0,
    // so after two steps it is 1.
    ASSERT_EQ(stack.count(), 2);
    // There must be walls to tear down, or an unchanged stack would prove nothing.
    ASSERT_FALSE(site->architecture()->currentStorey()->walls().empty());
    // Clearing destroys the site, so the pointer must not be used again until it is given a new
    // site below.
    fixture.manager.clear();
    EXPECT_EQ(stack.count(), 2);
    EXPECT_EQ(stack.index(), 1);
    EXPECT_FALSE(application.hasCommandGroup());
    EXPECT_TRUE(application.isUndoable());
    EXPECT_EQ(fixture.started.environment.countLogged(eLogLevelWarning, warning), 0);

    // A group the caller left open is ended first, with its warning, and
    // stays the caller's one step.
    site = fixture.manager.createArchitectureSite();
    // This group is not ended by the test: clearing the manager has to do it.
    application.beginCommandGroup("ArchitectureSiteTest::open", false);
    // The builder is used directly because drawWalls would begin and end a group of its own inside
    // the open one.
    arch_test::PlanBuilder(*site->architecture()->currentStorey()).draw({{{0.0f, 0.0f}, {3.0f, 0.0f}}});
    fixture.manager.clear();
    EXPECT_EQ(fixture.started.environment.countLogged(eLogLevelWarning, warning), 1);
    EXPECT_FALSE(application.hasCommandGroup());
    // Two steps from the first site and the one the caller left open. Neither creating the second
    // site nor tearing it down adds a step.
    EXPECT_EQ(stack.count(), 3);
    EXPECT_EQ(stack.index(), 2);
}

TEST(ArchitectureSite, ModelAsksTheApplicationsCatalogueAndTheSite)
{
    SiteFixture fixture;
    core::Application& application = fixture.application;
    application.loadDatabase();
    ASSERT_NE(application.databaseManager(), nullptr);

    // The catalogue's oracle: its own table. An object with a rule other
    // than the default that stands on the floor without a wall.
    const std::map<std::string, int> table = apptest::constraintTypesOfTable("/resources.obb/Database/objects.csv");
    std::string type;
    // Takes the first match in the order of the map's keys, so the choice is the same on each run
    // for the same table.
    for (const auto& [id, constraint] : table)
        if (constraint == arch::ConstraintTypeWallSideOriented || constraint == arch::ConstraintTypeCarpet ||
            constraint == arch::ConstraintTypeFlyingAllowed)
        {
            type = id;
            break;
        }
    ASSERT_FALSE(type.empty()) << "the sample catalogue should hold a floor object with another attachment rule";

    ArchitectureSite& site = *fixture.manager.createArchitectureSite();
    arch_test::FakeStoreyNodeFactory factory(math::AABB3(math::Vector3<float>(0, 0, 0), math::Vector3<float>(1, 1, 0)));
    site.architecture()->setStoreyNodeFactory(&factory);
    proto::core::ArchitectureSite message;
    // Saving a fresh site gives a complete message with one storey. The object is then merged into
    // that storey, so only the object has to be written by hand.
    site.save(message);
    google::protobuf::TextFormat::Parser parser;
    // Lets the parser accept the text although it may leave required fields unset.
    parser.AllowPartialMessage(true);
    ASSERT_TRUE(parser.MergeFromString(
        "objects { super { super { id { value: 50 } } } type_name: \"" + type +
            "\" meta_data {} transform { position { x: 1 y: 1 z: 0 } orientation { x: 0 y: 0 z: 0 w: 1 } "
            "scale { x: 1 y: 1 z: 1 } } }",
        message.mutable_architecture()->mutable_storeys(0)));

    // The same message is loaded twice. In the second round the object must find its type in the
    // rebuilt catalogue, which the model has to pick up without being told by the test.
    for (int round = 0; round < 2; ++round)
    {
        // The second time on a catalogue built anew.
        if (round == 1)
            application.loadDatabase();
        EXPECT_EQ(site.architecture()->catalogue(), application.databaseManager()) << round;
        site.load(message, 9);
        const arch::Object* object = site.architecture()->currentStorey()->object(arch::Id(50));
        ASSERT_NE(object, nullptr) << round;
        // The expected value comes straight from the table file, not from the catalogue under
        // test.
        EXPECT_EQ(int(object->constraintType()), table.at(type)) << round;
    }
    // The factory is a local object and is destroyed before the fixture, so the model must let go
    // of it first.
    site.architecture()->setStoreyNodeFactory(nullptr);

    // The scene query answers the application's mode and the site's level.
    fixture.drawWalls(site, 2.5f);
    site.setCurrentStoreyIndex(1);
    const arch::SceneQuery& query = *site.architecture()->sceneQuery();
    // One query object is kept through the changes of mode and level, so it has to answer the
    // present state and not the one it was made in.
    for (core::EEditionModeState mode : {core::eEditionModeState3D, core::eEditionModeState2D})
    {
        application.setEditionModeState(mode);
        EXPECT_EQ(query.editionMode(), int(mode));
    }
    EXPECT_EQ(query.currentStoreyAltitude(), 2.5f);
    site.setCurrentStoreyIndex(0);
    EXPECT_EQ(query.currentStoreyAltitude(), 0.0f);

    // The engine's teardown deletes the catalogue: the model lets go of it.
    fixture.started.shutdown();
    EXPECT_EQ(site.architecture()->catalogue(), nullptr);
}

TEST(ArchitectureSite, LoadedSiteWithoutAStoreyGetsAnEmptyOne)
{
    SiteFixture fixture;
    ArchitectureSite& site = *fixture.manager.createArchitectureSite();
    proto::core::ArchitectureSite message;
    // Calling the mutable accessor makes the architecture present but empty: no storeys and no
    // environment.
    message.mutable_architecture();
    site.load(message, 9);
    ASSERT_NE(site.architecture()->currentStorey(), nullptr);
    EXPECT_EQ(SiteFixture::tree(*fixture.manager.rootNode()),
              (std::vector<std::string>{"ArchitectureRootNode", "  ArchitectureNode", "    ()"}));
    proto::core::ArchitectureSite saved;
    site.save(saved);
    // The storey made on loading is a full part of the model, so it is written on the next save.
    EXPECT_EQ(saved.architecture().storeys_size(), 1);
}

// Wall entities are made lazily: the element accessor makes them before it
// answers, the typed one does not. The collections append to what the caller
// holds and append nothing without a current storey node.
TEST(ArchitectureSite, EntityAccessorsAnswerTheKindAskedForAndMakeWallEntitiesFirst)
{
    SiteFixture fixture;
    ArchitectureSite& site = *fixture.manager.createArchitectureSite();
    arch::NodeList* list = fixture.drawWalls(site, 0.0f);
    ASSERT_NE(list, nullptr);
    arch::Storey& storey = *site.architecture()->currentStorey();
    // The list is copied, so the expected order of the walls stays fixed for the whole test.
    const std::vector<arch::Wall*> walls = storey.walls();
    ASSERT_EQ(walls.size(), 2u);

    EXPECT_EQ(site.getElementEntity(nullptr), nullptr);
    EXPECT_EQ(site.toWallEntity(nullptr), nullptr);
    EXPECT_EQ(site.getNodeEntity(nullptr), nullptr);
    EXPECT_EQ(site.getNodeListEntity(nullptr), nullptr);
    EXPECT_EQ(site.getPlanEntity(nullptr), nullptr);

    core::ElementEntity* entity = site.getElementEntity(walls[0]);
    ASSERT_NE(entity, nullptr);
    EXPECT_EQ(site.toWallEntity(walls[0]), entity->asWallEntity());
    // The typed accessor makes nothing itself, so an entity for the second wall shows that asking
    // for the first one made both.
    EXPECT_NE(site.toWallEntity(walls[1]), nullptr) << "every wall of the node is made at once";
    // A node list or a node has no entity of its own on this node.
    EXPECT_EQ(site.toWallEntity(list), nullptr);
    EXPECT_EQ(site.getNodeListEntity(list), nullptr);
    EXPECT_EQ(site.getNodeEntity(list->firstNode()), nullptr);

    core::WallEntity* const sentinel = nullptr;
    // The null entry put in first shows that the collection appends: it must still be at the
    // front, followed by the two walls in storey order.
    std::vector<core::WallEntity*> wallEntities{sentinel};
    site.currentStoreyWallEntities(wallEntities);
    EXPECT_EQ(wallEntities, (std::vector<core::WallEntity*>{sentinel, site.toWallEntity(walls[0]),
                                                           site.toWallEntity(walls[1])}));
    std::vector<core::ElementEntity*> all;
    site.currentStoreyEntities(all);
    EXPECT_EQ(all, site.currentStoreyNode()->entities());
    // Making the entities on several calls must not leave a wall with two of them, hence exactly
    // one each.
    for (const arch::Wall* wall : walls)
        EXPECT_EQ(std::count(all.begin(), all.end(), site.getElementEntity(wall)), 1);
    std::vector<core::ObjectEntity*> objects;
    site.currentStoreyObjectEntities(objects);
    EXPECT_TRUE(objects.empty());

    core::StoreyNode* current = site.currentStoreyNode();
    site.setCurrentStoreyNode(nullptr);
    std::vector<core::ElementEntity*> none;
    std::vector<core::RoomEntity*> rooms;
    // The collections only append, so the three entries from before must be removed or the check
    // for empty would fail.
    wallEntities.clear();
    site.currentStoreyEntities(none);
    site.currentStoreyRoomEntities(rooms);
    site.currentStoreyWallEntities(wallEntities);
    EXPECT_TRUE(none.empty());
    EXPECT_TRUE(rooms.empty());
    EXPECT_TRUE(wallEntities.empty());
    EXPECT_EQ(site.getElementEntity(walls[0]), entity) << "an existing entity is answered without a current node";
    // Puts the node back so that the site is torn down with its current storey node in place.
    site.setCurrentStoreyNode(current);
}

// The wall collection asked first, before any accessor made the entities of
// the walls just drawn: it makes them itself and answers every wall, in the
// storey's order of its walls.
TEST(ArchitectureSite, WallEntitiesAskedFirstAreMadeForEveryWall)
{
    SiteFixture fixture;
    ArchitectureSite& site = *fixture.manager.createArchitectureSite();
    ASSERT_NE(fixture.drawWalls(site, 0.0f), nullptr);
    const std::vector<arch::Wall*> walls = site.architecture()->currentStorey()->walls();
    ASSERT_EQ(walls.size(), 2u);

    std::vector<core::WallEntity*> wallEntities;
    site.currentStoreyWallEntities(wallEntities);
    // Stops the test on a wrong size, since the loop reads the entities by the index of the wall.
    ASSERT_EQ(wallEntities.size(), 2u);
    for (size_t index = 0; index < walls.size(); ++index)
    {
        EXPECT_NE(wallEntities[index], nullptr) << index;
        // The typed lookup does not make entities, so calling it here cannot hide one that the
        // collection failed to make.
        EXPECT_EQ(wallEntities[index], site.toWallEntity(walls[index])) << index;
    }
}
