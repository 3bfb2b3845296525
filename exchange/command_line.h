// Layout of the command lines that the writers put into the output buffer:
// a command word, then each field after exactly one blank, no trailing blank.
// A line is written in place at the end of the buffer, field by field.
#pragma once

#include "exchange/jww_gaibu.h"
#include "util/my_func.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

class CommandLine {
public:
    // A new line of the buffer that starts with its first field (a plain
    // line segment).
    explicit CommandLine(TJGdata& jg) : CommandLine(jg, {}) {}
    // A new line of the buffer that starts with `word`.
    CommandLine(TJGdata& jg, std::u16string_view word) : lines_(jg.t_Mem), empty_(word.empty())
    {
        jg.SendMem(word);
    }

    CommandLine& Real(double v)
    {
        lines_.WrittenTo(WriteRealText(NextField(), v));
        return *this;
    }

    CommandLine& Int(int32_t v)
    {
        lines_.WrittenTo(WriteIntText(NextField(), v));
        return *this;
    }

    // The literal tail: a blank, a double quote and the text as it stands.
    CommandLine& Quoted(std::u16string_view s)
    {
        char16_t* at = lines_.Room(s.size() + 2);
        *at++ = u' ';
        *at++ = u'"';
        lines_.WrittenTo(std::copy(s.begin(), s.end(), at));
        return *this;
    }

private:
    // Where the next number goes, after its blank.
    char16_t* NextField()
    {
        char16_t* at = lines_.Room(kLongestNumberText + 1);
        if (!empty_) *at++ = u' ';
        empty_ = false;
        return at;
    }

    jww::TextLines& lines_;
    bool empty_;
};
