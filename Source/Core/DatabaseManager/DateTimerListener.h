#pragma once

#include <cstdint>

namespace core
{
class DateTimer;

// Told when a date timer has counted its interval.
class DateTimerListener
{
public:
    virtual ~DateTimerListener() = default;
    virtual void onDateTimerTick(DateTimer* timer, int64_t interval) = 0;
};
} // namespace core
