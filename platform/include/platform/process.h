// Running another program and waiting for it, as the host runs a tool.
#pragma once

#include <string>
#include <vector>

namespace platform {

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
