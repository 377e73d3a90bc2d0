/*
 * Drives the gesture recogniser with short text scripts and compares the listener calls it makes,
 * joined by spaces, with an expected string. A step becomes a mouse or touch event, a clock change
 * or a per-frame update; the recogniser then calls its listeners, which write into a journal that
 * run() returns and empties. Moves are judged at "frame" steps, so where a frame stands in a
 * script matters as much as the coordinates. The recogniser, the clock and the finger positions
 * carry over from one run() to the next on the same Gestures, while the case tables start each row
 * with a new one.
 */
#include "Engine3D/GUIGestureRecognizer.h"
#include "Engine3D/GUIGestureRecognizerListener.h"
#include "Engine3D/GUIMouseEvent.h"
#include "Engine3D/GUITouchEvent.h"

#include "PlatformTestSupport.h"
#include "ScriptSteps.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using engine3D::GUIGestureEvent;
using engine3D::GUIGestureRecognizer;
using engine3D::GUIGestureRecognizerListener;
using engine3D::GUIMouseEvent;
using engine3D::GUITouchEvent;
using platform::PlatformSpecifications;

namespace
{
// A screen of the given density (device pixel ratio 1) on a desktop or a phone.
class ScreenPlatform : public testsupport::TestPlatform
{
public:
    ScreenPlatform(double screenDpi, int32_t type) : mScreenDpi(screenDpi) { setDeviceType(type); }

protected:
    // The base class keeps the density in mDpi, and the pixel thresholds scale with it: 96 gives a
    // movement threshold of 9.6 px on a desktop, 100 gives 10 px.
    void computeDpi() override { mDpi = mScreenDpi; }

private:
    double mScreenDpi;
};

// Writes the name of every gesture call into a journal.
class GestureJournal : public GUIGestureRecognizerListener
{
public:
    // Keeps a reference to the journal, not a copy, so the vector must outlive the listener.
    // Several listeners can share one vector, which then shows the order of calls between them.
    GestureJournal(std::vector<std::string>& journal, const std::string& name = "") : mJournal(journal), mName(name)
    {
    }
    void tapped(GUIGestureEvent*) override { record("tapped"); }
    void doubleTapped(GUIGestureEvent*) override { record("doubleTapped"); }
    void panBegan(GUIGestureEvent*) override { record("panBegan"); }
    void panUpdated(GUIGestureEvent*) override { record("panUpdated"); }
    void panEnded(GUIGestureEvent*) override { record("panEnded"); }
    void pinchBegan(GUIGestureEvent*) override { record("pinchBegan"); }
    void pinchUpdated(GUIGestureEvent*) override { record("pinchUpdated"); }
    void pinchEnded(GUIGestureEvent*) override { record("pinchEnded"); }

protected:
    // Without a name the entry is the bare call, such as "tapped"; with the name "first" it is
    // "first.tapped".
    void record(const std::string& call) { mJournal.push_back(mName.empty() ? call : mName + "." + call); }

private:
    std::vector<std::string>& mJournal;
    std::string mName;
};

// A recogniser on a fake screen and a fake clock, driven by a script of steps
// separated by ";": "at MS" sets the clock, "press X Y", "drag X Y" and
// "release X Y" are left-button mouse events, "down ID X Y", "move ID X Y"
// and "up ID" are touch events, "frame" is the per-frame analysis.
struct Gestures
{
    // The clock lambda captures this and the recogniser holds the address of platform, so a
    // Gestures object must stay where it was built and not be copied or moved.
    explicit Gestures(double dpi = 96.0, int32_t type = PlatformSpecifications::DeviceTypeDesktop)
        : platform(dpi, type), recognizer(&platform, [this] { return nowNs; })
    {
        recognizer.addListener(&listener);
    }

    // Returns the calls of this script alone, in order, or an empty string if there were none.
    // Taps and touches of earlier scripts still count for the recogniser, so a later run can
    // complete a double tap.
    std::string run(const std::string& script)
    {
        testsupport::forEachStep(script, [this](const std::string& verb, std::istream& words) {
            // Words that a step does not have leave their variable at 0: "up 1" sets a alone, and
            // "frame" sets none.
            int32_t a = 0, b = 0, c = 0;
            words >> a >> b >> c;
            // The time is absolute, not a delay. The cast comes before the multiplication because
            // "at 5000" makes 5,000,000,000 ns, which does not fit in 32 bits.
            if (verb == "at")
                nowNs = int64_t(a) * 1000000;
            else if (verb == "press")
                mouse(engine3D::eGUIEventTypeMousePressed, a, b);
            else if (verb == "drag")
                mouse(engine3D::eGUIEventTypeMouseMoved, a, b);
            else if (verb == "release")
                mouse(engine3D::eGUIEventTypeMouseReleased, a, b);
            else if (verb == "down" || verb == "move" || verb == "up")
                touch(verb, a, b, c);
            else if (verb == "frame")
                recognizer.update(0.016f);
            else
                ADD_FAILURE() << "unknown step " << verb;
        });
        std::string calls;
        for (const std::string& call : journal)
            calls += (calls.empty() ? "" : " ") + call;
        // Emptied here so that the next run() does not report these calls again.
        journal.clear();
        return calls;
    }

