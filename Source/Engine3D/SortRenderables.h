#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace engine3D
{
class Renderable;

// The in-place sort of the render lists: a pattern-defeating quicksort with
// branchless block partitioning. Not stable; deterministic (nothing is drawn
// at random); O(n log n) in the worst case through a heap-sort fallback;
// allocates nothing. less must be a strict weak order.
namespace renderablesort
{
// Ranges below this size are insertion-sorted.
constexpr ptrdiff_t kInsertionSortThreshold = 24;
// Above this size the pivot is Tukey's ninther, else a median of three.
constexpr ptrdiff_t kNintherThreshold = 80;
// Element moves an attempt at finishing a range by insertion may spend.
constexpr ptrdiff_t kPartialInsertionSortLimit = 8;
// Elements per block of the branchless partition.
constexpr ptrdiff_t kBlockSize = 64;

using Iterator = Renderable**;

// Inserts each element into the sorted prefix before it. Unguarded, the
// caller guarantees that the element before begin is not greater than any
// element of the range, so the scan needs no bound.
template <bool Guarded, typename Less>
void insertionSort(Iterator begin, Iterator end, Less& less)
{
    if (begin == end)
        return;
    for (Iterator current = begin + 1; current != end; ++current)
    {
        Iterator hole = current;
        Iterator previous = current - 1;
        if (!less(*hole, *previous))
            continue;
        Renderable* moving = *hole;
        do
        {
            *hole-- = *previous;
        } while ((!Guarded || hole != begin) && less(moving, *--previous));
        *hole = moving;
    }
}

// Insertion sort that gives up, returning false, once it has moved elements
// more than kPartialInsertionSortLimit times in all before the next insertion.
template <typename Less>
bool partialInsertionSort(Iterator begin, Iterator end, Less& less)
{
    if (begin == end)
        return true;
    ptrdiff_t moves = 0;
    for (Iterator current = begin + 1; current != end; ++current)
    {
        if (moves > kPartialInsertionSortLimit)
            return false;
        Iterator hole = current;
        Iterator previous = current - 1;
        if (!less(*hole, *previous))
            continue;
        Renderable* moving = *hole;
        do
        {
            *hole-- = *previous;
        } while (hole != begin && less(moving, *--previous));
        *hole = moving;
        moves += current - hole;
    }
    return true;
}

template <typename Less>
void sortTwo(Iterator a, Iterator b, Less& less)
{
    if (less(*b, *a))
        std::iter_swap(a, b);
}

template <typename Less>
void sortThree(Iterator a, Iterator b, Iterator c, Less& less)
{
    sortTwo(a, b, less);
    sortTwo(b, c, less);
    sortTwo(a, b, less);
}

// Exchanges the misplaced elements that two blocks recorded: pairwise, or,
// when both recorded as many, along one cycle (fewer moves).
inline void exchangeRecorded(Iterator left, Iterator right, const unsigned char* leftOffsets,
                             const unsigned char* rightOffsets, ptrdiff_t count, bool pairwise)
{
    if (pairwise)
    {
        for (ptrdiff_t i = 0; i < count; ++i)
            std::iter_swap(left + leftOffsets[i], right - rightOffsets[i]);
        return;
    }
    if (count == 0)
        return;
    Iterator l = left + leftOffsets[0];
    Iterator r = right - rightOffsets[0];
    Renderable* held = *l;
    *l = *r;
    for (ptrdiff_t i = 1; i < count; ++i)
    {
        l = left + leftOffsets[i];
        *r = *l;
        r = right - rightOffsets[i];
        *l = *r;
    }
    *r = held;
}

// Records, without a branch per element, which of the next size elements
// from first on belong right of the pivot (offsets from the block's base),
// advancing first past them; each offset is written, and the count only
// moves past it when the element is misplaced.
template <typename Less>
ptrdiff_t scanLeft(Iterator& first, ptrdiff_t size, Renderable* pivot, unsigned char* offsets, ptrdiff_t count,
                   Less& less)
{
    for (ptrdiff_t i = 0; i < size; ++i)
    {
        offsets[count] = static_cast<unsigned char>(i);
        count += !less(*first, pivot);
        ++first;
    }
    return count;
}

// The same from last downwards for the elements that belong left of it.
template <typename Less>
ptrdiff_t scanRight(Iterator& last, ptrdiff_t size, Renderable* pivot, unsigned char* offsets, ptrdiff_t count,
                    Less& less)
{
    for (ptrdiff_t i = 0; i < size; ++i)
    {
        offsets[count] = static_cast<unsigned char>(i + 1);
        count += less(*--last, pivot);
    }
    return count;
}

// Partitions around the pivot at *begin: elements less than it to its left,
// the others (equal ones included) to its right. Returns the pivot's final
// place and whether the range was already partitioned.
template <typename Less>
std::pair<Iterator, bool> partitionRight(Iterator begin, Iterator end, Less& less)
{
    Renderable* pivot = *begin;
    Iterator first = begin;
    Iterator last = end;

    // The median choice left an element not less than the pivot at the end,
    // so the first scan needs no bound.
    while (less(*++first, pivot))
    {
    }
    if (first - 1 == begin)
    {
        while (first < last && !less(*--last, pivot))
        {
        }
    }
    else
    {
        while (!less(*--last, pivot))
        {
        }
    }

    const bool alreadyPartitioned = first >= last;
    if (!alreadyPartitioned)
    {
        std::iter_swap(first, last);
        ++first;

        alignas(64) unsigned char leftOffsets[kBlockSize];
        alignas(64) unsigned char rightOffsets[kBlockSize];
        Iterator leftBase = first;
        Iterator rightBase = last;
        ptrdiff_t leftCount = 0, rightCount = 0, leftStart = 0, rightStart = 0;
        while (first < last)
        {
            // Share what is still unknown between the blocks that need refilling.
            const ptrdiff_t unknown = last - first;
            const ptrdiff_t leftSplit = leftCount == 0 ? (rightCount == 0 ? unknown / 2 : unknown) : 0;
            const ptrdiff_t rightSplit = rightCount == 0 ? unknown - leftSplit : 0;
            leftCount = scanLeft(first, std::min(leftSplit, kBlockSize), pivot, leftOffsets, leftCount, less);
            rightCount = scanRight(last, std::min(rightSplit, kBlockSize), pivot, rightOffsets, rightCount, less);

            const ptrdiff_t count = std::min(leftCount, rightCount);
            exchangeRecorded(leftBase, rightBase, leftOffsets + leftStart, rightOffsets + rightStart, count,
                             leftCount == rightCount);
            leftCount -= count;
            rightCount -= count;
            leftStart += count;
            rightStart += count;
            if (leftCount == 0)
            {
                leftStart = 0;
                leftBase = first;
            }
            if (rightCount == 0)
            {
                rightStart = 0;
                rightBase = last;
            }
        }

        // One block may still hold misplaced elements: move them to the far
        // end of the unknown part, which is now empty.
        if (leftCount)
        {
            while (leftCount--)
                std::iter_swap(leftBase + leftOffsets[leftStart + leftCount], --last);
            first = last;
        }
        if (rightCount)
        {
            while (rightCount--)
            {
                std::iter_swap(rightBase - rightOffsets[rightStart + rightCount], first);
                ++first;
            }
            last = first;
        }
    }

    Iterator pivotPlace = first - 1;
    *begin = *pivotPlace;
    *pivotPlace = pivot;
    return {pivotPlace, alreadyPartitioned};
}

// Partitions around the pivot at *begin with the elements equal to it on
// its left; returns the pivot's final place. Used when the element before
// the range equals the pivot: the left part then needs no further sorting.
template <typename Less>
Iterator partitionLeft(Iterator begin, Iterator end, Less& less)
{
    Renderable* pivot = *begin;
    Iterator first = begin;
    Iterator last = end;
    while (less(pivot, *--last))
    {
    }
    if (last + 1 == end)
    {
        while (first < last && !less(pivot, *++first))
        {
        }
    }
    else
    {
        while (!less(pivot, *++first))
        {
        }
    }
    while (first < last)
    {
        std::iter_swap(first, last);
        while (less(pivot, *--last))
        {
        }
        while (!less(pivot, *++first))
        {
        }
    }
    *begin = *last;
    *last = pivot;
    return last;
}

template <typename Less>
void sortLoop(Iterator begin, Iterator end, Less& less, int badAllowed, bool leftmost)
{
    while (true)
    {
        const ptrdiff_t size = end - begin;
        if (size < kInsertionSortThreshold)
        {
            if (leftmost)
                insertionSort<true>(begin, end, less);
            else
                insertionSort<false>(begin, end, less);
            return;
        }

        // The pivot goes to *begin.
        const ptrdiff_t half = size / 2;
        if (size > kNintherThreshold)
        {
            sortThree(begin, begin + half, end - 1, less);
            sortThree(begin + 1, begin + (half - 1), end - 2, less);
            sortThree(begin + 2, begin + (half + 1), end - 3, less);
            sortThree(begin + (half - 1), begin + half, begin + (half + 1), less);
            std::iter_swap(begin, begin + half);
        }
        else
        {
            sortThree(begin + half, begin, end - 1, less);
        }

        // The element before the range is not greater than anything in it;
        // when it is not less than the pivot either, the range holds many
        // elements equal to it: put them all left and leave them there.
        if (!leftmost && !less(*(begin - 1), *begin))
        {
            begin = partitionLeft(begin, end, less) + 1;
            continue;
        }

        const std::pair<Iterator, bool> partition = partitionRight(begin, end, less);
        const Iterator pivot = partition.first;
        const ptrdiff_t leftSize = pivot - begin;
        const ptrdiff_t rightSize = end - (pivot + 1);
        const bool unbalanced = leftSize < size / 8 || rightSize < size / 8;
        if (unbalanced)
        {
            if (--badAllowed == 0)
            {
                std::make_heap(begin, end, less);
                std::sort_heap(begin, end, less);
                return;
            }
            // Break patterns that would keep choosing bad pivots.
            if (leftSize >= kInsertionSortThreshold)
            {
                const ptrdiff_t quarter = leftSize / 4;
                std::iter_swap(begin, begin + quarter);
                std::iter_swap(pivot - 1, pivot - quarter);
                if (leftSize > kNintherThreshold)
                {
                    std::iter_swap(begin + 1, begin + (quarter + 1));
                    std::iter_swap(begin + 2, begin + (quarter + 2));
                    std::iter_swap(pivot - 2, pivot - (quarter + 1));
                    std::iter_swap(pivot - 3, pivot - (quarter + 2));
                }
            }
            if (rightSize >= kInsertionSortThreshold)
            {
                const ptrdiff_t quarter = rightSize / 4;
                std::iter_swap(pivot + 1, pivot + (1 + quarter));
                std::iter_swap(end - 1, end - quarter);
                if (rightSize > kNintherThreshold)
                {
                    std::iter_swap(pivot + 2, pivot + (2 + quarter));
                    std::iter_swap(pivot + 3, pivot + (3 + quarter));
                    std::iter_swap(end - 2, end - (1 + quarter));
                    std::iter_swap(end - 3, end - (2 + quarter));
                }
            }
        }
        else if (partition.second && partialInsertionSort(begin, pivot, less) &&
                 partialInsertionSort(pivot + 1, end, less))
        {
            // Already partitioned and both parts nearly sorted: done.
            return;
        }

        sortLoop(begin, pivot, less, badAllowed, leftmost);
        begin = pivot + 1;
        leftmost = false;
    }
}
} // namespace renderablesort

// Sorts [first, last) so that no element is followed by one that less puts
// before it.
template <typename Less>
void sortRenderables(Renderable** first, Renderable** last, Less less)
{
    const ptrdiff_t size = last - first;
    if (size < 2)
        return;
    int log2 = 0;
    for (ptrdiff_t n = size; n > 1; n >>= 1)
        ++log2;
    renderablesort::sortLoop(first, last, less, log2, true);
}
} // namespace engine3D
