// Corrections of out-of-range attribute values, shared by the attribute
// commands and the append setters so that a value stored in the store is the
// value that would have been written.
#pragma once

#include "format.h"
#include "util/my_func.h"

#include <cstdint>
#include <string>

inline constexpr int32_t kMaxWidth = 30000;
inline constexpr int32_t kMaxMbs = 8;
inline constexpr int32_t kMaxPackedRGB = 0xFFFFFF;

// -1 asks for the file's own width; anything else outside 0..30000 is 0.
inline int32_t NormalWidth(int32_t wid, int32_t curWid)
{
    if (wid == -1) wid = curWid;
    return wid < 0 || wid > kMaxWidth ? 0 : wid;
}

inline int32_t NormalMbs(int32_t mbs)
{
    return mbs < 0 || mbs > kMaxMbs ? 0 : mbs;
}

// An empty name or "<>" asks for the file's own font.
inline const std::u16string& NormalFont(const std::u16string& fnt, const std::u16string& curFont)
{
    return fnt.empty() || fnt == u"<>" ? curFont : fnt;
}

inline int32_t NormalSolidColour(int32_t col)
{
    return col < 0 || col > kMaxPackedRGB ? 0 : col;
}

// Each component outside 0..255 counts as 0, so none spills into its neighbour.
inline int32_t PackSolidRGB(int32_t r, int32_t g, int32_t b)
{
    const auto component = [](int32_t c) { return c < 0 || c > 255 ? 0 : c; };
    return PackRGB(component(r), component(g), component(b));
}

// The attribute bits 1, 2, 4, 8 and 16 of "z1" to "z5"; bit 8 counts only
// while bit 16 is clear, and higher bits not at all.
inline int32_t NormalAttrBits(int32_t att)
{
    const int32_t bits = att & (1 | 2 | 4 | 16);
    return (att & 16) != 0 ? bits : bits | (att & 8);
}

// A text size kind with the free-size values that go with kind 0.
struct TextSizeKind {
    int32_t mjs = 0;
    double mw = 0, mh = 0, md = 0;
    int32_t col = 0;
};

// A kind outside 0..10 falls back to the file's own kind, and when that is
// free size, to the file's own sizes and colour as well.
inline TextSizeKind NormalTextSize(TextSizeKind asked, const TextSizeKind& current)
{
    if (asked.mjs >= 0 && asked.mjs <= kMaxTextSizeKind) return asked;
    if (current.mjs == 0) return current;
    asked.mjs = current.mjs;
    return asked;
}
