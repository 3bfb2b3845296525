// The ANSI code page's conversions as every system offers them.
#include "platform/code_page.h"
#include "platform/utf8.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace platform {

namespace {

// Command lines of every form, with their ASCII punctuation; the line
// breaks are what the reader splits the file at.
constexpr std::string_view kProbe =
    "hd\r\npt 1.5 -2 1 0 -3\r\nch 0 0 1 0 \"A~#%&'()*+,/:;<=>?@[\\]^_`{|}\r\n";

class CodePageScope {
public:
    explicit CodePageScope(int codePage) : saved_(AnsiCodePage()) { SetAnsiCodePage(codePage); }
    ~CodePageScope() { SetAnsiCodePage(saved_); }
    CodePageScope(const CodePageScope&) = delete;
    CodePageScope& operator=(const CodePageScope&) = delete;

private:
    int saved_;
};

// ASCII first

// Whether `c` is ASCII; the bytes and code units of other characters are
// handed to the system.
template <class Char>
bool IsAscii(Char c)
{
    return static_cast<std::make_unsigned_t<Char>>(c) < 0x80;
}

// Sixteen bytes or eight code units at once, two words joined: exchange
// files are ASCII but for a few lines of text.
constexpr std::size_t kBlockBytes = 16;

std::uint64_t JoinedWords(const void* p)
{
    std::uint64_t words[2];
    std::memcpy(words, p, sizeof words);
    return words[0] | words[1];
}

bool IsAsciiBlock(const char* p)
{
    return (JoinedWords(p) & 0x8080808080808080u) == 0;
}

bool IsAsciiBlock(const char16_t* p)
{
    return (JoinedWords(p) & 0xFF80FF80FF80FF80u) == 0;
}

template <class Char>
std::size_t FindNonAscii(std::basic_string_view<Char> text, std::size_t from)
{
    constexpr std::size_t kBlock = kBlockBytes / sizeof(Char);
    std::size_t i = from;
    while (i + kBlock <= text.size() && IsAsciiBlock(text.data() + i)) i += kBlock;
    while (i < text.size() && IsAscii(text[i])) ++i;
    return i;
}

template <class Char>
bool IsLineBreak(Char c)
{
    return c == Char('\r') || c == Char('\n');
}

// After the line break that ends the line holding `at`, CR LF kept whole.
template <class Char>
std::size_t LineEnd(std::basic_string_view<Char> text, std::size_t at)
{
    const auto end =
        std::find_if(text.begin() + static_cast<std::ptrdiff_t>(at), text.end(), IsLineBreak<Char>);
    std::size_t i = static_cast<std::size_t>(end - text.begin());
    if (i == text.size()) return i;
    return text[i] == Char('\r') && i + 1 < text.size() && text[i + 1] == Char('\n') ? i + 2
                                                                                     : i + 1;
}

// Where a run of other characters that begins at `at` ends. In bytes, at
// the end of its line: after a lead byte, a byte may look like ASCII and
// still be the second half of a character.
std::size_t OtherRunEnd(std::string_view bytes, std::size_t at)
{
    return LineEnd(bytes, at);
}

// In UTF-16 a code unit below 0x80 is always a character of its own, so the
// run ends after the last unit of its line that is not ASCII.
std::size_t OtherRunEnd(std::u16string_view text, std::size_t at)
{
    std::size_t end = LineEnd(text, at);
    while (IsAscii(text[end - 1])) --end;
    return end;
}

// Cuts `text` into spans of ASCII, handed to `ascii(begin, end)`, and runs
// with other characters, handed to `other(begin, end)`, in order; runs that
// meet go as one. A run begins at its first character beyond ASCII, as what
// comes before that in its line is ASCII, a byte or unit a character, and
// ends as OtherRunEnd says. CR and LF are never part of a character in the
// code pages, so a run holds whole characters, and a byte that does not
// decode stays within its line.
template <class Char, class AsciiFn, class OtherFn>
void ForEachAsciiSpan(std::basic_string_view<Char> text, AsciiFn&& ascii, OtherFn&& other)
{
    std::size_t runBegin = 0;
    std::size_t runEnd = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t nonAscii = FindNonAscii(text, pos);
        if (nonAscii > pos) {
            if (runEnd > runBegin) other(runBegin, runEnd);
            ascii(pos, nonAscii);
            runBegin = runEnd = nonAscii;
        }
        if (nonAscii == text.size()) break;
        runEnd = OtherRunEnd(text, nonAscii);
        pos = runEnd;
    }
    if (runEnd > runBegin) other(runBegin, runEnd);
}

