// Lines of text in large blocks, as the file takes them: appending a line
// costs a copy of its bytes and four bytes, never a heap block of its own,
// and saving is writing the blocks.
#include "exchange/text_lines.h"

#include "platform/code_page.h"
#include "platform/text_file.h"
#include "platform/utf8.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace jww {

namespace {

// Blocks double from a small first one, so that a store that writes a few
// lines takes little, up to a size at which a million lines take a few
// hundred blocks.
constexpr std::size_t kFirstBlock = std::size_t{1} << 11;
constexpr std::size_t kLargestBlock = std::size_t{1} << 19;
// A stream writes its one block again and again: large enough that a write
// costs little beside its bytes, small enough to stay in the cache.
constexpr std::size_t kStreamBlock = std::size_t{1} << 17;

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

// Writes the units of `text` at `out` as bytes and says whether they were
// all ASCII: only then do the bytes stand for the text.
bool NarrowAscii(std::u16string_view text, char* out) noexcept
{
    char16_t seen = 0;
    for (std::size_t k = 0; k < text.size(); ++k) {
        seen |= text[k];
        out[k] = static_cast<char>(text[k]);
    }
    return seen < 0x80;
}

bool IsAscii(std::u16string_view text) noexcept
{
    return std::all_of(text.begin(), text.end(), [](char16_t c) { return c < 0x80; });
}

// Whether `text` lies in `store`: a line of the buffer sent again.
bool LiesIn(std::u16string_view text, const std::u16string& store) noexcept
{
    const std::less<const char16_t*> before;
    return !text.empty() && !before(text.data(), store.data()) &&
           before(text.data(), store.data() + store.size());
}

struct Encoded {
    std::string bytes;
    std::size_t unencoded = 0;
};

// Text that is not ASCII as the file takes it.
Encoded Encode(std::u16string_view text, bool utf8)
{
    Encoded encoded;
    if (utf8) {
        encoded.bytes.resize(3 * text.size());
        encoded.bytes.resize(static_cast<std::size_t>(
            platform::WriteUtf8(text, encoded.bytes.data()) - encoded.bytes.data()));
        return encoded;
    }
    platform::CodePageLosses losses;
    encoded.bytes = platform::EncodeAnsi(text, losses);
    encoded.unencoded = losses.count;
    return encoded;
}

// Room for `more` elements without a copy for each: reserve alone gives
// exactly what it is asked for.
template <class Vector>
void ReserveMore(Vector& vector, std::size_t more)
{
    if (vector.size() + more > vector.capacity())
        vector.reserve(std::max(vector.size() + more, 2 * vector.capacity()));
}

}  // namespace

TextLines::TextLines(TextLines&& other) noexcept
{
    *this = std::move(other);
}

TextLines& TextLines::operator=(TextLines&& other) noexcept
{
    if (this == &other) return *this;
    blocks_ = std::exchange(other.blocks_, {});
    ends_ = std::move(other.ends_);
    lineTexts_ = std::exchange(other.lineTexts_, {});
    texts_ = std::exchange(other.texts_, {});
    encoding_ = std::exchange(other.encoding_, kNoEncoding);
    last_ = std::exchange(other.last_, nullptr);
    lastLength_ = std::exchange(other.lastLength_, 0);
    lastRoom_ = std::exchange(other.lastRoom_, 0);
    lastText_ = std::exchange(other.lastText_, kNoText);
    stream_ = std::exchange(other.stream_, std::nullopt);
    return *this;
}

// ---- Reading

std::size_t TextLines::BlockOf(std::size_t line) const noexcept
{
    // Writers and a reader going through the lines in order mostly want the
    // last block, or one found in a few steps.
    if (line >= blocks_.back().firstLine) return blocks_.size() - 1;
    const auto after =
        std::upper_bound(blocks_.begin(), blocks_.end(), line,
                         [](std::size_t l, const Block& block) { return l < block.firstLine; });
    return static_cast<std::size_t>(after - blocks_.begin()) - 1;
}

std::size_t TextLines::StartOf(std::size_t line, const Block& block) const noexcept
{
    return line == block.firstLine ? 0 : (ends_[line - 1] & ~kHasText) + kLineBreak.size();
}

std::size_t TextLines::EndOf(std::size_t line, const Block& block) const noexcept
{
    if (line + 1 == size())
        return static_cast<std::size_t>(last_ - block.bytes.get()) + NextLineOffset();
    return (ends_[line] & ~kHasText) + kLineBreak.size();
}

