#pragma once

#include "Engine3D/GLFunctions.h"

#include <string>
#include <vector>

namespace gltest
{
// One call that went through the engine's GL table: the function's name
// ("glBindTexture") and its arguments as text (pointers as "p").
struct TracedCall
{
    std::string name;
    std::vector<std::string> args;
};

// Installs, while it lives, a table that records every call of the engine
// and forwards it to the given table (the test context's GL), so a test sees
// both the calls and their effect; the given table is installed again at the
// end. One at a time.
class ForwardingGL
{
public:
    explicit ForwardingGL(const engine3D::GLFunctions& target);
    ~ForwardingGL();
    ForwardingGL(const ForwardingGL&) = delete;
    ForwardingGL& operator=(const ForwardingGL&) = delete;

    // The calls other than queries (glGet*, glIs*, glCheck*), in order.
    std::vector<TracedCall> changes() const;
    // How many calls of that name were recorded.
    int count(const std::string& name) const;
    void clear() { calls.clear(); }

    std::vector<TracedCall> calls;
};
} // namespace gltest
