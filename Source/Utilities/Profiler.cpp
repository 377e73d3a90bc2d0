#include "Utilities/Profiler.h"

#include "Utilities/Log.h"

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <utility>

namespace utilities
{
namespace
{
// Past this many name addresses the look-up table starts again: names built
// at run time would otherwise each leave an entry behind.
constexpr size_t kMaxNameAddresses = 1024;
} // namespace

Profiler* Profiler::sInstance = nullptr;

Profiler::Profiler(Stopwatch::TimeSource source) : mStopwatch(std::move(source))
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

Profiler::Section* Profiler::section(const char* name, bool create)
{
    const auto known = mByAddress.find(name);
    // The address may have been reused for another text since it was seen.
    if (known != mByAddress.end() && known->second->first == name)
        return &known->second->second;
    auto found = mSections.find(std::string_view(name));
    if (found == mSections.end())
    {
        if (!create)
            return nullptr;
        found = mSections.emplace(name, Section()).first;
    }
    if (mByAddress.size() >= kMaxNameAddresses)
        mByAddress.clear();
    mByAddress[name] = &*found;
    return &found->second;
}

void Profiler::beginSection(const char* name)
{
    Section* running = section(name, true);
    // A section begun again before it ended restarts.
    running->running = true;
    running->startNs = mStopwatch.now();
}

void Profiler::endSection(const char* name)
{
    Section* running = section(name, false);
    if (!running || !running->running)
        return;
    running->running = false;
    const uint64_t elapsed = static_cast<uint64_t>(std::max<int64_t>(mStopwatch.now() - running->startNs, 0));
    running->minNs = running->count == 0 ? elapsed : std::min(running->minNs, elapsed);
    running->maxNs = std::max(running->maxNs, elapsed);
    running->totalNs += elapsed;
    ++running->count;
}

void Profiler::setRecording(bool recording)
{
    if (recording == mRecording)
        return;
    mRecording = recording;
    reset();
}

void Profiler::setPeriod(int32_t milliseconds)
{
    mPeriodNs = static_cast<int64_t>(milliseconds) * 1000000;
}

void Profiler::reset()
{
    mSections.clear();
    mByAddress.clear();
    mStopwatch.restart();
}

std::vector<Profiler::ReportLine> Profiler::report()
{
    const double periodMs = static_cast<double>(mStopwatch.lapNs()) / 1000000.0;
    std::vector<ReportLine> lines;
    for (const auto& [name, figures] : mSections)
    {
        // A section that never ended has no sample: zeros throughout.
        const double min = static_cast<double>(figures.minNs) / 1000000.0;
        const double max = static_cast<double>(figures.maxNs) / 1000000.0;
        const double total = static_cast<double>(figures.totalNs) / 1000000.0;
        const uint64_t count = figures.count;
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
