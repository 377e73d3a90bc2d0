// The wire tracer driven through the GUI layer of a running engine: what a
// drag draws, where its ends land, and what it leaves on the undo stack.
#include "EngineHarness.h"

#include "Architecture/Element.h"
#include "Architecture/Wire.h"
#include "Architecture/WireSnapshot.h"
#include "Core/CommandGroupController.h"
#include "Core/Entities/ElementEntity.h"
#include "Core/Scene/SelectionModel.h"
#include "Core/Settings/Settings.h"
#include "Core/Tools/WireTracer.h"
#include "Platform/Logger.h"
#include "Utilities/UndoStack.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace wiretracertest
{
using Pixel = math::Vector2<int>;

constexpr int kWireTool = 5;
// The centre of the view, where the pans in these tests begin.
const Pixel kStart{500, 400};

// The engine with the wire tracer current.
class WireScene : public enginetest::EngineHarness
{
public:
    WireScene()
    {
        application().setSelectedTool(kWireTool);
        undoCount = undoStack().count();
    }

    utilities::UndoStack& undoStack() { return application().commandGroupController().undoStack(); }
    // A left drag whose pan begins at `from` (pressed one lead-in to its
    // left) and runs through the points.
    void drawFrom(const Pixel& from, const std::vector<Pixel>& through)
    {
        std::vector<Pixel> points{{from.x - leadIn(), from.y}, from};
        points.insert(points.end(), through.begin(), through.end());
        drag(points);
    }
    // The wire the selection holds, or null.
    arch::Wire* selectedWire()
    {
        const std::vector<core::ElementEntity*> selected = selectionTool().selectionModel().elementEntitySelections();
        if (selected.size() != 1 || !selected.front()->element())
            return nullptr;
        return selected.front()->element()->asWire();
    }
    int analyticsLines()
    {
        int count = 0;
        for (const std::string& line : environment().logged(eLogLevelInfo))
            count += line.find("\"Add_new_wire\"") != std::string::npos ? 1 : 0;
        return count;
    }
    // Metres per pixel of the plan view, measured on the ground.
    float metresPerPixel()
    {
        return groundPoint(kStart.x + 100, kStart.y).distance(groundPoint(kStart.x, kStart.y)) / 100.0f;
    }

    int undoCount = 0;
};

// Drags of several lengths from the same start: below the threshold (the
// larger of 0.2 m and 1.5 snap distances) nothing is built and no group is
// left; above it one wire is built, kept, selected, and the tool stays.
TEST(WireTracer, DragLengthDecidesWhetherAWireIsBuilt)
{
    const struct
    {
        const char* name;
        // Pixels to the right of the start; negative: computed from the threshold.
        int pixels;
        int pixelsBeyondThreshold;
        bool built;
    } cases[] = {
        {"0.16 m", 8, 0, false},
        {"just inside the threshold", -1, -1, false},
        {"just beyond the threshold", -1, 2, true},
        {"two metres", 100, 0, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        WireScene scene;
        const math::Vector3<float> start = scene.groundPoint(kStart.x, kStart.y);
        const float threshold = std::max(0.2f, 1.5f * scene.sceneManager().snapDistance(start));
        const int thresholdPixels = static_cast<int>(std::floor(threshold / scene.metresPerPixel()));
        const int pixels = c.pixels >= 0 ? c.pixels : thresholdPixels + c.pixelsBeyondThreshold;
        const Pixel end{kStart.x + pixels, kStart.y};

        scene.drawFrom(kStart, {end});

        EXPECT_FALSE(scene.application().hasCommandGroup());
        EXPECT_EQ(scene.toolManager().toolState(), kWireTool);
        EXPECT_EQ(scene.undoStack().count(), scene.undoCount + (c.built ? 1 : 0));
        EXPECT_EQ(scene.analyticsLines(), c.built ? 1 : 0);
        arch::Wire* wire = scene.selectedWire();
        ASSERT_EQ(wire != nullptr, c.built);
        if (!wire)
        {
            EXPECT_EQ(scene.storey().wiresLength(), 0.0f);
            continue;
        }
        const math::Vector3<float> expectedEnd = scene.groundPoint(end.x, end.y);
        EXPECT_NEAR(wire->getStartPoint().distance(start), 0.0f, 1e-4f);
        EXPECT_NEAR(wire->getEndPoint().distance(expectedEnd), 0.0f, 1e-4f);
        EXPECT_NEAR(scene.storey().wiresLength(), start.distance(expectedEnd), 1e-4f);
        EXPECT_TRUE(wire->isValid());
    }
}

// A drag that ends a few pixels from another wire's end lands on that end
// with the snap setting on, and where it was released with it off.
TEST(WireTracer, EndSnapsOntoAnotherWiresEnd)
{
    for (const bool snap : {true, false})
    {
        SCOPED_TRACE(snap ? "snap on" : "snap off");
        WireScene scene;
        scene.application().settings()->setSnap(snap);
        // Another wire, from 3 m left of the view's centre to 2 m right of it.
        const math::Vector3<float> centre = scene.groundPoint(kStart.x, kStart.y);
        const math::Vector3<float> otherEnd(centre.x + 2.0f, centre.y - 1.0f, 0.0f);
        scene.application().beginCommandGroup("other wire", false);
        arch::WireSnapshot other;
        other.startPoint = math::Vector3<float>(centre.x - 3.0f, centre.y - 1.0f, 0.0f);
        other.endPoint = otherEnd;
        ASSERT_NE(scene.storey().createWire(other), nullptr);
        scene.application().endCommandGroup();

        // Released 3 pixels (6 cm) off the other wire's end.
        const int endX = kStart.x + static_cast<int>(std::lround(2.0f / scene.metresPerPixel())) + 3;
        const int endY = kStart.y + static_cast<int>(std::lround(1.0f / scene.metresPerPixel()));
        ASSERT_LT(scene.groundPoint(endX, endY).distance(otherEnd),
                  scene.sceneManager().snapDistance(otherEnd));
        // Through a point half way, as a drag moves over several frames.
        scene.drawFrom(kStart, {{(kStart.x + endX) / 2, (kStart.y + endY) / 2}, {endX, endY}});

        arch::Wire* wire = scene.selectedWire();
        ASSERT_NE(wire, nullptr);
        const math::Vector3<float> expected = snap ? otherEnd : scene.groundPoint(endX, endY);
        EXPECT_NEAR(wire->getEndPoint().distance(expected), 0.0f, 1e-5f);
    }
}

// A drag that goes out and comes back to its start leaves a wire of no
// length, which is invalid: the drawing is taken back whole and nothing is
// reported as added.
TEST(WireTracer, WireLeftInvalidIsTakenBack)
{
    WireScene scene;
    scene.drawFrom(kStart, {{kStart.x + 100, kStart.y}, {kStart.x + 50, kStart.y}, kStart});

    EXPECT_EQ(scene.selectedWire(), nullptr);
    EXPECT_EQ(scene.storey().wiresLength(), 0.0f);
    EXPECT_FALSE(scene.application().hasCommandGroup());
    EXPECT_EQ(scene.undoStack().count(), scene.undoCount);
    EXPECT_FALSE(scene.application().isUndoable());
    EXPECT_EQ(scene.analyticsLines(), 0);
    EXPECT_EQ(scene.toolManager().toolState(), kWireTool);
}

// A tool switch in the middle of a drawing takes the wire back; the rest of
// that drag draws nothing, and the next drag with the tracer starts from its
// own press with no group or wire left over.
TEST(WireTracer, DragAfterToolSwitchMidDragStartsClean)
{
    WireScene scene;
    core::WireTracer* tracer = dynamic_cast<core::WireTracer*>(scene.toolManager().tool(kWireTool));
    ASSERT_NE(tracer, nullptr);

    scene.press(kStart.x - scene.leadIn(), kStart.y);
    scene.frame();
    scene.move(kStart.x, kStart.y);
    scene.frame();
    scene.move(kStart.x + 100, kStart.y);
    scene.frame();
    ASSERT_NE(tracer->wire(), nullptr);
    ASSERT_TRUE(scene.application().hasCommandGroup());

    scene.application().setSelectedTool(1);
    EXPECT_EQ(tracer->wire(), nullptr);
    EXPECT_EQ(tracer->storey(), nullptr);
    EXPECT_FALSE(scene.application().hasCommandGroup());
    EXPECT_EQ(scene.storey().wiresLength(), 0.0f);

    scene.move(kStart.x + 150, kStart.y);
    scene.frame();
    scene.release(kStart.x + 150, kStart.y);
    scene.frame();
    EXPECT_EQ(scene.storey().wiresLength(), 0.0f);
    EXPECT_EQ(scene.undoStack().count(), scene.undoCount);

    scene.application().setSelectedTool(kWireTool);
    const Pixel second{kStart.x, kStart.y + 100};
    scene.drawFrom(second, {{second.x + 100, second.y}});
    arch::Wire* wire = scene.selectedWire();
    ASSERT_NE(wire, nullptr);
    EXPECT_NEAR(wire->getStartPoint().distance(scene.groundPoint(second.x, second.y)), 0.0f, 1e-4f);
    EXPECT_NEAR(scene.storey().wiresLength(), 100 * scene.metresPerPixel(), 1e-3f);
    EXPECT_EQ(scene.undoStack().count(), scene.undoCount + 1);
    EXPECT_FALSE(scene.application().hasCommandGroup());
}

// A left tap leaves the tracer for the selection tool; a right tap is not
// the tracer's.
TEST(WireTracer, TapLeavesTheTracer)
{
    const struct
    {
        int button;
        int state;
    } cases[] = {{engine3D::eGUIMouseButtonLeft, 1}, {engine3D::eGUIMouseButtonRight, kWireTool}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.button);
        WireScene scene;
        scene.tap(kStart.x, kStart.y, c.button);
        EXPECT_EQ(scene.toolManager().toolState(), c.state);
    }
}
} // namespace wiretracertest
