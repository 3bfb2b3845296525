// The reader: loads an exchange file into the store, one line at a time.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <type_traits>

#include "exchange/jww_gaibu.h"
#include "exchange/visit.h"
#include "format.h"
#include "growth.h"
#include "platform/file_system.h"
#include "platform/text_file.h"
#include "tokenizer.h"
#include "util/my_func.h"
#include "util/tolerance.h"

namespace {

// Corners of an "sl" solid that differ by at most 1e-12 on both axes are one
// corner, so that a solid with a repeated corner arrives with fewer corners.
constexpr DecimalBound kCornerTolerance{12};

constexpr std::size_t kRgbValues = std::tuple_size_v<decltype(TJGdata::RGB)>;

struct Corner {
    double x = 0, y = 0;
};

bool SameCorner(Corner a, Corner b)
{
    return kCornerTolerance.Covers(a.x, b.x) && kCornerTolerance.Covers(a.y, b.y);
}

// The corners that a solid keeps once repeated corners are merged: two, three
// or four of them.
struct SolidCorners {
    int32_t count = 0;
    std::array<Corner, 4> at{};
};

SolidCorners ThreeCornerSolid(Corner p1, Corner p2, Corner p3)
{
    if (SameCorner(p1, p2)) return {2, {p1, p3}};
    if (SameCorner(p2, p3)) return {2, {p1, p2}};
    return {3, {p1, p2, p3}};
}

SolidCorners FourCornerSolid(Corner p1, Corner p2, Corner p3, Corner p4)
{
    if (SameCorner(p1, p2) && SameCorner(p1, p3)) return {2, {p1, p4}};
    if (SameCorner(p2, p3) && SameCorner(p2, p4)) return {2, {p1, p2}};
    if (SameCorner(p1, p2) && SameCorner(p3, p4)) return {2, {p1, p3}};
    if (SameCorner(p4, p1) || SameCorner(p4, p2) || SameCorner(p4, p3)) return {3, {p1, p2, p3}};
    if (SameCorner(p3, p1) || SameCorner(p3, p2)) return {3, {p1, p2, p4}};
    if (SameCorner(p2, p1)) return {3, {p1, p3, p4}};
    return {4, {p1, p2, p3, p4}};
}

// Value of one hexadecimal digit; anything else is 0.
int32_t HexDigit(std::u16string_view text, std::size_t at)
{
    if (at >= text.size()) return 0;
    const char16_t c = text[at];
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    return 0;
}

// ---- Room for a file's entities

// The kind of entity that a line adds, by its first word. Some words make
// one kind or another by how many words their line has, each kind from its
// count of words on; one makes another kind in dimension mode.
struct EntityWord {
    std::u16string_view word;
    std::array<jww::Kind, 3> kinds;  // jww::kKindRemoved where there are fewer
    std::array<int32_t, 3> fromWords{};
    jww::Kind inDimensionMode = jww::kKindRemoved;  // jww::kKindRemoved: the same as elsewhere
};

constexpr EntityWord kEntityWords[] = {
    {keyword::kPoint, {jww::kKindPoint, jww::kKindMark}, {0, 6}},
    {keyword::kCircle, {jww::kKindCircle, jww::kKindArc}, {0, 8}},
    {keyword::kTexts[0], {jww::kKindText}},
    {keyword::kTexts[1], {jww::kKindText}},
    {keyword::kTexts[2], {jww::kKindText}, {}, jww::kKindDim},
    {keyword::kTexts[3], {jww::kKindText}},
    {keyword::kTexts[4], {jww::kKindText}},
    {keyword::kTexts[5], {jww::kKindText}},
    {keyword::kTexts[6], {jww::kKindText}},
    {keyword::kTexts[7], {jww::kKindText}},
    {keyword::kTexts[8], {jww::kKindText}},
    {keyword::kTexts[9], {jww::kKindText}},
    {keyword::kBlock, {jww::kKindBlock}},
    // A solid of four corners that coincide in part is kept with fewer.
    {keyword::kSolid, {jww::kKindSolid2, jww::kKindSolid3, jww::kKindSolid4}, {0, 7, 9}},
    {keyword::kSolidC, {jww::kKindSolidC}},
    {keyword::kSolidE, {jww::kKindSolidE}},
    {keyword::kSolidO, {jww::kKindSolidO}},
    {keyword::kSolidG, {jww::kKindSolidG}},
};

// How many entities of each kind, and in all, a file will add: counted from
// the first word of each line and the count of its words, with dimension
// mode followed as the reader follows it, before the file is read. A line
// that the reader refuses still counts, and a solid whose corners coincide
// is kept as one of fewer corners, whose array then grows.
struct EntityEstimate {
    std::array<std::size_t, jww::kKindSolidG + 1> byKind{};
    std::size_t entities = 0;
    bool dimensionMode = false;
};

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

constexpr bool AllWordsAreTwoAsciiLetters()
{
    return std::all_of(std::begin(kEntityWords), std::end(kEntityWords), [](const EntityWord& e) {
        return e.word.size() == 2 && AsciiPair(e.word) != 0;
    });
}
static_assert(AllWordsAreTwoAsciiLetters(), "a word is found by its two letters");

// Where the word of each pair stands in kEntityWords, plus one; 0 for a
// pair that is no such word.
constexpr auto kEntityWordAt = [] {
    std::array<std::uint8_t, kAscii * kAscii> at{};
    for (std::size_t i = 0; i < std::size(kEntityWords); ++i)
        at[AsciiPair(kEntityWords[i].word)] = static_cast<std::uint8_t>(i + 1);
    return at;
}();

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool EndsWord(char c)
{
    return IsBlank(c) || c == '"';
}

// The bytes of `block` that equal `c`, each marked by its top bit; exact,
// as no byte carries into another.
std::uint64_t BytesEqual(std::uint64_t block, char c)
{
    constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Fu;
    const std::uint64_t x = block ^ (0x0101010101010101u * static_cast<unsigned char>(c));
    return ~(((x & kLow7) + kLow7) | x | kLow7);
}

// Eight bytes a step while no quote or equals sign is among them: a word
// begins at each byte that is no blank after one that is, or after the
// start of the line. The lines of points, circles and solids, whose kind
// hangs on their count of words, are long runs of numbers.
int32_t CountWords(std::string_view line)
{
    int32_t words = 0;
    bool inWord = false;
    std::size_t i = 0;
    for (; i + 8 <= line.size(); i += 8) {
        std::uint64_t block;
        std::memcpy(&block, line.data() + i, sizeof block);
        if ((BytesEqual(block, '"') | BytesEqual(block, '=')) != 0) break;
        const std::uint64_t blanks = BytesEqual(block, ' ') | BytesEqual(block, '\t');
        const std::uint64_t blankBefore = blanks << 8 | (inWord ? 0 : 0x80);
        words += std::popcount(~blanks & blankBefore & 0x8080808080808080u);
        inWord = (blanks >> 63) == 0;
    }
    for (const char c : line.substr(i)) {
        if (c == '"' || c == '=') return words + 1;
        const bool blank = IsBlank(c);
        if (!blank && !inWord) ++words;
        inWord = !blank;
    }
    return words;
}

jww::Kind KindOf(const EntityWord& entity, std::string_view line, bool dimensionMode)
{
    if (dimensionMode && entity.inDimensionMode != jww::kKindRemoved) return entity.inDimensionMode;
    if (entity.kinds[1] == jww::kKindRemoved) return entity.kinds[0];
    const int32_t words = CountWords(line);
    std::size_t i = 0;
    while (i + 1 < entity.kinds.size() && entity.kinds[i + 1] != jww::kKindRemoved &&
           words >= entity.fromWords[i + 1])
        ++i;
    return entity.kinds[i];
}

bool IsKeyword(std::string_view word, std::u16string_view keyword)
{
    return std::equal(word.begin(), word.end(), keyword.begin(), keyword.end(),
                      [](char c, char16_t k) { return static_cast<char16_t>(c) == k; });
}

// Counts the entity that `line` adds; true when it adds one.
bool CountLine(std::string_view line, EntityEstimate& estimate)
{
    std::size_t start = 0;
    while (start < line.size() && IsBlank(line[start])) ++start;
    if (start == line.size()) return false;
    const char first = line[start];
    if ((first >= '0' && first <= '9') || first == '-' || first == '+' || first == '.') {
        // In dimension mode, the dimension's line: it waits for its text.
        if (estimate.dimensionMode) return false;
        ++estimate.byKind[jww::kKindLine];
        return true;
    }
    line.remove_prefix(start);
    const std::string_view word =
        line.substr(0, std::find_if(line.begin(), line.end(), EndsWord) - line.begin());
    if (IsKeyword(word, keyword::kDimension) || IsKeyword(word, keyword::kPolyline) ||
        IsKeyword(word, keyword::kEnd)) {
        estimate.dimensionMode = IsKeyword(word, keyword::kDimension);
        return false;
    }
    if (word.size() != 2) return false;
    const std::uint8_t at = kEntityWordAt[AsciiPair(word)];
    if (at == 0) return false;
    ++estimate.byKind[KindOf(kEntityWords[at - 1], line, estimate.dimensionMode)];
    estimate.dimensionMode = false;
    return true;
}

EntityEstimate EstimateEntities(std::string_view bytes)
{
    // The UTF-8 mark would hide the first line's word.
    constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
    if (bytes.starts_with(kUtf8Mark)) bytes.remove_prefix(kUtf8Mark.size());
    EntityEstimate estimate;
    for (std::size_t begin = 0; begin < bytes.size();) {
        const std::size_t end = std::min(bytes.find('\n', begin), bytes.size());
        std::string_view line = bytes.substr(begin, end - begin);
        // Without its CR, which would end the last word as a word of its own.
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (CountLine(line, estimate)) ++estimate.entities;
        begin = end + 1;
    }
    return estimate;
}

// Every array that the file adds to reserved once, so that none is copied
// while it grows: on a large file the copies, each into fresh memory, cost
// more than the reading itself, and each leaves a hole behind.
void ReserveForEntities(TJGdata& jg, const EntityEstimate& estimate)
{
    jg.EntNo.reserve(jg.EntNo.size() + estimate.entities);
    for (int32_t kind = jww::kKindLine; kind <= jww::kKindSolidG; ++kind) {
        jww::VisitKind(jg, kind, [&](const int32_t&, auto& array, auto) {
            array.reserve(array.size() + estimate.byKind[static_cast<std::size_t>(kind)]);
        });
    }
}

}  // namespace

