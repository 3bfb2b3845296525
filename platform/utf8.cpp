// UTF-8 <-> UTF-16, the same on every system. Malformed input never stops a
// conversion: each bad sequence becomes U+FFFD.
#include "platform/utf8.h"

#include <cstdint>
#include <cstring>

namespace platform {

namespace {

constexpr char16_t kReplacement = u'\uFFFD';

// Length of the UTF-8 sequence that `lead` begins, 0 for a byte that
// cannot begin one.
int SequenceLength(unsigned char lead)
{
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

// Smallest code point that a sequence of `length` bytes may encode; smaller
// ones are overlong forms.
char32_t SmallestCodePoint(int length)
{
    return length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
}

// Writes the code point at `out` as one unit or a surrogate pair.
char16_t* PutUtf16(char16_t* out, char32_t cp)
{
    if (cp < 0x10000) {
        *out++ = static_cast<char16_t>(cp);
        return out;
    }
    cp -= 0x10000;
    *out++ = static_cast<char16_t>(0xD800 + (cp >> 10));
    *out++ = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    return out;
}

char* PutUtf8(char* out, char32_t cp)
{
    if (cp < 0x80) {
        *out++ = static_cast<char>(cp);
    } else if (cp < 0x800) {
        *out++ = static_cast<char>(0xC0 | (cp >> 6));
        *out++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        *out++ = static_cast<char>(0xE0 | (cp >> 12));
        *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        *out++ = static_cast<char>(0xF0 | (cp >> 18));
        *out++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (cp & 0x3F));
    }
    return out;
}

// Runs of ASCII, the bulk of an exchange file, are taken eight characters
// at a time, widened or narrowed as vectors: GCC and Clang make each
// conversion a few 128-bit instructions where the processor has them.
constexpr std::ptrdiff_t kBlock = 8;
using ByteBlock = std::uint8_t __attribute__((vector_size(kBlock)));
using UnitBlock = std::uint16_t __attribute__((vector_size(2 * kBlock)));

bool IsAsciiBlock(const unsigned char* bytes)
{
    std::uint64_t block;
    std::memcpy(&block, bytes, sizeof block);
    return (block & 0x8080808080808080u) == 0;
}

bool IsAsciiBlock(const char16_t* units)
{
    std::uint64_t blocks[2];
    std::memcpy(blocks, units, sizeof blocks);
    return ((blocks[0] | blocks[1]) & 0xFF80FF80FF80FF80u) == 0;
}

void WidenBlock(const unsigned char* bytes, char16_t* units)
{
    ByteBlock narrow;
    std::memcpy(&narrow, bytes, sizeof narrow);
    const auto wide = __builtin_convertvector(narrow, UnitBlock);
    std::memcpy(units, &wide, sizeof wide);
}

void NarrowBlock(const char16_t* units, char* bytes)
{
    UnitBlock wide;
    std::memcpy(&wide, units, sizeof wide);
    const auto narrow = __builtin_convertvector(wide, ByteBlock);
    std::memcpy(bytes, &narrow, sizeof narrow);
}

bool IsHighSurrogate(char16_t c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}
bool IsLowSurrogate(char16_t c)
{
    return c >= 0xDC00 && c <= 0xDFFF;
}

// The sequence that begins with a non-ASCII byte: its code point when it is
// valid, and how many bytes it takes, at least one.
struct Sequence {
    char32_t codePoint;
    int taken;
    bool valid;
};

Sequence ReadSequence(const unsigned char* in, const unsigned char* end)
{
    const unsigned char lead = *in;
    const int length = SequenceLength(lead);
    char32_t cp = length == 2 ? (lead & 0x1F) : length == 3 ? (lead & 0x0F) : (lead & 0x07);
    int taken = 1;
    while (length > 0 && taken < length && in + taken < end) {
        const unsigned char next = in[taken];
        if ((next & 0xC0) != 0x80) break;
        cp = (cp << 6) | (next & 0x3F);
        ++taken;
    }
    const bool whole = length > 0 && taken == length;
    const bool valid = whole && cp >= SmallestCodePoint(length) && cp <= 0x10FFFF &&
                       !(cp >= 0xD800 && cp <= 0xDFFF);
    return Sequence{cp, taken, valid};
}

// Decodes the sequence that begins with the non-ASCII byte at `in`; moves
// `in` past the bytes taken. A malformed one is told to `invalid` with where
// it begins and how many bytes it took.
template <class Invalid>
char16_t* DecodeSequence(const unsigned char*& in, const unsigned char* end, char16_t* out,
                         Invalid& invalid)
{
    const Sequence sequence = ReadSequence(in, end);
    if (!sequence.valid) invalid(in, sequence.taken);
    in += sequence.taken;
    return PutUtf16(out, sequence.valid ? sequence.codePoint : kReplacement);
}

template <class Invalid>
char16_t* DecodeUtf8(std::string_view bytes, char16_t* out, Invalid&& invalid)
{
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* const end = in + bytes.size();
    while (in < end) {
        while (end - in >= kBlock && IsAsciiBlock(in)) {
            WidenBlock(in, out);
            in += kBlock;
            out += kBlock;
        }
        if (in == end) break;
        if (*in < 0x80)
            *out++ = *in++;
        else
            out = DecodeSequence(in, end, out, invalid);
    }
    return out;
}

// A byte that is no part of valid UTF-8 in a name travels as a lone low
// surrogate, which valid UTF-8 never decodes to.
constexpr char16_t kEscapedByte = 0xDC00;

bool IsEscapedByte(std::u16string_view text, std::size_t i)
{
    return text[i] >= kEscapedByte + 0x80 && text[i] <= kEscapedByte + 0xFF &&
           !(i > 0 && IsHighSurrogate(text[i - 1]));
}

}  // namespace

// Both directions write into a string sized beforehand: large files are
// mostly ASCII, and a character costs a store instead of a growth check.

std::u16string Utf8ToUtf16(std::string_view bytes)
{
    // Every sequence yields fewer units than it has bytes, or as many.
    std::u16string text(bytes.size(), u'\0');
    text.resize(static_cast<std::size_t>(WriteUtf16(bytes, text.data()) - text.data()));
    return text;
}

char16_t* WriteUtf16(std::string_view bytes, char16_t* out)
{
    return DecodeUtf8(bytes, out, [](const unsigned char*, int) {});
}

char16_t* WriteUtf16(std::string_view bytes, char16_t* out, Utf8Losses& losses)
{
    const auto* const begin = reinterpret_cast<const unsigned char*>(bytes.data());
    return DecodeUtf8(bytes, out, [&losses, begin](const unsigned char* at, int taken) {
        if (losses.bytes == 0) losses.firstOffset = static_cast<std::size_t>(at - begin);
        losses.bytes += static_cast<std::size_t>(taken);
    });
}

std::size_t CompleteUtf8Length(std::string_view bytes)
{
    constexpr std::size_t kLongestSequence = 4;
    const auto byteAt = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    std::size_t lead = bytes.size();
    while (lead > 0 && bytes.size() - lead < kLongestSequence && (byteAt(lead - 1) & 0xC0) == 0x80)
        --lead;
    if (lead == 0) return bytes.size();
    --lead;
    const unsigned char first = byteAt(lead);
    // A byte that begins no sequence waits for nothing.
    const std::size_t length = first >= 0xF5   ? 1
                               : first >= 0xF0 ? 4
                               : first >= 0xE0 ? 3
                               : first >= 0xC2 ? 2
                                               : 1;
    return bytes.size() - lead < length ? lead : bytes.size();
}

std::size_t Utf8Length(std::u16string_view text)
{
    std::size_t length = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c < 0x80) {
            length += 1;
        } else if (c < 0x800) {
            length += 2;
        } else if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
            length += 4;
            ++i;
        } else {
            length += 3;  // a lone surrogate becomes U+FFFD, three bytes too
        }
    }
    return length;
}

