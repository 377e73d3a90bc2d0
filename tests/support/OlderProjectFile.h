#pragma once

#include <cstdint>
#include <string>

namespace testsupport
{
// Project files of the older product generation: a 32-bit little-endian byte
// count, then that many bytes of a serialised archi_pb.Project.

// The count as four little-endian bytes (any count, so that files whose count
// lies can be written too), then the message bytes.
std::string lengthPrefixed(int32_t count, const std::string& message);
// A well-formed file of the message bytes.
std::string olderProjectFile(const std::string& message);

// Encodes the archi_pb.Project written in protoc's text form with protoc (the
// outside encoder) over the schema root, whose "Core/projectV2.proto" holds
// the format, and writes it as an older-format file at the path. False, with
// protoc's complaint in `error`, when the text does not encode.
bool writeOlderProjectFile(const std::string& protoc, const std::string& schemaRoot, const std::string& text,
                           const std::string& path, std::string* error = nullptr);
} // namespace testsupport
