#pragma once

#include "Compression/Lzham/LzhamMemory.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <type_traits>

namespace lzham
{
// Growable array of plain values whose memory comes from the codec's own
// routines. Growth can fail: every operation that allocates says so in its
// result and leaves the vector as it was on failure.
template <typename T>
class vector
{
    static_assert(std::is_trivially_copyable<T>::value, "lzham::vector holds plain values only");

public:
    vector() = default;
    ~vector() { clear(); }
    vector(const vector&) = delete;
    vector& operator=(const vector&) = delete;

    uint32_t size() const { return mSize; }
    uint32_t capacity() const { return mCapacity; }
    bool empty() const { return mSize == 0; }
    T* data() { return mData; }
    const T* data() const { return mData; }
    T& operator[](uint32_t i) { return mData[i]; }
    const T& operator[](uint32_t i) const { return mData[i]; }
    T* begin() { return mData; }
    T* end() { return mData + mSize; }
    const T* begin() const { return mData; }
    const T* end() const { return mData + mSize; }

    // Releases the memory.
    void clear()
    {
        lzham_free(mData);
        mData = nullptr;
        mSize = 0;
        mCapacity = 0;
    }

    // Makes room for at least `count` elements. With `growHint` (a growth by one
    // element) the capacity is rounded up to a power of two so that repeated
    // appends stay amortised.
    // With `reportFailure` (growth the caller cannot do without) a failure is
    // also reported; it is still returned rather than ending the process.
    bool reserve(uint32_t count, bool growHint = false, bool reportFailure = false)
    {
        if (mCapacity >= count)
            return true;
        uint64_t wanted = count;
        if (growHint && (wanted & (wanted - 1)) != 0)
        {
            uint64_t p = 1;
            while (p < wanted)
                p <<= 1;
            wanted = p;
        }
        const uint64_t bytes = wanted * sizeof(T);
        size_t actual = 0;
        void* block = bytes > UINT32_MAX
                          ? nullptr
                          : lzham_realloc(mData, static_cast<size_t>(bytes), &actual, true);
        if (!block)
        {
            if (reportFailure)
            {
                char text[96];
                std::snprintf(text, sizeof(text), "vector: lzham_realloc() failed allocating %u bytes",
                              static_cast<unsigned>(std::min<uint64_t>(bytes, UINT32_MAX)));
                lzham_fail(text, __FILE__, __LINE__);
            }
            return false;
        }
        mData = static_cast<T*>(block);
        mCapacity = static_cast<uint32_t>(wanted);
        if (actual > bytes)
        {
            const uint64_t fits = actual / sizeof(T);
            mCapacity = fits > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(fits);
        }
        return true;
    }

    // Sets the element count; new elements are zero.
    bool resize(uint32_t count)
    {
        if (count > mSize)
        {
            if (!reserve(count, count == mSize + 1))
                return false;
            std::memset(static_cast<void*>(mData + mSize), 0, (count - mSize) * sizeof(T));
        }
        mSize = count;
        return true;
    }

    bool push_back(const T& value)
    {
        if (!reserve(mSize + 1, true))
            return false;
        mData[mSize++] = value;
        return true;
    }

    // Copies another vector's elements; false (and unchanged) when memory runs out.
    bool assign(const vector& other)
    {
        if (&other == this)
            return true;
        if (!reserve(other.mSize, false, true))
            return false;
        if (other.mSize)
            std::memcpy(static_cast<void*>(mData), other.mData, other.mSize * sizeof(T));
        mSize = other.mSize;
        return true;
    }

    void swap(vector& other)
    {
        std::swap(mData, other.mData);
        std::swap(mSize, other.mSize);
        std::swap(mCapacity, other.mCapacity);
    }

private:
    T* mData = nullptr;
    uint32_t mSize = 0;
    uint32_t mCapacity = 0;
};
} // namespace lzham
