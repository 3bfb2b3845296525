// A switch for tests: makes a chosen allocation of the program fail as
// running out of memory would, on the thread that arms it or on the others,
// so that what a failure on either of two threads leaves can be seen. A
// program that links this replaces the global operator new and delete with
// malloc and free behind the switch.
#pragma once

namespace testing_support {

enum class AllocatingThread { This, Others };

// While it lives, the n-th allocation (counted from 1) from now on of this
// thread, or of every other thread together, throws std::bad_alloc.
class FailAllocation {
public:
    FailAllocation(AllocatingThread on, int n);
    ~FailAllocation();
    FailAllocation(const FailAllocation&) = delete;
    FailAllocation& operator=(const FailAllocation&) = delete;
    // Whether the allocation came and was failed.
    bool fired() const;
};

}  // namespace testing_support
