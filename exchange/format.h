// The exchange file's fixed vocabulary: the keywords of its lines and the
// codes with a meaning of their own, spelled once for the reader, the
// writers, the tools and the tests.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace keyword {

// Control lines, written only.
inline constexpr std::u16string_view kDelete = u"hd";
inline constexpr std::u16string_view kEmptyAnswer = u"hq";
inline constexpr std::u16string_view kComment = u"h#";

// Header lines.
inline constexpr std::u16string_view kFileName = u"file=";
inline constexpr std::u16string_view kAxisAngle = u"hk";
inline constexpr std::u16string_view kGroupScales = u"hs";
inline constexpr std::u16string_view kDrawingSize = u"hzs";
inline constexpr std::u16string_view kSizeWidths = u"hcw";
inline constexpr std::u16string_view kSizeHeights = u"hch";
inline constexpr std::u16string_view kSizeDValues = u"hcd";
inline constexpr std::u16string_view kSizeColours = u"hcc";
inline constexpr std::u16string_view kDrawingScale = u"bz";
inline constexpr std::u16string_view kArea = u"hn";
inline constexpr std::u16string_view kRgbTable = u"hrgb";
inline constexpr std::u16string_view kGroupName = u"lgn";
inline constexpr std::u16string_view kLayerName = u"lyn";
inline constexpr std::u16string_view kIndexedPoint = u"hp";
// What may follow the number of an indexed point: its status 1 to 4, in this
// order; a number without one is status 0. A tie's number may be followed
// by the last three, which say nothing more about the tie.
inline constexpr std::array<std::u16string_view, 4> kIndexedPointSuffixes{u"-", u"ln", u"ci",
                                                                          u"ch"};

// Attribute lines; most carry their value glued to the keyword.
inline constexpr std::u16string_view kLayerGroup = u"lg";
inline constexpr std::u16string_view kLayer = u"ly";
inline constexpr std::u16string_view kPenColour = u"lc";
// Pen colour 10 with its packed RGB value after a blank.
inline constexpr std::u16string_view kSolidColour = u"lc10";
inline constexpr std::u16string_view kLineType = u"lt";
inline constexpr std::u16string_view kLineWidth = u"lw";
inline constexpr std::u16string_view kTextSize = u"cn";
// The free size, kind 0, with its width, height, d value and colour.
inline constexpr std::u16string_view kFreeTextSize = u"cn0";
// The font line as the reader sees it: the double quote after "cn" opens
// the literal tail and is not part of the token.
inline constexpr std::u16string_view kFont = u"cn$";
inline constexpr std::u16string_view kFontWritten = u"cn\"$";
inline constexpr std::u16string_view kTextCc = u"cc";
inline constexpr std::u16string_view kPointColour = u"pn";
// "z1" to "z5", the attribute bits 1, 2, 4, 8 and 16 of the next entity.
inline constexpr std::array<std::u16string_view, 5> kAttributeBits{u"z1", u"z2", u"z3", u"z4",
                                                                   u"z5"};
inline constexpr std::u16string_view kIndexedPointTie = u"hhp";

// Structure lines.
inline constexpr std::u16string_view kPolyline = u"pl";
inline constexpr std::u16string_view kEnd = u"#";
inline constexpr std::u16string_view kDimension = u"msg";

// Entity lines; a line segment has no keyword.
inline constexpr std::u16string_view kPoint = u"pt";
inline constexpr std::u16string_view kCircle = u"ci";
// The text lines, indexed by the text's code 0 to 9.
inline constexpr std::array<std::u16string_view, 10> kTexts{u"ch", u"cv", u"cs", u"cr", u"co",
                                                            u"cp", u"ct", u"ck", u"cz", u"c2"};
inline constexpr std::u16string_view kBlock = u"BL";
inline constexpr std::u16string_view kSolid = u"sl";
inline constexpr std::u16string_view kSolidC = u"sc";
inline constexpr std::u16string_view kSolidE = u"se";
inline constexpr std::u16string_view kSolidO = u"so";
inline constexpr std::u16string_view kSolidG = u"sg";

}  // namespace keyword

// The text codes 0 to 9, one for each text line.
inline constexpr bool IsTextCode(int32_t code)
{
    return code >= 0 && code < static_cast<int32_t>(keyword::kTexts.size());
}

// The text code of "cs", the line that carries a dimension's text.
inline constexpr int32_t kDimensionTextCode = 2;

// Pen colour 10 paints with the packed RGB value of the last "lc10 " line.
inline constexpr int32_t kSolidPenColour = 10;

// Size kinds 1 to 10 come from the header's tables; 0 is the free size.
inline constexpr int32_t kMaxTextSizeKind = 10;

inline constexpr bool IsNumberedSizeKind(int32_t cn)
{
    return cn >= 1 && cn <= kMaxTextSizeKind;
}

// Layer groups, and layers within a group, are numbered 0 to 15.
inline constexpr int32_t kLayerCount = 16;

inline constexpr bool IsLayerNumber(int32_t v)
{
    return v >= 0 && v < kLayerCount;
}

// Where a layer's status and name are kept: group * 16 + layer.
inline constexpr std::size_t LayerIndex(int32_t group, int32_t layer)
{
    return static_cast<std::size_t>(group * kLayerCount + layer);
}

// The font that the working attributes start from and fall back to.
inline constexpr std::u16string_view kStandardFont = u"<ＭＳ ゴシック>";
