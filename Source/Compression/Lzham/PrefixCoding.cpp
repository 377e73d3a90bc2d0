/*
 * Turns symbol frequencies into prefix-code lengths, and lengths into the codes and tables a
 * decoder reads. Frequencies are sorted, merged into code lengths and, where a limit applies,
 * shortened without losing completeness. Code assignment and table building both start from the
 * same canonical numbering, so lengths alone are enough to make the two sides agree. Nothing is
 * kept between calls: results go into the caller's arrays or table object, and a false return
 * means the result must not be used.
 */
#include "Compression/Lzham/PrefixCoding.h"

#include <algorithm>
#include <cstring>

namespace lzham
{
sym_freq* sort_by_frequency(uint32_t num_syms, sym_freq* pSyms0, sym_freq* pSyms1)
{
    uint32_t hist[2][256] = {};
    // Both histograms come from one scan, because a pass only reorders the pairs and leaves the
    // counts of the other byte unchanged.
    for (uint32_t i = 0; i < num_syms; ++i)
    {
        const uint32_t f = pSyms0[i].mFreq;
        ++hist[0][f & 0xFF];
        ++hist[1][f >> 8];
    }
    sym_freq* pCur = pSyms0;
    sym_freq* pNew = pSyms1;
    // Every frequency below 256 leaves the high byte all zero: one pass suffices.
    const uint32_t passes = hist[1][0] == num_syms ? 1 : 2;
    for (uint32_t pass = 0; pass < passes; ++pass)
    {
        const uint32_t shift = pass * 8;
        uint32_t offsets[256];
        uint32_t cur = 0;
        for (uint32_t i = 0; i < 256; ++i)
        {
            offsets[i] = cur;
            cur += hist[pass][i];
        }
        // Scanning forwards and bumping the offset keeps pairs with equal keys in their order. The
        // second pass depends on this: it must not disturb the low-byte order the first pass made.
        for (uint32_t i = 0; i < num_syms; ++i)
        {
            const uint32_t key = (pCur[i].mFreq >> shift) & 0xFF;
            pNew[offsets[key]++] = pCur[i];
        }
        // After the swap pCur is the array just filled, so one pass returns pSyms1 and two passes
        // return pSyms0.
        std::swap(pCur, pNew);
    }
    return pCur;
}

namespace
{
// Minimum-redundancy code lengths computed in place over weights sorted in
// ascending order (Moffat and Katajainen). On return A[i] is the length of the
// symbol at sorted position i. Needs n >= 2.
void calculateMinimumRedundancy(uint32_t* A, int n)
{
    // First phase: build the tree. Slot next receives the weight of a new internal node, root is
    // the lightest internal node not yet merged and leaf the next unread weight. A merged internal
    // node's slot is overwritten with its parent's index. Weights 1, 1, 2, 4 give A[0] = 2, then
    // node 1 = 2 + 2 and node 2 = 4 + 4, leaving the parents A[0] = 1 and A[1] = 2.
    A[0] += A[1];
    int root = 0;
    int leaf = 2;
    for (int next = 1; next < n - 1; ++next)
    {
        // On equal weights the leaf goes first: both tests are strict.
        if (leaf >= n || A[root] < A[leaf])
        {
            A[next] = A[root];
            A[root] = static_cast<uint32_t>(next);
            ++root;
        }
        else
        {
            A[next] = A[leaf];
            ++leaf;
        }
        // The test root < next keeps the node under construction from being picked as its own
        // second child.
        if (leaf >= n || (root < next && A[root] < A[leaf]))
        {
            A[next] += A[root];
            A[root] = static_cast<uint32_t>(next);
            ++root;
        }
        else
        {
            A[next] += A[leaf];
            ++leaf;
        }
    }

    // Second phase: parent indices become depths. A parent lies at a higher index than its
    // children, so walking down from the tree root at n - 2 finds its depth ready. The example
    // gives 2, 1, 0.
    A[n - 2] = 0;
    for (int next = n - 3; next >= 0; --next)
        A[next] = A[A[next]] + 1;

    // Third phase: internal depths become leaf depths. Of the available nodes on a level, used are
    // internal and the rest are leaves, written from the heavy end so that heavy symbols get short
    // codes. The example ends as 3, 3, 2, 1.
    int available = 1;
    int used = 0;
    uint32_t depth = 0;
    root = n - 2;
    int next = n - 1;
    while (available > 0)
    {
        used = 0;
        while (root >= 0 && A[root] == depth)
        {
            ++used;
            --root;
        }
        while (available > used)
        {
            A[next--] = depth;
            --available;
        }
        available = 2 * used;
        ++depth;
    }
}
} // namespace

// The sum cannot overflow: 1024 symbols of at most 65535 each stay far below 2^32. An alphabet of
// unacceptable size leaves pCodesizes untouched, whereas one with only zero frequencies has its
// lengths cleared before the false return.
bool build_code_sizes(uint32_t num_syms, const uint16_t* pFreq, uint8_t* pCodesizes,
                      uint32_t& max_code_size, uint32_t& total_freq)
{
    max_code_size = 0;
    total_freq = 0;
    if (num_syms == 0 || num_syms > cMaxSupportedSyms)
        return false;

    sym_freq syms0[cMaxSupportedSyms];
    sym_freq syms1[cMaxSupportedSyms];
    uint32_t used = 0;
    for (uint32_t i = 0; i < num_syms; ++i)
    {
        const uint32_t f = pFreq[i];
        pCodesizes[i] = 0;
        if (f)
        {
            total_freq += f;
            syms0[used].mFreq = static_cast<uint16_t>(f);
            syms0[used].mSym = static_cast<uint16_t>(i);
            ++used;
        }
    }
    if (used == 0)
        return false;
    // The merge needs two weights, so a lone symbol gets a one-bit code here.
    if (used == 1)
    {
        pCodesizes[syms0[0].mSym] = 1;
        max_code_size = 1;
        return true;
    }

    const sym_freq* pSorted = sort_by_frequency(used, syms0, syms1);
    uint32_t weights[cMaxSupportedSyms];
    for (uint32_t i = 0; i < used; ++i)
        weights[i] = pSorted[i].mFreq;
    calculateMinimumRedundancy(weights, static_cast<int>(used));
    for (uint32_t i = 0; i < used; ++i)
    {
        const uint32_t len = weights[i];
        // Only the stored byte is capped at 255; max_code_size receives the uncapped length.
        pCodesizes[pSorted[i].mSym] = static_cast<uint8_t>(std::min<uint32_t>(len, 255));
        max_code_size = std::max(max_code_size, len);
    }
    return true;
}

// Lengths are written only in the last loop, so a false return leaves the caller's array as it
// was.
bool limit_code_sizes(uint32_t num_syms, uint8_t* pCodesizes, uint32_t max_code_size)
{
    if (max_code_size == 0 || max_code_size > cMaxLimitInputCodeSize)
        return false;
    uint32_t count[cMaxLimitInputCodeSize + 1] = {};
    bool tooLong = false;
    uint32_t coded = 0;
    for (uint32_t i = 0; i < num_syms; ++i)
    {
        const uint32_t len = pCodesizes[i];
        if (!len)
            continue;
        if (len > cMaxLimitInputCodeSize)
            return false;
        ++count[len];
        ++coded;
        tooLong = tooLong || len > max_code_size;
    }
    if (!tooLong)
        return true;
    if (coded < 2 || coded > cMaxSupportedSyms)
        return true;
    // A limit of 3 bits, for example, has room for 8 symbols at most. The test for 32 avoids an
    // undefined shift.
    if (max_code_size < 32 && coded > (1U << max_code_size))
        return false;

    // Ranks: the coded symbols ordered by (old length, index).
    uint32_t firstRank[cMaxLimitInputCodeSize + 2] = {};
    for (uint32_t len = 1; len <= cMaxLimitInputCodeSize; ++len)
        firstRank[len + 1] = firstRank[len] + count[len];
    uint16_t ranked[cMaxSupportedSyms];
    for (uint32_t i = 0; i < num_syms; ++i)
        if (pCodesizes[i])
            ranked[firstRank[pCodesizes[i]]++] = static_cast<uint16_t>(i);

    // Overlong symbols are first cut to the limit. Shorter codes take more code space, so a code
    // that was complete is now over-full.
    for (uint32_t len = max_code_size + 1; len <= cMaxLimitInputCodeSize; ++len)
    {
        count[max_code_size] += count[len];
        count[len] = 0;
    }

    // Code space in units of one longest code. Lengths 1, 2, 3, 3 cut to 2 bits count as 2 + 3 = 5
    // against a full 4. One step removes a 2-bit code and splits the 1-bit code into two, which
    // gives four 2-bit codes. The number of symbols stays the same and the total drops by one.
    uint64_t total = 0;
    for (uint32_t len = 1; len <= max_code_size; ++len)
        total += uint64_t(count[len]) << (max_code_size - len);
    const uint64_t full = uint64_t(1) << max_code_size;
    while (total != full)
    {
        // One longest code goes; a shorter code splits into two one bit longer.
        --count[max_code_size];
        uint32_t len = max_code_size - 1;
        while (len > 0 && count[len] == 0)
            --len;
        if (len == 0)
            return false;
        --count[len];
        count[len + 1] += 2;
        --total;
    }

    uint32_t rank = 0;
    for (uint32_t len = 1; len <= max_code_size; ++len)
        for (uint32_t k = 0; k < count[len]; ++k)
            pCodesizes[ranked[rank++]] = static_cast<uint8_t>(len);
    return true;
}

namespace
{
// Counts per length 1 to 16 and the first canonical code of each length; false
// for a length above 16.
bool canonicalFirstCodes(uint32_t num_syms, const uint8_t* pCodesizes,
                         uint32_t (&count)[cMaxExpectedCodeSize + 1],
                         uint32_t (&firstCode)[cMaxExpectedCodeSize + 2])
{
    for (uint32_t& c : count)
        c = 0;
    for (uint32_t i = 0; i < num_syms; ++i)
    {
        if (pCodesizes[i] > cMaxExpectedCodeSize)
            return false;
        ++count[pCodesizes[i]];
    }
    count[0] = 0;
    // Canonical numbering: a length starts where the previous one ended, shifted by one bit.
    // Lengths 1, 2, 3, 3 start at 0, 2 and 6, that is 0, 10 and 110 in binary.
    uint32_t code = 0;
    for (uint32_t len = 1; len <= cMaxExpectedCodeSize; ++len)
    {
        firstCode[len] = code;
        code = (code + count[len]) << 1;
    }
    firstCode[cMaxExpectedCodeSize + 1] = code;
    return true;
}
} // namespace

bool build_codes(uint32_t num_syms, const uint8_t* pCodesizes, uint16_t* pCodes)
{
    uint32_t count[cMaxExpectedCodeSize + 1];
    uint32_t nextCode[cMaxExpectedCodeSize + 2];
    if (!canonicalFirstCodes(num_syms, pCodesizes, count, nextCode))
        return false;
    uint32_t coded = 0;
    for (uint32_t len = 1; len <= cMaxExpectedCodeSize; ++len)
        coded += count[len];
    // A complete code ends exactly at 2^17 after the last length's shift.
    if (nextCode[cMaxExpectedCodeSize + 1] != (1U << (cMaxExpectedCodeSize + 1)) && coded > 1)
        return false;
    for (uint32_t i = 0; i < num_syms; ++i)
    {
        const uint32_t len = pCodesizes[i];
        // An uncoded symbol gets 0, which is also a valid code, so readers of pCodes must look at
        // the length to tell them apart.
        pCodes[i] = len ? static_cast<uint16_t>(nextCode[len]++) : 0;
    }
    return true;
}

bool prefix_decoder_tables::assign(const prefix_decoder_tables& other)
{
    if (&other == this)
        return true;
    // The vectors are copied first because only they can fail. After a false return the two may no
    // longer match the other fields, so assign or build again before decoding.
    if (!mLookup.assign(other.mLookup) || !mSortedSymbolOrder.assign(other.mSortedSymbolOrder))
        return false;
    mNumSyms = other.mNumSyms;
    mTableBits = other.mTableBits;
    mTableShift = other.mTableShift;
    mTableMaxCode = other.mTableMaxCode;
    mDecodeStartCodeSize = other.mDecodeStartCodeSize;
    std::memcpy(mMaxCodes, other.mMaxCodes, sizeof(mMaxCodes));
    std::memcpy(mValPtrs, other.mValPtrs, sizeof(mValPtrs));
    mNumCodedSyms = other.mNumCodedSyms;
    return true;
}

bool build_decoder_tables(uint32_t num_syms, const uint8_t* pCodesizes,
                          prefix_decoder_tables* pTables, uint32_t table_bits)
{
    if (table_bits > cMaxTableBits)
        return false;
    uint32_t count[cMaxExpectedCodeSize + 1];
    uint32_t firstCode[cMaxExpectedCodeSize + 2];
    if (!canonicalFirstCodes(num_syms, pCodesizes, count, firstCode))
        return false;

    prefix_decoder_tables& t = *pTables;
    t.mNumSyms = num_syms;

    // Symbols in code order: by length, then by index.
    uint32_t shorter[cMaxExpectedCodeSize + 2];
    uint32_t coded = 0;
    for (uint32_t len = 1; len <= cMaxExpectedCodeSize; ++len)
    {
        shorter[len] = coded;
        coded += count[len];
    }
    // Capacity is rounded up to a power of two, capped at num_syms, so later rebuilds with a few
    // more coded symbols need not allocate.
    if (t.mSortedSymbolOrder.capacity() < coded)
    {
        uint32_t cap = 1;
        while (cap < coded)
            cap <<= 1;
        if (!t.mSortedSymbolOrder.reserve(std::min(cap, num_syms)))
            return false;
    }
    if (!t.mSortedSymbolOrder.resize(coded))
        return false;
    t.mNumCodedSyms = coded;
    {
        uint32_t pos[cMaxExpectedCodeSize + 1];
        std::memcpy(pos, shorter, sizeof(pos));
        for (uint32_t i = 0; i < num_syms; ++i)
            if (pCodesizes[i])
                t.mSortedSymbolOrder[pos[pCodesizes[i]]++] = static_cast<uint16_t>(i);
    }

    uint32_t minLen = 0;
    for (uint32_t len = 1; len <= cMaxExpectedCodeSize; ++len)
    {
        if (count[len])
        {
            if (!minLen)
                minLen = len;
            // The limit is one above the largest 16-bit window that starts with a code of this
            // length; decode_symbol compares it with the window plus one. For lengths 1, 2, 3, 3
            // the limits are 32768, 49152 and 65536.
            const uint32_t lastCode = firstCode[len] + count[len] - 1;
            const uint32_t fill = (1U << (cMaxExpectedCodeSize - len)) - 1;
            t.mMaxCodes[len - 1] = ((lastCode << (cMaxExpectedCodeSize - len)) | fill) + 1;
            // Adding a code to this value gives its position in mSortedSymbolOrder. The
            // subtraction may wrap and the addition wraps back: for length 3 above, 2 - 6 plus
            // code 7 gives 3.
            t.mValPtrs[len - 1] = shorter[len] - firstCode[len];
        }
        else
        {
            // The compared value is at least 1, so a limit of 0 makes the search step over an
            // unused length.
            t.mMaxCodes[len - 1] = 0;
            t.mValPtrs[len - 1] = 0;
        }
    }
    // Length 17 ends the search.
    t.mMaxCodes[cMaxExpectedCodeSize] = 0xFFFFFFFF;
    t.mValPtrs[cMaxExpectedCodeSize] = 0xFFFFF;

    t.mTableBits = table_bits;
    t.mTableShift = 32 - table_bits;
    // With table_bits 0 this stays 0 and no window passes the table test, so the shift by 32 is
    // not carried out.
    t.mTableMaxCode = 0;
    t.mDecodeStartCodeSize = minLen ? minLen : cMaxExpectedCodeSize + 1;
    if (table_bits)
    {
        const uint32_t entries = 1U << table_bits;
        if (!t.mLookup.resize(entries))
            return false;
        std::fill(t.mLookup.begin(), t.mLookup.end(), 0xFFFFFFFFU);
        uint32_t nextCode[cMaxExpectedCodeSize + 2];
        std::memcpy(nextCode, firstCode, sizeof(nextCode));
        for (uint32_t i = 0; i < num_syms; ++i)
        {
            const uint32_t len = pCodesizes[i];
            if (!len)
                continue;
            const uint32_t code = nextCode[len]++;
            if (len > table_bits)
                continue;
            // A short code owns each entry that begins with it. With 3 table bits, code 10 in
            // binary fills entries 4 and 5.
            const uint32_t first = code << (table_bits - len);
            const uint32_t last = (code + 1) << (table_bits - len);
            for (uint32_t e = first; e < last; ++e)
                t.mLookup[e] = (len << 16) | i;
        }
        // Limits grow with the length, so the last one within the table bounds what the lookup can
        // answer. The search for the remaining windows can then start at the first longer length
        // in use.
        uint32_t startAbove = 0;
        for (uint32_t len = 1; len <= cMaxExpectedCodeSize; ++len)
        {
            if (!count[len])
                continue;
            if (len <= table_bits)
                t.mTableMaxCode = t.mMaxCodes[len - 1];
            else if (!startAbove)
                startAbove = len;
        }
        t.mDecodeStartCodeSize = startAbove ? startAbove : cMaxExpectedCodeSize + 1;
    }
    return true;
}
} // namespace lzham
