/*
 * Runs the timer on a clock that the tests move by hand, so that seconds pass without waiting. The
 * tests start, pause and update the timer, then read its elapsed time or the journal that the
 * listeners write to. Moving the clock alone fires nothing; the listeners are called from
 * update(). The last test compares the real clock functions with the system's date command.
 */
#include "Core/DatabaseManager/DateTimer.h"
#include "Core/DatabaseManager/DateTimerListener.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using core::DateTimer;

namespace
{
struct FakeClock
{
    int64_t now = 1000000;
    // The returned function refers to this object, so the clock must outlive the timer, and a
    // change of now is seen at the next reading.
    DateTimer::Clock clock()
    {
        return [this] { return now; };
    }
};

class RecordingListener : public core::DateTimerListener
{
public:
    explicit RecordingListener(std::vector<std::string>& journal, std::string name)
        : journal(journal), name(std::move(name))
    {
    }
    void onDateTimerTick(DateTimer* timer, int64_t interval) override
    {
        // Written before onTick runs, so the entry is there whatever the callback does to the
        // listeners.
        journal.push_back(name + " " + std::to_string(interval) + (timer == expected ? "" : " other timer"));
        if (onTick)
            onTick();
    }
    std::vector<std::string>& journal;
    std::string name;
    DateTimer* expected = nullptr;
    std::function<void()> onTick;
};
} // namespace

TEST(DateTimer, ElapsedPauseAndResume)
{
    FakeClock clock;
    DateTimer timer(clock.clock());
    EXPECT_EQ(timer.elapsed(), 0);
    timer.start(30);
    EXPECT_EQ(timer.elapsed(), 30);
    EXPECT_TRUE(timer.isRunning());
    clock.now += 100;
    timer.resume(); // running: nothing changes
    timer.pause();
    EXPECT_FALSE(timer.isRunning());
    EXPECT_TRUE(timer.isStarted());
    clock.now += 10;
    timer.pause(); // paused: nothing changes
    // 30 from the start plus 100 of running; the 10 seconds of pause do not count.
    EXPECT_EQ(timer.elapsed(), 130);
    timer.resume();
    clock.now += 5;
    EXPECT_EQ(timer.elapsed(), 135) << "10 s of pause removed";
    timer.stop();
    EXPECT_EQ(timer.elapsed(), 0);
    timer.pause();
    timer.resume();
    EXPECT_FALSE(timer.isStarted());
}

TEST(DateTimer, FiresOnceAtTheInterval)
{
    FakeClock clock;
    DateTimer timer(clock.clock());
    std::vector<std::string> journal;
    RecordingListener a(journal, "a");
    RecordingListener b(journal, "b");
    a.expected = b.expected = &timer;
    timer.addListener(&a);
    timer.addListener(&b);
    timer.setInterval(60);
    timer.start(0);
    clock.now += 59;
    timer.update();
    EXPECT_TRUE(journal.empty());
    clock.now += 1;
    timer.update();
    EXPECT_EQ(journal, (std::vector<std::string>{"a 60", "b 60"}));
    // Firing stops the timer, so it has to be started again for another tick.
    EXPECT_FALSE(timer.isStarted());
    clock.now += 600;
    timer.update();
    EXPECT_EQ(journal.size(), 2u) << "not again until restarted";

    // A paused timer fires once the time it counted reaches the interval.
    journal.clear();
    timer.start(0);
    clock.now += 30;
    timer.pause();
    clock.now += 1000;
    timer.update();
    EXPECT_TRUE(journal.empty());
    // The timer has counted 30 and is still paused. Lowering the interval from 60 to 30 makes the
    // next update fire without a resume.
    timer.setInterval(30);
    timer.update();
    EXPECT_EQ(journal, (std::vector<std::string>{"a 30", "b 30"}));

    journal.clear();
    // A negative interval turns firing off, however much time has been counted.
    timer.setInterval(-1);
    timer.start(1000000);
    timer.update();
    EXPECT_TRUE(journal.empty());
}

TEST(DateTimer, ListenersRemovedDuringTheTick)
{
    FakeClock clock;
    DateTimer timer(clock.clock());
    std::vector<std::string> journal;
    auto self = std::make_unique<RecordingListener>(journal, "self");
    auto other = std::make_unique<RecordingListener>(journal, "other");
    RecordingListener last(journal, "last");
    self->expected = other->expected = last.expected = &timer;
    // The first removes itself and destroys the second, which must not be called.
    self->onTick = [&] {
        timer.removeListener(self.get());
        timer.removeListener(other.get());
        other.reset();
    };
    timer.addListener(self.get());
    timer.addListener(other.get());
    timer.addListener(&last);
    timer.setInterval(1);
    // The 5 seconds given here are already past the interval of 1, so the first update fires. The
    // listeners receive the interval, 1, and not the elapsed time.
    timer.start(5);
    timer.update();
    EXPECT_EQ(journal, (std::vector<std::string>{"self 1", "last 1"}));
    journal.clear();
    timer.start(5);
    timer.update();
    EXPECT_EQ(journal, (std::vector<std::string>{"last 1"}));
}

TEST(DateTimer, ClockFunctions)
{
    FILE* date = popen("date +%s", "r");
    ASSERT_NE(date, nullptr);
    char text[32] = {};
    ASSERT_NE(fgets(text, sizeof(text), date), nullptr);
    pclose(date);
    const int64_t shell = std::atoll(text);
    const int64_t seconds = core::currentTimeS();
    // The second may change between the two readings, so a difference of 1 is allowed.
    EXPECT_LE(std::llabs(seconds - shell), 1);
    const int64_t ms = core::currentTimeMs();
    EXPECT_LE(std::llabs(ms / 1000 - core::currentTimeS()), 1);
}
