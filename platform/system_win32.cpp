// Files, program path and keyboard on Windows, by wide-character API.
#include "platform/file_system.h"
#include "platform/key_state.h"
#include "platform/memory.h"
#include "platform/text_file.h"

#include <atomic>
#include <string>
#include <utility>

#include <windows.h>
// windows.h maps ReplaceFile to the system's own function of that name.
#undef ReplaceFile

namespace platform {

namespace {

const wchar_t* Wide(const std::u16string& path)
{
    return reinterpret_cast<const wchar_t*>(path.c_str());
}

// A NUL would cut the name short and reach another file.
bool IsUsablePath(const std::u16string& path)
{
    return !path.empty() && path.find(u'\0') == std::u16string::npos;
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

private:
    HANDLE handle_;
};

// Path checks

constexpr std::u16string_view kExtendedPrefix = u"\\\\?\\";
// Paths this long that are not in the extended form are refused.
constexpr std::size_t kLongPath = 248;

bool IsSeparator(char16_t c)
{
    return c == u'\\' || c == u'/';
}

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
    std::size_t end = path.size();
    while (end > 0 && !IsSeparator(path[end - 1])) --end;
    if (end == 0) return true;
    const std::u16string folder(path.substr(0, end));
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

// Files

// A link whose target opens, or is held open by another program, counts as
// a file.
bool TargetIsFile(const std::u16string& path)
{
    const FileHandle file(CreateFileW(Wide(path), 0,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) return GetLastError() == ERROR_SHARING_VIOLATION;
    BY_HANDLE_FILE_INFORMATION info{};
    return GetFileInformationByHandle(file.get(), &info) &&
           (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool WriteAll(HANDLE file, std::string_view bytes)
{
    while (!bytes.empty()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
        DWORD written = 0;
        if (!WriteFile(file, bytes.data(), chunk, &written, nullptr) || written == 0) return false;
        bytes.remove_prefix(written);
    }
    return true;
}

// Creates a file of a fresh name beside `target`; an invalid handle when
// none can be made.
HANDLE CreateSibling(const std::u16string& target, std::u16string& name)
{
    static std::atomic<unsigned> serial{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string suffix =
            ".tmp-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(serial++);
        name = target + std::u16string(suffix.begin(), suffix.end());
        const HANDLE file = CreateFileW(Wide(name), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS) return file;
    }
    return INVALID_HANDLE_VALUE;
}

KeyProbe escKeyProbe = nullptr;

}  // namespace

bool IsRegularFile(const std::u16string& path)
{
    if (!IsUsablePath(path)) return false;
    const DWORD attributes = GetFileAttributesW(Wide(path));
    if (attributes == INVALID_FILE_ATTRIBUTES) return GetLastError() == ERROR_SHARING_VIOLATION;
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return TargetIsFile(path);
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool EraseFile(const std::u16string& path)
{
    return IsValidForDeletion(path) && DeleteFileW(Wide(path)) != 0;
}

FileKind KindOfFile(const std::u16string& path)
{
    if (!IsUsablePath(path)) return FileKind::Missing;
    const DWORD attributes = GetFileAttributesW(Wide(path));
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return GetLastError() == ERROR_SHARING_VIOLATION ? FileKind::Regular : FileKind::Missing;
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return FileKind::Folder;
    const FileHandle file(CreateFileW(Wide(path), 0,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) return FileKind::Regular;
    switch (GetFileType(file.get())) {
    case FILE_TYPE_DISK: return FileKind::Regular;
    case FILE_TYPE_CHAR: return FileKind::Device;
    case FILE_TYPE_PIPE: return FileKind::Fifo;
    default: return FileKind::Other;
    }
}

std::optional<std::string> ReadFileBytes(const std::u16string& path)
{
    if (!IsUsablePath(path)) return std::nullopt;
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

bool ReplaceFileWith(const std::u16string& path, const std::function<bool(const ByteSink&)>& write)
{
    if (!IsUsablePath(path)) return false;
    std::u16string temporary;
    bool written = false;
    {
        const FileHandle file(CreateSibling(path, temporary));
        if (!file.valid()) return false;
        written = write([&file](std::string_view part) { return WriteAll(file.get(), part); }) &&
                  FlushFileBuffers(file.get());
    }
    if (written && MoveFileExW(Wide(temporary), Wide(path),
                               MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    DeleteFileW(Wide(temporary));
    return false;
}

// The process heap of Windows keeps freed memory for reuse by itself.
void PrepareHeapForLargeFiles() {}

bool IsEscKeyDown()
{
    if (escKeyProbe != nullptr) return escKeyProbe();
    return (GetAsyncKeyState(VK_ESCAPE) & 0x8000) != 0;
}

KeyProbe SetEscKeyProbe(KeyProbe probe)
{
    return std::exchange(escKeyProbe, probe);
}

}  // namespace platform