// ---- Line forms ----------------------------------------------------------------

class TJGdata::LineReader {
public:
    // Applies the line at the start of `text`, which ends before its first CR
    // or LF, and returns its length; `tokens` is scratch storage kept from
    // line to line.
    static std::size_t ParseLine(TJGdata& jg, std::u16string_view text, TokenList& tokens);

private:
    LineReader(TJGdata& jg, const TokenList& tokens) : jg_(jg), t_(tokens), n_(tokens.size()) {}

    // Applies the first line form that fits token 0 and the token count.
    void Apply();

    enum class Match { Exact, Prefix, Any };
    static constexpr int32_t kAny = TokenList::kMaxTokens;  // no upper bound on the count
    using Read = void (LineReader::*)(int32_t arg);
    struct LineForm {
        std::u16string_view keyword;
        Match match;
        int32_t minCount, maxCount;
        Read read;
        int32_t arg;  // what the form passes to `read`: a text code, a bit, ...
    };
    static const LineForm kForms[];
    // The forms that may fit a line whose token 0 is `keyword`, in order.
    static const std::vector<const LineForm*>& Candidates(std::u16string_view keyword);

    bool Fits(const LineForm& form) const;

    // Token values; what does not read as a number is 0, and so is a real
    // beyond the double range, so that one bad value does not end the load.
    int32_t Int(int32_t k) const { return TextToInt(t_[k]); }
    double Real(int32_t k) const { return RealOf(t_[k]); }
    static double RealOf(std::u16string_view text);
    // The reals of fields first, first + 1, ... into `targets`.
    void Reals(int32_t first, std::initializer_list<double*> targets) const;
    Corner CornerAt(int32_t k) const { return {Real(k), Real(k + 1)}; }
    std::u16string GluedName() const;

