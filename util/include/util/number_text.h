// Numbers as the exchange and settings files write them. Reading is lenient:
// text that does not read as a whole gives 0, never an error, so that a
// damaged file degrades to defaults. Text is UTF-16 or bytes; the two read
// and write alike, and a byte that is no ASCII character is none of the
// characters that a number is made of.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

// Thrown by TextToReal for a number whose magnitude lies beyond the double
// range; callers decide whether that is an error.
class RealOverflow : public std::overflow_error {
public:
    RealOverflow() : std::overflow_error("real number beyond the double range") {}
};

// 0 unless the whole text reads as a 32-bit integer, decimal or hexadecimal
// after "$", "x", "X", "0x" or "0X"; leading blanks are skipped.
int32_t TextToInt(std::u16string_view s) noexcept;
int32_t TextToInt(std::string_view s) noexcept;
// Decimal, with a "-" for negative values and no other sign.
std::u16string IntToText(int32_t n);
// IntToText appended to `out`: writers that build a line number by number
// spare an allocation per number.
void AppendIntText(std::u16string& out, int32_t n);
// The most characters that IntToText and RealToText write.
inline constexpr std::size_t kLongestNumberText = 24;
// IntToText written at `out`, which has room for kLongestNumberText
// characters; returns the end of what it wrote.
char16_t* WriteIntText(char16_t* out, int32_t n) noexcept;
char* WriteIntText(char* out, int32_t n) noexcept;

// 0 unless the whole text reads as a decimal number with a point as the
// decimal separator; throws RealOverflow beyond the double range.
double TextToReal(std::u16string_view s);
double TextToReal(std::string_view s);
// TextToReal by a scan that keeps count of significant digits, which
// TextToReal falls back on for all but short decimals; tests hold the two
// alike.
double ScanTextToReal(std::u16string_view s);

// The general format with 15 significant digits; the decimal separator is
// always a point so that what is written reads back.
std::u16string RealToText(double x);
// RealToText appended to `out`, without an allocation of its own.
void AppendRealText(std::u16string& out, double x);
// RealToText written at `out`, which has room for kLongestNumberText
// characters, all of which it may use; returns the end of the text.
char16_t* WriteRealText(char16_t* out, double x) noexcept;
char* WriteRealText(char* out, double x) noexcept;
// WriteRealText the general way alone, from the shortest text of the value,
// which WriteRealText takes only for texts with an exponent and at the edges
// of the range without one; tests hold the two alike.
char* WriteRoundedRealText(char* out, double x) noexcept;
