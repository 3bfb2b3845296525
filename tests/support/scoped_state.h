// The process-wide settings that tests change, each set for one scope and
// restored when it ends, so that no test depends on the ones run before it.
#pragma once

#include "platform/key_state.h"

// The ANSI code page.
class CodePageScope {
public:
    explicit CodePageScope(int codePage);
    ~CodePageScope();
    CodePageScope(const CodePageScope&) = delete;
    CodePageScope& operator=(const CodePageScope&) = delete;

private:
    int saved_;
};

// What the program sees of the Esc key: `probe` stands in for the keyboard.
class EscProbeScope {
public:
    explicit EscProbeScope(platform::KeyProbe probe);
    ~EscProbeScope();
    EscProbeScope(const EscProbeScope&) = delete;
    EscProbeScope& operator=(const EscProbeScope&) = delete;

private:
    platform::KeyProbe saved_;
};

#ifndef _WIN32
// File permissions, which a process running as root passes by: within the
// scope they bind this thread too, so that a test can make a refusal real.
// With `ownership`, so does the rule that only root gives a file to another
// owner.
class PermissionsScope {
public:
    enum class Rights { Access, AccessAndOwnership };
    explicit PermissionsScope(Rights rights = Rights::Access);
    ~PermissionsScope();
    PermissionsScope(const PermissionsScope&) = delete;
    PermissionsScope& operator=(const PermissionsScope&) = delete;

private:
    unsigned savedEffective_;
    unsigned dropped_;
};
#endif
