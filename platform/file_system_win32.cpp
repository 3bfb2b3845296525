// Files by Unicode path on Windows, by wide-character API.
#include "platform/file_system.h"

#include "native_file.h"
#include "platform/path.h"
#include "win32_file.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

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

// A large file is mapped rather than read: its bytes then come from the
// system's cache, where a copy would take as many fresh pages of memory,
// each a page fault of its own.
constexpr std::int64_t kMappedFileSize = 1 << 20;

// A read through a mapped view that fails raises an exception instead of
// returning an error, so only files on a fixed disk are mapped: a network
// share or a removable disk can go away while the file is read.
bool IsOnFixedDisk(const std::u16string& path)
{
    std::u16string volume(path.size() + 1, u'\0');
    if (!GetVolumePathNameW(Wide(path), reinterpret_cast<wchar_t*>(volume.data()),
                            static_cast<DWORD>(volume.size())))
        return false;
    return GetDriveTypeW(reinterpret_cast<const wchar_t*>(volume.c_str())) == DRIVE_FIXED;
}

// Keeps a mapped view of a file valid: the view, its mapping, and the file,
// open with a shared lock over all of it so that no other program locks a
// part of it for itself, which would make a read through the view fail.
class FileView {
public:
    FileView(HANDLE file, HANDLE mapping, const void* view)
        : file_(file), mapping_(mapping), view_(view)
    {
    }
    ~FileView()
    {
        UnmapViewOfFile(view_);
        CloseHandle(mapping_);
        OVERLAPPED whole{};
        UnlockFileEx(file_, 0, MAXDWORD, MAXDWORD, &whole);
        CloseHandle(file_);
    }
    FileView(const FileView&) = delete;
    FileView& operator=(const FileView&) = delete;

private:
    HANDLE file_;
    HANDLE mapping_;
    const void* view_;
};

// Nothing when the file is small or cannot be mapped as it stands, for
// another program holds a lock on it, so that it is read instead. Its size
// is taken under the lock, and a mapping keeps it from shrinking.
std::optional<FileBytes> MapLargeFile(FileHandle& file)
{
    OVERLAPPED whole{};
    if (!LockFileEx(file.get(), LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD, &whole))
        return std::nullopt;
    LARGE_INTEGER size{};
    HANDLE mapping = nullptr;
    const void* view = nullptr;
    if (GetFileSizeEx(file.get(), &size) && size.QuadPart >= kMappedFileSize)
        mapping = CreateFileMappingW(file.get(), nullptr, PAGE_READONLY,
                                     static_cast<DWORD>(size.QuadPart >> 32),
                                     static_cast<DWORD>(size.QuadPart), nullptr);
    if (mapping != nullptr)
        view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, static_cast<SIZE_T>(size.QuadPart));
    if (view == nullptr) {
        if (mapping != nullptr) CloseHandle(mapping);
        UnlockFileEx(file.get(), 0, MAXDWORD, MAXDWORD, &whole);
        return std::nullopt;
    }
    const std::string_view bytes(static_cast<const char*>(view),
                                 static_cast<std::size_t>(size.QuadPart));
    return FileBytes(bytes, std::make_shared<const FileView>(file.release(), mapping, view));
}

std::optional<FileBytes> ReadWholeFile(HANDLE file)
{
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file, &size)) return std::nullopt;
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(size.QuadPart));
    char chunk[65536];
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(file, chunk, sizeof chunk, &got, nullptr)) return std::nullopt;
        if (got == 0) return FileBytes(std::move(bytes));
        bytes.append(chunk, got);
    }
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

std::optional<FileStamp> StampOf(const std::u16string& path)
{
    if (!native::IsUsablePath(path)) return std::nullopt;
    const FileHandle file(CreateFileW(Wide(path), 0,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    BY_HANDLE_FILE_INFORMATION info{};
    if (!file.valid() || !GetFileInformationByHandle(file.get(), &info)) return std::nullopt;
    const auto join = [](DWORD high, DWORD low) { return std::uint64_t{high} << 32 | low; };
    return FileStamp{info.dwVolumeSerialNumber, join(info.nFileIndexHigh, info.nFileIndexLow),
                     join(info.nFileSizeHigh, info.nFileSizeLow),
                     join(info.ftLastWriteTime.dwHighDateTime, info.ftLastWriteTime.dwLowDateTime),
                     join(info.ftCreationTime.dwHighDateTime, info.ftCreationTime.dwLowDateTime)};
}

std::optional<FileBytes> ReadFileBytes(const std::u16string& path)
{
    if (!native::IsUsablePath(path)) return std::nullopt;
    FileHandle file(CreateFileW(Wide(path), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file.valid()) return std::nullopt;
    if (IsOnFixedDisk(path))
        if (std::optional<FileBytes> mapped = MapLargeFile(file)) return mapped;
    return ReadWholeFile(file.get());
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

std::u16string AbsolutePath(const std::u16string& path)
{
    std::u16string full(MAX_PATH, u'\0');
    for (;;) {
        const DWORD length = GetFullPathNameW(Wide(path), static_cast<DWORD>(full.size()),
                                              reinterpret_cast<wchar_t*>(full.data()), nullptr);
        if (length == 0) return {};
        if (length < full.size()) {
            full.resize(length);
            return full;
        }
        full.resize(length);
    }
}

}  // namespace platform
