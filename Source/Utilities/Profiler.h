#pragma once

#include "Utilities/Stopwatch.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

namespace utilities
{
// Process-wide named-timer profiler of the developer tools. Sections of the
// frame loop and of long operations are bracketed by begin and end (or a
// ProfileScope) with a name; each completed section adds a duration sample to
// its name, and a report gives per name the sample count, minimum, maximum,
// average and total, and the share of the period the total took.
//
// A name keeps running figures (count, minimum, maximum, total), not its
// samples: a long session holds a fixed record per name however many
// sections complete.
class Profiler
{
public:
    struct ReportLine
    {
        std::string text;
        double totalMs;
    };

    // Publishes the instance; the application creates one with the engine.
    // The sections and the report period are timed on the source, in
    // nanoseconds; an empty source means the steady clock.
    explicit Profiler(Stopwatch::TimeSource source = {});
    ~Profiler();
    Profiler(const Profiler&) = delete;
    Profiler& operator=(const Profiler&) = delete;

    static Profiler* instance();

    // Start and stop the named section. Without a profiler, or while it is
    // not recording, they do nothing, so sections may run before the engine
    // creates it or after it is gone, and cost a test and a branch while no
    // report is asked for.
    static void begin(const char* name)
    {
        if (Profiler* profiler = sInstance; profiler && profiler->mRecording && name)
            profiler->beginSection(name);
    }
    static void end(const char* name)
    {
        if (Profiler* profiler = sInstance; profiler && profiler->mRecording && name)
            profiler->endSection(name);
    }

    // Recording is on from construction. Switching it forgets every figure
    // and starts a new period, so that a report covers only recorded time.
    void setRecording(bool recording);
    bool isRecording() const { return mRecording; }

    // The report period for flushIfDue; 0 turns the automatic report off.
    void setPeriod(int32_t milliseconds);
    int64_t periodNs() const { return mPeriodNs; }

    // Forgets every figure and running section and starts a new period.
    void reset();
    // The report lines, largest total first. Starts a new period.
    std::vector<ReportLine> report();
    // Called once per frame: when a period has passed since the last report,
    // logs the report and starts over. True when it reported.
    bool flushIfDue();

private:
    struct Section
    {
        uint64_t count = 0;
        uint64_t minNs = 0;
        uint64_t maxNs = 0;
        uint64_t totalNs = 0;
        int64_t startNs = 0;
        bool running = false;
    };
    using Sections = std::map<std::string, Section, std::less<>>;

    void beginSection(const char* name);
    void endSection(const char* name);
    // The section of the name; created when create is set, else null when
    // the name never began.
    Section* section(const char* name, bool create);

    static Profiler* sInstance;

    // By name. A name appears at its first begin, so a section that never
    // ended shows with no sample.
    Sections mSections;
    // The same sections by the address of the name they were asked with
    // (checked against the text): the names are static text in practice, so
    // a section is found without comparing strings down the map. Cleared
    // when it grows past a bound, for callers that build their names.
    std::unordered_map<const char*, Sections::value_type*> mByAddress;
    // Times the sections (its clock) and the report period (its laps).
    Stopwatch mStopwatch;
    int64_t mPeriodNs = 0;
    bool mRecording = true;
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
