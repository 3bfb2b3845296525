// The Windows programs' own heap: operator new and delete for k318.exe and
// k318-convert.exe, linked into programs only, never into the library that
// tool authors link.
//
// The run of a large selection builds a few hundred thousand small blocks on
// two threads and a handful of arrays of tens of megabytes. The system heap
// serialises every call on one lock, which the two threads fight over, and
// hands every large block fresh pages of its own. Here each thread takes
// small blocks from lists of its own, and every block lies in one region
// that is never given back, so that freed memory is taken again instead of
// fresh pages, each of which costs a fault and a clearing.
#include <windows.h>

#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// Every block starts with its whole size, header included, so that delete
// finds its list; 16 bytes keep the payload aligned as operator new must.
constexpr std::size_t kHeader = 16;
// Sizes of 16 to 256 bytes in steps of 16, then four steps a doubling:
// a block wastes at most a fifth of itself, and a freed one serves every
// later request of its class at once. Blocks up to 32 KiB are a thread's.
constexpr std::size_t kLargestSmall = 32 << 10;
constexpr std::size_t kSmallClasses = 44;
constexpr std::size_t kThreadChunk = 256 << 10;
// Most a thread keeps of one class before it hands the list back.
constexpr std::size_t kCachedBytes = 1 << 20;
constexpr std::size_t kRefillBytes = 64 << 10;
constexpr std::uintptr_t kHugePage = 2 << 20;
constexpr std::size_t kCommitStep = 8 << 20;
// Address space only: pages are committed as the heap grows.
constexpr std::size_t kReserve = std::size_t{4} << 30;

constexpr std::size_t ClassOf(std::size_t whole)
{
    if (whole <= 256) return (whole - 1) / 16;
    const auto shift = static_cast<unsigned>(std::bit_width(whole - 1)) - 3;
    return 12 + (shift - 6) * 4 + ((whole - 1) >> shift);
}

constexpr std::size_t ClassSize(std::size_t sizeClass)
{
    if (sizeClass < 16) return (sizeClass + 1) * 16;
    const std::size_t step = sizeClass - 16;
    return (step % 4 + 5) << (step / 4 + 6);
}

constexpr std::size_t WholeOf(std::size_t size)
{
    return (size + kHeader + 15) & ~std::size_t{15};
}

constexpr std::size_t kClasses = ClassOf(WholeOf(kReserve)) + 1;

// The largest class that a block of `whole` bytes holds.
constexpr std::size_t ClassBelow(std::size_t whole)
{
    const std::size_t sizeClass = ClassOf(whole);
    return ClassSize(sizeClass) == whole ? sizeClass : sizeClass - 1;
}
static_assert(ClassOf(kLargestSmall) + 1 == kSmallClasses);

struct Block {
    std::size_t whole;
    Block* next;  // while the block is free; the payload otherwise
};

char* Payload(Block* block)
{
    return reinterpret_cast<char*>(block) + kHeader;
}

Block* BlockOf(void* payload)
{
    return reinterpret_cast<Block*>(static_cast<char*>(payload) - kHeader);
}

struct FreeList {
    Block* head = nullptr;
    Block* tail = nullptr;
    std::size_t bytes = 0;

    void Push(Block* block)
    {
        block->next = head;
        if (head == nullptr) tail = block;
        head = block;
        bytes += block->whole;
    }
    Block* Pop()
    {
        Block* const block = head;
        if (block == nullptr) return nullptr;
        head = block->next;
        bytes -= block->whole;
        return block;
    }
    void Append(FreeList& other)
    {
        if (other.head == nullptr) return;
        other.tail->next = head;
        if (head == nullptr) tail = other.tail;
        head = other.head;
        bytes += other.bytes;
        other = {};
    }
};

struct ThreadCache {
    FreeList lists[kSmallClasses];
    char* chunk = nullptr;  // fresh memory not yet cut into blocks
    char* chunkEnd = nullptr;
    ThreadCache* nextSpare = nullptr;
};

class Heap {
public:
    void* Allocate(std::size_t size)
    {
        if (size > kReserve) return nullptr;
        const std::size_t whole = WholeOf(size);
        Block* const block = whole <= kLargestSmall ? TakeSmall(ClassOf(whole)) : TakeLarge(whole);
        return block == nullptr ? nullptr : Payload(block);
    }

    // Blocks that the region could not hold come from the C runtime.
    bool Holds(void* payload) const { return payload >= begin_ && payload < end_; }