    // Header lines.
    void ZumenFileName(int32_t);
    void AxisAngle(int32_t);
    void GroupScales(int32_t);
    void DrawingSize(int32_t);
    void TextSizeReals(int32_t field);
    void TextSizeColours(int32_t);
    void DrawingScale(int32_t);
    void Area(int32_t);
    void RgbTable(int32_t);
    void GroupName(int32_t);
    void LayerName(int32_t);
    void IndexedPoint(int32_t);

    // Attribute and mode lines.
    void LayerGroup(int32_t);
    void Layer(int32_t);
    void PenColour(int32_t);
    void LineType(int32_t);
    void LineWidth(int32_t);
    void Font(int32_t);
    void TextSize(int32_t);
    void TextCc(int32_t);
    void AttributeBit(int32_t bit);
    void PointColour(int32_t);
    void PolylineStart(int32_t);
    void DimensionStart(int32_t);
    void ModesEnd(int32_t);
    void IndexedPointTie(int32_t);

    // Entity lines.
    void Circle(int32_t);
    void Arc(int32_t);
    void Text(int32_t code);
    void Point(int32_t);
    void Mark(int32_t);
    void Block(int32_t);
    void Solid(int32_t);
    void SolidC(int32_t);
    void SolidE(int32_t);
    void SolidO(int32_t);
    void SolidG(int32_t);
    void Segment(int32_t);

    void FillText(TJwwEntText& text, int32_t code)
    {
        jg_.FillText(text, code, Real(1), Real(2), Real(3), Real(4), std::u16string(t_[5]));
    }
    void FillSegment(TJwwEntLine& line, int32_t crvNo);
    void AppendSolid(const SolidCorners& corners);
    template <class Record>
    Record& AppendCircularSolid(int32_t kind, int32_t& count, std::vector<Record>& array);
    // After an entity: the one-shot attributes are spent and both modes end.
    void EntityDone();

    TJGdata& jg_;
    const TokenList& t_;
    const int32_t n_;
    std::u16string_view rest_;  // token 0 after the matched keyword
};

