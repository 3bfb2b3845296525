// Sharing the work of one large file between the calling thread and one
// more: the reader and the whole-store output split their work in two.
#pragma once

#include "exchange/threads.h"

#include <cstddef>
#include <exception>
#include <system_error>
#include <thread>

namespace jww {

// When the work of one file is shared, and where it is cut.
struct ParallelTuning {
    // Below these a second thread costs more than it saves.
    std::size_t readBytes;
    std::size_t outputEntities;
    // Where the work is cut, as a share of the file's bytes or of the order
    // list: the second part's thread also passes through the first part.
    double readCut;
    double outputCut;
};

// The builds that look for races between the threads lower the thresholds,
// so that the smallest input of a test or a fuzzer takes the path of a
// large one.
#ifdef JWW_SMALL_PARALLEL_WORK
inline constexpr ParallelTuning kDefaultTuning{1, 2, 0.56, 0.55};
#else
inline constexpr ParallelTuning kDefaultTuning{std::size_t{1} << 20, 20000, 0.56, 0.55};
#endif

ParallelTuning Tuning();
// For tests, which cut small files at every kind of line; returns the
// tuning it replaces.
ParallelTuning SetTuning(const ParallelTuning& tuning);

inline bool ShareWork(std::size_t work, std::size_t threshold)
{
    return work >= threshold && ThreadCount() > 1;
}

// Runs `beside` on a second thread while `here` runs on this one and returns
// when both have; an exception of either comes out here, that of `here`
// first. Without a second thread to be had, nothing runs and false comes
// back: the caller does the work alone.
template <class Here, class Beside>
bool RunTogether(Here&& here, Beside&& beside)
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
        return false;
    }
    try {
        here();
    } catch (...) {
        second.join();
        throw;
    }
    second.join();
    if (besideFailed) std::rethrow_exception(besideFailed);
    return true;
}

}  // namespace jww
