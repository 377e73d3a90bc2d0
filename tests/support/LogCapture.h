#pragma once

#include "Utilities/Log.h"

#include <string>
#include <vector>

namespace testing_support
{
// Collects the lines logged through utilities::log while it lives.
class LogCapture
{
public:
    struct Entry
    {
        int32_t level;
        std::string text;
    };

    LogCapture()
    {
        instance() = this;
        utilities::setLogSink(&record);
    }
    ~LogCapture()
    {
        utilities::setLogSink(nullptr);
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
    static void record(int32_t level, const char*, int32_t, const std::string& text)
    {
        if (LogCapture* capture = instance())
            capture->entries.push_back({level, text});
    }
};
} // namespace testing_support
