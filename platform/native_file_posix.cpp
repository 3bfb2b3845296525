// The file calls of the savers on Linux.
#include "native_file.h"

#include "platform/fault_seam.h"
#include "platform/path.h"
#include "platform/utf8.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace platform::native {

namespace {

constexpr const char* kAccessAcl = "system.posix_acl_access";

// A call that the fault seam fails, failed as the system would.
bool Refuse(int cause)
{
    errno = cause;
    return false;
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

// Every run gets a file of its own. Without a name it cannot be reached by
// another program, and a run that is killed leaves nothing behind; it is
// given a name through /proc once it is complete.
int OpenUnnamed(const std::string& folder)
{
    if (::access("/proc/self/fd", X_OK) != 0) return -1;
    return ::open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
}

// Only the owner can read the content of a file that replaces another, until
// it has that file's permissions; a new file is as the process's umask
// makes it.
int OpenNamed(const std::string& path, bool replaces)
{
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                  replaces ? 0600 : 0666);
}

// A name drawn afresh as long as the one drawn is taken.
template <class Take>
bool TakeFreshName(const NameSource& freshName, std::u16string& name, Take&& take)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = freshName();
        if (take(PathBytes(name))) return true;
        if (errno != EEXIST) break;
    }
    name.clear();
    return false;
}

std::string DescriptorPath(int fd)
{
    return "/proc/self/fd/" + std::to_string(fd);
}

constexpr int kMostLinks = 40;  // as many as the kernel follows

// "N" as a descriptor number.
std::optional<int> DescriptorNumber(std::string_view digits)
{
    int number = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    if (error != std::errc() || end != digits.data() + digits.size() || digits.empty())
        return std::nullopt;
    return number;
}

// What a call of the getxattr family gives, asked first for its size: a
// value, or the NUL-separated names of listxattr. Nothing when it fails.
template <class Get>
std::optional<std::string> Asked(Get&& get)
{
    for (;;) {
        const ssize_t size = get(nullptr, 0);
        if (size < 0) return std::nullopt;
        std::string bytes(static_cast<std::size_t>(size), '\0');
        const ssize_t got = get(bytes.data(), bytes.size());
        if (got >= 0) {
            bytes.resize(static_cast<std::size_t>(got));
            return bytes;
        }
        if (errno != ERANGE) return std::nullopt;  // ERANGE: it grew meanwhile
    }
}

// Every extended attribute of `from`, POSIX ACLs included, onto `fd`; one
// that the new file has already (a security label, say) is left as it is.
// An ACL that the folder handed down to the new file goes when `from` has
// none.
void CopyExtendedAttributes(const std::string& from, int fd, UnkeptAttributes& unkept)
{
    const std::string names = Asked([&](char* list, std::size_t size) {
                                  return ::listxattr(from.c_str(), list, size);
                              }).value_or("");
    bool hasAccessAcl = false;
    for (std::size_t at = 0; at < names.size(); at = names.find('\0', at) + 1) {
        const char* const name = names.c_str() + at;
        hasAccessAcl |= std::strcmp(name, kAccessAcl) == 0;
        const std::optional<std::string> value = Asked([&](char* bytes, std::size_t size) {
            return ::getxattr(from.c_str(), name, bytes, size);
        });
        if (!value) {
            unkept.extended.push_back({name, std::strerror(errno)});
            continue;
        }
        const std::optional<std::string> present = Asked(
            [&](char* bytes, std::size_t size) { return ::fgetxattr(fd, name, bytes, size); });
        if (present != value && ::fsetxattr(fd, name, value->data(), value->size(), 0) != 0)
            unkept.extended.push_back({name, std::strerror(errno)});
    }
    if (!hasAccessAcl) ::fremovexattr(fd, kAccessAcl);
}

}  // namespace

// What Windows refuses as a path before touching the disk, in POSIX terms:
// a name of blanks only, and a NUL that would cut the name short.
bool IsUsablePath(const std::u16string& path)
{
    if (path.find_first_not_of(u' ') == std::u16string::npos) return false;
    return path.find(u'\0') == std::u16string::npos;
}

