#pragma once

#include "EngineHarness.h"
#include "ItemsFixture.h"

#include "GUI_QML/Shell/InputItem.h"
#include "GUI_QML/Shell/RenderItem.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QQuickWindow>

namespace itemstest
{
using Pixel = math::Vector2<int>;

// The wrapper of a running program as far as the items need it: each engine
// update runs the application's frame.
class EngineWrapper : public qml::IApplicationWrapper
{
public:
    explicit EngineWrapper(core::Application& application) : application(application) { install(this); }
    ~EngineWrapper() override { install(nullptr); }

    void addListener(qml::ApplicationWrapperListener*) override {}
    void removeListener(qml::ApplicationWrapperListener*) override {}
    void update(float seconds) override { application.update(seconds); }
    QQuickView* mainView() const override { return nullptr; }

    core::Application& application;
};

// The engine of the engine tests behind a 1000 x 800 window holding the
// render item and the input item.
class ItemsScene : public enginetest::EngineHarness
{
public:
    ItemsScene() : wrapper(application())
    {
        window.resize(kWidth, kHeight);
        for (QQuickItem* item : {static_cast<QQuickItem*>(&render), static_cast<QQuickItem*>(&input)})
        {
            item->setParentItem(window.contentItem());
            item->setSize(QSizeF(kWidth, kHeight));
        }
        showFrame();
    }

    // One displayed frame: the window's swap, then the render item's paint,
    // which updates the engine before it draws.
    void showFrame()
    {
        application().incrementFrameSwappedCount();
        render.paint();
    }
    void send(QEvent&& event) { QCoreApplication::sendEvent(&input, &event); }
    void typeKey(int code)
    {
        send(QKeyEvent(QEvent::KeyPress, code, Qt::NoModifier));
        send(QKeyEvent(QEvent::KeyRelease, code, Qt::NoModifier));
    }
    // F6, pressed on `from`, eight moves with the left button held towards
    // `to` with a frame after each, released on `to`.
    void drawWall(const Pixel& from, const Pixel& to)
    {
        typeKey(Qt::Key_F6);
        send(QMouseEvent(QEvent::MouseButtonPress, QPointF(from.x, from.y), Qt::LeftButton, Qt::LeftButton,
                         Qt::NoModifier));
        showFrame();
        for (int k = 1; k <= 8; ++k)
        {
            const QPointF at(from.x + (to.x - from.x) * k / 8, from.y + (to.y - from.y) * k / 8);
            send(QMouseEvent(QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton, Qt::NoModifier));
            showFrame();
        }
        send(QMouseEvent(QEvent::MouseButtonRelease, QPointF(to.x, to.y), Qt::LeftButton, Qt::NoButton,
                         Qt::NoModifier));
        showFrame();
    }

    EngineWrapper wrapper;
    QQuickWindow window;
    qml::RenderItem render;
    qml::InputItem input;
};
} // namespace itemstest
