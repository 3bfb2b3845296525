// Files, program path and keyboard on Windows, by wide-character API.
#include "platform/code_page.h"
#include "platform/fault_seam.h"
#include "platform/file_system.h"
#include "platform/key_state.h"
#include "platform/memory.h"
#include "platform/native_file.h"
#include "platform/save_file.h"

#include <algorithm>
#include <atomic>
#include <iterator>
#include <string>
#include <utility>

#include <windows.h>

namespace platform {

namespace {

// wchar_t has 16 bits on Windows, so the characters can be passed as they are. The pointer holds
// only while the string lives unchanged.
const wchar_t* Wide(const std::u16string& path)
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
    // A copy would close the same handle a second time.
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

// Expects the path without the extended prefix, whose question mark would be refused here.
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
    // "C:\a" passes with its one colon at 1; "a.txt:s" has it at 5 and "C:\a:s" has a second one,
    // so both are refused.
    const std::size_t colon = path.find(u':');
    if (colon == std::u16string_view::npos) return false;
    return colon != 1 || path.find(u':', colon + 1) != std::u16string_view::npos;
}

// Looks at the part up to and including the last separator; a path without one has no folder to
// check and passes.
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
    // 247 characters still pass, 248 do not, unless the path has the extended prefix.
    if (!extended && path.size() >= kLongPath) return false;
    const std::u16string_view body =
        std::u16string_view(path).substr(extended ? kExtendedPrefix.size() : 0);
    // FolderExists comes last because it alone asks the file system; the others only read the
    // text.
    return !HasInvalidCharacter(body) && !HasUnsupportedForm(body) && FolderExists(path);
}

// Files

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
    // CREATE_NEW never opens a file that exists: it fails with ERROR_FILE_EXISTS, which
    // CreateFresh tests for. Share mode 0 keeps others from opening the new file while this handle
    // is open.
    return CreateFileW(Wide(path), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
}

HANDLE HandleOf(std::intptr_t handle)
{
    return reinterpret_cast<HANDLE>(handle);
}

// The name of a save's temporary file, kept where the console's handler can
// read it without allocating; `pendingTemporarySet` says whether it holds one.
wchar_t pendingTemporary[32768];
// Atomic because Windows runs the console handler on a thread of its own, while another thread may
// be setting or clearing the name.
std::atomic<bool> pendingTemporarySet{false};

// FALSE passes the event on to the next handler, in the end the default one, which ends the
// process.
BOOL WINAPI RemoveTemporaryAndEnd(DWORD)
{
    RemovePendingTemporaryFile();
    return FALSE;
}

KeyProbe escKeyProbe = nullptr;

}  // namespace

bool IsRegularFile(const std::u16string& path)
{
    if (!native::IsUsablePath(path)) return false;
    const DWORD attributes = GetFileAttributesW(Wide(path));
    // A sharing violation proves that the file exists, so it counts; any other failure does not.
    if (attributes == INVALID_FILE_ATTRIBUTES) return GetLastError() == ERROR_SHARING_VIOLATION;
    // A link counts when its target opens or is held open by another program.
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        const FileKind kind = KindOfFile(path);
        // A device or a pipe behind the link counts as well; only a missing target or a folder is
        // turned down.
        return kind != FileKind::Missing && kind != FileKind::Folder;
    }
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool EraseFile(const std::u16string& path)
{
    // No IsUsablePath is needed before this: the validation refuses an empty path, and a NUL as a
    // control character.
    return IsValidForDeletion(path) && native::Remove(path);
}

