// Flags, text indexing, character tests and colour packing. A character is
// one UTF-16 code unit; positions count from 0. Nothing here keeps state.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Whether s is one of the true texts ("T", "TRUE", "1", "ON", ...), letters
// in either case.
bool TextToFlag(std::u16string_view s) noexcept;
// "1" or "0", which TextToFlag reads back.
std::u16string FlagToText(bool b);

// The distance from (x1, y1) to (x2, y2), computed in extended precision.
double PointDist(double x1, double y1, double x2, double y2) noexcept;

int32_t TextLength(std::u16string_view s) noexcept;
// The character at i as a text; empty when i lies outside s.
std::u16string TextCharAt(std::u16string_view s, int32_t i);
// Where sub first occurs in s; -1 when it does not, or either is empty.
int32_t TextPos(std::u16string_view sub, std::u16string_view s) noexcept;
// The characters from start (0 when below) to the end.
std::u16string TextFrom(std::u16string_view s, int32_t start);
// At most count characters from start (0 when below).
std::u16string TextMid(std::u16string_view s, int32_t start, int32_t count);

// Whether s holds nothing but blanks, ideographic spaces and control
// characters.
bool IsAllBlanks(std::u16string_view s) noexcept;
// Printable ASCII or half-width katakana, by ordinal comparison.
bool IsHalfWidth(std::u16string_view c) noexcept;
// 1 for a high surrogate, 2 for a low surrogate, 0 otherwise.
int32_t SurrogateKind(std::u16string_view c) noexcept;

// r + g x 256 + b x 65536 as a Windows colour value; components are not
// clamped, so one beyond a byte spills into the next.
int32_t PackRGB(int32_t r, int32_t g, int32_t b) noexcept;
