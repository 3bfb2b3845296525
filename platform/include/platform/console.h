// Text for the user on a console. A Windows console shows bytes in its own
// code page (932 on a Japanese system), so UTF-8 text reaches it intact only
// as characters.
#pragma once

#include <memory>
#include <ostream>
#include <streambuf>

namespace platform {

enum class StandardStream { Output, Error };

// While it lives, what goes through `stream` is taken as UTF-8 and written
// to the console as characters, when `which` is a Windows console. Elsewhere
// (a file, a pipe, any stream on Linux, where the terminal takes UTF-8) the
// bytes pass as they are.
class ConsoleText {
public:
    ConsoleText(std::ostream& stream, StandardStream which);
    ~ConsoleText();
    ConsoleText(const ConsoleText&) = delete;
    ConsoleText& operator=(const ConsoleText&) = delete;

private:
    std::ostream& stream_;
    std::unique_ptr<std::streambuf> console_;
    std::streambuf* saved_ = nullptr;
};

}  // namespace platform
