// Files by Unicode path on Linux. Paths go to the kernel as UTF-8, the
// file-name convention of Linux desktops, or as the very bytes of a name that
// is not UTF-8 (see PathFromBytes).
#include "platform/file_system.h"

#include "native_file.h"
#include "platform/utf8.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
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

namespace {

// A block of `room` bytes that is never cleared: the read writes every byte
// that is kept.
using ReadBlock = std::unique_ptr<char[]>;

// The bytes that are left of `fd`, read straight into one block of about the
// size that the file claims, so that they cross memory once; nothing on a
// read error. The block has a byte to spare, so that the end of a file of
// the claimed size is seen without a larger block; one that grew meanwhile
// moves to a block twice as large.
std::optional<FileBytes> ReadToEnd(int fd, std::size_t claimed)
{
    constexpr std::size_t kLeastRoom = 1 << 16;
    std::size_t room = std::max(claimed + 1, kLeastRoom);
    ReadBlock block = std::make_unique_for_overwrite<char[]>(room);
    std::size_t used = 0;
    for (;;) {
        if (used == room) {
            ReadBlock larger = std::make_unique_for_overwrite<char[]>(2 * room);
            std::memcpy(larger.get(), block.get(), used);
            block = std::move(larger);
            room *= 2;
        }
        const ssize_t got = ::read(fd, block.get() + used, room - used);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return std::nullopt;
        if (got == 0) break;
        used += static_cast<std::size_t>(got);
    }
    const std::string_view bytes(block.get(), used);
    return FileBytes(bytes, std::shared_ptr<const char[]>(std::move(block)));
}

}  // namespace

std::optional<FileBytes> ReadFileBytes(const std::u16string& path)
{
    if (!native::IsUsablePath(path)) return std::nullopt;
    const int fd = ::open(PathBytes(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    const std::size_t claimed =
        ::fstat(fd, &st) == 0 && st.st_size > 0 ? static_cast<std::size_t>(st.st_size) : 0;
    std::optional<FileBytes> bytes = ReadToEnd(fd, claimed);
    ::close(fd);
    return bytes;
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
