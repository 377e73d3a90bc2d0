#pragma once

namespace core
{
// The value a rebuild step's binding returns: 0 on its first evaluation, the
// previous value plus one afterwards, so each rebuild tells its readers.
template <typename Counter>
unsigned int nextRebuildCount(const Counter& counter)
{
    return counter.isNeverEvaluated() ? 0u : counter.cachedValue() + 1u;
}
} // namespace core
