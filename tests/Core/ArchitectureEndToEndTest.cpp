#include "Architecture/Architecture.h"
#include "Architecture/ControlPoint.h"
#include "Architecture/Environment.h"
#include "Architecture/Node.h"
#include "Architecture/NodeAnchor.h"
#include "Architecture/NodeList.h"
#include "Architecture/Room.h"
#include "Architecture/RoomSnapshot.h"
#include "Architecture/Storey.h"
#include "Architecture/StoreyListener.h"
#include "Architecture/Wall.h"
#include "Architecture/architecture.pb.h"
#include "ArchitectureHost.h"
#include "PersistenceHelpers.h"

#include "Core/CommandGroupController.h"
#include "Math/PolygonBooleans.h"
#include "Utilities/UndoStack.h"

#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <tuple>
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
// id of their own).
class WallJournal : public arch::StoreyListener
{
public:
    void wallCreated(arch::Wall* wall) override { ++created[wall]; }
    void wallDestroyed(arch::Wall* wall) override { ++destroyed[wall]; }
    void clear()
    {
        created.clear();
        destroyed.clear();
    }

    std::map<const arch::Wall*, int> created;
    std::map<const arch::Wall*, int> destroyed;
};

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
    session.controller.undo();
    ASSERT_EQ(1u, storey->rooms().size());
    EXPECT_EQ(arch::Id(11), storey->rooms()[0]->getId());
    EXPECT_EQ(drawn, arch_test::wallKeys(*storey));

    // Save, load into a fresh session, save again: the same bytes.
    proto::arch::Architecture saved;
    architecture.save(saved);
    ASSERT_EQ(1, saved.storeys_size());
    EXPECT_EQ(4, saved.storeys(0).nodes_size());
    EXPECT_EQ(1, saved.storeys(0).node_lists_size());
    EXPECT_EQ(4, saved.storeys(0).control_points_size());
    EXPECT_EQ(1, saved.storeys(0).rooms_size());
    const std::string first = arch_test::deterministicBytes(saved);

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
