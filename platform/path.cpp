/*
 * Splits and rebuilds UTF-16 paths as plain text, without touching the disk; the folder and the
 * extension functions both rest on one search for where the file name starts.
 */
#include "platform/path.h"

namespace platform {

bool IsPathSeparator(char16_t c) noexcept
{
#ifdef _WIN32
    return c == u'\\' || c == u'/';
#else
    return c == u'/';
#endif
}

std::size_t FileNameStart(std::u16string_view path) noexcept
{
    std::size_t start = path.size();
    while (start > 0 && !IsPathSeparator(path[start - 1])) --start;
#ifdef _WIN32
    // "C:k318.exe" names a file in the current folder of drive C.
    if (start == 0 && path.size() >= 2 && path[1] == u':') return 2;
#endif
    return start;
}

std::u16string FolderOf(std::u16string_view path)
{
    return std::u16string(path.substr(0, FileNameStart(path)));
}

std::u16string WithExtension(std::u16string_view path, std::u16string_view extension)
{
    // A dot before the file name belongs to a folder: in "a.b/c" the dot at 1 lies before the
    // name's start at 4, so the extension is appended.
    const std::size_t dot = path.rfind(u'.');
    const bool hasExtension = dot != std::u16string_view::npos && dot >= FileNameStart(path);
    std::u16string result(path.substr(0, hasExtension ? dot : path.size()));
    return result.append(extension);
}

}  // namespace platform