// Tried from first to last; the first form that fits reads the line. The
// order decides between forms that share a prefix ("lgn" before "lg") and
// lets a keyword line with the wrong count fall through to the four-token
// line at the end.
const TJGdata::LineReader::LineForm TJGdata::LineReader::kForms[] = {
    {keyword::kFileName, Match::Prefix, 1, kAny, &LineReader::ZumenFileName, 0},
    {keyword::kAxisAngle, Match::Exact, 2, kAny, &LineReader::AxisAngle, 0},
    {keyword::kGroupScales, Match::Exact, 17, kAny, &LineReader::GroupScales, 0},
    {keyword::kDrawingSize, Match::Exact, 3, kAny, &LineReader::DrawingSize, 0},
    {keyword::kSizeWidths, Match::Exact, 11, kAny, &LineReader::TextSizeReals, 0},
    {keyword::kSizeHeights, Match::Exact, 11, kAny, &LineReader::TextSizeReals, 1},
    {keyword::kSizeDValues, Match::Exact, 11, kAny, &LineReader::TextSizeReals, 2},
    {keyword::kSizeColours, Match::Exact, 11, kAny, &LineReader::TextSizeColours, 0},
    {keyword::kDrawingScale, Match::Exact, 1, kAny, &LineReader::DrawingScale, 0},
    {keyword::kArea, Match::Exact, 5, kAny, &LineReader::Area, 0},
    {keyword::kRgbTable, Match::Exact, 9, kAny, &LineReader::RgbTable, 0},
    {keyword::kGroupName, Match::Prefix, 1, kAny, &LineReader::GroupName, 0},
    {keyword::kLayerName, Match::Prefix, 1, kAny, &LineReader::LayerName, 0},
    {keyword::kLayerGroup, Match::Prefix, 1, kAny, &LineReader::LayerGroup, 0},
    {keyword::kLayer, Match::Prefix, 1, kAny, &LineReader::Layer, 0},
    {keyword::kPenColour, Match::Prefix, 1, kAny, &LineReader::PenColour, 0},
    {keyword::kLineType, Match::Prefix, 1, kAny, &LineReader::LineType, 0},
    {keyword::kLineWidth, Match::Prefix, 1, kAny, &LineReader::LineWidth, 0},
    {keyword::kFont, Match::Prefix, 1, kAny, &LineReader::Font, 0},
    {keyword::kTextSize, Match::Prefix, 1, kAny, &LineReader::TextSize, 0},
    {keyword::kTextCc, Match::Prefix, 1, kAny, &LineReader::TextCc, 0},
    {keyword::kAttributeBits[0], Match::Exact, 1, kAny, &LineReader::AttributeBit, 1},
    {keyword::kAttributeBits[1], Match::Exact, 1, kAny, &LineReader::AttributeBit, 2},
    {keyword::kAttributeBits[2], Match::Exact, 1, kAny, &LineReader::AttributeBit, 4},
    {keyword::kAttributeBits[3], Match::Exact, 1, kAny, &LineReader::AttributeBit, 8},
    {keyword::kAttributeBits[4], Match::Exact, 1, kAny, &LineReader::AttributeBit, 16},
    {keyword::kPointColour, Match::Prefix, 1, kAny, &LineReader::PointColour, 0},
    {keyword::kPolyline, Match::Exact, 1, kAny, &LineReader::PolylineStart, 0},
    {keyword::kDimension, Match::Exact, 1, kAny, &LineReader::DimensionStart, 0},
    {keyword::kEnd, Match::Exact, 1, kAny, &LineReader::ModesEnd, 0},
    {keyword::kIndexedPoint, Match::Prefix, 3, kAny, &LineReader::IndexedPoint, 0},
    {keyword::kIndexedPointTie, Match::Prefix, 1, kAny, &LineReader::IndexedPointTie, 0},
    {keyword::kCircle, Match::Exact, 4, 4, &LineReader::Circle, 0},
    {keyword::kCircle, Match::Exact, 8, kAny, &LineReader::Arc, 0},
    {keyword::kTexts[0], Match::Exact, 6, kAny, &LineReader::Text, 0},
    {keyword::kTexts[1], Match::Exact, 6, kAny, &LineReader::Text, 1},
    {keyword::kTexts[2], Match::Exact, 6, kAny, &LineReader::Text, 2},
    {keyword::kTexts[3], Match::Exact, 6, kAny, &LineReader::Text, 3},
    {keyword::kTexts[4], Match::Exact, 6, kAny, &LineReader::Text, 4},
    {keyword::kTexts[5], Match::Exact, 6, kAny, &LineReader::Text, 5},
    {keyword::kTexts[6], Match::Exact, 6, kAny, &LineReader::Text, 6},
    {keyword::kTexts[7], Match::Exact, 6, kAny, &LineReader::Text, 7},
    {keyword::kTexts[8], Match::Exact, 6, kAny, &LineReader::Text, 8},
    {keyword::kTexts[9], Match::Exact, 6, kAny, &LineReader::Text, 9},
    {keyword::kPoint, Match::Exact, 3, 3, &LineReader::Point, 0},
    {keyword::kPoint, Match::Exact, 6, kAny, &LineReader::Mark, 0},
    {keyword::kBlock, Match::Exact, 4, kAny, &LineReader::Block, 0},
    {keyword::kSolid, Match::Exact, 5, 5, &LineReader::Solid, 0},
    {keyword::kSolid, Match::Exact, 7, 7, &LineReader::Solid, 0},
    {keyword::kSolid, Match::Exact, 9, kAny, &LineReader::Solid, 0},
    {keyword::kSolidC, Match::Exact, 9, kAny, &LineReader::SolidC, 0},
    {keyword::kSolidE, Match::Exact, 9, kAny, &LineReader::SolidE, 0},
    {keyword::kSolidO, Match::Exact, 9, kAny, &LineReader::SolidO, 0},
    {keyword::kSolidG, Match::Exact, 9, kAny, &LineReader::SolidG, 0},
    {u"", Match::Any, 4, 4, &LineReader::Segment, 0},
};

