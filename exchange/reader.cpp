// The reader: loads an exchange file into the store, one line at a time.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <exception>
#include <future>
#include <initializer_list>
#include <iterator>
#include <span>
#include <type_traits>
#include <utility>

#include "exchange/jww_gaibu.h"
#include "exchange/visit.h"
#include "format.h"
#include "growth.h"
#include "lane_bits.h"
#include "line_forms.h"
#include "parallel.h"
#include "platform/code_page.h"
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
template <class Char>
int32_t HexDigit(std::basic_string_view<Char> text, std::size_t at)
{
    if (at >= text.size()) return 0;
    const auto c = static_cast<char16_t>(static_cast<std::make_unsigned_t<Char>>(text[at]));
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    return 0;
}

// A token as the store's text; the bytes of a token are ASCII.
template <class Char>
std::u16string Widened(std::basic_string_view<Char> token)
{
    std::u16string text(token.size(), u'\0');
    std::transform(token.begin(), token.end(), text.begin(), [](Char c) {
        return static_cast<char16_t>(static_cast<std::make_unsigned_t<Char>>(c));
    });
    return text;
}

// Where `word`, of ASCII, first stands in `text`; npos when nowhere.
template <class Char>
std::size_t FindWord(std::basic_string_view<Char> text, std::u16string_view word)
{
    const auto at = std::search(text.begin(), text.end(), word.begin(), word.end(),
                                [](Char c, char16_t w) { return static_cast<char16_t>(c) == w; });
    return at == text.end() ? std::u16string_view::npos
                            : static_cast<std::size_t>(at - text.begin());
}

// ---- Room for a file's entities

// The kinds of entity that a line adds by its first word, each for a range
// of counts of words, with the one it adds in dimension mode: the entity
// forms of the line-form table, gathered by keyword.
struct EntityWord {
    struct Range {
        int32_t minWords = 0, maxWords = 0;
        jww::Kind kind = jww::kKindRemoved;
    };
    std::u16string_view word;
    std::array<Range, 3> ranges{};
    std::size_t rangeCount = 0;
    jww::Kind inDimensionMode = jww::kKindRemoved;  // jww::kKindRemoved: as elsewhere
};

constexpr bool IsEntityWord(const jww::LineForm& form)
{
    return form.adds != jww::kKindRemoved && !form.keyword.empty();
}

constexpr std::size_t CountEntityWords()
{
    std::size_t count = 0;
    for (auto form = std::begin(jww::kLineForms); form != std::end(jww::kLineForms); ++form)
        if (IsEntityWord(*form) &&
            std::none_of(std::begin(jww::kLineForms), form, [&](const jww::LineForm& earlier) {
                return IsEntityWord(earlier) && earlier.keyword == form->keyword;
            }))
            ++count;
    return count;
}

constexpr auto kEntityWords = [] {
    std::array<EntityWord, CountEntityWords()> words{};
    std::size_t count = 0;
    for (const jww::LineForm& form : jww::kLineForms) {
        if (!IsEntityWord(form)) continue;
        auto word = std::find_if(words.begin(), words.begin() + count,
                                 [&](const EntityWord& w) { return w.word == form.keyword; });
        if (word == words.begin() + count) words[count++].word = form.keyword;
        word->ranges[word->rangeCount++] = {form.minCount, form.maxCount, form.adds};
        if (form.addsInDimensionMode != jww::kKindRemoved)
            word->inDimensionMode = form.addsInDimensionMode;
    }
    return words;
}();

// The kind that a line without a keyword adds: a line segment.
constexpr jww::Kind kKeywordlessKind =
    std::find_if(std::begin(jww::kLineForms), std::end(jww::kLineForms),
                 [](const jww::LineForm& form) { return form.keyword.empty(); })
        ->adds;

// How many entities of each kind, and in all, a file will add: counted from
// the first word of each line and the count of its words, with dimension
// mode followed as the reader follows it, before the file is read. A solid
// whose corners coincide is kept as one of fewer corners, whose array then
// grows.
struct EntityEstimate {
    std::array<std::size_t, jww::kKindCodes> byKind{};
    std::size_t entities = 0;
    bool dimensionMode = false;
};

constexpr bool AllWordsAreTwoAsciiLetters()
{
    return std::all_of(kEntityWords.begin(), kEntityWords.end(), [](const EntityWord& e) {
        return e.word.size() == 2 && jww::AsciiPair(e.word) != 0;
    });
}
static_assert(AllWordsAreTwoAsciiLetters(), "a word is found by its two letters");

// Where the word of each pair stands in kEntityWords, plus one; 0 for a
// pair that is no such word.
constexpr auto kEntityWordAt = [] {
    std::array<std::uint8_t, jww::kAscii * jww::kAscii> at{};
    for (std::size_t i = 0; i < kEntityWords.size(); ++i)
        at[jww::AsciiPair(kEntityWords[i].word)] = static_cast<std::uint8_t>(i + 1);
    return at;
}();

constexpr bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

constexpr bool EndsWord(char c)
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

// Whether `c` is among `bytes`, eight bytes a step and the last eight
// again, without a branch on what each step found: the second thread's
// pass asks it of nearly every line, and finds it in hardly any.
bool HoldsByte(std::string_view bytes, char c)
{
    constexpr std::size_t kStep = 8;
    if (bytes.size() < kStep) return bytes.find(c) != std::string_view::npos;
    const auto found = [&](std::size_t at) {
        std::uint64_t block;
        std::memcpy(&block, bytes.data() + at, sizeof block);
        return BytesEqual(block, c);
    };
    std::uint64_t any = found(bytes.size() - kStep);
    for (std::size_t at = 0; at + kStep <= bytes.size(); at += kStep) any |= found(at);
    return any != 0;
}

// Whether every byte of `bytes` is ASCII, sixteen a step and the last
// sixteen again: asked of every line that the byte reader reads.
bool IsAscii(std::string_view bytes)
{
    constexpr std::size_t kStep = sizeof(lanes::Bytes);
    if (bytes.size() < kStep)
        return std::all_of(bytes.begin(), bytes.end(), [](char c) { return c >= 0; });
    const auto high = [&](std::size_t at) {
        lanes::Bytes block;
        std::memcpy(&block, bytes.data() + at, sizeof block);
        return block;
    };
    lanes::Bytes any = high(bytes.size() - kStep);
    for (std::size_t at = 0; at + kStep <= bytes.size(); at += kStep) any |= high(at);
    return lanes::BitsOf(any >= 0x80) == 0;
}

