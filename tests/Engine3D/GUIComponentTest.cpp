// The GUI component tree: geometry that follows the viewport, pixel
// rectangles, pending geometry, dispatch by event type, ownership.
#include "Engine3D/GUIGestureEvent.h"
#include "Engine3D/SceneNode.h"

#include "GUIFixture.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using engine3D::GUIPixelRect;
using guitest::GUIView;
using guitest::RecordingComponent;

namespace
{
// Writes a rectangle as "x,y WIDTHxHEIGHT", so one comparison covers all four numbers and a
// failure prints them readably.
std::string text(const GUIPixelRect& r)
{
    return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) + "x" +
           std::to_string(r.height);
}
} // namespace

TEST(GUIComponent, RootAndGluedChildFollowTheViewport)
{
    GUIView view(1280, 720);
    RecordingComponent* child = view.addFullViewChild("full");
    struct Row
    {
        int width, height;
        // The shorter side of the viewport spans 2 units, so 1280 x 720 gives a width of 1280 /
        // 720 * 2 = 3.5555556. The node's depth goes with the width: 0.7551650 at width 2 becomes
        // 0.7551650 * 3.5555556 / 2 = 1.3425155, while a taller view leaves it alone.
        float rootWidth, rootHeight, nodeZ;
    };
    // In sequence: a zero-sized viewport keeps the previous geometry.
    const Row rows[] = {
        {1280, 720, 3.5555556f, 2.0f, -1.3425155f},  {720, 1280, 2.0f, 3.5555556f, -0.7551650f},
        {0, 0, 2.0f, 3.5555556f, -0.7551650f},       {1000, 1000, 2.0f, 2.0f, -0.7551650f},
        {1920, 1080, 3.5555556f, 2.0f, -1.3425155f}, {800, 0, 3.5555556f, 2.0f, -1.3425155f},
    };
    // The rows share one view and must stay in order: {0, 0} expects the geometry of the row
    // before it, and {800, 0} shows that a single zero side is enough to keep the old one.
    for (const Row& row : rows)
    {
        const std::string name = std::to_string(row.width) + "x" + std::to_string(row.height);
        view.viewport.setSize(row.width, row.height);
        const engine3D::GUIComponent* root = view.layer->root();
        EXPECT_NEAR(root->size().x, row.rootWidth, 1e-5f) << name;
        EXPECT_NEAR(root->size().y, row.rootHeight, 1e-5f) << name;
        const math::Vector3<float> node = view.layer->node()->transform.get().position;
        EXPECT_NEAR(node.z, row.nodeZ, 1e-5f) << name;
        EXPECT_EQ(node.x, 0.0f) << name;
        EXPECT_EQ(node.y, 0.0f) << name;
        // The glued child covers the root whatever the size.
        EXPECT_NEAR(child->size().x, row.rootWidth, 1e-5f) << name;
        EXPECT_NEAR(child->size().y, row.rootHeight, 1e-5f) << name;
        if (row.width != 0 && row.height != 0)
        {
            // The name has the same form as the size part of text(), so it serves as the expected
            // rectangle too.
            const std::string full = "0,0 " + name;
            EXPECT_EQ(text(root->pixelRect()), full) << name;
            EXPECT_EQ(text(child->pixelRect()), full) << name;
            EXPECT_EQ(root->pixelSize(), math::Vector2<int32_t>(row.width, row.height)) << name;
        }
    }
}

