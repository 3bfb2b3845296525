// A drawing's worth of entities as a host hands them over: mostly line
// segments and polylines, then texts, points and markers, circles and arcs,
// solids and dimensions, with the attribute lines changing often in between.
#include "tools/selection_generator.h"

#include "exchange/format.h"
#include "platform/code_page.h"
#include "platform/utf8.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string_view>

namespace generator {

namespace {

// ---- Random numbers

// SplitMix64: small and fully defined, unlike the standard distributions,
// whose results differ between standard libraries.
class Random {
public:
    // Equal seeds start equal streams; state_ is the whole state, so nothing else influences what
    // Next returns.
    explicit Random(std::uint64_t seed) : state_(seed) {}

    std::uint64_t Next()
    {
        // The state advances by a fixed odd step, and the result is mixed from a copy. Unsigned
        // arithmetic wraps by definition, so the overflow here is intended.
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15u);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
        return z ^ (z >> 31);
    }

    // From lo to hi, both included.
    std::int64_t Between(std::int64_t lo, std::int64_t hi)
    {
        // Takes one draw and reduces it by remainder, so Between(0, 9) is Next() % 10 and
        // Between(-7, 11) is -7 plus a remainder below 19. hi must not be below lo: with hi = lo -
        // 1 the divisor would be 0.
        return lo + static_cast<std::int64_t>(Next() % static_cast<std::uint64_t>(hi - lo + 1));
    }

    // True for p of the hundred values 0 to 99, so 0 never hits and 100 always does. A draw is
    // used up whatever p is.
    bool Percent(int p) { return Between(0, 99) < p; }

    // Returns a reference into items. Callers that pass a temporary array must use or copy the
    // element within the same full expression, as the calls below do. The array must not be empty.
    template <class T, std::size_t N>
    const T& Pick(const std::array<T, N>& items)
    {
        return items[static_cast<std::size_t>(Between(0, N - 1))];
    }

private:
    std::uint64_t state_;
};

// ---- Vocabulary

using Words = std::array<std::string_view, 24>;

// These bytes go into the output unchanged, so the compiler must encode narrow literals as UTF-8
// for the generated text to be UTF-8.
constexpr Words kJapaneseWords = {"平面図", "立面図", "断面図",     "通り芯", "柱",     "壁",
                                  "床",     "天井",   "階段",       "玄関",   "浴室",   "洗面所",
                                  "寝室",   "和室",   "廊下",       "収納",   "給水管", "排水管",
                                  "換気扇", "照明",   "コンセント", "窓",     "扉",     "屋根"};

// In UTF-8 each of these characters takes three bytes, as a kanji does, and a voiced mark is a
// character of its own. TextEntity counts those bytes when it sizes a text.
constexpr Words kHalfWidthWords = {"ｷｯﾁﾝ", "ﾘﾋﾞﾝｸﾞ", "ﾀﾞｲﾆﾝｸﾞ", "ﾄｲﾚ",  "ﾊﾞﾙｺﾆｰ", "ｸﾛｰｾﾞｯﾄ",
                                   "ﾎﾟｰﾁ", "ｶﾞﾚｰｼﾞ", "ﾃﾗｽ",     "ﾛﾌﾄ",  "ﾎｰﾙ",    "ﾎﾟﾝﾌﾟ",
                                   "ﾀﾞｸﾄ", "ﾊﾟｲﾌﾟ",  "ﾌｧﾝ",     "ﾗﾝﾌﾟ", "ｽﾗﾌﾞ",   "ﾊﾘ",
                                   "ﾊｼﾗ",  "ｶﾍﾞ",    "ﾕｶ",      "ﾏﾄﾞ",  "ﾄﾞｱ",    "ﾔﾈ"};

// One entry, φ100, begins with a character outside ASCII, so this table can yield multibyte text
// too.
constexpr Words kAsciiWords = {
    "A-01",  "B-02",    "C-03",   "X1", "X2",  "Y1", "Y2", "GL", "FL",   "CH",   "W900", "D600",
    "H2100", "S=1/100", "S=1/50", "PS", "EPS", "UP", "DN", "R",  "φ100", "@455", "t=12", "No.1"};

// Characters beyond the Basic Multilingual Plane (surrogate pairs in UTF-16).
constexpr std::array<std::string_view, 3> kSupplementaryWords = {"𩸽", "𠀋", "𡈽"};

constexpr std::array<std::string_view, 4> kSeparators = {" ", "　", "", "・"};

constexpr std::array<std::string_view, 4> kFonts = {"ＭＳ ゴシック", "ＭＳ 明朝", "ＭＳ Ｐゴシック",
                                                    "Arial"};

// ---- Writer

// Coordinates are whole thousandths, so that every value has at most three
// decimals and is written exactly as the library writes it back.
using Milli = std::int64_t;

// Thousandths in one drawing unit: a Milli of 14500 stands for 14.5.
constexpr Milli kUnit = 1000;

// Builds the file in one growing string, and each method appends at its end, so the order of calls
// is the order of the lines. All choices come from one random stream: adding, dropping or moving a
// draw changes everything generated after it for the same seed.
class SelectionWriter {
public:
    SelectionWriter(const SelectionOptions& options)
        : random_(options.seed), supplementary_(options.supplementary)
    {
    }