// Whether every ASCII character converts to itself and back in `codePage`,
// as it must for lines of ASCII to bypass the system; asked once a code page.
bool KeepsAscii(int codePage)
{
    thread_local int askedFor = 0;
    thread_local bool keeps = false;
    if (codePage == askedFor) return keeps;
    std::string bytes(0x80, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i);
    const std::u16string text(bytes.begin(), bytes.end());
    std::u16string decoded;
    std::string encoded;
    CodePageLosses losses;
    DecodeAnsiBySystem(bytes, decoded, losses);
    EncodeAnsiBySystem(text, encoded, losses);
    askedFor = codePage;
    keeps = decoded == text && encoded == bytes && losses.count == 0;
    return keeps;
}

// Code page 65001 is UTF-8, decoded as a file with the mark is.
std::u16string DecodeUtf8(std::string_view bytes, CodePageLosses& losses)
{
    std::u16string text(bytes.size(), u'\0');
    Utf8Losses invalid;
    text.resize(static_cast<std::size_t>(WriteUtf16(bytes, text.data(), invalid) - text.data()));
    if (invalid.bytes > 0) losses.Add(CodePageLosses{invalid.bytes, invalid.firstOffset}, 0);
    return text;
}

}  // namespace

bool AnsiCodePageKeepsAscii()
{
    const int codePage = AnsiCodePage();
    return codePage == kUtf8CodePage || KeepsAscii(codePage);
}

// A code page can be known and still not serve: the ISO-2022 family and
// some others refuse the flags that keep the conversions strict, and EBCDIC
// gives the ASCII characters other bytes.
bool IsCodePageAvailable(int codePage)
{
    if (!IsKnownCodePage(codePage)) return false;
    const CodePageScope scope(codePage);
    const std::u16string text(kProbe.begin(), kProbe.end());
    CodePageLosses losses;
    return EncodeAnsi(text, losses) == kProbe && DecodeAnsi(kProbe, losses) == text &&
           losses.count == 0;
}

// Lines of ASCII, nearly all of an exchange file, cost a copy instead of
// a pass through the system's tables.
std::u16string DecodeAnsi(std::string_view bytes, CodePageLosses& losses)
{
    std::u16string text;
    DecodeAnsiInto(bytes, text, losses);
    return text;
}

void DecodeAnsiInto(std::string_view bytes, std::u16string& text, CodePageLosses& losses)
{
    const int codePage = AnsiCodePage();
    if (codePage == kUtf8CodePage) {
        text = DecodeUtf8(bytes, losses);
        return;
    }
    text.clear();
    // The decoded text is seldom longer than its bytes; iconv asks for a
    // few units more than it needs.
    text.reserve(bytes.size() + 8);
    if (!KeepsAscii(codePage)) {
        DecodeAnsiBySystem(bytes, text, losses);
        return;
    }
    ForEachAsciiSpan(
        bytes,
        [&](std::size_t begin, std::size_t end) {
            text.append(bytes.begin() + static_cast<std::ptrdiff_t>(begin),
                        bytes.begin() + static_cast<std::ptrdiff_t>(end));
        },
        [&](std::size_t begin, std::size_t end) {
            CodePageLosses part;
            DecodeAnsiBySystem(bytes.substr(begin, end - begin), text, part);
            losses.Add(part, begin);
        });
}

std::string EncodeAnsi(std::u16string_view text, CodePageLosses& losses)
{
    const int codePage = AnsiCodePage();
    if (codePage == kUtf8CodePage) return Utf16ToUtf8(text);
    std::string bytes;
    // iconv asks for room of two bytes a code unit.
    bytes.reserve(2 * text.size() + 8);
    if (!KeepsAscii(codePage)) {
        EncodeAnsiBySystem(text, bytes, losses);
        return bytes;
    }
    ForEachAsciiSpan(
        text,
        [&](std::size_t begin, std::size_t end) {
            const std::size_t at = bytes.size();
            bytes.resize(at + end - begin);
            std::transform(text.begin() + static_cast<std::ptrdiff_t>(begin),
                           text.begin() + static_cast<std::ptrdiff_t>(end),
                           bytes.begin() + static_cast<std::ptrdiff_t>(at),
                           [](char16_t c) { return static_cast<char>(c); });
        },
        [&](std::size_t begin, std::size_t end) {
            CodePageLosses part;
            EncodeAnsiBySystem(text.substr(begin, end - begin), bytes, part);
            // Offsets of what was lost count bytes of the UTF-16 input.
            losses.Add(part, 2 * begin);
        });
    return bytes;
}

std::u16string DecodeAnsi(std::string_view bytes)
{
    CodePageLosses ignored;
    return DecodeAnsi(bytes, ignored);
}

std::string EncodeAnsi(std::u16string_view text)
{
    CodePageLosses ignored;
    return EncodeAnsi(text, ignored);
}

}  // namespace platform
