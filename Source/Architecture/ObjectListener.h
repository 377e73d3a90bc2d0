#pragma once

namespace math
{
struct Transform3;
}

namespace arch
{
class Object;

// Observes one object: told of each new world transform.
class ObjectListener
{
public:
    virtual ~ObjectListener() = default;
    virtual void objectChanged(Object*, const math::Transform3&) {}
};
} // namespace arch
