/*
 * Checks conversions between UTF-16 or byte texts and flags, integers and reals, and then the
 * tolerance, text indexing, character, file, keyboard and colour helpers. Expected results come
 * from three sources: tables of literal values, a reference worked out with the standard library,
 * and a second route through the code under test, such as ScanTextToReal or WriteRoundedRealText,
 * that must agree with the usual one. The random tests seed their generators with constants, so a
 * failing draw comes back on the next run. Small helpers turn a result into something strictly
 * comparable: the bits of a double, a widened text or fifteen digits rounded by hand.
 */
#include "util/my_func.h"
#include "util/tolerance.h"

#include "platform/key_state.h"
#include "support/scoped_state.h"
#include "support/temp_dir.h"
#include "support/text.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <limits>
#include <optional>
#include <random>
#include <type_traits>

namespace {

// Flags

TEST(TextToFlag, ReadsTheTrueTextsInAnyCase)
{
    // Beginnings of "true" count in any case, but "o" does not stand for "on". Nothing is trimmed,
    // so "TRUE " and " 1" are false, and any text outside the accepted set is false rather than an
    // error.
    const struct {
        const char* text;
        bool expected;
    } cases[] = {
        {"TRUE", true}, {"true", true}, {"t", true},    {"Tr", true},     {"tRu", true},
        {"1", true},    {"１", true},   {"○", true},    {"正", true},     {"真", true},
        {"on", true},   {"On", true},   {"yes", false}, {"TRUE ", false}, {" 1", false},
        {"11", false},  {"0", false},   {"", false},    {"TRUEE", false}, {"ｔ", false},
        {"OFF", false}, {"o", false},
    };
    // U16 makes the UTF-16 text that the function takes; the row's own text is printed on failure,
    // since the line number is the same for the whole table.
    for (const auto& c : cases) EXPECT_EQ(TextToFlag(U16(c.text)), c.expected) << c.text;
}

TEST(FlagToText, WritesWhatTextToFlagReadsBack)
{
    // The written form is the digit alone, and it has to stay among the texts that TextToFlag
    // accepts, or a saved true would come back as false.
    EXPECT_EQ(FlagToText(true), u"1");
    EXPECT_EQ(FlagToText(false), u"0");
    EXPECT_TRUE(TextToFlag(FlagToText(true)));
    EXPECT_FALSE(TextToFlag(FlagToText(false)));
}

// Integers

TEST(TextToInt, ReadsDecimalAndHexadecimalOrGivesZero)
{
    // Leading spaces are skipped, trailing ones spoil the text, and the sign stands before a
    // hexadecimal prefix. A decimal must fit the signed range, but hexadecimal digits fill a
    // 32-bit pattern: $FFFFFFFF is 4294967295 and becomes -1, while $100000000 needs 33 bits and
    // gives 0. Leading zeros do not count towards that limit. Negating the pattern 80000000 yields
    // the same pattern, so both signs give the minimum.
    const struct {
        const char* text;
        int32_t expected;
    } cases[] = {
        {"42", 42},
        {" 42", 42},
        {"   -7", -7},
        {"+5", 5},
        {"007", 7},
        {"42 ", 0},
        {"4 2", 0},
        {"", 0},
        {"abc", 0},
        {"-", 0},
        {"+-1", 0},
        {"１", 0},
        {"\t1", 0},
        {"2147483647", 2147483647},
        {"-2147483648", std::numeric_limits<int32_t>::min()},
        {"2147483648", 0},
        {"-2147483649", 0},
        {"99999999999999999999", 0},
        {"$1F", 31},
        {"0x1F", 31},
        {"0X1f", 31},
        {"x1F", 31},
        {"X1F", 31},
        {"-$10", -16},
        {" +0x10", 16},
        {"$FFFFFFFF", -1},
        {"$80000000", std::numeric_limits<int32_t>::min()},
        {"-$80000000", std::numeric_limits<int32_t>::min()},
        {"$000000000001", 1},
        {"$100000000", 0},
        {"$", 0},
        {"0x", 0},
        {"$1G", 0},
        {"$ 1", 0},
        {"1F", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(TextToInt(U16(c.text)), c.expected) << c.text;
}

TEST(IntToText, WritesPlainDecimal)
{
    // The minimum has no positive counterpart in 32 bits, so a writer that negates first and then
    // takes digits must do so in an unsigned or wider type.
    EXPECT_EQ(IntToText(0), u"0");
    EXPECT_EQ(IntToText(42), u"42");
    EXPECT_EQ(IntToText(-7), u"-7");
    EXPECT_EQ(IntToText(std::numeric_limits<int32_t>::max()), u"2147483647");
    EXPECT_EQ(IntToText(std::numeric_limits<int32_t>::min()), u"-2147483648");
}

TEST(AppendText, AppendsWhatTheTextFunctionsReturn)
{
    // The line starts with text in it, so a function that assigned instead of appending would lose
    // the "pt". The last real is an exact tie, which shows that appending rounds as RealToText
    // does.
    std::u16string line = u"pt";
    for (const double x : {1.5, -0.25, 1e20, 2.384185791015625e-7}) {
        line += u' ';
        AppendRealText(line, x);
    }
    line += u' ';
    AppendIntText(line, -42);
    EXPECT_EQ(line, u"pt 1.5 -0.25 1E20 2.38418579101563E-7 -42");
}

// Reals: reading

TEST(TextToReal, ReadsDecimalNumbersOrGivesZero)
{
    // Digits may be missing on one side of the point but not on both, and an exponent needs at
    // least one digit. A text that breaks the grammar anywhere gives 0 as a whole: "1e3.5" is not
    // read as 1000. The caller therefore cannot tell a refused text from a real zero.
    const struct {
        const char* text;
        double expected;
    } cases[] = {
        {"1.5", 1.5},
        {" 2", 2},
        {"  -0.25", -0.25},
        {"+1.5", 1.5},
        {".5", 0.5},
        {"-.5", -0.5},
        {"5.", 5},
        {"1e3", 1000},
        {"1E3", 1000},
        {"2.5e-3", 0.0025},
        {"1.e+2", 100},
        {"0.1", 0.1},
        {"123456789012345678901234567890", 123456789012345678901234567890.0},
        {"0.000000000000000000000000000001", 1e-30},
        {"2 ", 0},
        {"1,5", 0},
        {"", 0},
        {"-", 0},
        {".", 0},
        {"-.", 0},
        {"e5", 0},
        {".e5", 0},
        {"1e", 0},
        {"1e+", 0},
        {"1e3.5", 0},
        {"1..2", 0},
        {"--1", 0},
        {"inf", 0},
        {"INF", 0},
        {"nan", 0},
        {"infinity", 0},
        {"0x1p3", 0},
        {"１", 0},
        {"1５", 0},
        {"\t1", 0},
        {"1\n", 0},
    };
    // The comparison is exact on purpose: "0.1" must give the same double as the literal 0.1, not
    // one close to it.
    for (const auto& c : cases) EXPECT_EQ(TextToReal(U16(c.text)), c.expected) << c.text;
}

TEST(TextToReal, ReadsLongTextsExactly)
{
    // Longer than any buffer a fast path might keep for it.
    const std::string zeros(300, '0');
    // The three hundred zeros and the exponent cancel out: 0.125e-300 times 1e300 is 0.125.
    // Dropping digits past a fixed count, or applying the exponent before the zeros are counted,
    // would give another value.
    EXPECT_EQ(TextToReal(U16("0." + zeros + "125e300")), 0.125);
    EXPECT_EQ(TextToReal(U16(zeros + "1.5")), 1.5);
    EXPECT_EQ(TextToReal(U16("1" + zeros + "e-300")), 1.0);
}

// Random decimal texts of every shape the grammar allows: the value must be
// the correctly rounded one whichever way it was computed.
TEST(TextToReal, RoundsCorrectlyWhateverTheDigits)
{
    std::mt19937_64 random(99);
    // A count of 0 gives an empty text, so draws with no digits before or after the point turn up
    // as well.
    const auto digits = [&random](int count) {
        std::string text;
        for (int i = 0; i < count; ++i) text += static_cast<char>('0' + random() % 10);
        return text;
    };
    for (int i = 0; i < 50000; ++i) {
        // Up to twenty digits on each side of the point go well past the 17 that tell doubles
        // apart and can exceed 64 bits, so the rounding has to take account of digits that no
        // integer accumulator holds.
        std::string text = (random() % 2 ? "-" : "") + digits(static_cast<int>(random() % 21));
        if (random() % 2) text += "." + digits(static_cast<int>(random() % 21));
        if (random() % 2) text += "e" + std::to_string(static_cast<int>(random() % 80) - 40);
        double expected = 0;
        const auto parsed = std::from_chars(text.data(), text.data() + text.size(), expected);
        // A draw without any digit in its mantissa, such as "-" or ".e5", is refused by from_chars
        // and has no reference value, so it is passed over here; the table above covers such
        // texts.
        if (parsed.ec != std::errc() || parsed.ptr != text.data() + text.size()) continue;
        // The assertion ends the test at the first wrong value, which keeps one mistake from
        // printing thousands of failures. Equality of doubles takes -0 and 0 as the same; the sign
        // of zero is compared through RealBits further down.
        ASSERT_EQ(TextToReal(U16(text)), expected) << text;
    }
}

TEST(TextToReal, ThrowsBeyondTheDoubleRange)
{
    // The exponent alone does not decide: 99999e304 is 9.9999e308 and overflows although 1e304
    // would not, and 0.0001e313 comes to 1e309. The exponents of twenty nines do not fit 64 bits,
    // so reading them must saturate rather than wrap round to a small number.
    const char* overflowing[] = {
        "1e309",
        "-1e309",
        "1.8e308",
        "99999e304",
        "0.0001e313",
        "1e99999999999999999999",
        "-1e+99999999999999999999",
    };
    for (const char* text : overflowing) EXPECT_THROW(TextToReal(U16(text)), RealOverflow) << text;
    // Overflow without an exponent: the 401 digits alone stand for 1e400.
    EXPECT_THROW(TextToReal(U16("1" + std::string(400, '0'))), RealOverflow);
}

TEST(TextToReal, GivesZeroOrADenormalBelowTheDoubleRange)
{
    // Too small a value is not an error, unlike too large a one: it rounds to zero or to the
    // nearest denormal without throwing.
    EXPECT_EQ(TextToReal(u"1e-400"), 0.0);
    EXPECT_EQ(TextToReal(u"-1e-400"), 0.0);
    EXPECT_EQ(TextToReal(u"1e-99999999999999999999"), 0.0);
    EXPECT_EQ(TextToReal(u"100000e-99999999999999999999"), 0.0);
    EXPECT_EQ(TextToReal(u"0." + std::u16string(400, u'0') + u"1"), 0.0);
    EXPECT_EQ(TextToReal(u"4.9406564584124654e-324"), std::numeric_limits<double>::denorm_min());
    // A zero mantissa wins over any exponent, so this is 0 and not an overflow.
    EXPECT_EQ(TextToReal(u"0e99999999999999999999"), 0.0);
    EXPECT_EQ(TextToReal(u"1.7976931348623157e308"), std::numeric_limits<double>::max());
}

// The bits of the value that `read` makes of a text; nothing when it
// overflows.
template <class Char>
std::optional<uint64_t> RealBits(double (*read)(std::basic_string_view<Char>),
                                 std::type_identity_t<std::basic_string_view<Char>> text)
{
    // Comparing bits tells -0 from 0 and would find a NaN equal to itself, neither of which
    // comparing doubles does.
    try {
        return std::bit_cast<uint64_t>(read(text));
    } catch (const RealOverflow&) {
        // The empty optional equals another empty one and no value, so two readers agree on an
        // overflow only when both throw.
        return std::nullopt;
    }
}

// The reading of short ASCII decimals takes a quicker way than the scan of
// the digits; both must give the same value, sign of zero included, and
// refuse or overflow alike.
TEST(TextToReal, ReadsEveryTextAsTheScanDoes)
{
    const std::string longDigits(40, '7');
    // Beside ordinary numbers the table holds texts that library readers accept but this grammar
    // refuses, such as "nan(1)" and "infinity", and values next to the limits:
    // 1.7976931348623157e308 is the largest double while 1.7976931348623159e308 rounds past it,
    // and 2e-324 is less than half the smallest denormal and becomes zero.
    const std::string texts[] = {"0",
                                 "-0",
                                 "0.0",
                                 "-0.0",
                                 "-0e5",
                                 "0e99999999999999999999",
                                 ".5",
                                 "-.5",
                                 "5.",
                                 "-5.",
                                 "1e3",
                                 "1E+3",
                                 "1e-3",
                                 "1.e2",
                                 "+1.5",
                                 "+0",
                                 "1234.5",
                                 "-98765.4321",
                                 "0.1",
                                 "0.30000000000000004",
                                 "9007199254740993",
                                 "123456789012345678901234567890",
                                 "1.7976931348623157e308",
                                 "1.7976931348623159e308",
                                 "1e309",
                                 "-1e309",
                                 "2.2250738585072011e-308",
                                 "4.9406564584124654e-324",
                                 "2e-324",
                                 "1e-400",
                                 "-1e-400",
                                 "inf",
                                 "-inf",
                                 "INF",
                                 "nan",
                                 "-nan",
                                 "nan(1)",
                                 "infinity",
                                 "0x10",
                                 "-0x1p3",
                                 "1e",
                                 "1e+",
                                 "1e-",
                                 ".",
                                 "-",
                                 "",
                                 "-.",
                                 ".e5",
                                 " 1.5",
                                 "  -2",
                                 "1.5 ",
                                 "1,5",
                                 "--1",
                                 "-+1",
                                 "1.2.3",
                                 "00012.50",
                                 "1e3.5",
                                 "\t1",
                                 "1\n",
                                 "１２",
                                 "1５",
                                 "-" + longDigits,
                                 "0." + longDigits,
                                 longDigits + "e-30",
                                 "1" + std::string(31, '0'),
                                 "1" + std::string(32, '0')};
    for (const std::string& text : texts) {
        const std::u16string u16 = U16(text);
        // The explicit char16_t picks the UTF-16 form of TextToReal, which also has one for bytes.
        EXPECT_EQ(RealBits<char16_t>(TextToReal, u16), RealBits<char16_t>(ScanTextToReal, u16))
            << text;
    }
}

// Reals: writing

TEST(RealToText, WritesFifteenSignificantDigitsFixedOrScientific)
{
    // Fixed notation covers decimal exponents from -4 to 14, and the rest is written with E,
    // without a plus sign or padding. Fifteen digits hide the noise of binary sums: 0.1 + 0.2 is
    // 0.30000000000000004 and comes out as 0.3. Trailing zeros are dropped and negative zero loses
    // its sign.
    const struct {
        double value;
        const char* expected;
    } cases[] = {
        {0.0, "0"},
        {-0.0, "0"},
        {1.0, "1"},
        {2.5, "2.5"},
        {1000, "1000"},
        {-0.25, "-0.25"},
        {0.1, "0.1"},
        {0.1 + 0.2, "0.3"},
        {0.0001, "0.0001"},
        {0.00015, "0.00015"},
        {0.00001, "1E-5"},
        {-0.000012, "-1.2E-5"},
        {123456789012345.0, "123456789012345"},
        {999999999999999.0, "999999999999999"},
        {1e14, "100000000000000"},
        {1e15, "1E15"},
        {1.5e20, "1.5E20"},
        {12345678901234567.0, "1.23456789012346E16"},
        {1.0 / 3, "0.333333333333333"},
        {2.0 / 3, "0.666666666666667"},
        {-2.0 / 3, "-0.666666666666667"},
        {100.0 / 3, "33.3333333333333"},
        {std::numeric_limits<double>::max(), "1.79769313486232E308"},
        {std::numeric_limits<double>::min(), "2.2250738585072E-308"},
        {std::numeric_limits<double>::denorm_min(), "4.94065645841247E-324"},
        {std::numeric_limits<double>::infinity(), "INF"},
        {-std::numeric_limits<double>::infinity(), "-INF"},
        {std::numeric_limits<double>::quiet_NaN(), "NAN"},
    };
    for (const auto& c : cases) EXPECT_EQ(U8(RealToText(c.value)), c.expected) << c.value;
}

// Writers put numbers straight into their lines, in the room that the
// longest text needs.
TEST(RealToText, TheLongestTextsFitTheRoomThatWritersLeave)
{
    // The quicker ways use the room as scratch beyond the text's end: most
    // for one decimal of fifteen digits and for eight whole digits.
    const double reals[] = {-1.23456789012345e-308,
                            -std::numeric_limits<double>::denorm_min(),
                            -0.000123456789012345,
                            -12345678901234.5,
                            -99999999.999,
                            -123456789012345.0,
                            -1.23456789012345e100,
                            -std::numeric_limits<double>::max(),
                            -std::numeric_limits<double>::infinity()};
    for (const double x : reals) {
        std::array<char16_t, kLongestNumberText> room;
        // The return value is the length, and only that many units are compared, so what a quicker
        // way leaves in the room after the text does not matter.
        const std::u16string_view written(room.data(), WriteRealText(room.data(), x));
        EXPECT_EQ(written, RealToText(x)) << x;
    }
    // The minimum is the longest integer text, eleven characters with its sign.
    for (const int32_t n : {std::numeric_limits<int32_t>::min(), -1, 0}) {
        std::array<char16_t, kLongestNumberText> room;
        const std::u16string_view written(room.data(), WriteIntText(room.data(), n));
        EXPECT_EQ(written, IntToText(n)) << n;
    }
}

TEST(RealToText, RoundsExactTiesAwayFromZero)
{
    // Each value lies exactly halfway between two 15-digit texts.
    const struct {
        double value;
        const char* expected;
    } cases[] = {
        {2.384185791015625e-7, "2.38418579101563E-7"},  // 2^-22
        {-2.384185791015625e-7, "-2.38418579101563E-7"},
        {1234567890123445.0, "1.23456789012345E15"},
        {12345678901234450.0, "1.23456789012345E16"},
        {999999999999999.5, "1E15"},
    };
    // Rounding ties to the even digit, as many library formatters do, would give
    // 2.38418579101562E-7 in the first row. In the last row the carry runs through all fifteen
    // nines, which moves the value to 1E15 and so out of fixed notation.
    for (const auto& c : cases) EXPECT_EQ(U8(RealToText(c.value)), c.expected) << c.value;
}

// The exact decimal expansion of x, rounded by hand to 15 digits with ties
// away from zero, as a text that from_chars reads.
std::string ReferenceFifteenDigits(double x)
{
    std::array<char, 1024> exact{};
    // No double has more than 767 significant digits, so 800 decimals show the exact value and
    // to_chars itself rounds nothing. The sign is taken off here and put back at the end, which
    // keeps the digit positions below the same for negative values.
    const auto end = std::to_chars(exact.data(), exact.data() + exact.size(), std::fabs(x),
                                   std::chars_format::scientific, 800)
                         .ptr;
    const std::string text(exact.data(), end);
    // The text has the form d.ddd...e±xx: one digit, the point, then fourteen more from index 2.
    // Index 16 is therefore the sixteenth digit, the first to be cut off.
    std::string digits = text.substr(0, 1) + text.substr(2, 14);
    int exponent = std::stoi(text.substr(text.find('e') + 1));
    // Since the expansion is exact, one digit decides: 5 or more means at least halfway, and
    // halfway goes away from zero.
    if (text[16] >= '5') {
        int i = 14;
        while (i >= 0 && digits[static_cast<std::size_t>(i)] == '9')
            digits[static_cast<std::size_t>(i--)] = '0';
        // All fifteen digits were nines and are now zeros. For 999999999999999.5 the digits become
        // 1 and fourteen zeros and the exponent goes from 14 to 15.
        if (i < 0) {
            digits = "1" + digits.substr(0, 14);
            ++exponent;
        } else {
            ++digits[static_cast<std::size_t>(i)];
        }
    }
    // The digits are written as a whole number without a point, so the exponent drops by the
    // fourteen places that stood behind it: 2.5 becomes 250000000000000e-14.
    return (x < 0 ? "-" : "") + digits + "e" + std::to_string(exponent - 14);
}

double ReadNarrow(const std::string& text)
{
    double value = 0;
    // The error code is not looked at: from_chars leaves the value alone when it fails, so such a
    // text gives 0.
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// Fifteen digits survive a trip through a double, so equal values mean
// equal digits.
void ExpectRoundedLikeReference(double x)
{
    // The two texts differ in layout, for instance "2.5" against "250000000000000e-14", so they
    // are compared by the double they read as. This needs values in the normal range, because
    // denormals carry fewer digits; the loops that call this stay far above them.
    const std::u16string text = RealToText(x);
    EXPECT_EQ(TextToReal(text), ReadNarrow(ReferenceFifteenDigits(x)))
        << U8(text) << " for " << ReferenceFifteenDigits(x);
}

TEST(RealToText, AgreesWithExactRoundingOnRandomValues)
{
    std::mt19937_64 random(318);
    std::uniform_real_distribution<double> mantissa(-10.0, 10.0);
    std::uniform_int_distribution<int> exponent(-300, 300);
    // Both draws are arguments of one call, whose order C++ leaves open, so the same seed may
    // produce other values with another compiler.
    for (int i = 0; i < 20000; ++i)
        ExpectRoundedLikeReference(std::ldexp(mantissa(random), exponent(random)));
}

TEST(RealToText, AgreesWithExactRoundingOnValuesNearTies)
{
    // Odd multiples of small powers of two have short exact expansions, many
    // of them exactly 16 digits ending in 5.
    std::mt19937_64 random(2024);
    std::uniform_int_distribution<uint64_t> odd(1, uint64_t{1} << 40);
    std::uniform_int_distribution<int> shift(1, 60);
    for (int i = 0; i < 20000; ++i) {
        // An odd number divided by 2^k has exactly k decimals and ends in 5, as 3/4 = 0.75 does.
        // The odd number stays below 2^53, so neither the cast nor ldexp rounds and the short
        // expansion is kept.
        const double x = std::ldexp(static_cast<double>(odd(random) | 1), -shift(random));
        ExpectRoundedLikeReference(x);
        ExpectRoundedLikeReference(-x);
    }
}

TEST(RealToText, AgreesWithExactRoundingOnShortDecimals)
{
    // Values as drawings hold them: a few decimals, any magnitude, and the
    // edges of fixed notation.
    std::mt19937_64 random(42);
    std::uniform_int_distribution<int64_t> whole(-999999999999999, 999999999999999);
    std::uniform_int_distribution<int> decimals(0, 18);
    for (int i = 0; i < 20000; ++i) {
        // The shift spreads the magnitudes: without it nearly all draws would have fourteen or
        // fifteen digits, while 999999999999999 >> 39 leaves 1818.
        const std::string text =
            std::to_string(whole(random) >> (i % 40)) + "e-" + std::to_string(decimals(random));
        ExpectRoundedLikeReference(ReadNarrow(text));
    }
    // The notation is chosen after rounding: 0.00009999999999999999 lies below 0.0001, rounds up
    // to it at fifteen digits and is written in fixed form.
    const struct {
        double value;
        const char* expected;
    } cases[] = {
        {123.456, "123.456"},
        {-1234.5, "-1234.5"},
        {0.0001, "0.0001"},
        {0.000123, "0.000123"},
        {0.00009999999999999999, "0.0001"},
        {100000000000000.5, "100000000000001"},
        {999999999999999.4, "999999999999999"},
        {0.0123456789, "0.0123456789"},
        {0.01234567891, "0.01234567891"},
        {1e-4 * 1.5, "0.00015"},
    };
    for (const auto& c : cases) EXPECT_EQ(U8(RealToText(c.value)), c.expected) << c.value;
}

// The text of a short decimal is its own digits, without trailing zeros: a
// value that reads back right is not enough for the host, which compares
// answers line by line.
TEST(RealToText, WritesShortDecimalsDigitForDigit)
{
    std::mt19937_64 random(7);
    for (int i = 0; i < 50000; ++i) {
        const int decimals = static_cast<int>(random() % 6);
        const auto digits = static_cast<int64_t>(random() % 1000000000000000);  // up to 15
        // Dropping up to 47 bits mixes short numbers in with the fifteen-digit ones.
        const int64_t units = digits >> (random() % 48);
        // Zero has no sign in its text, so it could not meet the check of -x below.
        if (units == 0) continue;
        std::string whole = std::to_string(units);
        // Zeros in front leave at least one digit before the point: 42 with five decimals becomes
        // "000042" and then "0.00042".
        if (static_cast<int>(whole.size()) <= decimals)
            whole.insert(0, static_cast<std::size_t>(decimals + 1) - whole.size(), '0');
        std::string expected = whole;
        if (decimals > 0)
            expected.insert(expected.size() - static_cast<std::size_t>(decimals), ".");
        // Zeros are stripped only behind a point; without this condition 100 would shrink to 1.
        if (decimals > 0) {
            while (expected.back() == '0') expected.pop_back();
            // When the decimals were nothing but zeros the point goes too: 1500 with two decimals
            // passes from "15.00" through "15." to "15".
            if (expected.back() == '.') expected.pop_back();
        }
        const double x = ReadNarrow(expected);
        if (std::fabs(x) < 1e-4) continue;  // written with an exponent
        ASSERT_EQ(U8(RealToText(x)), expected);
        ASSERT_EQ(U8(RealToText(-x)), "-" + expected);
    }
}

TEST(RealToText, WritesTextThatReadsBackToTheSameText)
{
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> mantissa(-10.0, 10.0);
    // The lower exponents reach into the denormals. The upper bound keeps values finite: 10 times
    // 2^1020 is about 1.1e308, whereas an "INF" would read back as 0.
    std::uniform_int_distribution<int> exponent(-1070, 1020);
    for (int i = 0; i < 5000; ++i) {
        const std::u16string text = RealToText(std::ldexp(mantissa(random), exponent(random)));
        // The texts are compared, not the doubles: fifteen digits do not always bring back the
        // same double, but the double they do give must be written with the same fifteen digits.
        EXPECT_EQ(RealToText(TextToReal(text)), text) << U8(text);
    }
}

// Numbers as bytes

// Each byte as the UTF-16 character of the same value, so that a byte
// beyond ASCII stays beyond it.
std::u16string Widen(std::string_view bytes)
{
    std::u16string text;
    // The cast to unsigned char comes first because a signed char would be sign-extended: byte B1
    // would become U+FFB1 instead of U+00B1.
    for (const char c : bytes) text += static_cast<char16_t>(static_cast<unsigned char>(c));
    return text;
}

// Bytes read as the UTF-16 text of the same characters: the same integer,
// the same bits of a real or the same overflow.
void ExpectBytesReadLikeText(std::string_view bytes)
{
    const std::u16string text = Widen(bytes);
    EXPECT_EQ(TextToInt(bytes), TextToInt(text)) << bytes;
    // The template argument selects the byte or the UTF-16 form of TextToReal. Since RealBits
    // catches the overflow, a text that throws in one form must throw in the other.
    EXPECT_EQ(RealBits<char>(TextToReal, bytes), RealBits<char16_t>(TextToReal, text)) << bytes;
}

TEST(NumberBytes, ReadAsTheSameUtf16Text)
{
    // Byte B1 without its top bit is 31, the digit 1, so a reader that masks or miscasts bytes
    // would accept it. Some digits are written as \x31 because a hexadecimal escape swallows the
    // hexadecimal digits that follow it. The last text gets its length explicitly, or it would end
    // before the zero byte.
    const std::string texts[] = {
        "0", "-0", "42", " 42", "-2147483648", "2147483648", "$7fffffff", "0x80000000", "x1F", "$",
        "1.5", "  -0.25", "+1.5", ".5", "5.", "1e3", "1.e+2", "2.5e-3", "0.1", "-98765.4321",
        "9007199254740993", "123456789012345678901234567890", "1.7976931348623157e308", "1e309",
        "-1e309", "4.9406564584124654e-324", "1e-400", "1e", "1e+", ".", "-", "", "1,5", "--1",
        "1.2.3", "inf", "nan", "0x1p3", "\t1", "1\n", "1" + std::string(400, '0'),
        "0." + std::string(300, '0') + "125e300",
        // Bytes beyond ASCII: a UTF-8 and a CP932 fullwidth one, and bytes
        // whose low seven bits or sign extension would make a digit or a
        // sign of them.
        "\xEF\xBC\x91", "1\xEF\xBC\x95", "\x82\x50", "\xB1", "1\xB0", "\xAD\x31", "1\xAE\x35",
        "\xB1\xB2", "$\xC1", "1e\xB3", "\xA0\x31", "\xFF", std::string("1\0", 2)};
    for (const std::string& text : texts) ExpectBytesReadLikeText(text);
}

TEST(NumberBytes, ReadRandomTextsAsTheSameUtf16Text)
{
    // Forty of the sixty characters are digits, so that many draws are real numbers or come close
    // to one instead of failing at the first character.
    static constexpr std::string_view kAlphabet =
        "0123456789012345678901234567890123456789"
        "..--+eEexX$ aF\xB0\xB1\xAD\xAE\x80\xFF";
    std::mt19937_64 random(23);
    for (int i = 0; i < 100000; ++i) {
        std::string text(random() % 24, ' ');
        for (char& c : text) c = kAlphabet[random() % kAlphabet.size()];
        ExpectBytesReadLikeText(text);
    }
}

// A number written as bytes and as UTF-16 gives the same characters.
template <class Number>
void ExpectBytesWrittenLikeText(Number x)
{
    // The pointer type chooses between the byte and the UTF-16 writer, and the constexpr branch
    // between real and integer, so one lambda serves all four combinations.
    const auto write = [x](auto* out) {
        if constexpr (std::is_same_v<Number, double>)
            return WriteRealText(out, x);
        else
            return WriteIntText(out, x);
    };
    std::array<char16_t, kLongestNumberText> text;
    std::array<char, kLongestNumberText> bytes;
    const std::u16string_view written(text.data(), write(text.data()));
    const std::string_view writtenBytes(bytes.data(), write(bytes.data()));
    // A fatal assertion leaves only this helper, so the loops that call it carry on with the next
    // number.
    ASSERT_EQ(Widen(writtenBytes), written) << x;
}

TEST(NumberBytes, WriteTheSameTextAsUtf16)
{
    const double reals[] = {0.0,
                            -0.0,
                            1.0,
                            -0.25,
                            -12345678901234.5,
                            -99999999.999,
                            123.456,
                            0.0001,
                            0.00001,
                            999.9995,
                            999999999999999.0,
                            1e15,
                            2.384185791015625e-7,
                            1.0 / 3,
                            std::numeric_limits<double>::max(),
                            -std::numeric_limits<double>::denorm_min(),
                            std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity(),
                            std::numeric_limits<double>::quiet_NaN()};
    for (const double x : reals) ExpectBytesWrittenLikeText(x);
    std::mt19937_64 random(318);
    for (int i = 0; i < 100000; ++i) {
        // Any 64 bits are taken as a double, which brings in huge, denormal and non-finite values;
        // those are rare among numbers in practice, so the next call adds decimals in thousandths
        // of many magnitudes.
        ExpectBytesWrittenLikeText(std::bit_cast<double>(random()));
        ExpectBytesWrittenLikeText(static_cast<double>(static_cast<int64_t>(random()) >> (i % 50)) /
                                   1000);
    }
    for (const int32_t n : {0, 7, -7, 1000000, std::numeric_limits<int32_t>::min(),
                            std::numeric_limits<int32_t>::max()})
        ExpectBytesWrittenLikeText(n);
}

// Values without an exponent are written quicker ways than the general
// rounding of the exact value, short decimals quickest; every value must
// come out the same either way, whether it is a short decimal, its
// neighbour or neither, on either side of each bound of the quicker ways.
bool WritesLikeTheLongWay(double x)
{
    // Each writer gets its own buffer, since both results are views that must still be intact when
    // they are compared and printed.
    std::array<char, kLongestNumberText> quick;
    std::array<char, kLongestNumberText> rounded;
    const std::string_view quickText(quick.data(), WriteRealText(quick.data(), x));
    const std::string_view roundedText(rounded.data(), WriteRoundedRealText(rounded.data(), x));
    if (quickText == roundedText) return true;
    // Hexadecimal notation shows the exact double, which a rounded decimal would not identify. The
    // result is returned as well, so that the caller can stop its loops at the first difference.
    ADD_FAILURE() << std::hexfloat << x << ": " << quickText << " against " << roundedText;
    return false;
}

TEST(RealToText, WritesWithoutAnExponentAsTheLongWayDoes)
{
    // Several entries sit in pairs around a step in number size or digit count: 4294967.295 and
    // 4294967.296 lie on either side of 2^32 thousandths, and 4503599627370495.5 is the last half
    // below 2^52. Others are ties or carries at fifteen digits, such as 999999999999999.5.
    const double bounds[] = {0.0005,
                             9.999999999999999,
                             0.00099999999999999995,
                             99999999999999.95,
                             1.0 / 3,
                             2.0 / 3,
                             1234.56789012345,
                             0.000123456789012345,
                             999.9995,
                             0.001,
                             0.0001,
                             0.00009999999999999999,
                             0.1 + 0.2,
                             1234.5675,
                             99999999.999,
                             99999999.9995,
                             100000000,
                             100000000.001,
                             4294967.295,
                             4294967.296,
                             999999999999.999,
                             999999999999999.0,
                             999999999999999.5,
                             1e15,
                             4503599627370495.5,
                             9007199254740993.0,
                             2.384185791015625e-7,
                             std::numeric_limits<double>::denorm_min(),
                             std::numeric_limits<double>::min(),
                             std::numeric_limits<double>::max()};
    // Takes the value, the next double towards zero and the next one upwards, with both signs, so
    // that a bound that is off by one double shows. Above the largest double comes infinity, which
    // both writers must also treat alike.
    const auto withNeighbours = [](double x) {
        for (const double y : {x, std::nextafter(x, 0.0), std::nextafter(x, HUGE_VAL)})
            if (!WritesLikeTheLongWay(y) || !WritesLikeTheLongWay(-y)) return false;
        return true;
    };
    for (const double x : bounds) ASSERT_TRUE(withNeighbours(x));
    // The powers run past both ends of fixed notation, which reaches from 1e-4 to just below 1e15.
    for (int exponent = -5; exponent <= 16; ++exponent)
        ASSERT_TRUE(withNeighbours(std::pow(10.0, exponent)));
    // A single division of two exact whole numbers is rounded once, so it gives the double nearest
    // to the decimal, the same one that reading its text gives.
    for (const int64_t whole : {0, 7, 99999999})
        for (int64_t thousandths = 0; thousandths < 1000; ++thousandths)
            ASSERT_TRUE(withNeighbours(static_cast<double>(whole * 1000 + thousandths) / 1000));
    std::mt19937_64 random(2026);
    for (int i = 0; i < 300000; ++i) {
        const auto digits = static_cast<std::size_t>(random() % 17);
        // The + 1 keeps the divisor above 1: with no digits it is 2, and units is 0 or 1.
        const auto units = random() % static_cast<uint64_t>(std::pow(10.0, digits) + 1);
        const double x = static_cast<double>(units) / std::pow(10.0, random() % 7);
        ASSERT_TRUE(withNeighbours(x));
        ASSERT_TRUE(WritesLikeTheLongWay(std::bit_cast<double>(random())));
        // All 53 bits, and odd multiples of small powers of two, whose
        // expansions are short enough to end exactly halfway.
        const auto exponent = static_cast<int>(random() % 66) - 15;
        // The shift by 11 leaves 53 random bits. With exponents from -15 to 50 the values begin
        // near 0.00003 and end above 1e15, so they cross both limits of fixed notation.
        const auto fraction = static_cast<double>(random() >> 11);
        ASSERT_TRUE(WritesLikeTheLongWay(std::ldexp(1.0 + std::ldexp(fraction, -53), exponent)));
        // The shift binds before the or: forty random bits remain and the lowest is then set.
        // Scaling by exponent - 40 keeps the value below 2^exponent, in the same span as above.
        const auto odd = static_cast<double>(random() >> 24 | 1);
        ASSERT_TRUE(WritesLikeTheLongWay(std::ldexp(odd, exponent - 40)));
    }
}

TEST(PointDist, WorksInExtendedPrecision)
{
    EXPECT_EQ(PointDist(1, 2, 4, 6), 5.0);
    EXPECT_EQ(PointDist(4, 6, 1, 2), 5.0);
    EXPECT_EQ(PointDist(7, 7, 7, 7), 0.0);
    // The squares lie beyond the double range, the distance does not.
    EXPECT_DOUBLE_EQ(PointDist(0, 0, 3e200, 4e200), 5e200);
    // The squares, near 1e-399, are too small even for a denormal; computed in doubles they would
    // vanish and the distance would be 0. These two checks allow a few units in the last place
    // because the inputs are not exact decimals.
    EXPECT_DOUBLE_EQ(PointDist(0, 0, 3e-200, 4e-200), 5e-200);
}

// Text indexing

// The bounds are the exact decimals 1e-10 and 1e-12. The double nearest to
// 1e-10 lies above it and the one nearest to 1e-12 below it; and a
// difference whose rounding crosses a bound is decided by its exact value.
TEST(DecimalBound, DecidesDifferencesExactly)
{
    const DecimalBound e10{10};
    const DecimalBound e12{12};
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Infinity minus infinity is NaN, and a NaN difference is not covered, even though the two
    // operands are equal.
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        const DecimalBound& bound;
        double a, b;
        bool covered;  // |a - b| <= bound
    };
    // The double 1e-10 exceeds the decimal by about 3.6e-27, and its neighbours are about 1.3e-26
    // away. Taking off 5e-27 therefore brings the exact difference under the bound although the
    // rounded one stays at 1e-10; taking off 3e-27 does not. The double 1e-12 falls short by about
    // 2e-29, so adding 8e-29 crosses the bound and adding 1e-29 does not.
    const Case cases[] = {
        {"1e-10", e10, 1e-10, 0, false},
        {"the double below 1e-10", e10, std::nextafter(1e-10, 0.0), 0, true},
        {"-1e-10", e10, -1e-10, 0, false},
        {"1e-10 - 5e-27, rounded to 1e-10", e10, 1e-10, 5e-27, true},
        {"1e-10 - 3e-27", e10, 1e-10, 3e-27, false},
        {"the same, turned round", e10, 5e-27, 1e-10, true},
        {"1e-12", e12, 1e-12, 0, true},
        {"the double above 1e-12", e12, std::nextafter(1e-12, 1.0), 0, false},
        {"1e-12 + 8e-29, rounded to 1e-12", e12, 1e-12, -8e-29, false},
        {"1e-12 + 1e-29", e12, 1e-12, -1e-29, true},
        {"neighbours near a million", e12, 1e6, std::nextafter(1e6, 2e6), false},
        {"equal large values", e12, 1e300, 1e300, true},
        {"opposite large values", e12, 1e308, -1e308, false},
        {"not a number", e10, nan, 0, false},
        {"infinities", e10, inf, inf, false},
    };
    for (const Case& c : cases) {
        // The row's name is added to the failure message, because the numbers alone print too
        // coarsely to tell these cases apart.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.bound.Covers(c.a, c.b), c.covered);
    }
}

TEST(Tolerance, ExceedsAndNegligibleAreExactAt1e10)
{
    // No double equals the decimal 1e-10: the literal lies just above it and this neighbour just
    // below, so the pair encloses the bound as tightly as possible.
    const double below = std::nextafter(1e-10, 0.0);
    EXPECT_TRUE(ExceedsTolerance(1e-10));
    EXPECT_FALSE(ExceedsTolerance(below));
    // The sign counts here, so a large negative value does not exceed the tolerance, while
    // IsNegligible goes by magnitude.
    EXPECT_FALSE(ExceedsTolerance(-1.0));
    EXPECT_FALSE(ExceedsTolerance(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_TRUE(ExceedsTolerance(std::numeric_limits<double>::infinity()));
    EXPECT_FALSE(IsNegligible(-1e-10));
    EXPECT_TRUE(IsNegligible(-below));
    EXPECT_TRUE(IsNegligible(0.0));
    // NaN neither exceeds the tolerance nor is negligible, so one function cannot be replaced by
    // the negation of the other.
    EXPECT_FALSE(IsNegligible(std::numeric_limits<double>::quiet_NaN()));
}

TEST(TextIndexing, CountsAndTakesCodeUnits)
{
    EXPECT_EQ(TextLength(u""), 0);
    // Lengths and positions count UTF-16 units: the emoji takes two, which makes three with the
    // letter.
    EXPECT_EQ(TextLength(u"a\U0001F600"), 3);
    EXPECT_EQ(TextCharAt(u"abc", 0), u"a");
    EXPECT_EQ(TextCharAt(u"abc", 2), u"c");
    EXPECT_EQ(TextCharAt(u"\U0001F600", 1), u"\xDE00");
    EXPECT_EQ(TextCharAt(u"abc", 3), u"");
    EXPECT_EQ(TextCharAt(u"abc", -1), u"");
}

TEST(TextIndexing, TextPosFindsTheFirstOccurrence)
{
    EXPECT_EQ(TextPos(u"lg", u"lgn"), 0);
    EXPECT_EQ(TextPos(u"n", u"lgn"), 2);
    EXPECT_EQ(TextPos(u"ab", u"xabab"), 1);
    EXPECT_EQ(TextPos(u"x", u"abc"), -1);
    EXPECT_EQ(TextPos(u"abcd", u"abc"), -1);
    // An empty needle is not found, even in an empty text, whereas the standard find would report
    // position 0.
    EXPECT_EQ(TextPos(u"", u"abc"), -1);
    EXPECT_EQ(TextPos(u"a", u""), -1);
    EXPECT_EQ(TextPos(u"", u""), -1);
}

TEST(TextIndexing, TextFromAndTextMidClampTheirRange)
{
    EXPECT_EQ(TextFrom(u"file=abc", 5), u"abc");
    EXPECT_EQ(TextFrom(u"ab", 5), u"");
    EXPECT_EQ(TextFrom(u"ab", 2), u"");
    EXPECT_EQ(TextFrom(u"abc", 0), u"abc");
    EXPECT_EQ(TextFrom(u"abc", -4), u"abc");
    EXPECT_EQ(TextMid(u"abc", 2, 1), u"c");
    EXPECT_EQ(TextMid(u"abc", 1, 10), u"bc");
    EXPECT_EQ(TextMid(u"abc", 0, -1), u"");
    EXPECT_EQ(TextMid(u"abc", 0, 0), u"");
    // A negative start is raised to 0 without shortening the count, so three characters come back
    // and not just the one up to index 1.
    EXPECT_EQ(TextMid(u"abcdef", -2, 3), u"abc");
    EXPECT_EQ(TextMid(u"abc", 3, 1), u"");
    // Start plus count would overflow 32 bits here, so the end must be clamped without forming
    // that sum in int32_t.
    EXPECT_EQ(TextMid(u"abc", 1, std::numeric_limits<int32_t>::max()), u"bc");
}

// Character tests

TEST(IsAllBlanks, SeesBlanksIdeographicSpacesAndControlCharactersAsNothing)
{
    EXPECT_TRUE(IsAllBlanks(u""));
    EXPECT_TRUE(IsAllBlanks(u" \u3000 \t\r\n\x01\x1F"));
    EXPECT_FALSE(IsAllBlanks(u"a\u3000b \tc"));
    // The delete character counts as something shown, unlike the control characters below the
    // space.
    EXPECT_FALSE(IsAllBlanks(u"\r\n\x01\x7F"));
    for (const std::u16string_view shown : {u"\u00A0", u"\uFF0C", u"\U0001F600"})
        EXPECT_FALSE(IsAllBlanks(shown));
}

TEST(IsHalfWidth, AcceptsPrintableAsciiAndHalfWidthKatakana)
{
    // The rows stand at the edges of the accepted ranges: space and ~ for ASCII, U+FF61 and U+FF9F
    // for katakana, with the neighbours U+FF60 and U+FFA0 outside. The text must be exactly one
    // character, so "" and "~a" fail.
    const struct {
        std::u16string_view c;
        bool expected;
    } cases[] = {
        {u"A", true},      {u" ", true},      {u"~", true},       {u"\uFF71", true},
        {u"\uFF61", true}, {u"\uFF9F", true}, {u"\u3042", false}, {u"\uFF21", false},
        {u"\t", false},    {u"\x7F", false},  {u"\uFF60", false}, {u"\uFFA0", false},
        {u"", false},      {u"~a", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsHalfWidth(c.c), c.expected) << U8(c.c);
}

TEST(SurrogateKind, TellsTheHalvesOfAPair)
{
    // 1 means a first half, 2 a second half and 0 neither. DBFF and DC00 are the values where the
    // two ranges meet, and E000 is the first one after them.
    EXPECT_EQ(SurrogateKind(u"\xD83D"), 1);
    EXPECT_EQ(SurrogateKind(u"\xDBFF"), 1);
    EXPECT_EQ(SurrogateKind(u"\xDE00"), 2);
    EXPECT_EQ(SurrogateKind(u"\xDC00"), 2);
    EXPECT_EQ(SurrogateKind(u"A"), 0);
    EXPECT_EQ(SurrogateKind(u"\xE000"), 0);
    // Only the first unit is looked at, so a complete pair reports its first half.
    EXPECT_EQ(SurrogateKind(u"\U0001F600"), 1);
    EXPECT_EQ(SurrogateKind(u""), 0);
}

// Services

TEST(HasFile, IsTrueForFilesOnly)
{
    TempDir dir;
    WriteBytes(dir.path() + "/data.txt", "x");
    std::filesystem::create_directory(std::filesystem::path(dir.path()) / "folder");
    EXPECT_TRUE(HasFile(dir.File("data.txt")));
    // The folder exists, so a test for mere existence would wrongly succeed here.
    EXPECT_FALSE(HasFile(dir.File("folder")));
    EXPECT_FALSE(HasFile(dir.File("missing.txt")));
    EXPECT_FALSE(HasFile(u""));
}

TEST(HasFile, TakesUnicodeNames)
{
    TempDir dir;
    WriteBytes(dir.path() + "/図面 テスト.txt", "x");
    EXPECT_TRUE(HasFile(dir.File("図面 テスト.txt")));
}

TEST(RemoveFile, DeletesFilesAndReportsWhatItCannotDelete)
{
    TempDir dir;
    WriteBytes(dir.path() + "/点.txt", "x");
    std::filesystem::create_directory(std::filesystem::path(dir.path()) / "folder");
    EXPECT_TRUE(RemoveFile(dir.File("点.txt")));
    EXPECT_FALSE(HasFile(dir.File("点.txt")));
    // A file that is already gone counts as a failure, so true means that this call deleted
    // something.
    EXPECT_FALSE(RemoveFile(dir.File("点.txt")));
    EXPECT_FALSE(RemoveFile(dir.File("folder")));
    // The refusal must leave the folder in place, even though it is empty and a general remove
    // call would delete it.
    EXPECT_TRUE(std::filesystem::is_directory(std::filesystem::path(dir.path()) / "folder"));
    EXPECT_FALSE(RemoveFile(dir.File("no-such-folder/x.txt")));
    EXPECT_FALSE(RemoveFile(u""));
    EXPECT_FALSE(RemoveFile(u"   "));
}

TEST(EscPressed, FollowsTheKeyboard)
{
    {
        // The probe answers for the keyboard while this object lives. It needs a name, since a
        // temporary would be destroyed at the end of its statement, and the block ends it before
        // the next probe is set.
        const EscProbeScope held([] { return true; });
        EXPECT_TRUE(EscPressed());
    }
    const EscProbeScope released([] { return false; });
    EXPECT_FALSE(EscPressed());
}

TEST(PackRGB, PutsRedLowAndLetsComponentsSpill)
{
    EXPECT_EQ(PackRGB(255, 0, 0), 255);
    EXPECT_EQ(PackRGB(0, 255, 0), 65280);
    EXPECT_EQ(PackRGB(0, 0, 255), 16711680);
    EXPECT_EQ(PackRGB(1, 2, 3), 1 + 2 * 256 + 3 * 65536);
    // Components are added with weights 1, 256 and 65536 and not masked, so 256 in red is the same
    // as 1 in green.
    EXPECT_EQ(PackRGB(256, 0, 0), PackRGB(0, 1, 0));
    EXPECT_EQ(PackRGB(0, 0, 256), 16777216);
    EXPECT_EQ(PackRGB(-1, 0, 0), -1);
    // The product with 65536 is cut to its low 32 bits: 7FFFFFFF0000 leaves FFFF0000, which is
    // -65536 as a signed number.
    EXPECT_EQ(PackRGB(0, 0, 0x7FFFFFFF), static_cast<int32_t>(0xFFFF0000u));
}

}  // namespace
