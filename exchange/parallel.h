// Sharing the work of one large file between the calling thread and one
// more: the reader and the whole-store output split their work in two.
#pragma once

#include "exchange/threads.h"

#include <cstddef>
#include <exception>
#include <system_error>
#include <thread>

namespace jww {

// Below these a second thread costs more than it saves. The builds that look
// for races between the threads lower them, so that the smallest input of a
// test or a fuzzer takes the path of a large one.
#ifdef JWW_SMALL_PARALLEL_WORK
inline constexpr std::size_t kParallelReadBytes = 1;
inline constexpr std::size_t kParallelOutputEntities = 2;
#else
inline constexpr std::size_t kParallelReadBytes = std::size_t{1} << 20;
inline constexpr std::size_t kParallelOutputEntities = 20000;
#endif

inline bool ShareWork(std::size_t work, std::size_t threshold)
{
    return work >= threshold && ThreadCount() > 1;
}

// Runs `beside` on a second thread while `here` runs on this one and returns
// when both have; an exception of either comes out here, that of `here`
// first. Without a second thread to be had, both run here, one after the
// other: the work is the same, only slower.
template <class Here, class Beside>
void RunTogether(Here&& here, Beside&& beside)
{
    std::exception_ptr besideFailed;
    std::thread second;
    try {
        second = std::thread([&] {
            try {
                beside();
            } catch (...) {
                besideFailed = std::current_exception();
            }
        });
    } catch (const std::system_error&) {
        beside();
        here();
        return;
    }
    try {
        here();
    } catch (...) {
        second.join();
        throw;
    }
    second.join();
    if (besideFailed) std::rethrow_exception(besideFailed);
}

}  // namespace jww
