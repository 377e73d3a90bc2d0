#pragma once

#include "Math/Vector2.h"
#include "Math/Vector3.h"

#include <cstdint>

namespace core
{
class Entity;

// A sub-tool that the selection tool runs while the user drags a selected
// structure: created when the drag starts, fed the drag, deleted after it.
// Points are world points, positions are pointer positions in pixels.
class ElementTool
{
public:
    virtual ~ElementTool() = default;

    // Abandons the operation under way.
    virtual void finish() = 0;
    virtual bool begin(const math::Vector3<float>& /*point*/, const math::Vector2<int32_t>& /*position*/)
    {
        return false;
    }
    virtual bool move(const math::Vector3<float>& /*point*/, const math::Vector2<int32_t>& /*position*/)
    {
        return false;
    }
    virtual bool end(const math::Vector3<float>& /*point*/) { return false; }
    virtual void entityAdded(Entity* /*entity*/) {}
    virtual void entityRemoved(Entity* /*entity*/) {}
};
} // namespace core
