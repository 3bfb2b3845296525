// UTF-8 and UTF-16, converted the same way on every system. Malformed input
// never stops a conversion: each bad sequence becomes U+FFFD.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

std::u16string Utf8ToUtf16(std::string_view bytes);
// Utf8ToUtf16 written at `out`, which has room for as many code units as
// `bytes` has bytes; returns the end of what was written. A reader that
// decodes slice after slice into the same room spares clearing it each time.
char16_t* WriteUtf16(std::string_view bytes, char16_t* out);
// Where a conversion met malformed UTF-8: how many bytes became U+FFFD, and
// the offset of the first.
struct Utf8Losses {
    std::size_t bytes = 0;
    std::size_t firstOffset = 0;
};
// WriteUtf16 that adds what it could not decode to `losses`.
char16_t* WriteUtf16(std::string_view bytes, char16_t* out, Utf8Losses& losses);
std::string Utf16ToUtf8(std::u16string_view text);
// Utf16ToUtf8 in parts, for callers that put many texts into one buffer:
// the number of bytes that `text` takes, and the bytes written at `out`,
// which has room for them; returns the end of what was written.
std::size_t Utf8Length(std::u16string_view text);
char* WriteUtf8(std::u16string_view text, char* out);

// The length of `bytes` without a sequence at its end that more bytes
// could still complete: a writer that receives UTF-8 in parts decodes this
// much now and keeps the rest for the next part.
std::size_t CompleteUtf8Length(std::string_view bytes);

// Linux names are bytes, mostly UTF-8 but not always. A byte that is no part
// of valid UTF-8 travels in the UTF-16 path as U+DC80 to U+DCFF, which no
// UTF-8 text decodes to, so that a name the system gave reaches the very
// same file again.
std::u16string PathFromBytes(std::string_view bytes);
std::string PathBytes(std::u16string_view path);

}  // namespace platform