    // The type selects the recogniser's entry point as well as the event's own type; anything
    // other than a press or a move goes to released().
    void mouse(int32_t type, int32_t x, int32_t y)
    {
        // Left button and Shift are set on every mouse event, including the release, so that
        // EventFields can find them again as "buttons 1 modifiers 4".
        const GUIMouseEvent event(type, engine3D::eGUIMouseButtonLeft, engine3D::eGUIMouseButtonLeft,
                                  engine3D::eGUIModifierShift, {x, y});
        if (type == engine3D::eGUIEventTypeMousePressed)
            recognizer.pressed(&event);
        else if (type == engine3D::eGUIEventTypeMouseMoved)
            recognizer.moved(&event);
        else
            recognizer.released(&event);
    }

    void touch(const std::string& verb, int32_t id, int32_t x, int32_t y)
    {
        // An "up" step names no place, so the position comes from the map. A finger that was never
        // put down or moved gets the map's default entry.
        if (verb == "up")
        {
            // A touch ends where it last moved.
            const GUITouchEvent event(engine3D::eGUIEventTypeTouchEnded, id, 1, lastTouchPositions[id]);
            recognizer.touchEnded(&event);
            return;
        }
        // Stored before the event is sent, for the "up" step that will need it. This also happens
        // for a finger the recogniser ignores, such as 7 in "move 7 10 10".
        lastTouchPositions[id] = {x, y};
        const bool down = verb == "down";
        const GUITouchEvent event(down ? engine3D::eGUIEventTypeTouchBegan : engine3D::eGUIEventTypeTouchMoved, id, 1,
                                  {x, y});
        if (down)
            recognizer.touchBegan(&event);
        else
            recognizer.touchUpdated(&event);
    }

    // Members are built in the order they are declared: the clock and the platform come before the
    // recogniser that is given them, and the journal before the listener that refers to it. Keep
    // this order when adding fields.
    int64_t nowNs = 0;
    ScreenPlatform platform;
    GUIGestureRecognizer recognizer;
    std::vector<std::string> journal;
    GestureJournal listener{journal};
    std::map<int32_t, GUIGestureEvent::Position> lastTouchPositions;
};

// One row of a table: the screen to simulate, the script to run on it and the exact calls
// expected, separated by single spaces. An empty calls string means that no listener method may be
// called.
struct ScriptCase
{
    const char* name;
    double dpi;
    int32_t deviceType;
    const char* script;
    const char* calls;
};

void runCases(const std::vector<ScriptCase>& cases)
{
    for (const ScriptCase& c : cases)
    {
        // A new recogniser for each row, with the clock back at 0, so that a tap in one row cannot
        // pair with a tap in the next.
        Gestures g(c.dpi, c.deviceType);
        EXPECT_EQ(g.run(c.script), c.calls) << c.name;
    }
}

constexpr int32_t kDesktop = PlatformSpecifications::DeviceTypeDesktop;
constexpr int32_t kPhone = PlatformSpecifications::DeviceTypePhone;
} // namespace

// At 96 dpi the movement threshold is a tenth of an inch, 96 / 10 = 9.6 px, on a desktop and 70%
// of that, 6.72 px, on a phone. The double-tap distance is half a centimetre: 96 * 0.5 / 2.54 =
// 18.898 px.
TEST(GUIGestureRecognizer, ThresholdsFollowTheScreen)
{
    {
        Gestures desktop;
        EXPECT_NEAR(desktop.recognizer.movementThreshold(), 9.6, 1e-9);
        EXPECT_NEAR(desktop.recognizer.doubleTapDistance(), 18.898, 1e-3);
    }
    {
        Gestures phone(96.0, kPhone);
        EXPECT_NEAR(phone.recognizer.movementThreshold(), 6.72, 1e-9);
    }
}

