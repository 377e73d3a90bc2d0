// The engine's input events: what their copies keep and what buttons()
// answers for each class.
#include "Engine3D/GUIDragAndDropEvent.h"
#include "Engine3D/GUIGestureEvent.h"
#include "Engine3D/GUIGestureRotateEvent.h"
#include "Engine3D/GUIKeyEvent.h"
#include "Engine3D/GUIMouseEvent.h"
#include "Engine3D/GUITouchEvent.h"
#include "Engine3D/GUIWheelEvent.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>

using namespace engine3D;

namespace
{
// The address of this constant stands for the dragged object. describe() compares pointers, so the
// value 0 is never read.
const int kDraggedRecord = 0;

// Every field an event shows through its accessors, on one line.
std::string describe(const GUIEvent* e)
{
    // clone() may return null, as the "gesture" row expects, and turning that into text lets the
    // table compare it like any other answer.
    if (!e)
        return "null";
    std::ostringstream s;
    s << "type " << e->type() << " mods " << e->modifiers() << " accepted " << e->isAccepted() << " buttons "
      << e->buttons();
    // The casts from here on are independent tests, not an else-chain, because one event can match
    // several: a mouse event prints its position here and then its button. The expected strings
    // depend on the order of these blocks.
    if (const auto* l = dynamic_cast<const GUILocatedEvent*>(e))
        s << " at " << l->position().x << "," << l->position().y;
    if (const auto* m = dynamic_cast<const GUIMouseEvent*>(e))
        s << " button " << m->button();
    if (const auto* k = dynamic_cast<const GUIKeyEvent*>(e))
        s << " key " << k->key() << " native " << k->nativeVirtualKey() << " repeat " << k->isAutoRepeat();
    // heldButtons() is printed apart from buttons() because the two differ here: the wheel row,
    // built with 4, reads "buttons 0" and "held 4".
    if (const auto* w = dynamic_cast<const GUIWheelEvent*>(e))
        s << " held " << w->heldButtons() << " orientation " << w->orientation() << " delta " << w->delta();
    if (const auto* r = dynamic_cast<const GUIGestureRotateEvent*>(e))
        s << " held " << r->heldButtons() << " orientation " << r->orientation() << " value " << r->value();
    if (const auto* t = dynamic_cast<const GUITouchEvent*>(e))
        s << " touch " << t->touchId() << " flag " << t->flag() << " points " << t->touchPoints().size();
    if (const auto* d = dynamic_cast<const GUIDragAndDropEvent*>(e))
        s << " data " << d->data().dataType << (d->data().data == &kDraggedRecord ? " record" : " none");
    return s.str();
}
} // namespace