bool TJGdata::LineReader::Fits(const LineForm& form) const
{
    if (n_ < form.minCount || n_ > form.maxCount) return false;
    const std::u16string_view keyword = t_[0];
    switch (form.match) {
        case Match::Exact:
            return keyword == form.keyword;
        case Match::Prefix:
            return keyword.starts_with(form.keyword);
        case Match::Any:
            return true;
    }
    return false;
}

// A form fits only a token 0 that begins with the first two characters of
// its keyword (with "#", that is "#" alone), so the forms are looked up by
// them: a line meets the few forms of its own keyword, and coordinates, whose
// first characters begin no keyword, meet the four-token line alone. Tokens
// hold no control characters, so 0 stands for the end of a one-character
// token; bucket 0 serves every pair that begins no keyword.
const std::vector<const TJGdata::LineReader::LineForm*>& TJGdata::LineReader::Candidates(
    std::u16string_view keyword)
{
    struct Buckets {
        std::array<std::uint8_t, kAscii * kAscii> byPair{};
        std::vector<std::vector<const LineForm*>> forms;
    };
    static const Buckets buckets = [] {
        Buckets b;
        b.forms.resize(1);
        for (const LineForm& form : kForms) {
            if (form.keyword.empty()) continue;
            std::uint8_t& at = b.byPair[AsciiPair(form.keyword)];
            if (at == 0) {
                at = static_cast<std::uint8_t>(b.forms.size());
                b.forms.emplace_back();
            }
            b.forms[at].push_back(&form);
        }
        for (auto& forms : b.forms)
            for (const LineForm& form : kForms)
                if (form.keyword.empty()) forms.push_back(&form);
        return b;
    }();
    return buckets.forms[buckets.byPair[AsciiPair(keyword)]];
}

void TJGdata::LineReader::Apply()
{
    for (const LineForm* form : Candidates(t_[0])) {
        if (!Fits(*form)) continue;
        rest_ = t_[0].substr(form->keyword.size());
        (this->*form->read)(form->arg);
        return;
    }
}

void TJGdata::LineReader::Reals(int32_t first, std::initializer_list<double*> targets) const
{
    for (double* target : targets) *target = Real(first++);
}

double TJGdata::LineReader::RealOf(std::u16string_view text)
{
    try {
        return TextToReal(text);
    } catch (const RealOverflow&) {
        return 0;
    }
}

// The rest of token 0 and every later token, joined by single blanks: names
// keep their words even when the host did not quote them.
std::u16string TJGdata::LineReader::GluedName() const
{
    std::u16string name(rest_);
    for (int32_t k = 1; k < n_; ++k) {
        name += u' ';
        name += t_[k];
    }
    return name;
}

// ---- Header lines ----------------------------------------------------------------

void TJGdata::LineReader::ZumenFileName(int32_t)
{
    jg_.ZumenFile = rest_;
}

void TJGdata::LineReader::AxisAngle(int32_t)
{
    jg_.Jikukaku = Real(1);
}

void TJGdata::LineReader::GroupScales(int32_t)
{
    for (int32_t j = 0; j < 16; ++j) jg_.LGrpScale[static_cast<std::size_t>(j)] = Real(j + 1);
}

void TJGdata::LineReader::DrawingSize(int32_t)
{
    Reals(1, {&jg_.ZumenXsize, &jg_.ZumenYsize});
}

void TJGdata::LineReader::TextSizeReals(int32_t field)
{
    static constexpr double TJwwMojisyu::*kFields[] = {&TJwwMojisyu::w, &TJwwMojisyu::h,
                                                       &TJwwMojisyu::d};
    for (int32_t k = 1; k <= 10; ++k)
        jg_.Mojisyu[static_cast<std::size_t>(k) - 1].*kFields[field] = Real(k);
}

void TJGdata::LineReader::TextSizeColours(int32_t)
{
    for (int32_t k = 1; k <= 10; ++k) jg_.Mojisyu[static_cast<std::size_t>(k) - 1].col = Int(k);
}

void TJGdata::LineReader::DrawingScale(int32_t)
{
    jg_.Zusun = true;
}

void TJGdata::LineReader::Area(int32_t)
{
    Reals(1, {&jg_.AreaX1, &jg_.AreaY1, &jg_.AreaX2, &jg_.AreaY2});
}