TEST(GUIComponent, PixelRectanglesAreExactIntegers)
{
    GUIView view(1280, 720);
    engine3D::GUIComponent* root = view.layer->root();
    // Given no position, a component sits in the middle of its parent: (1280 - 300) / 2 = 490 and
    // (720 - 200) / 2 = 260.
    RecordingComponent* centred = view.addChild(root, "centred", 300, 200);
    RecordingComponent* placed = view.addChild(root, "placed", 200, 100);
    // Positions name the centre, in pixels of the view: 300 - 200 / 2 = 200 and 500 - 100 / 2 =
    // 450 are the left and top edges.
    placed->setPixelPosition(300, 500);
    RecordingComponent* inner = view.addChild(placed, "inner", 50, 20);
    // This offset runs from the parent's centre to the child's: the centre is (300 - 50, 500 + 25)
    // = (250, 525), and half of 50 x 20 off that gives 225,515.
    inner->setPixelPositionInParent(-50, 25);
    struct Row
    {
        const engine3D::GUIComponent* component;
        const char* rect;
    };
    const Row rows[] = {
        {root, "0,0 1280x720"},
        {centred, "490,260 300x200"},
        {placed, "200,450 200x100"},
        {inner, "225,515 50x20"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(text(row.component->pixelRect()), row.rect) << row.component->name();
    EXPECT_EQ(centred->pixelSize(), math::Vector2<int32_t>(300, 200));

    // Events arrive relative to the view, so where the viewport sits in its
    // render target changes nothing.
    view.viewport.setPosition(200, 100);
    for (const Row& row : rows)
        EXPECT_EQ(text(row.component->pixelRect()), row.rect) << row.component->name() << " offset viewport";

    // Every whole-pixel size comes back whole, directly under the root or
    // nested, although the float layer units in between fall a little short
    // of the integer about every other time (by up to about 1e-4 pixel).
    for (int w = 1; w < 400; ++w)
    {
        // Pairs odd and even widths with odd and even heights: 1 x 1, 2 x 2, 3 x 2, 4 x 3 and so
        // on.
        const int h = w / 2 + 1;
        // The cast gives both list elements one type, without which the loop's list could not be
        // deduced.
        for (engine3D::GUIComponent* parent : {root, static_cast<engine3D::GUIComponent*>(placed)})
        {
            RecordingComponent* c = view.addChild(parent, "c", w, h);
            c->setPixelPosition(w + 17, h + 40);
            const GUIPixelRect rect = c->pixelRect();
            // An odd size puts its extra pixel before the centre. For w = 5, h = 3 the centre is
            // (22, 43) and the rectangle starts at 22 - 3 = 19 and 43 - 2 = 41. The same numbers
            // hold under both parents, because setPixelPosition counts from the view and not from
            // the parent.
            EXPECT_EQ(text(rect), text({w + 17 - (w + 1) / 2, h + 40 - (h + 1) / 2, w, h})) << parent->name();
            // The component is still in the tree here, so its destructor has to take it out of the
            // parent, or the parent would be left with a dangling child.
            delete c;
        }
    }
}

TEST(GUIComponent, GeometryAskedBeforeJoiningIsAppliedOnJoining)
{
    GUIView view(1280, 720);
    auto* child = new RecordingComponent("late", view.journal);
    // Pixels cannot be turned into layer units before there is a layer, so both requests have to
    // be kept until addChild; until then size and rectangle read as zero.
    child->setPixelSize(640, 360);
    child->setPixelPosition(960, 180);
    EXPECT_EQ(child->size(), math::Vector2<float>(0.0f, 0.0f));
    EXPECT_EQ(text(child->pixelRect()), "0,0 0x0");
    view.layer->root()->addChild(child);
    // The centre (960, 180) less half of 640 x 360 gives the corner 640,0.
    EXPECT_EQ(text(child->pixelRect()), "640,0 640x360");
    EXPECT_EQ(child->pixelSize(), math::Vector2<int32_t>(640, 360));

    // A component without a layer converts nothing.
    RecordingComponent loose("loose", view.journal);
    loose.setPixelSize(10, 10);
    EXPECT_EQ(loose.pixelSize(), math::Vector2<int32_t>(0, 0));
}

TEST(GUIComponent, ProcessEventCallsTheHandlerOfTheType)
{
    std::vector<std::string> journal;
    RecordingComponent c("c", journal);
    using namespace engine3D;
    const math::Vector2<int32_t> p(1, 2);
    const GUIDragAndDropData data{"Object", nullptr};
    struct Row
    {
        std::unique_ptr<GUIEvent> event;
        // The journal line expected from the handler; an empty string means that no handler may
        // run.
        const char* handler;
    };
    // The first constructor argument is the event's type. Type 1 leads to two handlers, mouseMoved
    // with 0 as third argument and mouseDragged with 4. A plain array is used because the
    // unique_ptr in a row cannot be copied out of an initialiser list.
    Row rows[] = {
        {std::make_unique<GUIMouseEvent>(0, 1, 1, 0, p), "c mousePressed 1,2"},
        {std::make_unique<GUIMouseEvent>(1, 0, 0, 0, p), "c mouseMoved 1,2"},
        {std::make_unique<GUIMouseEvent>(1, 0, 4, 0, p), "c mouseDragged 1,2"},
        {std::make_unique<GUIMouseEvent>(2, 1, 1, 0, p), "c mouseReleased 1,2"},
        {std::make_unique<GUITouchEvent>(3, 7, 1, p), "c touchBegan 7 1,2"},
        {std::make_unique<GUITouchEvent>(4, 7, 1, p), "c touchMoved 7 1,2"},
        {std::make_unique<GUITouchEvent>(5, 7, 1, p), "c touchEnded 7 1,2"},
        {std::make_unique<GUIKeyEvent>(8, 0, 0x41, 0, false), "c keyPressed 0x41 0"},
        {std::make_unique<GUIKeyEvent>(9, 0, 0x41, 0, false), "c keyReleased 0x41 0"},
        {std::make_unique<GUIWheelEvent>(10, 0, 0, 2, 120, p), "c wheelTurned 1,2"},
        {std::make_unique<GUIGestureRotateEvent>(11, 0, 0, 2, 4, p), "c gestureRotate 1,2"},
        {std::make_unique<GUIGestureRotateEvent>(12, 0, 0, 2, 4, p), "c gestureRotateEnded 1,2"},
        {std::make_unique<GUIDragAndDropEvent>(13, data, p), "c dragEntered Object 1,2"},
        {std::make_unique<GUIDragAndDropEvent>(14, data, p), "c dragExited Object 1,2"},
        {std::make_unique<GUIDragAndDropEvent>(15, data, p), "c dragMoved Object 1,2"},
        {std::make_unique<GUIDragAndDropEvent>(16, data, p), "c dropped Object 1,2"},
        // No handler: the unused codes, the recogniser's gestures, and an
        // event whose class does not carry its type.
        {std::make_unique<GUIMouseEvent>(6, 0, 0, 0, p), ""},
        {std::make_unique<GUITouchEvent>(7, 7, 1, p), ""},
        {std::make_unique<GUIGestureEvent>(), ""},
        {std::make_unique<GUIKeyEvent>(0, 0, 0x41, 0, false), ""},
        {std::make_unique<GUIMouseEvent>(18, 0, 0, 0, p), ""},
    };
    for (Row& row : rows)
    {
        // Emptied for each row, so that the first entry can come only from this event.
        journal.clear();
        c.processEvent(row.event.get());
        EXPECT_EQ(journal.empty() ? "" : journal.front(), row.handler) << "type " << row.event->type();
        // The comparison above looks at the first entry alone; this catches a second handler
        // running for the same event.
        EXPECT_LE(journal.size(), 1u);
    }
}

TEST(GUIComponent, VisibilityFollowsTheAncestors)
{
    // The components write to the journal, so it is declared before the stack-held grandparent and
    // outlives the whole tree.
    std::vector<std::string> journal;
    auto* parent = new RecordingComponent("parent", journal);
    RecordingComponent grandparent("grandparent", journal);
    grandparent.addChild(parent);
    auto* child = new RecordingComponent("child", journal);
    parent->addChild(child);

    parent->setVisible(false);
    child->setVisible(false); // already hidden through its parent: nothing happens
    EXPECT_FALSE(child->isVisible());
    parent->setVisible(true);
    // The child's own setVisible(false) came while it was already hidden and must not have been
    // stored, or it would stay hidden now.
    EXPECT_TRUE(child->isVisible());
    // Just the component whose own flag changed reports it; the child records nothing although it
    // disappeared and came back with its parent.
    EXPECT_EQ(journal, (std::vector<std::string>{"parent visibilityChanged 0", "parent visibilityChanged 1"}));

    // Disabling reaches down through two levels, and it is separate from visibility, which stays
    // on.
    grandparent.setEnabled(false);
    EXPECT_FALSE(child->isEnabled());
    EXPECT_TRUE(child->isVisible());
}

TEST(GUIComponent, DumpPrintsTheTreeIndented)
{
    GUIView view(1280, 720);
    view.addChild(view.layer->root(), "child", 300, 200);
    testing::internal::CaptureStdout();
    view.layer->root()->dump("");
    const std::string out = testing::internal::GetCapturedStdout();
    // The child's size follows from 2 units per 720 pixels: 300 * 2 / 720 = 0.833333 and 200 * 2 /
    // 720 = 0.555556. The child lies 0.001 nearer than the root in z, and each of its lines starts
    // with one more tab.
    EXPECT_EQ(out, "pixel coords : x=0 y=0 w=1280 h=720\n"
                   "size w=3.555556 h=2.000000\n"
                   "geometryWorldPos x=0.000000 y=0.000000 z=-1.341516\n"
                   "\tpixel coords : x=490 y=260 w=300 h=200\n"
                   "\tsize w=0.833333 h=0.555556\n"
                   "\tgeometryWorldPos x=0.000000 y=0.000000 z=-1.340515\n");
}

// Under the sanitizers: a component has one owner whatever the calls, and
// a removed component takes its scene nodes with it.
TEST(GUIComponent, OwnershipSurvivesMovesAndRemovals)
{
    testing_support::LogCapture log;
    std::vector<std::string> journal;
    {
        auto* first = new RecordingComponent("first", journal);
        auto* second = new RecordingComponent("second", journal);
        auto* child = new RecordingComponent("child", journal);
        first->addChild(child);
        // Adding a child that already has a parent moves it: the first parent must let go of it,
        // or both would delete it.
        second->addChild(child);
        EXPECT_TRUE(first->children().empty());
        EXPECT_EQ(child->parent(), second);
        child->addChild(second); // a cycle is refused
        // The refused call leaves second as a root of its own, so the test still has to delete it.
        EXPECT_EQ(second->parent(), nullptr);
        EXPECT_EQ(log.count(eLogLevelError, "cannot become a child of its own descendant"), 1);
        delete first;
        // Takes the child along, which is why the child has no delete of its own.
        delete second;
    }
    {
        GUIView view(1280, 720);
        RecordingComponent* glued = view.addFullViewChild("glued");
        // Removal hands the component back to the caller, who has to delete it.
        view.layer->root()->removeChild(glued);
        EXPECT_EQ(glued->layer(), nullptr);
        // The layer goes first on purpose: the removed component is deleted after it and must no
        // longer reach into the layer or its scene nodes.
        view.layer.reset();
        delete glued;
    }
}
