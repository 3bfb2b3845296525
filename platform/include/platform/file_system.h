// Files by Unicode path.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace platform {

// An existing file that is not a folder.
bool IsRegularFile(const std::u16string& path);
// Deletes a file; false when the path is not valid for deletion or the
// deletion fails.
bool EraseFile(const std::u16string& path);
// The whole content of a file, valid while this lives: bytes read into
// memory, or bytes that another owner keeps valid, such as a view of a file
// mapped from the system's cache.
class FileBytes {
public:
    explicit FileBytes(std::string bytes) : read_(std::move(bytes)) {}
    // `keeper` keeps `bytes` valid until its last copy goes.
    FileBytes(std::string_view bytes, std::shared_ptr<const void> keeper)
        : kept_(bytes), keeper_(std::move(keeper))
    {
    }
    std::string_view view() const { return keeper_ ? kept_ : std::string_view(read_); }

private:
    std::string read_;
    std::string_view kept_;
    std::shared_ptr<const void> keeper_;
};

// The whole content of a file; nothing when it cannot be opened or read.
std::optional<FileBytes> ReadFileBytes(const std::u16string& path);
// Full path of the running program file.
std::u16string ProgramPath();
// `path` from the root, a relative one taken from the current folder; empty
// when the system cannot tell the current folder.
std::u16string AbsolutePath(const std::u16string& path);

// One state of a file: which file a name leads to, its size and the times of
// its last changes. Two equal stamps of a name mean that nobody replaced or
// wrote the file in between.
struct FileStamp {
    std::uint64_t volume = 0, id = 0, size = 0, modified = 0, changed = 0;
    bool operator==(const FileStamp&) const = default;
};
// Nothing when nothing of that name can be looked at.
std::optional<FileStamp> StampOf(const std::u16string& path);

// What a path names, for messages that say why it is not read or written.
enum class FileKind { Missing, Regular, Folder, Fifo, Device, Other };
FileKind KindOfFile(const std::u16string& path);

}  // namespace platform
