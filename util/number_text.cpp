// Text to numbers and back, the way the exchange and settings files write
// them: lenient reading that gives 0 for what does not read, and the general
// format with 15 significant digits. Allocation-free on the hot paths.
#include "util/number_text.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

namespace {

// 10^0 to 10^(N - 1), each exact: in doubles every power up to 10^22 is, and
// a product of exact powers that is exact comes out exact.
template <class Number, std::size_t N>
constexpr std::array<Number, N> PowersOfTen()
{
    std::array<Number, N> powers{};
    Number power = 1;
    for (Number& p : powers) {
        p = power;
        power *= 10;
    }
    return powers;
}

// The powers that a double holds exactly, by which the readers scale, and
// those that a uint64_t holds, by which the writers count and scale digits.
constexpr std::size_t kExactPowers = 23;
constexpr auto kPowersOfTen = PowersOfTen<double, kExactPowers>();
static_assert(kPowersOfTen[kExactPowers - 1] == 1e22);
constexpr auto kWholePowersOfTen = PowersOfTen<uint64_t, 20>();

// Character classes

// The value of an ASCII digit, and above 9 for any other character: bytes
// are taken as unsigned, so that no byte of a multibyte text reads as one.
template <class Char>
unsigned DigitOf(Char c) noexcept
{
    return static_cast<unsigned>(static_cast<std::make_unsigned_t<Char>>(c)) - unsigned{'0'};
}

template <class Char>
bool IsAsciiDigit(Char c) noexcept
{
    return DigitOf(c) <= 9;
}

template <class Char>
int HexDigitValue(Char c) noexcept
{
    if (IsAsciiDigit(c)) return static_cast<int>(DigitOf(c));
    if (c >= Char('a') && c <= Char('f')) return c - 'a' + 10;
    if (c >= Char('A') && c <= Char('F')) return c - 'A' + 10;
    return -1;
}

template <class Char>
std::size_t SkipBlanks(std::basic_string_view<Char> s, std::size_t i) noexcept
{
    while (i < s.size() && s[i] == Char(' ')) ++i;
    return i;
}

// Integers

// Value of a hexadecimal digit run taken as a 32-bit pattern; nothing when a
// character is not a digit, the run is empty or it has more than eight
// significant digits.
template <class Char>
bool ReadHexPattern(std::basic_string_view<Char> digits, uint32_t& pattern) noexcept
{
    if (digits.empty()) return false;
    uint32_t value = 0;
    int significant = 0;
    for (const Char c : digits) {
        const int digit = HexDigitValue(c);
        if (digit < 0) return false;
        if (value == 0 && digit == 0) continue;
        if (++significant > 8) return false;
        value = value << 4 | static_cast<uint32_t>(digit);
    }
    pattern = value;
    return true;
}

// Magnitude of a decimal digit run, when it is at most `limit`.
template <class Char>
bool ReadDecimalMagnitude(std::basic_string_view<Char> digits, uint32_t limit,
                          uint32_t& magnitude) noexcept
{
    if (digits.empty()) return false;
    uint64_t value = 0;
    for (const Char c : digits) {
        if (!IsAsciiDigit(c)) return false;
        value = value * 10 + DigitOf(c);
        if (value > limit) return false;
    }
    magnitude = static_cast<uint32_t>(value);
    return true;
}

// Length of the prefix that introduces a hexadecimal number, 0 if none.
template <class Char>
std::size_t HexPrefixLength(std::basic_string_view<Char> s) noexcept
{
    if (s.empty()) return 0;
    if (s[0] == Char('$') || s[0] == Char('x') || s[0] == Char('X')) return 1;
    if (s.size() >= 2 && s[0] == Char('0') && (s[1] == Char('x') || s[1] == Char('X'))) return 2;
    return 0;
}

// Reals: reading

// What one pass over a decimal text learns of it. The value is
// mantissa x 10^(scale + exponent), exactly unless digits were dropped.
struct DecimalScan {
    bool negative = false;
    uint64_t mantissa = 0;  // the first significant digits
    int taken = 0;          // number of digits in the mantissa
    bool dropped = false;   // significant digits beyond the mantissa
    long long scale = 0;
    long long exponent = 0;  // as written, saturated far beyond any double's reach
};

// Significant digits that a uint64_t holds whatever they are.
constexpr int kMantissaDigits = 19;

// Takes a run of digits into the scan. Leading zeros only move the point;
// digits beyond the mantissa only count. Locals keep the loop in registers.
template <class Char>
std::size_t ScanDigits(std::basic_string_view<Char> s, std::size_t i, DecimalScan& scan,
                       bool fraction) noexcept
{
    uint64_t mantissa = scan.mantissa;
    int taken = scan.taken;
    long long scale = scan.scale;
    bool dropped = scan.dropped;
    for (; i < s.size(); ++i) {
        const unsigned digit = DigitOf(s[i]);
        if (digit > 9) break;
        if (mantissa == 0 && digit == 0) {
            scale -= fraction;
        } else if (taken < kMantissaDigits) {
            mantissa = mantissa * 10 + digit;
            ++taken;
            scale -= fraction;
        } else {
            scale += !fraction;
            dropped = dropped || digit != 0;
        }
    }
    scan.mantissa = mantissa;
    scan.taken = taken;
    scan.scale = scale;
    scan.dropped = dropped;
    return i;
}

// Reads the exponent digits after "e" and its sign; the end of the text or
// npos when there is no digit.
template <class Char>
std::size_t ScanExponent(std::basic_string_view<Char> s, std::size_t i, DecimalScan& scan) noexcept
{
    constexpr long long kSaturation = 1'000'000'000;
    const bool negative = i < s.size() && s[i] == Char('-');
    if (i < s.size() && (s[i] == Char('+') || s[i] == Char('-'))) ++i;
    const std::size_t begin = i;
    long long value = 0;
    for (; i < s.size() && IsAsciiDigit(s[i]); ++i)
        value = std::min(value * 10 + DigitOf(s[i]), kSaturation);
    if (i == begin) return std::basic_string_view<Char>::npos;
    scan.exponent = negative ? -value : value;
    return i;
}

// Matches sign, digits, optional point and digits (at least one digit in
// all) and an optional exponent over the whole text.
template <class Char>
bool ScanDecimal(std::basic_string_view<Char> s, DecimalScan& scan) noexcept
{
    std::size_t i = 0;
    if (i < s.size() && (s[i] == Char('+') || s[i] == Char('-')))
        scan.negative = s[i++] == Char('-');
    const std::size_t intBegin = i;
    i = ScanDigits(s, i, scan, false);
    std::size_t digits = i - intBegin;
    if (i < s.size() && s[i] == Char('.')) {
        const std::size_t fracBegin = ++i;
        i = ScanDigits(s, i, scan, true);
        digits += i - fracBegin;
    }
    if (digits == 0) return false;
    if (i < s.size() && (s[i] == Char('e') || s[i] == Char('E'))) i = ScanExponent(s, i + 1, scan);
    return i == s.size();
}

// A mantissa of at most 53 bits times a power of ten up to 10^22 involves
// two exact doubles, and one multiplication or division rounds correctly.
bool ConvertExactly(const DecimalScan& scan, double& value) noexcept
{
    constexpr auto kMaxPower = static_cast<long long>(kExactPowers) - 1;
    const long long power = scan.scale + scan.exponent;
    if (scan.dropped || scan.mantissa > (uint64_t{1} << 53) || power < -kMaxPower ||
        power > kMaxPower)
        return false;
    const auto m = static_cast<double>(scan.mantissa);
    value = power >= 0 ? m * kPowersOfTen[static_cast<std::size_t>(power)]
                       : m / kPowersOfTen[static_cast<std::size_t>(-power)];
    return true;
}

[[noreturn]] void ThrowOverflow()
{
    throw RealOverflow();
}

// from_chars reports overflow and underflow alike; the power of the leading
// digit tells them apart, as a value of magnitude 1 or more cannot
// underflow.
double OutOfRange(const DecimalScan& scan)
{
    if (scan.scale + scan.taken - 1 + scan.exponent >= 0) ThrowOverflow();
    return 0.0;
}

// The general case, for many digits or large exponents, on a text that has
// matched the grammar.
double ConvertWithFromChars(std::string_view number, const DecimalScan& scan)
{
    if (number[0] == '+') number.remove_prefix(1);  // from_chars takes no "+"
    double value = 0.0;
    if (std::from_chars(number.data(), number.data() + number.size(), value).ec ==
        std::errc::result_out_of_range)
        return OutOfRange(scan);
    return value;
}

// A text that matched the grammar is ASCII and narrows without loss.
double ConvertWithFromChars(std::u16string_view number, const DecimalScan& scan)
{
    char small[64];
    std::string large;
    char* narrow = small;
    if (number.size() > sizeof small) {
        large.resize(number.size());
        narrow = large.data();
    }
    std::copy(number.begin(), number.end(), narrow);
    return ConvertWithFromChars(std::string_view(narrow, number.size()), scan);
}

// Adds the digits from `p` on to `mantissa`; returns where they end.
template <class Char>
const Char* ReadDigits(const Char* p, const Char* end, uint64_t& mantissa) noexcept
{
    uint64_t value = mantissa;
    for (; p != end; ++p) {
        const unsigned digit = DigitOf(*p);
        if (digit > 9) break;
        value = value * 10 + digit;
    }
    mantissa = value;
    return p;
}

// Nearly every number of a file is a short decimal such as -1234.567. A
// text of at most 19 characters holds at most 19 digits, which a uint64_t
// holds whatever they are, so the digits before and after the point are
// read in two loops with no bookkeeping of significant digits. What has an
// exponent, more characters or a mantissa beyond 2^53 is left to the scan;
// so is whatever does not read.
template <class Char>
bool ReadShortDecimal(std::basic_string_view<Char> s, double& value) noexcept
{
    constexpr std::size_t kLongest = 19;
    static_assert(kLongest < kExactPowers);
    if (s.empty() || s.size() > kLongest) return false;
    const Char* p = s.data();
    const Char* const end = p + s.size();
    const bool negative = *p == Char('-');
    if (negative || *p == Char('+')) ++p;
    uint64_t mantissa = 0;
    const Char* const whole = p;
    p = ReadDigits(p, end, mantissa);
    bool digits = p != whole;
    std::size_t decimals = 0;
    if (p != end && *p == Char('.')) {
        const Char* const fraction = ++p;
        p = ReadDigits(p, end, mantissa);
        decimals = static_cast<std::size_t>(p - fraction);
        digits = digits || decimals > 0;
    }
    if (p != end || !digits || mantissa > (uint64_t{1} << 53)) return false;
    const double magnitude = decimals == 0 ? static_cast<double>(mantissa)
                                           : static_cast<double>(mantissa) / kPowersOfTen[decimals];
    value = negative ? -magnitude : magnitude;
    return true;
}

template <class Char>
double ScanReal(std::basic_string_view<Char> s)
{
    s.remove_prefix(SkipBlanks(s, 0));
    DecimalScan scan;
    if (!ScanDecimal(s, scan)) return 0.0;
    if (scan.mantissa == 0) return scan.negative ? -0.0 : 0.0;
    double value = 0.0;
    if (ConvertExactly(scan, value)) return scan.negative ? -value : value;
    return ConvertWithFromChars(s, scan);
}

// Tokens come without blanks; a text with leading blanks is no short
// decimal, and the scan skips them.
template <class Char>
double ReadReal(std::basic_string_view<Char> s)
{
    double value = 0.0;
    if (ReadShortDecimal(s, value)) return value;
    return ScanReal(s);
}

// Reals: writing

constexpr int kSignificantDigits = 15;

// A finite non-zero magnitude as decimal digits d1 d2 ... dn (no trailing
// zeros) with the value 0.d1 d2 ... dn x 10^exponent.
struct DecimalDigits {
    std::array<char, 17> digits{};
    int count = 0;
    int exponent = 0;
};

// Reads "d.ddde+XX" as written by to_chars in scientific form.
DecimalDigits FromScientific(std::string_view text) noexcept
{
    DecimalDigits d;
    const std::size_t e = text.find('e');
    for (const char c : text.substr(0, e))
        if (c != '.') d.digits[static_cast<std::size_t>(d.count++)] = c;
    while (d.count > 1 && d.digits[static_cast<std::size_t>(d.count - 1)] == '0') --d.count;
    int power = 0;
    std::from_chars(text.data() + e + (text[e + 1] == '+' ? 2 : 1), text.data() + text.size(),
                    power);
    d.exponent = power + 1;
    return d;
}

uint64_t DigitsValue(const DecimalDigits& d) noexcept
{
    uint64_t value = 0;
    for (int i = 0; i < d.count; ++i)
        value = value * 10 + static_cast<uint64_t>(d.digits[static_cast<std::size_t>(i)] - '0');
    return value;
}

// Whether big == small x power, without overflowing.
bool IsProduct(uint64_t big, uint64_t small, uint64_t power) noexcept
{
    return small <= big / power && small * power == big;
}

// Whether the magnitude equals D x 10^k exactly, for an odd D < 10^16.
// Written as m x 2^q with m odd, that needs q == k and m == D x 5^k
// (k >= 0) or D == m x 5^-k (k < 0): small integers throughout.
bool IsExactly(double magnitude, uint64_t d, int k) noexcept
{
    int q = 0;
    const double fraction = std::frexp(magnitude, &q);
    auto m = static_cast<uint64_t>(std::ldexp(fraction, 53));
    q -= 53;
    while ((m & 1) == 0) {
        m >>= 1;
        ++q;
    }
    if (q != k) return false;
    uint64_t power = 1;
    for (int i = 0; i < std::abs(k); ++i) {
        if (power > d / 5) return false;
        power *= 5;
    }
    return k >= 0 ? IsProduct(m, d, power) : IsProduct(d, m, power);
}

// A value whose exact decimal expansion ends in a 5 as its 16th significant
// digit lies halfway between two 15-digit texts; such ties round away from
// zero, where to_chars would round to even.
bool IsTieAt15Digits(double magnitude, const DecimalDigits& shortest) noexcept
{
    if (shortest.count != kSignificantDigits + 1 || shortest.digits[kSignificantDigits] != '5')
        return false;
    return IsExactly(magnitude, DigitsValue(shortest), shortest.exponent - shortest.count);
}

DecimalDigits RoundTieAwayFromZero(DecimalDigits d) noexcept
{
    d.count = kSignificantDigits;
    int i = d.count - 1;
    while (i >= 0 && d.digits[static_cast<std::size_t>(i)] == '9') --i;
    if (i < 0) {
        d.digits[0] = '1';
        d.count = 1;
        ++d.exponent;
        return d;
    }
    ++d.digits[static_cast<std::size_t>(i)];
    d.count = i + 1;
    return d;
}

// The shortest text that reads back as the value is, when it has at most 15
// digits, also the value rounded to 15 digits: a double's spacing is finer
// than that of 15-digit decimals. Denormals are spaced more coarsely and
// skip that shortcut.
DecimalDigits RoundTo15Digits(double magnitude) noexcept
{
    std::array<char, 32> buffer{};
    const auto shortest = std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude,
                                        std::chars_format::scientific);
    DecimalDigits d = FromScientific({buffer.data(), shortest.ptr});
    if (d.count <= kSignificantDigits && std::isnormal(magnitude)) return d;
    if (IsTieAt15Digits(magnitude, d)) return RoundTieAwayFromZero(d);
    const auto rounded = std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude,
                                       std::chars_format::scientific, kSignificantDigits - 1);
    return FromScientific({buffer.data(), rounded.ptr});
}

