#pragma once
// A stable sort that never touches the heap (std::stable_sort takes a buffer from it
// every call), for the short or nearly sorted lists a frame sorts: linear when the list
// is already in order, quadratic at worst, so keep it to lists of a few hundred.
#include <iterator>
#include <utility>

namespace eng {

template <class It, class Less> void InsertionSort(It first, It last, Less less)
{
    if (first == last)
        return;
    for (It i = std::next(first); i != last; ++i) {
        if (!less(*i, *std::prev(i)))
            continue; // in order already
        auto value = std::move(*i);
        It j = i;
        do {
            *j = std::move(*std::prev(j));
            --j;
        } while (j != first && less(value, *std::prev(j)));
        *j = std::move(value);
    }
}

} // namespace eng
