// The tokens of one exchange-file line: fields separated by blanks, with a
// literal tail after a double quote or an equals sign.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Keeps its storage from line to line, so that a large file is split without
// an allocation per line.
class TokenList {
public:
    static constexpr int32_t kMaxTokens = 400;
    // Splits `line`; tokens after the last possible one are dropped.
    void Split(std::u16string_view line);
    // The token count; 0 for a line without any character to read.
    int32_t size() const { return n_; }
    // Token k; empty beyond the last token.
    std::u16string_view operator[](int32_t k) const;

private:
    std::u16string chars_;  // the tokens' characters one after another, then spare room
    std::array<std::size_t, kMaxTokens> ends_{};
    int32_t n_ = 0;
};
