// The later starts' messages handed over one at a time: none while the
// handler's own box or any other modal window is open, each in its turn
// once it closes, none after the run's end.
#include "GUI_QML/Shell/HandOverQueue.h"

#include <QCoreApplication>
#include <QDialog>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace hand_over_queue_test
{
// Records "<message" and ">message" around each handling; a message that
// starts with "box" opens a modal box for the handling's length, as a
// refusal does, and the first such box runs `whileOpen` before it closes.
// One that starts with "busy" runs `whileOpen` inside the handling without
// any box, as a load that lets the event loop turn does.
struct RecordingHandler
{
    void operator()(const QString& message)
    {
        journal.push_back("<" + message.toStdString());
        if (message.startsWith(QLatin1String("busy")))
        {
            const std::function<void()> once = std::move(whileOpen);
            whileOpen = nullptr;
            if (once)
                once();
        }
        if (message.startsWith(QLatin1String("box")))
        {
            QDialog box;
            box.setModal(true);
            QTimer::singleShot(0, &box, [this, &box] {
                const std::function<void()> once = std::move(whileOpen);
                whileOpen = nullptr;
                if (once)
                    once();
                box.accept();
            });
            box.exec();
        }
        journal.push_back(">" + message.toStdString());
    }
    std::vector<std::string> journal;
    std::function<void()> whileOpen;
};

void processEventsUntil(const std::function<bool()>& condition)
{
    for (int round = 0; round < 1000 && !condition(); ++round)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}
} // namespace hand_over_queue_test

// Messages that arrive while the handler's box is open wait for it, then go
// one at a time in the order they came, the second box after the first.
TEST(HandOverQueue, MessagesDuringABoxWaitForItAndGoInTurn)
{
    using namespace hand_over_queue_test;
    RecordingHandler handler;
    HandOverQueue queue([&handler](const QString& message) { handler(message); });
    std::vector<std::string> seenWhileOpen;
    int waitingWhileOpen = -1;
    handler.whileOpen = [&] {
        for (const char* message : {"box 2", "plain 3", "box 4"})
            queue.push(QString::fromLatin1(message));
        seenWhileOpen = handler.journal;
        waitingWhileOpen = queue.waiting();
    };
    queue.push(QStringLiteral("box 1"));
    processEventsUntil([&] { return handler.journal.size() == 8; });
    EXPECT_EQ(seenWhileOpen, (std::vector<std::string>{"<box 1"}));
    EXPECT_EQ(waitingWhileOpen, 3);
    EXPECT_EQ(handler.journal, (std::vector<std::string>{"<box 1", ">box 1", "<box 2", ">box 2", "<plain 3",
                                                         ">plain 3", "<box 4", ">box 4"}));
    EXPECT_EQ(queue.waiting(), 0);
}

// A message that arrives while a handling is under way without any box
// waits for that handling to end: handled at once, it would start inside
// the other.
TEST(HandOverQueue, AMessageDuringAHandlingWithoutABoxWaitsForIt)
{
    using namespace hand_over_queue_test;
    RecordingHandler handler;
    HandOverQueue queue([&handler](const QString& message) { handler(message); });
    int waitingDuring = -1;
    handler.whileOpen = [&] {
        queue.push(QStringLiteral("plain 2"));
        waitingDuring = queue.waiting();
    };
    queue.push(QStringLiteral("busy 1"));
    processEventsUntil([&] { return handler.journal.size() == 4; });
    EXPECT_EQ(waitingDuring, 1);
    EXPECT_EQ(handler.journal, (std::vector<std::string>{"<busy 1", ">busy 1", "<plain 2", ">plain 2"}));
    EXPECT_EQ(queue.waiting(), 0);
}

// A modal window the handler did not open (a refusal at the program's start,
// say) holds the messages back too, until it is hidden or gone.
TEST(HandOverQueue, AnOpenModalWindowHoldsTheMessagesBack)
{
    using namespace hand_over_queue_test;
    for (const bool destroyed : {false, true})
    {
        SCOPED_TRACE(destroyed ? "destroyed" : "hidden");
        RecordingHandler handler;
        HandOverQueue queue([&handler](const QString& message) { handler(message); });
        auto box = std::make_unique<QDialog>();
        box->setModal(true);
        box->show();
        QCoreApplication::processEvents();
        queue.push(QStringLiteral("plain 1"));
        queue.push(QStringLiteral("plain 2"));
        QCoreApplication::processEvents();
        EXPECT_TRUE(handler.journal.empty());
        EXPECT_EQ(queue.waiting(), 2);
        if (destroyed)
            box.reset();
        else
            box->hide();
        processEventsUntil([&] { return handler.journal.size() == 4; });
        EXPECT_EQ(handler.journal, (std::vector<std::string>{"<plain 1", ">plain 1", "<plain 2", ">plain 2"}));
    }
}

// At the run's end the waiting messages go, and so does any later one, even
// while a handling is still under way.
TEST(HandOverQueue, AClosedQueueHandlesNothingMore)
{
    using namespace hand_over_queue_test;
    RecordingHandler handler;
    HandOverQueue queue([&handler](const QString& message) { handler(message); });
    handler.whileOpen = [&] {
        queue.push(QStringLiteral("plain 2"));
        queue.close();
        queue.push(QStringLiteral("plain 3"));
    };
    queue.push(QStringLiteral("box 1"));
    processEventsUntil([&] { return handler.journal.size() >= 2; });
    QCoreApplication::processEvents();
    EXPECT_EQ(handler.journal, (std::vector<std::string>{"<box 1", ">box 1"}));
    EXPECT_EQ(queue.waiting(), 0);
}
