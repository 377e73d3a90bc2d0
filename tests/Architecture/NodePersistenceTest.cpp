/*
 * Nodes and their sides are written to protobuf messages and read back, to pin down the message
 * layout, the handling of missing or odd entries and the full round trip. State is mostly set
 * through the setters without command, which need no open group. The last test concerns the flags
 * alone, whose changes reach no observer.
 */
#include "NodeFixture.h"
#include "PropertyProbe.h"

#include "Architecture/architecture.pb.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using arch::Node;
using arch::NodeAnchorSide;

namespace
{
class NodePersistence : public arch_test::NodeFixture
{
protected:
    // One side is enough for the tests of a single side; the round trip below covers all four.
    NodeAnchorSide& side(Node& node) { return *node.anchorSide(arch::eNodeAnchorPrev, arch::eNodeAnchorSideLeft); }
};

// Entries are addressed by index, so their order counts: the terrain flag first as an integer, the
// material second as a string.
TEST_F(NodePersistence, SavedSideHasTheTerrainFlagThenTheMaterial)
{
    Node* node = makeNode(0, 0);
    side(*node).setForTerrainWithoutCommand(true);
    side(*node).setMaterialWithoutCommand("oak");
    proto::arch::NodeAnchorSide message;
    side(*node).save(message);
    ASSERT_EQ(2, message.meta_data().custom_data_size());
    EXPECT_EQ("forTerrain", message.meta_data().custom_data(0).key());
    EXPECT_EQ(1, message.meta_data().custom_data(0).value_int());
    EXPECT_EQ("material", message.meta_data().custom_data(1).key());
    EXPECT_EQ("oak", message.meta_data().custom_data(1).value_string());
    // Visibility must be written explicitly, because loading a message without it leaves the
    // side's visibility as it was.
    EXPECT_TRUE(message.has_visible());
    EXPECT_TRUE(message.IsInitialized());
}

// Each case loads one message into a new node whose visibility was set beforehand, so that a value
// kept can be told from a value read.
TEST_F(NodePersistence, SideLoadReadsKnownKeysAndKeepsAnAbsentVisibility)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<std::string, std::string>> entries;
        // If set, the message carries visible = false, the opposite of visibleBefore in those
        // cases, so a load that ignored the field would be noticed.
        bool hasVisible;
        bool visibleBefore;
        std::string material;
        bool forTerrain;
        bool visible;
    };
    // Only a leading at sign empties the material: "@wood" and "@" give "", while "w@od" stays
    // whole. Any terrain value other than 0 should count as true, shown here with 2, and keys that
    // merely resemble a known one are passed over.
    const Case cases[] = {
        {"plain material", {{"material", "wood"}}, true, true, "wood", false, false},
        {"at sign", {{"material", "@wood"}}, true, true, "", false, false},
        {"lone at sign", {{"material", "@"}}, true, true, "", false, false},
        {"at sign inside", {{"material", "w@od"}}, true, true, "w@od", false, false},
        {"terrain", {{"forTerrain", "2"}}, true, true, "", true, false},
        {"other key", {{"materials", "x"}, {"colour", "1"}}, true, true, "", false, false},
        {"no visible, was visible", {}, false, true, "", false, true},
        {"no visible, was hidden", {}, false, false, "", false, false},
    };
    for (const Case& c : cases)
    {
        proto::arch::NodeAnchorSide message;
        message.set_height(2.5f);
        message.set_thickness(0.1f);
        if (c.hasVisible)
            message.set_visible(false);
        for (const auto& entry : c.entries)
        {
            proto::arch::MetaDataKeyValue* data = message.mutable_meta_data()->add_custom_data();
            data->set_key(entry.first);
            // The terrain flag travels in the integer field, all other keys in the string field;
            // stoi therefore sees only numeric text.
            if (entry.first == "forTerrain")
                data->set_value_int(std::stoi(entry.second));
            else
                data->set_value_string(entry.second);
        }
        Node* node = makeNode(0, 0);
        side(*node).setVisibleWithoutCommand(c.visibleBefore);
        side(*node).load(message);
        EXPECT_EQ(2.5f, side(*node).height()) << c.name;
        EXPECT_EQ(0.1f, side(*node).thickness()) << c.name;
        EXPECT_EQ(c.visible, side(*node).isVisible()) << c.name;
        EXPECT_EQ(c.forTerrain, side(*node).isForTerrain()) << c.name;
        EXPECT_EQ(c.material, side(*node).material()) << c.name;
    }
}

TEST_F(NodePersistence, NodeLoadsBackWithPositionFlagsAndAllSides)
{
    Node* node = makeNode(1.25f, -3.5f);
    node->setFlagsWithoutCommand(arch::eNodeFlagCustomized);
    // Runs through 0.5, 1, 1.5 and 2, giving each side its own height, thickness and material
    // ("m1" to "m4"). Visibility depends on the side and the terrain flag on the anchor, so any
    // two sides swapped in saving or loading would show.
    float value = 0.5f;
    for (arch::ENodeAnchor anchor : {arch::eNodeAnchorPrev, arch::eNodeAnchorNext})
        for (arch::ENodeAnchorSide sideIndex : {arch::eNodeAnchorSideLeft, arch::eNodeAnchorSideRight})
        {
            NodeAnchorSide* s = node->anchorSide(anchor, sideIndex);
            s->setHeightWithoutCommand(value);
            s->setThicknessWithoutCommand(value / 10);
            s->setVisibleWithoutCommand(sideIndex == arch::eNodeAnchorSideLeft);
            s->setForTerrainWithoutCommand(anchor == arch::eNodeAnchorNext);
            s->setMaterialWithoutCommand("m" + std::to_string(int(value * 2)));
            value += 0.5f;
        }
    proto::arch::Node message;
    node->save(message);
    std::string bytes;
    // Going through bytes also proves that the message can be serialized and parsed, which handing
    // it over directly would not.
    ASSERT_TRUE(message.SerializeToString(&bytes));
    proto::arch::Node parsed;
    ASSERT_TRUE(parsed.ParseFromString(bytes));
    // The text and the id are taken now because the node is gone after the next lines.
    const std::string saved = sides(*node);
    const arch::Id id = node->getId();
    // Destroyed before loading, so that two nodes never hold the same id at once.
    storey.destroyNodeWithoutCommand(node);

    // Starts with an invalid id and position zero; whatever matches below can only have come from
    // the message.
    Node loaded(&storey, arch::Id::INVALID, {0, 0});
    loaded.load(parsed);
    EXPECT_EQ(id, loaded.getId());
    EXPECT_EQ(math::Vector2<float>(1.25f, -3.5f), loaded.position());
    EXPECT_EQ(arch::eNodeFlagCustomized, loaded.flags().value());
    EXPECT_EQ(saved, sides(loaded));
    EXPECT_TRUE(loaded.computeWorldAABB().isEmpty());
}

// The probe reads the flags as well, and stays clean when they change both without and with a
// command.
TEST_F(NodePersistence, SettingTheFlagsTellsNobody)
{
    Node* node = makeNode(0, 0);
    arch_test::PropertyProbe probe([node] {
        readAll(*node);
        node->flags();
    });
    probe.read();
    node->setFlagsWithoutCommand(arch::eNodeFlagCustomized);
    begin();
    // The flags go from customized to empty, a real change, so the clean probe is not due to a
    // skipped setter.
    node->setFlags(util::Flags<arch::ENodeFlag>());
    end();
    EXPECT_FALSE(probe.isDirty());
    EXPECT_TRUE(node->flags().isEmpty());
}
} // namespace