// One bit for each byte of the 64 at `p` that is an LF, the first byte's
// the lowest.
std::uint64_t LineFeedsOf(const char* p)
{
    std::uint64_t feeds = 0;
    for (int step = 0; step < 4; ++step) {
        lanes::Bytes block;
        std::memcpy(&block, p + 16 * step, sizeof block);
        feeds |= lanes::BitsOf(block == '\n') << (16 * step);
    }
    return feeds;
}

// Calls `line(begin, end)` for each line of `bytes`, `end` being where its
// LF stands or the end of the bytes. The line feeds of 64 bytes are found
// at once and then taken one by one: the passes that look at every line
// for its first word would otherwise spend more on finding its end.
template <class Line>
void ForEachLine(std::string_view bytes, Line&& line)
{
    static_assert(std::endian::native == std::endian::little, "the first byte is the low one");
    constexpr std::size_t kBlock = 64;
    std::size_t begin = 0;
    const auto lines = [&](std::size_t at, std::uint64_t feeds) {
        for (; feeds != 0; feeds &= feeds - 1) {
            const std::size_t end = at + static_cast<std::size_t>(std::countr_zero(feeds));
            line(begin, end);
            begin = end + 1;
        }
    };
    std::size_t at = 0;
    for (; at + kBlock <= bytes.size(); at += kBlock) lines(at, LineFeedsOf(bytes.data() + at));
    if (at < bytes.size()) {
        std::array<char, kBlock> last{};
        std::memcpy(last.data(), bytes.data() + at, bytes.size() - at);
        lines(at, LineFeedsOf(last.data()));
    }
    if (begin < bytes.size()) line(begin, bytes.size());
}

// How many bytes of `flags` have their top bit set, where no other bit is:
// without a processor's own count, which not every build may use, a call.
int32_t FlagCount(std::uint64_t flags)
{
    return static_cast<int32_t>(((flags >> 7) * 0x0101010101010101u) >> 56);
}

// The words of `line` counted one byte a step, `words` of them before it
// and a word running into it or not: a quote or an equals sign makes the
// rest of the line a word.
int32_t CountWordsBytewise(std::string_view line, int32_t words, bool inWord)
{
    for (const char c : line) {
        if (c == '"' || c == '=') return words + 1;
        const bool blank = IsBlank(c);
        if (!blank && !inWord) ++words;
        inWord = !blank;
    }
    return words;
}

// Eight bytes a step while no quote or equals sign is among them: a word
// begins at each byte that is no blank after one that is, or after the
// start of the line. The lines of points, circles and solids, whose kind
// hangs on their count of words, are long runs of numbers. The last step
// takes the last eight bytes, those counted already standing in for what
// ended before them: a blank, or a letter of the word that runs on.
int32_t CountWords(std::string_view line)
{
    constexpr std::size_t kStep = 8;
    if (line.size() < kStep) return CountWordsBytewise(line, 0, false);
    int32_t words = 0;
    bool inWord = false;
    for (std::size_t i = 0;; i += kStep) {
        const bool last = i + kStep >= line.size();
        std::uint64_t block;
        std::memcpy(&block, line.data() + (last ? line.size() - kStep : i), sizeof block);
        if (last) {
            const std::uint64_t fresh = ~std::uint64_t{0} << (8 * (i + kStep - line.size()));
            block =
                (block & fresh) | ((inWord ? 0x7878787878787878u : 0x2020202020202020u) & ~fresh);
        }
        if ((BytesEqual(block, '"') | BytesEqual(block, '=')) != 0)
            return CountWordsBytewise(line.substr(i), words, inWord);
        const std::uint64_t blanks = BytesEqual(block, ' ') | BytesEqual(block, '\t');
        const std::uint64_t blankBefore = blanks << 8 | (inWord ? 0 : 0x80);
        words += FlagCount(~blanks & blankBefore & 0x8080808080808080u);
        inWord = (blanks >> 63) == 0;
        if (last) return words;
    }
}

// A word of one kind is taken for it whatever the count, which spares
// counting the words of the long text lines.
jww::Kind KindOf(const EntityWord& entity, std::string_view line, bool dimensionMode)
{
    if (dimensionMode && entity.inDimensionMode != jww::kKindRemoved) return entity.inDimensionMode;
    if (entity.rangeCount == 1) return entity.ranges[0].kind;
    const int32_t words = CountWords(line);
    for (std::size_t i = 0; i < entity.rangeCount; ++i) {
        const EntityWord::Range& range = entity.ranges[i];
        if (words >= range.minWords && words <= range.maxWords) return range.kind;
    }
    return jww::kKindRemoved;
}

bool IsKeyword(std::string_view word, std::u16string_view keyword)
{
    return std::equal(word.begin(), word.end(), keyword.begin(), keyword.end(),
                      [](char c, char16_t k) { return static_cast<char16_t>(c) == k; });
}

constexpr bool IsNumberStart(char c)
{
    return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.';
}