// Writes digits[from, to) at `out`, padding with '0' beyond the digits
// there are.
template <class Char>
Char* WriteDigits(Char* out, const DecimalDigits& d, int from, int to) noexcept
{
    for (int i = from; i < to; ++i)
        *out++ = i < d.count ? static_cast<Char>(d.digits[static_cast<std::size_t>(i)]) : Char('0');
    return out;
}

template <class Char>
Char* WriteText(Char* out, std::string_view text) noexcept
{
    return std::copy(text.begin(), text.end(), out);
}

// The number of decimal digits of n > 0, from its bit width without a loop:
// 1233 / 4096 is just above log10(2).
int DigitCount(uint64_t n) noexcept
{
    const auto guess = static_cast<std::size_t>(std::bit_width(n)) * 1233 >> 12;
    return static_cast<int>(guess) + (n >= kWholePowersOfTen[guess]);
}

constexpr uint64_t kEveryByte = 0x01010101'01010101;

// The digits of n < 10^8 as eight ASCII bytes, leading zeros included, the
// first in the lowest byte: the two halves of four digits, each split into
// two pairs, each pair into two digits, all lanes at once. The reciprocals
// 10486 / 2^20 and 103 / 2^10 divide exactly for numbers below 10^4 and
// 10^2, and no lane's product reaches into the bits of the lane below.
uint64_t EightDigits(uint32_t n) noexcept
{
    const uint64_t halves = n / 10000 | uint64_t{n % 10000} << 32;
    const uint64_t hundreds = (halves * 10486 >> 20) & 0x0000007F'0000007F;
    const uint64_t pairs = hundreds | (halves - hundreds * 100) << 16;
    const uint64_t tens = (pairs * 103 >> 10) & 0x000F000F'000F000F;
    const uint64_t digits = tens | (pairs - tens * 10) << 8;
    return digits + '0' * kEveryByte;
}

