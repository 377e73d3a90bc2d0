/*
 * Drives the architecture model through whole editing sessions: drawing, moving, deleting, closing
 * free walls into a room, hanging a window, undoing, saving and loading. The edits run in command
 * groups of a session, so that each can be undone as one step. Saved projects go through bytes in
 * a file and are loaded into a fresh session, whose state is then compared with that of the first
 * one. Ids are either fixed numbers or recorded early and looked up later, so the order in which
 * elements are created matters.
 */
#include "Architecture/Architecture.h"
#include "Architecture/ControlPoint.h"
#include "Architecture/Environment.h"
#include "Architecture/Node.h"
#include "Architecture/NodeAnchor.h"
#include "Architecture/NodeList.h"
#include "Architecture/Room.h"
#include "Architecture/RoomSnapshot.h"
#include "Architecture/Storey.h"
#include "Architecture/StoreyDesc.h"
#include "Architecture/StoreyListener.h"
#include "Architecture/Wall.h"
#include "Architecture/architecture.pb.h"
#include "ArchitectureHost.h"
#include "FakeAutoRoomContext.h"
#include "FakeCatalogue.h"
#include "FakeMergeService.h"
#include "FakeStoreyNodeFactory.h"
#include "LogCapture.h"
#include "PersistenceHelpers.h"
#include "PlatformTestSupport.h"

#include "Architecture/ConstraintSurface.h"
#include "Architecture/NodeSnapshot.h"
#include "Architecture/Object.h"
#include "Architecture/ObjectSnapshot.h"
#include "Core/AutoRoomCreation/AutoRoomCreation.h"
#include "Core/CommandGroupController.h"
#include "Math/PolygonBooleans.h"
#include "Platform/FileHelper.h"
#include "Utilities/UndoStack.h"

#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>
#include <google/protobuf/util/field_comparator.h>
#include <google/protobuf/util/message_differencer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <unistd.h>
#include <utility>
#include <vector>

namespace
{
// An architecture driven the way the editing tools drive it: every edit in
// a group of its own.
struct Session
{
    // Has to come first: the host refers to the architecture and the controller to the host, and
    // members are destroyed in the reverse order.
    arch::Architecture architecture{9};
    core_test::ArchitectureHost host{architecture};
    core::CommandGroupController controller{&host};

    template <typename Edit>
    void inGroup(const char* label, Edit edit)
    {
        // An ASSERT that fails inside the edit only returns from the lambda, so the group is still
        // closed. Tests therefore check again, after the call, whatever the edit should have
        // produced.
        controller.beginCommandGroup(label, false);
        edit();
        controller.endCommandGroup();
    }
};

// Counts the chunks told created and destroyed, by chunk (chunks carry no
// id of their own), and keeps every notice about an element in order.
class WallJournal : public arch::StoreyListener
{
public:
    // Only this notice stores true. That tells an element's final notice apart from wallDestroyed
    // or roomDestroyed about the same element, which store false.
    void elementDestroyed(arch::Element* element) override { notices.emplace_back(element, true); }
    void wallCreated(arch::Wall* wall) override
    {
        // A missing key starts at zero, so a chunk told once reads 1 and one told twice reads 2.
        ++created[wall];
        notices.emplace_back(wall, false);
    }
    void wallDestroyed(arch::Wall* wall) override
    {
        ++destroyed[wall];
        notices.emplace_back(wall, false);
    }
    void roomCreated(arch::Room* room) override { notices.emplace_back(room, false); }
    void roomDestroyed(arch::Room* room) override { notices.emplace_back(room, false); }
    // Called before a step so that the counts and notices belong to that step alone; the drawing
    // would otherwise be mixed in with what follows it.
    void clear()
    {
        created.clear();
        destroyed.clear();
        notices.clear();
    }

