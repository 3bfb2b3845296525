// How the store's arrays grow, and the append procedure that the reader and
// the append interface share.
#pragma once

#include "exchange/jww_gaibu.h"

#include <algorithm>
#include <cstdint>
#include <vector>

// Growth rule of every array that grows by appends: raise `count` by one and
// return the new element, zero or empty. Room is reserved a block of 1000
// elements at a time, so that thousands of appends cost one reallocation per
// thousand, and fourfold underneath so that a million appends stay linear:
// every copy on the way touches memory afresh, which on large files costs
// more than the appends themselves. Only the elements up to the count are
// made: the counts alone say which elements are valid, and a small store
// would otherwise clear and fault in a block of every kind that it holds.
template <class T>
T& GrowByOne(int32_t& count, std::vector<T>& array)
{
    const auto index = static_cast<std::size_t>(count++);
    if (index < array.size()) return array[index];
    if (index >= array.capacity()) {
        const std::size_t block = (index + 1000) / 1000 * 1000;
        array.reserve(std::max(block, array.capacity() * 4));
    }
    array.resize(index + 1);
    return array[index];
}

template <class Record>
Record& TJGdata::AppendEntity(int32_t yn, int32_t& count, std::vector<Record>& array)
{
    AddEntNo(yn, count);
    Record& record = GrowByOne(count, array);
    GetWorkAttr(record.att);
    return record;
}
