// This program's arguments, and running another program and waiting for it,
// as the host runs a tool.
#pragma once

#include <string>
#include <vector>

namespace platform {

// The arguments after the program's name as UTF-16, as the system handed
// them over: in UTF-16 to wmain on Windows, as bytes to main elsewhere
// (PathFromBytes keeps bytes that are no UTF-8).
#ifdef _WIN32
std::vector<std::u16string> ProgramArguments(int argc, wchar_t** argv);
#else
std::vector<std::u16string> ProgramArguments(int argc, char** argv);
#endif

struct ProgramEnd {
    bool started = false;
    int exitCode = 0;   // when started: the program's exit status
    std::string cause;  // when not started, or ended by a signal: why, in the system's words
};

// Starts `program` with `arguments`, each handed over as it is with no shell
// or command interpreter between, in the current folder, and waits for it to
// end. A program named without a folder is looked for in PATH. On Linux a
// Windows program (a name ending in ".exe") runs through Wine: the command
// that the environment variable WINE names, or "wine".
ProgramEnd RunProgram(const std::u16string& program, const std::vector<std::u16string>& arguments);

}  // namespace platform
