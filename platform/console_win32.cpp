/*
 * Gives a standard stream that is a console a buffer that turns UTF-8 into UTF-16 for
 * WriteConsoleW. Writes only gather in pending_; a flush or the buffer's end sends them.
 */
#include "console_buffer.h"
#include "platform/utf8.h"

#include <string>

#include <windows.h>

namespace platform {

namespace {

// Collects the bytes and writes the complete characters among them at each
// flush; a character cut between two writes waits for its rest.
class ConsoleBuffer final : public std::streambuf {
public:
    explicit ConsoleBuffer(HANDLE console) : console_(console) {}
    ~ConsoleBuffer() override { sync(); }

protected:
    // No put area is set, so single characters arrive here one by one.
    int_type overflow(int_type c) override
    {
        if (!traits_type::eq_int_type(c, traits_type::eof()))
            pending_.push_back(traits_type::to_char_type(c));
        return traits_type::not_eof(c);
    }

    std::streamsize xsputn(const char* bytes, std::streamsize count) override
    {
        pending_.append(bytes, static_cast<std::size_t>(count));
        return count;
    }

    int sync() override
    {
        // With "a" and two bytes of a three-byte character pending, complete is 1 and the two
        // stay.
        const std::size_t complete = CompleteUtf8Length(pending_);
        const std::u16string text = Utf8ToUtf16(std::string_view(pending_).substr(0, complete));
        pending_.erase(0, complete);
        DWORD written = 0;
        // One call may take only part of the text; zero units written counts as failure, or the
        // loop would not end.
        for (std::size_t done = 0; done < text.size(); done += written) {
            const auto* part = reinterpret_cast<const wchar_t*>(text.data() + done);
            if (!WriteConsoleW(console_, part, static_cast<DWORD>(text.size() - done), &written,
                               nullptr) ||
                written == 0)
                return -1;
        }
        return 0;
    }

private:
    HANDLE console_;
    std::string pending_;
};

}  // namespace

std::unique_ptr<std::streambuf> ConsoleBufferFor(StandardStream which)
{
    HANDLE handle =
        GetStdHandle(which == StandardStream::Output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
    DWORD mode = 0;
    // GetConsoleMode fails for a file or pipe, so redirected output gets no console buffer.
    if (handle == INVALID_HANDLE_VALUE || !GetConsoleMode(handle, &mode)) return nullptr;
    return std::make_unique<ConsoleBuffer>(handle);
}

}  // namespace platform
