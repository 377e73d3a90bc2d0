// The GUI layer: routing of pointer, key, touch and drag input to the
// components, the touch queue, and what the layer forgets when a component
// goes away.
#include "Engine3D/GUILayerRegistry.h"

#include "GUIFixture.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using guitest::GUIView;
using guitest::RecordingComponent;
using Journal = std::vector<std::string>;

namespace
{
constexpr int32_t kControlKey = 0x01000021;
const engine3D::GUIDragAndDropData kObject{"Object", nullptr};
} // namespace

TEST(GUILayer, PointerEventsReachTheFirstChildInItsCoordinates)
{
    // The expected numbers depend on the child being centred: (1280 - 400) / 2 = 440 and (720 -
    // 300) / 2 = 210. A point at 450,220 in the view is therefore 10,10 in the child.
    GUIView view(1280, 720);
    // A 400x300 first child at (440, 210); a second child never gets input.
    RecordingComponent* first = view.addChild(view.layer->root(), "first", 400, 300);
    view.addChild(view.layer->root(), "second", 1280, 720);
    engine3D::GUILayer& layer = *view.layer;

    // The second argument tells a move from a drag. With 0 the child gets mouseMoved, while the
    // same call with 1 after the press arrives as mouseDragged.
    layer.mouseMoved(0, 0, 0, 440, 210);
    layer.mousePressed(1, 1, 0, 450, 220);
    EXPECT_EQ(layer.mouseTarget(), first);
    layer.mouseMoved(0, 1, 0, 460, 230);
    layer.wheelTurned(0, 0, 470, 240, 2, 120);
    layer.gestureRotate(0, 0, 480, 250, 2, 6);
    layer.gestureRotateEnded(0, 0, 480, 250, 2, 0);
    // The release still holds its button: the capture outlives it.
    layer.mouseReleased(1, 1, 0, 490, 260);
    EXPECT_EQ(layer.mouseTarget(), first);
    // The last release lies outside the child, yet the capture still sends it there as 0 - 440 and
    // 0 - 210. Only a release that leaves no button held ends the capture.
    layer.mouseReleased(1, 0, 0, 0, 0);
    EXPECT_EQ(layer.mouseTarget(), nullptr);
    EXPECT_EQ(view.journal,
              (Journal{"first mouseMoved 0,0", "first mousePressed 10,10", "first mouseDragged 20,20",
                       "first wheelTurned 30,30", "first gestureRotate 40,40", "first gestureRotateEnded 40,40",
                       "first mouseReleased 50,50", "first mouseReleased -440,-210"}));

    // With no child the events are dropped.
    engine3D::GUILayer empty(nullptr);
    // A layer without components must accept input and updates without dereferencing a target, and
    // a press must not start a capture.
    empty.mousePressed(1, 1, 0, 5, 5);
    empty.wheelTurned(0, 0, 5, 5, 2, 120);
    empty.touchBegan(1, 1, 5, 5);
    empty.update(0.016f);
    EXPECT_EQ(empty.mouseTarget(), nullptr);
}

TEST(GUILayer, KeysGoToTheFocusAndReleasesToWhoGotThePress)
{
    GUIView view(1280, 720);
    RecordingComponent* a = view.addFullViewChild("A");
    RecordingComponent* b = view.addChild(a, "B", 10, 10);
    // Focus is granted only to components marked for it, and taking keys is a separate switch.
    // With both set, B can hold the focus and make keyPressed return true.
    b->setKeyFocusable(true);
    b->acceptsKeys = true;
    engine3D::GUILayer& layer = *view.layer;
    EXPECT_EQ(layer.keyFocus(), layer.root());

    a->requestKeyFocus();
    // The result says whether the component took the key, not whether it was delivered. A gets the
    // press in the journal and the layer counts the key as held even though the call returns
    // false.
    EXPECT_FALSE(layer.keyPressed(0x41, 0x26, 0, false)); // A does not take keys
    EXPECT_TRUE(layer.isKeyPressed(0x41));
    EXPECT_FALSE(layer.keyPressed(kControlKey, 0x11, 1, false));
    b->requestKeyFocus();
    // The focus is now on B, but A received the press of 0x41 and so must receive its release.
    // Sending it to B would leave A with a key that never comes up.
    EXPECT_FALSE(layer.keyReleased(0x41, 0x26, 0, false));
    EXPECT_TRUE(layer.keyPressed(0x42, 0x27, 0, false));
    EXPECT_FALSE(layer.keyReleased(0x43, 0x28, 0, false)); // never pressed
    EXPECT_EQ(view.journal,
              (Journal{"A keyFocusIn", "A keyPressed 0x41 0x26", "A keyPressed 0x1000021 0x11", "A keyFocusOut",
                       "B keyFocusIn", "A keyReleased 0x41 0x26", "B keyPressed 0x42 0x27"}));

    // Losing the view's focus releases every held key to its holder, with
    // the made-up virtual-key code.
    view.journal.clear();
    layer.releaseHeldKeys();
    // Key 0x41 was released above, so two keys remain. The control key goes to A although B has
    // the focus, because the holder is whoever got the press.
    EXPECT_EQ(view.journal, (Journal{"B keyReleased 0x42 0x1ffffff", "A keyReleased 0x1000021 0x1ffffff"}));
    EXPECT_FALSE(layer.isKeyPressed(kControlKey));
    EXPECT_FALSE(layer.isKeyPressed(0x42));

    // A component that does not take key focus is refused; the focus stays.
    testing_support::LogCapture log;
    // The journal is emptied so that the check below also proves that B saw no keyFocusOut from
    // the refused request.
    view.journal.clear();
    RecordingComponent* plain = view.addChild(a, "plain", 10, 10);
    plain->requestKeyFocus();
    EXPECT_EQ(layer.keyFocus(), b);
    EXPECT_EQ(log.count(eLogLevelInfo, "WARNING : key focus requested on non-keyfocusable GUIComponent"), 1);
    EXPECT_TRUE(view.journal.empty());
    // A null focus means the root, so the layer is not left without a key receiver.
    layer.setKeyFocus(nullptr);
    EXPECT_EQ(layer.keyFocus(), layer.root());
}

