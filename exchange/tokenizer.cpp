// Splitting an exchange-file line into its tokens.
#include "tokenizer.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

// Digits, letters and every character beyond ASCII stand for themselves in
// both states: the scan of a token stops at nothing else but "!".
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

constexpr std::uint64_t kLanes = 0x0001000100010001u;

// The lanes of four code units that lie below `bound`, each marked by its
// top bit; the lowest mark is exact, as a lane borrows only from a lane
// below it that is marked already.
std::uint64_t LanesBelow(std::uint64_t block, char16_t bound)
{
    return (block - bound * kLanes) & ~block & 0x8000 * kLanes;
}

// The first character from `p` on that is not plain, four code units a
// step: a token runs to several of them.
const char16_t* SkipPlain(const char16_t* p, const char16_t* end)
{
    for (; end - p >= 4; p += 4) {
        std::uint64_t block;
        std::memcpy(&block, p, sizeof block);
        const std::uint64_t other =
            LanesBelow(block, u'"' + 1) | LanesBelow(block ^ u'=' * kLanes, 1);
        if (other != 0) return p + std::countr_zero(other) / 16;
    }
    while (p != end && IsPlain(*p)) ++p;
    return p;
}

}  // namespace

// A double quote or an equals sign makes the rest of the line part of the
// current token: texts, font names and file names carry blanks that way.
void TokenList::Split(std::u16string_view line)
{
    // A line has no more token characters than characters.
    if (chars_.size() < line.size()) chars_.resize(line.size());
    spare_ = chars_.data();
    n_ = 0;
    Char p = line.data();
    const Char end = p + line.size();
    Char start = p;
    bool controls = false;  // whether the current token holds control characters
    for (;;) {
        p = SkipPlain(p, end);
        if (p == end) break;
        const char16_t c = *p;
        if (c == u'"' || c == u'=') {
            const std::u16string_view token = Literal(start, p, end, controls);
            if (n_ > 0 || !token.empty()) Add(token);
            return;
        }
        if (IsBlank(c)) {
            const std::u16string_view token = Kept(start, p, controls);
            if (!token.empty() && !Add(token)) return;  // no token for the rest of the line
            start = ++p;
            controls = false;
            continue;
        }
        controls = controls || IsControl(c);
        ++p;
    }
    const std::u16string_view token = Kept(start, end, controls);
    if (n_ > 0 || !token.empty()) Add(token);
}

std::u16string_view TokenList::Kept(Char first, Char last, bool controls)
{
    if (!controls) return {first, last};
    char16_t* const begin = spare_;
    spare_ = std::remove_copy_if(first, last, spare_, IsControl);
    return {begin, spare_};
}

// A tab in the tail is dropped like every control character; the equals
// sign stays in its token, the quote does not.
std::u16string_view TokenList::Literal(Char start, Char at, Char end, bool controls)
{
    const bool tailControls = std::any_of(at + 1, end, IsControl);
    if (*at == u'=') return Kept(start, end, controls || tailControls);
    if (start == at) return Kept(at + 1, end, tailControls);
    char16_t* const begin = spare_;
    spare_ = std::remove_copy_if(start, at, spare_, IsControl);
    spare_ = std::remove_copy_if(at + 1, end, spare_, IsControl);
    return {begin, spare_};
}

bool TokenList::Add(std::u16string_view token)
{
    tokens_[static_cast<std::size_t>(n_++)] = token;
    return n_ < kMaxTokens;
}
