#include "GUI_QML/Shell/HandOverQueue.h"

#include "Utilities/Log.h"

#include <QGuiApplication>
#include <QTimer>
#include <QWindow>

HandOverQueue::HandOverQueue(std::function<void(const QString&)> handler, QObject* parent)
    : QObject(parent), mHandler(std::move(handler))
{
}

void HandOverQueue::push(const QString& message)
{
    if (mClosed)
    {
        utilities::log(eLogLevelInfo, __FILE__, __LINE__, "Message from a later start dropped: the run ends");
        return;
    }
    mWaiting.append(message);
    handleWaiting();
}

void HandOverQueue::close()
{
    mClosed = true;
    mWaiting.clear();
}

void HandOverQueue::handleWaiting()
{
    // A box the handler opened returns here when it closes: the loop below
    // goes on with the next message then.
    if (mHandling)
        return;
    while (!mWaiting.isEmpty() && !mClosed)
    {
        if (QWindow* modal = QGuiApplication::modalWindow())
        {
            awaitEndOf(modal);
            return;
        }
        const QString message = mWaiting.takeFirst();
        mHandling = true;
        mHandler(message);
        mHandling = false;
    }
}

void HandOverQueue::awaitEndOf(QWindow* modal)
{
    if (mAwaited == modal)
        return;
    if (mAwaited)
        disconnect(mAwaited, nullptr, this, nullptr);
    mAwaited = modal;
    // From the event loop: the box's own loop is still ending when it hides.
    const auto again = [this] {
        if (mAwaited)
            disconnect(mAwaited, nullptr, this, nullptr);
        mAwaited = nullptr;
        QTimer::singleShot(0, this, [this] { handleWaiting(); });
    };
    connect(modal, &QWindow::visibleChanged, this, [again](bool visible) {
        if (!visible)
            again();
    });
    connect(modal, &QObject::destroyed, this, again);
}
