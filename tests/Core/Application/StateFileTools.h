#pragma once

#include "PlatformTestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace statefiles
{
// Runs protoc on the program's schema: mode "--encode" or "--decode" of the
// full message type, from the input file to the output file.
inline int runProtoc(const std::string& mode, const std::string& type, const std::string& schema,
                     const std::string& in, const std::string& out)
{
    const std::string command = std::string("'") + HD_PROTOC + "' --proto_path='" + HD_SCHEMA_ROOT + "' " + mode +
                                "=" + type + " " + schema + " < '" + in + "' > '" + out + "'";
    return std::system(command.c_str());
}

// Writes the message given in protoc's text form as a binary file, as protoc
// encodes it; "Core/core.proto" holds the state files' messages.
inline void encodeFile(const std::string& type, const std::string& text, const std::string& path,
                       const std::string& schema = "Core/core.proto")
{
    const std::string source = path + ".txtpb";
    testsupport::writeText(source, text);
    ASSERT_EQ(runProtoc("--encode", type, schema, source, path), 0) << text;
    std::remove(source.c_str());
}

// The binary file as protoc decodes it, in its text form; empty when it
// does not decode.
inline std::string decodeFile(const std::string& type, const std::string& path,
                              const std::string& schema = "Core/core.proto")
{
    const std::string decoded = path + ".decoded";
    const int status = runProtoc("--decode", type, schema, path, decoded);
    const std::string text = status == 0 ? testsupport::readText(decoded) : std::string();
    std::remove(decoded.c_str());
    return text;
}

// The whole text on one line, blanks collapsed, for comparisons.
inline std::string oneLine(const std::string& text)
{
    std::string line;
    bool blank = false;
    for (const char c : text)
    {
        if (c == ' ' || c == '\n' || c == '\t')
        {
            blank = !line.empty();
            continue;
        }
        if (blank)
            line += ' ';
        blank = false;
        line += c;
    }
    return line;
}
} // namespace statefiles