std::u16string_view TextLines::TextAt(std::size_t index) const noexcept
{
    const std::size_t begin = lineTexts_[index].begin;
    const std::size_t end =
        index + 1 < lineTexts_.size() ? lineTexts_[index + 1].begin : texts_.size();
    return std::u16string_view(texts_).substr(begin, end - begin);
}

std::u16string_view TextLines::TextOf(std::size_t line) const noexcept
{
    const auto text = std::lower_bound(lineTexts_.begin(), lineTexts_.end(), line,
                                       [](const LineText& t, std::size_t l) { return t.line < l; });
    return TextAt(static_cast<std::size_t>(text - lineTexts_.begin()));
}

TextLines::Stored TextLines::StoredLine(std::size_t i) const noexcept
{
    std::size_t block = blocks_.size();  // no block to begin at: searched for
    return StoredLine(i, block);
}

TextLines::Stored TextLines::StoredLine(std::size_t i, std::size_t& block) const noexcept
{
    if (i + 1 == size()) {
        if (lastText_ != kNoText) return TextAt(lastText_);
        return std::string_view(last_, lastLength_);
    }
    if (block < blocks_.size() && blocks_[block].firstLine <= i) {
        while (block + 1 < blocks_.size() && blocks_[block + 1].firstLine <= i) ++block;
    } else {
        block = BlockOf(i);
    }
    return KeptLine(i, blocks_[block]);
}

TextLines::Stored TextLines::KeptLine(std::size_t i, const Block& block) const noexcept
{
    const std::uint32_t end = ends_[i];
    if ((end & kHasText) != 0) return TextOf(i);
    const std::size_t start = StartOf(i, block);
    return std::string_view(block.bytes.get() + start, end - start);
}

const std::u16string TextLines::operator[](std::size_t i) const
{
    return std::visit([](auto line) { return std::u16string(line.begin(), line.end()); },
                      StoredLine(i));
}

// ---- Writing

// The common line, ASCII with room for it, costs a pass over its units and
// a few stores; anything else takes PushOther.
bool TextLines::PushAscii(std::u16string_view line)
{
    const std::size_t offset = NextLineOffset();
    if (offset + line.size() + kLineBreak.size() > lastRoom_ || !ends_.HasRoom() ||
        !NarrowAscii(line, last_ + offset))
        return false;
    StartLine();
    EndLastLineAt(last_ + line.size());
    return true;
}

// What can fail comes first, so that a failure leaves the lines as they
// were.
void TextLines::PushOther(std::u16string_view line, bool utf8)
{
    ends_.Reserve(size() + 1);
    if (IsAscii(line)) {
        MakeRoom(NextLineOffset() + line.size() + kLineBreak.size());
        StartLine();
        NarrowAscii(line, last_);
        EndLastLineAt(last_ + line.size());
        return;
    }
    if (LiesIn(line, texts_)) {
        const std::u16string copy(line);
        return PushOther(copy, utf8);
    }
    const Encoded encoded = Encode(line, utf8);
    ReserveText(line.size());
    MakeRoom(NextLineOffset() + encoded.bytes.size() + kLineBreak.size());
    StartLine();
    AddText(line, encoded.bytes, encoded.unencoded, utf8, last_);
}

void TextLines::AppendToLast(std::u16string_view text, bool utf8)
{
    if (IsAscii(text)) {
        char* const at = Room(text.size());
        NarrowAscii(text, at);
        WrittenTo(at + text.size());
        return;
    }
    if (LiesIn(text, texts_)) {
        const std::u16string copy(text);
        return AppendToLast(copy, utf8);
    }
    const Encoded encoded = Encode(text, utf8);
    ReserveText(lastText_ == kNoText ? lastLength_ + text.size() : text.size());
    AddText(text, encoded.bytes, encoded.unencoded, utf8, Room(encoded.bytes.size()));
}

// `text` goes on the last line as `bytes`, which lose `unencoded`
// characters, written at `at`, where the line ends; its room is made.
void TextLines::AddText(std::u16string_view text, std::string_view bytes, std::size_t unencoded,
                        bool utf8, char* at)
{
    if (lastText_ == kNoText) StartText();
    texts_.append(text);
    lineTexts_[lastText_].unencoded += unencoded;
    NoteEncoding(utf8 ? kUtf8 : platform::AnsiCodePage());
    std::memcpy(at, bytes.data(), bytes.size());
    EndLastLineAt(at + bytes.size());
}

// Bytes of ASCII written after the text of a line that has one belong to
// its text as well.
void TextLines::KeepTextUpTo(const char* end)
{
    texts_.append(static_cast<const char*>(last_ + lastLength_), end);
}

void TextLines::ReserveText(std::size_t units)
{
    ReserveMore(lineTexts_, 1);
    texts_.reserve(texts_.size() + units);
}

