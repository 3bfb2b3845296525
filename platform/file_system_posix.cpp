// Files by Unicode path on Linux. Paths go to the kernel as UTF-8, the
// file-name convention of Linux desktops, or as the very bytes of a name that
// is not UTF-8 (see PathFromBytes).
#include "platform/file_system.h"

#include "native_file.h"
#include "platform/utf8.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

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
    if (!native::IsUsablePath(path) || ::stat(PathBytes(path).c_str(), &st) != 0)
        return FileKind::Missing;
    if (S_ISREG(st.st_mode)) return FileKind::Regular;
    if (S_ISDIR(st.st_mode)) return FileKind::Folder;
    if (S_ISFIFO(st.st_mode)) return FileKind::Fifo;
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return FileKind::Device;
    return FileKind::Other;
}

std::optional<FileStamp> StampOf(const std::u16string& path)
{
    struct stat st {};
    if (!native::IsUsablePath(path) || ::stat(PathBytes(path).c_str(), &st) != 0)
        return std::nullopt;
    const auto nanoseconds = [](const timespec& time) {
        return static_cast<std::uint64_t>(time.tv_sec) * 1000000000u +
               static_cast<std::uint64_t>(time.tv_nsec);
    };
    return FileStamp{st.st_dev, st.st_ino, static_cast<std::uint64_t>(st.st_size),
                     nanoseconds(st.st_mtim), nanoseconds(st.st_ctim)};
}

std::optional<FileBytes> ReadFileBytes(const std::u16string& path)
{
    if (!native::IsUsablePath(path)) return std::nullopt;
    const int fd = ::open(PathBytes(path).c_str(), O_RDONLY | O_CLOEXEC);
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
            if (got < 0) return std::nullopt;
            return FileBytes(std::move(bytes));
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

std::u16string AbsolutePath(const std::u16string& path)
{
    if (path.starts_with(u'/')) return path;
    std::string folder(256, '\0');
    while (::getcwd(folder.data(), folder.size()) == nullptr) {
        if (errno != ERANGE) return {};
        folder.resize(folder.size() * 2);
    }
    folder.resize(std::strlen(folder.c_str()));
    return PathFromBytes(folder) + u'/' + path;
}

}  // namespace platform
