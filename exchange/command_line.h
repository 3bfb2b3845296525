// Layout of the command lines that the writers put into the output buffer:
// a command word, then each field after exactly one blank, no trailing blank.
// A line is written in place at the end of the buffer, field by field, as
// the bytes that the file takes.
#pragma once

#include "exchange/jww_gaibu.h"
#include "util/my_func.h"

#include <cstdint>
#include <string_view>

class CommandLine {
public:
    // A new line of the buffer that starts with its first field (a plain
    // line segment).
    explicit CommandLine(TJGdata& jg) : CommandLine(jg, {}) {}
    // A new line of the buffer that starts with `word`.
    CommandLine(TJGdata& jg, std::u16string_view word)
        : lines_(jg.t_Mem), utf8_(jg.MojiCode), empty_(word.empty())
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

    // Values glued to the word, without a blank, as attribute lines carry
    // them: a number ("lc5"), a hexadecimal digit ("lgA"), a text
    // ("cn\"$font").
    CommandLine& GluedInt(int32_t v)
    {
        lines_.WrittenTo(WriteIntText(lines_.Room(kLongestNumberText), v));
        return *this;
    }
    // Layer groups and layers are single hexadecimal digits in the file;
    // other values still go out, a negative one as its 32-bit two's
    // complement.
    CommandLine& GluedHex(int32_t v)
    {
        constexpr std::string_view kDigits = "0123456789ABCDEF";
        constexpr std::size_t kMostDigits = 8;
        char* const at = lines_.Room(kMostDigits);
        auto bits = static_cast<uint32_t>(v);
        std::size_t n = 0;
        for (uint32_t rest = bits; n == 0 || rest != 0; rest >>= 4) ++n;
        for (std::size_t k = n; k-- > 0; bits >>= 4) at[k] = kDigits[bits & 0xF];
        lines_.WrittenTo(at + n);
        return *this;
    }
    CommandLine& Glued(std::u16string_view s)
    {
        lines_.AppendToLast(s, utf8_);
        return *this;
    }

    // The literal tail: a blank, a double quote and the text as it stands.
    CommandLine& Quoted(std::u16string_view s)
    {
        char* const at = lines_.Room(2);
        at[0] = ' ';
        at[1] = '"';
        lines_.WrittenTo(at + 2);
        lines_.AppendToLast(s, utf8_);
        return *this;
    }

private:
    // Where the next number goes, after its blank.
    char* NextField()
    {
        char* at = lines_.Room(kLongestNumberText + 1);
        if (!empty_) *at++ = ' ';
        empty_ = false;
        return at;
    }

    jww::TextLines& lines_;
    bool utf8_;
    bool empty_;
};
