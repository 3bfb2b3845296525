// Windows: the file is held open without sharing, as another program that
// has it open would hold it. Linux: the file loses its permissions, which
// bind this thread even when the process runs as root.
#include "support/unreadable_file.h"

#include "support/text.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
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

UnreadableFile::UnreadableFile(const std::string& path) : path_(path)
{
    EXPECT_EQ(::chmod(path_.c_str(), 0), 0) << path;
}

UnreadableFile::~UnreadableFile()
{
    ::chmod(path_.c_str(), 0644);
}

#endif
