/*
 * Puts malloc and free behind the program's global new and delete, and lets an armed
 * FailAllocation make one counted allocation throw. Every form of new ends in Allocate, which asks
 * FailsNow before it takes memory. The switch is one set of atomics shared by all threads, so
 * scopes must not overlap.
 */
#include "support/failing_allocation.h"

#include <atomic>
#include <cstdlib>
#include <new>
#include <thread>

namespace testing_support {

namespace {

std::atomic<bool> armed = false;
std::atomic<std::thread::id> armedBy;
std::atomic<AllocatingThread> failingThread = AllocatingThread::This;
std::atomic<int> countdown = 0;
std::atomic<bool> hasFired = false;

bool FailsNow()
{
    // The acquire pairs with the release store that arms the switch: a thread that sees it armed
    // also sees the thread, side and count stored before.
    if (!armed.load(std::memory_order_acquire)) return false;
    const bool here = std::this_thread::get_id() == armedBy;
    if (here != (failingThread == AllocatingThread::This)) return false;
    // fetch_sub returns the value before subtracting: with n = 2 the first matching allocation
    // gets 2 and passes, the second gets 1 and fails, later ones get 0 or less and pass.
    if (countdown.fetch_sub(1) != 1) return false;
    hasFired = true;
    return true;
}

void* Allocate(std::size_t size)
{
    if (FailsNow()) throw std::bad_alloc();
    // malloc(0) may return null, which would pass for exhausted memory here.
    void* const memory = std::malloc(size == 0 ? 1 : size);
    if (memory == nullptr) throw std::bad_alloc();
    return memory;
}

}  // namespace

FailAllocation::FailAllocation(AllocatingThread on, int n)
{
    armedBy = std::this_thread::get_id();
    failingThread = on;
    countdown = n;
    hasFired = false;
    armed.store(true, std::memory_order_release);
}

FailAllocation::~FailAllocation()
{
    armed = false;
}

bool FailAllocation::fired() const
{
    return hasFired;
}

}  // namespace testing_support

// Every form, so that no block of malloc's reaches a sanitizer's own delete.
void* operator new(std::size_t size)
{
    return testing_support::Allocate(size);
}

void* operator new[](std::size_t size)
{
    return testing_support::Allocate(size);
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return testing_support::Allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept
{
    return operator new(size, tag);
}

void operator delete(void* memory) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory, std::size_t) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, const std::nothrow_t&) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory, const std::nothrow_t&) noexcept
{
    std::free(memory);
}
