// The file calls of the savers on Windows.
#include "native_file.h"

#include "platform/fault_seam.h"
#include "platform/utf8.h"
#include "win32_file.h"

#include <algorithm>
#include <string>

#include <windows.h>

namespace platform::native {

namespace {

using win32::FileHandle;
using win32::Wide;

// A call that the fault seam fails, failed as the system would.
bool Refuse(DWORD cause)
{
    SetLastError(cause);
    return false;
}

HANDLE CreateNew(const std::u16string& path)
{
    if (FailsNow(FileOperation::Create)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    return CreateFileW(Wide(path), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
}

HANDLE HandleOf(std::intptr_t handle)
{
    return reinterpret_cast<HANDLE>(handle);
}

}  // namespace

// A NUL would cut the name short and reach another file.
bool IsUsablePath(const std::u16string& path)
{
    return !path.empty() && path.find(u'\0') == std::u16string::npos;
}

// A file held open by another program without sharing is still a file.
std::u16string LinkTarget(const std::u16string& path)
{
    const DWORD attributes = GetFileAttributesW(Wide(path));
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0)
        return path;
    const FileHandle file(CreateFileW(Wide(path), 0,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!file.valid()) return path;
    std::u16string target(MAX_PATH, u'\0');
    for (;;) {
        const DWORD length = GetFinalPathNameByHandleW(
            file.get(), reinterpret_cast<wchar_t*>(target.data()),
            static_cast<DWORD>(target.size()), FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (length == 0) return path;
        if (length < target.size()) {
            target.resize(length);
            return target;
        }
        target.resize(length);
    }
}

bool File::Write(std::string_view bytes)
{
    if (FailsNow(FileOperation::Write)) return Refuse(ERROR_DISK_FULL);
    while (!bytes.empty()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
        DWORD written = 0;
        if (!WriteFile(HandleOf(handle_), bytes.data(), chunk, &written, nullptr) || written == 0)
            return false;
        bytes.remove_prefix(written);
    }
    return true;
}

bool File::Truncate()
{
    LARGE_INTEGER start{};
    return valid() && SetFilePointerEx(HandleOf(handle_), start, nullptr, FILE_BEGIN) &&
           SetEndOfFile(HandleOf(handle_));
}

bool File::Flush()
{
    if (FailsNow(FileOperation::Flush)) return Refuse(ERROR_WRITE_FAULT);
    return FlushFileBuffers(HandleOf(handle_)) != 0;
}

bool File::Close()
{
    if (!valid()) return true;
    const HANDLE handle = HandleOf(handle_);
    handle_ = kNone;
    return CloseHandle(handle) != 0;
}

File CreateFresh(const std::u16string& path, const std::u16string&)
{
    HANDLE handle = CreateNew(path);
    if (handle == INVALID_HANDLE_VALUE && GetLastError() == ERROR_FILE_EXISTS && Remove(path))
        handle = CreateNew(path);
    if (handle == INVALID_HANDLE_VALUE) return File();
    return File(reinterpret_cast<std::intptr_t>(handle));
}

// Shared as the host shares the files it hands over, so that a file held
// open by another program can still be written.
File OpenForWriting(const std::u16string& path, bool create)
{
    if (FailsNow(FileOperation::Create)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return File();
    }
    const HANDLE handle = CreateFileW(
        Wide(path), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        create ? OPEN_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return File();
    return File(reinterpret_cast<std::intptr_t>(handle));
}

bool Move(const std::u16string& from, const std::u16string& to)
{
    if (FailsNow(FileOperation::Rename)) return Refuse(ERROR_ACCESS_DENIED);
    return MoveFileExW(Wide(from), Wide(to), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) !=
           0;
}

bool Remove(const std::u16string& path)
{
    if (FailsNow(FileOperation::Remove)) return Refuse(ERROR_ACCESS_DENIED);
    return DeleteFileW(Wide(path)) != 0;
}

std::string LastError()
{
    const DWORD cause = GetLastError();
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, cause, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::u16string message(reinterpret_cast<const char16_t*>(text), length);
    LocalFree(text);
    while (!message.empty() && (message.back() == u'\n' || message.back() == u'\r' ||
                                message.back() == u' ' || message.back() == u'.'))
        message.pop_back();
    if (message.empty()) return "system error " + std::to_string(cause);
    return Utf16ToUtf8(message);
}

void SetInvalidPathError()
{
    SetLastError(ERROR_INVALID_NAME);
}

}  // namespace platform::native