// Each row runs a script of touch calls and compares what reaches the component. Calls only fill
// the queue, and an update empties it. In the first row the end makes the waiting moves pointless,
// so they vanish: the end arrives at 480 - 440 = 40 while the point list still shows the begin's
// 10,10.
TEST(GUILayer, TouchesWaitForTheUpdateAndKeepTheLatestMove)
{
    // Coordinates are those of the view. An 'f' step runs an update and uses neither the id nor
    // the position.
    struct Step
    {
        char what; // b egan, u pdated, e nded, f rame
        int32_t id;
        int32_t x, y;
    };
    struct Row
    {
        const char* name;
        std::vector<Step> steps;
        Journal delivered;
    };
    // The first child is 400x300 at (440, 210): positions arrive relative to
    // it, and each delivery lists the touch points the layer knows.
    const Row rows[] = {
        {"begin, move, move, end in one frame",
         {{'b', 1, 450, 220}, {'u', 1, 460, 230}, {'u', 1, 470, 240}, {'e', 1, 480, 250}, {'f', 0, 0, 0}},
         {"T touchBegan 1 10,10 [1 10,10]", "T touchEnded 1 40,40 [1 10,10]"}},
        {"two moves in one frame",
         {{'b', 1, 450, 220}, {'f', 0, 0, 0}, {'u', 1, 460, 230}, {'u', 1, 470, 240}, {'f', 0, 0, 0}},
         {"T touchBegan 1 10,10 [1 10,10]", "T touchMoved 1 30,30 [1 30,30]"}},
        {"moves of two touches",
         {{'b', 1, 450, 220},
          {'b', 2, 640, 360},
          {'f', 0, 0, 0},
          {'u', 2, 650, 370},
          {'u', 1, 460, 230},
          {'u', 2, 660, 380},
          {'f', 0, 0, 0}},
         {"T touchBegan 1 10,10 [1 10,10]", "T touchBegan 2 200,150 [1 10,10] [2 200,150]",
          "T touchMoved 1 20,20 [1 20,20] [2 200,150]", "T touchMoved 2 220,170 [1 20,20] [2 220,170]"}},
        {"end and move of an unknown touch", {{'e', 5, 450, 220}, {'u', 5, 450, 220}, {'f', 0, 0, 0}}, {}},
        {"nothing before the frame", {{'b', 1, 450, 220}, {'e', 1, 450, 220}}, {}},
    };
    // In the two-touch row, touch 2 moves, then touch 1, then touch 2 again. One move per touch
    // survives, at its latest place, and touch 1 comes first with touch 2 still listed at its old
    // 200,150.
    for (const Row& row : rows)
    {
        // A new view for each row keeps queued or known touches of one script out of the next.
        // This matters for the last row, which ends with its touches still waiting.
        GUIView view(1280, 720);
        view.addChild(view.layer->root(), "T", 400, 300);
        for (const Step& s : row.steps)
        {
            if (s.what == 'b')
                view.layer->touchBegan(s.id, 1, s.x, s.y);
            else if (s.what == 'u')
                view.layer->touchUpdated(s.id, 1, s.x, s.y);
            else if (s.what == 'e')
                view.layer->touchEnded(s.id, 1, s.x, s.y);
            else
                view.layer->update(0.016f);
        }
        EXPECT_EQ(view.journal, row.delivered) << row.name;
    }
}

