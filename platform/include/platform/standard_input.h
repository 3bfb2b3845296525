// The standard input as a stream buffer that tells a failed read from the
// end of the input: a stream of the standard library takes both for the end.
#pragma once

#include <array>
#include <stdexcept>
#include <streambuf>

namespace platform {

// A read of the standard input that failed, with the system's words for why.
struct ReadError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Reads the process's standard input as bytes, whatever the system's text
// mode; throws ReadError from its reads when the system reports a failure.
class StandardInputBuffer : public std::streambuf {
protected:
    int_type underflow() override;
    std::streamsize xsgetn(char_type* bytes, std::streamsize count) override;

private:
    std::array<char, 1 << 16> buffer_{};
};

}  // namespace platform