// Followed link by link rather than resolved, so that a chain that ends in
// a name that is not there yet gives that name. A name of an open
// descriptor is where the way ends: what it leads to is written into, not
// replaced.
std::optional<std::u16string> LinkTarget(const std::u16string& path)
{
    std::u16string current = path;
    for (int step = 0; step <= kMostLinks; ++step) {
        const std::string link = PathBytes(current);
        struct stat st {};
        if (NamedDescriptor(current) || ::lstat(link.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return current;
        std::string target(4096, '\0');
        const ssize_t length = ::readlink(link.c_str(), target.data(), target.size());
        if (length <= 0 || static_cast<std::size_t>(length) >= target.size()) return current;
        target.resize(static_cast<std::size_t>(length));
        current = target.front() == '/' ? PathFromBytes(target)
                                        : FolderOf(current) + PathFromBytes(target);
    }
    errno = ELOOP;
    return std::nullopt;
}

std::optional<int> NamedDescriptor(const std::u16string& path)
{
    const std::string name = PathBytes(path);
    if (name == "/dev/stdout") return 1;
    if (name == "/dev/stderr") return 2;
    for (const std::string_view folder : {"/dev/fd/", "/proc/self/fd/"})
        if (name.starts_with(folder))
            return DescriptorNumber(std::string_view(name).substr(folder.size()));
    return std::nullopt;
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

Temporary CreateTemporary(const std::u16string& target, const NameSource& freshName)
{
    if (FailsNow(FileOperation::Create)) {
        errno = EACCES;
        return {};
    }
    const int unnamed = OpenUnnamed(PathBytes(FolderOf(target)));
    if (unnamed >= 0) return Temporary{File(unnamed), {}};
    struct stat st {};
    const bool replaces = ::stat(PathBytes(target).c_str(), &st) == 0;
    std::u16string name;
    int fd = -1;
    TakeFreshName(freshName, name, [&](const std::string& bytes) {
        fd = OpenNamed(bytes, replaces);
        return fd >= 0;
    });
    return Temporary{File(fd), std::move(name)};
}

// The owner first: a change of owner clears the set-user-ID bits, which the
// permissions then restore. The permissions last: they set the mask of an
// ACL to the group's bits, which is what the mask was.
bool KeepAttributes(const std::u16string& target, Temporary& temporary, UnkeptAttributes& unkept)
{
    const std::string path = PathBytes(target);
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return true;
    const int fd = static_cast<int>(temporary.file.handle());
    if ((st.st_uid != ::geteuid() || st.st_gid != ::getegid()) &&
        ::fchown(fd, st.st_uid, st.st_gid) != 0) {
        const int cause = errno;
        ::fchown(fd, static_cast<uid_t>(-1), st.st_gid);
        unkept.owner = std::strerror(cause);
    }
    CopyExtendedAttributes(path, fd, unkept);
    return ::fchmod(fd, st.st_mode & 07777) == 0;
}

bool GiveName(Temporary& temporary, const NameSource& freshName)
{
    if (!temporary.name.empty()) return true;
    const std::string unnamed = DescriptorPath(static_cast<int>(temporary.file.handle()));
    return TakeFreshName(freshName, temporary.name, [&](const std::string& name) {
        return ::linkat(AT_FDCWD, unnamed.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
    });
}

bool Replace(Temporary& temporary, const std::u16string& target)
{
    if (FailsNow(FileOperation::Rename)) return Refuse(EACCES);
    return ::rename(PathBytes(temporary.name).c_str(), PathBytes(target).c_str()) == 0;
}

File OpenExisting(const std::u16string& path)
{
    if (FailsNow(FileOperation::Create)) {
        errno = EACCES;
        return File();
    }
    return File(::open(PathBytes(path).c_str(), O_WRONLY | O_CLOEXEC));
}

File Duplicate(int descriptor)
{
    return File(::fcntl(descriptor, F_DUPFD_CLOEXEC, 0));
}

bool Remove(const std::u16string& path)
{
    if (FailsNow(FileOperation::Remove)) return Refuse(EACCES);
    return ::unlink(PathBytes(path).c_str()) == 0;
}

std::ptrdiff_t ReadStandardInput(char* bytes, std::size_t count)
{
    if (FailsNow(FileOperation::Read)) return Refuse(EIO) ? 0 : -1;
    for (;;) {
        const ssize_t got = ::read(STDIN_FILENO, bytes, count);
        if (got >= 0 || errno != EINTR) return got;
    }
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
