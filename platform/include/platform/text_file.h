// Whole text files as UTF-16: decoding by byte-order mark or the ANSI code
// page, line splitting, and writing lines with CR LF.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace platform {

enum class TextEncoding { Ansi, Utf8, Utf16LE, Utf16BE };

struct DecodedText {
    std::u16string text;  // without the byte-order mark
    TextEncoding encoding = TextEncoding::Ansi;
};

// Reads and decodes a whole file: EF BB BF is UTF-8, FF FE and FE FF are
// UTF-16, anything else the ANSI code page. Bytes that do not decode become
// U+FFFD. Empty when the file cannot be opened or read.
std::optional<DecodedText> ReadTextFile(const std::u16string& path);

// Calls `line` for every line of `text`; lines end at CR LF, a lone CR or a
// lone LF, and a final line terminator does not start another line.
template <class LineFn>
void ForEachLine(std::u16string_view text, LineFn&& line);

// Where the first CR or LF at or after `from` stands; the size of `text`
// when none does.
std::size_t FindLineBreak(std::u16string_view text, std::size_t from);
// Where the next line begins after the line break at `at`, CR LF taken
// whole; the size of `text` when `at` is. In bytes too, of UTF-8 or an
// ANSI code page, where CR and LF stand for themselves only.
std::size_t NextLineStart(std::u16string_view text, std::size_t at);
std::size_t NextLineStart(std::string_view text, std::size_t at);

std::vector<std::u16string> SplitLines(std::u16string_view text);

// The bytes of a whole text file decoded as ReadTextFile does, a slice of
// whole lines at a time, so that a large file is never held decoded as a
// whole: `slice` gets every slice in order. Returns the encoding.
TextEncoding DecodeTextSlices(std::string_view bytes,
                              const std::function<void(std::u16string_view)>& slice);

// The encoding that the byte-order mark at the start of `bytes` names: the
// ANSI code page when there is none.
TextEncoding EncodingByMark(std::string_view bytes);
// The bytes after a UTF-8 mark; all of them when there is none.
std::string_view TextAfterMark(std::string_view bytes);
// As DecodeTextSlices, the part from `begin`, a line's start, to the end of
// `text`: a file in UTF-8 or the ANSI code page, after its mark, read part
// by part on threads of their own. Lines with losses are counted from the
// start of `text`.
void DecodeTextPart(std::string_view text, bool utf8, std::size_t begin,
                    const std::function<void(std::u16string_view)>& slice);
// The bytes of `text` from `begin` to `end`, whole lines, decoded as
// DecodeTextPart decodes them, into `room`, which is kept from call to call.
std::u16string_view DecodeTextLines(std::string_view text, bool utf8, std::size_t begin,
                                    std::size_t end, std::u16string& room);

// A line to write: the bytes of a line of ASCII, or UTF-16.
using LineText = std::variant<std::string_view, std::u16string_view>;
// Line i of the lines to write, for every i below their count: an answer's
// lines need not be held as strings.
using LineAt = std::function<LineText(std::size_t)>;

// The lines of a vector as a LineAt; the vector must outlive it.
inline LineAt LinesOf(const std::vector<std::u16string>& lines)
{
    return [&lines](std::size_t i) { return std::u16string_view(lines[i]); };
}

// Encodes lines 0 to count - 1, each followed by CR LF, as UTF-8 with the
// mark EF BB BF or in the ANSI code page without a mark ("?" for what it
// cannot encode).
std::string EncodeLines(const LineAt& line, std::size_t count, bool utf8);

// Hands a part of the encoded text to its destination; false when the part
// could not be taken.
using ByteSink = std::function<bool(std::string_view part)>;

// EncodeLines a slice of many lines at a time, each slice's bytes handed to
// `put`; false as soon as `put` is.
bool EncodeLinesTo(const LineAt& line, std::size_t count, bool utf8, const ByteSink& put);

// What the text files read and written lost to the ANSI code page.
struct TextLosses {
    std::size_t undecodedBytes = 0;       // each read as U+FFFD
    std::size_t firstUndecodedLine = 0;   // counted from 1; 0 when none
    std::size_t unencodedCharacters = 0;  // each written as "?"
};

// While it lives, tallies the losses of the text read and written on this
// thread: a program that reports them looks at one file, the conversions in
// between need not carry a count. A tally within another hands what it
// saw on to the outer one when it ends.
class TextLossTally {
public:
    TextLossTally();
    ~TextLossTally();
    TextLossTally(const TextLossTally&) = delete;
    TextLossTally& operator=(const TextLossTally&) = delete;
    const TextLosses& losses() const { return losses_; }

private:
    TextLosses losses_;
    TextLosses* outer_;
};

// Adds losses that came later, such as those that another thread tallied in
// a later part of the same file, to this thread's tally.
void TallyLater(const TextLosses& later);

template <class LineFn>
void ForEachLine(std::u16string_view text, LineFn&& line)
{
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = FindLineBreak(text, start);
        line(text.substr(start, end - start));
        start = NextLineStart(text, end);
    }
}

}  // namespace platform