    // Moves the text out, so this has to be the last call on a writer.
    std::string Take() { return std::move(out_); }

    void Reserve(std::int64_t entities)
    {
        // A guess of 48 bytes per entity plus room for the header, 484096 bytes for 10000
        // entities. It only spares reallocations; longer output still fits because the string
        // grows.
        out_.reserve(static_cast<std::size_t>(entities) * 48 + 4096);
    }

    void Header();
    void Entity();
    void Polyline(std::int64_t segments);

private:
    // Lines and fields.
    void Text(std::string_view s) { out_.append(s); }
    // The file's keywords are ASCII.
    void Text(std::u16string_view keyword)
    {
        for (const char16_t c : keyword) out_.push_back(static_cast<char>(c));
    }
    void End() { out_.append("\r\n"); }
    template <class String>
    void Line(const String& s)
    {
        Text(s);
        End();
    }
    void Int(std::int64_t v);
    void Number(Milli v);
    void Field(Milli v)
    {
        out_.push_back(' ');
        Number(v);
    }
    // digit must be 0 to 15, as it indexes the literal directly; callers draw it from that range
    // or count within it.
    void Hex(std::int64_t digit) { out_.push_back("0123456789ABCDEF"[digit]); }
    // A keyword with a number or a hexadecimal digit glued to it, as a line.
    void Glued(std::u16string_view keyword, std::int64_t value)
    {
        Text(keyword);
        Int(value);
        End();
    }
    void GluedHex(std::u16string_view keyword, std::int64_t digit)
    {
        Text(keyword);
        Hex(digit);
        End();
    }
    // Glued(keyword, a value from lo to hi) with a chance of `percent`.
    void Sometimes(int percent, std::u16string_view keyword, std::int64_t lo, std::int64_t hi)
    {
        // The value is drawn only when the chance hits, so a call uses one draw or more depending
        // on the outcome.
        if (random_.Percent(percent)) Glued(keyword, random_.Between(lo, hi));
    }
    void SegmentLine(Milli x1, Milli y1, Milli x2, Milli y2)
    {
        Number(x1);
        Field(y1);
        Field(x2);
        Field(y2);
        End();
    }

