#pragma once

#include "Utilities/DeferredReadWork.h"
#include "Utilities/IProperty.h"

#include <cstdint>
#include <vector>

namespace utilities
{
// The low two bits of a computed property's state byte.
enum EPropertyState : uint8_t
{
    ePropertyStateNeverEvaluated = 0,
    ePropertyStateDirty = 1,
    ePropertyStateMaybeDirty = 2,
    ePropertyStateClean = 3,
};

// Base of the computed properties: the state byte and the list of properties
// read by the last evaluation. Holds the parts of the lazy update that do not
// depend on the value type.
class PropertyDirty : public IProperty
{
public:
    struct SourceLink
    {
        IProperty* source;
        int32_t dependentIndex;
    };

    static constexpr uint8_t kStateMask = 3;
    static constexpr uint8_t kUpdatingFlag = 4;
    // The value depends, directly or through its sources, on deferred work
    // (DeferredReadWork): reading it runs the scheduled work first. Never
    // cleared: a property that stopped depending on the work only pays a
    // check.
    static constexpr uint8_t kDeferredReadFlag = 8;

    PropertyDirty() = default;
    ~PropertyDirty() override;

    bool isUpdating() const override { return (mState & kUpdatingFlag) != 0; }
    const char* typeName() const override;
    const char* name() const override { return typeName(); }

    // A direct source changed: a clean or maybe-dirty property becomes dirty
    // and its dependents may be dirty. An owner also calls it when a binding
    // depends on plain member data that has changed.
    virtual void setDirty();
    // A source further up may have changed: only a clean property reacts.
    virtual void setMaybeDirty();

    EPropertyState state() const { return static_cast<EPropertyState>(mState & kStateMask); }
    // Marks the property and everything that reads it, now or later, as
    // depending on deferred work.
    void markDependsOnDeferredWork();
    bool dependsOnDeferredWork() const { return (mState & kDeferredReadFlag) != 0; }
    bool isNeverEvaluated() const { return state() == ePropertyStateNeverEvaluated; }
    const std::vector<SourceLink>& sources() const { return mSources; }

protected:
    // Steps of an update shared by every value type. beginEvaluation sets the
    // updating flag, asks the sources of a maybe-dirty property whether they
    // changed and returns false when the cached value stands (flag cleared,
    // nothing pushed). Otherwise it drops the old links, pushes this property
    // on the evaluation stack and returns true: the caller runs the binding and
    // ends with keepValue or beginNotification, then endEvaluation.
    bool beginEvaluation();
    // The binding returned the cached value: clean, nobody notified.
    void keepValue() { mState = static_cast<uint8_t>((mState & kDeferredReadFlag) | ePropertyStateClean); }
    // The value changed: clean and no longer updating before anyone is told,
    // and reads made by the notified code are not recorded.
    void beginNotification()
    {
        PropertyEvaluationStack::entries().back().notificationDepth++;
        mState = static_cast<uint8_t>((mState & kDeferredReadFlag) | ePropertyStateClean);
    }
    // Pops this property's stack entry. Reached also when a binding or a slot
    // throws: the property is then left dirty rather than stuck updating, so
    // later reads neither record into a dead entry nor keep a stale value.
    void endEvaluation();

    // Calls endEvaluation when the evaluation scope is left, however it is left.
    class EvaluationScope
    {
    public:
        explicit EvaluationScope(PropertyDirty& property) : mProperty(property) {}
        ~EvaluationScope() { mProperty.endEvaluation(); }
        EvaluationScope(const EvaluationScope&) = delete;
        EvaluationScope& operator=(const EvaluationScope&) = delete;

    private:
        PropertyDirty& mProperty;
    };

    // A read of a marked property: the scheduled deferred work runs before
    // the value is looked at, and the binding reading it is marked in turn.
    void runDeferredWorkBeforeRead() const
    {
        if ((mState & kDeferredReadFlag) != 0 && DeferredReadWork::anyScheduled())
            DeferredReadWork::runScheduled();
    }
    void markReaderOfDeferredWork() const
    {
        if ((mState & kDeferredReadFlag) != 0)
            markRunningBindingDependsOnDeferredWork();
    }
    static void markRunningBindingDependsOnDeferredWork();

    void setStateKeepingFlag(EPropertyState state) { mState = static_cast<uint8_t>((mState & ~kStateMask) | state); }
    void removeSourceRecord(int32_t index);

    uint8_t mState = ePropertyStateNeverEvaluated;
    std::vector<SourceLink> mSources;

    friend class IProperty;

private:
    void unlinkSources();
    bool checkSourcesUnchanged();
};
} // namespace utilities
