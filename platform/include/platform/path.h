// Paths taken apart as the system reads them: on Windows both "\" and "/"
// separate folders and a drive letter's colon ends a prefix; elsewhere only
// "/" does.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

bool IsPathSeparator(char16_t c) noexcept;

// Where the file name begins: after the last separator (or, on Windows, the
// colon of a drive letter); 0 when the path has neither.
std::size_t FileNameStart(std::u16string_view path) noexcept;

// The folder of `path` with its final separator ("C:\k318\" for
// "C:\k318\k318.exe"); empty when the path names no folder.
std::u16string FolderOf(std::u16string_view path);

// `path` with the extension of its file name replaced by `extension` (which
// carries its point), or added when the name has none. A point in a folder's
// name is no extension.
std::u16string WithExtension(std::u16string_view path, std::u16string_view extension);

}  // namespace platform