    // Values.
    Milli Fraction();
    // The fraction is added upwards for negative values too: -3 with a fraction of 250 is -2750,
    // written as -2.75.
    Milli X() { return random_.Between(-5000, 85000) * kUnit + Fraction(); }
    Milli Y() { return random_.Between(-5000, 60000) * kUnit + Fraction(); }
    // At least one whole unit, which is what keeps segments, radii and solid sides from being
    // zero.
    Milli Length() { return random_.Between(1, 5000) * kUnit + Fraction(); }
    Milli Angle() { return random_.Between(0, 359) * kUnit + Fraction(); }
    Milli Signed(Milli v) { return random_.Percent(50) ? v : -v; }
    void Segment(Milli x, Milli y, Milli& x2, Milli& y2);
    std::string Words();

    // Attribute lines.
    void LayerLines();
    void PenLines();
    void PointColourLine();
    void TextLines();
    void SolidColourLine();
    void OneShotLines();

    // Entity lines.
    void LineEntity();
    void PointEntity();
    void MarkEntity();
    void TextEntity();
    void CircleEntity();
    void ArcEntity();
    void SolidEntity();
    void CircularSolidEntity();
    void DimensionEntity();
    void DimensionAttributeLines()
    {
        PenLines();
        TextLines();
    }

    // A kind of entity: how often it comes among the entities that are not
    // polyline segments, the attribute lines before it, and whether the
    // one-shot lines may come too (not before a dimension, whose line
    // would take them).
    struct EntityForm {
        // Relative to the sum of the weights in kForms, which PickForm works out itself. They now
        // add up to 100, so each reads as a percentage.
        int weight;
        void (SelectionWriter::*attributes)();
        bool oneShot;
        void (SelectionWriter::*entity)();
    };
    static const std::array<EntityForm, 9> kForms;
    const EntityForm& PickForm();

    // The single source of randomness for header, attributes and entities alike.
    Random random_;
    bool supplementary_;
    std::string out_;
};

void SelectionWriter::Int(std::int64_t v)
{
    // The longest 64-bit value, with its sign, has 20 characters, so the conversion cannot run out
    // of room. to_chars ignores the locale and writes no terminator, hence the append up to
    // result.ptr.
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, v);
    out_.append(digits, result.ptr);
}

// As the library writes reals: no trailing zeros, no point for whole values.
void SelectionWriter::Number(Milli v)
{
    // The sign is written apart because the whole part alone can lose it: -500 / 1000 is 0, yet
    // the result must be -0.5.
    if (v < 0) {
        out_.push_back('-');
        v = -v;
    }
    Int(v / kUnit);
    Milli fraction = v % kUnit;
    if (fraction == 0) return;
    // Leading zeros of the fraction must stay: 50 becomes the digits 0, 5, 0 and, once the last
    // zero is trimmed, .05.
    char decimals[3] = {static_cast<char>('0' + fraction / 100),
                        static_cast<char>('0' + fraction / 10 % 10),
                        static_cast<char>('0' + fraction % 10)};
    // The trimming loop needs no lower bound, since fraction is not 0 here and so at least one
    // digit stops it.
    std::size_t length = 3;
    while (decimals[length - 1] == '0') --length;
    out_.push_back('.');
    out_.append(decimals, length);
}

// Some drawn coordinates are whole; the rest carry one to three decimals.
Milli SelectionWriter::Fraction()
{
    // Of ten rolls, three give a whole value, two a multiple of 0.1, two a multiple of 0.01 and
    // three any thousandth. A multiple can still come out shorter: 50 * 10 is written as .5.
    const std::int64_t digits = random_.Between(0, 9);
    if (digits < 3) return 0;
    if (digits < 5) return random_.Between(1, 9) * 100;
    if (digits < 7) return random_.Between(1, 99) * 10;
    return random_.Between(1, 999);
}

// End point of a segment from (x, y) that never has zero length; most run
// along an axis, as in real drawings.
void SelectionWriter::Segment(Milli x, Milli y, Milli& x2, Milli& y2)
{
    // Three rolls in ten run along x, three along y and four change both. Nothing holds the end
    // point within the ranges of X() and Y(), so a long polyline can wander beyond them.
    const std::int64_t direction = random_.Between(0, 9);
    x2 = x;
    y2 = y;
    if (direction < 3)
        x2 += Signed(Length());
    else if (direction < 6)
        y2 += Signed(Length());
    else {
        x2 += Signed(Length());
        y2 += Signed(Length());
    }
}

