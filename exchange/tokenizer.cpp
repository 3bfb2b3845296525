// Splitting an exchange-file line into its tokens.
#include "tokenizer.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <type_traits>

#include "lane_bits.h"

namespace {

// A byte of an ASCII line is its character; every byte beyond ASCII and
// every code unit beyond it stands for itself.
template <class Char>
std::uint16_t Unit(Char c)
{
    return static_cast<std::make_unsigned_t<Char>>(c);
}

// Digits, letters and every character beyond ASCII stand for themselves in
// both states. The scan of a token stops at every other character, "!"
// among them, which then stands for itself as well.
template <class Char>
bool IsPlain(Char c)
{
    return Unit(c) > u'"' && Unit(c) != u'=';
}

template <class Char>
bool IsControl(Char c)
{
    return Unit(c) < u' ';
}

template <class Char>
bool IsBlank(Char c)
{
    return c == Char(' ') || c == Char('\t');
}

template <class Char>
bool IsLineBreak(Char c)
{
    return c == Char('\r') || c == Char('\n');
}

// Sixteen bytes or eight code units compared at once.
template <class Char>
using Block = std::conditional_t<sizeof(Char) == 1, lanes::Bytes, lanes::Units>;
template <class Char>
constexpr std::size_t kLanes = sizeof(Block<Char>) / sizeof(Char);

// The first character from `p` on that is not plain, a block a step: a
// token runs to several of them.
template <class Char>
const Char* SkipPlain(const Char* p, const Char* end)
{
    for (; end - p >= static_cast<std::ptrdiff_t>(kLanes<Char>); p += kLanes<Char>) {
        Block<Char> block;
        std::memcpy(&block, p, sizeof block);
        const Block<Char> stops = (block <= '"') | (block == '=');
        // A stop's lane is all ones, and the lanes lie in the order of the
        // text, so the lowest set bit marks the first stop.
        std::uint64_t halves[2];
        std::memcpy(halves, &stops, sizeof halves);
        if ((halves[0] | halves[1]) == 0) continue;
        const int bit =
            halves[0] != 0 ? std::countr_zero(halves[0]) : 64 + std::countr_zero(halves[1]);
        return p + bit / (8 * static_cast<int>(sizeof(Char)));
    }
    while (p != end && IsPlain(*p)) ++p;
    return p;
}

// Of the characters of a window at `p`, the blanks and the other
// characters that a scan of a token stops at, one bit each, the first
// character's the lowest. A window of 32 holds most lines whole; a longer
// one costs more for the short lines than it saves for the long ones.
struct Window {
    static constexpr std::ptrdiff_t kLength = 32;
    std::uint64_t blanks = 0, others = 0;
};
static_assert(Window::kLength < 64, "a bit past the window for the end of a run of blanks");

template <class Char>
Block<Char> BlanksOf(Block<Char> block)
{
    return (block == ' ') | (block == '\t');
}

template <class Char>
Block<Char> OthersOf(Block<Char> block, Block<Char> blanks)
{
    return ((block <= '"') | (block == '=')) & ~blanks;
}

Window WindowAt(const char* p)
{
    Window window;
    for (int step = 0; step < Window::kLength / 16; ++step) {
        lanes::Bytes block;
        std::memcpy(&block, p + 16 * step, sizeof block);
        const lanes::Bytes blanks = BlanksOf<char>(block);
        window.blanks |= lanes::BitsOf(blanks) << (16 * step);
        window.others |= lanes::BitsOf(OthersOf<char>(block, blanks)) << (16 * step);
    }
    return window;
}

Window WindowAt(const char16_t* p)
{
    Window window;
    for (int step = 0; step < Window::kLength / 16; ++step) {
        lanes::Units blanks[2], others[2];
        for (int half = 0; half < 2; ++half) {
            lanes::Units block;
            std::memcpy(&block, p + 16 * step + 8 * half, sizeof block);
            blanks[half] = BlanksOf<char16_t>(block);
            others[half] = OthersOf<char16_t>(block, blanks[half]);
        }
        window.blanks |= lanes::BitsOf(blanks[0], blanks[1]) << (16 * step);
        window.others |= lanes::BitsOf(others[0], others[1]) << (16 * step);
    }
    return window;
}

}  // namespace

