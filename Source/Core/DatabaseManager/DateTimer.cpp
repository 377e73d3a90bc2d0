/*
 * Reads calendar time and counts elapsed seconds from stored times instead of ticks. The timer
 * keeps a start time, which resume moves forward by the length of the pause, and fires only when
 * its owner calls update.
 */
#include "Core/DatabaseManager/DateTimer.h"

#include "Core/DatabaseManager/DateTimerListener.h"

#include <chrono>

namespace core
{
namespace
{
std::function<int64_t()>& timeMsSource()
{
    static std::function<int64_t()> sSource;
    return sSource;
}
} // namespace

void setCurrentTimeMsSource(std::function<int64_t()> source)
{
    timeMsSource() = std::move(source);
}

int64_t currentTimeMs()
{
    if (timeMsSource())
        return timeMsSource()();
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

int64_t currentTimeS()
{
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

DateTimer::DateTimer(Clock clock) : mClock(std::move(clock)) {}

int64_t DateTimer::now() const
{
    return mClock ? mClock() : currentTimeS();
}

void DateTimer::start(int64_t offset)
{
    mStarted = true;
    mRunning = true;
    // Starting at 1000 with an offset of 30 stores 970, so elapsed is 30 at once.
    mStartTime = now() - offset;
}

void DateTimer::pause()
{
    if (!mStarted || !mRunning)
        return;
    mRunning = false;
    mPauseTime = now();
}

void DateTimer::resume()
{
    if (!mStarted || mRunning)
        return;
    mRunning = true;
    // Started at 100, paused at 110 and resumed at 150, the start moves to 140 and elapsed is
    // still 10.
    mStartTime += now() - mPauseTime;
    mPauseTime = 0;
}

void DateTimer::stop()
{
    mStarted = false;
    mRunning = false;
}

int64_t DateTimer::elapsed() const
{
    if (!mStarted)
        return 0;
    return (mRunning ? now() : mPauseTime) - mStartTime;
}

void DateTimer::update()
{
    if (!mStarted)
        return;
    if (mInterval == -1 || elapsed() < mInterval)
        return;
    // Stopped before the listeners are told, so a listener can start the timer again from its
    // callback.
    mStarted = false;
    mRunning = false;
    mListeners.notify([this](DateTimerListener& listener) { listener.onDateTimerTick(this, mInterval); });
}
} // namespace core
