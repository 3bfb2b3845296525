// The Windows programs' own operator new and delete, which every test here
// also runs on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <set>
#include <thread>
#include <vector>

namespace {

struct Taken {
    unsigned char* bytes;
    std::size_t size;
};

unsigned char PatternOf(std::size_t index)
{
    return static_cast<unsigned char>(index * 37 + 11);
}

// Sizes around every step of the size classes and of the large blocks.
std::vector<std::size_t> SizesAtEverySeam()
{
    std::vector<std::size_t> sizes{0, 1, 15, 16, 17};
    for (std::size_t edge = 32; edge <= (std::size_t{8} << 20); edge += edge / 4)
        for (const std::size_t delta : {std::size_t{0}, std::size_t{1}, std::size_t{15},
                                        std::size_t{16}, std::size_t{17}, std::size_t{31}})
            sizes.insert(sizes.end(), {edge - std::min(edge, delta), edge + delta});
    return sizes;
}

TEST(ProgramHeap, BlocksOfEverySizeAreAlignedWhollyWritableAndApart)
{
    std::vector<Taken> taken;
    for (const std::size_t size : SizesAtEverySeam())
        taken.push_back({static_cast<unsigned char*>(::operator new(size)), size});
    for (std::size_t i = 0; i < taken.size(); ++i) {
        EXPECT_EQ(
            reinterpret_cast<std::uintptr_t>(taken[i].bytes) % __STDCPP_DEFAULT_NEW_ALIGNMENT__, 0u)
            << taken[i].size;
        std::memset(taken[i].bytes, PatternOf(i), taken[i].size);
    }
    for (std::size_t i = 0; i < taken.size(); ++i) {
        const unsigned char* const begin = taken[i].bytes;
        const unsigned char* const end = begin + taken[i].size;
        EXPECT_EQ(std::find_if(begin, end, [&](unsigned char b) { return b != PatternOf(i); }), end)
            << "block of " << taken[i].size << " bytes overwritten";
        ::operator delete(taken[i].bytes);
    }
}

// One thread makes blocks that the other fills, checks and frees, as the
// second reader hands its records to the first.
TEST(ProgramHeap, BlocksFreedOnAnotherThreadStayWhole)
{
    constexpr int kRounds = 20;
    constexpr std::size_t kBlocks = 5000;
    for (int round = 0; round < kRounds; ++round) {
        std::vector<Taken> made(kBlocks);
        std::thread maker([&] {
            for (std::size_t i = 0; i < kBlocks; ++i) {
                const std::size_t size = (i * 7919 + static_cast<std::size_t>(round)) % 3000;
                made[i] = {static_cast<unsigned char*>(::operator new(size)), size};
                std::memset(made[i].bytes, PatternOf(i), size);
            }
        });
        std::vector<Taken> own;
        for (std::size_t i = 0; i < kBlocks; ++i) {
            own.push_back({static_cast<unsigned char*>(::operator new(i % 500)), i % 500});
            std::memset(own.back().bytes, PatternOf(i + 1), own.back().size);
        }
        maker.join();
        for (std::size_t i = 0; i < kBlocks; ++i) {
            for (const auto& [block, pattern] :
                 {std::pair{made[i], PatternOf(i)}, std::pair{own[i], PatternOf(i + 1)}})
                ASSERT_TRUE(std::all_of(block.bytes, block.bytes + block.size,
                                        [pattern](unsigned char b) { return b == pattern; }));
            ::operator delete(made[i].bytes);
            ::operator delete(own[i].bytes);
        }
    }
}

// The reader and the writer start a thread for each large file: what such
// a thread freed must serve the threads after it, or each would take fresh
// memory.
TEST(ProgramHeap, ThreadsThatEndedLeaveTheirBlocksToTheNextOnes)
{
    constexpr int kThreads = 40;
    constexpr std::size_t kBlocks = 100;
    std::set<void*> everyBlock;
    for (int thread = 0; thread < kThreads; ++thread) {
        std::vector<void*> blocks(kBlocks);
        std::thread([&] {
            for (void*& block : blocks) block = ::operator new(20000);
            for (void* block : blocks) ::operator delete(block);
        }).join();
        everyBlock.insert(blocks.begin(), blocks.end());
    }
    EXPECT_LE(everyBlock.size(), 3 * kBlocks);
}

// As an array that grows again to the size of one that was freed.
TEST(ProgramHeap, AFreedLargeBlockServesARequestOfNearlyItsSizeButNotASmallerOne)
{
    constexpr std::size_t kLarge = 23 << 20;
    void* const first = ::operator new(kLarge);
    ::operator delete(first);
    void* const small = ::operator new(kLarge / 3);
    EXPECT_NE(small, first);
    void* const similar = ::operator new(kLarge - (1 << 20));
    EXPECT_EQ(similar, first);
    ::operator delete(similar);
    ::operator delete(small);
}

// Larger than the heap's own address space: the C runtime's heap serves it,
// and delete must hand it back there. A system that cannot commit so much
// refuses it, which is as good.
TEST(ProgramHeap, ABlockBeyondTheHeapsRoomComesFromTheRuntimeAndGoesBackThere)
{
    constexpr std::size_t kBeyondTheRegion = (std::size_t{4} << 30) + 1;
    auto* const block = static_cast<unsigned char*>(::operator new(kBeyondTheRegion, std::nothrow));
    if (block == nullptr) GTEST_SKIP() << "the system refused 4 GiB";
    block[0] = 1;
    block[kBeyondTheRegion - 1] = 2;
    EXPECT_EQ(block[0] + block[kBeyondTheRegion - 1], 3);
    ::operator delete(block);
}

TEST(ProgramHeap, ARequestBeyondTheAddressSpaceFailsAsTheStandardSays)
{
    constexpr std::size_t kBeyond = std::size_t{1} << 62;
    EXPECT_THROW(static_cast<void>(::operator new(kBeyond)), std::bad_alloc);
    EXPECT_EQ(::operator new(kBeyond, std::nothrow), nullptr);
    EXPECT_EQ(::operator new[](kBeyond, std::nothrow), nullptr);
}

}  // namespace