// A double quote or an equals sign makes the rest of the line part of the
// current token: texts, font names and file names carry blanks that way.
template <class Char>
std::size_t BasicTokenList<Char>::Split(View text)
{
    line_ = text.data();
    end_ = line_ + text.size();
    spare_ = nullptr;
    n_ = 0;
    Pointer p = line_;
    Pointer start = p;
    if (!SplitPlain(p, start))
        return static_cast<std::size_t>(std::find_if(p, end_, IsLineBreak<Char>) - line_);
    bool controls = false;  // whether the current token holds control characters
    for (;;) {
        p = SkipPlain(p, end_);
        if (p == end_ || IsLineBreak(*p)) break;
        const Char c = *p;
        if (c == '"' || c == '=') {
            const Pointer lineEnd = std::find_if(p + 1, end_, IsLineBreak<Char>);
            const View token = Literal(start, p, lineEnd, controls);
            if (n_ > 0 || !token.empty()) Add(token);
            return static_cast<std::size_t>(lineEnd - line_);
        }
        if (IsBlank(c)) {
            const View token = Kept(start, p, controls);
            // The rest of the line has no token to go to once the list is full.
            if (!token.empty() && !Add(token))
                return static_cast<std::size_t>(std::find_if(p, end_, IsLineBreak<Char>) - line_);
            start = ++p;
            controls = false;
            continue;
        }
        controls = controls || IsControl(c);
        ++p;
    }
    const View token = Kept(start, p, controls);
    if (n_ > 0 || !token.empty()) Add(token);
    return static_cast<std::size_t>(p - line_);
}

// Most lines are numbers and words between blanks: each blank that ends a
// token is found by its bit in a window of the line, not by a scan that
// stops at every token's end. Stops at the first character that is neither
// plain nor a blank, or near the end of the text, with `p` there and
// `start` where the token that runs up to it begins; false when the list
// is full, with `p` after the last token.
template <class Char>
bool BasicTokenList<Char>::SplitPlain(Pointer& p, Pointer& start)
{
    while (end_ - p >= Window::kLength) {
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
            // The bits past the window are no blanks: a run of blanks ends
            // at the window's end at the latest.
            start = p + std::countr_zero(~window.blanks & (~std::uint64_t{0} << end));
        }
        if (window.others != 0) {
            p += std::countr_zero(window.others);
            return true;
        }
        p += Window::kLength;
    }
    return true;
}

// Room for what a line's tokens keep apart from the line: no more than its
// length, made at the first of them, before any token points into it.
template <class Char>
Char* BasicTokenList<Char>::Spare()
{
    if (spare_ == nullptr) {
        const auto length =
            static_cast<std::size_t>(std::find_if(line_, end_, IsLineBreak<Char>) - line_);
        if (chars_.size() < length) chars_.resize(length);
        spare_ = chars_.data();
    }
    return spare_;
}

template <class Char>
typename BasicTokenList<Char>::View BasicTokenList<Char>::Kept(Pointer first, Pointer last,
                                                               bool controls)
{
    if (!controls) return {first, last};
    Char* const begin = Spare();
    spare_ = std::remove_copy_if(first, last, begin, IsControl<Char>);
    return {begin, spare_};
}

// A tab in the tail is dropped like every control character; the equals
// sign stays in its token, the quote does not.
template <class Char>
typename BasicTokenList<Char>::View BasicTokenList<Char>::Literal(Pointer start, Pointer at,
                                                                  Pointer end, bool controls)
{
    const bool tailControls = std::any_of(at + 1, end, IsControl<Char>);
    if (*at == '=') return Kept(start, end, controls || tailControls);
    if (start == at) return Kept(at + 1, end, tailControls);
    Char* const begin = Spare();
    spare_ = std::remove_copy_if(start, at, begin, IsControl<Char>);
    spare_ = std::remove_copy_if(at + 1, end, spare_, IsControl<Char>);
    return {begin, spare_};
}

template <class Char>
bool BasicTokenList<Char>::Add(View token)
{
    tokens_[static_cast<std::size_t>(n_++)] = token;
    return n_ < kMaxTokens;
}

template class BasicTokenList<char16_t>;
template class BasicTokenList<char>;
