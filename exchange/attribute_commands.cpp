// Attribute commands: each kind of attribute is written only when it differs
// from the one last written, or while its change flag forces the write, so
// that callers may set every attribute before every entity.
#include "attribute_rules.h"
#include "command_line.h"
#include "exchange/jww_gaibu.h"
#include "format.h"
#include "util/my_func.h"

#include <array>

namespace {

// Records `value` as the last written one and reports whether the command
// must be written for it.
template <class T>
bool TakesEffect(bool& forced, T& lastWritten, const T& value)
{
    if (!forced && lastWritten == value) return false;
    lastWritten = value;
    forced = false;
    return true;
}

// Numbers far beyond any code wrap around instead of overflowing.
int32_t WrappingAdd(int32_t value, int32_t offset)
{
    return static_cast<int32_t>(static_cast<uint32_t>(value) + static_cast<uint32_t>(offset));
}

struct Rgb {
    int32_t r, g, b;
};

// Pen colours 1 to 9 and the extended colours 101 to 116.
constexpr std::array<Rgb, 9> kPenColours{{
    {0, 192, 192},
    {0, 0, 0},
    {0, 192, 0},
    {192, 192, 0},
    {192, 0, 192},
    {0, 0, 255},
    {0, 128, 128},
    {255, 0, 128},
    {255, 128, 255},
}};
constexpr int32_t kFirstExtendedColour = 101;
constexpr std::array<Rgb, 16> kExtendedColours{{
    {0, 0, 0},
    {255, 0, 0},
    {0, 255, 0},
    {0, 0, 255},
    {255, 255, 0},
    {255, 0, 255},
    {0, 255, 255},
    {0, 0, 0},
    {192, 0, 128},
    {192, 128, 64},
    {255, 128, 0},
    {128, 192, 128},
    {0, 128, 255},
    {128, 64, 255},
    {192, 192, 192},
    {128, 128, 128},
}};

}  // namespace

// ---- Layer group and layer

void TJGdata::S_LGrp(int32_t lgrp)
{
    if (!TakesEffect(w_FlgLGrp, w_LGrp, lgrp)) return;
    CommandLine(*this, keyword::kLayerGroup).GluedHex(lgrp);
    // A layer number means nothing without its group: state it again.
    w_FlgLay = true;
}

void TJGdata::S_Lay(int32_t lay)
{
    if (TakesEffect(w_FlgLay, w_Lay, lay)) CommandLine(*this, keyword::kLayer).GluedHex(lay);
}

// ---- Pen colour, line type, width

void TJGdata::S_Col(int32_t col, int32_t mode)
{
    if (mode == 1) col = ConvCol(col);
    if (!TakesEffect(w_FlgCol, w_Col, col)) return;
    CommandLine(*this, keyword::kPenColour).GluedInt(col);
    w_FlgSCol = false;
}

void TJGdata::S_Ltp(int32_t ltp, int32_t mode)
{
    if (mode == 1) ltp = ConvLtp(ltp);
    if (TakesEffect(w_FlgLtp, w_Ltp, ltp)) CommandLine(*this, keyword::kLineType).GluedInt(ltp);
}

void TJGdata::S_Wid(int32_t wid)
{
    // Width lines go only to a host that sent width lines itself.
    if (!WidF) return;
    wid = NormalWidth(wid, CurWid);
    if (TakesEffect(w_FlgWid, w_Wid, wid)) CommandLine(*this, keyword::kLineWidth).GluedInt(wid);
}

// ---- Texts

void TJGdata::S_Mjs(int32_t mjs, double mw, double mh, double md, int32_t col, int32_t mode)
{
    const TextSizeKind size = NormalTextSize({mjs, mw, mh, md, mode == 1 ? ConvCol(col) : col},
                                             {CurMjs, CurMjsW, CurMjsH, CurMjsD, CurMjsC});
    const bool freeSize = size.mjs == 0;
    // Sizes are compared exactly: any change must reach the host.
    const bool freeSizeChanged = freeSize && (size.mw != w_MjsW || size.mh != w_MjsH ||
                                              size.md != w_MjsD || size.col != w_MjsC);
    if (!w_FlgMjs && size.mjs == w_Mjs && !freeSizeChanged) return;
    if (freeSize) {
        CommandLine(*this, keyword::kFreeTextSize)
            .Real(size.mw)
            .Real(size.mh)
            .Real(size.md)
            .Int(size.col);
        w_MjsW = size.mw;
        w_MjsH = size.mh;
        w_MjsD = size.md;
        w_MjsC = size.col;
    } else {
        CommandLine(*this, keyword::kTextSize).GluedInt(size.mjs);
    }
    w_Mjs = size.mjs;
    w_FlgMjs = false;
}