    void Free(void* payload)
    {
        Block* const block = BlockOf(payload);
        if (block->whole <= kLargestSmall) return GiveSmall(block);
        Block*& freed = large_[ClassBelow(block->whole)];
        AcquireSRWLockExclusive(&lock_);
        block->next = freed;
        freed = block;
        ReleaseSRWLockExclusive(&lock_);
    }

private:
    bool Start()
    {
        AcquireSRWLockExclusive(&lock_);
        if (!started_.load(std::memory_order_relaxed)) {
            cacheSlot_ = FlsAlloc(&Heap::ThreadEnded);
            void* const reserved = VirtualAlloc(nullptr, kReserve, MEM_RESERVE, PAGE_NOACCESS);
            if (reserved != nullptr && cacheSlot_ != FLS_OUT_OF_INDEXES) {
                const auto at = reinterpret_cast<std::uintptr_t>(reserved);
                begin_ = reinterpret_cast<char*>((at + kHugePage - 1) & ~(kHugePage - 1));
                end_ = static_cast<char*>(reserved) + kReserve;
                top_ = committed_ = begin_;
            }
            started_.store(true, std::memory_order_release);
        }
        ReleaseSRWLockExclusive(&lock_);
        return begin_ != nullptr;
    }

    ThreadCache* Cache()
    {
        if (!Started()) return nullptr;
        if (auto* cache = static_cast<ThreadCache*>(FlsGetValue(cacheSlot_))) return cache;
        AcquireSRWLockExclusive(&lock_);
        ThreadCache* cache = spareCaches_;
        if (cache != nullptr)
            spareCaches_ = cache->nextSpare;
        else if (char* memory = Carve((sizeof(ThreadCache) + 15) & ~std::size_t{15}))
            cache = new (memory) ThreadCache;
        ReleaseSRWLockExclusive(&lock_);
        if (cache != nullptr) FlsSetValue(cacheSlot_, cache);
        return cache;
    }

    Block* TakeSmall(std::size_t sizeClass)
    {
        ThreadCache* const cache = Cache();
        if (cache == nullptr) return nullptr;
        FreeList& list = cache->lists[sizeClass];
        if (Block* block = list.Pop()) return block;
        const std::size_t whole = ClassSize(sizeClass);
        // Blocks that other threads handed back go before fresh memory.
        if ((sharedBytes_[sizeClass].load(std::memory_order_relaxed) != 0 ||
             static_cast<std::size_t>(cache->chunkEnd - cache->chunk) < whole) &&
            !Refill(*cache, sizeClass))
            return nullptr;
        if (Block* block = list.Pop()) return block;
        auto* const block = reinterpret_cast<Block*>(cache->chunk);
        cache->chunk += whole;
        block->whole = whole;
        return block;
    }

    // Blocks of the class that other threads handed back, or else a new
    // chunk when the thread's own is short.
    bool Refill(ThreadCache& cache, std::size_t sizeClass)
    {
        FreeList& shared = shared_[sizeClass];
        FreeList& own = cache.lists[sizeClass];
        AcquireSRWLockExclusive(&lock_);
        while (own.bytes < kRefillBytes)
            if (Block* block = shared.Pop())
                own.Push(block);
            else
                break;
        CountShared(sizeClass);
        if (own.head == nullptr &&
            static_cast<std::size_t>(cache.chunkEnd - cache.chunk) < ClassSize(sizeClass)) {
            cache.chunk = Carve(kThreadChunk);
            cache.chunkEnd = cache.chunk == nullptr ? nullptr : cache.chunk + kThreadChunk;
        }
        ReleaseSRWLockExclusive(&lock_);
        return own.head != nullptr || cache.chunk != nullptr;
    }

    void GiveSmall(Block* block)
    {
        const std::size_t sizeClass = ClassOf(block->whole);
        ThreadCache* const cache = static_cast<ThreadCache*>(FlsGetValue(cacheSlot_));
        if (cache == nullptr) {  // a thread that has not taken a block yet
            AcquireSRWLockExclusive(&lock_);
            shared_[sizeClass].Push(block);
            CountShared(sizeClass);
            ReleaseSRWLockExclusive(&lock_);
            return;
        }
        FreeList& list = cache->lists[sizeClass];
        list.Push(block);
        if (list.bytes <= kCachedBytes) return;
        AcquireSRWLockExclusive(&lock_);
        shared_[sizeClass].Append(list);
        CountShared(sizeClass);
        ReleaseSRWLockExclusive(&lock_);
    }

    // What a thread may look at without the lock before it takes fresh
    // memory; the lock is held.
    void CountShared(std::size_t sizeClass)
    {
        sharedBytes_[sizeClass].store(shared_[sizeClass].bytes, std::memory_order_relaxed);
    }

    // A freed large block keeps its size and waits in the list of the
    // largest class that it holds. A request takes one from the class just
    // below its own that fits, or any from the next ones, up to twice its
    // size; else fresh memory. No call walks a long list.
    Block* TakeLarge(std::size_t whole)
    {
        if (!Started()) return nullptr;
        const std::size_t sizeClass = ClassOf(whole);
        AcquireSRWLockExclusive(&lock_);
        Block* block = TakeFreedFitting(large_[sizeClass - 1], whole);
        if (block == nullptr) block = TakeFreedFrom(sizeClass);
        if (block == nullptr) block = CarveBlock(whole);
        ReleaseSRWLockExclusive(&lock_);
        return block;
    }