std::string SelectionWriter::Words()
{
    std::string text;
    const std::int64_t count = random_.Between(1, 3);
    for (std::int64_t i = 0; i < count; ++i) {
        if (i > 0) text.append(random_.Pick(kSeparators));
        // Without supplementary_ a roll of 0 falls through to the Japanese words. Each branch
        // makes exactly one draw, so switching the option does not shift the random choices that
        // follow.
        const std::int64_t source = random_.Between(0, 99);
        if (supplementary_ && source == 0)
            text.append(random_.Pick(kSupplementaryWords));
        else if (source < 50)
            text.append(random_.Pick(kJapaneseWords));
        else if (source < 75)
            text.append(random_.Pick(kHalfWidthWords));
        else
            text.append(random_.Pick(kAsciiWords));
    }
    // A quote or blanks inside a text belong to it; the reader must keep them.
    if (random_.Percent(2)) text.append(" \"A\" = B");
    if (random_.Percent(2)) text.insert(0, "  ");
    return text;
}

// ---- Header

void SelectionWriter::Header()
{
    // GenerateSelection calls this once, before any entity.
    Text(keyword::kFileName);
    Text("C:\\JWW\\図面 サンプル\\平面図-");
    Int(static_cast<std::int64_t>(random_.Between(1, 999)));
    Line(".jww");
    Text(keyword::kAxisAngle);
    Line(" 0");
    Text(keyword::kGroupScales);
    for (int group = 0; group < 16; ++group) {
        out_.push_back(' ');
        Int(random_.Pick(std::array<std::int64_t, 5>{1, 20, 50, 100, 200}));
    }
    End();
    Text(keyword::kDrawingSize);
    Line(" 841 594");
    for (std::u16string_view key :
         {keyword::kSizeWidths, keyword::kSizeHeights, keyword::kSizeDValues}) {
        Text(key);
        // Widths and heights run from 2 (500 + 1500) to 6.5 (5000 + 1500) in steps of 0.5, the D
        // values from 0.5 to 5.
        for (int kind = 1; kind <= 10; ++kind)
            Field(kind * 500 + (key == keyword::kSizeDValues ? 0 : 1500));
        End();
    }
    Text(keyword::kSizeColours);
    Line(" 1 1 2 2 3 3 4 4 5 5");
    if (random_.Percent(50)) Line(keyword::kDrawingScale);
    Text(keyword::kArea);
    // The two coordinate pairs are drawn independently, so the second may lie to the left of or
    // below the first.
    Field(X());
    Field(Y());
    Field(X());
    Field(Y());
    End();
    // OneShotLines draws its index from the same range, 1 to 3, so each index it writes has a
    // point line here. Change the two together.
    for (int point = 1; point <= 3; ++point) {
        Text(keyword::kIndexedPoint);
        Int(point);
        Text(random_.Pick(std::array<std::string_view, 4>{"", "-", "ln", "ci"}));
        Field(X());
        Field(Y());
        End();
    }
    // Only groups 0 to 2 are named, each with one random layer. LayerLines may later switch to any
    // of the 16 groups, named or not.
    for (std::int64_t group = 0; group < 3; ++group) {
        GluedHex(keyword::kLayerGroup, group);
        Text(keyword::kGroupName);
        Line(random_.Pick(kJapaneseWords));
        GluedHex(keyword::kLayer, random_.Between(0, 15));
        Text(keyword::kLayerName);
        Line(Words());
    }
}

// ---- Attribute lines

void SelectionWriter::LayerLines()
{
    // Two independent chances, so an entity may get both lines, one or neither; the group line
    // comes before the layer line.
    if (random_.Percent(3)) GluedHex(keyword::kLayerGroup, random_.Between(0, 15));
    if (random_.Percent(8)) GluedHex(keyword::kLayer, random_.Between(0, 15));
}

