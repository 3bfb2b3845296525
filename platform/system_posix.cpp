// Files, program path and keyboard on Linux. Paths arrive as UTF-16 and go
// to the kernel as UTF-8, the file-name convention of Linux desktops, or as
// the very bytes of a name that is not UTF-8 (see PathFromBytes).
#include "platform/code_page.h"
#include "platform/fault_seam.h"
#include "platform/file_system.h"
#include "platform/key_state.h"
#include "platform/memory.h"
#include "platform/native_file.h"
#include "platform/save_file.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include <fcntl.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

std::string NativePath(const std::u16string& path)
{
    return PathBytes(path);
}

// A call that the fault seam fails, failed as the system would.
bool Refuse(int cause)
{
    errno = cause;
    return false;
}

// The replacement keeps the permissions of the file it replaces.
bool KeepMode(int fd, const std::string& like)
{
    struct stat st {};
    if (::stat(like.c_str(), &st) != 0) return true;
    return ::fchmod(fd, st.st_mode & 07777) == 0;
}

int OpenNew(const std::string& path)
{
    if (FailsNow(FileOperation::Create)) {
        errno = EACCES;
        return -1;
    }
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
}

// The name of a save's temporary file, kept where a signal handler can read
// it without allocating; `pendingTemporarySet` says whether it holds one.
char pendingTemporary[4096];
volatile std::sig_atomic_t pendingTemporarySet = 0;

void RemoveTemporaryAndEnd(int signal)
{
    RemovePendingTemporaryFile();
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

KeyProbe escKeyProbe = nullptr;

}  // namespace

bool IsRegularFile(const std::u16string& path)
{
    return KindOfFile(path) == FileKind::Regular;
}

bool EraseFile(const std::u16string& path)
{
    return native::IsUsablePath(path) && native::Remove(path);
}

FileKind KindOfFile(const std::u16string& path)
{
    struct stat st {};
    if (!native::IsUsablePath(path) || ::stat(NativePath(path).c_str(), &st) != 0)
        return FileKind::Missing;
    if (S_ISREG(st.st_mode)) return FileKind::Regular;
    if (S_ISDIR(st.st_mode)) return FileKind::Folder;
    if (S_ISFIFO(st.st_mode)) return FileKind::Fifo;
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return FileKind::Device;
    return FileKind::Other;
}

std::optional<std::string> ReadFileBytes(const std::u16string& path)
{
    if (!native::IsUsablePath(path)) return std::nullopt;
    const int fd = ::open(NativePath(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string bytes;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && st.st_size > 0)
        bytes.reserve(static_cast<std::size_t>(st.st_size));
    char chunk[65536];
    for (;;) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            ::close(fd);
            return got == 0 ? std::optional<std::string>(std::move(bytes)) : std::nullopt;
        }
        bytes.append(chunk, static_cast<std::size_t>(got));
    }
}

std::u16string ProgramPath()
{
    std::string buffer(256, '\0');
    for (;;) {
        const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0) return {};
        if (static_cast<std::size_t>(length) < buffer.size()) {
            buffer.resize(static_cast<std::size_t>(length));
            return PathFromBytes(buffer);
        }
        buffer.resize(buffer.size() * 2);
    }
}

void RemovePendingTemporaryFile() noexcept
{
    if (pendingTemporarySet != 0) ::unlink(pendingTemporary);
}