// Counts the entity that `line` adds, from its first word; true when it adds
// one.
bool CountWordLine(std::string_view line, EntityEstimate& estimate)
{
    std::size_t start = 0;
    while (start < line.size() && IsBlank(line[start])) ++start;
    if (start == line.size()) return false;
    const char first = line[start];
    if (IsNumberStart(first)) {
        // In dimension mode, the dimension's line: it waits for its text.
        if (estimate.dimensionMode) return false;
        ++estimate.byKind[kKeywordlessKind];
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
    const std::uint8_t at = kEntityWordAt[jww::AsciiPair(word)];
    if (at == 0) return false;
    const jww::Kind kind = KindOf(kEntityWords[at - 1], line, estimate.dimensionMode);
    if (kind == jww::kKindRemoved) return false;
    ++estimate.byKind[kind];
    estimate.dimensionMode = false;
    return true;
}

// What the first two bytes of a line say of the entity that it adds out of
// dimension mode, for the lines of which they say it: nearly every line of
// a file, which then needs no search for its first word. A word of two
// letters of one kind adds it only when a blank or a quote ends the word
// there; every other word adds nothing, unless it begins a word that adds
// by its count of words or a keyword that changes dimension mode. A line
// that begins with a blank, and a pair that is not ASCII, which hides a
// number's first digit, leave it to the rest of the line as well.
struct LineStart {
    std::uint8_t kind = kRestDecides;  // jww::kKindRemoved: none
    bool wordOfTwo = false;            // the kind is only that of a word of the two
    static constexpr std::uint8_t kRestDecides = jww::kKindCodes;
    static constexpr std::uint8_t kByCount = jww::kKindCodes + 1;  // of the word's words
};

constexpr LineStart StartOf(std::size_t pair)
{
    const auto first = static_cast<char>(pair / jww::kAscii);
    if (pair == 0 || IsBlank(first)) return {};
    if (IsNumberStart(first)) return {static_cast<std::uint8_t>(kKeywordlessKind), false};
    for (const std::u16string_view mode : {keyword::kDimension, keyword::kPolyline, keyword::kEnd})
        if (first == mode[0] && (mode.size() == 1 || pair % jww::kAscii == mode[1])) return {};
    return {jww::kKindRemoved, false};
}

// Filled one by one: GCC 12 may lose the members' defaults in a constant
// array that a loop then writes to.
constexpr auto kLineStarts = [] {
    std::array<LineStart, jww::kAscii * jww::kAscii> starts;
    for (std::size_t pair = 0; pair < starts.size(); ++pair) starts[pair] = StartOf(pair);
    for (const EntityWord& entity : kEntityWords)
        starts[jww::AsciiPair(entity.word)] = {
            entity.rangeCount == 1 ? static_cast<std::uint8_t>(entity.ranges[0].kind)
                                   : LineStart::kByCount,
            true};
    return starts;
}();

// Counts the entity that `line` adds; true when it adds one.
bool CountLine(std::string_view line, EntityEstimate& estimate)
{
    const std::size_t pair = jww::AsciiPair(line.substr(0, 2));
    const LineStart start = kLineStarts[pair];
    if (estimate.dimensionMode || start.kind == LineStart::kRestDecides)
        return CountWordLine(line, estimate);
    const bool wordEnds = line.size() == 2 || (line.size() > 2 && EndsWord(line[2]));
    jww::Kind kind = jww::kKindRemoved;
    if (!start.wordOfTwo || wordEnds)
        kind = start.kind == LineStart::kByCount
                   ? KindOf(kEntityWords[kEntityWordAt[pair] - 1], line, false)
                   : static_cast<jww::Kind>(start.kind);
    // Without a branch, which the mix of kinds in a file would mispredict:
    // the count of removed entities, which is never asked, takes the zeros.
    const bool adds = kind != jww::kKindRemoved;
    estimate.byKind[kind] += adds;
    return adds;
}

// The text of a file after its mark (which would hide the first line's
// word), or a part of it that begins in dimension mode or not.
EntityEstimate EstimateEntities(std::string_view bytes, bool dimensionMode = false)
{
    EntityEstimate estimate;
    estimate.dimensionMode = dimensionMode;
    ForEachLine(bytes, [&](std::size_t begin, std::size_t end) {
        std::string_view line = bytes.substr(begin, end - begin);
        // Without its CR, which would end the last word as a word of its own.
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (CountLine(line, estimate)) ++estimate.entities;
    });
    return estimate;
}

// Room beyond the file's own records, for a point marker and its entry in
// the order list per point, which a tool that turns points into markers
// adds: the arrays need not be copied then, and room that is never used
// costs address space alone.
std::size_t RoomForMarkers(const EntityEstimate& estimate)
{
    return estimate.byKind[jww::kKindPoint];
}

// Every array that the file adds to reserved once, so that none is copied
// while it grows: on a large file the copies, each into fresh memory, cost
// more than the reading itself, and each leaves a hole behind.
void ReserveForEntities(TJGdata& jg, const EntityEstimate& estimate)
{
    jg.EntNo.reserve(jg.EntNo.size() + estimate.entities + RoomForMarkers(estimate));
    jww::VisitEveryKind(jg, [&](const int32_t&, auto& array, auto kind) {
        const std::size_t markers = kind == jww::kKindMark ? RoomForMarkers(estimate) : 0;
        array.reserve(array.size() + estimate.byKind[kind] + markers);
    });
}

}  // namespace

// ---- Line forms ----------------------------------------------------------------

namespace {

// The array of kind `kind` in `jg`, of the type of `like`.
template <class Store, class Array>
auto& KindArray(Store& jg, int32_t kind, const Array&)
{
    using Found = std::conditional_t<std::is_const_v<Store>, const Array, Array>;
    Found* found = nullptr;
    jww::VisitKind(jg, kind, [&](const int32_t&, auto& array, auto) {
        if constexpr (std::is_same_v<std::remove_cvref_t<decltype(array)>, Array>) found = &array;
    });
    return *found;
}

int32_t& KindCount(TJGdata& jg, int32_t kind)
{
    int32_t* found = nullptr;
    jww::VisitKind(jg, kind, [&](int32_t& count, auto&, auto) { found = &count; });
    return *found;
}

// Where the records of one part of a file read by two threads go: each
// kind into a window of the store's array, which holds the part's estimate
// of records from `from` on, and past the window's end into the array of
// `spill`. The first part's window ends where the second part's begins.
// Each thread reaches its windows through pointers of its own: the store's
// arrays lie beside the counts that the other thread raises at every
// record, and reading them there would pull that memory to and fro between
// the processors' caches.
struct PartPlace {
    std::array<void*, jww::kKindCodes> window{};
    TJGdata* spill = nullptr;
    std::array<std::size_t, jww::kKindCodes> from{};
    std::array<std::size_t, jww::kKindCodes> room{};
    std::array<int32_t, jww::kKindCodes>
        firstCount{};  // the reading store's count where the part begins
};

// kStateOnly changes only the reader's state and the settings, as the line
// would, and adds no entity: where a second thread begins to read a later
// part of the file.
enum class ReadMode { kWhole, kStateOnly };

// The scratch storage of a reader, kept from line to line: the tokens of a
// line of ASCII, read as its bytes, and of any other line, decoded.
struct ReadRoom {
    ByteTokenList bytes;
    TokenList units;
    std::u16string decoded;
};

}  // namespace

// A line read as its bytes (Char is char) or as UTF-16 text (char16_t).
template <class Char>
class TJGdata::LineReader {
public:
    using Mode = ReadMode;
    using View = std::basic_string_view<Char>;
    using Tokens = BasicTokenList<Char>;
    // Applies the line at the start of `text`, which ends before its first CR
    // or LF, and returns its length; `tokens` is scratch storage kept from
    // line to line.
    static std::size_t ParseLine(TJGdata& jg, View text, Tokens& tokens, Mode mode,
                                 const PartPlace* place);
    // Applies every line of a slice of whole lines.
    static void ParseSlice(TJGdata& jg, View slice, Tokens& tokens, Mode mode,
                           const PartPlace* place);
    // Applies every line of `text`, a file in UTF-8 or the ANSI code page
    // after its mark, from `begin`, a line's start, on: a line of ASCII as
    // its own bytes, where the encoding keeps ASCII as it is, and any other
    // decoded, its losses counted from the start of `text`. Of the byte
    // reader.
    static void ParseText(TJGdata& jg, std::string_view text, bool utf8, std::size_t begin,
                          Mode mode, const PartPlace* place, ReadRoom& room);

private:
    LineReader(TJGdata& jg, const Tokens& tokens, Mode mode, const PartPlace* place)
        : jg_(jg), t_(tokens), n_(tokens.size()), mode_(mode), place_(place)
    {
    }

