/*
 * Turns the GUI events a component receives into lines of text, so that a test can compare whole
 * sequences of calls. Each handler passes its own name to a helper that formats the event, and all
 * of them end in one append to the journal. Components given the same vector interleave their
 * entries in call order, which shows the order of delivery between them.
 */
#pragma once

#include "Engine3D/GUIComponent.h"
#include "Engine3D/GUIDragAndDropEvent.h"
#include "Engine3D/GUIGestureRotateEvent.h"
#include "Engine3D/GUIKeyEvent.h"
#include "Engine3D/GUIMouseEvent.h"
#include "Engine3D/GUITouchEvent.h"
#include "Engine3D/GUIWheelEvent.h"

#include <cstdio>
#include <string>
#include <vector>

namespace guitest
{
// A component that writes every call it gets into a shared journal as
// "<name> <handler> <details>", positions as they arrived (component-local).
// It takes keys when asked to, and drags when acceptsDrags is set.
class RecordingComponent : public engine3D::GUIComponent
{
public:
    // The journal is held by reference and must outlive the component. In the initialiser the
    // outer name is the member and the inner one the parameter.
    RecordingComponent(const std::string& name, std::vector<std::string>& journal) : journal(journal) { setName(name); }

    void touchBegan(engine3D::GUITouchEvent* e) override { touch("touchBegan", e); }
    void touchMoved(engine3D::GUITouchEvent* e) override { touch("touchMoved", e); }
    void touchEnded(engine3D::GUITouchEvent* e) override { touch("touchEnded", e); }
    void mousePressed(engine3D::GUIMouseEvent* e) override { located("mousePressed", e); }
    void mouseMoved(engine3D::GUIMouseEvent* e) override { located("mouseMoved", e); }
    void mouseDragged(engine3D::GUIMouseEvent* e) override { located("mouseDragged", e); }
    void mouseReleased(engine3D::GUIMouseEvent* e) override { located("mouseReleased", e); }
    void wheelTurned(engine3D::GUIWheelEvent* e) override { located("wheelTurned", e); }
    void gestureRotate(engine3D::GUIGestureRotateEvent* e) override { located("gestureRotate", e); }
    void gestureRotateEnded(engine3D::GUIGestureRotateEvent* e) override { located("gestureRotateEnded", e); }
    void keyPressed(engine3D::GUIKeyEvent* e) override { key("keyPressed", e); }
    void keyReleased(engine3D::GUIKeyEvent* e) override { key("keyReleased", e); }
    void dragEntered(engine3D::GUIDragAndDropEvent* e) override { drag("dragEntered", e); }
    void dragMoved(engine3D::GUIDragAndDropEvent* e) override { drag("dragMoved", e); }
    void dropped(engine3D::GUIDragAndDropEvent* e) override { drag("dropped", e); }
    void dragExited(engine3D::GUIDragAndDropEvent* e) override { drag("dragExited", e); }
    void keyFocusIn() override { write("keyFocusIn"); }
    void keyFocusOut() override { write("keyFocusOut"); }
    void visibilityChanged(bool visible) override { write(std::string("visibilityChanged ") + (visible ? "1" : "0")); }

    // Applies to presses and releases alike; the entry is written whether or not the key is taken.
    bool acceptsKeys = false;
    bool acceptsDrags = false;
    std::vector<std::string>& journal;

private:
    // The name is read at each call, so renaming the component changes later entries only. A
    // component "a" being shown gives "a visibilityChanged 1".
    void write(const std::string& text) { journal.push_back(name() + " " + text); }
    static std::string at(const engine3D::GUILocatedEvent* e)
    {
        // std::to_string prints integers plainly but floating-point values with six decimals, so
        // expected entries must follow the type of the position.
        return std::to_string(e->position().x) + "," + std::to_string(e->position().y);
    }
    void located(const char* handler, const engine3D::GUILocatedEvent* e) { write(std::string(handler) + " " + at(e)); }
    void touch(const char* handler, const engine3D::GUITouchEvent* e)
    {
        // Every touch point of the event is added in the container's order, after the event's own
        // id and position. With integer coordinates an entry could end "2 10,20 [1 5,6] [2
        // 10,20]"; with no points it ends after the position.
        std::string points;
        for (const auto& point : e->touchPoints())
            points += " [" + std::to_string(point.first) + " " + std::to_string(point.second->position.x) + "," +
                      std::to_string(point.second->position.y) + "]";
        write(std::string(handler) + " " + std::to_string(e->touchId()) + " " + at(e) + points);
    }
    void key(const char* handler, engine3D::GUIKeyEvent* e)
    {
        // Sixteen characters hold "0x", the eight digits of a 32-bit value and the terminator. The
        // # flag adds no prefix to zero, which is printed as "0".
        char native[16];
        std::snprintf(native, sizeof native, "%#x", static_cast<unsigned>(e->nativeVirtualKey()));
        char code[16];
        std::snprintf(code, sizeof code, "%#x", static_cast<unsigned>(e->key()));
        write(std::string(handler) + " " + code + " " + native);
        e->setAccepted(acceptsKeys);
    }
    void drag(const char* handler, engine3D::GUIDragAndDropEvent* e)
    {
        write(std::string(handler) + " " + e->data().dataType + " " + at(e));
        // Sets the answer both ways, so a refusal also overwrites an acceptance already on the
        // event.
        e->setAccepted(acceptsDrags);
    }
};
} // namespace guitest
