/*
 * Builds older-format project files for tests by putting a length in front of message bytes. The
 * variant that starts from text runs protoc through the shell, with scratch files beside the
 * target, and frames what protoc wrote.
 */
#include "OlderProjectFile.h"

#include "TestData.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace testsupport
{
std::string lengthPrefixed(int32_t count, const std::string& message)
{
    // Unsigned, so that the shifts are plain bit moves for a negative count too: 258 gives 02 01
    // 00 00, -1 gives four 0xff bytes.
    const auto n = static_cast<uint32_t>(count);
    const char prefix[4] = {char(n & 0xff), char(n >> 8 & 0xff), char(n >> 16 & 0xff), char(n >> 24 & 0xff)};
    return std::string(prefix, 4) + message;
}

std::string olderProjectFile(const std::string& message)
{
    return lengthPrefixed(static_cast<int32_t>(message.size()), message);
}

bool writeOlderProjectFile(const std::string& protoc, const std::string& schemaRoot, const std::string& text,
                           const std::string& path, std::string* error)
{
    const std::string source = path + ".txtpb";
    const std::string encoded = path + ".bin";
    const std::string complaint = path + ".err";
    // The unnamed stream closes at the end of this statement, so protoc finds the whole text.
    std::ofstream(source, std::ios::binary) << text;
    const std::string command = "'" + protoc + "' --proto_path='" + schemaRoot +
                                "' --encode=archi_pb.Project Core/projectV2.proto < '" + source + "' > '" + encoded +
                                "' 2> '" + complaint + "'";
    const bool ran = std::system(command.c_str()) == 0;
    std::string message;
    const bool read = ran && readFile(encoded, message);
    if (error)
        readFile(complaint, *error);
    // Both reads come before this, since the scratch files go on failure as well.
    for (const std::string& scratch : {source, encoded, complaint})
        std::remove(scratch.c_str());
    if (!read)
        return false;
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << olderProjectFile(message);
    return static_cast<bool>(file.flush());
}
} // namespace testsupport
