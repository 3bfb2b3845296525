// The file calls of the savers on Linux.
#include "native_file.h"

#include "platform/fault_seam.h"
#include "platform/path.h"
#include "platform/utf8.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::native {

namespace {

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

// Asks the disk to start writing what the file holds so far, without
// waiting: the closing fsync then finds most of a large file written
// already instead of writing it all while the program waits. A hint only;
// the fsync alone decides whether the content is safe.
constexpr std::uint64_t kWritebackStep = std::uint64_t{4} << 20;

void StartWriteback(int fd)
{
    if (FailsNow(FileOperation::Writeback)) return;
    ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
}

int OpenNew(const std::string& path)
{
    if (FailsNow(FileOperation::Create)) {
        errno = EACCES;
        return -1;
    }
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
}

}  // namespace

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
    const std::string link = PathBytes(path);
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
    if (target.front() != '/') return FolderOf(path) + PathFromBytes(target);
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
        unstarted_ += static_cast<std::uint64_t>(written);
    }
    if (unstarted_ >= kWritebackStep) {
        StartWriteback(fd);
        unstarted_ = 0;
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
    const std::string name = PathBytes(path);
    int fd = OpenNew(name);
    if (fd < 0 && errno == EEXIST && Remove(path)) fd = OpenNew(name);
    if (fd < 0) return File();
    File file(fd);
    if (KeepMode(fd, PathBytes(like))) return file;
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
    return File(::open(PathBytes(path).c_str(), flags, 0666));
}

bool Move(const std::u16string& from, const std::u16string& to)
{
    if (FailsNow(FileOperation::Rename)) return Refuse(EACCES);
    return ::rename(PathBytes(from).c_str(), PathBytes(to).c_str()) == 0;
}

bool Remove(const std::u16string& path)
{
    if (FailsNow(FileOperation::Remove)) return Refuse(EACCES);
    return ::unlink(PathBytes(path).c_str()) == 0;
}

std::string LastError()
{
    return std::strerror(errno);
}

void SetInvalidPathError()
{
    errno = EINVAL;
}

}  // namespace platform::native