// A signal that the program was started to ignore (nohup, a shell's
// background job) stays ignored: it would end the program otherwise.
void RemoveTemporaryFileOnTermination()
{
    struct sigaction action {};
    action.sa_handler = RemoveTemporaryAndEnd;
    ::sigemptyset(&action.sa_mask);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction before {};
        if (::sigaction(signal, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
        ::sigaction(signal, &action, nullptr);
    }
}

namespace native {

// What Windows refuses as a path before touching the disk, in POSIX terms:
// a name of blanks only, and a NUL that would cut the name short.
bool IsUsablePath(const std::u16string& path)
{
    if (path.find_first_not_of(u' ') == std::u16string::npos) return false;
    return path.find(u'\0') == std::u16string::npos;
}

// A link that leads nowhere yet is followed one step, so that the save
// creates the file it names instead of replacing it.
std::u16string LinkTarget(const std::u16string& path)
{
    const std::string link = NativePath(path);
    struct stat st {};
    if (::lstat(link.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    if (char* resolved = ::realpath(link.c_str(), nullptr)) {
        const std::u16string target = PathFromBytes(resolved);
        std::free(resolved);
        return target;
    }
    std::string target(4096, '\0');
    const ssize_t length = ::readlink(link.c_str(), target.data(), target.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= target.size()) return path;
    target.resize(static_cast<std::size_t>(length));
    if (target.front() != '/') target = link.substr(0, link.rfind('/') + 1) + target;
    return PathFromBytes(target);
}

bool File::Write(std::string_view bytes)
{
    if (FailsNow(FileOperation::Write)) return Refuse(ENOSPC);
    const int fd = static_cast<int>(handle_);
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

bool File::Truncate()
{
    return valid() && ::ftruncate(static_cast<int>(handle_), 0) == 0;
}

bool File::Flush()
{
    if (FailsNow(FileOperation::Flush)) return Refuse(EIO);
    return ::fsync(static_cast<int>(handle_)) == 0;
}

bool File::Close()
{
    if (!valid()) return true;
    const int fd = static_cast<int>(handle_);
    handle_ = kNone;
    return ::close(fd) == 0;
}

File CreateFresh(const std::u16string& path, const std::u16string& like)
{
    const std::string name = NativePath(path);
    int fd = OpenNew(name);
    if (fd < 0 && errno == EEXIST && Remove(path)) fd = OpenNew(name);
    if (fd < 0) return File();
    File file(fd);
    if (KeepMode(fd, NativePath(like))) return file;
    const int cause = errno;
    file.Close();
    ::unlink(name.c_str());
    errno = cause;
    return File();
}

File OpenForWriting(const std::u16string& path, bool create)
{
    if (FailsNow(FileOperation::Create)) {
        errno = EACCES;
        return File();
    }
    const int flags = O_WRONLY | O_CLOEXEC | (create ? O_CREAT : 0);
    return File(::open(NativePath(path).c_str(), flags, 0666));
}

bool Move(const std::u16string& from, const std::u16string& to)
{
    if (FailsNow(FileOperation::Rename)) return Refuse(EACCES);
    return ::rename(NativePath(from).c_str(), NativePath(to).c_str()) == 0;
}

bool Remove(const std::u16string& path)
{
    if (FailsNow(FileOperation::Remove)) return Refuse(EACCES);
    return ::unlink(NativePath(path).c_str()) == 0;
}

std::string LastError()
{
    return std::strerror(errno);
}

void SetInvalidPathError()
{
    errno = EINVAL;
}

void KeepPendingTemporary(const std::u16string& path)
{
    pendingTemporarySet = 0;
    const std::string name = NativePath(path);
    if (name.size() >= sizeof pendingTemporary) return;
    name.copy(pendingTemporary, name.size());
    pendingTemporary[name.size()] = '\0';
    std::atomic_signal_fence(std::memory_order_release);
    pendingTemporarySet = 1;
}

void ForgetPendingTemporary()
{
    pendingTemporarySet = 0;
}

}  // namespace native

// Fresh memory is what a large conversion pays most for: each page costs a
// fault and a clearing, far more under a hypervisor. So freed memory stays
// in the heap for the next records instead of going back to the system, and
// the heap is taken in one large step that the kernel may back with huge
// pages, where it grants them on request only.
void PrepareHeapForLargeFiles()
{
#ifdef __GLIBC__
    constexpr int kHeapStep = 512 << 20;
    constexpr std::uintptr_t kHugePage = 2 << 20;
    // Small blocks are merged as they are freed, not gathered for a later
    // sweep: releasing a million answer lines would end in one long sweep.
    mallopt(M_MXFAST, 0);
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, 2 * kHeapStep);  // above the step: it is never given back
    mallopt(M_TOP_PAD, kHeapStep);
    const auto before = reinterpret_cast<std::uintptr_t>(::sbrk(0));
    // More than the heap holds, so that it grows by the step; the write keeps
    // the compiler from leaving the allocation out.
    auto* const probe = static_cast<volatile char*>(std::malloc(kHugePage));
    if (probe != nullptr) probe[0] = 0;
    const auto after = reinterpret_cast<std::uintptr_t>(::sbrk(0));
    const std::uintptr_t from = (before + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t to = after & ~(kHugePage - 1);
    if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
    std::free(const_cast<char*>(probe));
#endif
}

// No desktop keyboard is reachable from here; only a test's probe answers.
bool IsEscKeyDown()
{
    return escKeyProbe != nullptr && escKeyProbe();
}

KeyProbe SetEscKeyProbe(KeyProbe probe)
{
    return std::exchange(escKeyProbe, probe);
}

}  // namespace platform
