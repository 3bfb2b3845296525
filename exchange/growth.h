// How the store's arrays grow, and the append procedure that the reader and
// the append interface share.
#pragma once

#include "exchange/jww_gaibu.h"

#include <algorithm>
#include <cstddef>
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
// The first block of large records (texts, dimensions) is cut to what the
// allocators keep in their pools: a block of 128 KiB or more is mapped afresh
// and unmapped when it is freed (by the sanitizers' allocator always, by
// glibc's until its threshold adapts); under the sanitizers that made a
// small store with a text cost three times what reading it did.
inline constexpr std::size_t kPooledBlockBytes = std::size_t{120} << 10;

template <class T>
T& GrowByOne(int32_t& count, std::vector<T>& array)
{
    const auto index = static_cast<std::size_t>(count++);
    if (index < array.size()) return array[index];
    if (index >= array.capacity()) {
        const std::size_t block = (index + 1000) / 1000 * 1000;
        const std::size_t pooled = std::max(index + 1, kPooledBlockBytes / sizeof(T));
        array.reserve(std::max(std::min(block, pooled), array.capacity() * 4));
    }
    // The room is there: one element made in place, without the general
    // path of a resize, which costs more than the rest of an append.
    if (index == array.size()) return array.emplace_back();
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
