// The library's thread count.
#include "exchange/threads.h"

#include "parallel.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <utility>

namespace jww {

namespace {

// Keeps two process-wide settings: a thread count, where 0 defers to the hardware, and a tuning.
std::atomic<unsigned> threadCount{0};
// Not atomic: SetTuning must not overlap a call on another thread that uses it.
ParallelTuning tuning = kDefaultTuning;

}  // namespace

void SetThreadCount(unsigned count)
{
    threadCount.store(count, std::memory_order_relaxed);
}

unsigned ThreadCount()
{
    const unsigned count = threadCount.load(std::memory_order_relaxed);
    // hardware_concurrency may return 0 when it cannot tell; callers still get at least 1.
    return count != 0 ? count : std::max(std::thread::hardware_concurrency(), 1u);
}

ParallelTuning Tuning()
{
    return tuning;
}

ParallelTuning SetTuning(const ParallelTuning& replacement)
{
    return std::exchange(tuning, replacement);
}

}  // namespace jww
