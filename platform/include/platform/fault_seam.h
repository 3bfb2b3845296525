// A switch for tests: makes a chosen call of the file operations that the
// savers and the readers make fail as the system would, or makes every write
// slow, so that every failure path can be made to happen and a save can be
// caught half way. Off, it costs one load of a flag per operation.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>

namespace platform {

// Writeback is the early start of the disk's writing while a file is still
// being written, where the system offers it: a hint whose failure is none.
// Read is a read of the standard input.
enum class FileOperation { Create, Write, Flush, Rename, Remove, Writeback, Read };
inline constexpr std::size_t kFileOperationCount = 7;

// While it lives, the n-th call (counted from 1) of `operation` from now on
// fails. Several may be armed at once, also for the same operation.
class FailNth {
public:
    FailNth(FileOperation operation, unsigned n);
    ~FailNth();
    FailNth(const FailNth&) = delete;
    FailNth& operator=(const FailNth&) = delete;
    // Whether the call came and was failed.
    bool fired() const;

private:
    std::size_t slot_;
};

// While it lives, every write of a file waits `delay` before it writes.
class SlowWrites {
public:
    explicit SlowWrites(std::chrono::microseconds delay);
    ~SlowWrites();
    SlowWrites(const SlowWrites&) = delete;
    SlowWrites& operator=(const SlowWrites&) = delete;
};

namespace fault_seam {
inline bool armed = false;
bool FailsNowSlow(FileOperation operation);
}  // namespace fault_seam

// For the file code: whether this call of `operation` is to fail.
inline bool FailsNow(FileOperation operation)
{
    return fault_seam::armed && fault_seam::FailsNowSlow(operation);
}

}  // namespace platform
