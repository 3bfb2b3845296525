#include "platform/memory.h"

#include <cstdint>
#include <cstdlib>

#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <sys/mman.h>
#include <unistd.h>

namespace platform {

#ifdef __GLIBC__
namespace {

constexpr std::uintptr_t kHugePage = 2 << 20;

std::uintptr_t HugePageAbove(std::uintptr_t address)
{
    return (address + kHugePage - 1) & ~(kHugePage - 1);
}

// The heap from the start of the run up to the first huge page that no
// write has split into small pages, so that every later block lies in huge
// pages. It is never touched: it costs address space only. Volatile, as
// nothing reads it: the block would otherwise be left out with the store.
void* volatile heapBelowHugePages = nullptr;

}  // namespace
#endif

// Fresh memory is what a large conversion pays most for: each page costs a
// fault and a clearing, far more under a hypervisor. So freed memory stays
// in the heap for the next records instead of going back to the system, and
// the heap is taken in one large step that the kernel may back with huge
// pages, where it grants them on request only.
void PrepareHeapForLargeFiles()
{
#ifdef __GLIBC__
    constexpr int kHeapStep = 512 << 20;
    // Small blocks are merged as they are freed, not gathered for a later
    // sweep: releasing a million answer lines would end in one long sweep.
    mallopt(M_MXFAST, 0);
    // One heap for every thread: a thread's own arena is mapped apart from
    // the heap, in small pages, and cannot take the memory that the other
    // thread freed.
    mallopt(M_ARENA_MAX, 1);
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, 2 * kHeapStep);  // above the step: it is never given back
    mallopt(M_TOP_PAD, kHeapStep);
    const auto before = reinterpret_cast<std::uintptr_t>(::sbrk(0));
    // More than the heap holds, so that it grows by the step.
    void* const probe = std::malloc(kHugePage);
    if (probe == nullptr) return;
    const auto after = reinterpret_cast<std::uintptr_t>(::sbrk(0));
    const std::uintptr_t from = HugePageAbove(before);
    const std::uintptr_t to = after & ~(kHugePage - 1);
    if (to <= from || ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE) != 0) {
        std::free(probe);
        return;
    }
    // The heap's bookkeeping wrote past the probe's end before the advice,
    // which leaves that huge page in small pages for good; what a small file
    // needs would fall there and below, a fault a page. So the probe grows
    // in place up to the next huge page and is held for the whole run.
    constexpr std::uintptr_t kBookkeeping = 64;
    const auto probeAt = reinterpret_cast<std::uintptr_t>(probe);
    heapBelowHugePages = std::realloc(
        probe, HugePageAbove(probeAt + kHugePage + kBookkeeping) - probeAt - kBookkeeping);
#endif
}

}  // namespace platform