    // The lock is held, here and below.
    static Block* TakeFreedFitting(Block*& list, std::size_t whole)
    {
        constexpr int kLooks = 8;
        Block** at = &list;
        for (int look = 0; *at != nullptr && look < kLooks; ++look, at = &(*at)->next) {
            if ((*at)->whole < whole) continue;
            Block* const block = *at;
            *at = block->next;
            return block;
        }
        return nullptr;
    }

    Block* TakeFreedFrom(std::size_t sizeClass)
    {
        constexpr std::size_t kClassesUpToTwice = 4;
        for (std::size_t c = sizeClass; c < sizeClass + kClassesUpToTwice && c < kClasses; ++c) {
            if (Block* const block = large_[c]) {
                large_[c] = block->next;
                return block;
            }
        }
        return nullptr;
    }

    Block* CarveBlock(std::size_t whole)
    {
        auto* const block = reinterpret_cast<Block*>(Carve(whole));
        if (block != nullptr) block->whole = whole;
        return block;
    }

    // Fresh memory from the top of the region; the lock is held.
    char* Carve(std::size_t bytes)
    {
        if (begin_ == nullptr || static_cast<std::size_t>(end_ - top_) < bytes) return nullptr;
        if (static_cast<std::size_t>(committed_ - top_) < bytes) {
            const std::size_t needed = bytes - static_cast<std::size_t>(committed_ - top_);
            std::size_t step =
                needed < kCommitStep ? kCommitStep : (needed + kHugePage - 1) & ~(kHugePage - 1);
            if (step > static_cast<std::size_t>(end_ - committed_))
                step = static_cast<std::size_t>(end_ - committed_);
            if (VirtualAlloc(committed_, step, MEM_COMMIT, PAGE_READWRITE) == nullptr)
                return nullptr;
            committed_ += step;
        }
        char* const memory = top_;
        top_ += bytes;
        return memory;
    }

    // Called by the system as a thread ends: its blocks and its cache go to
    // the threads to come.
    static void WINAPI ThreadEnded(void* data);

    // Whether the region is there: the first block of the run reserves it.
    bool Started()
    {
        return (started_.load(std::memory_order_acquire) || Start()) && begin_ != nullptr;
    }

    SRWLOCK lock_ = SRWLOCK_INIT;
    std::atomic<bool> started_ = false;
    DWORD cacheSlot_ = FLS_OUT_OF_INDEXES;
    char* begin_ = nullptr;
    char* end_ = nullptr;
    char* top_ = nullptr;
    char* committed_ = nullptr;
    FreeList shared_[kSmallClasses];
    std::atomic<std::size_t> sharedBytes_[kSmallClasses] = {};
    Block* large_[kClasses] = {};
    ThreadCache* spareCaches_ = nullptr;
};

constinit Heap heap;

void WINAPI Heap::ThreadEnded(void* data)
{
    auto* const cache = static_cast<ThreadCache*>(data);
    if (cache == nullptr) return;
    // The run-time library's own ends of the thread come after this one, and
    // what they free must not reach the cache that another thread now has.
    FlsSetValue(heap.cacheSlot_, nullptr);
    AcquireSRWLockExclusive(&heap.lock_);
    for (std::size_t c = 0; c < kSmallClasses; ++c) {
        heap.shared_[c].Append(cache->lists[c]);
        heap.CountShared(c);
    }
    cache->nextSpare = heap.spareCaches_;
    heap.spareCaches_ = cache;
    ReleaseSRWLockExclusive(&heap.lock_);
}

void* Allocate(std::size_t size) noexcept
{
    if (void* payload = heap.Allocate(size)) return payload;
    return std::malloc(size == 0 ? 1 : size);
}

void Free(void* payload) noexcept
{
    if (payload == nullptr) return;
    if (heap.Holds(payload))
        heap.Free(payload);
    else
        std::free(payload);
}

}  // namespace

void* operator new(std::size_t size)
{
    for (;;) {
        if (void* payload = Allocate(size)) return payload;
        const std::new_handler handler = std::get_new_handler();
        if (handler == nullptr) throw std::bad_alloc();
        handler();
    }
}

void* operator new[](std::size_t size)
{
    return operator new(size);
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return operator new(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return operator new(size, std::nothrow);
}

void operator delete(void* payload) noexcept
{
    Free(payload);
}

void operator delete[](void* payload) noexcept
{
    Free(payload);
}

void operator delete(void* payload, std::size_t) noexcept
{
    Free(payload);
}

void operator delete[](void* payload, std::size_t) noexcept
{
    Free(payload);
}

void operator delete(void* payload, const std::nothrow_t&) noexcept
{
    Free(payload);
}

void operator delete[](void* payload, const std::nothrow_t&) noexcept
{
    Free(payload);
}
