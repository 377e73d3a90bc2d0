#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>

class QWindow;

// Hands the messages of later starts to a handler one at a time, in the
// order they came. A refusal's box is modal and runs an event loop of its
// own, in which the next message would otherwise open a second box over the
// first: a message that arrives while the handler runs, or while any modal
// window is open, waits until that window is gone and then goes in its turn.
class HandOverQueue : public QObject
{
public:
    explicit HandOverQueue(std::function<void(const QString&)> handler, QObject* parent = nullptr);

    // Handles the message now when nothing is open, else keeps it.
    void push(const QString& message);
    // The waiting messages are dropped, and every later one too (logged):
    // the run is ending.
    void close();
    int waiting() const { return mWaiting.size(); }

private:
    void handleWaiting();
    // Calls handleWaiting once the modal window is hidden or gone.
    void awaitEndOf(QWindow* modal);

    std::function<void(const QString&)> mHandler;
    QStringList mWaiting;
    QPointer<QWindow> mAwaited;
    bool mHandling = false;
    bool mClosed = false;
};
