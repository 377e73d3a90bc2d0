#pragma once

#include "Architecture/ControlPoint.h"
#include "Architecture/Storey.h"
#include "Architecture/Wall.h"
#include "Architecture/architecture.pb.h"

#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>

#include <set>
#include <string>
#include <tuple>
#include <utility>

namespace arch_test
{
// The bytes of the message, with maps and fields in a fixed order.
inline std::string deterministicBytes(const proto::arch::Architecture& message)
{
    std::string bytes;
    {
        google::protobuf::io::StringOutputStream stream(&bytes);
        google::protobuf::io::CodedOutputStream coded(&stream);
        coded.SetSerializationDeterministic(true);
        message.SerializePartialToCodedStream(&coded);
    }
    return bytes;
}

// The storey's chunks as {control-point ids (ordered), altitude, height, type}.
using WallKey = std::tuple<uint32_t, uint32_t, float, float, int>;
inline std::set<WallKey> wallKeys(arch::Storey& storey)
{
    std::set<WallKey> keys;
    for (const arch::Wall* wall : storey.walls())
    {
        uint32_t a = wall->getControlPoint(0)->getId().value();
        uint32_t b = wall->getControlPoint(1)->getId().value();
        if (b < a)
            std::swap(a, b);
        keys.emplace(a, b, wall->getAltitude(), wall->getHeight(), static_cast<int>(wall->getWallType()));
    }
    return keys;
}

} // namespace arch_test
