/*
 * Checks the entities made for nodes and node lists: which down-casts they answer, that they show
 * nothing, and that a node list entity copes with its list being destroyed. The first two tests
 * build entities on null elements and need only an application with a scene manager. The last uses
 * a real storey, because the list has to be created and destroyed there.
 */
#include "Core/Entities/NodeEntity.h"
#include "Core/Entities/NodeListEntity.h"
#include "Core/Entities/SubEntity.h"
#include "StoreyNodeFixture.h"

#include "Architecture/NodeList.h"
#include "Architecture/NodeListSnapshot.h"

#include <gtest/gtest.h>

namespace
{
// Which down-casts answer, as bits in the order of the down-cast list.
template <typename E>
unsigned castBits(E& e)
{
    // The position in this array is the bit number, so asNodeEntity() is bit 6 and
    // asNodeListEntity() bit 7; reordering it changes the masks expected below.
    const void* answers[] = {e.asObjectEntity(),       e.asPlanEntity(), e.asStructureEntity(), e.asRoomEntity(),
                             e.asWallEntity(),         e.asControlPointEntity(), e.asNodeEntity(),
                             e.asNodeListEntity(),     e.asWireEntity(), e.asCommentEntity()};
    unsigned bits = 0;
    for (unsigned i = 0; i < 10; ++i)
        if (answers[i])
        {
            // An answer must also be the entity's own address, not merely non-null.
            EXPECT_EQ(answers[i], static_cast<const void*>(&e)) << i;
            bits |= 1u << i;
        }
    return bits;
}
} // namespace

TEST(NodeEntities, DownCastsAnswerOnlyTheirOwnClass)
{
    // Declared first, so it outlives the entities below.
    entitytest::ApplicationWithSceneManager app;
    core::ElementEntity element(nullptr, nullptr);
    core::NodeEntity node(nullptr, nullptr);
    core::NodeListEntity list(nullptr, nullptr);
    struct Case
    {
        const char* name;
        core::ElementEntity* entity;
        unsigned bits;
    };
    for (const Case& c : {Case{"element", &element, 0u}, Case{"node", &node, 1u << 6}, Case{"list", &list, 1u << 7}})
    {
        EXPECT_EQ(castBits(*c.entity), c.bits) << c.name << " modifiable";
        // The const reference makes the template pick the const overloads, which must agree with
        // the others.
        EXPECT_EQ(castBits(static_cast<const core::ElementEntity&>(*c.entity)), c.bits) << c.name << " read-only";
    }
}

TEST(NodeEntities, NeitherShowsAnything)
{
    entitytest::ApplicationWithSceneManager app;
    core::NodeEntity node(nullptr, nullptr);
    EXPECT_TRUE(node.subEntities().empty());
    EXPECT_FALSE(node.isVisible());
    EXPECT_FALSE(node.hasVisibleSubEntity());
    // There is no sub-entity to switch on, so asking for visibility leaves the entity invisible.
    node.setSubEntitiesVisible(true);
    EXPECT_FALSE(node.isVisible());
    EXPECT_EQ(node.node(), nullptr);

    core::NodeListEntity list(nullptr, nullptr);
    ASSERT_EQ(list.subEntities().size(), 1u);
    // The list does have one sub-entity, but it holds no renderable and so stays invisible.
    const core::SubEntity& links = *list.subEntities().at("links");
    EXPECT_EQ(links.renderableCount(), 0u);
    EXPECT_FALSE(links.isVisible());
    EXPECT_FALSE(list.isVisible());
    EXPECT_EQ(list.nodeList(), nullptr);
}

TEST(NodeEntities, NodeListEntityFrameReadsALiveListOnly)
{
    entitytest::StoreyNodeFixture f;
    arch::NodeListSnapshot snapshot;
    snapshot.id = f.architecture.newId();
    arch::NodeList* nodeList = f.storey.createNodeListWithoutCommand(snapshot);
    ASSERT_NE(nodeList, nullptr);
    core::NodeListEntity list(nodeList, f.node.get());
    EXPECT_EQ(list.nodeList(), nodeList);
    list.updateApplicationEditionModeState(core::eEditionModeState2D, 0.016f, 0);
    EXPECT_EQ(nodeList->constraint().nodeList, nullptr);

    // Once the list is gone the frame has nothing to read.
    f.storey.destroyNodeListWithoutCommand(nodeList);
    // The entity has to drop its pointer when the list is destroyed, as the update that follows
    // runs without a list.
    EXPECT_EQ(list.nodeList(), nullptr);
    list.updateApplicationEditionModeState(core::eEditionModeState2D, 0.016f, 0);
}