    // A new record of kind `yn`, in the store's `array` or where the part's
    // place says.
    template <class Record>
    Record& Append(int32_t yn, int32_t& count, std::vector<Record>& array);

    // Applies the first line form that fits token 0 and the token count.
    void Apply();

    using Read = void (LineReader::*)(int32_t arg);
    // The function of each jww::LineRead, in its order.
    static const Read kReads[];

    // Token values; what does not read as a number is 0, and so is a real
    // beyond the double range, so that one bad value does not end the load.
    int32_t Int(int32_t k) const { return TextToInt(t_[k]); }
    double Real(int32_t k) const { return RealOf(t_[k]); }
    static double RealOf(View text);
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
        jg_.FillText(text, code, Real(1), Real(2), Real(3), Real(4), Widened(t_[5]));
    }
    void FillSegment(TJwwEntLine& line, int32_t crvNo);
    void AppendSolid(const SolidCorners& corners);
    template <class Record>
    Record& AppendCircularSolid(int32_t kind, int32_t& count, std::vector<Record>& array);
    // After an entity: the one-shot attributes are spent and both modes end.
    void EntityDone();

    TJGdata& jg_;
    const Tokens& t_;
    const int32_t n_;
    const Mode mode_;
    const PartPlace* place_;  // nullptr: the whole file, into the store's arrays
    View rest_;               // token 0 after the matched keyword
};

template <class Char>
const typename TJGdata::LineReader<Char>::Read TJGdata::LineReader<Char>::kReads[] = {
    &LineReader::ZumenFileName, &LineReader::AxisAngle,
    &LineReader::GroupScales,   &LineReader::DrawingSize,
    &LineReader::TextSizeReals, &LineReader::TextSizeColours,
    &LineReader::DrawingScale,  &LineReader::Area,
    &LineReader::RgbTable,      &LineReader::GroupName,
    &LineReader::LayerName,     &LineReader::IndexedPoint,
    &LineReader::LayerGroup,    &LineReader::Layer,
    &LineReader::PenColour,     &LineReader::LineType,
    &LineReader::LineWidth,     &LineReader::Font,
    &LineReader::TextSize,      &LineReader::TextCc,
    &LineReader::AttributeBit,  &LineReader::PointColour,
    &LineReader::PolylineStart, &LineReader::DimensionStart,
    &LineReader::ModesEnd,      &LineReader::IndexedPointTie,
    &LineReader::Circle,        &LineReader::Arc,
    &LineReader::Text,          &LineReader::Point,
    &LineReader::Mark,          &LineReader::Block,
    &LineReader::Solid,         &LineReader::SolidC,
    &LineReader::SolidE,        &LineReader::SolidO,
    &LineReader::SolidG,        &LineReader::Segment,
};
template <class Char>
void TJGdata::LineReader<Char>::Apply()
{
    static_assert(std::size(kReads) == jww::kLineReads, "a reader for every jww::LineRead");
    const jww::LineForm* form = jww::FormOf(t_);
    if (!form) return;
    rest_ = t_[0].substr(form->keyword.size());
    if (mode_ == Mode::kStateOnly && IsEntityWord(*form))
        EntityDone();
    else
        (this->*kReads[static_cast<std::size_t>(form->read)])(form->arg);
}

template <class Char>
template <class Record>
Record& TJGdata::LineReader<Char>::Append(int32_t yn, int32_t& count, std::vector<Record>& array)
{
    if (place_ == nullptr) return jg_.AppendEntity(yn, count, array);
    const auto kind = static_cast<std::size_t>(yn);
    const auto inPart = static_cast<std::size_t>(count - place_->firstCount[kind]);
    jg_.AddEntNo(yn, count++);
    Record& record =
        inPart < place_->room[kind]
            ? static_cast<Record*>(place_->window[kind])[inPart]
            : GrowByOne(KindCount(*place_->spill, yn), KindArray(*place_->spill, yn, array));
    jg_.GetWorkAttr(record.att);
    return record;
}

template <class Char>
void TJGdata::LineReader<Char>::Reals(int32_t first, std::initializer_list<double*> targets) const
{
    for (double* target : targets) *target = Real(first++);
}

template <class Char>
double TJGdata::LineReader<Char>::RealOf(View text)
{
    try {
        return TextToReal(text);
    } catch (const RealOverflow&) {
        return 0;
    }
}

// The rest of token 0 and every later token, joined by single blanks: names
// keep their words even when the host did not quote them.
template <class Char>
std::u16string TJGdata::LineReader<Char>::GluedName() const
{
    std::u16string name = Widened(rest_);
    for (int32_t k = 1; k < n_; ++k) {
        name += u' ';
        name += Widened(t_[k]);
    }
    return name;
}

// ---- Header lines ----------------------------------------------------------------

template <class Char>
void TJGdata::LineReader<Char>::ZumenFileName(int32_t)
{
    jg_.ZumenFile = Widened(rest_);
}

template <class Char>
void TJGdata::LineReader<Char>::AxisAngle(int32_t)
{
    jg_.Jikukaku = Real(1);
}

template <class Char>
void TJGdata::LineReader<Char>::GroupScales(int32_t)
{
    for (int32_t j = 0; j < 16; ++j) jg_.LGrpScale[static_cast<std::size_t>(j)] = Real(j + 1);
}

template <class Char>
void TJGdata::LineReader<Char>::DrawingSize(int32_t)
{
    Reals(1, {&jg_.ZumenXsize, &jg_.ZumenYsize});
}

template <class Char>
void TJGdata::LineReader<Char>::TextSizeReals(int32_t field)
{
    static constexpr double TJwwMojisyu::*kFields[] = {&TJwwMojisyu::w, &TJwwMojisyu::h,
                                                       &TJwwMojisyu::d};
    for (int32_t k = 1; k <= 10; ++k)
        jg_.Mojisyu[static_cast<std::size_t>(k) - 1].*kFields[field] = Real(k);
}

template <class Char>
void TJGdata::LineReader<Char>::TextSizeColours(int32_t)
{
    for (int32_t k = 1; k <= 10; ++k) jg_.Mojisyu[static_cast<std::size_t>(k) - 1].col = Int(k);
}

template <class Char>
void TJGdata::LineReader<Char>::DrawingScale(int32_t)
{
    jg_.Zusun = true;
}

template <class Char>
void TJGdata::LineReader<Char>::Area(int32_t)
{
    Reals(1, {&jg_.AreaX1, &jg_.AreaY1, &jg_.AreaX2, &jg_.AreaY2});
}

