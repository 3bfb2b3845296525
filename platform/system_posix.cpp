// Files, program path and keyboard on Linux. Paths arrive as UTF-16 and go
// to the kernel as UTF-8, the file-name convention of Linux desktops, or as
// the very bytes of a name that is not UTF-8 (see PathFromBytes).
#include "platform/code_page.h"
#include "platform/file_system.h"
#include "platform/key_state.h"
#include "platform/memory.h"
#include "platform/text_file.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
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

// What Windows refuses as a path before touching the disk, in POSIX terms:
// a name of blanks only, and a NUL that would cut the name short.
bool IsUsablePath(const std::u16string& path)
{
    if (path.find_first_not_of(u' ') == std::u16string::npos) return false;
    return path.find(u'\0') == std::u16string::npos;
}

bool WriteAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// Creates a file of a fresh name beside `target`; -1 when none can be made.
int CreateSibling(const std::string& target, std::string& name)
{
    static std::atomic<unsigned> serial{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = target + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(serial++);
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// The replacement keeps the permissions of the file it replaces.
bool KeepMode(int fd, const std::string& target)
{
    struct stat st {};
    if (::stat(target.c_str(), &st) != 0) return true;
    return ::fchmod(fd, st.st_mode & 07777) == 0;
}

KeyProbe escKeyProbe = nullptr;

}  // namespace

bool IsRegularFile(const std::u16string& path)
{
    struct stat st {};
    return IsUsablePath(path) && ::stat(NativePath(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool EraseFile(const std::u16string& path)
{
    return IsUsablePath(path) && ::unlink(NativePath(path).c_str()) == 0;
}

FileKind KindOfFile(const std::u16string& path)
{
    struct stat st {};
    if (!IsUsablePath(path) || ::stat(NativePath(path).c_str(), &st) != 0) return FileKind::Missing;
    if (S_ISREG(st.st_mode)) return FileKind::Regular;
    if (S_ISDIR(st.st_mode)) return FileKind::Folder;
    if (S_ISFIFO(st.st_mode)) return FileKind::Fifo;
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return FileKind::Device;
    return FileKind::Other;
}

std::optional<std::string> ReadFileBytes(const std::u16string& path)
{
    if (!IsUsablePath(path)) return std::nullopt;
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

bool ReplaceFileWith(const std::u16string& path, const std::function<bool(const ByteSink&)>& write)
{
    if (!IsUsablePath(path)) return false;
    const std::string target = NativePath(path);
    std::string temporary;
    const int fd = CreateSibling(target, temporary);
    if (fd < 0) return false;
    const bool written = KeepMode(fd, target) &&
                         write([fd](std::string_view part) { return WriteAll(fd, part); }) &&
                         ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (written && closed && ::rename(temporary.c_str(), target.c_str()) == 0) return true;
    ::unlink(temporary.c_str());
    return false;
}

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
