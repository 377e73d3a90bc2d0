#include "Utilities/Profiler.h"

#include "Utilities/Log.h"

#include <algorithm>
#include <cfloat>
#include <cstdio>

namespace utilities
{
Profiler* Profiler::sInstance = nullptr;

Profiler::Profiler()
{
    mStopwatch.start();
    sInstance = this;
}

Profiler::~Profiler()
{
    if (sInstance == this)
        sInstance = nullptr;
}

Profiler* Profiler::instance()
{
    return sInstance;
}

void Profiler::begin(const char* name)
{
    Profiler* profiler = sInstance;
    if (!profiler || !name)
        return;
    if (profiler->mSamples.find(name) == profiler->mSamples.end())
        profiler->mSamples.emplace(name, std::vector<uint64_t>());
    auto running = profiler->mRunning.find(name);
    if (running == profiler->mRunning.end())
        running = profiler->mRunning.emplace(name, std::make_unique<Stopwatch>()).first;
    running->second->start();
}

void Profiler::end(const char* name)
{
    Profiler* profiler = sInstance;
    if (!profiler || !name)
        return;
    auto running = profiler->mRunning.find(name);
    if (running == profiler->mRunning.end())
        return;
    const int64_t elapsed = running->second->lapNs();
    profiler->mRunning.erase(running);
    profiler->mSamples[name].push_back(static_cast<uint64_t>(std::max<int64_t>(elapsed, 0)));
}

void Profiler::setPeriod(int32_t milliseconds)
{
    mPeriodNs = static_cast<int64_t>(milliseconds) * 1000000;
}

void Profiler::reset()
{
    mSamples.clear();
    mRunning.clear();
    mStopwatch.restart();
}

std::vector<Profiler::ReportLine> Profiler::report()
{
    const double periodMs = static_cast<double>(mStopwatch.lapNs()) / 1000000.0;
    std::vector<ReportLine> lines;
    for (const auto& [name, samples] : mSamples)
    {
        double min = DBL_MAX;
        double max = 0.0;
        double total = 0.0;
        for (uint64_t sample : samples)
        {
            const double ms = static_cast<double>(sample) / 1000000.0;
            min = std::min(min, ms);
            max = std::max(max, ms);
            total += ms;
        }
        const size_t count = samples.size();
        // A section that never ended has no sample: zeros, not DBL_MAX and 0/0.
        if (count == 0)
            min = 0.0;
        const double average = count > 0 ? total / static_cast<double>(count) : 0.0;
        const double share = periodMs > 0.0 ? total / periodMs * 100.0 : 0.0;
        char buffer[1024];
        std::snprintf(buffer, sizeof(buffer),
                      "%s : samples=%d min=%0.3fms max=%0.3fms average=%0.5fms total=%0.5fms/%0.1f%%", name.c_str(),
                      static_cast<int>(count), min, max, average, total, share);
        lines.push_back({buffer, total});
    }
    std::stable_sort(lines.begin(), lines.end(),
                     [](const ReportLine& a, const ReportLine& b) { return a.totalMs > b.totalMs; });
    return lines;
}

bool Profiler::flushIfDue()
{
    if (mPeriodNs == 0)
        return false;
    // Measured from the last report, not from the last check: checked once a
    // frame, a period longer than a frame would otherwise never fall due.
    if (mStopwatch.elapsedMs() * 1000000 < mPeriodNs)
        return false;
    for (const ReportLine& line : report())
        log(eLogLevelInfo, __FILE__, __LINE__, "%s", line.text.c_str());
    reset();
    return true;
}
} // namespace utilities