// The last line gets a text of its own, the ASCII that it holds so far.
void TextLines::StartText()
{
    lineTexts_.push_back({size() - 1, texts_.size(), 0});
    texts_.append(last_, last_ + lastLength_);
    lastText_ = lineTexts_.size() - 1;
}

void TextLines::NoteEncoding(int encoding) noexcept
{
    if (encoding_ == kNoEncoding)
        encoding_ = encoding;
    else if (encoding_ != encoding)
        encoding_ = kMixed;
}

// A new, empty last line after the last one, which must have room for it
// and its end.
void TextLines::StartLine() noexcept
{
    FinishLastLine();
    ends_.push_back(0);
}

void TextLines::FinishLastLine() noexcept
{
    if (empty()) return;
    Block& block = blocks_.back();
    const std::size_t end = static_cast<std::size_t>(last_ - block.bytes.get()) + lastLength_;
    ends_[size() - 1] = static_cast<std::uint32_t>(end) | (lastText_ != kNoText ? kHasText : 0);
    const std::size_t taken = lastLength_ + kLineBreak.size();
    block.used = end + kLineBreak.size();
    last_ += taken;
    lastRoom_ -= taken;
    lastLength_ = 0;
    lastText_ = kNoText;
}

// Room for `needed` bytes from the start of the last line: a stream hands
// the finished lines to its sink and begins its block again; else, or when
// that is not room enough, the last line moves to a new block. Nothing
// changes when the memory cannot be had.
void TextLines::MakeRoom(std::size_t needed)
{
    if (needed <= lastRoom_) return;
    if (stream_ && !blocks_.empty()) {
        StreamFinishedLines();
        if (needed <= lastRoom_) return;
    }
    const std::size_t previous = blocks_.empty() ? 0 : blocks_.back().capacity;
    const std::size_t capacity = std::max(
        needed, stream_ ? kStreamBlock : std::clamp(2 * previous, kFirstBlock, kLargestBlock));
    if (capacity >= kHasText) throw std::length_error("a line of text beyond two billion bytes");
    // A last block that holds nothing but the last line gives way to the new.
    const bool replaces = !blocks_.empty() && blocks_.back().used == 0;
    if (!replaces) ReserveMore(blocks_, 1);
    Block block{std::make_unique_for_overwrite<char[]>(capacity), capacity, 0,
                empty() ? 0 : size() - 1};
    PlaceLastLine(block, block.firstLine);
    if (replaces)
        blocks_.back() = std::move(block);
    else
        blocks_.push_back(std::move(block));
}

// The last line and its end, copied to the start of `block`, which it
// begins as line `firstLine`.
void TextLines::PlaceLastLine(Block& block, std::size_t firstLine) noexcept
{
    if (!empty()) std::memmove(block.bytes.get(), last_, NextLineOffset());
    block.used = 0;
    block.firstLine = firstLine;
    last_ = block.bytes.get();
    lastRoom_ = block.capacity;
}

// ---- Growing and shrinking

void TextLines::resize(std::size_t count)
{
    while (size() < count) push_back({});
    if (count == size()) return;
    if (stream_) stream_->dropped = true;
    if (count <= blocks_.front().firstLine) {
        // Nothing is left, or only lines that went to the sink.
        Reset();
        while (size() < count) push_back({});
        return;
    }
    // Line count - 1 becomes the last line again; its end is still after it.
    const std::size_t b = BlockOf(count - 1);
    Block& block = blocks_[b];
    const std::uint32_t end = ends_[count - 1];
    const std::size_t start = StartOf(count - 1, block);
    DropTextsFrom(count);
    block.used = start;
    blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(b) + 1, blocks_.end());
    ends_.Truncate(count);
    last_ = block.bytes.get() + start;
    lastLength_ = (end & ~kHasText) - start;
    lastRoom_ = block.capacity - start;
    lastText_ = (end & kHasText) != 0 ? lineTexts_.size() - 1 : kNoText;
}

void TextLines::clear() noexcept
{
    if (stream_ && !empty()) stream_->dropped = true;
    Reset();
}

void TextLines::Reset() noexcept
{
    std::vector<Block>().swap(blocks_);
    ends_.clear();
    std::vector<LineText>().swap(lineTexts_);
    std::u16string().swap(texts_);
    encoding_ = stream_ ? stream_->encoding : kNoEncoding;
    last_ = nullptr;
    lastLength_ = 0;
    lastRoom_ = 0;
    lastText_ = kNoText;
}