// Values beyond the table are ignored.
template <class Char>
void TJGdata::LineReader<Char>::RgbTable(int32_t)
{
    const std::size_t values = std::min(static_cast<std::size_t>(n_) - 1, kRgbValues);
    for (std::size_t j = 0; j < values; ++j) jg_.RGB[j] = Int(static_cast<int32_t>(j) + 1);
}

// The append interface may have selected a group or layer outside the
// tables; such a name has nowhere to go and is ignored.
template <class Char>
void TJGdata::LineReader<Char>::GroupName(int32_t)
{
    if (IsLayerNumber(jg_.w_LGrp)) jg_.LGrpName[static_cast<std::size_t>(jg_.w_LGrp)] = GluedName();
}

template <class Char>
void TJGdata::LineReader<Char>::LayerName(int32_t)
{
    if (IsLayerNumber(jg_.w_LGrp) && IsLayerNumber(jg_.w_Lay))
        jg_.LayName[LayerIndex(jg_.w_LGrp, jg_.w_Lay)] = GluedName();
}

template <class Char>
void TJGdata::LineReader<Char>::IndexedPoint(int32_t)
{
    std::size_t numberEnd = rest_.size();
    int32_t status = 0;
    for (std::size_t s = 0; s < keyword::kIndexedPointSuffixes.size(); ++s) {
        const std::size_t at = FindWord(rest_, keyword::kIndexedPointSuffixes[s]);
        if (at == std::u16string_view::npos) continue;
        numberEnd = at;
        status = static_cast<int32_t>(s) + 1;
    }
    const int32_t k = TextToInt(rest_.substr(0, numberEnd));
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

template <class Char>
void TJGdata::LineReader<Char>::LayerGroup(int32_t)
{
    const int32_t v = HexDigit(rest_, 0);
    jg_.w_LGrp = v;
    if (n_ >= 2) jg_.LGrpStat[static_cast<std::size_t>(v)] = Int(1);
    TakeFirst(jg_.w_FlgLGrp, jg_.CurLGrp, v);
    jg_.w_CrvFl = false;
}

template <class Char>
void TJGdata::LineReader<Char>::Layer(int32_t)
{
    const int32_t v = HexDigit(rest_, 0);
    jg_.w_Lay = v;
    if (n_ >= 2 && IsLayerNumber(jg_.w_LGrp)) jg_.LayStat[LayerIndex(jg_.w_LGrp, v)] = Int(1);
    TakeFirst(jg_.w_FlgLay, jg_.CurLay, v);
    jg_.w_CrvFl = false;
}

template <class Char>
void TJGdata::LineReader<Char>::PenColour(int32_t)
{
    const int32_t v = TextToInt(rest_);
    jg_.w_Col = v;
    if (v == kSolidPenColour && n_ >= 2) jg_.w_SlCol = Int(1);
    TakeFirst(jg_.w_FlgCol, jg_.CurCol, v);
    jg_.w_CrvFl = false;
}

template <class Char>
void TJGdata::LineReader<Char>::LineType(int32_t)
{
    const int32_t v = TextToInt(rest_);
    jg_.w_Ltp = v;
    TakeFirst(jg_.w_FlgLtp, jg_.CurLtp, v);
    jg_.w_CrvFl = false;
}

template <class Char>
void TJGdata::LineReader<Char>::LineWidth(int32_t)
{
    const int32_t v = TextToInt(rest_);
    jg_.w_Wid = v;
    jg_.WidF = true;
    TakeFirst(jg_.w_FlgWid, jg_.CurWid, v);
    jg_.w_CrvFl = false;
}

template <class Char>
void TJGdata::LineReader<Char>::Font(int32_t)
{
    jg_.w_Font = Widened(rest_);
    if (jg_.CurFont.empty()) jg_.CurFont = jg_.w_Font;
    jg_.w_CrvFl = false;
}

// Only the free size (kind 0) carries its own width, height, d value and
// colour; a free-size line without all four keeps the previous ones.
template <class Char>
void TJGdata::LineReader<Char>::TextSize(int32_t)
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

template <class Char>
void TJGdata::LineReader<Char>::TextCc(int32_t)
{
    const int32_t v = TextToInt(rest_.substr(0, 1));
    jg_.w_Mbs = (v >= 0 && v <= 8) ? v : 0;
    jg_.w_CrvFl = false;
}

template <class Char>
void TJGdata::LineReader<Char>::AttributeBit(int32_t bit)
{
    jg_.w_Attr |= bit;
}

template <class Char>
void TJGdata::LineReader<Char>::PointColour(int32_t)
{
    jg_.w_PtCol = TextToInt(rest_);
    jg_.w_CrvFl = false;
}

template <class Char>
void TJGdata::LineReader<Char>::PolylineStart(int32_t)
{
    ++jg_.w_CrvNo;
    jg_.w_CrvFl = true;
    jg_.w_DimFl = false;
}

template <class Char>
void TJGdata::LineReader<Char>::DimensionStart(int32_t)
{
    jg_.w_DimFl = true;
    jg_.w_CrvFl = false;
}

template <class Char>
void TJGdata::LineReader<Char>::ModesEnd(int32_t)
{
    jg_.w_CrvFl = false;
    jg_.w_DimFl = false;
}

// The number may be followed by a status suffix, which says nothing more
// about the tie and is skipped.
template <class Char>
void TJGdata::LineReader<Char>::IndexedPointTie(int32_t)
{
    std::size_t numberEnd = rest_.size();
    for (const std::u16string_view suffix : std::span(keyword::kIndexedPointSuffixes).subspan(1)) {
        const std::size_t at = FindWord(rest_, suffix);
        if (at != std::u16string_view::npos) numberEnd = at;
    }
    jg_.w_IPNo = TextToInt(rest_.substr(0, numberEnd));
}

// ---- Entity lines ----------------------------------------------------------------

template <class Char>
void TJGdata::LineReader<Char>::EntityDone()
{
    jg_.w_Attr = 0;
    jg_.w_IPNo = 0;
    jg_.w_CrvFl = false;
    jg_.w_DimFl = false;
}

template <class Char>
void TJGdata::LineReader<Char>::Circle(int32_t)
{
    TJwwEntCircle& circle = Append(jww::kKindCircle, jg_.EntCircN, jg_.EntCirc);
    Reals(1, {&circle.cx, &circle.cy, &circle.cr});
    EntityDone();
}

template <class Char>
void TJGdata::LineReader<Char>::Arc(int32_t)
{
    TJwwEntArc& arc = Append(jww::kKindArc, jg_.EntArcN, jg_.EntArc);
    Reals(1, {&arc.cx, &arc.cy, &arc.cr, &arc.sa, &arc.ea, &arc.he, &arc.ka});
    EntityDone();
}

// In dimension mode a "cs" line is the dimension's text, joined to the
// dimension line read before it.
template <class Char>
void TJGdata::LineReader<Char>::Text(int32_t code)
{
    if (code == kDimensionTextCode && jg_.w_DimFl) {
        TJwwEntDim& dim = Append(jww::kKindDim, jg_.EntDimN, jg_.EntDim);
        dim.lin = jg_.EntSunLine;
        dim.lin.CrvNo = 0;
        dim.txt.att = dim.att;
        FillText(dim.txt, code);
    } else {
        FillText(Append(jww::kKindText, jg_.EntTextN, jg_.EntText), code);
    }
    EntityDone();
}

template <class Char>
void TJGdata::LineReader<Char>::Point(int32_t)
{
    TJwwEntPnt& point = Append(jww::kKindPoint, jg_.EntPntN, jg_.EntPnt);
    point.att.Col = jg_.w_PtCol;
    Reals(1, {&point.px, &point.py});
    EntityDone();
}

template <class Char>
void TJGdata::LineReader<Char>::Mark(int32_t)
{
    TJwwEntMark& mark = Append(jww::kKindMark, jg_.EntMarkN, jg_.EntMark);
    mark.att.Col = jg_.w_PtCol;
    Reals(1, {&mark.px, &mark.py, &mark.bai, &mark.ang});
    mark.cod = Int(5);
    EntityDone();
}

template <class Char>
void TJGdata::LineReader<Char>::Block(int32_t)
{
    TJwwEntBlk& block = Append(jww::kKindBlock, jg_.EntBlkN, jg_.EntBlk);
    Reals(1, {&block.px, &block.py});
    block.nam = Widened(t_[3]);
    EntityDone();
}

template <class Char>
void TJGdata::LineReader<Char>::Solid(int32_t)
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

template <class Char>
void TJGdata::LineReader<Char>::AppendSolid(const SolidCorners& c)
{
    const auto& p = c.at;
    if (c.count == 2) {
        TJwwEntSld2& s = Append(jww::kKindSolid2, jg_.EntSld2N, jg_.EntSld2);
        s.Color = jg_.w_SlCol;
        s.x1 = p[0].x, s.y1 = p[0].y, s.x2 = p[1].x, s.y2 = p[1].y;
    } else if (c.count == 3) {
        TJwwEntSld3& s = Append(jww::kKindSolid3, jg_.EntSld3N, jg_.EntSld3);
        s.Color = jg_.w_SlCol;
        s.x1 = p[0].x, s.y1 = p[0].y, s.x2 = p[1].x, s.y2 = p[1].y;
        s.x3 = p[2].x, s.y3 = p[2].y;
    } else {
        TJwwEntSld4& s = Append(jww::kKindSolid4, jg_.EntSld4N, jg_.EntSld4);
        s.Color = jg_.w_SlCol;
        s.x1 = p[0].x, s.y1 = p[0].y, s.x2 = p[1].x, s.y2 = p[1].y;
        s.x3 = p[2].x, s.y3 = p[2].y, s.x4 = p[3].x, s.y4 = p[3].y;
    }
}

template <class Char>
template <class Record>
Record& TJGdata::LineReader<Char>::AppendCircularSolid(int32_t kind, int32_t& count,
                                                       std::vector<Record>& array)
{
    Record& solid = Append(kind, count, array);
    solid.Color = jg_.w_SlCol;
    Reals(1, {&solid.cx, &solid.cy, &solid.cr, &solid.he, &solid.ka, &solid.sa, &solid.da});
    return solid;
}

template <class Char>
void TJGdata::LineReader<Char>::SolidC(int32_t)
{
    AppendCircularSolid(jww::kKindSolidC, jg_.EntSldCN, jg_.EntSldC).fl = Int(8);
    EntityDone();
}

template <class Char>
void TJGdata::LineReader<Char>::SolidE(int32_t)
{
    AppendCircularSolid(jww::kKindSolidE, jg_.EntSldEN, jg_.EntSldE).fl = Int(8);
    EntityDone();
}

template <class Char>
void TJGdata::LineReader<Char>::SolidO(int32_t)
{
    AppendCircularSolid(jww::kKindSolidO, jg_.EntSldON, jg_.EntSldO).ri = Real(8);
    EntityDone();
}

template <class Char>
void TJGdata::LineReader<Char>::SolidG(int32_t)
{
    AppendCircularSolid(jww::kKindSolidG, jg_.EntSldGN, jg_.EntSldG).ri = Real(8);
    EntityDone();
}

// Any line of four tokens is a segment, its keyword (if any) read as 0. In
// dimension mode it is the dimension's line and waits for its text; in
// polyline mode it joins the open polyline. Neither mode ends here.
template <class Char>
void TJGdata::LineReader<Char>::Segment(int32_t)
{
    if (jg_.w_DimFl) {
        jg_.GetWorkAttr(jg_.EntSunLine.att);
        FillSegment(jg_.EntSunLine, 0);
    } else if (mode_ == Mode::kWhole) {
        FillSegment(Append(jww::kKindLine, jg_.EntLineN, jg_.EntLine),
                    jg_.w_CrvFl ? jg_.w_CrvNo : 0);
    }
    jg_.w_Attr = 0;
    jg_.w_IPNo = 0;
}

template <class Char>
void TJGdata::LineReader<Char>::FillSegment(TJwwEntLine& line, int32_t crvNo)
{
    line.CrvNo = crvNo;
    Reals(0, {&line.x1, &line.y1, &line.x2, &line.y2});
}

// ---- Loading ---------------------------------------------------------------------

template <class Char>
std::size_t TJGdata::LineReader<Char>::ParseLine(TJGdata& jg, View text, Tokens& tokens, Mode mode,
                                                 const PartPlace* place)
{
    const std::size_t length = tokens.Split(text);
    if (tokens.size() > 0) LineReader(jg, tokens, mode, place).Apply();
    return length;
}

template <class Char>
void TJGdata::LineReader<Char>::ParseSlice(TJGdata& jg, View slice, Tokens& tokens, Mode mode,
                                           const PartPlace* place)
{
    for (std::size_t at = 0; at < slice.size();)
        at = platform::NextLineStart(slice,
                                     at + ParseLine(jg, slice.substr(at), tokens, mode, place));
}

template <class Char>
void TJGdata::LineReader<Char>::ParseText(TJGdata& jg, std::string_view text, bool utf8,
                                          std::size_t begin, Mode mode, const PartPlace* place,
                                          ReadRoom& room)
{
    static_assert(std::is_same_v<Char, char>, "of the byte reader");
    if (!utf8 && !platform::AnsiCodePageKeepsAscii()) {
        platform::DecodeTextPart(text, utf8, begin, [&](std::u16string_view slice) {
            LineReader<char16_t>::ParseSlice(jg, slice, room.units, mode, place);
        });
        return;
    }
    for (std::size_t at = begin; at < text.size();) {
        const std::size_t end = at + room.bytes.Split(text.substr(at));
        if (IsAscii(text.substr(at, end - at))) {
            if (room.bytes.size() > 0) LineReader<char>(jg, room.bytes, mode, place).Apply();
        } else {
            const std::size_t next = platform::NextLineStart(text, end);
            LineReader<char16_t>::ParseSlice(
                jg, platform::DecodeTextLines(text, utf8, at, next, room.decoded), room.units, mode,
                place);
        }
        at = platform::NextLineStart(text, end);
    }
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

// A large file in two parts, each read by a thread of its own. This thread
// reads the first part into the store. The second thread reads the first
// part's lines for the state that they leave behind alone, which is the
// reader's state where the second part begins, and then reads the second
// part into a store of its own. Its records follow the first part's and its
// state is the store's after the whole file: the store is what one thread
// would have read.
class TJGdata::SplitReader {
public:
    using Mode = ReadMode;

    // False, with nothing read, when the file does not split or the store
    // holds records beyond its counts: then one thread reads it.
    static bool Read(TJGdata& jg, std::string_view text, bool utf8)
    {
        const std::size_t cut = Cut(text);
        if (cut == 0 || !CountsAreLengths(jg)) return false;
        TJGdata later, earlySpill, laterSpill;
        later.CopyStateFrom(jg);
        EntityEstimate first, second;
        PartPlace early, late;
        // Each thread estimates its own part. The first makes room for both
        // parts while the second passes through the first part, which takes
        // longer; each reads its part once the room is made.
        Signal secondKnown, roomMade;
        platform::TextLosses laterLosses;
        const bool together = jww::RunTogether(
            [&] {
                FailingOthers({&roomMade}, [&] {
                    first = EstimateEntities(text.substr(0, cut));
                    secondKnown.Await();
                    early = FirstPlace(jg, first, earlySpill);
                    late = SecondPlace(early, second, laterSpill);
                    const std::size_t markers = RoomForMarkers(first) + RoomForMarkers(second);
                    jg.EntNo.reserve(jg.EntNo.size() + first.entities + second.entities + markers);
                    jg.EntMark.reserve(late.from[jww::kKindMark] + late.room[jww::kKindMark] +
                                       markers);
                    MakeRoom(jg, early, late);
                    roomMade.Give();
                });
                TakeWindows(jg, early);
                ReadPart(jg, text.substr(0, cut), utf8, 0, Mode::kWhole, &early);
            },
            [&] {
                FailingOthers({&secondKnown}, [&] {
                    // Dimension mode at the cut is not known yet: an estimate
                    // that misses by a line costs a spill, not the answer.
                    second = EstimateEntities(text.substr(cut));
                    secondKnown.Give();
                });
                later.EntNo.reserve(second.entities);
                // The first part's losses are the other thread's to count.
                ReadState(later, text.substr(0, cut), utf8);
                roomMade.Await();
                TakeWindows(jg, late);
                const platform::TextLossTally tally;
                ReadPart(later, text, utf8, cut, Mode::kWhole, &late);
                laterLosses = tally.losses();
            });
        if (!together) return false;
        Join(jg, early, earlySpill, later, late, laterSpill);
        platform::TallyLater(laterLosses);
        return true;
    }

private:
    // One thread's word to the other that a step is done, or that it failed
    // and the other is not to wait for it.
    class Signal {
    public:
        void Give()
        {
            promise_.set_value();
            given_ = true;
        }
        void Fail(const std::exception_ptr& failure)
        {
            if (!given_) promise_.set_exception(failure);
        }
        void Await() { future_.get(); }

    private:
        std::promise<void> promise_;
        std::future<void> future_ = promise_.get_future();
        bool given_ = false;
    };

    // Runs `steps`; when they throw, `signals` fail with the same exception,
    // so that the other thread does not wait for them.
    template <class Steps>
    static void FailingOthers(std::initializer_list<Signal*> signals, Steps steps)
    {
        try {
            steps();
        } catch (...) {
            for (Signal* signal : signals) signal->Fail(std::current_exception());
            throw;
        }
    }

    // The first part's windows begin after the records that the store holds.
    static PartPlace FirstPlace(TJGdata& jg, const EntityEstimate& first, TJGdata& spill)
    {
        PartPlace place{{}, &spill, {}, {}, {}};
        jww::VisitEveryKind(jg, [&](int32_t count, const auto& array, auto kind) {
            place.from[kind] = array.size();
            place.room[kind] = first.byKind[kind];
            place.firstCount[kind] = count;
        });
        return place;
    }

    // The second part's windows begin where the first part's end.
    static PartPlace SecondPlace(const PartPlace& early, const EntityEstimate& second,
                                 TJGdata& spill)
    {
        PartPlace late = early;
        late.spill = &spill;
        late.firstCount = {};
        for (std::size_t kind = 0; kind < jww::kKindCodes; ++kind) {
            late.from[kind] += early.room[kind];
            late.room[kind] = second.byKind[kind];
        }
        return late;
    }

    static void ReadPart(TJGdata& jg, std::string_view text, bool utf8, std::size_t begin,
                         Mode mode, const PartPlace* place)
    {
        ReadRoom room;
        LineReader<char>::ParseText(jg, text, utf8, begin, mode, place, room);
    }

    // Brings `jg` to the state in which the reader leaves `text`. While no
    // mode and no one-shot attribute is in force, a line that can only add
    // an entity or do nothing leaves that so, and is passed over unread: the
    // lines of entities, nearly all of a file, cost a look at their first
    // word. The other lines are read in the state-only mode.
    static void ReadState(TJGdata& jg, std::string_view text, bool utf8)
    {
        ReadRoom room;
        ForEachLine(text, [&](std::size_t begin, std::size_t lineFeed) {
            const std::size_t end = std::min(lineFeed + 1, text.size());
            if (Quiet(jg) && LeavesQuiet(text.substr(begin, end - begin), jg.w_CrvFl)) return;
            LineReader<char>::ParseText(jg, text.substr(0, end), utf8, begin, Mode::kStateOnly,
                                        nullptr, room);
        });
    }

    // No mode that a line depends on and no one-shot attribute in force.
    // Polyline mode is not among them: no line reads it here.
    static bool Quiet(const TJGdata& jg) { return !jg.w_DimFl && jg.w_Attr == 0 && jg.w_IPNo == 0; }

    // Whether `line`, one line up to its LF, leaves the reader quiet and
    // its modes as they were, whatever form it turns out to have: its first
    // word begins no keyword, so that it can only be a segment; or, out of
    // polyline mode, only forms that add an entity, which end polyline mode
    // and no other. The tokenizer drops a control character from a word, so
    // the word's first two characters are its first two bytes only where
    // neither is one; and a lone CR ends a line of its own.
    static bool LeavesQuiet(std::string_view line, bool inPolyline)
    {
        if (line.ends_with('\n')) line.remove_suffix(1);
        if (line.ends_with('\r')) line.remove_suffix(1);
        const std::size_t first = line.find_first_not_of(" \t");
        if (first == std::string_view::npos) return !HoldsByte(line, '\r');
        const std::string_view word = line.substr(first);
        if (HoldsByte(word, '\r')) return false;
        const auto endsWord = [](char c) { return c == ' ' || c == '\t' || c == '"' || c == '='; };
        const auto isControl = [](char c) { return static_cast<unsigned char>(c) < 0x20; };
        if (endsWord(word[0]) || isControl(word[0])) return false;
        const bool single = word.size() == 1 || endsWord(word[1]);
        if (!single && isControl(word[1])) return false;
        const jww::PairForms forms =
            jww::FormsOfPair(jww::AsciiPair(word.substr(0, single ? 1 : 2)));
        return forms == jww::PairForms::kSegmentOnly ||
               (forms == jww::PairForms::kEntities && !inPolyline);
    }

    // Where the second part begins: at the start of the line after the
    // tuned share of the file; 0 when no line begins there.
    static std::size_t Cut(std::string_view text)
    {
        const auto near = static_cast<std::size_t>(static_cast<double>(text.size()) *
                                                   std::clamp(jww::Tuning().readCut, 0.0, 1.0));
        const std::size_t lineEnd = text.find('\n', std::min(near, text.size()));
        if (lineEnd == std::string_view::npos || lineEnd + 1 == text.size()) return 0;
        return lineEnd + 1;
    }

    // Whether every array holds just as many records as its count says, so
    // that the parts' records can follow them.
    static bool CountsAreLengths(const TJGdata& jg)
    {
        bool fits = jg.EntN >= 0 && jg.EntNo.size() == static_cast<std::size_t>(jg.EntN);
        jww::VisitEveryKind(jg, [&](int32_t count, const auto& array, auto) {
            fits = fits && count >= 0 && array.size() == static_cast<std::size_t>(count);
        });
        return fits;
    }

    // Where the windows of `place` begin, once every array has its room.
    static void TakeWindows(TJGdata& jg, PartPlace& place)
    {
        jww::VisitEveryKind(jg, [&](int32_t, auto& array, auto kind) {
            place.window[kind] = array.data() + place.from[kind];
        });
    }

    // Makes every array long enough for both parts' windows, so that each
    // thread fills windows of its own and no array moves. What a window
    // leaves unfilled, where the estimate was too high, is closed when the
    // parts join.
    static void MakeRoom(TJGdata& jg, const PartPlace& early, const PartPlace& late)
    {
        jww::VisitEveryKind(jg, [&](int32_t, auto& array, auto kind) {
            array.resize(early.from[kind] + early.room[kind] + late.room[kind]);
        });
    }

    // Closes the gap between the parts' records and puts what went past a
    // window after the window's records, kind by kind; then follows the
    // first part's order list with the second's, its numbers raised by the
    // first part's counts; then takes the state after the whole file.
    static void Join(TJGdata& jg, const PartPlace& early, TJGdata& earlySpill, TJGdata& later,
                     const PartPlace& late, TJGdata& laterSpill)
    {
        std::array<int32_t, jww::kKindCodes> before{};
        jww::VisitEveryKind(jg, [&](int32_t& count, auto& array, auto kind) {
            const std::size_t k = kind;
            const auto firstInPart = static_cast<std::size_t>(count - early.firstCount[k]);
            const auto secondInPart = static_cast<std::size_t>(KindCount(later, kind));
            const std::size_t firstKept = std::min(firstInPart, early.room[k]);
            const std::size_t secondKept = std::min(secondInPart, late.room[k]);
            const auto at = [&array](std::size_t i) {
                return array.begin() + static_cast<std::ptrdiff_t>(i);
            };
            // Only across a gap: a string moved onto itself may lose its text.
            if (firstKept < early.room[k])
                std::move(at(late.from[k]), at(late.from[k] + secondKept),
                          at(early.from[k] + firstKept));
            array.resize(early.from[k] + firstKept + secondKept);
            auto& firstSpill = KindArray(earlySpill, kind, array);
            array.insert(at(early.from[k] + firstKept), std::make_move_iterator(firstSpill.begin()),
                         std::make_move_iterator(firstSpill.end()));
            auto& secondSpill = KindArray(laterSpill, kind, array);
            array.insert(array.end(), std::make_move_iterator(secondSpill.begin()),
                         std::make_move_iterator(secondSpill.end()));
            before[k] = count;
            count += static_cast<int32_t>(secondInPart);
        });
        for (const TJwwEntNo& entry : later.EntNo)
            jg.EntNo.push_back({entry.yn, entry.no + before[static_cast<std::size_t>(entry.yn)]});
        jg.EntN = static_cast<int32_t>(jg.EntNo.size());
        jg.CopyStateFrom(later);
    }
};

void TJGdata::OpenTempText(std::string_view bytes)
{
    const platform::TextLossTally tally;
    const platform::TextEncoding encoding = platform::EncodingByMark(bytes);
    const bool utf8 = encoding == platform::TextEncoding::Utf8;
    const std::string_view text = platform::TextAfterMark(bytes);
    const bool wide =
        encoding == platform::TextEncoding::Utf16LE || encoding == platform::TextEncoding::Utf16BE;
    const bool split = !wide && jww::ShareWork(text.size(), jww::Tuning().readBytes) &&
                       SplitReader::Read(*this, text, utf8);
    if (!split) {
        ReserveForEntities(*this, EstimateEntities(text));
        ReadRoom room;
        if (wide)
            platform::DecodeTextSlices(bytes, [&](std::u16string_view slice) {
                LineReader<char16_t>::ParseSlice(*this, slice, room.units, ReadMode::kWhole,
                                                 nullptr);
            });
        else
            LineReader<char>::ParseText(*this, text, utf8, 0, ReadMode::kWhole, nullptr, room);
    }
    MojiCode = utf8;
    Undecoded = {tally.losses().undecodedBytes, tally.losses().firstUndecodedLine};
}
