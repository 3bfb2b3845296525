#include "platform/standard_input.h"

#include "native_file.h"

#include <algorithm>
#include <cstring>

namespace platform {

namespace {

std::streamsize ReadOrThrow(char* bytes, std::streamsize count)
{
    const std::ptrdiff_t got = native::ReadStandardInput(bytes, static_cast<std::size_t>(count));
    if (got < 0) throw ReadError(native::LastError());
    return got;
}

}  // namespace

StandardInputBuffer::int_type StandardInputBuffer::underflow()
{
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    const std::streamsize got =
        ReadOrThrow(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
    setg(buffer_.data(), buffer_.data(), buffer_.data() + got);
    return got == 0 ? traits_type::eof() : traits_type::to_int_type(*gptr());
}

// As many bytes as asked for, fewer only at the end of the input; what the
// buffer does not hold goes straight into the caller's memory.
std::streamsize StandardInputBuffer::xsgetn(char_type* bytes, std::streamsize count)
{
    std::streamsize taken = std::min<std::streamsize>(egptr() - gptr(), count);
    // Before the first read there is no buffer at all, and memcpy from a null
    // pointer is undefined even for no bytes.
    if (taken > 0) std::memcpy(bytes, gptr(), static_cast<std::size_t>(taken));
    gbump(static_cast<int>(taken));
    while (taken < count) {
        const std::streamsize got = ReadOrThrow(bytes + taken, count - taken);
        if (got == 0) break;
        taken += got;
    }
    return taken;
}

}  // namespace platform
