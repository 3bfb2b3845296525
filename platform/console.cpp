/*
 * Puts a console buffer under a stream while a ConsoleText lives; with no such buffer the stream
 * stays untouched.
 */
#include "platform/console.h"

#include "console_buffer.h"

namespace platform {

ConsoleText::ConsoleText(std::ostream& stream, StandardStream which)
    : stream_(stream), console_(ConsoleBufferFor(which))
{
    if (!console_) return;
    stream_.flush();
    saved_ = stream_.rdbuf(console_.get());
}

ConsoleText::~ConsoleText()
{
    if (!console_) return;
    // Pending bytes must go out before the buffer is unhooked.
    stream_.flush();
    stream_.rdbuf(saved_);
}

}  // namespace platform
