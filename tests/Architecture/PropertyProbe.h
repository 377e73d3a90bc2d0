#pragma once

#include "Utilities/Property.h"

#include <functional>
#include <utility>

namespace arch_test
{
// A computed property whose binding makes the given reads: read() evaluates
// it, and isDirty() then tells whether something it read has changed since.
class PropertyProbe
{
public:
    explicit PropertyProbe(std::function<void()> reads) : mReads(std::move(reads)), mValue(this) {}

    void read() const { mValue.get(); }
    bool isDirty() const { return mValue.state() != utilities::ePropertyStateClean; }

private:
    int binding()
    {
        mReads();
        return ++mEvaluations;
    }
    void emptySlot() {}

    std::function<void()> mReads;
    int mEvaluations = 0;
    utilities::Property<int, PropertyProbe, &PropertyProbe::binding, &PropertyProbe::emptySlot> mValue;
};
} // namespace arch_test