// Values beyond the table are ignored.
void TJGdata::LineReader::RgbTable(int32_t)
{
    const std::size_t values = std::min(static_cast<std::size_t>(n_) - 1, kRgbValues);
    for (std::size_t j = 0; j < values; ++j) jg_.RGB[j] = Int(static_cast<int32_t>(j) + 1);
}

// The append interface may have selected a group or layer outside the
// tables; such a name has nowhere to go and is ignored.
void TJGdata::LineReader::GroupName(int32_t)
{
    if (IsLayerNumber(jg_.w_LGrp)) jg_.LGrpName[static_cast<std::size_t>(jg_.w_LGrp)] = GluedName();
}

void TJGdata::LineReader::LayerName(int32_t)
{
    if (IsLayerNumber(jg_.w_LGrp) && IsLayerNumber(jg_.w_Lay))
        jg_.LayName[LayerIndex(jg_.w_LGrp, jg_.w_Lay)] = GluedName();
}

void TJGdata::LineReader::IndexedPoint(int32_t)
{
    static constexpr std::u16string_view kSuffixes[] = {u"-", u"ln", u"ci", u"ch"};
    const std::u16string_view keyword = t_[0];
    std::size_t numberEnd = keyword.size();
    int32_t status = 0;
    for (int32_t s = 0; s < 4; ++s) {
        const std::size_t at = keyword.find(kSuffixes[s], 2);
        if (at == std::u16string_view::npos) continue;
        numberEnd = at;
        status = s + 1;
    }
    const int32_t k = TextToInt(keyword.substr(2, numberEnd - 2));
    if (k < 1 || k > 99) return;
    jg_.IPoints[static_cast<std::size_t>(k)] = {true, Real(1), Real(2), status};
    ++jg_.IPointN;
}

// ---- Attribute and mode lines ----------------------------------------------------

namespace {

// The first value of an attribute in the file becomes its current value.
template <class T>
void TakeFirst(bool& flag, T& current, const T& value)
{
    if (!flag) return;
    current = value;
    flag = false;
}

}  // namespace

void TJGdata::LineReader::LayerGroup(int32_t)
{
    const int32_t v = HexDigit(rest_, 0);
    jg_.w_LGrp = v;
    if (n_ >= 2) jg_.LGrpStat[static_cast<std::size_t>(v)] = Int(1);
    TakeFirst(jg_.w_FlgLGrp, jg_.CurLGrp, v);
    jg_.w_CrvFl = false;
}

void TJGdata::LineReader::Layer(int32_t)
{
    const int32_t v = HexDigit(rest_, 0);
    jg_.w_Lay = v;
    if (n_ >= 2 && IsLayerNumber(jg_.w_LGrp)) jg_.LayStat[LayerIndex(jg_.w_LGrp, v)] = Int(1);
    TakeFirst(jg_.w_FlgLay, jg_.CurLay, v);
    jg_.w_CrvFl = false;
}

void TJGdata::LineReader::PenColour(int32_t)
{
    const int32_t v = TextToInt(rest_);
    jg_.w_Col = v;
    if (v == kSolidPenColour && n_ >= 2) jg_.w_SlCol = Int(1);
    TakeFirst(jg_.w_FlgCol, jg_.CurCol, v);
    jg_.w_CrvFl = false;
}

void TJGdata::LineReader::LineType(int32_t)
{
    const int32_t v = TextToInt(rest_);
    jg_.w_Ltp = v;
    TakeFirst(jg_.w_FlgLtp, jg_.CurLtp, v);
    jg_.w_CrvFl = false;
}

void TJGdata::LineReader::LineWidth(int32_t)
{
    const int32_t v = TextToInt(rest_);
    jg_.w_Wid = v;
    jg_.WidF = true;
    TakeFirst(jg_.w_FlgWid, jg_.CurWid, v);
    jg_.w_CrvFl = false;
}

void TJGdata::LineReader::Font(int32_t)
{
    jg_.w_Font = rest_;
    if (jg_.CurFont.empty()) jg_.CurFont = rest_;
    jg_.w_CrvFl = false;
}

// Only the free size (kind 0) carries its own width, height, d value and
// colour; a free-size line without all four keeps the previous ones.
void TJGdata::LineReader::TextSize(int32_t)
{
    const int32_t v = TextToInt(rest_);
    const bool freeSize = v == 0 && n_ >= 5;
    jg_.w_Mjs = v;
    if (freeSize) {
        jg_.w_MjsW = Real(1);
        jg_.w_MjsH = Real(2);
        jg_.w_MjsD = Real(3);
        jg_.w_MjsC = Int(4);
    }
    if (jg_.w_FlgMjs) {
        jg_.CurMjs = v;
        if (freeSize) {
            jg_.CurMjsW = jg_.w_MjsW;
            jg_.CurMjsH = jg_.w_MjsH;
            jg_.CurMjsD = jg_.w_MjsD;
            jg_.CurMjsC = jg_.w_MjsC;
        }
        jg_.w_FlgMjs = false;
    }
    jg_.w_CrvFl = false;
}

