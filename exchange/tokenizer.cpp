// Splitting an exchange-file line into its tokens.
#include "tokenizer.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "lane_bits.h"

namespace {

// Digits, letters and every character beyond ASCII stand for themselves in
// both states. The scan of a token stops at every other character, "!"
// among them, which then stands for itself as well.
bool IsPlain(char16_t c)
{
    return c > u'"' && c != u'=';
}

bool IsControl(char16_t c)
{
    return c < u' ';
}

bool IsBlank(char16_t c)
{
    return c == u' ' || c == u'\t';
}

bool IsLineBreak(char16_t c)
{
    return c == u'\r' || c == u'\n';
}

// Eight code units compared at once.
using Block = lanes::Units;
constexpr std::uint16_t kQuote = u'"';
constexpr std::uint16_t kEquals = u'=';
constexpr std::uint16_t kBlank = u' ';
constexpr std::uint16_t kTab = u'\t';

// The first character from `p` on that is not plain, eight code units a
// step: a token runs to several of them.
const char16_t* SkipPlain(const char16_t* p, const char16_t* end)
{
    for (; end - p >= 8; p += 8) {
        Block block;
        std::memcpy(&block, p, sizeof block);
        const Block stops = (block <= kQuote) | (block == kEquals);
        // A stop's lane is all ones, and the lanes lie in the order of the
        // text, so the lowest set bit marks the first stop.
        std::uint64_t halves[2];
        std::memcpy(halves, &stops, sizeof halves);
        if ((halves[0] | halves[1]) == 0) continue;
        return p +
               (halves[0] != 0 ? std::countr_zero(halves[0]) : 64 + std::countr_zero(halves[1])) /
                   16;
    }
    while (p != end && IsPlain(*p)) ++p;
    return p;
}

// Of the 64 code units at `p`, the blanks and the other characters that a
// scan of a token stops at, one bit each, the first unit's the lowest.
struct Window {
    static constexpr std::ptrdiff_t kUnits = 64;
    std::uint64_t blanks = 0, others = 0;
};

Window WindowAt(const char16_t* p)
{
    Window window;
    for (int step = 0; step < Window::kUnits / 16; ++step) {
        Block blanks[2], others[2];
        for (int half = 0; half < 2; ++half) {
            Block block;
            std::memcpy(&block, p + 16 * step + 8 * half, sizeof block);
            blanks[half] = (block == kBlank) | (block == kTab);
            others[half] = ((block <= kQuote) | (block == kEquals)) & ~blanks[half];
        }
        window.blanks |= lanes::BitsOf(blanks[0], blanks[1]) << (16 * step);
        window.others |= lanes::BitsOf(others[0], others[1]) << (16 * step);
    }
    return window;
}

}  // namespace

// A double quote or an equals sign makes the rest of the line part of the
// current token: texts, font names and file names carry blanks that way.
std::size_t TokenList::Split(std::u16string_view text)
{
    line_ = text.data();
    end_ = line_ + text.size();
    spare_ = nullptr;
    n_ = 0;
    Pointer p = line_;
    Pointer start = p;
    if (!SplitPlain(p, start))
        return static_cast<std::size_t>(std::find_if(p, end_, IsLineBreak) - line_);
    bool controls = false;  // whether the current token holds control characters
    for (;;) {
        p = SkipPlain(p, end_);
        if (p == end_ || IsLineBreak(*p)) break;
        const char16_t c = *p;
        if (c == u'"' || c == u'=') {
            const Pointer lineEnd = std::find_if(p + 1, end_, IsLineBreak);
            const std::u16string_view token = Literal(start, p, lineEnd, controls);
            if (n_ > 0 || !token.empty()) Add(token);
            return static_cast<std::size_t>(lineEnd - line_);
        }
        if (IsBlank(c)) {
            const std::u16string_view token = Kept(start, p, controls);
            // The rest of the line has no token to go to once the list is full.
            if (!token.empty() && !Add(token))
                return static_cast<std::size_t>(std::find_if(p, end_, IsLineBreak) - line_);
            start = ++p;
            controls = false;
            continue;
        }
        controls = controls || IsControl(c);
        ++p;
    }
    const std::u16string_view token = Kept(start, p, controls);
    if (n_ > 0 || !token.empty()) Add(token);
    return static_cast<std::size_t>(p - line_);
}

// Most lines are numbers and words between blanks: each blank that ends a
// token is found by its bit in a window of the line, not by a scan that
// stops at every token's end. Stops at the first character that is neither
// plain nor a blank, or near the end of the text, with `p` there and
// `start` where the token that runs up to it begins; false when the list
// is full, with `p` after the last token.
bool TokenList::SplitPlain(Pointer& p, Pointer& start)
{
    while (end_ - p >= Window::kUnits) {
        const Window window = WindowAt(p);
        const std::uint64_t beforeStop = (window.others & (0 - window.others)) - 1;
        // The first blank of each run ends the token before it, if any.
        for (std::uint64_t ends = window.blanks & ~(window.blanks << 1) & beforeStop; ends != 0;
             ends &= ends - 1) {
            const int end = std::countr_zero(ends);
            if (p + end != start && !Add({start, p + end})) {
                p += end;
                return false;
            }
            const std::uint64_t after = ~window.blanks & (~std::uint64_t{0} << end);
            start = p + (after != 0 ? std::countr_zero(after) : Window::kUnits);
        }
        if (window.others != 0) {
            p += std::countr_zero(window.others);
            return true;
        }
        p += Window::kUnits;
    }
    return true;
}

// Room for what a line's tokens keep apart from the line: no more than its
// length, made at the first of them, before any token points into it.
char16_t* TokenList::Spare()
{
    if (spare_ == nullptr) {
        const auto length =
            static_cast<std::size_t>(std::find_if(line_, end_, IsLineBreak) - line_);
        if (chars_.size() < length) chars_.resize(length);
        spare_ = chars_.data();
    }
    return spare_;
}

std::u16string_view TokenList::Kept(Pointer first, Pointer last, bool controls)
{
    if (!controls) return {first, last};
    char16_t* const begin = Spare();
    spare_ = std::remove_copy_if(first, last, begin, IsControl);
    return {begin, spare_};
}

// A tab in the tail is dropped like every control character; the equals
// sign stays in its token, the quote does not.
std::u16string_view TokenList::Literal(Pointer start, Pointer at, Pointer end, bool controls)
{
    const bool tailControls = std::any_of(at + 1, end, IsControl);
    if (*at == u'=') return Kept(start, end, controls || tailControls);
    if (start == at) return Kept(at + 1, end, tailControls);
    char16_t* const begin = Spare();
    spare_ = std::remove_copy_if(start, at, begin, IsControl);
    spare_ = std::remove_copy_if(at + 1, end, spare_, IsControl);
    return {begin, spare_};
}

bool TokenList::Add(std::u16string_view token)
{
    tokens_[static_cast<std::size_t>(n_++)] = token;
    return n_ < kMaxTokens;
}
