#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace utilities
{
// An ordered list of observers, not owned, that tolerates changes while it
// notifies. Removal only clears entries; cleared entries are erased when the
// outermost notification ends, so a walk in progress, or one further out when
// a listener's call notifies again, never loses its place. A listener added
// during a notification is called in the same walk.
template <typename Listener>
class ListenerList
{
public:
    // Appends the listener; adding it twice makes it called twice.
    void add(Listener* listener) { mEntries.push_back(listener); }

    // Clears every entry of the listener: one that was added twice and is then
    // destroyed must not stay behind to be called.
    void remove(const Listener* listener)
    {
        if (!listener)
            return;
        for (Listener*& entry : mEntries)
            if (entry == listener)
                entry = nullptr;
        if (mDepth == 0)
            compact();
    }

    // Calls `call(listener)` for every listener in list order.
    template <typename Call>
    void notify(Call&& call)
    {
        ++mDepth;
        for (size_t i = 0; i < mEntries.size(); ++i)
            if (Listener* listener = mEntries[i])
                call(*listener);
        if (--mDepth == 0)
            compact();
    }

    bool contains(const Listener* listener) const
    {
        return listener && std::find(mEntries.begin(), mEntries.end(), listener) != mEntries.end();
    }
    // Listeners in the list, each entry counted.
    size_t size() const
    {
        return static_cast<size_t>(std::count_if(mEntries.begin(), mEntries.end(), [](const Listener* l) { return l; }));
    }

private:
    void compact() { mEntries.erase(std::remove(mEntries.begin(), mEntries.end(), nullptr), mEntries.end()); }

    std::vector<Listener*> mEntries;
    int mDepth = 0;
};
} // namespace utilities
