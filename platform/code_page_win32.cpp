// The ANSI code page on Windows: the system's unless a program sets another.
#include "platform/code_page.h"

#include <windows.h>

namespace platform {

namespace {

int& SelectedCodePage()
{
    static int codePage = static_cast<int>(GetACP());
    return codePage;
}

int ToInt(std::size_t size)
{
    return static_cast<int>(size);
}

// Converts bytes that all decode; false at the first that does not.
bool DecodeStrict(UINT codePage, std::string_view bytes, std::u16string& out)
{
    if (bytes.empty()) return true;
    const int length = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(),
                                           ToInt(bytes.size()), nullptr, 0);
    if (length <= 0) return false;
    const std::size_t used = out.size();
    out.resize(used + static_cast<std::size_t>(length));
    MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), ToInt(bytes.size()),
                        reinterpret_cast<wchar_t*>(out.data() + used), length);
    return true;
}

std::size_t CharLength(UINT codePage, char lead)
{
    return IsDBCSLeadByteEx(codePage, static_cast<BYTE>(lead)) ? 2 : 1;
}

// Character by character, so that each byte that does not decode becomes
// one replacement character and the rest still decodes. `bytes` begins at
// `offset` in the whole input.
void DecodeEachChar(UINT codePage, std::string_view bytes, std::size_t offset, std::u16string& out,
                    CodePageLosses& losses)
{
    std::size_t i = 0;
    while (i < bytes.size()) {
        const std::size_t length = CharLength(codePage, bytes[i]);
        if (i + length <= bytes.size() && DecodeStrict(codePage, bytes.substr(i, length), out)) {
            i += length;
            continue;
        }
        out.push_back(u'\uFFFD');
        losses.Add(offset + i);
        ++i;
    }
}

// Runs of a few thousand bytes, cut between characters, decode in one call;
// only a run with a byte that does not decode goes character by character.
void DecodeLeniently(UINT codePage, std::string_view bytes, std::u16string& text,
                     CodePageLosses& losses)
{
    constexpr std::size_t kRun = 4096;
    std::size_t begin = 0;
    while (begin < bytes.size()) {
        std::size_t end = begin;
        while (end < bytes.size() && end - begin < kRun) end += CharLength(codePage, bytes[end]);
        const std::string_view run = bytes.substr(begin, end - begin);
        if (!DecodeStrict(codePage, run, text)) DecodeEachChar(codePage, run, begin, text, losses);
        begin = end;
    }
}

// No best-fit look-alikes: a character the code page lacks is a "?", never a
// different character that may mean something else in the file. Sets
// `lossy` when a "?" stands for a character.
int EncodeStrict(UINT codePage, std::u16string_view text, char* out, int room, BOOL& lossy)
{
    const auto* wide = reinterpret_cast<const wchar_t*>(text.data());
    return WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, wide, ToInt(text.size()), out, room,
                               "?", &lossy);
}

bool IsHighSurrogate(char16_t c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}

// Counts the characters of `text` that became "?", one at a time; only for
// a text that is known to have lost some.
void CountLosses(UINT codePage, std::u16string_view text, CodePageLosses& losses)
{
    char bytes[16];
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length =
            IsHighSurrogate(text[i]) && i + 1 < text.size() ? std::size_t{2} : std::size_t{1};
        BOOL lossy = FALSE;
        EncodeStrict(codePage, text.substr(i, length), bytes, sizeof bytes, lossy);
        if (lossy) losses.Add(2 * i);
        i += length;
    }
}

}  // namespace

int AnsiCodePage()
{
    return SelectedCodePage();
}

void SetAnsiCodePage(int codePage)
{
    SelectedCodePage() = codePage;
}

bool IsKnownCodePage(int codePage)
{
    return codePage > 0 && IsValidCodePage(static_cast<UINT>(codePage)) != 0;
}

void DecodeAnsiBySystem(std::string_view bytes, std::u16string& text, CodePageLosses& losses)
{
    const auto codePage = static_cast<UINT>(AnsiCodePage());
    if (!DecodeStrict(codePage, bytes, text)) DecodeLeniently(codePage, bytes, text, losses);
}

void EncodeAnsiBySystem(std::u16string_view text, std::string& bytes, CodePageLosses& losses)
{
    if (text.empty()) return;
    const auto codePage = static_cast<UINT>(AnsiCodePage());
    BOOL lossy = FALSE;
    const int length = EncodeStrict(codePage, text, nullptr, 0, lossy);
    const std::size_t at = bytes.size();
    bytes.resize(at + static_cast<std::size_t>(std::max(length, 0)));
    EncodeStrict(codePage, text, bytes.data() + at, length, lossy);
    if (lossy) CountLosses(codePage, text, losses);
}

}  // namespace platform
