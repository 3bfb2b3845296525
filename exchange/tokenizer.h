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
    // Splits `line`; tokens after the last possible one are dropped.
    void Split(std::u16string_view line);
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
    using Char = const char16_t*;
    // The characters from `first` to `last` without their control
    // characters; `controls` says whether there are any.
    std::u16string_view Kept(Char first, Char last, bool controls);
    // The literal tail that the quote or equals sign at `at` opens, with
    // what the current token held before it from `start` on.
    std::u16string_view Literal(Char start, Char at, Char end, bool controls);
    // False once the list is full.
    bool Add(std::u16string_view token);

    std::u16string chars_;  // tokens that are not pieces of the line, then spare room
    char16_t* spare_ = nullptr;
    std::array<std::u16string_view, kMaxTokens> tokens_{};
    int32_t n_ = 0;
};