FileKind KindOfFile(const std::u16string& path)
{
    if (!native::IsUsablePath(path)) return FileKind::Missing;
    // Access 0 asks for information only, not for the content. FILE_FLAG_BACKUP_SEMANTICS is what
    // lets a folder be opened at all.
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
    // The handle is already known to be on a disk, so without further information it is taken for
    // a regular file.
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
    // The size only spares reallocations. The loop reads until ReadFile gives no bytes, so a file
    // that grows or shrinks meanwhile is read to its actual end; a failed read drops all that came
    // before it.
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
        // A name that does not fit is cut and the buffer's full size returned, so only a smaller
        // length means a whole name. The buffer doubles from 260 to 520 and on until it is.
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

void RemovePendingTemporaryFile() noexcept
{
    if (pendingTemporarySet.load()) DeleteFileW(pendingTemporary);
}

void RemoveTemporaryFileOnTermination()
{
    SetConsoleCtrlHandler(RemoveTemporaryAndEnd, TRUE);
}

namespace native {

// A NUL would cut the name short and reach another file.
bool IsUsablePath(const std::u16string& path)
{
    // A name of blanks only passes here; IsValidForDeletion refuses it.
    return !path.empty() && path.find(u'\0') == std::u16string::npos;
}

// A file held open by another program without sharing is still a file.
std::u16string LinkTarget(const std::u16string& path)
{
    const DWORD attributes = GetFileAttributesW(Wide(path));
    // A missing file or one that is no reparse point is its own target, and is returned without
    // being opened.
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0)
        return path;
    // Without FILE_FLAG_OPEN_REPARSE_POINT the open follows the link, so the handle is the
    // target's and its final path can be asked for. A link that does not open is returned as it
    // came.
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
        // On success the length leaves out the closing null; when the buffer is too small, it is
        // the size needed with the null. So a name of 299 characters first gives 300, and the
        // second round, with room for 300, returns 299 and ends.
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
        // WriteFile takes a 32-bit count, so the bytes go in pieces of at most 1 GiB; 2.5 GiB need
        // at least three calls.
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
        DWORD written = 0;
        // A success that wrote nothing counts as a failure, since the loop would otherwise make no
        // progress.
        if (!WriteFile(HandleOf(handle_), bytes.data(), chunk, &written, nullptr) || written == 0)
            return false;
        bytes.remove_prefix(written);
    }
    return true;
}

bool File::Truncate()
{
    // SetEndOfFile cuts at the current position, so the pointer goes to the start first; the next
    // write begins there too.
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
    // Cleared before the close, so that a second Close returns true without touching a handle
    // value that Windows may have given out again.
    handle_ = kNone;
    return CloseHandle(handle) != 0;
}

File CreateFresh(const std::u16string& path, const std::u16string&)
{
    HANDLE handle = CreateNew(path);
    // A file that already has the name is deleted and the creation tried once more. Any other
    // cause, or a second failure, is left for LastError.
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
    // Neither disposition cuts an existing file: its old content stays until Truncate or until it
    // is written over.
    const HANDLE handle = CreateFileW(
        Wide(path), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        create ? OPEN_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return File();
    return File(reinterpret_cast<std::intptr_t>(handle));
}

bool Move(const std::u16string& from, const std::u16string& to)
{
    if (FailsNow(FileOperation::Rename)) return Refuse(ERROR_ACCESS_DENIED);
    // Replaces an existing `to`. Without MOVEFILE_COPY_ALLOWED a move to another volume fails
    // instead of turning into a copy.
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
    // Read before anything else, since FormatMessageW may change the last error.
    const DWORD cause = GetLastError();
    // FormatMessageW allocates this text, and LocalFree releases it once it has been copied.
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, cause, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::u16string message(reinterpret_cast<const char16_t*>(text), length);
    LocalFree(text);
    // System messages usually end in a full stop and a line break, which are cut off here.
    while (!message.empty() && (message.back() == u'\n' || message.back() == u'\r' ||
                                message.back() == u' ' || message.back() == u'.'))
        message.pop_back();
    if (message.empty()) return "system error " + std::to_string(cause);
    return Utf16ToUtf8(message);
}

// A path refused by IsUsablePath has made no system call fail; this supplies the cause that
// LastError then reports.
void SetInvalidPathError()
{
    SetLastError(ERROR_INVALID_NAME);
}

void KeepPendingTemporary(const std::u16string& path)
{
    // The flag goes down before the name changes and up only after its closing null, so that a
    // handler which finds it set reads a whole name. A path of 32767 characters just fits; a
    // longer one is not kept, and the flag stays down.
    pendingTemporarySet = false;
    if (path.size() >= std::size(pendingTemporary)) return;
    path.copy(reinterpret_cast<char16_t*>(pendingTemporary), path.size());
    pendingTemporary[path.size()] = L'\0';
    pendingTemporarySet = true;
}

void ForgetPendingTemporary()
{
    // The characters stay in the buffer; with the flag down, RemovePendingTemporaryFile does not
    // read them.
    pendingTemporarySet = false;
}

}  // namespace native

// The process heap of Windows keeps freed memory for reuse by itself.
void PrepareHeapForLargeFiles() {}

bool IsEscKeyDown()
{
    // A probe that is set replaces the keyboard altogether, even when it answers false.
    if (escKeyProbe != nullptr) return escKeyProbe();
    // The high bit says that the key is down now; the low bit, about earlier presses, is masked
    // out.
    return (GetAsyncKeyState(VK_ESCAPE) & 0x8000) != 0;
}

// Returns the probe that was set before, so that the caller can put it back; null brings back the
// real keyboard.
KeyProbe SetEscKeyProbe(KeyProbe probe)
{
    return std::exchange(escKeyProbe, probe);
}

}  // namespace platform
