// The line forms of the exchange file as the reader tells them apart: token
// 0 and the count of tokens decide which form reads a line. The reader reads
// by this table, the first pass that reserves room for a file's entities is
// derived from it, and the coverage tool of the fuzz corpus counts by it.
#pragma once

#include "exchange/visit.h"
#include "format.h"
#include "tokenizer.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>

namespace jww {

enum class Match { Exact, Prefix, Any };

// What reads a line of a form: the reader's function of that name.
enum class LineRead : std::uint8_t {
    // Header lines.
    ZumenFileName,
    AxisAngle,
    GroupScales,
    DrawingSize,
    TextSizeReals,
    TextSizeColours,
    DrawingScale,
    Area,
    RgbTable,
    GroupName,
    LayerName,
    IndexedPoint,
    // Attribute and mode lines.
    LayerGroup,
    Layer,
    PenColour,
    LineType,
    LineWidth,
    Font,
    TextSize,
    TextCc,
    AttributeBit,
    PointColour,
    PolylineStart,
    DimensionStart,
    ModesEnd,
    IndexedPointTie,
    // Entity lines.
    Circle,
    Arc,
    Text,
    Point,
    Mark,
    Block,
    Solid,
    SolidC,
    SolidE,
    SolidO,
    SolidG,
    Segment,
};
inline constexpr std::size_t kLineReads = static_cast<std::size_t>(LineRead::Segment) + 1;

// No upper bound on the count of tokens.
inline constexpr int32_t kAnyCount = TokenList::kMaxTokens;

struct LineForm {
    std::u16string_view keyword;
    Match match;
    int32_t minCount, maxCount;
    LineRead read;
    int32_t arg;  // what the form passes to its reader: a text code, a bit, ...
    // The kind of entity that a line of the form adds, at most; a solid
    // whose corners coincide is kept as one of fewer corners.
    Kind adds = kKindRemoved;
    Kind addsInDimensionMode = kKindRemoved;  // kKindRemoved: as elsewhere
};

// Tried from first to last; the first form that fits reads the line. The
// order decides between forms that share a prefix ("lgn" before "lg") and
// lets a keyword line with the wrong count fall through to the four-token
// line at the end.
inline constexpr LineForm kLineForms[] = {
    {keyword::kFileName, Match::Prefix, 1, kAnyCount, LineRead::ZumenFileName, 0},
    {keyword::kAxisAngle, Match::Exact, 2, kAnyCount, LineRead::AxisAngle, 0},
    {keyword::kGroupScales, Match::Exact, 17, kAnyCount, LineRead::GroupScales, 0},
    {keyword::kDrawingSize, Match::Exact, 3, kAnyCount, LineRead::DrawingSize, 0},
    {keyword::kSizeWidths, Match::Exact, 11, kAnyCount, LineRead::TextSizeReals, 0},
    {keyword::kSizeHeights, Match::Exact, 11, kAnyCount, LineRead::TextSizeReals, 1},
    {keyword::kSizeDValues, Match::Exact, 11, kAnyCount, LineRead::TextSizeReals, 2},
    {keyword::kSizeColours, Match::Exact, 11, kAnyCount, LineRead::TextSizeColours, 0},
    {keyword::kDrawingScale, Match::Exact, 1, kAnyCount, LineRead::DrawingScale, 0},
    {keyword::kArea, Match::Exact, 5, kAnyCount, LineRead::Area, 0},
    {keyword::kRgbTable, Match::Exact, 9, kAnyCount, LineRead::RgbTable, 0},
    {keyword::kGroupName, Match::Prefix, 1, kAnyCount, LineRead::GroupName, 0},
    {keyword::kLayerName, Match::Prefix, 1, kAnyCount, LineRead::LayerName, 0},
    {keyword::kLayerGroup, Match::Prefix, 1, kAnyCount, LineRead::LayerGroup, 0},
    {keyword::kLayer, Match::Prefix, 1, kAnyCount, LineRead::Layer, 0},
    {keyword::kPenColour, Match::Prefix, 1, kAnyCount, LineRead::PenColour, 0},
    {keyword::kLineType, Match::Prefix, 1, kAnyCount, LineRead::LineType, 0},
    {keyword::kLineWidth, Match::Prefix, 1, kAnyCount, LineRead::LineWidth, 0},
    {keyword::kFont, Match::Prefix, 1, kAnyCount, LineRead::Font, 0},
    {keyword::kTextSize, Match::Prefix, 1, kAnyCount, LineRead::TextSize, 0},
    {keyword::kTextCc, Match::Prefix, 1, kAnyCount, LineRead::TextCc, 0},
    {keyword::kAttributeBits[0], Match::Exact, 1, kAnyCount, LineRead::AttributeBit, 1},
    {keyword::kAttributeBits[1], Match::Exact, 1, kAnyCount, LineRead::AttributeBit, 2},
    {keyword::kAttributeBits[2], Match::Exact, 1, kAnyCount, LineRead::AttributeBit, 4},
    {keyword::kAttributeBits[3], Match::Exact, 1, kAnyCount, LineRead::AttributeBit, 8},
    {keyword::kAttributeBits[4], Match::Exact, 1, kAnyCount, LineRead::AttributeBit, 16},
    {keyword::kPointColour, Match::Prefix, 1, kAnyCount, LineRead::PointColour, 0},
    {keyword::kPolyline, Match::Exact, 1, kAnyCount, LineRead::PolylineStart, 0},
    {keyword::kDimension, Match::Exact, 1, kAnyCount, LineRead::DimensionStart, 0},
    {keyword::kEnd, Match::Exact, 1, kAnyCount, LineRead::ModesEnd, 0},
    {keyword::kIndexedPoint, Match::Prefix, 3, kAnyCount, LineRead::IndexedPoint, 0},
    {keyword::kIndexedPointTie, Match::Prefix, 1, kAnyCount, LineRead::IndexedPointTie, 0},
    {keyword::kCircle, Match::Exact, 4, 4, LineRead::Circle, 0, kKindCircle},
    {keyword::kCircle, Match::Exact, 8, kAnyCount, LineRead::Arc, 0, kKindArc},
    {keyword::kTexts[0], Match::Exact, 6, kAnyCount, LineRead::Text, 0, kKindText},
    {keyword::kTexts[1], Match::Exact, 6, kAnyCount, LineRead::Text, 1, kKindText},
    {keyword::kTexts[2], Match::Exact, 6, kAnyCount, LineRead::Text, kDimensionTextCode, kKindText,
     kKindDim},
    {keyword::kTexts[3], Match::Exact, 6, kAnyCount, LineRead::Text, 3, kKindText},
    {keyword::kTexts[4], Match::Exact, 6, kAnyCount, LineRead::Text, 4, kKindText},
    {keyword::kTexts[5], Match::Exact, 6, kAnyCount, LineRead::Text, 5, kKindText},
    {keyword::kTexts[6], Match::Exact, 6, kAnyCount, LineRead::Text, 6, kKindText},
    {keyword::kTexts[7], Match::Exact, 6, kAnyCount, LineRead::Text, 7, kKindText},
    {keyword::kTexts[8], Match::Exact, 6, kAnyCount, LineRead::Text, 8, kKindText},
    {keyword::kTexts[9], Match::Exact, 6, kAnyCount, LineRead::Text, 9, kKindText},
    {keyword::kPoint, Match::Exact, 3, 3, LineRead::Point, 0, kKindPoint},
    {keyword::kPoint, Match::Exact, 6, kAnyCount, LineRead::Mark, 0, kKindMark},
    {keyword::kBlock, Match::Exact, 4, kAnyCount, LineRead::Block, 0, kKindBlock},
    {keyword::kSolid, Match::Exact, 5, 5, LineRead::Solid, 0, kKindSolid2},
    {keyword::kSolid, Match::Exact, 7, 7, LineRead::Solid, 0, kKindSolid3},
    {keyword::kSolid, Match::Exact, 9, kAnyCount, LineRead::Solid, 0, kKindSolid4},
    {keyword::kSolidC, Match::Exact, 9, kAnyCount, LineRead::SolidC, 0, kKindSolidC},
    {keyword::kSolidE, Match::Exact, 9, kAnyCount, LineRead::SolidE, 0, kKindSolidE},
    {keyword::kSolidO, Match::Exact, 9, kAnyCount, LineRead::SolidO, 0, kKindSolidO},
    {keyword::kSolidG, Match::Exact, 9, kAnyCount, LineRead::SolidG, 0, kKindSolidG},
    {u"", Match::Any, 4, 4, LineRead::Segment, 0, kKindLine},
};

// The first form that fits a line of these tokens; nullptr for none, and for
// a line without tokens.
const LineForm* FormOf(const TokenList& tokens);
const LineForm* FormOf(const ByteTokenList& tokens);

// The forms that a token 0 beginning with `pair` (AsciiPair) may fit, the
// four-token segment aside: none, only forms that add an entity, or others.
enum class PairForms : std::uint8_t { kSegmentOnly, kEntities, kOthers };
PairForms FormsOfPair(std::size_t pair);

// Every kind of entity comes from some line form: a kind that no form adds
// would never be read.
constexpr bool EveryKindIsRead()
{
    bool every = true;
    ForEachKind([&](Kind kind) {
        bool read = false;
        for (const LineForm& form : kLineForms)
            read = read || form.adds == kind || form.addsInDimensionMode == kind;
        every = every && read;
    });
    return every;
}
static_assert(EveryKindIsRead(), "a kind of entity that no line form adds");

constexpr std::size_t kAscii = 128;

// The first two characters of a word as an index into a table of pairs of
// ASCII characters, 0 standing in for the second of a one-character word;
// 0 when one of them is not ASCII, as no keyword begins so. UTF-8 and the
// ANSI code pages keep ASCII as it is, so bytes and text index alike.
template <class Char>
constexpr std::size_t AsciiPair(std::basic_string_view<Char> word)
{
    const auto at = [word](std::size_t i) -> std::size_t {
        return i < word.size() ? static_cast<std::make_unsigned_t<Char>>(word[i]) : 0;
    };
    return at(0) < kAscii && at(1) < kAscii ? at(0) * kAscii + at(1) : 0;
}

}  // namespace jww
