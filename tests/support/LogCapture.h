#pragma once

#include "Utilities/Log.h"

#include <string>
#include <vector>

namespace testing_support
{
// Collects the lines logged through utilities::log while it lives. Passing
// them on hands each line also to the sink installed before (an
// application's logger), which is put back at the end; otherwise no sink is
// left installed.
class LogCapture
{
public:
    struct Entry
    {
        int32_t level;
        std::string text;
    };

    enum EPassOn
    {
        ePassOn
    };

    LogCapture()
    {
        instance() = this;
        utilities::setLogSink(&record);
    }
    explicit LogCapture(EPassOn) : mPassedOn(utilities::logSink())
    {
        instance() = this;
        utilities::setLogSink(&record);
    }
    ~LogCapture()
    {
        utilities::setLogSink(mPassedOn);
        instance() = nullptr;
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Lines at the level whose text contains the fragment.
    int count(int32_t level, const std::string& fragment) const
    {
        int n = 0;
        for (const Entry& entry : entries)
            n += entry.level == level && entry.text.find(fragment) != std::string::npos ? 1 : 0;
        return n;
    }
    // Lines at WARNING and above.
    int problems() const
    {
        int n = 0;
        for (const Entry& entry : entries)
            n += entry.level >= eLogLevelWarning ? 1 : 0;
        return n;
    }

    std::vector<Entry> entries;

private:
    static LogCapture*& instance()
    {
        static LogCapture* current = nullptr;
        return current;
    }

    static void record(int32_t level, const char* file, int32_t line, const std::string& text)
    {
        LogCapture* capture = instance();
        if (!capture)
            return;
        capture->entries.push_back({level, text});
        if (capture->mPassedOn)
            capture->mPassedOn(level, file, line, text);
    }

    utilities::LogSink mPassedOn = nullptr;
};
} // namespace testing_support