// The mouse: a tap is any release that did not end a pan; a pan begins at the
// first frame where the pointer moved at least T (9.6 px at 96 dpi, 10 px at
// 100 dpi, 6.72 px on a 96-dpi phone).
TEST(GUIGestureRecognizer, MouseTapsAndPans)
{
    // Distances are straight lines: (9, 3) is 9.49 px, (9, 4) is 9.85, (6, 8) is exactly 10, (6,
    // 3) is 6.71 and (6, 4) is 7.21. Once a pan has begun, each further frame reports panUpdated
    // even if the pointer stood still, as the row with two frames after one drag shows. A release
    // adds one more update if it lies away from the last frame's place.
    runCases({
        {"a 200 px move with no frame between press and release", 96, kDesktop,
         "press 100 100; drag 300 100; release 300 100", "tapped"},
        {"a long press without a move", 96, kDesktop, "press 100 100; frame; at 5000; frame; release 100 100",
         "tapped"},
        {"9.49 px does not begin a pan", 96, kDesktop, "press 100 100; drag 109 103; frame; release 109 103",
         "tapped"},
        {"9.85 px begins one", 96, kDesktop, "press 100 100; drag 109 104; frame; release 109 104",
         "panBegan panEnded"},
        {"exactly T begins one", 100, kDesktop, "press 100 100; drag 106 108; frame; drag 120 120; frame; release 120 120",
         "panBegan panUpdated panEnded"},
        {"9 px does not at 100 dpi", 100, kDesktop, "press 100 100; drag 109 100; frame; release 109 100", "tapped"},
        {"6.71 px does not on a phone", 96, kPhone, "press 100 100; drag 106 103; frame; release 106 103", "tapped"},
        {"7.2 px does on a phone", 96, kPhone, "press 100 100; drag 106 104; frame; release 106 104",
         "panBegan panEnded"},
        {"7.2 px does not on a desktop", 96, kDesktop, "press 100 100; drag 106 104; frame; release 106 104",
         "tapped"},
        {"the move counts only at a frame", 96, kDesktop,
         "press 100 100; frame; drag 150 100; frame; frame; release 150 100", "panBegan panUpdated panEnded"},
        // Moves and the release can fall between two frames on a busy
        // machine: the pan still ends where the button was let go.
        {"a release away from the last frame's place updates the pan first", 96, kDesktop,
         "press 100 100; drag 150 100; frame; drag 200 100; drag 250 100; release 250 100",
         "panBegan panUpdated panEnded"},
        {"a release where the last frame left the pan ends it alone", 96, kDesktop,
         "press 100 100; drag 150 100; frame; drag 200 100; frame; release 200 100",
         "panBegan panUpdated panEnded"},
    });
}

TEST(GUIGestureRecognizer, DoubleTaps)
{
    const std::string tapAt10 = "press 110 100; release 110 100";
    // A double tap is reported after the tap that completes it, never instead of it. In the first
    // row the time runs from the tap at 0, not from the previous tap: 300 and 450 ms are both
    // double, while 600 ms is not, although it comes just 150 ms after the third tap. A gap of 500
    // ms is already too long. The distance limit of 18.9 px lies between the rows with 18 and 19
    // px.
    runCases({
        {"0, 300, 450 and 600 ms within 10 px", 96, kDesktop,
         "at 0; press 100 100; release 100 100; at 300; press 110 100; release 110 100;"
         "at 450; press 110 100; release 110 100; at 600; press 110 100; release 110 100",
         "tapped tapped doubleTapped tapped doubleTapped tapped"},
        // The clock reads 0 and the tap is close to where the last tap
        // position starts: only a single tap has ever been measured.
        {"the first tap after start", 96, kDesktop, "at 0; press 2 2; release 2 2", "tapped"},
        {"19 px away is beyond half a centimetre", 96, kDesktop,
         "at 0; press 100 100; release 100 100; at 100; press 119 100; release 119 100", "tapped tapped"},
        {"18 px away is within it", 96, kDesktop,
         "at 0; press 100 100; release 100 100; at 100; press 118 100; release 118 100", "tapped tapped doubleTapped"},
        {"the second tap 500 ms later", 96, kDesktop,
         "at 0; press 100 100; release 100 100; at 500; press 100 100; release 100 100", "tapped tapped"},
        {"a pan between the taps does not restart the clock", 96, kDesktop,
         "at 0; press 100 100; release 100 100; at 100; press 100 100; drag 100 200; frame; release 100 200;"
         "at 200; press 100 100; release 100 100",
         "tapped panBegan panEnded tapped doubleTapped"},
    });
}