char* WriteUtf8(std::u16string_view text, char* out)
{
    const std::size_t size = text.size();
    for (std::size_t i = 0; i < size; ++i) {
        while (size - i >= kBlock && IsAsciiBlock(text.data() + i)) {
            NarrowBlock(text.data() + i, out);
            out += kBlock;
            i += kBlock;
        }
        if (i == size) break;
        const char16_t c = text[i];
        if (c < 0x80) {
            *out++ = static_cast<char>(c);
        } else if (IsHighSurrogate(c) && i + 1 < size && IsLowSurrogate(text[i + 1])) {
            out = PutUtf8(out, 0x10000 + ((char32_t(c) - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            out = PutUtf8(out, kReplacement);
        } else {
            out = PutUtf8(out, c);
        }
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view text)
{
    std::string bytes(Utf8Length(text), '\0');
    WriteUtf8(text, bytes.data());
    return bytes;
}

std::u16string PathFromBytes(std::string_view bytes)
{
    std::u16string path;
    path.reserve(bytes.size());
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* const end = in + bytes.size();
    while (in < end) {
        if (*in < 0x80) {
            path.push_back(*in++);
            continue;
        }
        const Sequence sequence = ReadSequence(in, end);
        if (sequence.valid) {
            char16_t units[2];
            path.append(units, PutUtf16(units, sequence.codePoint));
        } else {
            for (int k = 0; k < sequence.taken; ++k)
                path.push_back(static_cast<char16_t>(kEscapedByte + in[k]));
        }
        in += sequence.taken;
    }
    return path;
}

std::string PathBytes(std::u16string_view path)
{
    std::string bytes;
    std::size_t start = 0;
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (!IsEscapedByte(path, i)) continue;
        bytes += Utf16ToUtf8(path.substr(start, i - start));
        bytes.push_back(static_cast<char>(path[i] - kEscapedByte));
        start = i + 1;
    }
    return bytes + Utf16ToUtf8(path.substr(start));
}

}  // namespace platform
