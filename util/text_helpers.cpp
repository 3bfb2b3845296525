// Flags, text indexing and character tests, counted in UTF-16 code units.
#include "util/text_helpers.h"

#include <algorithm>
#include <cmath>

namespace {

// The true texts are upper-case ASCII or have no case at all, and no letter
// outside ASCII upper-cases into t, r, u, e, o or n in any locale; so upper-
// casing ASCII alone decides exactly as the locale's casing would.
char16_t AsciiUpper(char16_t c) noexcept
{
    return c >= u'a' && c <= u'z' ? c - (u'a' - u'A') : c;
}

bool EqualsUpperCased(std::u16string_view s, std::u16string_view upper) noexcept
{
    if (s.size() != upper.size()) return false;
    for (std::size_t i = 0; i < s.size(); ++i)
        if (AsciiUpper(s[i]) != upper[i]) return false;
    return true;
}

}  // namespace

// Flags

bool TextToFlag(std::u16string_view s) noexcept
{
    static constexpr std::u16string_view kTrueTexts[] = {
        u"T", u"TR", u"TRU", u"TRUE", u"1", u"\uFF11", u"\u25CB", u"ON", u"\u771F", u"\u6B63"};
    for (const std::u16string_view text : kTrueTexts)
        if (EqualsUpperCased(s, text)) return true;
    return false;
}

std::u16string FlagToText(bool b)
{
    return b ? u"1" : u"0";
}

// Geometry

double PointDist(double x1, double y1, double x2, double y2) noexcept
{
    const long double dx = static_cast<long double>(x2) - x1;
    const long double dy = static_cast<long double>(y2) - y1;
    return static_cast<double>(std::sqrt(dx * dx + dy * dy));
}

// Text indexing

int32_t TextLength(std::u16string_view s) noexcept
{
    return static_cast<int32_t>(s.size());
}

std::u16string TextCharAt(std::u16string_view s, int32_t i)
{
    if (i < 0 || static_cast<std::size_t>(i) >= s.size()) return {};
    return std::u16string(1, s[static_cast<std::size_t>(i)]);
}

int32_t TextPos(std::u16string_view sub, std::u16string_view s) noexcept
{
    if (sub.empty() || s.empty()) return -1;
    const std::size_t at = s.find(sub);
    return at == std::u16string_view::npos ? -1 : static_cast<int32_t>(at);
}

std::u16string TextFrom(std::u16string_view s, int32_t start)
{
    const std::size_t from = start <= 0 ? 0 : static_cast<std::size_t>(start);
    if (from >= s.size()) return {};
    return std::u16string(s.substr(from));
}

std::u16string TextMid(std::u16string_view s, int32_t start, int32_t count)
{
    if (count <= 0) return {};
    const std::size_t from = start <= 0 ? 0 : static_cast<std::size_t>(start);
    if (from >= s.size()) return {};
    return std::u16string(s.substr(from, static_cast<std::size_t>(count)));
}

// Character tests

bool IsAllBlanks(std::u16string_view s) noexcept
{
    return std::none_of(s.begin(), s.end(), [](char16_t c) { return c > u' ' && c != u'\u3000'; });
}

bool IsHalfWidth(std::u16string_view c) noexcept
{
    return (c >= u" " && c <= u"~") || (c >= u"\uFF61" && c <= u"\uFF9F");
}

int32_t SurrogateKind(std::u16string_view c) noexcept
{
    if (c.empty()) return 0;
    if (c[0] >= 0xD800 && c[0] <= 0xDBFF) return 1;
    if (c[0] >= 0xDC00 && c[0] <= 0xDFFF) return 2;
    return 0;
}

// Colours

int32_t PackRGB(int32_t r, int32_t g, int32_t b) noexcept
{
    // Unsigned arithmetic wraps where components beyond a byte overflow.
    const auto packed = static_cast<uint32_t>(r) + static_cast<uint32_t>(g) * 256u +
                        static_cast<uint32_t>(b) * 65536u;
    return static_cast<int32_t>(packed);
}