// Four bytes as four UTF-16 characters, the lowest first.
uint64_t WidenFour(uint64_t bytes) noexcept
{
    uint64_t chars = (bytes | bytes << 16) & 0x0000FFFF0000FFFF;
    return (chars | chars << 8) & 0x00FF00FF00FF00FF;
}

// The low `count` bytes of `bytes`, four or eight, as characters at `at`,
// the lowest first. Words go to memory as they stand, which puts the lowest
// byte first on the processors that the program is built for.
template <class Char>
void StoreBytes(Char* at, uint64_t bytes, int count) noexcept
{
    static_assert(std::endian::native == std::endian::little);
    if constexpr (sizeof(Char) == 1) {
        std::memcpy(at, &bytes, static_cast<std::size_t>(count));
    } else {
        for (int i = 0; i < count; i += 4) {
            const uint64_t chars = WidenFour(bytes >> 8 * i & 0xFFFFFFFF);
            std::memcpy(at + i, &chars, sizeof chars);
        }
    }
}

// ".ddd" for each number of thousandths below 1000, in the low bytes of a
// word, with the length that counts of it: none for no thousandths, and no
// trailing zeros.
struct Decimals {
    uint32_t text;
    uint32_t length;
};

constexpr auto kThousandths = [] {
    std::array<Decimals, 1000> thousandths{};
    for (uint32_t n = 0; n < thousandths.size(); ++n) {
        const uint32_t digits[] = {n / 100, n / 10 % 10, n % 10};
        thousandths[n].text =
            '.' | ('0' + digits[0]) << 8 | ('0' + digits[1]) << 16 | ('0' + digits[2]) << 24;
        uint32_t length = 4;
        while (length > 1 && digits[length - 2] == 0) --length;
        thousandths[n].length = length == 1 ? 0 : length;
    }
    return thousandths;
}();

