// UTF-8 <-> UTF-16, the same on every system. Malformed input never stops a
// conversion: each bad sequence becomes U+FFFD.
#include "platform/code_page.h"

namespace platform {

namespace {

// Takes three bytes in UTF-8, which the count for a lone surrogate in Utf8Length relies on.
constexpr char16_t kReplacement = u'\uFFFD';

// Length of the UTF-8 sequence that `lead` begins, 0 for a byte that
// cannot begin one.
int SequenceLength(unsigned char lead)
{
    if (lead < 0x80) return 1;
    // C0 and C1 are left out because they could only begin overlong forms of ASCII; F5 and above,
    // further down, because they would pass U+10FFFF.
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

// Expects a code point of at most 0x10FFFF. For U+1F600 the subtraction leaves 0xF600, whose upper
// bits 0x3D and lower ten bits 0x200 give the pair D83D DE00.
void AppendUtf16(std::u16string& out, char32_t cp)
{
    if (cp < 0x10000) {
        out.push_back(static_cast<char16_t>(cp));
        return;
    }
    cp -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
}

// Lone surrogates are not checked here, so AppendUtf8 replaces them before calling. U+20AC takes
// the three-byte branch and becomes E2 82 AC.
void AppendCodePoint(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

}  // namespace

std::u16string Utf8ToUtf16(std::string_view bytes)
{
    std::u16string out;
    // Enough for any input, as no sequence yields more units than it has bytes: four bytes make
    // two units at most.
    out.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        if (lead < 0x80) {
            out.push_back(lead);
            ++i;
            continue;
        }
        const int length = SequenceLength(lead);
        char32_t cp = length == 2 ? (lead & 0x1F) : length == 3 ? (lead & 0x0F) : (lead & 0x07);
        int taken = 1;
        // Stops before a byte that is no continuation, so that it is read again as a lead: E2 82
        // 41 gives one U+FFFD and then 'A'.
        while (length > 0 && taken < length && i + taken < bytes.size()) {
            const auto next = static_cast<unsigned char>(bytes[i + taken]);
            if ((next & 0xC0) != 0x80) break;
            cp = (cp << 6) | (next & 0x3F);
            ++taken;
        }
        const bool whole = length > 0 && taken == length;
        // A sequence can be complete and still be refused: E0 80 80 is overlong, ED A0 80 encodes
        // the surrogate D800, and F4 90 80 80 lies past U+10FFFF. Each becomes a single U+FFFD.
        const bool valid = whole && cp >= SmallestCodePoint(length) && cp <= 0x10FFFF &&
                           !(cp >= 0xD800 && cp <= 0xDFFF);
        if (valid)
            AppendUtf16(out, cp);
        else
            out.push_back(kReplacement);
        // At least one byte is taken even when the lead is invalid, so the loop always moves on.
        i += static_cast<std::size_t>(taken);
    }
    return out;
}

// Counts exactly the bytes that AppendUtf8 adds for the same text, so the branches of the two must
// change together.
std::size_t Utf8Length(std::u16string_view text)
{
    std::size_t length = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c < 0x80) {
            length += 1;
        } else if (c < 0x800) {
            length += 2;
        } else if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
                   text[i + 1] <= 0xDFFF) {
            length += 4;
            ++i;
        } else {
            length += 3;  // a lone surrogate becomes U+FFFD, three bytes too
        }
    }
    return length;
}

void AppendUtf8(std::string& out, std::u16string_view text)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
                   text[i + 1] <= 0xDFFF) {
            // D83D DE00 gives 0x10000 + 0xF400 + 0x200, which is U+1F600.
            AppendCodePoint(out, 0x10000 + ((char32_t(c) - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            // Without this step the low half would be met again as a lone surrogate and add a
            // U+FFFD.
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            // Reached by a low surrogate with no high one before it, and by a high one at the end
            // or before any other unit.
            AppendCodePoint(out, kReplacement);
        } else {
            AppendCodePoint(out, c);
        }
    }
}

std::string Utf16ToUtf8(std::u16string_view text)
{
    std::string out;
    // Exact for ASCII alone; other text makes the string grow as it is appended.
    out.reserve(text.size());
    AppendUtf8(out, text);
    return out;
}

}  // namespace platform