    // Keyed by address, which serves only as an identity: a destroyed chunk can still be looked up
    // here, but the pointer must not be followed.
    std::map<const arch::Wall*, int> created;
    std::map<const arch::Wall*, int> destroyed;
    // The element and whether the notice was elementDestroyed.
    std::vector<std::pair<const arch::Element*, bool>> notices;
};

// Node ids of the closed list from the node with the given id on.
std::vector<uint32_t> cycleFrom(const arch::NodeList& list, uint32_t first)
{
    std::vector<uint32_t> ids;
    const arch::Node* start = list.firstNode();
    // Takes at most nodeCount steps, so an id that is not in the ring cannot keep the search going
    // for ever. On a closed list the walk is then back at the first node and the ids are listed
    // from there.
    for (size_t i = 0; start && start->getId() != arch::Id(first) && i < list.nodeCount(); ++i)
        start = start->nextNode();
    const arch::Node* node = start;
    // The test comes after the body because node equals start at the beginning as well as at the
    // end of the round. The size bound stops a chain that never leads back to start: with four
    // nodes it ends after five ids, which no longer match the expected four.
    do
    {
        // Reached when the list is open or empty; the ids gathered so far are returned.
        if (!node)
            break;
        ids.push_back(node->getId().value());
        node = node->nextNode();
    } while (node != start && ids.size() <= list.nodeCount());
    return ids;
}

float area(const math::Ring2<float>& ring)
{
    // The sign is kept, so expecting a positive area also pins the direction of the ring. The
    // corners in these tests are given counter-clockwise.
    return math::signedArea(ring);
}

// The bytes written to a file of a fresh folder and read back.
std::string throughFile(const std::string& bytes, const std::string& name)
{
    // The process id keeps test programs that run at the same time out of each other's folders.
    // Nothing here creates the folder, so writing the file is relied on to do it.
    const std::string folder = testing::TempDir() + name + "-" + std::to_string(::getpid());
    const std::string path = folder + "/project.bin";
    EXPECT_TRUE(platform::FileHelper::writeBytes(path, bytes));
    std::string read;
    EXPECT_TRUE(platform::FileHelper::readFile(path, read));
    // The file goes first, because rmdir removes only an empty folder.
    std::remove(path.c_str());
    ::rmdir(folder.c_str());
    return read;
}

// Ids follow the order of creation: 1 for the environment, then a node and its control point for
// each corner (2 and 3 up to 8 and 9), 10 for the list and 11 for the room. The later stages look
// elements up by these numbers, so creating something more, or in another order, changes what they
// must expect.
TEST(ArchitectureEndToEnd, DrawEditDeleteSaveLoad)
{
    Session session;
    arch::Architecture& architecture = session.architecture;
    arch::Storey* storey = architecture.createStorey();
    ASSERT_NE(nullptr, storey);
    WallJournal walls;
    storey->addListener(&walls);
    ASSERT_NE(nullptr, architecture.createDefaultEnvironment());
    EXPECT_EQ(arch::Id(1), architecture.environment()->getId());

    // Draw a 4 x 3 room.
    arch::NodeList* list = nullptr;
    session.inGroup("draw room", [&]() {
        std::vector<arch::Node*> nodes;
        for (const math::Vector2<float>& point : {math::Vector2<float>(0, 0), math::Vector2<float>(4, 0),
                                                  math::Vector2<float>(4, 3), math::Vector2<float>(0, 3)})
            nodes.push_back(storey->createNodeAt(point, util::Flags<arch::ENodeFlag>(1)));
        list = storey->createNodeList();
        for (arch::Node* node : nodes)
        {
            list->appendNode(node);
            for (arch::ENodeAnchor anchor : {arch::eNodeAnchorPrev, arch::eNodeAnchorNext})
            {
                // An anchor's thickness covers both sides of the axis: 0.2 puts 0.1 on each, as
                // the areas checked below show.
                node->anchor(anchor)->setHeight(2.5f);
                node->anchor(anchor)->setThickness(0.2f);
            }
        }
        list->close();
        // The room is tied to its contour by id, so the list must exist before the room is made.
        arch::RoomSnapshot snapshot;
        snapshot.contourId = list->getId();
        ASSERT_NE(nullptr, storey->createRoom(snapshot));
    });
    ASSERT_NE(nullptr, list);
    EXPECT_EQ(arch::Id(10), list->getId());
    for (uint32_t id : {2u, 4u, 6u, 8u})
        EXPECT_NE(nullptr, storey->node(arch::Id(id))) << id;
    for (uint32_t id : {3u, 5u, 7u, 9u})
        EXPECT_NE(nullptr, storey->controlPoint(arch::Id(id))) << id;
    ASSERT_EQ(1u, storey->rooms().size());
    EXPECT_EQ(arch::Id(11), storey->rooms()[0]->getId());
    // Three chunks for each of the four sides.
    EXPECT_EQ(12u, storey->walls().size());
    // The axes enclose 4 x 3 = 12. With 0.1 of wall on either side of them, the floor is 3.8 x 2.8
    // = 10.64 and the outer outline 4.2 x 3.2 = 13.44.
    EXPECT_NEAR(12.0f, area(list->polygon()), 1e-4f);
    EXPECT_NEAR(10.64f, area(list->floorPolygon()), 1e-4f);
    EXPECT_NEAR(13.44f, area(list->externalPolygon()), 1e-4f);
    EXPECT_NEAR(10.64f, storey->indoorAreaSize(), 1e-4f);
    EXPECT_NEAR(13.44f, storey->outdoorAreaSize(), 1e-4f);
    EXPECT_EQ(1, session.controller.undoStack().count());
    // One storey was created, yet there are two levels: its own at 0 and the one above it. The
    // upper level lies at the wall height of 2.5 plus 0.25 of slab, which gives 2.75.
    ASSERT_EQ(2u, architecture.storeyDescs().size());
    EXPECT_FLOAT_EQ(0.0f, architecture.storeyDescs()[0]->mAltitude);
    EXPECT_FLOAT_EQ(2.75f, architecture.storeyDescs()[1]->mAltitude);
    // The name and the two flags are kept as values, because the room itself is destroyed further
    // down and has to come back with them.
    const std::string roomName = storey->rooms()[0]->name();
    const bool ceilingVisible = storey->rooms()[0]->isCeilingVisible();
    const bool terrain = storey->rooms()[0]->isTerrain();

    // Move a corner, undo, redo and undo again.
    arch::ControlPoint* corner = storey->controlPoint(arch::Id(5));
    ASSERT_NE(nullptr, corner);
    walls.clear();
    // Control point 5 is the corner at (4, 0). Moving it to (5, 0) makes a trapezium with parallel
    // sides of 5 and 4 and a height of 3, so the area is 4.5 x 3 = 13.5.
    session.inGroup("move corner", [&]() { corner->setPosition(math::Vector2<float>(5, 0)); });
    EXPECT_NEAR(13.5f, area(list->polygon()), 1e-4f);
    EXPECT_EQ(12u, storey->walls().size());
    // Moving a corner reshapes the chunks that are there. None is destroyed and made again, so
    // pointers to them outlive the move.
    EXPECT_TRUE(walls.created.empty());
    EXPECT_TRUE(walls.destroyed.empty());
    session.controller.undo();
    EXPECT_NEAR(12.0f, area(list->polygon()), 1e-4f);
    session.controller.redo();
    EXPECT_NEAR(13.5f, area(list->polygon()), 1e-4f);
    session.controller.undo();
    EXPECT_EQ(12u, storey->walls().size());
    // Taken after the last undo, so it describes the 4 x 3 room. Keys are kept because the chunks
    // compared later are other objects, for which pointers would be useless.
    const std::set<arch_test::WallKey> drawn = arch_test::wallKeys(*storey);

    // Delete the list with its room, then undo.
    const std::vector<arch::Wall*> chunks = storey->walls();
    // The storey's list is empty after the delete, so the copy above is what the notices are
    // checked against. Its pointers serve only as map and set keys from here on.
    walls.clear();
    // The room is not deleted by name: destroying its contour takes the room, the nodes, the
    // control points and the chunks with it.
    session.inGroup("delete", [&]() { storey->destroyNodeList(list); });
    EXPECT_TRUE(storey->walls().empty());
    EXPECT_EQ(12u, walls.destroyed.size());
    for (const arch::Wall* chunk : chunks)
        EXPECT_EQ(1, walls.destroyed[chunk]);
    // Every id but the environment's 1 is free again.
    for (uint32_t id = 2; id <= 11; ++id)
        EXPECT_FALSE(architecture.isIdUsed(arch::Id(id))) << id;
    // Once told destroyed, an element is told nothing more.
    std::map<const arch::Element*, size_t> lastNotice;
    std::set<const arch::Element*> toldDestroyed;
    for (size_t i = 0; i < walls.notices.size(); ++i)
    {
        // A later notice overwrites the index of an earlier one, so at the end the map holds the
        // position of each element's last notice.
        lastNotice[walls.notices[i].first] = i;
        if (walls.notices[i].second)
        {
            // The insertion fails when the element is in the set already, which would mean that
            // elementDestroyed was told twice for it.
            EXPECT_TRUE(toldDestroyed.insert(walls.notices[i].first).second) << i;
        }
    }
    // If the last notice is not elementDestroyed, something was still said about the element after
    // its end.
    for (const auto& notice : lastNotice)
        EXPECT_TRUE(walls.notices[notice.second].second) << notice.second;
    for (const arch::Wall* chunk : chunks)
        EXPECT_EQ(1u, toldDestroyed.count(chunk));
    // The chunks, and the nodes, control points, list and room of ids 2 to 11.
    EXPECT_EQ(22u, toldDestroyed.size());
    session.controller.undo();
    ASSERT_EQ(1u, storey->rooms().size());
    EXPECT_EQ(arch::Id(11), storey->rooms()[0]->getId());
    // Undo has to bring the elements back under their old ids, since the list, the room and the
    // control points are tied together by them.
    for (uint32_t id = 1; id <= 11; ++id)
        EXPECT_TRUE(architecture.isIdUsed(arch::Id(id))) << id;
    EXPECT_EQ(drawn, arch_test::wallKeys(*storey));
    // Looked up by id, because the list that the earlier pointer named was destroyed by the
    // delete.
    ASSERT_NE(nullptr, storey->nodeList(arch::Id(10)));
    EXPECT_TRUE(storey->nodeList(arch::Id(10))->closed());
    // The ring can be stored from any of its nodes, so it is read from node 2 on to compare the
    // order alone.
    EXPECT_EQ((std::vector<uint32_t>{2, 4, 6, 8}), cycleFrom(*storey->nodeList(arch::Id(10)), 2));
    EXPECT_EQ(roomName, storey->rooms()[0]->name());
    EXPECT_EQ(ceilingVisible, storey->rooms()[0]->isCeilingVisible());
    EXPECT_EQ(terrain, storey->rooms()[0]->isTerrain());

    // Save, load into a fresh session, save again: the same bytes.
    proto::arch::Architecture built;
    architecture.save(built);
    // Protobuf does not promise the same bytes for equal messages in general, so both saves go
    // through the same helper before they are compared.
    const std::string first = arch_test::deterministicBytes(built);
    const std::string read = throughFile(first, "end-to-end");
    EXPECT_EQ(first, read);
    proto::arch::Architecture saved;
    // The partial form also accepts a message in which required fields are missing, so the fields
    // that matter are checked one by one below.
    ASSERT_TRUE(saved.ParsePartialFromString(read));
    ASSERT_EQ(1, saved.storeys_size());
    const proto::arch::Storey& savedStorey = saved.storeys(0);
    EXPECT_EQ(4, savedStorey.nodes_size());
    ASSERT_EQ(1, savedStorey.node_lists_size());
    EXPECT_TRUE(savedStorey.node_lists(0).closed());
    EXPECT_TRUE(savedStorey.node_lists(0).has_altitude());
    EXPECT_FLOAT_EQ(0.0f, savedStorey.node_lists(0).altitude());
    ASSERT_EQ(4, savedStorey.control_points_size());
    // Each corner was drawn with a node of its own and the list was closed without repeating one,
    // so no control point is shared.
    for (const proto::arch::ControlPoint& point : savedStorey.control_points())
        EXPECT_EQ(1, point.node_ids_size());
    ASSERT_EQ(1, savedStorey.rooms_size());
    EXPECT_EQ(10, savedStorey.rooms(0).meta_data().custom_data_size());
    // Chunks are derived: nothing of them is written.
    EXPECT_EQ(0, savedStorey.unknown_fields().field_count());
    EXPECT_EQ(0, savedStorey.objects_size());
    EXPECT_FLOAT_EQ(0.0f, savedStorey.deprecated_altitude());
    // The defaults belong to the architecture: the room's walls of 2.5 leave the default height at
    // 2.7.
    EXPECT_FLOAT_EQ(2.7f, saved.default_height());
    EXPECT_FLOAT_EQ(0.2f, saved.default_wall_thickness());
    ASSERT_EQ(1, saved.environment().meta_data().custom_data_size());
    EXPECT_EQ("material", saved.environment().meta_data().custom_data(0).key());
    // Presence is tested apart from the value, as an unset string also reads as empty. The key
    // must be written even while no material is chosen.
    EXPECT_TRUE(saved.environment().meta_data().custom_data(0).has_value_string());
    EXPECT_EQ("", saved.environment().meta_data().custom_data(0).value_string());
    EXPECT_EQ(2, saved.storeydescs_size());

    proto::arch::Architecture parsed;
    ASSERT_TRUE(parsed.ParsePartialFromString(first));
    Session loaded;
    // The target is a new session, so nothing left over from the drawing can make the comparison
    // succeed.
    loaded.architecture.load(parsed, 9);
    ASSERT_NE(nullptr, loaded.architecture.currentStorey());
    // The file holds no chunks, so equal keys mean that loading derived the same ones from the
    // nodes and lists.
    EXPECT_EQ(drawn, arch_test::wallKeys(*loaded.architecture.currentStorey()));
    EXPECT_EQ(nullptr, loaded.architecture.currentCommandGroup());
    // Loading is not an edit: no group is open afterwards and there is nothing to undo.
    EXPECT_EQ(0, loaded.controller.undoStack().count());
    EXPECT_FALSE(loaded.controller.isUndoable());
    // Numbering goes on after the highest id in the file, 11, so new elements cannot clash with
    // loaded ones. Taking an id here does not show in the bytes saved next.
    EXPECT_EQ(arch::Id(12), loaded.architecture.newId());
    proto::arch::Architecture again;
    loaded.architecture.save(again);
    EXPECT_EQ(first, arch_test::deterministicBytes(again));
    // The journal is declared after the session and so is destroyed before it. It has to be taken
    // off the storey while both still exist.
    storey->removeListener(&walls);
}
// The application's parts the model and the room creation ask for, on one
// architecture driven like the editing tools drive it: objects get the box
// of their catalogue entry, the catalogue gives a window the wall rule, the
// merge solver is recorded, rooms are named by the fake context.
struct FurnishedSession
{
    FurnishedSession()
    {
        // The boxes and the wall rule are filled in before the architecture is given the fakes, so
        // they are in place for the first object created.
        factory.objectBoxes = {{"window", windowBox()}};
        catalogue.types = {{"window", arch::ConstraintTypeWall}};
        session.architecture.setStoreyNodeFactory(&factory);
        session.architecture.setCatalogue(&catalogue);
        session.architecture.setMergeService(&merge);
    }
    ~FurnishedSession()
    {
        // The storey is cleared while the fakes are still attached, and only then are they
        // detached. They are declared after the session and die before it, so without the resets
        // the architecture would be left pointing at destroyed objects.
        session.architecture.clearCurrentStorey();
        session.architecture.setMergeService(nullptr);
        session.architecture.setCatalogue(nullptr);
        session.architecture.setStoreyNodeFactory(nullptr);
    }
    // A copied architecture would keep pointing at the fakes of the object it was copied from.
    FurnishedSession(const FurnishedSession&) = delete;
    FurnishedSession& operator=(const FurnishedSession&) = delete;