// Thousandths below 10^11, the coordinates of nearly every drawing, written
// without a loop or a branch on their length: the whole part as eight
// digits shifted past its leading zeros, then the point and three decimals
// as four characters, of which as many count as the table says. What lies
// beyond the text's end is scratch within the room the writer was given.
template <class Char>
Char* WriteThousandths(Char* out, uint64_t thousandths) noexcept
{
    const auto whole = static_cast<uint32_t>(thousandths / 1000);
    const Decimals& decimals = kThousandths[thousandths % 1000];
    const int wholeDigits = DigitCount(whole | 1);
    StoreBytes(out, EightDigits(whole) >> 8 * (8 - wholeDigits), 8);
    StoreBytes(out + wholeDigits, decimals.text, 4);
    return out + wholeDigits + decimals.length;
}

// The number of trailing zero digits of the eight ASCII digits of a word,
// 8 when all are zeros.
int TrailingZeroDigits(uint64_t digits) noexcept
{
    return std::countl_zero(digits ^ '0' * kEveryByte) / 8;
}

// n / 10^decimals for a number n of exactly 15 digits and 0 to 18 decimals,
// without the trailing zeros of its decimals, nor its point when none is
// left; returns the end. The digits are made as two words of seven and
// eight, stored where the whole part goes, then the decimals stored again
// one place on, from the words shifted, and the point put between: no loop
// over digits. What lies beyond the text's end is scratch within the room
// the writer was given.
template <class Char>
Char* WriteFifteenDigits(Char* out, uint64_t n, int decimals) noexcept
{
    constexpr uint32_t kLastEight = 100'000'000;
    const uint64_t high = EightDigits(static_cast<uint32_t>(n / kLastEight));  // '0' and seven
    const uint64_t first = high >> 8;
    const uint64_t last = EightDigits(static_cast<uint32_t>(n % kLastEight));
    const int lastZeros = TrailingZeroDigits(last);
    const int zeros = lastZeros + (lastZeros == 8 ? TrailingZeroDigits(high) : 0);
    if (decimals >= kSignificantDigits) {
        // 0.000ddd: the point and up to three zeros before the digits.
        StoreBytes(out, 0x30303030'30302E30, 8);
        Char* const digits = out + 2 + (decimals - kSignificantDigits);
        StoreBytes(digits, first, 8);
        StoreBytes(digits + 7, last, 8);
        return digits + kSignificantDigits - zeros;
    }
    StoreBytes(out, first, 8);
    StoreBytes(out + 7, last, 8);
    if (decimals == 0) return out + kSignificantDigits;
    Char* const point = out + kSignificantDigits - decimals;
    if (decimals <= 8) {
        StoreBytes(point + 1, last >> 8 * (8 - decimals), 8);
    } else {
        StoreBytes(point + 1, first >> 8 * (kSignificantDigits - decimals), 8);
        StoreBytes(out + 8, last, 8);
    }
    *point = Char('.');
    const int kept = decimals - std::min(zeros, decimals);
    return kept == 0 ? point : point + 1 + kept;
}

// Most numbers in drawings have at most three decimals, such as 1234.5:
// when x x 1000 rounds to a whole number n that converts back to x exactly,
// n / 1000 is a decimal that reads back as x, and without its trailing
// zeros it is the 15-digit text of x (two decimals of at most 15 digits
// never read back as the same double). A rounding of x x 1000 that misses
// n only sends x on to the exact way.
bool IsThousandths(double magnitude, uint64_t& n) noexcept
{
    constexpr double kLimit = 1e15;
    const double scaled = magnitude * 1000;
    if (!(scaled < kLimit)) return false;
    // Signed: the conversions both ways are single instructions.
    const auto whole = static_cast<int64_t>(scaled + 0.5);
    if (static_cast<double>(whole) / 1000 != magnitude) return false;
    n = static_cast<uint64_t>(whole);
    return true;
}

// a x b in full, as its high and low 64 bits, from products of halves.
struct Wide {
    uint64_t high;
    uint64_t low;
};

Wide MultiplyWide(uint64_t a, uint64_t b) noexcept
{
    constexpr uint64_t kHalf = 0xFFFFFFFF;
    const uint64_t lowLow = (a & kHalf) * (b & kHalf);
    const uint64_t lowHigh = (a & kHalf) * (b >> 32);
    const uint64_t highLow = (a >> 32) * (b & kHalf);
    const uint64_t middle = (lowLow >> 32) + (lowHigh & kHalf) + (highLow & kHalf);
    return {(a >> 32) * (b >> 32) + (lowHigh >> 32) + (highLow >> 32) + (middle >> 32),
            middle << 32 | (lowLow & kHalf)};
}

// The whole part of p / 2^shift, and a bit of p, for a shift or a bit
// within its 128.
uint64_t ShiftedDown(const Wide& p, int shift) noexcept
{
    return shift < 64 ? p.low >> shift | p.high << (64 - shift) : p.high >> (shift - 64);
}

uint64_t BitAt(const Wide& p, int bit) noexcept
{
    return (bit < 64 ? p.low >> bit : p.high >> (bit - 64)) & 1;
}

// A normal magnitude m = M x 2^-s with 15 significant digits, where the text
// has no exponent: for the k that puts m x 10^k between 10^14 and 10^15,
// m x 10^k is M x 10^k x 2^-s, an integer product shifted, so that its
// rounding, half away from zero, is exact, and m is written as the
// rounded digits / 10^k. Returns nullptr when the rounding reaches 10^15,
// which is written with an exponent.
template <class Char>
Char* WriteRoundedExactly(Char* out, double magnitude) noexcept
{
    constexpr uint64_t kLeast = kWholePowersOfTen[kSignificantDigits - 1];
    const auto bits = std::bit_cast<uint64_t>(magnitude);
    const auto biased = static_cast<int>(bits >> 52);
    const uint64_t mantissa = (bits & ((uint64_t{1} << 52) - 1)) | uint64_t{1} << 52;
    const int shift = 1075 - biased;
    // The power of ten at or just below the magnitude, from its power of
    // two: a step off when log10(m) lies near an integer.
    int k = kSignificantDigits - 1 - ((biased - 1023) * 1233 >> 12);
    Wide scaled = MultiplyWide(mantissa, kWholePowersOfTen[static_cast<std::size_t>(k)]);
    if (const uint64_t whole = ShiftedDown(scaled, shift); whole < kLeast || whole >= 10 * kLeast) {
        k += whole < kLeast ? 1 : -1;
        scaled = MultiplyWide(mantissa, kWholePowersOfTen[static_cast<std::size_t>(k)]);
    }
    uint64_t digits = ShiftedDown(scaled, shift) + BitAt(scaled, shift - 1);
    if (digits == 10 * kLeast) {
        digits = kLeast;
        if (--k < 0) return nullptr;
    }
    return WriteFifteenDigits(out, digits, k);
}

// Thousandths of 12 to 15 digits, padded to fifteen with zeros that the
// writer drops again.
template <class Char>
Char* WriteWideThousandths(Char* out, uint64_t n) noexcept
{
    const int padding = kSignificantDigits - DigitCount(n);
    return WriteFifteenDigits(out, n * kWholePowersOfTen[static_cast<std::size_t>(padding)],
                              3 + padding);
}

// Writes the text of a magnitude at `out` when it needs no exponent and
// returns its end, nullptr when it does. Three decimals are tried first,
// since they cover most drawings in one step.
template <class Char>
Char* WriteWithoutExponent(Char* out, double magnitude) noexcept
{
    constexpr uint64_t kEightDigitThousandths = 100'000'000'000;
    if (!(magnitude >= 1e-4 && magnitude < 1e15)) return nullptr;
    uint64_t n = 0;
    if (IsThousandths(magnitude, n))
        return n < kEightDigitThousandths ? WriteThousandths(out, n) : WriteWideThousandths(out, n);
    return WriteRoundedExactly(out, magnitude);
}

template <class Char>
Char* WriteFixed(Char* out, const DecimalDigits& d) noexcept
{
    if (d.exponent <= 0) {
        out = WriteText(out, "0.");
        out = std::fill_n(out, -d.exponent, Char('0'));
        return WriteDigits(out, d, 0, d.count);
    }
    out = WriteDigits(out, d, 0, d.exponent);
    if (d.count > d.exponent) {
        *out++ = Char('.');
        out = WriteDigits(out, d, d.exponent, d.count);
    }
    return out;
}

template <class Char>
Char* WriteInt(Char* out, int32_t n) noexcept
{
    std::array<char, 12> buffer{};
    const auto end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), n).ptr;
    return std::copy(buffer.data(), end, out);
}

