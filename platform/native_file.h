// The operating system's file calls that the savers are built from, one
// implementation a system. A call that fails leaves its cause for LastError.
// Not for use outside platform/.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform::native {

// Whether the system could take `path` as a file name at all.
bool IsUsablePath(const std::u16string& path);
// Where the content of `path` lives: the file a link leads to, or `path`.
std::u16string LinkTarget(const std::u16string& path);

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
    bool Write(std::string_view bytes);
    // Cuts the file to nothing.
    bool Truncate();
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

// A new file at `path`, after a stale one of that name is removed, with the
// access rights of `like` where the system keeps them.
File CreateFresh(const std::u16string& path, const std::u16string& like);
// `path` opened for writing, its content kept; created when `create`.
File OpenForWriting(const std::u16string& path, bool create);
bool Move(const std::u16string& from, const std::u16string& to);
bool Remove(const std::u16string& path);

// The system's own words for the cause of the last failed call.
std::string LastError();
// Sets the cause that a path IsUsablePath refuses gives.
void SetInvalidPathError();

}  // namespace platform::native
