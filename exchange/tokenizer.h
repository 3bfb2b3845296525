// The tokens of one exchange-file line: fields separated by blanks, with a
// literal tail after a double quote or an equals sign.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Tokens are pieces of the line itself wherever they can be, which nearly
// all are; the line must outlive them. A line is read as UTF-16 text, or
// as its own bytes where it is ASCII in an encoding that keeps ASCII as it
// is, which spares decoding nearly every line of a file. The few that are not (a control
// character dropped from within, a quote after the start of a token) are
// built in storage kept from line to line, so that a large file is split
// without an allocation per line.
template <class Char>
class BasicTokenList {
public:
    using View = std::basic_string_view<Char>;
    static constexpr int32_t kMaxTokens = 400;
    // Splits the line at the start of `text`, which ends before its first
    // CR or LF or with the text; returns the line's length. Tokens after the
    // last possible one are dropped. Finding the end of the line in the
    // same pass spares the reader a pass of its own over every character.
    std::size_t Split(View text);
    // The token count; 0 for a line without any character to read.
    int32_t size() const { return n_; }
    // Token k; empty beyond the last token.
    View operator[](int32_t k) const
    {
        return static_cast<uint32_t>(k) < static_cast<uint32_t>(n_)
                   ? tokens_[static_cast<std::size_t>(k)]
                   : View();
    }

private:
    using Pointer = const Char*;
    // The tokens from `p` on that blanks end, a window of the line at a
    // time; false once the list is full.
    bool SplitPlain(Pointer& p, Pointer& start);
    // Room for the tokens of this line that are not pieces of it.
    Char* Spare();
    // The characters from `first` to `last` without their control
    // characters; `controls` says whether there are any.
    View Kept(Pointer first, Pointer last, bool controls);
    // The literal tail that the quote or equals sign at `at` opens, with
    // what the current token held before it from `start` on.
    View Literal(Pointer start, Pointer at, Pointer end, bool controls);
    // False once the list is full.
    bool Add(View token);

    Pointer line_ = nullptr, end_ = nullptr;  // the line and the end of the text it begins
    std::basic_string<Char> chars_;  // tokens that are not pieces of the line, then spare room
    Char* spare_ = nullptr;          // nullptr until the line needs room
    std::array<View, kMaxTokens> tokens_{};
    int32_t n_ = 0;
};

using TokenList = BasicTokenList<char16_t>;
using ByteTokenList = BasicTokenList<char>;

extern template class BasicTokenList<char16_t>;
extern template class BasicTokenList<char>;
