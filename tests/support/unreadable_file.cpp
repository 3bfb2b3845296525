// Windows: the file is held open without sharing, as another program that
// has it open would hold it. Linux: the file loses its permissions, and a
// process that runs as root, which reads whatever the permissions say,
// gives up that right on this thread for the time being.
#include "support/unreadable_file.h"

#include "support/text.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

#ifdef _WIN32

UnreadableFile::UnreadableFile(const std::string& path) : path_(path)
{
    const std::u16string wide = U16(path);
    handle_ = CreateFileW(reinterpret_cast<const wchar_t*>(wide.c_str()), GENERIC_READ, 0, nullptr,
                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_NE(handle_, INVALID_HANDLE_VALUE) << path;
}

UnreadableFile::~UnreadableFile()
{
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
}

#else

namespace {

constexpr unsigned kOverrideRights = 1u << CAP_DAC_OVERRIDE | 1u << CAP_DAC_READ_SEARCH;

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
    caps.data[0].effective = effective;
    EXPECT_EQ(::syscall(SYS_capset, &caps.header, caps.data), 0);
}

}  // namespace

UnreadableFile::UnreadableFile(const std::string& path) : path_(path)
{
    EXPECT_EQ(::chmod(path_.c_str(), 0), 0) << path;
    savedEffective_ = CurrentCapabilities().data[0].effective;
    if (savedEffective_ & kOverrideRights) SetEffective(savedEffective_ & ~kOverrideRights);
}

UnreadableFile::~UnreadableFile()
{
    if (savedEffective_ & kOverrideRights) SetEffective(savedEffective_);
    ::chmod(path_.c_str(), 0644);
}

#endif
