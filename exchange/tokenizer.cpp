// Splitting an exchange-file line into its tokens.
#include "tokenizer.h"

// A double quote or an equals sign makes the rest of the line part of the
// current token: texts, font names and file names carry blanks that way.
void TokenList::Split(std::u16string_view line)
{
    // A line has no more token characters than characters: they are written
    // in place, which matters on files of millions of lines.
    if (chars_.size() < line.size()) chars_.resize(line.size());
    char16_t* const first = chars_.data();
    char16_t* out = first;
    int32_t current = 0;
    const char16_t* tokenStart = first;
    bool literal = false;
    for (const char16_t c : line) {
        // Digits, letters and every character beyond ASCII stand for
        // themselves in both states.
        if (c > u'"' && c != u'=') {
            *out++ = c;
            continue;
        }
        if (!literal) {
            if (c == u'"') {
                literal = true;
                continue;
            }
            if (c == u'=') {
                *out++ = c;
                literal = true;
                continue;
            }
            if (c == u' ' || c == u'\t') {
                if (out == tokenStart) continue;
                ends_[static_cast<std::size_t>(current)] = static_cast<std::size_t>(out - first);
                tokenStart = out;
                if (++current == kMaxTokens) break;  // the rest of the line has no token to go to
                continue;
            }
        }
        if (c >= u' ') *out++ = c;
    }
    if (current == kMaxTokens) {
        n_ = kMaxTokens;
        return;
    }
    ends_[static_cast<std::size_t>(current)] = static_cast<std::size_t>(out - first);
    n_ = (current == 0 && out == first) ? 0 : current + 1;
}

std::u16string_view TokenList::operator[](int32_t k) const
{
    if (k < 0 || k >= n_) return {};
    const std::size_t end = ends_[static_cast<std::size_t>(k)];
    const std::size_t start = k == 0 ? 0 : ends_[static_cast<std::size_t>(k) - 1];
    return std::u16string_view(chars_).substr(start, end - start);
}