// Each row builds one event, copies it with clone() and, if it has a position, with cloneAt(),
// then compares the text of the copies. Types are printed as numbers, so renumbering the event
// types breaks these strings.
TEST(GUIEvents, CopiesKeepTheirClassAndFields)
{
    // Static storage lets the touch lambda take the address without capturing it, and keeps that
    // address valid for as long as an event holds it.
    static GUITouchPoint point{3, {5, 6}};
    struct Row
    {
        const char* name;
        // The lambdas that use p capture it by reference, so they must run while p is in scope, as
        // the loop below does.
        std::function<std::unique_ptr<GUIEvent>()> make;
        const char* clone;
        // Copy at (7, 9); empty for key events, which have no position.
        const char* cloneAt;
    };
    const math::Vector2<int32_t> p(30, 40);
    // Values written in hex are expected in decimal: key 0x41 reads 65 and native 0x26 reads 38.
    // The mouse row uses different numbers for button (0), held buttons (3) and modifiers (4), so
    // a swapped field shows.
    const Row rows[] = {
        {"key press", [] { return std::make_unique<GUIKeyEvent>(eGUIEventTypeKeyPressed, 1, 0x41, 0x26, false); },
         "type 8 mods 1 accepted 0 buttons 0 key 65 native 38 repeat 0", ""},
        {"mouse drag", [&] { return std::make_unique<GUIMouseEvent>(eGUIEventTypeMouseMoved, 0, 3, 4, p); },
         "type 1 mods 4 accepted 0 buttons 3 at 30,40 button 0", "type 1 mods 4 accepted 0 buttons 3 at 7,9 button 0"},
        {"wheel", [&] { return std::make_unique<GUIWheelEvent>(eGUIEventTypeWheelTurned, 4, 2, 2, -120, p); },
         "type 10 mods 2 accepted 0 buttons 0 at 30,40 held 4 orientation 2 "
         "delta -120",
         "type 10 mods 2 accepted 0 buttons 0 at 7,9 held 4 orientation 2 delta "
         "-120"},
        {"rotate step",
         [&] { return std::make_unique<GUIGestureRotateEvent>(eGUIEventTypeGestureRotate, 0, 0, 2, 14, p); },
         "type 11 mods 0 accepted 0 buttons 0 at 30,40 held 0 orientation 2 "
         "value 14",
         "type 11 mods 0 accepted 0 buttons 0 at 7,9 held 0 orientation 2 value "
         "14"},
        // A copied end must still end the gesture.
        {"rotate end",
         [&] { return std::make_unique<GUIGestureRotateEvent>(eGUIEventTypeGestureRotateEnded, 0, 1, 2, -6, p); },
         "type 12 mods 1 accepted 0 buttons 0 at 30,40 held 0 orientation 2 "
         "value -6",
         "type 12 mods 1 accepted 0 buttons 0 at 7,9 held 0 orientation 2 value "
         "-6"},
        {"touch with points",
         [&] {
             auto e = std::make_unique<GUITouchEvent>(eGUIEventTypeTouchMoved, 3, 1, p);
             // One point goes in, yet both expected strings say "points 0": a copy keeps the touch
             // id and the flag but not the list of points.
             e->setTouchPoints({{3, &point}});
             return e;
         },
         "type 4 mods 0 accepted 0 buttons 0 at 30,40 touch 3 flag 1 points 0",
         "type 4 mods 0 accepted 0 buttons 0 at 7,9 touch 3 flag 1 points 0"},
        {"drag taken",
         [&] {
             return std::make_unique<GUIDragAndDropEvent>(eGUIEventTypeDragMoved,
                                                          GUIDragAndDropData{"Object", &kDraggedRecord}, p);
         },
         "type 15 mods 0 accepted 1 buttons 0 at 30,40 data Object record",
         "type 15 mods 0 accepted 1 buttons 0 at 7,9 data Object record"},
        {"gesture", [] { return std::make_unique<GUIGestureEvent>(); }, "null", "null"},
    };
    for (const Row& row : rows)
    {
        // Every source is accepted: only drag copies may keep the flag.
        const std::unique_ptr<GUIEvent> source = row.make();
        source->setAccepted(true);
        // The temporary unique_ptr lives until the end of the full expression, so the raw pointer
        // stays valid while describe() reads it.
        EXPECT_EQ(describe(source->clone().get()), row.clone) << row.name << " clone";
        // A key event fails this cast, so the empty cloneAt text of its row is never compared.
        if (const auto* located = dynamic_cast<const GUILocatedEvent*>(source.get()))
        {
            EXPECT_EQ(describe(located->cloneAt({7, 9}).get()), row.cloneAt) << row.name << " cloneAt";
        }
    }

    // A drag refused by its handler gives copies that refuse too.
    GUIDragAndDropEvent refused(eGUIEventTypeDragEntered, GUIDragAndDropData{"Material", nullptr}, p);
    refused.setAccepted(false);
    EXPECT_EQ(describe(refused.clone().get()), "type 13 mods 0 accepted 0 buttons 0 at 30,40 data Material none");
    EXPECT_EQ(describe(refused.cloneAt({1, 2}).get()), "type 13 mods 0 accepted 0 buttons 0 at 1,2 data Material none");
}

TEST(GUIEvents, ButtonsComeFromGesturesAndMiceOnly)
{
    GUIGestureEvent gesture;
    EXPECT_EQ(gesture.type(), eGUIEventTypeGesture);
    EXPECT_EQ(gesture.position(), math::Vector2<int32_t>(0, 0));
    gesture.setButtons(eGUIMouseButtonRight);
    // Asking through the base reference checks that the call reaches the gesture's own answer: the
    // right button set above must read back as 2.
    const GUIEvent& asEvent = gesture;
    EXPECT_EQ(asEvent.buttons(), 2);
    EXPECT_EQ(asEvent.asGestureEvent(), &gesture);
    EXPECT_EQ(asEvent.asMouseEvent(), nullptr);

    // The arguments are button, held buttons, modifiers and position, in the order the mouse row
    // above shows with 0, 3 and 4.
    const GUIMouseEvent release(eGUIEventTypeMouseReleased, 1, 1, 0, {0, 0});
    EXPECT_EQ(static_cast<const GUIEvent&>(release).buttons(), 1);
    EXPECT_EQ(release.asTouchEvent(), nullptr);
}
