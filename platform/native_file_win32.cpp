// The file calls of the savers on Windows.
#include "native_file.h"

#include "platform/fault_seam.h"
#include "platform/path.h"
#include "platform/utf8.h"
#include "win32_file.h"

#include <algorithm>
#include <string>
#include <string_view>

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

// Without sharing until it has replaced its target: no other program, no
// other run, opens it meanwhile. DELETE lets it be renamed by its handle.
HANDLE CreateNew(const std::u16string& path)
{
    return CreateFileW(Wide(path), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

// A temporary file's name: ".k318-", sixteen hexadecimal digits, ".tmp".
bool IsTemporaryName(std::u16string_view name)
{
    constexpr std::u16string_view kStart = u".k318-", kEnd = u".tmp";
    if (name.size() != kStart.size() + 16 + kEnd.size() || !name.starts_with(kStart) ||
        !name.ends_with(kEnd))
        return false;
    for (const char16_t c : name.substr(kStart.size(), 16))
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'))) return false;
    return true;
}

// The temporary files that killed runs left in `folder`. One of a run still
// under way is open without sharing, and the deletion fails.
void RemoveStaleTemporaries(const std::u16string& folder)
{
    WIN32_FIND_DATAW found{};
    const std::u16string pattern = folder + u".k318-*.tmp";
    const HANDLE search = FindFirstFileW(Wide(pattern), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        const std::u16string name(reinterpret_cast<const char16_t*>(found.cFileName));
        if (IsTemporaryName(name)) DeleteFileW(Wide(folder + name));
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

// The full path that a rename by handle takes.
std::u16string FullPath(const std::u16string& path)
{
    std::u16string full(MAX_PATH, u'\0');
    for (;;) {
        const DWORD length = GetFullPathNameW(Wide(path), static_cast<DWORD>(full.size()),
                                              reinterpret_cast<wchar_t*>(full.data()), nullptr);
        if (length == 0) return path;
        if (length < full.size()) {
            full.resize(length);
            return full;
        }
        full.resize(length);
    }
}

// Renames the open file over `target`, as MoveFileExW would by name.
bool RenameOver(HANDLE file, const std::u16string& target)
{
    const std::u16string name = FullPath(target);
    std::string buffer(sizeof(FILE_RENAME_INFO) + name.size() * sizeof(wchar_t), '\0');
    auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    rename->ReplaceIfExists = TRUE;
    rename->FileNameLength = static_cast<DWORD>(name.size() * sizeof(wchar_t));
    std::copy(name.begin(), name.end(), reinterpret_cast<char16_t*>(rename->FileName));
    return SetFileInformationByHandle(file, FileRenameInfo, rename,
                                      static_cast<DWORD>(buffer.size())) != 0;
}

// The attributes that a replacement takes over; read-only would bar the next
// save, and the others are the file system's own.
constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                  FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// The times stay 0, which leaves them as they are.
bool KeepFileAttributes(DWORD attributes, HANDLE file)
{
    FILE_BASIC_INFO basic{};
    const DWORD kept = attributes & kKeptAttributes;
    basic.FileAttributes = kept != 0 ? kept : FILE_ATTRIBUTE_NORMAL;
    return SetFileInformationByHandle(file, FileBasicInfo, &basic, sizeof basic) != 0;
}

// The security descriptor of a file: owner, group and access list.
std::string SecurityOf(const std::u16string& path, SECURITY_INFORMATION what)
{
    DWORD needed = 0;
    GetFileSecurityW(Wide(path), what, nullptr, 0, &needed);
    std::string descriptor(needed, '\0');
    if (needed == 0 || !GetFileSecurityW(Wide(path), what, descriptor.data(), needed, &needed))
        return {};
    return descriptor;
}

PSID OwnerOf(const std::string& descriptor)
{
    PSID owner = nullptr;
    BOOL defaulted = FALSE;
    auto* security = const_cast<char*>(descriptor.data());
    if (!GetSecurityDescriptorOwner(security, &owner, &defaulted)) return nullptr;
    return owner;
}

// As a replacement of the file by the system keeps them: the access list
// always, the owner and group where this process may set them.
bool KeepSecurity(const std::u16string& target, const std::u16string& replacement,
                  UnkeptAttributes& unkept)
{
    constexpr SECURITY_INFORMATION kAccess = DACL_SECURITY_INFORMATION;
    constexpr SECURITY_INFORMATION kOwners =
        OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION;
    std::string descriptor = SecurityOf(target, kAccess | kOwners);
    if (descriptor.empty()) return true;
    if (SetFileSecurityW(Wide(replacement), kAccess | kOwners, descriptor.data())) return true;
    const std::string cause = LastError();
    if (!SetFileSecurityW(Wide(replacement), kAccess, descriptor.data())) return false;
    const std::string now = SecurityOf(replacement, OWNER_SECURITY_INFORMATION);
    const PSID before = OwnerOf(descriptor), after = OwnerOf(now);
    if (before && after && !EqualSid(before, after)) unkept.owner = cause;
    return true;
}

// A file that another program has open, or that a virus scanner or an
// indexer looks at for a moment, refuses to be replaced until it is let go.
bool IsInUse(DWORD cause)
{
    return cause == ERROR_SHARING_VIOLATION || cause == ERROR_ACCESS_DENIED ||
           cause == ERROR_LOCK_VIOLATION;
}

constexpr ULONGLONG kReplaceRetryMilliseconds = 2000;
constexpr DWORD kReplaceRetryPause = 50;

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

// A file held open by another program without sharing is still a file; a
// link that leads nowhere yet is replaced as it stands, and links that go
// round in a loop are an error.
std::optional<std::u16string> LinkTarget(const std::u16string& path)
{
    const DWORD attributes = GetFileAttributesW(Wide(path));
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0)
        return path;
    const FileHandle file(CreateFileW(Wide(path), 0,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!file.valid() && GetLastError() == ERROR_CANT_RESOLVE_FILENAME) return std::nullopt;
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

std::optional<int> NamedDescriptor(const std::u16string&)
{
    return std::nullopt;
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

Temporary CreateTemporary(const std::u16string& target, const NameSource& freshName)
{
    if (FailsNow(FileOperation::Create)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return {};
    }
    RemoveStaleTemporaries(FolderOf(target));
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::u16string name = freshName();
        const HANDLE handle = CreateNew(name);
        if (handle != INVALID_HANDLE_VALUE)
            return Temporary{File(reinterpret_cast<std::intptr_t>(handle)), std::move(name)};
        if (GetLastError() != ERROR_FILE_EXISTS) break;
    }
    return {};
}

bool KeepAttributes(const std::u16string& target, Temporary& temporary, UnkeptAttributes& unkept)
{
    const DWORD attributes = GetFileAttributesW(Wide(target));
    if (attributes == INVALID_FILE_ATTRIBUTES) return true;
    return KeepFileAttributes(attributes, HandleOf(temporary.file.handle())) &&
           KeepSecurity(target, temporary.name, unkept);
}

bool GiveName(Temporary&, const NameSource&)
{
    return true;
}

bool Replace(Temporary& temporary, const std::u16string& target)
{
    const ULONGLONG start = GetTickCount64();
    for (;;) {
        if (FailsNow(FileOperation::Rename)) return Refuse(ERROR_WRITE_PROTECT);
        if (RenameOver(HandleOf(temporary.file.handle()), target)) return true;
        const DWORD cause = GetLastError();
        if (!IsInUse(cause) || GetTickCount64() - start >= kReplaceRetryMilliseconds) {
            SetLastError(cause);
            return false;
        }
        Sleep(kReplaceRetryPause);
    }
}

File OpenExisting(const std::u16string& path)
{
    if (FailsNow(FileOperation::Create)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return File();
    }
    const HANDLE handle = CreateFileW(Wide(path), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return File();
    return File(reinterpret_cast<std::intptr_t>(handle));
}

File Duplicate(int)
{
    SetLastError(ERROR_INVALID_HANDLE);
    return File();
}

bool Remove(const std::u16string& path)
{
    if (FailsNow(FileOperation::Remove)) return Refuse(ERROR_ACCESS_DENIED);
    return DeleteFileW(Wide(path)) != 0;
}

// A pipe whose writer has closed it has ended.
std::ptrdiff_t ReadStandardInput(char* bytes, std::size_t count)
{
    if (FailsNow(FileOperation::Read)) return Refuse(ERROR_READ_FAULT) ? 0 : -1;
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(count, 1u << 30));
    DWORD got = 0;
    if (ReadFile(GetStdHandle(STD_INPUT_HANDLE), bytes, chunk, &got, nullptr)) return got;
    return GetLastError() == ERROR_BROKEN_PIPE ? 0 : -1;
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
