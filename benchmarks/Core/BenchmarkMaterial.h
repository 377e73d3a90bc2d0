#pragma once

#include "Engine3D/engine3D.pb.h"

#include <string>

namespace benchsupport
{
// A material message, as a project archive stores it, named after the
// picture (its name without the extension) whose one texture slot names the
// picture.
inline std::string materialNaming(const std::string& picture)
{
    proto::engine3D::Material message;
    message.set_name(picture.substr(0, picture.find('.')));
    message.add_uniforms()->add_texture_slots()->set_texture_name(picture);
    std::string bytes;
    message.SerializeToString(&bytes);
    return bytes;
}
} // namespace benchsupport