template <class Char>
Char* WriteScientific(Char* out, const DecimalDigits& d) noexcept
{
    out = WriteDigits(out, d, 0, 1);
    if (d.count > 1) {
        *out++ = Char('.');
        out = WriteDigits(out, d, 1, d.count);
    }
    *out++ = Char('E');
    return WriteInt(out, d.exponent - 1);
}

// The general way, for a magnitude written with an exponent, or rounded to
// the edge of the range without one. Out of line, so that the ways without
// an exponent do not save the registers that it needs.
template <class Char>
[[gnu::noinline]] Char* WriteRounded(Char* out, double magnitude) noexcept
{
    const DecimalDigits d = RoundTo15Digits(magnitude);
    if (d.exponent >= -3 && d.exponent <= kSignificantDigits) return WriteFixed(out, d);
    return WriteScientific(out, d);
}

template <bool kQuickWays, class Char>
Char* WriteReal(Char* out, double x) noexcept
{
    if (x == 0.0) {
        *out++ = Char('0');
        return out;
    }
    if (std::isnan(x)) return WriteText(out, "NAN");
    // Without a branch, which the signs of coordinates would mislead.
    *out = Char('-');
    out += std::signbit(x);
    const double magnitude = std::fabs(x);
    if (std::isinf(magnitude)) return WriteText(out, "INF");
    if constexpr (kQuickWays)
        if (Char* const end = WriteWithoutExponent(out, magnitude)) return end;
    return WriteRounded(out, magnitude);
}

