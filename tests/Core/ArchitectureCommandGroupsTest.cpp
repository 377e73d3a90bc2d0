#include "Architecture/Architecture.h"
#include "Architecture/Environment.h"
#include "Core/CommandGroupController.h"
#include "Core/CommandGroupHost.h"
#include "Utilities/UndoStack.h"

#include <gtest/gtest.h>

namespace
{
// The application's part: hands the open group to a real architecture.
class ArchitectureHost : public core::CommandGroupHost
{
public:
    explicit ArchitectureHost(arch::Architecture& architecture) : mArchitecture(architecture) {}

    void setArchitectureCommandGroup(utilities::UndoCommandGroup* group) override
    {
        mArchitecture.setCurrentCommandGroup(group);
    }
    void markProjectModified() override {}
    void notifyIsUndoableChanged() override {}
    void notifyIsRedoableChanged() override {}
    void notifyHasCommandGroupChanged(bool) override {}
    void notifyRepaintRequested(int32_t) override {}

private:
    arch::Architecture& mArchitecture;
};

class ArchitectureCommandGroups : public testing::Test
{
protected:
    arch::Architecture architecture{9};
    arch::Environment* environment = architecture.createDefaultEnvironment();
    ArchitectureHost host{architecture};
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
    controller.cancelCommandGroup();
    EXPECT_EQ("grass", environment->groundMaterial());
    EXPECT_NE(nullptr, architecture.currentCommandGroup()) << "the outer group is open again";
    controller.endCommandGroup();
    EXPECT_EQ(nullptr, architecture.currentCommandGroup());
    controller.undo();
    EXPECT_EQ("", environment->groundMaterial());
}
} // namespace
