// Programs started with posix_spawnp, so that nothing but the program itself
// reads the arguments.
#include "platform/process.h"

#include "platform/utf8.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string_view>

extern char** environ;

namespace platform {

namespace {

// Folds only A to Z before comparing, so "K.EXE" matches; a name shorter than the suffix cannot.
bool IsWindowsProgram(std::u16string_view program)
{
    constexpr std::u16string_view kSuffix = u".exe";
    if (program.size() < kSuffix.size()) return false;
    const std::u16string_view suffix = program.substr(program.size() - kSuffix.size());
    for (std::size_t i = 0; i < kSuffix.size(); ++i) {
        const char16_t c = suffix[i];
        if ((c >= u'A' && c <= u'Z' ? c + (u'a' - u'A') : c) != kSuffix[i]) return false;
    }
    return true;
}

}  // namespace

std::vector<std::u16string> ProgramArguments(int argc, char** argv)
{
    std::vector<std::u16string> arguments;
    for (int i = 1; i < argc; ++i) arguments.push_back(PathFromBytes(argv[i]));
    return arguments;
}

ProgramEnd RunProgram(const std::u16string& program, const std::vector<std::u16string>& arguments)
{
    std::vector<std::string> words;
    // An .exe goes through the command that WINE names, or "wine" when that is unset or empty, and
    // becomes its first argument.
    if (IsWindowsProgram(program)) {
        const char* wine = std::getenv("WINE");
        words.emplace_back(wine != nullptr && *wine != '\0' ? wine : "wine");
    }
    words.push_back(PathBytes(program));
    for (const std::u16string& argument : arguments) words.push_back(PathBytes(argument));
    std::vector<char*> argv;
    // The pointers lead into the strings of `words`, so they are taken after the last push_back,
    // which could move those strings. The closing null pointer ends the list for posix_spawnp.
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    ProgramEnd end;
    pid_t child = 0;
    // The error number is the return value here, not errno.
    const int failed = posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ);
    if (failed != 0) {
        // When Wine could not be started, the cause is Wine's.
        const bool throughWine = words.size() > arguments.size() + 1;
        end.cause = (throughWine ? words[0] + ": " : "") + std::strerror(failed);
        return end;
    }
    end.started = true;
    int status = 0;
    // An interrupted wait is repeated; any other failure leaves `started` true with exit code -1.
    while (waitpid(child, &status, 0) < 0) {
        if (errno == EINTR) continue;
        end.exitCode = -1;
        end.cause = std::strerror(errno);
        return end;
    }
    if (WIFEXITED(status)) {
        end.exitCode = WEXITSTATUS(status);
    } else {
        // The shell's convention for a death by signal: SIGKILL, 9, gives 137.
        end.exitCode = 128 + WTERMSIG(status);
        end.cause = std::string("ended by signal ") + strsignal(WTERMSIG(status));
    }
    return end;
}

}  // namespace platform
