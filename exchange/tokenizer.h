// The tokens of one exchange-file line: fields separated by blanks, with a
// literal tail after a double quote or an equals sign.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Tokens are pieces of the line itself wherever they can be, which nearly
// all are; the line must outlive them. The few that are not (a control
// character dropped from within, a quote after the start of a token) are
// built in storage kept from line to line, so that a large file is split
// without an allocation per line.
class TokenList {
public:
    static constexpr int32_t kMaxTokens = 400;
    // Splits the line at the start of `text`, which ends before its first
    // CR or LF or with the text; returns the line's length. Tokens after the
    // last possible one are dropped. Finding the end of the line in the
    // same pass spares the reader a pass of its own over every character.
    std::size_t Split(std::u16string_view text);
    // The token count; 0 for a line without any character to read.
    int32_t size() const { return n_; }
    // Token k; empty beyond the last token.
    std::u16string_view operator[](int32_t k) const
    {
        return static_cast<uint32_t>(k) < static_cast<uint32_t>(n_)
                   ? tokens_[static_cast<std::size_t>(k)]
                   : std::u16string_view();
    }

private:
    using Pointer = const char16_t*;
    // The tokens from `p` on that blanks end, a window of the line at a
    // time; false once the list is full.
    bool SplitPlain(Pointer& p, Pointer& start);
    // Room for the tokens of this line that are not pieces of it.
    char16_t* Spare();
    // The characters from `first` to `last` without their control
    // characters; `controls` says whether there are any.
    std::u16string_view Kept(Pointer first, Pointer last, bool controls);
    // The literal tail that the quote or equals sign at `at` opens, with
    // what the current token held before it from `start` on.
    std::u16string_view Literal(Pointer start, Pointer at, Pointer end, bool controls);
    // False once the list is full.
    bool Add(std::u16string_view token);

    Pointer line_ = nullptr, end_ = nullptr;  // the line and the end of the text it begins
    std::u16string chars_;       // tokens that are not pieces of the line, then spare room
    char16_t* spare_ = nullptr;  // nullptr until the line needs room
    std::array<std::u16string_view, kMaxTokens> tokens_{};
    int32_t n_ = 0;
};
