// The ANSI code page: the system's on Windows; on Linux the one Windows would
// use for the user's locale language. Programs and tests may set it.
#pragma once

#include <string>
#include <string_view>

namespace platform {

inline constexpr int kUtf8CodePage = 65001;

int AnsiCodePage();
void SetAnsiCodePage(int codePage);
// Whether the system converts text in `codePage` as exchange files need it:
// ASCII kept as it is both ways, with the very flags the conversions use.
bool IsCodePageAvailable(int codePage);
// Whether the system has a conversion for `codePage` at all.
bool IsKnownCodePage(int codePage);

// What a conversion could not carry over: how many bytes did not decode or
// how many characters could not be encoded, and where the first of them
// begins in the input (in bytes for both directions).
struct CodePageLosses {
    std::size_t count = 0;
    std::size_t firstOffset = 0;

    void Add(std::size_t offset)
    {
        if (count++ == 0) firstOffset = offset;
    }
    // The losses of a part of the input that begins at `offset`.
    void Add(const CodePageLosses& part, std::size_t offset)
    {
        if (part.count == 0) return;
        if (count == 0) firstOffset = offset + part.firstOffset;
        count += part.count;
    }
};

// Bytes that do not decode become U+FFFD; the rest is still decoded.
std::u16string DecodeAnsi(std::string_view bytes);
std::u16string DecodeAnsi(std::string_view bytes, CodePageLosses& losses);
// The same into `text`, which it replaces: a reader of many slices reuses
// one buffer instead of a fresh block a slice.
void DecodeAnsiInto(std::string_view bytes, std::u16string& text, CodePageLosses& losses);
// Characters that the code page cannot hold become "?".
std::string EncodeAnsi(std::u16string_view text);
std::string EncodeAnsi(std::u16string_view text, CodePageLosses& losses);

// Whether every ASCII character is its own byte in the ANSI code page, both
// ways: lines of ASCII then need no conversion at all.
bool AnsiCodePageKeepsAscii();

// The system's conversions, which DecodeAnsi and EncodeAnsi leave lines of
// ASCII out of; they append to `out`. Tests hold the two alike.
void DecodeAnsiBySystem(std::string_view bytes, std::u16string& out, CodePageLosses& losses);
void EncodeAnsiBySystem(std::u16string_view text, std::string& out, CodePageLosses& losses);

#ifndef _WIN32
// The code page Windows would use for a POSIX locale name ("ja_JP.UTF-8").
int CodePageForLocale(std::string_view locale);
#endif

}  // namespace platform
