/*
 * Sets the code page, the Esc key probe or, outside Windows, the thread's effective capabilities
 * for the length of a scope. Constructors save the earlier value and destructors put it back, so
 * nested scopes must end in reverse order.
 */
#include "support/scoped_state.h"

#include "platform/code_page.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

CodePageScope::CodePageScope(int codePage) : saved_(platform::AnsiCodePage())
{
    platform::SetAnsiCodePage(codePage);
}

CodePageScope::~CodePageScope()
{
    platform::SetAnsiCodePage(saved_);
}

EscProbeScope::EscProbeScope(platform::KeyProbe probe) : saved_(platform::SetEscKeyProbe(probe)) {}

EscProbeScope::~EscProbeScope()
{
    platform::SetEscKeyProbe(saved_);
}

#ifndef _WIN32

namespace {

// These rights let a process pass file permission checks; while root holds them, a file made
// unreadable still opens.
constexpr unsigned kOverrideRights = 1u << CAP_DAC_OVERRIDE | 1u << CAP_DAC_READ_SEARCH;
constexpr unsigned kOwnershipRights = 1u << CAP_CHOWN | 1u << CAP_FOWNER;

// The calling thread's capabilities; version 3 keeps them in two words.
struct Capabilities {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
};

Capabilities CurrentCapabilities()
{
    Capabilities caps;
    EXPECT_EQ(::syscall(SYS_capget, &caps.header, caps.data), 0);
    return caps;
}

void SetEffective(unsigned effective)
{
    Capabilities caps = CurrentCapabilities();
    // The first word covers capabilities 0 to 31. The permitted set goes back as it was read,
    // which is what lets the destructor raise dropped rights again.
    caps.data[0].effective = effective;
    EXPECT_EQ(::syscall(SYS_capset, &caps.header, caps.data), 0);
}

}  // namespace

PermissionsScope::PermissionsScope(Rights rights)
    : savedEffective_(CurrentCapabilities().data[0].effective),
      dropped_(kOverrideRights | (rights == Rights::AccessAndOwnership ? kOwnershipRights : 0))
{
    if (savedEffective_ & dropped_) SetEffective(savedEffective_ & ~dropped_);
}

PermissionsScope::~PermissionsScope()
{
    if (savedEffective_ & dropped_) SetEffective(savedEffective_);
}

#endif