void TJGdata::LineReader::TextCc(int32_t)
{
    const int32_t v = TextToInt(rest_.substr(0, 1));
    jg_.w_Mbs = (v >= 0 && v <= 8) ? v : 0;
    jg_.w_CrvFl = false;
}

void TJGdata::LineReader::AttributeBit(int32_t bit)
{
    jg_.w_Attr |= bit;
}

void TJGdata::LineReader::PointColour(int32_t)
{
    jg_.w_PtCol = TextToInt(rest_);
    jg_.w_CrvFl = false;
}

void TJGdata::LineReader::PolylineStart(int32_t)
{
    ++jg_.w_CrvNo;
    jg_.w_CrvFl = true;
    jg_.w_DimFl = false;
}

void TJGdata::LineReader::DimensionStart(int32_t)
{
    jg_.w_DimFl = true;
    jg_.w_CrvFl = false;
}

void TJGdata::LineReader::ModesEnd(int32_t)
{
    jg_.w_CrvFl = false;
    jg_.w_DimFl = false;
}

// The number may be followed by a status suffix, which says nothing more
// about the tie and is skipped.
void TJGdata::LineReader::IndexedPointTie(int32_t)
{
    static constexpr std::u16string_view kSuffixes[] = {u"ln", u"ci", u"ch"};
    const std::u16string_view keyword = t_[0];
    std::size_t numberEnd = keyword.size();
    for (const std::u16string_view suffix : kSuffixes) {
        const std::size_t at = keyword.find(suffix, 3);
        if (at != std::u16string_view::npos) numberEnd = at;
    }
    jg_.w_IPNo = TextToInt(keyword.substr(3, numberEnd - 3));
}

// ---- Entity lines ----------------------------------------------------------------

void TJGdata::LineReader::EntityDone()
{
    jg_.w_Attr = 0;
    jg_.w_IPNo = 0;
    jg_.w_CrvFl = false;
    jg_.w_DimFl = false;
}

void TJGdata::LineReader::Circle(int32_t)
{
    TJwwEntCircle& circle = jg_.AppendEntity(jww::kKindCircle, jg_.EntCircN, jg_.EntCirc);
    Reals(1, {&circle.cx, &circle.cy, &circle.cr});
    EntityDone();
}

void TJGdata::LineReader::Arc(int32_t)
{
    TJwwEntArc& arc = jg_.AppendEntity(jww::kKindArc, jg_.EntArcN, jg_.EntArc);
    Reals(1, {&arc.cx, &arc.cy, &arc.cr, &arc.sa, &arc.ea, &arc.he, &arc.ka});
    EntityDone();
}

// In dimension mode a "cs" line is the dimension's text, joined to the
// dimension line read before it.
void TJGdata::LineReader::Text(int32_t code)
{
    if (code == kDimensionTextCode && jg_.w_DimFl) {
        TJwwEntDim& dim = jg_.AppendEntity(jww::kKindDim, jg_.EntDimN, jg_.EntDim);
        dim.lin = jg_.EntSunLine;
        dim.lin.CrvNo = 0;
        dim.txt.att = dim.att;
        FillText(dim.txt, code);
    } else {
        FillText(jg_.AppendEntity(jww::kKindText, jg_.EntTextN, jg_.EntText), code);
    }
    EntityDone();
}

void TJGdata::LineReader::Point(int32_t)
{
    TJwwEntPnt& point = jg_.AppendEntity(jww::kKindPoint, jg_.EntPntN, jg_.EntPnt);
    point.att.Col = jg_.w_PtCol;
    Reals(1, {&point.px, &point.py});
    EntityDone();
}

void TJGdata::LineReader::Mark(int32_t)
{
    TJwwEntMark& mark = jg_.AppendEntity(jww::kKindMark, jg_.EntMarkN, jg_.EntMark);
    mark.att.Col = jg_.w_PtCol;
    Reals(1, {&mark.px, &mark.py, &mark.bai, &mark.ang});
    mark.cod = Int(5);
    EntityDone();
}

void TJGdata::LineReader::Block(int32_t)
{
    TJwwEntBlk& block = jg_.AppendEntity(jww::kKindBlock, jg_.EntBlkN, jg_.EntBlk);
    Reals(1, {&block.px, &block.py});
    block.nam = t_[3];
    EntityDone();
}

void TJGdata::LineReader::Solid(int32_t)
{
    const Corner p1 = CornerAt(1), p2 = CornerAt(3);
    if (n_ == 5)
        AppendSolid({2, {p1, p2}});
    else if (n_ == 7)
        AppendSolid(ThreeCornerSolid(p1, p2, CornerAt(5)));
    else
        AppendSolid(FourCornerSolid(p1, p2, CornerAt(5), CornerAt(7)));
    EntityDone();
}

