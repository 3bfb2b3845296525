// Programs started with CreateProcessW. Windows hands a program one command
// line, which the program splits itself; each argument is quoted so that the
// usual splitting gives it back as it was.
#include "platform/process.h"

#include "native_file.h"

#include <windows.h>

namespace platform {

namespace {

// The argument as the C run-time's splitting reads it back: in quotes, with
// each quote escaped and the backslashes before a quote, or before the
// closing one, doubled.
std::u16string Quoted(const std::u16string& argument)
{
    std::u16string quoted = u"\"";
    std::size_t backslashes = 0;
    for (const char16_t c : argument) {
        if (c == u'\\') {
            ++backslashes;
            continue;
        }
        quoted.append(c == u'"' ? 2 * backslashes + 1 : backslashes, u'\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(2 * backslashes, u'\\');
    return quoted + u'"';
}

}  // namespace

std::vector<std::u16string> ProgramArguments(int argc, wchar_t** argv)
{
    std::vector<std::u16string> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.emplace_back(reinterpret_cast<const char16_t*>(argv[i]));
    return arguments;
}

ProgramEnd RunProgram(const std::u16string& program, const std::vector<std::u16string>& arguments)
{
    std::u16string commandLine = Quoted(program);
    for (const std::u16string& argument : arguments) commandLine += u' ' + Quoted(argument);

    ProgramEnd end;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, reinterpret_cast<wchar_t*>(commandLine.data()), nullptr, nullptr,
                        FALSE, 0, nullptr, nullptr, &startup, &process)) {
        end.cause = native::LastError();
        return end;
    }
    end.started = true;
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD exitCode = 0;
    GetExitCodeProcess(process.hProcess, &exitCode);
    end.exitCode = static_cast<int>(exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return end;
}

}  // namespace platform
