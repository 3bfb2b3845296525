/*
 * Makes chosen file operations fail, or writes run slow, while a switch object lives. FailNth
 * takes a free slot in a shared table; FailsNowSlow counts the calls of each operation and
 * compares the count with the active slots. Each switch recomputes fault_seam::armed as it comes
 * and goes, since others may still be on.
 */
#include "platform/fault_seam.h"

#include <stdexcept>
#include <thread>

namespace platform {

namespace {

struct Failure {
    bool active = false;
    FileOperation operation = FileOperation::Create;
    unsigned at = 0;
    bool fired = false;
};

// A handful of switches at once is all a test needs.
std::array<Failure, 8> failures;
std::array<unsigned, kFileOperationCount> calls{};
std::chrono::microseconds writeDelay{0};

std::size_t Index(FileOperation operation)
{
    return static_cast<std::size_t>(operation);
}

void UpdateArmed()
{
    fault_seam::armed = writeDelay.count() > 0;
    for (const Failure& failure : failures) fault_seam::armed |= failure.active;
}

}  // namespace

FailNth::FailNth(FileOperation operation, unsigned n) : slot_(failures.size())
{
    for (std::size_t i = 0; i < failures.size(); ++i) {
        if (failures[i].active) continue;
        // Counted from the calls made so far: after 5 writes, n = 1 stores 6, so the next counted
        // write fails.
        failures[i] = {true, operation, calls[Index(operation)] + n, false};
        slot_ = i;
        UpdateArmed();
        return;
    }
    throw std::logic_error("FailNth: too many switches armed at once");
}

FailNth::~FailNth()
{
    failures[slot_].active = false;
    UpdateArmed();
}

bool FailNth::fired() const
{
    return failures[slot_].fired;
}

SlowWrites::SlowWrites(std::chrono::microseconds delay)
{
    writeDelay = delay;
    UpdateArmed();
}

SlowWrites::~SlowWrites()
{
    writeDelay = std::chrono::microseconds{0};
    UpdateArmed();
}

bool fault_seam::FailsNowSlow(FileOperation operation)
{
    if (operation == FileOperation::Write && writeDelay.count() > 0)
        std::this_thread::sleep_for(writeDelay);
    const unsigned call = ++calls[Index(operation)];
    bool fails = false;
    // No early exit, so two switches set for the same call both count as fired.
    for (Failure& failure : failures) {
        if (!failure.active || failure.operation != operation || failure.at != call) continue;
        failure.fired = true;
        fails = true;
    }
    return fails;
}

}  // namespace platform