// Integers

template <class Char>
int32_t ReadInt(std::basic_string_view<Char> s) noexcept
{
    std::size_t i = SkipBlanks(s, 0);
    const bool negative = i < s.size() && s[i] == Char('-');
    if (i < s.size() && (s[i] == Char('+') || s[i] == Char('-'))) ++i;
    const std::basic_string_view<Char> rest = s.substr(i);
    uint32_t magnitude = 0;
    if (const std::size_t prefix = HexPrefixLength(rest); prefix > 0) {
        if (!ReadHexPattern(rest.substr(prefix), magnitude)) return 0;
    } else {
        const uint32_t limit = negative ? 0x80000000u : 0x7FFFFFFFu;
        if (!ReadDecimalMagnitude(rest, limit, magnitude)) return 0;
    }
    // Unsigned negation wraps as the 32-bit pattern does.
    return static_cast<int32_t>(negative ? 0u - magnitude : magnitude);
}

}  // namespace

// Integers

int32_t TextToInt(std::u16string_view s) noexcept
{
    return ReadInt(s);
}

int32_t TextToInt(std::string_view s) noexcept
{
    return ReadInt(s);
}

std::u16string IntToText(int32_t n)
{
    std::u16string out;
    AppendIntText(out, n);
    return out;
}

void AppendIntText(std::u16string& out, int32_t n)
{
    std::array<char16_t, kLongestNumberText> text;
    out.append(text.data(), WriteIntText(text.data(), n));
}

char16_t* WriteIntText(char16_t* out, int32_t n) noexcept
{
    return WriteInt(out, n);
}

char* WriteIntText(char* out, int32_t n) noexcept
{
    return WriteInt(out, n);
}

// Reals

double TextToReal(std::u16string_view s)
{
    return ReadReal(s);
}

double TextToReal(std::string_view s)
{
    return ReadReal(s);
}

double ScanTextToReal(std::u16string_view s)
{
    return ScanReal(s);
}

std::u16string RealToText(double x)
{
    std::u16string out;
    AppendRealText(out, x);
    return out;
}

void AppendRealText(std::u16string& out, double x)
{
    std::array<char16_t, kLongestNumberText> text;
    out.append(text.data(), WriteRealText(text.data(), x));
}

char16_t* WriteRealText(char16_t* out, double x) noexcept
{
    return WriteReal<true>(out, x);
}

char* WriteRealText(char* out, double x) noexcept
{
    return WriteReal<true>(out, x);
}

char* WriteRoundedRealText(char* out, double x) noexcept
{
    return WriteReal<false>(out, x);
}