void SelectionWriter::PenLines()
{
    // The three chances are independent: about 83 entities in 100 (0.88 * 0.96 * 0.98) get no pen
    // line at all.
    Sometimes(12, keyword::kPenColour, 1, 9);
    Sometimes(4, keyword::kLineType, 1, 9);
    Sometimes(2, keyword::kLineWidth, 1, 5);
}

void SelectionWriter::PointColourLine()
{
    Sometimes(10, keyword::kPointColour, 1, 9);
}

void SelectionWriter::TextLines()
{
    // One roll decides between the two size lines, so they never come together: 10 in 100 get the
    // first, 3 the free size and 87 neither.
    const std::int64_t size = random_.Between(0, 99);
    if (size < 10) {
        Glued(keyword::kTextSize, random_.Between(1, 10));
    } else if (size < 13) {
        Text(keyword::kFreeTextSize);
        // The first two fields are 0.5 to 10 in steps of 0.5, the third 0 to 1 in steps of 0.25.
        // The last is a plain integer and so goes through Int, not Field.
        Field(random_.Between(1, 20) * 500);
        Field(random_.Between(1, 20) * 500);
        Field(random_.Between(0, 4) * 250);
        out_.push_back(' ');
        Int(random_.Between(1, 9));
        End();
    }
    Sometimes(3, keyword::kTextCc, 0, 8);
    if (random_.Percent(1)) {
        Text(keyword::kFontWritten);
        Line(random_.Pick(kFonts));
    }
}

void SelectionWriter::SolidColourLine()
{
    // Half of the calls write a colour as a decimal number up to 16777215. The others write a pen
    // colour 30 times in 100, so 35 calls in 100 write nothing.
    if (random_.Percent(50)) {
        Text(keyword::kSolidColour);
        Text(" ");
        Int(random_.Between(0, 0xFFFFFF));
        End();
    } else {
        Sometimes(30, keyword::kPenColour, 1, 9);
    }
}

void SelectionWriter::OneShotLines()
{
    if (random_.Percent(2))
        Line(keyword::kAttributeBits[static_cast<std::size_t>(random_.Between(1, 5)) - 1]);
    if (random_.Percent(1)) {
        Text(keyword::kIndexedPointTie);
        Int(random_.Between(1, 3));
        Line(random_.Pick(std::array<std::string_view, 3>{"", "ln", "ci"}));
    }
}

// ---- Entity lines

void SelectionWriter::LineEntity()
{
    const Milli x = X(), y = Y();
    Milli x2, y2;
    Segment(x, y, x2, y2);
    SegmentLine(x, y, x2, y2);
}

void SelectionWriter::PointEntity()
{
    Text(keyword::kPoint);
    Field(X());
    Field(Y());
    End();
}

void SelectionWriter::MarkEntity()
{
    // The same keyword as in PointEntity; the three further fields are what sets the line apart.
    Text(keyword::kPoint);
    Field(X());
    Field(Y());
    Field(random_.Pick(std::array<Milli, 4>{1000, 500, 1500, 2000}));
    Field(random_.Pick(std::array<Milli, 3>{0, 45000, 90000}));
    out_.push_back(' ');
    Int(random_.Between(-7, 11));
    End();
}

void SelectionWriter::TextEntity()
{
    const std::string words = Words();
    // size() counts UTF-8 bytes, so the length is 1.5 per byte plus 1: "X1" gives 4 and "平面図",
    // nine bytes, gives 14.5.
    const Milli length = static_cast<Milli>(words.size()) * 1500 + 1000;
    Text(random_.Pick(keyword::kTexts));
    Field(X());
    Field(Y());
    const std::int64_t direction = random_.Between(0, 9);
    // Seven texts in ten run along x, two along y and one is slanted. For a length of 14.5 the
    // slanted one gets 7.25 and 4.833, the division dropping what lies below a thousandth.
    Field(direction < 7 ? length : direction < 9 ? 0 : length / 2);
    Field(direction < 7 ? 0 : direction < 9 ? length : length / 3);
    // The quote is opened and never closed: the text runs to the end of the line, which lets it
    // hold quotes of its own.
    Text(" \"");
    Line(words);
}