TEST(GUIGestureRecognizer, Touches)
{
    // In the first row the fingers go from 100 to 140 px apart, a change of 40 that begins a
    // pinch, while their opposite moves begin no pan. The parallel fingers move 5 px at the first
    // frame, below 9.6, and 10 px at the second, which begins the pan. At 100 dpi a pinch needs
    // more than 10 px: a distance of 110 is not enough, 111 is. When both gestures run, the pinch
    // is reported before the pan, at the beginning and at the end.
    runCases({
        {"a symmetric two-finger pinch starts no pan", 96, kDesktop,
         "down 1 100 100; down 2 200 100; move 1 80 100; move 2 220 100; frame; frame; up 1",
         "pinchBegan pinchUpdated pinchEnded"},
        {"two fingers in parallel pan at the first frame past T", 96, kDesktop,
         "down 1 100 100; down 2 200 100; move 1 105 100; move 2 205 100; frame;"
         "move 1 110 100; move 2 210 100; frame; move 1 120 100; move 2 220 100; frame; up 2",
         "panBegan panUpdated panEnded"},
        {"a pinch needs a change strictly above T", 100, kDesktop,
         "down 1 100 100; down 2 200 100; move 2 210 100; frame; move 2 211 100; frame",
         "pinchBegan"},
        {"one finger of a pinching pan ends both; the other is then ignored", 96, kDesktop,
         "down 1 100 100; down 2 200 100; move 1 112 100; move 2 240 100; frame; up 1;"
         "move 2 300 100; frame; up 2; frame",
         "pinchBegan panBegan pinchEnded panEnded"},
        {"the end of a third finger ends the pan; the others are ignored until a new touch", 96, kDesktop,
         "down 1 100 100; down 2 200 100; down 3 300 100; move 1 120 100; move 2 220 100; move 3 320 100; frame;"
         "up 3; move 1 160 100; move 2 260 100; frame; up 1; up 2; down 4 50 50; up 4",
         "panBegan panEnded tapped"},
        {"three fingers never pinch", 96, kDesktop,
         "down 1 100 100; down 2 200 100; down 3 300 100; move 3 350 100; frame; frame", ""},
        {"a touch end after a single-finger pan ends it without a tap", 96, kDesktop,
         "down 1 100 100; move 1 100 130; frame; up 1", "panBegan panEnded"},
        {"a single touch without a pan is a tap", 96, kDesktop, "down 1 100 100; move 1 100 105; frame; up 1",
         "tapped"},
        {"a two-finger touch that ends without a gesture is no tap", 96, kDesktop,
         "down 1 100 100; down 2 200 100; up 1; up 2", ""},
        {"touches of an unknown finger are ignored", 96, kDesktop, "move 7 10 10; up 7; frame", ""},
    });
}

