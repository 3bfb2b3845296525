#include "platform/memory.h"

#include <cstdint>
#include <cstdlib>

#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <sys/mman.h>
#include <unistd.h>

namespace platform {

// Fresh memory is what a large conversion pays most for: each page costs a
// fault and a clearing, far more under a hypervisor. So freed memory stays
// in the heap for the next records instead of going back to the system, and
// the heap is taken in one large step that the kernel may back with huge
// pages, where it grants them on request only.
void PrepareHeapForLargeFiles()
{
#ifdef __GLIBC__
    constexpr int kHeapStep = 512 << 20;
    constexpr std::uintptr_t kHugePage = 2 << 20;
    // Small blocks are merged as they are freed, not gathered for a later
    // sweep: releasing a million answer lines would end in one long sweep.
    mallopt(M_MXFAST, 0);
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, 2 * kHeapStep);  // above the step: it is never given back
    mallopt(M_TOP_PAD, kHeapStep);
    const auto before = reinterpret_cast<std::uintptr_t>(::sbrk(0));
    // More than the heap holds, so that it grows by the step; the write keeps
    // the compiler from leaving the allocation out.
    auto* const probe = static_cast<volatile char*>(std::malloc(kHugePage));
    if (probe != nullptr) probe[0] = 0;
    const auto after = reinterpret_cast<std::uintptr_t>(::sbrk(0));
    const std::uintptr_t from = (before + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t to = after & ~(kHugePage - 1);
    if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
    std::free(const_cast<char*>(probe));
#endif
}

}  // namespace platform
