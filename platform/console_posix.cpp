#include "console_buffer.h"

namespace platform {

// A terminal takes UTF-8 as it is.
std::unique_ptr<std::streambuf> ConsoleBufferFor(StandardStream)
{
    return nullptr;
}

}  // namespace platform