void TJGdata::S_Mbs(int32_t mbs)
{
    mbs = NormalMbs(mbs);
    if (TakesEffect(w_FlgMbs, w_Mbs, mbs)) CommandLine(*this, keyword::kTextCc).GluedInt(mbs);
}

void TJGdata::S_Font(const std::u16string& fnt)
{
    const std::u16string& font = NormalFont(fnt, CurFont);
    if (TakesEffect(w_FlgFont, w_Font, font)) CommandLine(*this, keyword::kFontWritten).Glued(font);
}

// ---- Point colour and solid colour

void TJGdata::S_PCol(int32_t col, int32_t mode)
{
    if (mode == 1) col = ConvCol(col);
    if (TakesEffect(w_FlgPCol, w_PtCol, col))
        CommandLine(*this, keyword::kPointColour).GluedInt(col);
}

void TJGdata::S_SCol(int32_t col)
{
    col = NormalSolidColour(col);
    // "lc10 " sets pen colour 10 as well, so it is needed whenever either
    // the pen colour or the solid colour in force differs.
    const bool penColourHolds = !w_FlgCol && w_Col == kSolidPenColour;
    if (penColourHolds && !w_FlgSCol && col == w_SlCol) return;
    CommandLine(*this, keyword::kSolidColour).Int(col);
    w_SlCol = col;
    w_FlgSCol = false;
    w_Col = kSolidPenColour;
    w_FlgCol = false;
}

void TJGdata::S_SColRGB(int32_t r, int32_t g, int32_t b)
{
    S_SCol(PackSolidRGB(r, g, b));
}

// ---- Attribute flags of the next entity

void TJGdata::S_Attr(int32_t att)
{
    const int32_t bits = NormalAttrBits(att);
    for (std::size_t i = 0; i < keyword::kAttributeBits.size(); ++i) {
        if (bits & (1 << i)) SendMem(keyword::kAttributeBits[i]);
    }
}

void TJGdata::S_Attr(bool at1, bool at2, bool at3, bool at4, bool at5)
{
    S_Attr(int32_t{at1} | int32_t{at2} << 1 | int32_t{at3} << 2 | int32_t{at4} << 3 |
           int32_t{at5} << 4);
}

void TJGdata::S_Attr(int32_t at1, int32_t at2, int32_t at3, int32_t at4, int32_t at5)
{
    S_Attr(at1 != 0, at2 != 0, at3 != 0, at4 != 0, at5 != 0);
}

// ---- Mappings from the caller's numbers to the file's codes

int32_t TJGdata::ConvCol(int32_t col)
{
    if (col <= 0) return CurCol;
    if (col <= 9) return col;
    return WrappingAdd(col, 91);
}

int32_t TJGdata::ConvLtp(int32_t ltp)
{
    if (ltp <= 0) return CurLtp;
    if (ltp <= 9) return ltp;
    if (ltp <= 18) return ltp + 1;
    return WrappingAdd(ltp, 12);
}

int32_t TJGdata::ColToRGB(int32_t col)
{
    const Rgb* rgb = nullptr;
    if (col >= 1 && col <= static_cast<int32_t>(kPenColours.size()))
        rgb = &kPenColours[static_cast<std::size_t>(col - 1)];
    else if (col >= kFirstExtendedColour &&
             col < kFirstExtendedColour + static_cast<int32_t>(kExtendedColours.size()))
        rgb = &kExtendedColours[static_cast<std::size_t>(col - kFirstExtendedColour)];
    return rgb ? PackRGB(rgb->r, rgb->g, rgb->b) : 0;
}