TEST(GUILayer, DragsGoToTheComponentThatTakesThem)
{
    {
        // A move before any enter enters first, at the view position.
        GUIView view(1280, 720);
        RecordingComponent* first = view.addChild(view.layer->root(), "first", 400, 300);
        // The journal shows two coordinate systems here: the made-up enter carries the raw
        // 450,220, while the move itself is relative to the child, 10,10. The child becomes the
        // target although acceptsDrags was never set.
        view.layer->dragMoved(kObject, 450, 220);
        EXPECT_EQ(view.layer->dragTarget(), first);
        view.layer->dropped(kObject, 460, 230);
        // The exit is still delivered to the target, at 470 - 440 = 30, and only then is the
        // target forgotten. The drop that follows finds none and leaves no entry.
        view.layer->dragExited(kObject, 470, 240);
        EXPECT_EQ(view.layer->dragTarget(), nullptr);
        view.layer->dropped(kObject, 470, 240); // no target: dropped
        EXPECT_EQ(view.journal, (Journal{"first dragEntered Object 450,220", "first dragMoved Object 10,10",
                                         "first dropped Object 20,20", "first dragExited Object 30,30"}));
    }
    {
        // The enter climbs from the first child until someone takes it.
        GUIView view(1280, 720);
        RecordingComponent* outer = view.addChild(view.layer->root(), "outer", 400, 300);
        view.layer->dragEntered(kObject, 450, 220);
        // Being asked is not the same as being chosen: outer records the first enter but refuses
        // it. A later enter asks again, so switching acceptsDrags on in between is enough.
        EXPECT_EQ(view.layer->dragTarget(), nullptr); // nobody takes it
        outer->acceptsDrags = true;
        view.layer->dragEntered(kObject, 460, 230);
        EXPECT_EQ(view.layer->dragTarget(), outer);
        EXPECT_EQ(view.journal, (Journal{"outer dragEntered Object 10,10", "outer dragEntered Object 20,20"}));
    }
}

// Run under the sanitizers: every reference the layer holds to a component
// is dropped when the component dies.
TEST(GUILayer, ADestroyedComponentLeavesNoReferenceBehind)
{
    // The holder is made the target of every kind of input at once: key focus, mouse capture,
    // drag, held key and a touch that has been delivered by an update.
    GUIView view(1280, 720);
    engine3D::GUILayer& layer = *view.layer;
    RecordingComponent* holder = view.addFullViewChild("holder");
    holder->acceptsDrags = true;
    holder->requestKeyFocus();
    layer.mousePressed(1, 1, 0, 10, 10);
    layer.dragEntered(kObject, 10, 10);
    layer.keyPressed(kControlKey, 0x11, 1, false);
    layer.touchBegan(1, 1, 10, 10);
    layer.update(0.016f);
    // These must hold before the deletion. Otherwise the null results afterwards would prove
    // nothing.
    ASSERT_EQ(layer.mouseTarget(), holder);
    ASSERT_EQ(layer.dragTarget(), holder);
    ASSERT_TRUE(layer.isKeyPressed(kControlKey));

    // The component is deleted while it is still in the tree, so its own destruction has to undo
    // every link from the layer.
    delete holder;
    EXPECT_EQ(layer.mouseTarget(), nullptr);
    EXPECT_EQ(layer.dragTarget(), nullptr);
    EXPECT_EQ(layer.keyFocus(), layer.root());
    EXPECT_FALSE(layer.isKeyPressed(kControlKey));

    // Entries made up to and during the deletion do not matter. From here on a single entry would
    // mean that input still found a component.
    view.journal.clear();
    layer.mouseMoved(0, 1, 0, 20, 20);
    layer.mouseReleased(1, 0, 0, 20, 20);
    layer.wheelTurned(0, 0, 20, 20, 2, 120);
    layer.gestureRotate(0, 0, 20, 20, 2, 4);
    layer.gestureRotateEnded(0, 0, 20, 20, 2, 0);
    layer.keyPressed(0x41, 0x26, 0, false);
    // The release, the touch calls and the drag calls below continue sequences that the dead
    // component had begun, which is where an old pointer would be used.
    layer.keyReleased(kControlKey, 0x11, 0, false);
    layer.touchUpdated(1, 1, 20, 20);
    layer.touchEnded(1, 1, 20, 20);
    layer.dragMoved(kObject, 20, 20);
    layer.dropped(kObject, 20, 20);
    layer.dragExited(kObject, 20, 20);
    layer.releaseHeldKeys();
    layer.update(0.016f);
    EXPECT_TRUE(view.journal.empty());
}

TEST(GUILayer, TheRegistryListsLiveLayersInOrder)
{
    const engine3D::GUILayerRegistry& registry = engine3D::GUILayerRegistry::instance();
    // Other layers may already be registered, so places and sizes are counted from this number and
    // not from zero.
    const size_t before = registry.layers().size();
    auto first = std::make_unique<engine3D::GUILayer>(nullptr);
    auto second = std::make_unique<engine3D::GUILayer>(nullptr);
    ASSERT_EQ(registry.layers().size(), before + 2);
    EXPECT_EQ(registry.layers()[before], first.get());
    EXPECT_EQ(registry.layers()[before + 1], second.get());
    // Removing the earlier layer must keep the later one listed, now one place further forward.
    first.reset();
    EXPECT_EQ(registry.layers().size(), before + 1);
    EXPECT_EQ(registry.layers().back(), second.get());
}
