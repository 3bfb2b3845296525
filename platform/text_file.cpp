// Text files as the exchange and settings files need them: the encoding is
// told by a byte-order mark or is the ANSI code page, and lines end in CR LF.
#include "platform/text_file.h"

#include "platform/code_page.h"
#include "platform/file_system.h"
#include "platform/utf8.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

namespace platform {

namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LEMark = "\xFF\xFE";
constexpr std::string_view kUtf16BEMark = "\xFE\xFF";

// A dangling last byte stands for one replacement character.
std::u16string DecodeUtf16(std::string_view bytes, bool bigEndian)
{
    std::u16string text;
    text.reserve(bytes.size() / 2 + 1);
    const int high = bigEndian ? 0 : 1;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto hi = static_cast<unsigned char>(bytes[i + high]);
        const auto lo = static_cast<unsigned char>(bytes[i + 1 - high]);
        text.push_back(static_cast<char16_t>(hi << 8 | lo));
    }
    if (bytes.size() % 2 != 0) text.push_back(u'\uFFFD');
    return text;
}

// Where a slice of whole lines that should end near `limit` ends: after its
// last line break, or after the first one beyond the limit. In UTF-8 and in
// the ANSI code pages the bytes CR and LF stand for themselves only, so no
// character is cut; a CR followed by LF is not cut from it.
std::size_t SliceEnd(std::string_view bytes, std::size_t begin, std::size_t limit)
{
    if (limit >= bytes.size()) return bytes.size();
    const auto breaksAfter = [bytes](std::size_t i) {
        return bytes[i] == '\n' ||
               (bytes[i] == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n'));
    };
    for (std::size_t i = limit; i > begin; --i)
        if (breaksAfter(i - 1)) return i;
    for (std::size_t i = limit; i < bytes.size(); ++i)
        if (breaksAfter(i)) return i + 1;
    return bytes.size();
}

bool IsLineBreak(char16_t c)
{
    return c == u'\r' || c == u'\n';
}

// Whether one of the four code units of `block` lies below 14, as CR and LF
// do: exact, as a lane borrows only from a lane below it that is flagged
// already. Lines run to dozens of units, so most blocks hold no break.
bool MayHoldLineBreak(std::uint64_t block)
{
    constexpr std::uint64_t kLanes = 0x0001000100010001u;
    return ((block - 14 * kLanes) & ~block & 0x8000 * kLanes) != 0;
}

// Where the losses of this thread are tallied; nullptr when nobody asks.
thread_local TextLosses* activeLosses = nullptr;

// Lines that end before `offset`: CR LF, a lone CR and a lone LF each end one.
std::size_t LinesBefore(std::string_view bytes, std::size_t offset)
{
    std::size_t lines = 0;
    for (std::size_t i = 0; i < offset; ++i)
        if (bytes[i] == '\n' ||
            (bytes[i] == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n')))
            ++lines;
    return lines;
}

// A slice of `text`, beginning at `begin`, that did not decode whole.
void TallyUndecoded(TextLosses& losses, std::string_view text, std::size_t begin,
                    const CodePageLosses& slice)
{
    if (losses.undecodedBytes == 0)
        losses.firstUndecodedLine = LinesBefore(text, begin + slice.firstOffset) + 1;
    losses.undecodedBytes += slice.count;
}

void DecodeSliceInto(std::string_view text, std::size_t begin, std::size_t end,
                     std::u16string& decoded)
{
    CodePageLosses losses;
    DecodeAnsiInto(text.substr(begin, end - begin), decoded, losses);
    if (losses.count > 0 && activeLosses != nullptr)
        TallyUndecoded(*activeLosses, text, begin, losses);
}

std::u16string DecodeSlice(std::string_view text, std::size_t begin, std::size_t end)
{
    std::u16string decoded;
    DecodeSliceInto(text, begin, end, decoded);
    return decoded;
}

// Room for the most that the text can take, three bytes a unit; then cut to
// what it took.
void AppendUtf8(std::string& bytes, std::u16string_view text)
{
    const std::size_t at = bytes.size();
    bytes.resize(at + 3 * text.size());
    bytes.resize(static_cast<std::size_t>(WriteUtf8(text, bytes.data() + at) - bytes.data()));
}

std::string EncodeSlice(std::u16string_view slice)
{
    CodePageLosses losses;
    std::string encoded = EncodeAnsi(slice, losses);
    if (losses.count > 0 && activeLosses != nullptr)
        activeLosses->unencodedCharacters += losses.count;
    return encoded;
}

DecodedText Decode(std::string_view bytes)
{
    if (bytes.starts_with(kUtf8Mark))
        return {Utf8ToUtf16(bytes.substr(kUtf8Mark.size())), TextEncoding::Utf8};
    if (bytes.starts_with(kUtf16LEMark))
        return {DecodeUtf16(bytes.substr(kUtf16LEMark.size()), false), TextEncoding::Utf16LE};
    if (bytes.starts_with(kUtf16BEMark))
        return {DecodeUtf16(bytes.substr(kUtf16BEMark.size()), true), TextEncoding::Utf16BE};
    return {DecodeSlice(bytes, 0, bytes.size()), TextEncoding::Ansi};
}

}  // namespace

TextLossTally::TextLossTally() : outer_(std::exchange(activeLosses, &losses_)) {}

TextLossTally::~TextLossTally()
{
    activeLosses = outer_;
    // What a tally within saw was lost in the outer one's time too.
    TallyLater(losses_);
}

std::optional<DecodedText> ReadTextFile(const std::u16string& path)
{
    const std::optional<FileBytes> bytes = ReadFileBytes(path);
    if (!bytes) return std::nullopt;
    return Decode(bytes->view());
}

TextEncoding EncodingByMark(std::string_view bytes)
{
    if (bytes.starts_with(kUtf8Mark)) return TextEncoding::Utf8;
    if (bytes.starts_with(kUtf16LEMark)) return TextEncoding::Utf16LE;
    if (bytes.starts_with(kUtf16BEMark)) return TextEncoding::Utf16BE;
    return TextEncoding::Ansi;
}

TextEncoding DecodeTextSlices(std::string_view bytes,
                              const std::function<void(std::u16string_view)>& slice)
{
    const TextEncoding encoding = EncodingByMark(bytes);
    if (encoding == TextEncoding::Utf16LE || encoding == TextEncoding::Utf16BE) {
        slice(Decode(bytes).text);
        return encoding;
    }
    DecodeTextPart(TextAfterMark(bytes), encoding == TextEncoding::Utf8, 0, slice);
    return encoding;
}

std::string_view TextAfterMark(std::string_view bytes)
{
    return bytes.substr(EncodingByMark(bytes) == TextEncoding::Utf8 ? kUtf8Mark.size() : 0);
}

void DecodeTextPart(std::string_view text, bool utf8, std::size_t begin,
                    const std::function<void(std::u16string_view)>& slice)
{
    // Slices small enough for the decoded text to stay in the cache and to
    // reuse the same memory.
    constexpr std::size_t kSlice = 1 << 14;
    std::u16string room;
    while (begin < text.size()) {
        const std::size_t end = SliceEnd(text, begin, begin + kSlice);
        slice(DecodeTextLines(text, utf8, begin, end, room));
        begin = end;
    }
}

std::u16string_view DecodeTextLines(std::string_view text, bool utf8, std::size_t begin,
                                    std::size_t end, std::u16string& room)
{
    if (!utf8) {
        DecodeSliceInto(text, begin, end, room);
        return room;
    }
    if (room.size() < end - begin) room.resize(end - begin);
    Utf8Losses losses;
    const char16_t* const last = WriteUtf16(text.substr(begin, end - begin), room.data(), losses);
    if (losses.bytes > 0 && activeLosses != nullptr)
        TallyUndecoded(*activeLosses, text, begin,
                       CodePageLosses{losses.bytes, losses.firstOffset});
    return {room.data(), last};
}

void TallyLater(const TextLosses& later)
{
    if (activeLosses == nullptr) return;
    if (activeLosses->undecodedBytes == 0)
        activeLosses->firstUndecodedLine = later.firstUndecodedLine;
    activeLosses->undecodedBytes += later.undecodedBytes;
    activeLosses->unencodedCharacters += later.unencodedCharacters;
}

std::size_t FindLineBreak(std::u16string_view text, std::size_t from)
{
    const std::size_t size = text.size();
    std::size_t i = from;
    for (; i + 4 <= size; i += 4) {
        std::uint64_t block;
        std::memcpy(&block, text.data() + i, sizeof block);
        if (!MayHoldLineBreak(block)) continue;
        for (std::size_t k = i; k < i + 4; ++k)
            if (IsLineBreak(text[k])) return k;
    }
    for (; i < size; ++i)
        if (IsLineBreak(text[i])) return i;
    return size;
}

namespace {

template <class Char>
std::size_t LineStartAfter(std::basic_string_view<Char> text, std::size_t at)
{
    if (at >= text.size()) return text.size();
    return text[at] == Char('\r') && at + 1 < text.size() && text[at + 1] == Char('\n') ? at + 2
                                                                                        : at + 1;
}

}  // namespace

std::size_t NextLineStart(std::u16string_view text, std::size_t at)
{
    return LineStartAfter(text, at);
}

std::size_t NextLineStart(std::string_view text, std::size_t at)
{
    return LineStartAfter(text, at);
}

std::vector<std::u16string> SplitLines(std::u16string_view text)
{
    std::vector<std::u16string> lines;
    ForEachLine(text, [&lines](std::u16string_view line) { lines.emplace_back(line); });
    return lines;
}

std::string EncodeLines(const LineAt& line, std::size_t count, bool utf8)
{
    std::string bytes;
    EncodeLinesTo(line, count, utf8, [&bytes](std::string_view part) {
        bytes += part;
        return true;
    });
    return bytes;
}

// The code page converter is called once a run of lines that are not ASCII,
// which costs far less than a call a line; lines of ASCII are their own
// bytes in UTF-8 and in the code pages alike.
bool EncodeLinesTo(const LineAt& line, std::size_t count, bool utf8, const ByteSink& put)
{
    constexpr std::size_t kSlice = 1 << 14;
    const bool asciiAsItIs = utf8 || AnsiCodePageKeepsAscii();
    std::string bytes(utf8 ? kUtf8Mark : "");
    std::u16string run;  // lines for the code page converter, not yet converted
    const auto convertRun = [&] {
        if (run.empty()) return;
        bytes += EncodeSlice(run);
        run.clear();
    };
    for (std::size_t i = 0; i < count; ++i) {
        const LineText text = line(i);
        const auto* ascii = std::get_if<std::string_view>(&text);
        if (ascii != nullptr && asciiAsItIs) {
            convertRun();
            bytes += *ascii;
            bytes += "\r\n";
        } else if (utf8) {
            AppendUtf8(bytes, std::get<std::u16string_view>(text));
            bytes += "\r\n";
        } else {
            std::visit([&run](auto units) { run.append(units.begin(), units.end()); }, text);
            run += u"\r\n";
        }
        if (bytes.size() + run.size() >= kSlice) {
            convertRun();
            if (!put(bytes)) return false;
            bytes.clear();
        }
    }
    convertRun();
    return bytes.empty() || put(bytes);
}

}  // namespace platform
