// The operating system's file calls that the savers are built from, one
// implementation a system. A call that fails leaves its cause for LastError.
// Not for use outside platform/.
#pragma once

#include "platform/save_file.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace platform::native {

// Whether the system could take `path` as a file name at all.
bool IsUsablePath(const std::u16string& path);
// Where the content of `path` lives: the file that its links lead to, or
// `path` itself. A link that leads nowhere yet gives the file it names, so
// that a save creates that file instead of replacing the link. Nothing when
// the links go round in a loop.
std::optional<std::u16string> LinkTarget(const std::u16string& path);
// The open descriptor that `path` names, such as /dev/stdout or /dev/fd/3,
// where the system has such names; nothing otherwise.
std::optional<int> NamedDescriptor(const std::u16string& path);

// An open file, closed when it goes out of scope.
class File {
public:
    File() = default;
    explicit File(std::intptr_t handle) : handle_(handle) {}
    File(File&& other) noexcept : handle_(other.handle_), unstarted_(other.unstarted_)
    {
        other.handle_ = kNone;
    }
    File& operator=(File&&) = delete;
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    ~File() { Close(); }

    bool valid() const { return handle_ != kNone; }
    std::intptr_t handle() const { return handle_; }
    bool Write(std::string_view bytes);
    // Puts what was written on the disk.
    bool Flush();
    // False when the system reports a failure of the close; true when nothing
    // is open.
    bool Close();

private:
    static constexpr std::intptr_t kNone = -1;
    std::intptr_t handle_ = kNone;
    // Bytes written since the disk was last asked to start on them, where the
    // system lets a program ask.
    std::uint64_t unstarted_ = 0;
};

// A name in the folder of the file to be replaced that no file is likely to
// have; asked again when one does.
using NameSource = std::function<std::u16string()>;

// The new content of a file, on its way: a file in the target's folder that
// no other program opens, without a name where the system offers that
// (`name` is empty then), or under a name that it was the first to take.
// Where a killed run's temporary file keeps its name (Windows), the next
// save in the folder removes it: a file of a run still under way is open
// without sharing and stays.
struct Temporary {
    File file;
    std::u16string name;
};

// An invalid file when none can be made.
Temporary CreateTemporary(const std::u16string& target, const NameSource& freshName);
// Gives the temporary file what the system keeps of `target` besides its
// content, when `target` exists: owner, permissions and the like. False when
// the permissions cannot be kept; what else could not be kept goes to
// `unkept`.
bool KeepAttributes(const std::u16string& target, Temporary& temporary, UnkeptAttributes& unkept);
// A temporary file without a name gets one, so that it can replace the
// target; the file stays open.
bool GiveName(Temporary& temporary, const NameSource& freshName);
// Puts the complete temporary file, still open, in the place of `target` in
// one step. On Windows, where a virus scanner or an indexer holds a fresh
// file for a moment, a refusal for a file in use is tried again for about
// two seconds.
bool Replace(Temporary& temporary, const std::u16string& target);

// A file or a device that exists, opened for writing, its content kept.
File OpenExisting(const std::u16string& path);
// A second descriptor for an open one, which writes where it writes.
File Duplicate(int descriptor);
bool Remove(const std::u16string& path);
// Up to `count` bytes of the standard input; 0 at its end, -1 when the read
// failed.
std::ptrdiff_t ReadStandardInput(char* bytes, std::size_t count);

// The system's own words for the cause of the last failed call.
std::string LastError();
// Sets the cause that a path IsUsablePath refuses gives.
void SetInvalidPathError();

}  // namespace platform::native
