#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace google::protobuf
{
class Message;
}

namespace schematest
{
// Bytes of the fixture encoded at build time from fixtures/<stem>.txtpb.
std::string fixture(const std::string& stem);

// Fills a message through reflection: every required field, each optional field
// with even chance, up to three entries per repeated field, with random values
// (negative, huge and tiny numbers included). Optional and repeated message
// fields stop a few levels down, so the result stays small.
void fillRandomly(google::protobuf::Message& message, std::mt19937& random, int depth = 0);

struct LogEntry
{
    int32_t level;
    std::string text;
};

// Collects what is logged through utilities::log while it lives, with the
// protocol-buffer library's diagnostics routed there too.
class LogCapture
{
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogEntry>& entries() const;
    // True when an entry at `level` contains `text`.
    bool contains(int32_t level, const std::string& text) const;
};
} // namespace schematest
