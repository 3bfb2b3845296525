// Files by Unicode path.
#pragma once

#include <optional>
#include <string>

namespace platform {

// An existing file that is not a folder.
bool IsRegularFile(const std::u16string& path);
// Deletes a file; false when the path is not valid for deletion or the
// deletion fails.
bool EraseFile(const std::u16string& path);
// The whole content of a file; empty when it cannot be opened or read.
std::optional<std::string> ReadFileBytes(const std::u16string& path);
// Full path of the running program file.
std::u16string ProgramPath();

// What a path names, for messages that say why it is not read or written.
enum class FileKind { Missing, Regular, Folder, Fifo, Device, Other };
FileKind KindOfFile(const std::u16string& path);

}  // namespace platform
