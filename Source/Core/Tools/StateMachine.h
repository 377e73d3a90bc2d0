#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

namespace core
{
// A small synchronous state machine: states are numbers 0..n-1, each with
// enter, update and exit callbacks that are member functions of the owner,
// and a transition table from (current state, requested state) to the next
// state.
//
// A request runs at once, inside the call, callbacks included; a callback
// that requests a state starts a nested transition at once. Only an update
// defers requests: while the current state's update callback runs, requests
// are queued and carried out in arrival order once it has returned.
//
// The owner resizes the machine, fills the callbacks and the table, starts
// it at the end of its construction and stops it in its destructor.
template <class Owner>
class StateMachine
{
public:
    using Callback = void (Owner::*)(int32_t);

    // The callbacks of one state; an empty one is not called.
    struct StateCallbacks
    {
        Callback enter = nullptr;  // gets the previous state (-1 at start)
        Callback update = nullptr; // gets the value passed to update
        Callback exit = nullptr;   // gets the next state (-1 at stop)
    };

    struct Transition
    {
        int32_t from;
        int32_t requested;
        int32_t next;
    };

    enum Status : int32_t
    {
        eStatusIdle = 0,
        eStatusTransitioning = 1,
        eStatusNoState = 2,
    };

    // Appends n states without callbacks.
    void resize(int32_t n)
    {
        if (n > 0)
            mCallbacks.resize(mCallbacks.size() + size_t(n));
    }

    StateCallbacks& callbacks(int32_t state) { return mCallbacks.at(size_t(state)); }

    // The next state for (from, requested), writable; a pair without an entry
    // gets one that leads back to from.
    int32_t& transition(int32_t from, int32_t requested)
    {
        for (Transition& entry : mTransitions)
            if (entry.from == from && entry.requested == requested)
                return entry.next;
        mTransitions.push_back({from, requested, from});
        return mTransitions.back().next;
    }

    const std::deque<Transition>& transitions() const { return mTransitions; }

    void start(Owner* owner, int32_t initialState)
    {
        mOwner = owner;
        mCurrentState = initialState;
        mTargetState = initialState;
        call(initialState, &StateCallbacks::enter, -1);
        mStatus = eStatusIdle;
    }

    void stop()
    {
        // A machine never started has no state to leave and no owner to call.
        if (!mOwner)
            return;
        mTargetState = -1;
        call(mCurrentState, &StateCallbacks::exit, -1);
        mOwner = nullptr;
        mStatus = eStatusNoState;
        mPendingRequests.clear();
    }

    void requestState(int32_t requested)
    {
        if (mStatus == eStatusTransitioning)
        {
            mPendingRequests.push_back(requested);
            return;
        }
        // Not started or stopped: there is no owner to call back.
        if (!mOwner)
            return;
        const int32_t next = transition(mCurrentState, requested);
        if (next == mCurrentState)
            return;
        const int32_t previous = mCurrentState;
        mTargetState = next;
        call(previous, &StateCallbacks::exit, next);
        mCurrentState = next;
        call(next, &StateCallbacks::enter, previous);
    }

    // Runs the current state's update callback; the requests it makes are
    // carried out after it returns, in arrival order. Nothing happens while
    // the machine is stopped or already inside an update.
    void update(int32_t value)
    {
        if (mStatus != eStatusIdle)
            return;
        mStatus = eStatusTransitioning;
        call(mCurrentState, &StateCallbacks::update, value);
        mStatus = eStatusIdle;
        while (!mPendingRequests.empty() && mStatus == eStatusIdle)
        {
            const int32_t requested = mPendingRequests.front();
            mPendingRequests.pop_front();
            requestState(requested);
        }
    }

    // -1 while the machine has no state.
    int32_t state() const { return mStatus == eStatusNoState ? -1 : mCurrentState; }
    int32_t targetState() const { return mTargetState; }
    int32_t status() const { return mStatus; }

private:
    void call(int32_t state, Callback StateCallbacks::*which, int32_t argument)
    {
        if (!mOwner || state < 0 || size_t(state) >= mCallbacks.size())
            return;
        const Callback callback = mCallbacks[size_t(state)].*which;
        if (callback)
            (mOwner->*callback)(argument);
    }

    Owner* mOwner = nullptr;
    int32_t mStatus = eStatusNoState;
    int32_t mCurrentState = 0;
    int32_t mTargetState = -1;
    std::vector<StateCallbacks> mCallbacks;
    std::deque<Transition> mTransitions;
    std::deque<int32_t> mPendingRequests;
};
} // namespace core
