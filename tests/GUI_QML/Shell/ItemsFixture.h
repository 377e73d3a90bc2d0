#pragma once

#include "PlatformTestSupport.h"

#include "Engine3D/GUIComponent.h"
#include "Engine3D/GUIDragAndDropEvent.h"
#include "Engine3D/GUIGestureRotateEvent.h"
#include "Engine3D/GUIKeyEvent.h"
#include "Engine3D/GUILayer.h"
#include "Engine3D/GUIMouseEvent.h"
#include "Engine3D/GUITouchEvent.h"
#include "Engine3D/GUIWheelEvent.h"
#include "Engine3D/Scene.h"
#include "GUI_QML/Shell/ApplicationWrapperListener.h"
#include "GUI_QML/Shell/IApplicationWrapper.h"
#include "GUI_QML/Shell/ISceneView.h"

#include <algorithm>
#include <string>
#include <vector>

namespace itemstest
{
// A platform whose screen has the given device pixel ratio.
class RatioPlatform : public testsupport::TestPlatform
{
public:
    explicit RatioPlatform(double ratio) : ratio(ratio) {}
    double devicePixelRatio() override { return ratio; }
    double ratio;
};

// The application wrapper as the items see it, installed while it lives:
// it keeps the listeners and counts the frame updates.
class RecordingWrapper : public qml::IApplicationWrapper
{
public:
    RecordingWrapper() { install(this); }
    ~RecordingWrapper() override { install(nullptr); }

    void addListener(qml::ApplicationWrapperListener* listener) override { listeners.push_back(listener); }
    void removeListener(qml::ApplicationWrapperListener* listener) override
    {
        const auto found = std::find(listeners.begin(), listeners.end(), listener);
        if (found != listeners.end())
            listeners.erase(found);
    }
    void update(float seconds) override { updates.push_back(seconds); }
    QQuickView* mainView() const override { return view; }

    std::vector<qml::ApplicationWrapperListener*> listeners;
    std::vector<float> updates;
    QQuickView* view = nullptr;
};

inline std::string rectText(const engine3D::ViewportRect& r)
{
    return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) + "x" +
           std::to_string(r.height);
}

// A scene that counts its frames and copies, with the rectangle of the last.
class CountingSceneView : public qml::ISceneView
{
public:
    bool hasScene() const override { return sceneExists; }
    void render(const engine3D::ViewportRect& rect) override
    {
        ++renders;
        lastRender = rectText(rect);
    }
    void blit(const engine3D::ViewportRect& rect) override
    {
        ++blits;
        lastBlit = rectText(rect);
    }
    engine3D::Viewport* viewport() const override { return mainViewport; }

    bool sceneExists = true;
    engine3D::Viewport* mainViewport = nullptr;
    int renders = 0;
    int blits = 0;
    std::string lastRender;
    std::string lastBlit;
};

// The layer's full-view component: writes each call as
// "<handler> <button> <buttons> <modifiers> <x>,<y>" (wheel: "<buttons>
// <modifiers> <orientation> <delta>", keys: "<key> <modifiers>", touches:
// "<id> <x>,<y>", rotations: "<modifiers> <orientation> <value> <x>,<y>",
// drags: "<data type> <x>,<y>" with the record kept), uses keys when told
// to, and takes every drag.
class InputJournal : public engine3D::GUIComponent
{
public:
    explicit InputJournal(std::vector<std::string>& lines) : lines(lines) { setKeyFocusable(true); }

    void mousePressed(engine3D::GUIMouseEvent* e) override { mouse("pressed", e); }
    void mouseMoved(engine3D::GUIMouseEvent* e) override { mouse("moved", e); }
    void mouseDragged(engine3D::GUIMouseEvent* e) override { mouse("dragged", e); }
    void mouseReleased(engine3D::GUIMouseEvent* e) override { mouse("released", e); }
    void wheelTurned(engine3D::GUIWheelEvent* e) override
    {
        lines.push_back("wheel " + number(e->heldButtons()) + " " + number(e->modifiers()) + " " +
                        number(e->orientation()) + " " + number(e->delta()) + " " + at(e));
    }
    void keyPressed(engine3D::GUIKeyEvent* e) override { key("keyPressed", e); }
    void keyReleased(engine3D::GUIKeyEvent* e) override { key("keyReleased", e); }
    void touchBegan(engine3D::GUITouchEvent* e) override { touch("touchBegan", e); }
    void touchMoved(engine3D::GUITouchEvent* e) override { touch("touchMoved", e); }
    void touchEnded(engine3D::GUITouchEvent* e) override { touch("touchEnded", e); }
    void gestureRotate(engine3D::GUIGestureRotateEvent* e) override { rotate("rotate", e); }
    void gestureRotateEnded(engine3D::GUIGestureRotateEvent* e) override { rotate("rotateEnded", e); }
    void dragEntered(engine3D::GUIDragAndDropEvent* e) override { drag("dragEntered", e); }
    void dragMoved(engine3D::GUIDragAndDropEvent* e) override { drag("dragMoved", e); }
    void dragExited(engine3D::GUIDragAndDropEvent* e) override { drag("dragExited", e); }
    void dropped(engine3D::GUIDragAndDropEvent* e) override { drag("dropped", e); }

    bool usesKeys = false;
    std::vector<std::string>& lines;
    // The record of the last drag call (null when it had none).
    const void* dragRecord = nullptr;

private:
    static std::string number(int32_t value) { return std::to_string(value); }
    static std::string at(const engine3D::GUILocatedEvent* e)
    {
        return number(e->position().x) + "," + number(e->position().y);
    }
    void mouse(const char* handler, const engine3D::GUIMouseEvent* e)
    {
        lines.push_back(std::string(handler) + " " + number(e->button()) + " " + number(e->buttons()) + " " +
                        number(e->modifiers()) + " " + at(e));
    }
    void touch(const char* handler, const engine3D::GUITouchEvent* e)
    {
        lines.push_back(std::string(handler) + " " + number(e->touchId()) + " " + at(e));
    }
    void rotate(const char* handler, const engine3D::GUIGestureRotateEvent* e)
    {
        lines.push_back(std::string(handler) + " " + number(e->modifiers()) + " " + number(e->orientation()) + " " +
                        number(e->value()) + " " + at(e));
    }
    void drag(const char* handler, engine3D::GUIDragAndDropEvent* e)
    {
        lines.push_back(std::string(handler) + " " + e->data().dataType + " " + at(e));
        dragRecord = e->data().data;
        e->setAccepted(true);
    }
    void key(const char* handler, engine3D::GUIKeyEvent* e)
    {
        lines.push_back(std::string(handler) + " " + number(e->key()) + " " + number(e->modifiers()));
        e->setAccepted(usesKeys);
    }
};

// The engine's input side without an engine: a layer whose full-view
// component is the journal, holding the key focus.
struct JournalLayer
{
    JournalLayer() : layer(nullptr), journal(new InputJournal(lines))
    {
        layer.root()->addChild(journal);
        layer.setKeyFocus(journal);
    }
    std::vector<std::string> lines;
    engine3D::GUILayer layer;
    InputJournal* journal;
};
} // namespace itemstest
