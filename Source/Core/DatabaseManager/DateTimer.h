#pragma once

#include "Utilities/ListenerList.h"

#include <cstdint>
#include <functional>

namespace core
{
class DateTimerListener;

// Milliseconds and seconds of calendar time since 1970-01-01 UTC.
int64_t currentTimeMs();
int64_t currentTimeS();
// Makes currentTimeMs answer from the source instead of the system clock, so
// that a test can tell what time the records it saves carry; null restores
// the system clock.
void setCurrentTimeMsSource(std::function<int64_t()> source);

// A timer of whole calendar seconds: it keeps counting while the program is
// idle. It can start with an offset, pause, resume and stop, and, polled by
// its owner through update, fires once when its counted time reaches the
// interval. Main thread only.
class DateTimer
{
public:
    // The calendar time in whole seconds; currentTimeS unless a test gives another.
    using Clock = std::function<int64_t()>;

    explicit DateTimer(Clock clock = nullptr);

    // Starts (or restarts) with the elapsed time at offset seconds.
    void start(int64_t offset);
    void pause();
    void resume();
    void stop();
    int64_t elapsed() const;
    bool isRunning() const { return mRunning; }
    bool isStarted() const { return mStarted; }
    // Seconds of counted time after which update fires; -1 never fires.
    void setInterval(int64_t interval) { mInterval = interval; }
    // Fires when the counted time has reached the interval: the timer stops
    // and tells every listener. A listener removed during that is not called.
    void update();

    void addListener(DateTimerListener* listener) { mListeners.add(listener); }
    void removeListener(DateTimerListener* listener) { mListeners.remove(listener); }

private:
    int64_t now() const;

    bool mRunning = false;
    bool mStarted = false;
    int64_t mStartTime = 0;
    int64_t mInterval = -1;
    int64_t mPauseTime = 0;
    utilities::ListenerList<DateTimerListener> mListeners;
    Clock mClock;
};
} // namespace core
