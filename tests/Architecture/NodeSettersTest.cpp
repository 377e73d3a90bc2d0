/*
 * Each setter is run with an equal or a different value, and the test counts the commands it
 * issues and asks a property probe whether observers were told. The two answers are separate: some
 * setters issue a command for an equal value, but neither that command nor its undo or redo may
 * notify. Flags sit apart, as changing them never notifies, so their undo is tested on its own.
 */
#include "NodeFixture.h"
#include "PropertyProbe.h"

#include <gtest/gtest.h>

#include <functional>

using arch::Node;

namespace
{
class NodeSetters : public arch_test::NodeFixture
{
};

TEST_F(NodeSetters, CommandsOnlyWhereTheSetterComparesAndTheValueChanges)
{
    struct Case
    {
        const char* name;
        std::function<void(Node&)> set;
        size_t commands;
        bool changes;
    };
    // A lambda without captures converts to this function pointer; the cases capture it by
    // reference and must not outlive it.
    arch::NodeAnchorSide* (*side)(Node&) = [](Node& n) { return n.anchorSide(arch::eNodeAnchorNext, arch::eNodeAnchorSideRight); };
    // Position, height and flags compare first and skip an equal value. Thickness, visibility,
    // terrain flag and material do not, hence one command with no change. Different flags also
    // give one command and no notification, since the probe cannot see them.
    const Case cases[] = {
        {"same position", [](Node& n) { n.setPosition({1, 2}); }, 0, false},
        {"other position", [](Node& n) { n.setPosition({1, 2.5f}); }, 1, true},
        {"same height", [&](Node& n) { side(n)->setHeight(2.5f); }, 0, false},
        {"other height", [&](Node& n) { side(n)->setHeight(3.0f); }, 1, true},
        {"same thickness", [&](Node& n) { side(n)->setThickness(0.1f); }, 1, false},
        {"same visibility", [&](Node& n) { side(n)->setVisible(true); }, 1, false},
        {"same terrain flag", [&](Node& n) { side(n)->setForTerrain(false); }, 1, false},
        {"same material", [&](Node& n) { side(n)->setMaterial("brick"); }, 1, false},
        {"other material", [&](Node& n) { side(n)->setMaterial("wood"); }, 1, true},
        {"same flags", [](Node& n) { n.setFlags(arch::eNodeFlagCustomized); }, 0, false},
        {"other flags", [](Node& n) { n.setFlags(util::Flags<arch::ENodeFlag>()); }, 1, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // This state holds the values the "same" cases set again; visibility and terrain flag rely
        // on their defaults, true and false.
        Node* node = makeNode(1, 2);
        node->setFlagsWithoutCommand(arch::eNodeFlagCustomized);
        side(*node)->setHeightWithoutCommand(2.5f);
        side(*node)->setThicknessWithoutCommand(0.1f);
        side(*node)->setMaterialWithoutCommand("brick");
        const std::string before = sides(*node);
        const math::Vector2<float> position = node->position();
        arch_test::PropertyProbe probe([node] { readAll(*node); });
        probe.read();

        begin();
        c.set(*node);
        end();
        EXPECT_EQ(c.commands, commandCount());
        EXPECT_EQ(c.changes, probe.isDirty());
        // Read again after each phase, so that the next isDirty answers for the undo or the redo
        // alone.
        probe.read();
        // Also run where no command was issued; the undo must then leave everything as it is.
        undo();
        EXPECT_EQ(before, sides(*node));
        EXPECT_EQ(position, node->position());
        EXPECT_EQ(c.changes, probe.isDirty()) << "undo of a command that changed nothing notified";
        probe.read();
        redo();
        EXPECT_EQ(c.changes, probe.isDirty()) << "redo of a command that changed nothing notified";
        storey.destroyNodeWithoutCommand(node);
    }
}

// Asks the flags directly, because the probe and the text of the sides in the test above would not
// reveal a failed undo.
TEST_F(NodeSetters, FlagsCommandRestoresTheFlags)
{
    Node* node = makeNode(0, 0);
    begin();
    node->setFlags(arch::eNodeFlagCustomized);
    end();
    EXPECT_TRUE(node->flags().testFlag(arch::eNodeFlagCustomized));
    undo();
    EXPECT_TRUE(node->flags().isEmpty());
    redo();
    EXPECT_TRUE(node->flags().testFlag(arch::eNodeFlagCustomized));
}
} // namespace
