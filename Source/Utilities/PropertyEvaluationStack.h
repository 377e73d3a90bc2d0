#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace utilities
{
class PropertyDirty;

// The computed properties whose bindings are running, innermost last. Only the
// top entry is consulted: reads made while its notificationDepth is 0 become
// dependencies of its property. The storage is kept between evaluations so a
// steady state of re-evaluations does not allocate. Main thread only.
class PropertyEvaluationStack
{
public:
    struct Entry
    {
        PropertyDirty* property;
        uint8_t notificationDepth;
    };

    static std::vector<Entry>& entries() { return sEntries; }

    // True when the binding of this property is running (its entry is on the
    // stack and it is not notifying). Walks the stack: used only on the rare
    // path of an update that finds itself re-entered.
    static bool isRunningBinding(const PropertyDirty* property);

private:
    static std::vector<Entry> sEntries;
};

// Suspends dependency recording for the evaluation in progress while it lives:
// a binding uses it around work whose reads must not become its dependencies.
// Outside any evaluation it does nothing.
class ScopedDependencySuspension
{
public:
    ScopedDependencySuspension();
    ~ScopedDependencySuspension();
    ScopedDependencySuspension(const ScopedDependencySuspension&) = delete;
    ScopedDependencySuspension& operator=(const ScopedDependencySuspension&) = delete;

private:
    // An index, not a pointer: nested evaluations may grow the stack meanwhile.
    std::ptrdiff_t mEntryIndex;
};
} // namespace utilities