    static math::AABB3 windowBox()
    {
        // The box is 1.0 wide, 0.2 deep and 1.2 high, with its origin at the middle of the lower
        // edge. A window at height 1.0 therefore reaches from 1.0 to 2.2.
        return math::AABB3(math::Vector3<float>(-0.5f, -0.1f, 0.0f), math::Vector3<float>(0.5f, 0.1f, 1.2f));
    }
    // Loads the message as the application opens a project.
    arch::Storey* load(const std::string& bytes)
    {
        proto::arch::Architecture message;
        // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a
        // value.
        EXPECT_TRUE(message.ParsePartialFromString(bytes));
        session.architecture.load(message, 9);
        // Loading makes a storey of its own, so the context is pointed at that one. The result can
        // be null, and callers check it.
        context.storey = session.architecture.currentStorey();
        return context.storey;
    }

    // Comes before the fakes because the merge service is constructed with the session's
    // architecture.
    Session session;
    arch_test::FakeStoreyNodeFactory factory{math::AABB3()};
    arch_test::FakeCatalogue catalogue;
    arch_test::FakeMergeService merge{session.architecture};
    core_test::FakeAutoRoomContext context;
};

std::string savedBytes(const arch::Architecture& architecture)
{
    proto::arch::Architecture message;
    architecture.save(message);
    return arch_test::deterministicBytes(message);
}

// Field by field, floats within 1e-5; with anyOrder, the entries of every
// list in any order.
testing::AssertionResult sameProject(const std::string& expected, const std::string& actual, bool anyOrder = false)
{
    proto::arch::Architecture a;
    proto::arch::Architecture b;
    if (!a.ParsePartialFromString(expected) || !b.ParsePartialFromString(actual))
        return testing::AssertionFailure() << "unreadable bytes";
    // Declared before the differencer, which keeps only a pointer to it.
    google::protobuf::util::DefaultFieldComparator comparator;
    comparator.set_float_comparison(google::protobuf::util::DefaultFieldComparator::APPROXIMATE);
    // With a fraction of zero only the absolute margin counts: 2.7 and 2.700005 are equal, 2.7 and
    // 2.7001 are not.
    comparator.SetDefaultFractionAndMargin(0.0, 1e-5);
    google::protobuf::util::MessageDifferencer differencer;
    differencer.set_field_comparator(&comparator);
    if (anyOrder)
        differencer.set_repeated_field_comparison(google::protobuf::util::MessageDifferencer::AS_SET);
    std::string report;
    // Must be set up before Compare, which fills the report as it goes.
    differencer.ReportDifferencesToString(&report);
    if (differencer.Compare(a, b))
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << report;
}

const std::vector<math::Vector2<float>> kSquareCorners{{0, 0}, {4, 0}, {4, 4}, {0, 4}};

// Four free two-node lists around the square, each starting on the control
// point where the one before ends, every side 0.1 thick and 2.7 high.
std::vector<arch::NodeList*> drawFreeSquare(arch::Storey& storey)
{
    // List i runs from corner i to corner i + 1: along y = 0 first, then x = 4, then y = 4, and
    // last from (0, 4) back to (0, 0). The caller relies on this order when it picks a wall by its
    // index.
    std::vector<arch::NodeList*> lists;
    arch::Id firstStart;
    arch::Id previousEnd;
    for (size_t i = 0; i < kSquareCorners.size(); ++i)
    {
        arch::NodeList* list = storey.createNodeList();
        for (size_t end = 0; end < 2; ++end)
        {
            arch::NodeSnapshot snapshot;
            snapshot.position = kSquareCorners[(i + end) % kSquareCorners.size()];
            // The very first node leaves the id unset and gets a new control point. Later lists
            // start on the previous end, and the end of the last list takes the first start. Eight
            // nodes thus share four control points, which is what makes the walls meet.
            if (end == 0)
                snapshot.controlPointId = previousEnd;
            else if (i + 1 == kSquareCorners.size())
                snapshot.controlPointId = firstStart;
            // createNode leaves the id of the node's control point in the snapshot, where it is
            // read below to chain the next list on.
            arch::Node* node = storey.createNode(snapshot);
            for (arch::ENodeAnchor anchor : {arch::eNodeAnchorPrev, arch::eNodeAnchorNext})
            {
                node->anchor(anchor)->setHeight(2.7f);
                node->anchor(anchor)->setThickness(0.2f);
            }
            list->appendNode(node);
            if (i == 0 && end == 0)
                firstStart = snapshot.controlPointId;
            previousEnd = snapshot.controlPointId;
        }
        lists.push_back(list);
    }
    return lists;
}

std::vector<arch::Id> controlPointIdsOf(const arch::NodeList& list)
{
    std::vector<arch::Node*> nodes;
    list.nodes(nodes);
    std::vector<arch::Id> ids;
    for (const arch::Node* node : nodes)
        ids.push_back(node->controlPoint()->getId());
    return ids;
}

// The ids of every element of the storey but the chunks.
std::set<uint32_t> elementIds(const arch::Storey& storey)
{
    // Chunks have no id and are left out. The set can be compared across undo, redo and loading,
    // where the elements are other objects with the same ids.
    std::set<uint32_t> ids;
    for (const arch::NodeList* list : storey.nodeLists())
    {
        ids.insert(list->getId().value());
        std::vector<arch::Node*> nodes;
        list->nodes(nodes);
        for (const arch::Node* node : nodes)
            ids.insert(node->getId().value());
    }
    for (const auto& entry : storey.controlPoints())
        ids.insert(entry.first.value());
    for (const arch::Room* room : storey.rooms())
        ids.insert(room->getId().value());
    for (const arch::Object* object : storey.objects())
        ids.insert(object->getId().value());
    return ids;
}

bool lies(const arch::Wall& wall, float y)
{
    // Both ends must be on the line. The wall along x = 4 has one end at (4, 0) but is not taken
    // for a wall along y = 0.
    return std::fabs(wall.getControlPoint(0)->position().y - y) < 1e-4f &&
           std::fabs(wall.getControlPoint(1)->position().y - y) < 1e-4f;
}

// The chunks joining the two control points of the chunk, by altitude.
std::vector<arch::Wall*> stackOf(arch::Storey& storey, const arch::Wall& chunk)
{
    // The given chunk is in the result too. In a closed room a side yields three: the lower slab,
    // the wall and the upper slab, lowest first.
    std::vector<arch::Wall*> stack;
    for (arch::Wall* wall : storey.walls())
        if (wall->hasControlPoint(chunk.getControlPoint(0), chunk.getControlPoint(1)))
            stack.push_back(wall);
    std::sort(stack.begin(), stack.end(),
              [](const arch::Wall* a, const arch::Wall* b) { return a->getAltitude() < b->getAltitude(); });
    return stack;
}

// The normal chunk along y = 0.
arch::Wall* southWall(arch::Storey& storey)
{
    // In a closed room the slabs of that side run along y = 0 as well, so they have to be skipped.
    // The result is null when there is no such wall.
    for (arch::Wall* wall : storey.walls())
        if (lies(*wall, 0.0f) && !wall->isSlab())
            return wall;
    return nullptr;
}

std::string text(const math::Vector2<float>& p)
{
    char buffer[64];
    // Rounding to four decimals lets points with small float errors be compared as equal strings.
    std::snprintf(buffer, sizeof(buffer), "(%.4f,%.4f)", static_cast<double>(p.x), static_cast<double>(p.y));
    return buffer;
}

// The ring holds the points, in some order and either way round.
testing::AssertionResult holdsPoints(const math::Ring2<float>& ring, const std::vector<math::Vector2<float>>& points)
{
    // Multisets ignore the starting point and the direction of the ring, but still notice a point
    // that occurs twice.
    std::multiset<std::string> a;
    std::multiset<std::string> b;
    for (const math::Vector2<float>& p : ring)
        a.insert(text(p));
    for (const math::Vector2<float>& p : points)
        b.insert(text(p));
    if (a == b)
        return testing::AssertionSuccess();
    std::string found;
    for (const std::string& p : a)
        found += p;
    return testing::AssertionFailure() << "outline " << found;
}

// "-0.25 0.25 slab", one line per chunk of each pair of control points.
std::multiset<std::string> chunkBands(arch::Storey& storey)
{
    // Sides of equal height give equal lines, so a set would shrink the square's twelve chunks to
    // three entries.
    std::multiset<std::string> bands;
    for (const arch::Wall* wall : storey.walls())
    {
        char buffer[64];
        std::snprintf(buffer, sizeof(buffer), "%.3f %.3f %s", static_cast<double>(wall->getAltitude()),
                      static_cast<double>(wall->getHeight()), wall->isSlab() ? "slab" : "normal");
        bands.insert(buffer);
    }
    return bands;
}

std::vector<float> levels(const arch::Architecture& architecture)
{
    std::vector<float> altitudes;
    for (const arch::Architecture::StoreyDesc* level : architecture.storeyDescs())
        altitudes.push_back(level->mAltitude);
    return altitudes;
}

int analyticsLines(const testing_support::LogCapture& log)
{
    // Matches the logged text of the event, so a changed name or an added parameter would be
    // counted as zero.
    return log.count(eLogLevelInfo, "analyticsLogEvent eventId=\"Create_new_room_from_free_walls\" parameters=[]");
}

// The figures of the room and its storey, its surfaces and the window.
void expectRoomFigures(arch::Storey& storey, const char* when)
{
    SCOPED_TRACE(when);
    // A failure here returns from this helper only, and the calling test goes on.
    ASSERT_EQ(1u, storey.rooms().size());
    const arch::Room& room = *storey.rooms()[0];
    // Adds up the outer rings whichever way they run; the axes enclose 4 x 4 = 16.
    float geometry = 0.0f;
    for (const math::Polygon2& polygon : room.getGeometry())
        geometry += std::fabs(math::signedArea(polygon.outer));
    EXPECT_NEAR(16.0f, geometry, 1e-3f);
    // 0.1 of wall on each side of the axes leaves 3.8 x 3.8 = 14.44 indoors and gives 4.2 x 4.2 =
    // 17.64 outdoors. The storey's sums are the same, as it has a single room.
    EXPECT_NEAR(14.44f, room.getIndoorAreaSize(), 1e-3f);
    EXPECT_NEAR(17.64f, room.getOutdoorAreaSize(), 1e-3f);
    // The figures without booleans are equal to the plain one even after the window is hung: an
    // opening in a wall takes nothing from the floor or the ceiling.
    EXPECT_NEAR(14.44f, room.getIndoorAreaExcludingBooleansSize(), 1e-3f);
    EXPECT_NEAR(14.44f, room.getIndoorCeilingAreaExcludingBooleansSize(), 1e-3f);
    for (const math::Vector2<float>& centre : {room.getContourCentroid(), room.getGravityCenter()})
    {
        EXPECT_NEAR(2.0f, centre.x, 1e-3f);
        EXPECT_NEAR(2.0f, centre.y, 1e-3f);
    }
    EXPECT_NEAR(2.7f, room.getCeilingConstraintSurface().center.z, 1e-3f);
    EXPECT_NEAR(-2.7f, room.getCeilingConstraintSurface().plane.d, 1e-3f);
    // The wall height of 2.7 plus the 0.25 of the upper slab.
    EXPECT_NEAR(2.95f, room.getTopSlabTopConstraintSurface().center.z, 1e-3f);
    EXPECT_NEAR(14.44f, storey.indoorAreaSize(), 1e-3f);
    EXPECT_NEAR(17.64f, storey.outdoorAreaSize(), 1e-3f);
}

// Each stage works on the result of the one before: walls, room, window, figures, files. The ids
// and records noted on the way are what the loaded projects are measured against.
TEST(ArchitectureEndToEnd, AutoRoomWindowSaveLoad)
{
    // Starts capturing before anything is drawn, so that the event written when the room is closed
    // can be counted.
    testing_support::LogCapture log;
    testsupport::TestPlatform platform;
    FurnishedSession furnished;
    Session& session = furnished.session;
    arch::Architecture& architecture = session.architecture;
    arch::Storey* storey = architecture.createStorey();
    ASSERT_NE(nullptr, storey);
    ASSERT_NE(nullptr, architecture.createDefaultEnvironment());
    // The call that creates the rooms takes no storey, so the context is given one before the
    // walls are closed.
    furnished.context.storey = storey;

    // 1. Four free walls around the square.
    std::vector<arch::NodeList*> lists;
    session.inGroup("draw", [&]() { lists = drawFreeSquare(*storey); });
    ASSERT_EQ(4u, lists.size());
    EXPECT_EQ(4u, storey->controlPoints().size());
    // One chunk for each side: free walls have no slabs until a room is made.
    ASSERT_EQ(4u, storey->walls().size());
    for (const arch::Wall* wall : storey->walls())
        EXPECT_TRUE(wall->isFree());
    const arch::Wall* freeSouth = southWall(*storey);
    ASSERT_NE(nullptr, freeSouth);
    // At a shared control point the two walls are cut along the diagonal, from (-0.1, -0.1) to
    // (0.1, 0.1) at the origin. The halves on either side of the axis measure 0.41 and 0.39,
    // together the 0.8 checked next.
    EXPECT_TRUE(holdsPoints(freeSouth->getGeometry().outer,
                            {{0, 0}, {-0.1f, -0.1f}, {4.1f, -0.1f}, {4, 0}, {3.9f, 0.1f}, {0.1f, 0.1f}}));
    EXPECT_NEAR(0.8f, std::fabs(math::signedArea(freeSouth->getGeometry().outer)), 1e-4f);
    const std::string drawn = savedBytes(architecture);

    // 2. The tracer closes the ring with the last wall's control points.
    session.inGroup("close", [&]() {
        // The last list holds only the control points (0, 4) and (0, 0). The tracer has to find
        // the rest of the ring through the walls that meet there.
        AutoRoomCreation::createRoomsFromControlPoints(controlPointIdsOf(*lists[3]), true, "", "", false, true);
    });
    ASSERT_EQ(1u, storey->rooms().size());
    arch::Room* room = storey->rooms()[0];
    EXPECT_EQ("Room 01", room->name());
    // One closed list stands in place of the four open ones, while the four control points stay.
    ASSERT_EQ(1u, storey->nodeLists().size());
    arch::NodeList* contour = room->contour();
    ASSERT_EQ(contour, storey->nodeLists()[0]);
    EXPECT_TRUE(contour->closed());
    ASSERT_EQ(4u, contour->nodeCount());
    std::vector<arch::Node*> corners;
    contour->nodes(corners);
    for (const arch::Node* node : corners)
        EXPECT_EQ(util::Flags<arch::ENodeFlag>(1), node->flags());
    EXPECT_EQ(4u, storey->controlPoints().size());
    ASSERT_EQ(12u, storey->walls().size());
    std::multiset<std::string> expectedBands;
    // Each side adds a slab from -0.25 to 0, the wall from 0 to 2.7 and a slab from 2.7 to 2.95.
    // The strings must have the three decimals that chunkBands prints.
    for (int side = 0; side < 4; ++side)
        expectedBands.insert({"-0.250 0.250 slab", "0.000 2.700 normal", "2.700 0.250 slab"});
    EXPECT_EQ(expectedBands, chunkBands(*storey));
    for (const arch::Wall* wall : storey->walls())
        if (!wall->isSlab())
        {
            // The room lies on one side of each wall only, so a wall has a room but not two, and
            // no longer counts as free.
            EXPECT_TRUE(wall->hasRoom());
            EXPECT_FALSE(wall->hasTwoRooms());
            EXPECT_FALSE(wall->isFree());
        }
    ASSERT_EQ(2u, levels(architecture).size());
    EXPECT_NEAR(0.0f, levels(architecture)[0], 1e-4f);
    // The level above moves up to the top of the upper slab: 2.7 + 0.25 = 2.95.
    EXPECT_NEAR(2.95f, levels(architecture)[1], 1e-4f);
    EXPECT_EQ(1, analyticsLines(log));
    // Noted before the undo, so that redo can be held to bringing back the same ids.
    const std::set<uint32_t> closedIds = elementIds(*storey);
    const arch::Id roomId = room->getId();
    // Undo brings back every element as it was drawn; the elements it
    // re-creates come last in the storey's order, and so in the file.
    session.controller.undo();
    EXPECT_TRUE(sameProject(drawn, savedBytes(architecture), true));
    session.controller.redo();
    EXPECT_EQ(closedIds, elementIds(*storey));
    ASSERT_NE(nullptr, storey->room(roomId));
    // Undo destroyed the room and its contour. Both pointers must be fetched again by id before
    // they are used further.
    room = storey->room(roomId);
    contour = room->contour();

    // 3. A window on the wall along y = 0, hung where it stands.
    arch::Object* window = nullptr;
    session.inGroup("window", [&]() {
        arch::ObjectSnapshot snapshot;
        snapshot.typeName = "window";
        snapshot.constraintType = arch::ConstraintTypeWall;
        snapshot.localBox = FurnishedSession::windowBox();
        snapshot.transform.position = math::Vector3<float>(2, 0, 1.0f);
        window = storey->createObject(snapshot);
        ASSERT_NE(nullptr, window);
        // The window's present transform is handed in as the place to constrain, so hanging it
        // should leave it where it is. The position checks below allow 0.002.
        const math::Transform3 place = window->transform();
        math::Transform3 placed;
        std::vector<arch::ConstraintSurface> contacts;
        std::vector<arch::ObjectConstraint2> records;
        window->computeConstraints2ForTransform(placed, place, place, arch::ConstraintSurface(), {}, 0.6f, false, false,
                                                true, false, place.position, false, true, false, contacts, records);
        // The call above only computes the records; storing them is what ties the window to the
        // wall.
        window->setConstraints2(records);
    });
    ASSERT_NE(nullptr, window);
    const arch::Id windowId = window->getId();
    ASSERT_EQ(1u, window->constraints2().size());
    ASSERT_NE(nullptr, window->constraints2()[0].element);
    // The record names a node and not a chunk. Chunks have no id and are not saved, so only a node
    // can be found again after loading.
    EXPECT_NE(nullptr, window->constraints2()[0].element->asNode());
    EXPECT_NE(std::string::npos, window->constraints2()[0].surfaceId.find("_center"));
    EXPECT_NEAR(2.0f, window->transform().position.x, 0.002f);
    EXPECT_NEAR(0.0f, window->transform().position.y, 0.002f);
    EXPECT_NEAR(1.0f, window->transform().position.z, 0.002f);
    arch::Wall* south = southWall(*storey);
    ASSERT_NE(nullptr, south);
    EXPECT_EQ(south, window->getAttachedWall());
    // The window is expected as an opening in all three chunks of its side, the slabs included,
    // and in none of the other nine. Counting also rules out a double entry.
    const std::vector<arch::Wall*> southStack = stackOf(*storey, *south);
    ASSERT_EQ(3u, southStack.size());
    for (arch::Wall* wall : storey->walls())
    {
        const bool inStack = std::find(southStack.begin(), southStack.end(), wall) != southStack.end();
        const std::vector<arch::Object*>& openings = wall->getBooleanObjects();
        EXPECT_EQ(inStack ? 1 : 0, std::count(openings.begin(), openings.end(), window)) << wall->getDebugName();
    }
    session.inGroup("raise", [&]() {
        math::Transform3 higher = window->transform();
        // At 2.0 the window would reach up to 3.2, past the wall's top at 2.7. It is held at 2.7 -
        // 1.2 = 1.5.
        higher.position.z = 2.0f;
        window->setTransformWithConstraints(higher);
    });
    EXPECT_NEAR(1.5f, window->transform().position.z, 0.002f);
    // Raising had a group of its own, so the undo takes back the height and leaves the window
    // hanging.
    session.controller.undo();
    EXPECT_NEAR(1.0f, window->transform().position.z, 0.002f);
    const std::vector<arch::ObjectConstraint2> windowRecords = window->constraints2();
    const math::Transform3 windowPlace = window->transform();

    // 4. The figures.
    expectRoomFigures(*storey, "drawn");

    // 5. Save, load into fresh architectures, save again: the same project.
    const std::string first = throughFile(savedBytes(architecture), "auto-room");
    // The first round loads the project as drawn, the second loads what the first one saved. Both
    // results are compared with the project as drawn, so small changes that add up from round to
    // round would show.
    std::string previous = first;
    for (const char* round : {"first load", "second load"})
    {
        SCOPED_TRACE(round);
        FurnishedSession reopened;
        arch::Storey* loaded = reopened.load(previous);
        ASSERT_NE(nullptr, loaded);
        // The ids were noted before the window was made, hence one more.
        EXPECT_EQ(closedIds.size() + 1, elementIds(*loaded).size());
        std::set<uint32_t> expectedIds = closedIds;
        expectedIds.insert(windowId.value());
        EXPECT_EQ(expectedIds, elementIds(*loaded));
        EXPECT_EQ(12u, loaded->walls().size());
        EXPECT_EQ(expectedBands, chunkBands(*loaded));
        const arch::Room* again = loaded->room(roomId);
        ASSERT_NE(nullptr, again);
        EXPECT_EQ(room->name(), again->name());
        EXPECT_EQ(room->isTerrain(), again->isTerrain());
        EXPECT_EQ(room->isCeilingVisible(), again->isCeilingVisible());
        EXPECT_EQ(room->floorMaterial(), again->floorMaterial());
        EXPECT_EQ(room->ceilingMaterial(), again->ceilingMaterial());
        EXPECT_FLOAT_EQ(room->topSlabThickness(), again->topSlabThickness());
        EXPECT_FLOAT_EQ(room->bottomSlabThickness(), again->bottomSlabThickness());
        EXPECT_FLOAT_EQ(room->floorThickness(), again->floorThickness());
        std::vector<arch::Node*> loadedCorners;
        again->contour()->nodes(loadedCorners);
        ASSERT_EQ(4u, loadedCorners.size());
        for (const arch::Node* node : loadedCorners)
        {
            EXPECT_EQ(util::Flags<arch::ENodeFlag>(1), node->flags());
            for (arch::ENodeAnchor anchor : {arch::eNodeAnchorPrev, arch::eNodeAnchorNext})
                for (arch::ENodeAnchorSide side : {arch::eNodeAnchorSideLeft, arch::eNodeAnchorSideRight})
                {
                    // The 0.2 set on each anchor while drawing, read as 0.1 for each side.
                    EXPECT_FLOAT_EQ(0.1f, node->anchorSide(anchor, side)->thickness());
                    EXPECT_FLOAT_EQ(2.7f, node->anchorSide(anchor, side)->height());
                }
        }
        expectRoomFigures(*loaded, round);
        arch::Object* loadedWindow = loaded->object(windowId);
        ASSERT_NE(nullptr, loadedWindow);
        ASSERT_EQ(windowRecords.size(), loadedWindow->constraints2().size());
        // The elements belong to different architectures, so their ids are compared and not the
        // pointers.
        EXPECT_EQ(windowRecords[0].element->getId(), loadedWindow->constraints2()[0].element->getId());
        EXPECT_EQ(windowRecords[0].surfaceId, loadedWindow->constraints2()[0].surfaceId);
        const math::Transform3& loadedPlace = loadedWindow->transform();
        const math::Transform3& loadedRelative = loadedWindow->constraints2()[0].transform;
        for (int axis = 0; axis < 3; ++axis)
        {
            EXPECT_NEAR(windowPlace.position[axis], loadedPlace.position[axis], 1e-5f) << axis;
            EXPECT_NEAR(windowPlace.scale[axis], loadedPlace.scale[axis], 1e-5f) << axis;
            EXPECT_NEAR(windowRecords[0].transform.position[axis], loadedRelative.position[axis], 1e-5f) << axis;
        }
        // A quaternion and its negative stand for the same rotation, so the absolute value of the
        // product has to be near 1.
        EXPECT_NEAR(1.0f, std::fabs(windowPlace.rotation.dot(loadedPlace.rotation)), 1e-5f);
        EXPECT_NEAR(1.0f, std::fabs(windowRecords[0].transform.rotation.dot(loadedRelative.rotation)), 1e-5f);
        const std::vector<arch::Object*>& onContour = again->contour()->objects();
        // Neither list may hold the window twice, as would happen if loading linked it more than
        // once.
        EXPECT_EQ(1, std::count(onContour.begin(), onContour.end(), loadedWindow));
        std::vector<arch::Object*> constrained;
        again->getConstrainedObjects(constrained);
        EXPECT_EQ(1, std::count(constrained.begin(), constrained.end(), loadedWindow));
        EXPECT_EQ(0, reopened.session.controller.undoStack().count());
        EXPECT_FALSE(reopened.session.controller.isUndoable());
        const std::string next = throughFile(savedBytes(reopened.session.architecture), "auto-room");
        // The order of the entries counts here, unlike in the comparison after the undo; floats
        // may differ by 1e-5.
        EXPECT_TRUE(sameProject(first, next));
        previous = next;
    }

    // 6. The same square closed as a terrain.
    {
        // A capture of its own, so that the event counted for the room above plays no part here.
        testing_support::LogCapture terrainLog;
        FurnishedSession terrain;
        arch::Storey* ground = terrain.session.architecture.createStorey();
        ASSERT_NE(nullptr, ground);
        terrain.session.architecture.createDefaultEnvironment();
        terrain.context.storey = ground;
        std::vector<arch::NodeList*> walls;
        terrain.session.inGroup("draw", [&]() { walls = drawFreeSquare(*ground); });
        terrain.session.inGroup("close", [&]() {
            // Only the fifth argument differs from the call that made the room: it is true here,
            // and a terrain comes out.
            AutoRoomCreation::createRoomsFromControlPoints(controlPointIdsOf(*walls[3]), true, "", "", true, true);
        });
        // Closing a terrain does not log the event that closing a room does.
        EXPECT_EQ(0, analyticsLines(terrainLog));
        const std::string saved = throughFile(savedBytes(terrain.session.architecture), "terrain");
        FurnishedSession reopened;
        arch::Storey* loaded = reopened.load(saved);
        // The same checks run on the terrain as made and as loaded, which shows that its name and
        // flags survive the file. A load that returned null is caught at the top of the loop.
        for (arch::Storey* which : {ground, loaded})
        {
            ASSERT_NE(nullptr, which);
            SCOPED_TRACE(which == ground ? "closed" : "loaded");
            ASSERT_EQ(1u, which->rooms().size());
            const arch::Room& made = *which->rooms()[0];
            EXPECT_EQ("Terrain 01", made.name());
            EXPECT_TRUE(made.isTerrain());
            EXPECT_FALSE(made.isCeilingVisible());
            std::vector<arch::Node*> nodes;
            made.contour()->nodes(nodes);
            for (const arch::Node* node : nodes)
                for (arch::ENodeAnchor anchor : {arch::eNodeAnchorPrev, arch::eNodeAnchorNext})
                    EXPECT_FLOAT_EQ(2.7f, node->anchor(anchor)->height());
        }
    }
}
} // namespace
