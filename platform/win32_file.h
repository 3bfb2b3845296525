// What the Windows sources share: wide paths and handles that close.
// Not for use outside platform/.
#pragma once

#include <string>
#include <utility>

#include <windows.h>

namespace platform::win32 {

inline const wchar_t* Wide(const std::u16string& path)
{
    return reinterpret_cast<const wchar_t*>(path.c_str());
}

// Closes a file handle when it goes out of scope.
class FileHandle {
public:
    explicit FileHandle(HANDLE handle) : handle_(handle) {}
    ~FileHandle()
    {
        if (valid()) CloseHandle(handle_);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return handle_; }
    // The handle, which the caller is now to close.
    HANDLE release() { return std::exchange(handle_, INVALID_HANDLE_VALUE); }

private:
    HANDLE handle_;
};

}  // namespace platform::win32
