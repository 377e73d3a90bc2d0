/*
 * Looks up the calling thread's stack limits once, on that thread's first query, and keeps them
 * thread-local, so later checks only compare addresses.
 */
#include "ScriptEngine/ThreadStack.h"

#include <pthread.h>

namespace
{
struct StackBounds
{
    const char* lowest = nullptr;

    StackBounds()
    {
        pthread_attr_t attributes;
        if (pthread_getattr_np(pthread_self(), &attributes) != 0)
            return;
        void* address = nullptr;
        size_t size = 0;
        if (pthread_attr_getstack(&attributes, &address, &size) == 0)
            lowest = static_cast<const char*>(address);
        pthread_attr_destroy(&attributes);
    }
};

thread_local StackBounds bounds;
} // namespace

const char* ThreadStack::lowestAddress()
{
    return bounds.lowest;
}

bool ThreadStack::nearEnd()
{
    const char* lowest = bounds.lowest;
    if (!lowest)
        return false;  // bounds unknown: no check rather than a false alarm
    const char* frame = static_cast<const char*>(__builtin_frame_address(0));
    // The stack grows downward: with lowest at 0x100000 the margin reaches 0x140000, so a frame at
    // 0x13FFF0 counts as near the end.
    return frame < lowest + kSafetyMargin;
}
