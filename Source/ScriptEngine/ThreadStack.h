#pragma once

#include <cstddef>

// The stack of the calling thread: whether the current frame lies within a
// safety margin of its end. Everything in the engine that nests (parsing,
// conversions, evaluation, calls) asks before it goes deeper, so that deep
// nesting ends in a script error instead of overflowing the stack, on
// whichever thread runs the script.
class ThreadStack
{
public:
    // Room kept free below the deepest allowed frame: enough, under the
    // sanitizers, for the deepest path that does not nest and for raising
    // the error.
    static constexpr std::size_t kSafetyMargin = 256 * 1024;

    // True when the caller's frame is within the margin of the stack's end.
    static bool nearEnd();

    // Lowest usable address of the calling thread's stack (read once per thread).
    static const char* lowestAddress();
};