void SelectionWriter::CircleEntity()
{
    Text(keyword::kCircle);
    Field(X());
    Field(Y());
    Field(Length());
    End();
}

void SelectionWriter::ArcEntity()
{
    // Starts like a circle line and adds four fields. The two angles are independent, so the
    // second may be smaller than the first.
    Text(keyword::kCircle);
    Field(X());
    Field(Y());
    Field(Length());
    Field(Angle());
    Field(Angle());
    // A value listed twice is drawn twice as often: 1 comes two times in three here, and so does 0
    // in the next field.
    Field(random_.Pick(std::array<Milli, 3>{1000, 1000, 500}));
    Field(random_.Pick(std::array<Milli, 3>{0, 0, 30000}));
    End();
}

// Two, three or four corners; a few repeat a corner, which the reader folds
// into a solid of fewer points.
void SelectionWriter::SolidEntity()
{
    const std::int64_t corners = random_.Between(2, 4);
    const Milli x = X(), y = Y(), w = Length(), h = Length();
    // The corners go round the rectangle, and only the first `corners` of them are written: two
    // give its lower side, three a right triangle, four the whole.
    std::array<Milli, 8> square = {x, y, x + w, y, x + w, y + h, x, y + h};
    if (corners == 4 && random_.Percent(5)) {
        square[6] = square[4];
        square[7] = square[5];
    }
    Text(keyword::kSolid);
    for (std::int64_t i = 0; i < corners * 2; ++i) Field(square[static_cast<std::size_t>(i)]);
    End();
}

void SelectionWriter::CircularSolidEntity()
{
    const std::u16string_view solid = random_.Pick(std::array<std::u16string_view, 4>{
        keyword::kSolidC, keyword::kSolidE, keyword::kSolidO, keyword::kSolidG});
    // From 11 up to 5010.999, so that half of it, written below for two of the kinds, is still
    // well above zero.
    const Milli radius = Length() + 10 * kUnit;
    Text(solid);
    Field(X());
    Field(Y());
    Field(radius);
    Field(1000);
    Field(0);
    Field(Angle());
    Field(Angle());
    // The last field depends on the kind: an integer from a short list for the first two, half the
    // radius for the others. Int and Number write no blank of their own, so it is added here.
    out_.push_back(' ');
    if (solid == keyword::kSolidC)
        Int(random_.Pick(std::array<std::int64_t, 4>{0, 5, 100, -1}));
    else if (solid == keyword::kSolidE)
        Int(random_.Pick(std::array<std::int64_t, 2>{0, 100}));
    else
        Number(radius / 2);
    End();
}

void SelectionWriter::DimensionEntity()
{
    // Three lines that count as one entity: the keyword, a horizontal line, and a text that starts
    // over its middle, 0.5 above it, and reads as its length.
    const Milli x = X(), y = Y();
    const Milli length = Length();
    Line(keyword::kDimension);
    SegmentLine(x, y, x + length, y);
    Text(keyword::kTexts[static_cast<std::size_t>(kDimensionTextCode)]);
    Field(x + length / 2);
    Field(y + 500);
    Field(6000);
    Field(0);
    Text(" \"");
    Number(length);
    End();
}

