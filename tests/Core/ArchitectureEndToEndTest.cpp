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
#include "PersistenceHelpers.h"

#include "Core/CommandGroupController.h"
#include "Math/PolygonBooleans.h"
#include "Platform/FileHelper.h"
#include "Utilities/UndoStack.h"

#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>
#include <gtest/gtest.h>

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
    arch::Architecture architecture{9};
    core_test::ArchitectureHost host{architecture};
    core::CommandGroupController controller{&host};

    template <typename Edit>
    void inGroup(const char* label, Edit edit)
    {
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
    void elementDestroyed(arch::Element* element) override { notices.emplace_back(element, true); }
    void wallCreated(arch::Wall* wall) override
    {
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
    void clear()
    {
        created.clear();
        destroyed.clear();
        notices.clear();
    }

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
    for (size_t i = 0; start && start->getId() != arch::Id(first) && i < list.nodeCount(); ++i)
        start = start->nextNode();
    const arch::Node* node = start;
    do
    {
        if (!node)
            break;
        ids.push_back(node->getId().value());
        node = node->nextNode();
    } while (node != start && ids.size() <= list.nodeCount());
    return ids;
}

float area(const math::Ring2<float>& ring)
{
    return math::signedArea(ring);
}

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
                node->anchor(anchor)->setHeight(2.5f);
                node->anchor(anchor)->setThickness(0.2f);
            }
        }
        list->close();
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
    EXPECT_EQ(12u, storey->walls().size());
    EXPECT_NEAR(12.0f, area(list->polygon()), 1e-4f);
    EXPECT_NEAR(10.64f, area(list->floorPolygon()), 1e-4f);
    EXPECT_NEAR(13.44f, area(list->externalPolygon()), 1e-4f);
    EXPECT_NEAR(10.64f, storey->indoorAreaSize(), 1e-4f);
    EXPECT_NEAR(13.44f, storey->outdoorAreaSize(), 1e-4f);
    EXPECT_EQ(1, session.controller.undoStack().count());
    ASSERT_EQ(2u, architecture.storeyDescs().size());
    EXPECT_FLOAT_EQ(0.0f, architecture.storeyDescs()[0]->mAltitude);
    EXPECT_FLOAT_EQ(2.75f, architecture.storeyDescs()[1]->mAltitude);
    const std::string roomName = storey->rooms()[0]->name();
    const bool ceilingVisible = storey->rooms()[0]->isCeilingVisible();
    const bool terrain = storey->rooms()[0]->isTerrain();

    // Move a corner, undo, redo and undo again.
    arch::ControlPoint* corner = storey->controlPoint(arch::Id(5));
    ASSERT_NE(nullptr, corner);
    walls.clear();
    session.inGroup("move corner", [&]() { corner->setPosition(math::Vector2<float>(5, 0)); });
    EXPECT_NEAR(13.5f, area(list->polygon()), 1e-4f);
    EXPECT_EQ(12u, storey->walls().size());
    EXPECT_TRUE(walls.created.empty());
    EXPECT_TRUE(walls.destroyed.empty());
    session.controller.undo();
    EXPECT_NEAR(12.0f, area(list->polygon()), 1e-4f);
    session.controller.redo();
    EXPECT_NEAR(13.5f, area(list->polygon()), 1e-4f);
    session.controller.undo();
    EXPECT_EQ(12u, storey->walls().size());
    const std::set<arch_test::WallKey> drawn = arch_test::wallKeys(*storey);

    // Delete the list with its room, then undo.
    const std::vector<arch::Wall*> chunks = storey->walls();
    walls.clear();
    session.inGroup("delete", [&]() { storey->destroyNodeList(list); });
    EXPECT_TRUE(storey->walls().empty());
    EXPECT_EQ(12u, walls.destroyed.size());
    for (const arch::Wall* chunk : chunks)
        EXPECT_EQ(1, walls.destroyed[chunk]);
    for (uint32_t id = 2; id <= 11; ++id)
        EXPECT_FALSE(architecture.isIdUsed(arch::Id(id))) << id;
    // Once told destroyed, an element is told nothing more.
    std::map<const arch::Element*, size_t> lastNotice;
    std::set<const arch::Element*> toldDestroyed;
    for (size_t i = 0; i < walls.notices.size(); ++i)
    {
        lastNotice[walls.notices[i].first] = i;
        if (walls.notices[i].second)
        {
            EXPECT_TRUE(toldDestroyed.insert(walls.notices[i].first).second) << i;
        }
    }
    for (const auto& notice : lastNotice)
        EXPECT_TRUE(walls.notices[notice.second].second) << notice.second;
    for (const arch::Wall* chunk : chunks)
        EXPECT_EQ(1u, toldDestroyed.count(chunk));
    // The chunks, and the nodes, control points, list and room of ids 2 to 11.
    EXPECT_EQ(22u, toldDestroyed.size());
    session.controller.undo();
    ASSERT_EQ(1u, storey->rooms().size());
    EXPECT_EQ(arch::Id(11), storey->rooms()[0]->getId());
    for (uint32_t id = 1; id <= 11; ++id)
        EXPECT_TRUE(architecture.isIdUsed(arch::Id(id))) << id;
    EXPECT_EQ(drawn, arch_test::wallKeys(*storey));
    ASSERT_NE(nullptr, storey->nodeList(arch::Id(10)));
    EXPECT_TRUE(storey->nodeList(arch::Id(10))->closed());
    EXPECT_EQ((std::vector<uint32_t>{2, 4, 6, 8}), cycleFrom(*storey->nodeList(arch::Id(10)), 2));
    EXPECT_EQ(roomName, storey->rooms()[0]->name());
    EXPECT_EQ(ceilingVisible, storey->rooms()[0]->isCeilingVisible());
    EXPECT_EQ(terrain, storey->rooms()[0]->isTerrain());

    // Save, load into a fresh session, save again: the same bytes.
    proto::arch::Architecture built;
    architecture.save(built);
    const std::string first = arch_test::deterministicBytes(built);
    const std::string folder = testing::TempDir() + "end-to-end-" + std::to_string(::getpid());
    const std::string path = folder + "/project.bin";
    ASSERT_TRUE(platform::FileHelper::writeBytes(path, first));
    std::string read;
    ASSERT_TRUE(platform::FileHelper::readFile(path, read));
    std::remove(path.c_str());
    ::rmdir(folder.c_str());
    EXPECT_EQ(first, read);
    proto::arch::Architecture saved;
    ASSERT_TRUE(saved.ParsePartialFromString(read));
    ASSERT_EQ(1, saved.storeys_size());
    const proto::arch::Storey& savedStorey = saved.storeys(0);
    EXPECT_EQ(4, savedStorey.nodes_size());
    ASSERT_EQ(1, savedStorey.node_lists_size());
    EXPECT_TRUE(savedStorey.node_lists(0).closed());
    EXPECT_TRUE(savedStorey.node_lists(0).has_altitude());
    EXPECT_FLOAT_EQ(0.0f, savedStorey.node_lists(0).altitude());
    ASSERT_EQ(4, savedStorey.control_points_size());
    for (const proto::arch::ControlPoint& point : savedStorey.control_points())
        EXPECT_EQ(1, point.node_ids_size());
    ASSERT_EQ(1, savedStorey.rooms_size());
    EXPECT_EQ(10, savedStorey.rooms(0).meta_data().custom_data_size());
    // Chunks are derived: nothing of them is written.
    EXPECT_EQ(0, savedStorey.unknown_fields().field_count());
    EXPECT_EQ(0, savedStorey.objects_size());
    EXPECT_FLOAT_EQ(0.0f, savedStorey.deprecated_altitude());
    EXPECT_FLOAT_EQ(2.7f, saved.default_height());
    EXPECT_FLOAT_EQ(0.2f, saved.default_wall_thickness());
    ASSERT_EQ(1, saved.environment().meta_data().custom_data_size());
    EXPECT_EQ("material", saved.environment().meta_data().custom_data(0).key());
    EXPECT_TRUE(saved.environment().meta_data().custom_data(0).has_value_string());
    EXPECT_EQ("", saved.environment().meta_data().custom_data(0).value_string());
    EXPECT_EQ(2, saved.storeydescs_size());

    proto::arch::Architecture parsed;
    ASSERT_TRUE(parsed.ParsePartialFromString(first));
    Session loaded;
    loaded.architecture.load(parsed, 9);
    ASSERT_NE(nullptr, loaded.architecture.currentStorey());
    EXPECT_EQ(drawn, arch_test::wallKeys(*loaded.architecture.currentStorey()));
    EXPECT_EQ(nullptr, loaded.architecture.currentCommandGroup());
    EXPECT_EQ(0, loaded.controller.undoStack().count());
    EXPECT_FALSE(loaded.controller.isUndoable());
    EXPECT_EQ(arch::Id(12), loaded.architecture.newId());
    proto::arch::Architecture again;
    loaded.architecture.save(again);
    EXPECT_EQ(first, arch_test::deterministicBytes(again));
    storey->removeListener(&walls);
}
} // namespace
