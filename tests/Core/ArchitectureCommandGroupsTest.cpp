/*
 * Checks that the undo controller and the architecture agree on which command group is open. The
 * controller works on the model through the host, so a group begun on the controller shows up as
 * the architecture's current one and material changes land in it. Both tests rely on the ground
 * material being empty at the start, since that is what the last undo has to give back.
 */
#include "ArchitectureHost.h"

#include "Architecture/Architecture.h"
#include "Architecture/Environment.h"
#include "Core/CommandGroupController.h"
#include "Utilities/UndoStack.h"

#include <gtest/gtest.h>

namespace
{
class ArchitectureCommandGroups : public testing::Test
{
protected:
    // The environment and the host are made from the architecture and the controller from the
    // host, so the members must stay in this order.
    arch::Architecture architecture{9};
    arch::Environment* environment = architecture.createDefaultEnvironment();
    core_test::ArchitectureHost host{architecture};
    core::CommandGroupController controller{&host};
};

TEST_F(ArchitectureCommandGroups, ModelChangesBetweenBeginAndEndAreOneUndoStep)
{
    controller.beginCommandGroup("GroundEntity::dragEntered", false);
    ASSERT_NE(nullptr, architecture.currentCommandGroup());
    environment->setGroundMaterial("grass");
    environment->setGroundMaterial("gravel");
    controller.endCommandGroup();
    EXPECT_EQ(nullptr, architecture.currentCommandGroup());
    EXPECT_EQ("gravel", environment->groundMaterial());
    EXPECT_EQ(1, controller.undoStack().count());

    controller.undo();
    EXPECT_EQ("", environment->groundMaterial());
    EXPECT_FALSE(controller.isUndoable());
    controller.redo();
    EXPECT_EQ("gravel", environment->groundMaterial());
    EXPECT_EQ(nullptr, architecture.currentCommandGroup());
}

TEST_F(ArchitectureCommandGroups, CancelledGroupLeavesTheModelAsItWas)
{
    controller.beginCommandGroup("outer", false);
    environment->setGroundMaterial("grass");
    controller.beginCommandGroup("inner", true);
    environment->setGroundMaterial("gravel");
    // Takes back the inner change alone: gravel returns to grass, not to the empty start.
    controller.cancelCommandGroup();
    EXPECT_EQ("grass", environment->groundMaterial());
    EXPECT_NE(nullptr, architecture.currentCommandGroup()) << "the outer group is open again";
    controller.endCommandGroup();
    EXPECT_EQ(nullptr, architecture.currentCommandGroup());
    controller.undo();
    EXPECT_EQ("", environment->groundMaterial());
}
} // namespace