const std::array<SelectionWriter::EntityForm, 9> SelectionWriter::kForms = {{
    {50, &SelectionWriter::PenLines, true, &SelectionWriter::LineEntity},
    {10, &SelectionWriter::PointColourLine, true, &SelectionWriter::PointEntity},
    {5, &SelectionWriter::PointColourLine, true, &SelectionWriter::MarkEntity},
    {13, &SelectionWriter::TextLines, true, &SelectionWriter::TextEntity},
    {6, &SelectionWriter::PenLines, true, &SelectionWriter::CircleEntity},
    {5, &SelectionWriter::PenLines, true, &SelectionWriter::ArcEntity},
    {4, &SelectionWriter::SolidColourLine, true, &SelectionWriter::SolidEntity},
    {3, &SelectionWriter::SolidColourLine, true, &SelectionWriter::CircularSolidEntity},
    {4, &SelectionWriter::DimensionAttributeLines, false, &SelectionWriter::DimensionEntity},
}};

const SelectionWriter::EntityForm& SelectionWriter::PickForm()
{
    int total = 0;
    for (const EntityForm& form : kForms) total += form.weight;
    // A roll of 62 passes the first form (62 - 50 = 12) and the second (12 - 10 = 2) and stops at
    // the third, whose weight 5 exceeds 2.
    std::int64_t roll = random_.Between(0, total - 1);
    for (const EntityForm& form : kForms) {
        if (roll < form.weight) return form;
        roll -= form.weight;
    }
    // Not reached while the weights are not negative, as the roll is below their total; the
    // function still has to return something.
    return kForms.front();
}

void SelectionWriter::Entity()
{
    LayerLines();
    // The form is chosen before its attribute lines, since it decides which may come. One-shot
    // lines follow them, directly before the entity they apply to.
    const EntityForm& form = PickForm();
    (this->*form.attributes)();
    if (form.oneShot) OneShotLines();
    (this->*form.entity)();
}

// A chain of segments, each starting where the last one ended.
void SelectionWriter::Polyline(std::int64_t segments)
{
    LayerLines();
    PenLines();
    // The segments must stand between this line and the closing one with no attribute or other
    // entity lines among them.
    Line(keyword::kPolyline);
    Milli x = X(), y = Y();
    for (std::int64_t i = 0; i < segments; ++i) {
        Milli x2, y2;
        Segment(x, y, x2, y2);
        SegmentLine(x, y, x2, y2);
        x = x2;
        y = y2;
    }
    Line(keyword::kEnd);
}

}  // namespace

std::string GenerateSelection(const SelectionOptions& options)
{
    const std::int64_t entities = std::max<std::int64_t>(options.entities, 0);
    // The default for 10000 entities is 100 polylines sharing 2500 segments, 25 each, among 7500
    // other entities.
    std::int64_t curves = options.curves < 0 ? entities / 100 : options.curves;
    // No more polylines than segments, so none is empty.
    curves = std::min(curves, entities / 4);
    const std::int64_t segments = curves > 0 ? entities / 4 : 0;
    const std::int64_t others = entities - segments;

    SelectionWriter writer(options);
    writer.Reserve(entities);
    writer.Header();
    // Polylines are spread evenly among the other entities.
    std::int64_t curve = 0;
    // Polyline k is due before entity k * others / curves: with 100 among 7500, one before every
    // 75th. `curve` lives outside the lambda, so each call resumes where the last stopped. With no
    // curves the first test fails and nothing is divided by zero.
    auto polylinesDueBefore = [&](std::int64_t other) {
        for (; curve < curves && curve * others / curves <= other; ++curve)
            writer.Polyline(segments / curves + (curve < segments % curves ? 1 : 0));
    };
    for (std::int64_t other = 0; other < others; ++other) {
        polylinesDueBefore(other);
        writer.Entity();
    }
    polylinesDueBefore(others);
    return writer.Take();
}

// Takes the text as GenerateSelection returns it, without a byte-order mark; one already there
// would be doubled in the UTF-8 case.
std::string EncodeSelection(const std::string& selection, bool utf8)
{
    if (utf8) return "\xEF\xBB\xBF" + selection;
    return platform::EncodeAnsi(platform::Utf8ToUtf16(selection));
}

}  // namespace generator
