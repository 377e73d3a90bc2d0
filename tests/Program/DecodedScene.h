#pragma once

#include "Core/core.pb.h"
#include "Platform/FileHelper.h"
#include "ProgramHarness.h"

#include <google/protobuf/text_format.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace testsupport
{
// The scene of the one project archive under the home, as protoc decodes
// it; an empty message when there is not exactly one archive or it does not
// read.
inline proto::core::SceneManager decodedScene(const std::string& home)
{
    proto::core::SceneManager scene;
    const std::vector<std::string> found = projectArchives(home);
    std::string bytes;
    if (found.size() != 1 || !platform::FileHelper::readFileFromArchive(found[0], "project.proto", bytes, false))
        return scene;
    const std::string input = home + "/scene.bin";
    const std::string output = home + "/scene.txt";
    std::ofstream(input, std::ios::binary | std::ios::trunc) << bytes;
    const std::string command = std::string("'") + HD_PROTOC + "' --proto_path='" + HD_SCHEMA_ROOT +
                                "' --decode=proto.core.SceneManager Core/core.proto < '" + input + "' > '" + output +
                                "' 2>/dev/null";
    if (std::system(command.c_str()) != 0)
        return scene;
    std::stringstream text;
    text << std::ifstream(output).rdbuf();
    if (!google::protobuf::TextFormat::ParseFromString(text.str(), &scene))
        scene.Clear();
    return scene;
}
} // namespace testsupport