void TextLines::DropTextsFrom(std::size_t line) noexcept
{
    const auto first =
        std::lower_bound(lineTexts_.begin(), lineTexts_.end(), line,
                         [](const LineText& t, std::size_t l) { return t.line < l; });
    if (first == lineTexts_.end()) return;
    texts_.resize(first->begin);
    lineTexts_.erase(first, lineTexts_.end());
}

// The texts of the lines before `line`, which went to the sink; returns
// what their bytes lost to the code page.
std::size_t TextLines::DropTextsBefore(std::size_t line) noexcept
{
    const auto kept = std::lower_bound(lineTexts_.begin(), lineTexts_.end(), line,
                                       [](const LineText& t, std::size_t l) { return t.line < l; });
    const auto dropped = static_cast<std::size_t>(kept - lineTexts_.begin());
    if (dropped == 0) return 0;
    std::size_t unencoded = 0;
    for (auto t = lineTexts_.begin(); t != kept; ++t) unencoded += t->unencoded;
    const std::size_t textEnd = kept == lineTexts_.end() ? texts_.size() : kept->begin;
    texts_.erase(0, textEnd);
    lineTexts_.erase(lineTexts_.begin(), kept);
    for (LineText& t : lineTexts_) t.begin -= textEnd;
    if (lastText_ != kNoText) lastText_ -= dropped;
    return unencoded;
}

void TextLines::Append(TextLines&& other)
{
    if (other.empty()) return;
    if (stream_) return AppendStreamed(std::move(other));
    const std::size_t before = size();
    ends_.Reserve(before + other.size());
    blocks_.reserve(blocks_.size() + other.blocks_.size());
    lineTexts_.reserve(lineTexts_.size() + other.lineTexts_.size());
    texts_.reserve(texts_.size() + other.texts_.size());
    FinishLastLine();
    for (std::size_t i = 0; i < other.size(); ++i) ends_.push_back(other.ends_[i]);
    const std::size_t textsBefore = lineTexts_.size();
    for (const LineText& t : other.lineTexts_)
        lineTexts_.push_back({t.line + before, t.begin + texts_.size(), t.unencoded});
    texts_ += other.texts_;
    for (Block& block : other.blocks_) {
        block.firstLine += before;
        blocks_.push_back(std::move(block));
    }
    if (other.encoding_ != kNoEncoding) NoteEncoding(other.encoding_);
    last_ = other.last_;
    lastLength_ = other.lastLength_;
    lastRoom_ = other.lastRoom_;
    lastText_ = other.lastText_ == kNoText ? kNoText : other.lastText_ + textsBefore;
    other.Reset();
}

// ---- Streaming

bool TextLines::StreamTo(const Sink& put, bool utf8)
{
    if (stream_ || !empty() || !(utf8 || platform::AnsiCodePageKeepsAscii())) return false;
    Reset();
    stream_.emplace(Stream{&put, utf8 ? kUtf8 : platform::AnsiCodePage()});
    encoding_ = stream_->encoding;
    if (utf8) Put(kUtf8Mark);
    return true;
}

TextLines::StreamEnd TextLines::EndStream()
{
    if (!stream_) return {};
    if (!blocks_.empty())
        Put(std::string_view(blocks_.back().bytes.get(), blocks_.back().used + NextLineOffset()));
    stream_->unencoded += DropTextsBefore(size());
    if (encoding_ == kMixed) stream_->dropped = true;
    const StreamEnd end{!stream_->failed, stream_->dropped, size(), stream_->unencoded};
    stream_.reset();
    Reset();
    return end;
}

void TextLines::Put(std::string_view bytes)
{
    Stream& stream = *stream_;
    if (encoding_ == kMixed) stream.dropped = true;
    if (stream.failed || stream.dropped) return;
    if (!(*stream.put)(bytes)) stream.failed = true;
}

// The finished lines of the one block of a stream go, and the last line
// begins the block again.
void TextLines::StreamFinishedLines()
{
    Block& block = blocks_.back();
    if (block.used == 0) return;
    Put(std::string_view(block.bytes.get(), block.used));
    PlaceLastLine(block, size() - 1);
    ends_.Forget(size() - 1);
    stream_->unencoded += DropTextsBefore(size() - 1);
}

