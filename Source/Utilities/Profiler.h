#pragma once

#include "Utilities/Stopwatch.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace utilities
{
// Process-wide named-timer profiler of the developer tools. Sections of the
// frame loop and of long operations are bracketed by begin and end (or a
// ProfileScope) with a name; each completed section adds a duration sample to
// its name, and a report gives per name the sample count, minimum, maximum,
// average and total, and the share of the period the total took.
class Profiler
{
public:
    struct ReportLine
    {
        std::string text;
        double totalMs;
    };

    // Publishes the instance; the application creates one with the engine.
    Profiler();
    ~Profiler();
    Profiler(const Profiler&) = delete;
    Profiler& operator=(const Profiler&) = delete;

    static Profiler* instance();

    // Start and stop the named section. Without a profiler they do nothing, so
    // sections may run before the engine creates it or after it is gone.
    static void begin(const char* name);
    static void end(const char* name);

    // The report period for flushIfDue; 0 turns the automatic report off.
    void setPeriod(int32_t milliseconds);
    int64_t periodNs() const { return mPeriodNs; }

    // Forgets every sample and running section and starts a new period.
    void reset();
    // The report lines, largest total first. Starts a new period.
    std::vector<ReportLine> report();
    // Called once per frame: when a period has passed since the last report,
    // logs the report and starts over. True when it reported.
    bool flushIfDue();

private:
    static Profiler* sInstance;

    // Samples in nanoseconds by name. A name appears at its first begin, so a
    // section that never ended shows with no sample.
    std::map<std::string, std::vector<uint64_t>, std::less<>> mSamples;
    std::map<std::string, std::unique_ptr<Stopwatch>, std::less<>> mRunning;
    Stopwatch mStopwatch;
    int64_t mPeriodNs = 0;
};

// Brackets the section of its own lifetime with the given name (static text).
class ProfileScope
{
public:
    explicit ProfileScope(const char* name) : mName(name) { Profiler::begin(name); }
    ~ProfileScope() { Profiler::end(mName); }
    ProfileScope(const ProfileScope&) = delete;
    ProfileScope& operator=(const ProfileScope&) = delete;

private:
    const char* mName;
};
} // namespace utilities