void TJGdata::LineReader::AppendSolid(const SolidCorners& c)
{
    const auto& p = c.at;
    if (c.count == 2) {
        TJwwEntSld2& s = jg_.AppendEntity(jww::kKindSolid2, jg_.EntSld2N, jg_.EntSld2);
        s.Color = jg_.w_SlCol;
        s.x1 = p[0].x, s.y1 = p[0].y, s.x2 = p[1].x, s.y2 = p[1].y;
    } else if (c.count == 3) {
        TJwwEntSld3& s = jg_.AppendEntity(jww::kKindSolid3, jg_.EntSld3N, jg_.EntSld3);
        s.Color = jg_.w_SlCol;
        s.x1 = p[0].x, s.y1 = p[0].y, s.x2 = p[1].x, s.y2 = p[1].y;
        s.x3 = p[2].x, s.y3 = p[2].y;
    } else {
        TJwwEntSld4& s = jg_.AppendEntity(jww::kKindSolid4, jg_.EntSld4N, jg_.EntSld4);
        s.Color = jg_.w_SlCol;
        s.x1 = p[0].x, s.y1 = p[0].y, s.x2 = p[1].x, s.y2 = p[1].y;
        s.x3 = p[2].x, s.y3 = p[2].y, s.x4 = p[3].x, s.y4 = p[3].y;
    }
}

template <class Record>
Record& TJGdata::LineReader::AppendCircularSolid(int32_t kind, int32_t& count,
                                                 std::vector<Record>& array)
{
    Record& solid = jg_.AppendEntity(kind, count, array);
    solid.Color = jg_.w_SlCol;
    Reals(1, {&solid.cx, &solid.cy, &solid.cr, &solid.he, &solid.ka, &solid.sa, &solid.da});
    return solid;
}

void TJGdata::LineReader::SolidC(int32_t)
{
    AppendCircularSolid(jww::kKindSolidC, jg_.EntSldCN, jg_.EntSldC).fl = Int(8);
    EntityDone();
}

void TJGdata::LineReader::SolidE(int32_t)
{
    AppendCircularSolid(jww::kKindSolidE, jg_.EntSldEN, jg_.EntSldE).fl = Int(8);
    EntityDone();
}

void TJGdata::LineReader::SolidO(int32_t)
{
    AppendCircularSolid(jww::kKindSolidO, jg_.EntSldON, jg_.EntSldO).ri = Real(8);
    EntityDone();
}

void TJGdata::LineReader::SolidG(int32_t)
{
    AppendCircularSolid(jww::kKindSolidG, jg_.EntSldGN, jg_.EntSldG).ri = Real(8);
    EntityDone();
}

// Any line of four tokens is a segment, its keyword (if any) read as 0. In
// dimension mode it is the dimension's line and waits for its text; in
// polyline mode it joins the open polyline. Neither mode ends here.
void TJGdata::LineReader::Segment(int32_t)
{
    if (jg_.w_DimFl) {
        jg_.GetWorkAttr(jg_.EntSunLine.att);
        FillSegment(jg_.EntSunLine, 0);
    } else {
        FillSegment(jg_.AppendEntity(jww::kKindLine, jg_.EntLineN, jg_.EntLine),
                    jg_.w_CrvFl ? jg_.w_CrvNo : 0);
    }
    jg_.w_Attr = 0;
    jg_.w_IPNo = 0;
}

void TJGdata::LineReader::FillSegment(TJwwEntLine& line, int32_t crvNo)
{
    line.CrvNo = crvNo;
    Reals(0, {&line.x1, &line.y1, &line.x2, &line.y2});
}

// ---- Loading ---------------------------------------------------------------------

std::size_t TJGdata::LineReader::ParseLine(TJGdata& jg, std::u16string_view text, TokenList& tokens)
{
    const std::size_t length = tokens.Split(text);
    if (tokens.size() > 0) LineReader(jg, tokens).Apply();
    return length;
}

bool TJGdata::OpenTempFile(const std::u16string& fn)
{
    MojiCode = false;
    Undecoded = {};
    if (!HasFile(fn)) return false;
    const std::optional<platform::FileBytes> bytes = platform::ReadFileBytes(fn);
    if (!bytes) return false;
    OpenTempText(bytes->view());
    return true;
}

void TJGdata::OpenTempText(std::string_view bytes)
{
    ReserveForEntities(*this, EstimateEntities(bytes));
    const platform::TextLossTally tally;
    TokenList tokens;
    const platform::TextEncoding encoding =
        platform::DecodeTextSlices(bytes, [&](std::u16string_view slice) {
            for (std::size_t at = 0; at < slice.size();)
                at = platform::NextLineStart(
                    slice, at + LineReader::ParseLine(*this, slice.substr(at), tokens));
        });
    MojiCode = encoding == platform::TextEncoding::Utf8;
    Undecoded = {tally.losses().undecodedBytes, tally.losses().firstUndecodedLine};
}
