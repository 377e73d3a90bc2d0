// The comment tracer driven through the GUI layer of a running engine.
#include "EngineHarness.h"

#include "Architecture/Comment.h"
#include "Architecture/Element.h"
#include "Core/CommandGroupController.h"
#include "Core/Entities/ElementEntity.h"
#include "Core/Scene/SelectionModel.h"
#include "Utilities/UndoStack.h"

#include <gtest/gtest.h>

#include <vector>

namespace commenttracertest
{
constexpr int kCommentTool = 6;

// The engine with the plan's camera near a corner of the site and the
// comment tracer current.
class CommentScene : public enginetest::EngineHarness
{
public:
    CommentScene()
    {
        cameraManager().setPosition(core::CameraManager::V3(45.0f, 45.0f, cameraManager().getPosition().z));
        frame();
        application().setSelectedTool(kCommentTool);
        undoCount = undoStack().count();
    }
    utilities::UndoStack& undoStack() { return application().commandGroupController().undoStack(); }
    std::vector<arch::Comment*> comments() { return storey().sortedComments(); }

    int undoCount = 0;
};

// Taps beyond the site's border land on it, on the axes they cross only; the
// comment has the new comments' colour, is selected, takes one undo step,
// and the selection tool is current again.
TEST(CommentTracer, TapPlacesOneSelectedCommentInsideTheSite)
{
    const struct
    {
        const char* name;
        int x;
        int y;
        bool clampX;
        bool clampY;
    } cases[] = {
        {"beyond the right border", 900, 400, true, false},
        {"beyond the top right corner", 900, 100, true, true},
        {"inside the site", 300, 500, false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CommentScene scene;
        const math::Vector3<float> ground = scene.groundPoint(c.x, c.y);
        ASSERT_EQ(ground.x > 50.0f, c.clampX);
        ASSERT_EQ(ground.y > 50.0f, c.clampY);
        scene.tap(c.x, c.y);

        const std::vector<arch::Comment*> comments = scene.comments();
        ASSERT_EQ(comments.size(), 1u);
        const arch::Comment& comment = *comments.front();
        EXPECT_NEAR(comment.getPosition().x, c.clampX ? 50.0f : ground.x, 1e-4f);
        EXPECT_NEAR(comment.getPosition().y, c.clampY ? 50.0f : ground.y, 1e-4f);
        EXPECT_NEAR(comment.getPosition().z, 0.0f, 1e-4f);
        EXPECT_EQ(comment.getColor(), math::Vector4<float>(0.0f, 0.34f, 0.78f, 1.0f));
        EXPECT_EQ(comment.getText(), "");
        EXPECT_EQ(comment.getNumber(), 1);

        const std::vector<core::ElementEntity*> selected =
            scene.selectionTool().selectionModel().elementEntitySelections();
        ASSERT_EQ(selected.size(), 1u);
        EXPECT_EQ(selected.front()->element(), &comment);
        EXPECT_EQ(scene.toolManager().toolState(), 1);
        EXPECT_FALSE(scene.application().hasCommandGroup());
        EXPECT_EQ(scene.undoStack().count(), scene.undoCount + 1);

        scene.application().undo();
        EXPECT_TRUE(scene.comments().empty());
    }
}

// A right-button tap is not the tracer's: nothing is placed, no step is
// recorded, the tracer stays, and the catalogue browser closes.
TEST(CommentTracer, RightTapCreatesNothingAndClosesTheBrowser)
{
    CommentScene scene;
    scene.application().setSelectedBrowser(1);
    scene.application().setSelectedTool(kCommentTool);
    ASSERT_EQ(scene.toolManager().toolState3D(), 1);
    ASSERT_EQ(scene.toolManager().toolState(), kCommentTool);

    scene.tap(500, 400, engine3D::eGUIMouseButtonRight);

    EXPECT_TRUE(scene.comments().empty());
    EXPECT_EQ(scene.undoStack().count(), scene.undoCount);
    EXPECT_EQ(scene.toolManager().toolState3D(), 0);
    EXPECT_EQ(scene.toolManager().toolState(), kCommentTool);
}
} // namespace commenttracertest