// What the listeners read from the event during a pan and a pinch.
TEST(GUIGestureRecognizer, EventFields)
{
    // Copies the fields into text during the call, because the recogniser goes on using its event
    // and clears parts of it afterwards; a stored pointer would show the later state. Each string
    // keeps the latest call of its kind.
    struct Snapshot : GestureJournal
    {
        using GestureJournal::GestureJournal;
        void panBegan(GUIGestureEvent* e) override { atPanBegan = text(e); }
        void panUpdated(GUIGestureEvent* e) override { atPanUpdated = text(e); }
        void panEnded(GUIGestureEvent* e) override { atPanEnded = text(e); }
        void tapped(GUIGestureEvent* e) override { atTap = text(e) + (e->tapping() ? " tapping" : ""); }
        // Holds the scale of the last update, so a script with several pinch frames would show
        // just the final one.
        void pinchUpdated(GUIGestureEvent* e) override { scale = e->scale(); }
        static std::string text(const GUIGestureEvent* e)
        {
            auto p = [](const GUIGestureEvent::Position& v) { return std::to_string(v.x) + "," + std::to_string(v.y); };
            return "at " + p(e->position()) + " start " + p(e->startPosition()) + " begin " + p(e->beginPosition()) +
                   " previous " + p(e->previousPosition()) + " pointers " + std::to_string(e->pointerCount()) +
                   " buttons " + std::to_string(e->buttons()) + " modifiers " + std::to_string(e->modifiers());
        }
        std::string atPanBegan;
        std::string atPanUpdated;
        std::string atPanEnded;
        std::string atTap;
        float scale = 0.0f;
    };
    Gestures g;
    Snapshot snapshot(g.journal);
    // The snapshot takes the place of the default listener, so these scripts are judged by the
    // stored fields and not by the string that run() returns.
    g.recognizer.removeListener(&g.listener);
    g.recognizer.addListener(&snapshot);

    g.run("press 100 100; drag 110 120; frame; drag 130 150; frame; release 130 150");
    // The drag to (110, 120) is 22.4 px, past the threshold at the first frame. "start" is the
    // press, "begin" is where the pan was recognised, and "previous" is the place before this
    // frame, here still the press.
    EXPECT_EQ(snapshot.atPanBegan,
              "at 110,120 start 100,100 begin 110,120 previous 100,100 pointers 1 buttons 1 modifiers 4");
    // After the release, the recogniser's own event is back to no buttons, modifiers or pointers,
    // so a listener must read these during the call.
    EXPECT_EQ(g.recognizer.event().buttons(), 0);
    EXPECT_EQ(g.recognizer.event().modifiers(), 0);
    EXPECT_EQ(g.recognizer.event().pointerCount(), 0);
    EXPECT_FALSE(g.recognizer.event().panning());

    // A pan released between frames, away from where the last frame put it:
    // updated to the release, then ended there.
    g.run("at 1000; press 100 100; drag 110 120; frame; drag 130 150; release 170 190");
    // The drag to (130, 150) had no frame, so it leaves no trace: "previous" is still (110, 120)
    // from the last frame. panEnded repeats the same fields, since ending the pan does not move it
    // again.
    EXPECT_EQ(snapshot.atPanUpdated,
              "at 170,190 start 100,100 begin 110,120 previous 110,120 pointers 1 buttons 1 modifiers 4");
    EXPECT_EQ(snapshot.atPanEnded,
              "at 170,190 start 100,100 begin 110,120 previous 110,120 pointers 1 buttons 1 modifiers 4");

    // A touch tap is where the last analysis put the finger, not where it lifted.
    g.run("at 2000; down 1 40 40; move 1 44 40; frame; move 1 46 40; up 1");
    // The frame saw a move of 4 px, too short for a pan, and "begin" still followed the finger to
    // 44,40. The finger is already gone when the tap is reported, hence "pointers 0".
    EXPECT_EQ(snapshot.atTap,
              "at 44,40 start 40,40 begin 44,40 previous 40,40 pointers 0 buttons 0 modifiers 0 tapping");
    // The tapping flag holds during the call alone and is down again once run() returns.
    EXPECT_FALSE(g.recognizer.event().tapping());

    g.run("down 1 100 100; down 2 200 100; move 2 250 100; frame; move 2 300 100; frame; up 2");
    // The fingers start 100 px apart, the pinch begins at 150 and the next frame finds 200. The
    // scale is measured against the 150 of the frame that began the pinch, not against the 100 at
    // touch down: 200 / 150 is about 1.33.
    EXPECT_FLOAT_EQ(snapshot.scale, 200.0f / 150.0f);
}

// Calls go to a copy of the list: a listener that removes itself or another
// during a call leaves the others of that call in place.
TEST(GUIGestureRecognizer, ListenersRemovedDuringACall)
{
    struct Remover : GestureJournal
    {
        using GestureJournal::GestureJournal;
        // Writes its own entry before removing anyone, so the journal shows this call even when
        // the listener is among its own victims.
        void tapped(GUIGestureEvent* e) override
        {
            GestureJournal::tapped(e);
            for (GUIGestureRecognizerListener* victim : victims)
                recognizer->removeListener(victim);
        }
        // Set after construction, since the inherited constructor takes just the journal and the
        // name. It must be set before the first tap if there are victims.
        GUIGestureRecognizer* recognizer = nullptr;
        std::vector<GUIGestureRecognizerListener*> victims;
    };
    Gestures g;
    // Without this the default listener would add entries without a name between the expected
    // ones.
    g.recognizer.removeListener(&g.listener);
    Remover first(g.journal, "first");
    GestureJournal second(g.journal, "second");
    GestureJournal third(g.journal, "third");
    first.recognizer = &g.recognizer;
    // The first listener removes itself and the one that comes after it, which covers both a
    // listener already called and one still waiting for its call.
    first.victims = {&first, &second};
    g.recognizer.addListener(&first);
    g.recognizer.addListener(&second);
    g.recognizer.addListener(&third);

    // "second" is removed while "first" is being called, yet it still gets this tap; the removal
    // shows from the next tap on.
    EXPECT_EQ(g.run("press 1 1; release 1 1"), "first.tapped second.tapped third.tapped");
    // A double tap: each listener gets both calls before the next one.
    EXPECT_EQ(g.run("at 100; press 1 1; release 1 1"), "third.tapped third.doubleTapped");

    // Removing an unknown listener changes nothing.
    g.recognizer.removeListener(&second);
    // At 1000 ms the earlier taps are too old to pair with this one, so a single call is expected.
    EXPECT_EQ(g.run("at 1000; press 1 1; release 1 1"), "third.tapped");
}
