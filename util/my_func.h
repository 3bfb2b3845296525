// Lenient conversions between text, numbers and flags, text indexing,
// character tests and a few small services. Text is UTF-16 and a character is
// one code unit; positions count from 0. Nothing here keeps state.
#pragma once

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

bool TextToFlag(std::u16string_view s);
std::u16string FlagToText(bool b);

// 0 unless the whole text reads as a 32-bit integer, decimal or hexadecimal
// after "$", "x", "X", "0x" or "0X"; leading blanks are skipped.
int32_t TextToInt(std::u16string_view s);
std::u16string IntToText(int32_t n);
// IntToText appended to `out`: writers that build a line number by number
// spare an allocation per number.
void AppendIntText(std::u16string& out, int32_t n);

// 0 unless the whole text reads as a decimal number with a point as the
// decimal separator; throws RealOverflow beyond the double range.
double TextToReal(std::u16string_view s);

// The general format with 15 significant digits; the decimal separator is
// always a point so that what is written reads back.
std::u16string RealToText(double x);
// RealToText appended to `out`, without an allocation of its own.
void AppendRealText(std::u16string& out, double x);

double PointDist(double x1, double y1, double x2, double y2);

int32_t TextLength(std::u16string_view s);
std::u16string TextCharAt(std::u16string_view s, int32_t i);
int32_t TextPos(std::u16string_view sub, std::u16string_view s);
std::u16string TextFrom(std::u16string_view s, int32_t start);
std::u16string TextMid(std::u16string_view s, int32_t start, int32_t count);

// s without blanks, ideographic spaces and control characters.
std::u16string RemoveBlanks(std::u16string_view s);
bool IsHalfWidth(std::u16string_view c);
// 1 for a high surrogate, 2 for a low surrogate, 0 otherwise.
int32_t SurrogateKind(std::u16string_view c);

bool HasFile(const std::u16string& fn);
bool RemoveFile(const std::u16string& fn);
// Whether Esc is held down right now (see platform/key_state.h).
bool EscPressed();

int32_t PackRGB(int32_t r, int32_t g, int32_t b);