// The lines of `other` follow those here through the sink, block by block;
// its last line becomes the last one here.
void TextLines::AppendStreamed(TextLines&& other)
{
    const std::size_t needed = other.NextLineOffset();
    std::optional<Block> fresh;
    if (blocks_.empty() || blocks_.back().capacity < needed) {
        const std::size_t capacity = std::max(needed, kStreamBlock);
        fresh.emplace(Block{std::make_unique_for_overwrite<char[]>(capacity), capacity, 0, 0});
        blocks_.reserve(1);
    }
    const std::size_t here = blocks_.empty() ? 0 : blocks_.back().used + NextLineOffset();
    ends_.Skip(other.size());
    if (here > 0) Put(std::string_view(blocks_.back().bytes.get(), here));
    for (const Block& block : other.blocks_) Put(std::string_view(block.bytes.get(), block.used));
    if (other.encoding_ != kNoEncoding) NoteEncoding(other.encoding_);
    lastText_ = kNoText;
    stream_->unencoded += DropTextsBefore(size()) + other.DropTextsBefore(other.size() - 1);
    if (fresh) {
        blocks_.clear();
        blocks_.push_back(std::move(*fresh));
    }
    Block& block = blocks_.back();
    std::memcpy(block.bytes.get(), other.last_, needed);
    block.used = 0;
    block.firstLine = size() - 1;
    last_ = block.bytes.get();
    lastLength_ = other.lastLength_;
    lastRoom_ = block.capacity;
    if (other.lastText_ != kNoText) {
        lineTexts_ = {{size() - 1, 0, other.lineTexts_.front().unencoded}};
        texts_ = std::move(other.texts_);
        lastText_ = 0;
    }
    other.Reset();
}

// ---- Saving

bool TextLines::WritesAsKept(bool utf8) const
{
    const int wanted = utf8 ? kUtf8 : platform::AnsiCodePage();
    return (encoding_ == kNoEncoding || encoding_ == wanted) &&
           (utf8 || platform::AnsiCodePageKeepsAscii());
}

std::size_t TextLines::UnencodedIn(std::size_t count) const noexcept
{
    std::size_t unencoded = 0;
    for (const LineText& t : lineTexts_)
        if (t.line < count) unencoded += t.unencoded;
    return unencoded;
}

bool TextLines::WriteKept(std::size_t count, const Sink& put) const
{
    for (std::size_t b = 0; b < blocks_.size() && blocks_[b].firstLine < count; ++b) {
        const Block& block = blocks_[b];
        const bool holdsLastLine = b + 1 == blocks_.size() || blocks_[b + 1].firstLine >= count;
        const std::size_t end = holdsLastLine ? EndOf(count - 1, block) : block.used;
        if (!put(std::string_view(block.bytes.get(), end))) return false;
    }
    return true;
}

bool TextLines::WriteTo(std::size_t count, bool utf8, const Sink& put) const
{
    if (!WritesAsKept(utf8)) return platform::EncodeLinesTo(InOrder(*this), count, utf8, put);
    if (const std::size_t unencoded = UnencodedIn(count); unencoded > 0)
        platform::TallyLater(platform::TextLosses{.unencodedCharacters = unencoded});
    return (!utf8 || put(kUtf8Mark)) && WriteKept(count, put);
}

// ---- Where the lines end

void TextLines::LineEnds::Reserve(std::size_t count)
{
    const std::size_t pieces = (count + kPiece - 1) >> kPieceBits;
    if (pieces_.size() < pieces) pieces_.resize(pieces);
    for (std::size_t i = size_ >> kPieceBits; i < pieces; ++i)
        if (!pieces_[i]) pieces_[i] = Fresh();
}

// A forgotten piece when there is one, so that a stream's ends take the
// same few pieces over and over.
std::unique_ptr<std::uint32_t[]> TextLines::LineEnds::Fresh()
{
    while (reusable_ < forgotten_)
        if (pieces_[reusable_])
            return std::move(pieces_[reusable_++]);
        else
            ++reusable_;
    return std::make_unique_for_overwrite<std::uint32_t[]>(kPiece);
}

void TextLines::LineEnds::Truncate(std::size_t count)
{
    size_ = count;
    pieces_.resize((count + kPiece - 1) >> kPieceBits);
    forgotten_ = std::min(forgotten_, pieces_.size());
    reusable_ = std::min(reusable_, forgotten_);
}

void TextLines::LineEnds::Forget(std::size_t line) noexcept
{
    forgotten_ = std::max(forgotten_, line >> kPieceBits);
}

void TextLines::LineEnds::Skip(std::size_t count)
{
    const std::size_t piece = (size_ + count - 1) >> kPieceBits;
    if (pieces_.size() <= piece) pieces_.resize(piece + 1);
    if (!pieces_[piece]) pieces_[piece] = Fresh();
    size_ += count;
    Forget(size_ - 1);
}

void TextLines::LineEnds::clear() noexcept
{
    std::vector<std::unique_ptr<std::uint32_t[]>>().swap(pieces_);
    size_ = 0;
    forgotten_ = 0;
    reusable_ = 0;
}

}  // namespace jww
