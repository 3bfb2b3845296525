// Files by Unicode path on Windows, by wide-character API.
#include "platform/file_system.h"

#include "native_file.h"
#include "platform/path.h"
#include "win32_file.h"

#include <string>

#include <windows.h>

namespace platform {

namespace {

using win32::FileHandle;
using win32::Wide;

constexpr std::u16string_view kExtendedPrefix = u"\\\\?\\";
// Paths this long that are not in the extended form are refused.
constexpr std::size_t kLongPath = 248;

bool HasInvalidCharacter(std::u16string_view path)
{
    for (const char16_t c : path)
        if (c < u' ' || std::u16string_view(u"\"<>|*?").find(c) != std::u16string_view::npos)
            return true;
    return false;
}

// A colon belongs only after a drive letter; anywhere else it names a
// stream or a device, forms a file deletion does not take.
bool HasUnsupportedForm(std::u16string_view path)
{
    const std::size_t colon = path.find(u':');
    if (colon == std::u16string_view::npos) return false;
    return colon != 1 || path.find(u':', colon + 1) != std::u16string_view::npos;
}

bool FolderExists(std::u16string_view path)
{
    const std::u16string folder = FolderOf(path);
    if (folder.empty()) return true;
    const DWORD attributes = GetFileAttributesW(Wide(folder));
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// The checks of a path-validating deletion, made before the disk is touched.
bool IsValidForDeletion(const std::u16string& path)
{
    if (path.find_first_not_of(u' ') == std::u16string::npos) return false;
    const bool extended = path.starts_with(kExtendedPrefix);
    if (!extended && path.size() >= kLongPath) return false;
    const std::u16string_view body =
        std::u16string_view(path).substr(extended ? kExtendedPrefix.size() : 0);
    return !HasInvalidCharacter(body) && !HasUnsupportedForm(body) && FolderExists(path);
}

}  // namespace

bool IsRegularFile(const std::u16string& path)
{
    if (!native::IsUsablePath(path)) return false;
    const DWORD attributes = GetFileAttributesW(Wide(path));
    if (attributes == INVALID_FILE_ATTRIBUTES) return GetLastError() == ERROR_SHARING_VIOLATION;
    // A link counts when its target opens or is held open by another program.
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        const FileKind kind = KindOfFile(path);
        return kind != FileKind::Missing && kind != FileKind::Folder;
    }
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool EraseFile(const std::u16string& path)
{
    return IsValidForDeletion(path) && native::Remove(path);
}

FileKind KindOfFile(const std::u16string& path)
{
    if (!native::IsUsablePath(path)) return FileKind::Missing;
    const FileHandle file(CreateFileW(Wide(path), 0,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!file.valid())
        return GetLastError() == ERROR_SHARING_VIOLATION ? FileKind::Regular : FileKind::Missing;
    switch (GetFileType(file.get())) {
        case FILE_TYPE_DISK:
            break;
        case FILE_TYPE_CHAR:
            return FileKind::Device;
        case FILE_TYPE_PIPE:
            return FileKind::Fifo;
        default:
            return FileKind::Other;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(file.get(), &info)) return FileKind::Regular;
    return (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? FileKind::Folder
                                                                   : FileKind::Regular;
}

std::optional<std::string> ReadFileBytes(const std::u16string& path)
{
    if (!native::IsUsablePath(path)) return std::nullopt;
    const FileHandle file(CreateFileW(Wide(path), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file.valid()) return std::nullopt;
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.get(), &size)) return std::nullopt;
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(size.QuadPart));
    char chunk[65536];
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(file.get(), chunk, sizeof chunk, &got, nullptr)) return std::nullopt;
        if (got == 0) return bytes;
        bytes.append(chunk, got);
    }
}

std::u16string ProgramPath()
{
    std::u16string path(MAX_PATH, u'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, reinterpret_cast<wchar_t*>(path.data()),
                                                static_cast<DWORD>(path.size()));
        if (length == 0) return {};
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

}  // namespace platform
