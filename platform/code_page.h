// The ANSI code page: the system's on Windows; on Linux the one Windows would
// use for the user's locale language. Programs and tests may set it.
#pragma once

#include <string>
#include <string_view>

namespace platform {

int AnsiCodePage();
void SetAnsiCodePage(int codePage);
// Whether the system can convert text in `codePage`.
bool IsCodePageAvailable(int codePage);

// Bytes that do not decode become U+FFFD; the rest is still decoded.
std::u16string DecodeAnsi(std::string_view bytes);
// Characters that the code page cannot hold become "?".
std::string EncodeAnsi(std::u16string_view text);

#ifndef _WIN32
// The code page Windows would use for a POSIX locale name ("ja_JP.UTF-8").
int CodePageForLocale(std::string_view locale);
#endif

std::u16string Utf8ToUtf16(std::string_view bytes);
std::string Utf16ToUtf8(std::u16string_view text);
// Utf16ToUtf8 in parts, for callers that put many texts into one buffer:
// the number of bytes that `text` takes, and the bytes written at `out`,
// which has room for them; returns the end of what was written.
std::size_t Utf8Length(std::u16string_view text);
char* WriteUtf8(std::u16string_view text, char* out);

}  // namespace platform
