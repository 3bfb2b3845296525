// Layout of the command lines that the writers put into the output buffer:
// a command word, then each field after exactly one blank, no trailing blank.
#pragma once

#include "util/my_func.h"

#include <cstdint>
#include <string>
#include <string_view>

class CommandLine {
public:
    // A line that starts with its first field (a plain line segment).
    CommandLine() { text_.reserve(kTypicalLength); }
    explicit CommandLine(std::u16string_view word)
    {
        text_.reserve(kTypicalLength);
        text_.append(word);
    }

    CommandLine& Real(double v)
    {
        Separate();
        AppendRealText(text_, v);
        return *this;
    }

    CommandLine& Int(int32_t v)
    {
        Separate();
        AppendIntText(text_, v);
        return *this;
    }

    // The literal tail: a blank, a double quote and the text as it stands.
    CommandLine& Quoted(std::u16string_view s)
    {
        text_ += u" \"";
        text_ += s;
        return *this;
    }

    // The answer holds every line at once: each keeps only the room it needs.
    std::u16string Take() const { return std::u16string(text_); }

private:
    // Room for a command word and eight numbers of ordinary length, so that
    // a line grows without reallocating while it is built.
    static constexpr std::size_t kTypicalLength = 96;

    void Separate()
    {
        if (!text_.empty()) text_ += u' ';
    }

    std::u16string text_;
};
