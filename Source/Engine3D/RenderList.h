#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace engine3D
{
// A plain growable list of pointers to T that it does not own: the render
// layers, the culled and batched lists and the lights' caster lists. The
// storage comes from malloc and grows to exactly the size asked for (no
// doubling), which keeps long-lived lists tight.
//
// With keepSpareItems set, the slots between count and capacity hold live
// objects that the owner reuses later; every reallocation then keeps all
// capacity slots. Slots a reallocation adds are null.
template <typename T>
class RenderList
{
public:
    using Allocate = void* (*)(size_t bytes);

    RenderList() = default;
    ~RenderList() { std::free(items); }
    RenderList(const RenderList&) = delete;
    RenderList& operator=(const RenderList&) = delete;

    // Makes room for n entries. False when the allocation failed: the list
    // is then as it was.
    bool reserve(uint32_t n)
    {
        if (capacity >= n)
            return true;
        T** grown = static_cast<T**>(allocate(sizeof(T*) * size_t(n)));
        if (!grown)
            return false;
        const uint32_t kept = keepSpareItems ? capacity : count;
        if (kept)
            std::memcpy(grown, items, sizeof(T*) * size_t(kept));
        std::memset(grown + kept, 0, sizeof(T*) * size_t(n - kept));
        std::free(items);
        items = grown;
        capacity = n;
        return true;
    }

    // reserve (n), then count = n. Shrinking frees nothing: the slots keep
    // their pointers. False, with the list unchanged, when reserve failed.
    bool resize(uint32_t n)
    {
        if (!reserve(n))
            return false;
        count = n;
        return true;
    }

    // False, with the list unchanged, when the list could not grow.
    bool push(T* item)
    {
        if (!reserve(count + 1))
            return false;
        items[count++] = item;
        return true;
    }

    // Removes the first entry equal to item: the last entry moves into its
    // slot, so the order of the others is not kept. False when absent.
    bool remove(const T* item)
    {
        for (uint32_t i = 0; i < count; ++i)
        {
            if (items[i] != item)
                continue;
            items[i] = items[count - 1];
            --count;
            return true;
        }
        return false;
    }

    bool contains(const T* item) const
    {
        for (uint32_t i = 0; i < count; ++i)
        {
            if (items[i] == item)
                return true;
        }
        return false;
    }

    // Frees the storage; the list is then empty with no capacity.
    void release()
    {
        std::free(items);
        items = nullptr;
        capacity = 0;
        count = 0;
    }

    // For a list that owns its objects: deletes every one held in any slot,
    // spare ones included, then frees the storage.
    void deleteEverySlot()
    {
        for (uint32_t i = 0; i < capacity; ++i)
            delete items[i];
        release();
    }

    bool empty() const { return count == 0; }
    T* operator[](uint32_t i) const { return items[i]; }
    T** begin() const { return items; }
    T** end() const { return items + count; }

    T** items = nullptr;
    uint32_t capacity = 0;
    uint32_t count = 0;
    bool keepSpareItems = false;

    // Where every list gets its storage; tests replace it to make an
    // allocation fail.
    static inline Allocate allocate = &std::malloc;
};
} // namespace engine3D
