// Lines of text as the exchange file takes them: the bytes of each line in
// the file's encoding, CR LF after each, one line after another in large
// blocks, and where each line ends. A string per line would cost a heap
// block and a 32-byte slot a line, and the save a pass that encodes every
// line; here the save writes the blocks as they stand. Nearly every line of
// an answer is ASCII, a byte a character in UTF-8 and in the code pages
// alike; a line of other characters is encoded once, when it is written,
// and keeps its text besides, so that it reads back exactly and can still
// go out in another encoding than the one it was written in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace jww {

class TextLines {
public:
    // A line as it is kept: the bytes of a line of ASCII, or the text of any
    // other line.
    using Stored = std::variant<std::string_view, std::u16string_view>;
    // Takes the next bytes of the file; false when it could not.
    using Sink = std::function<bool(std::string_view bytes)>;

    TextLines() = default;
    // A moved-from buffer is empty and may be written again.
    TextLines(TextLines&& other) noexcept;
    TextLines& operator=(TextLines&& other) noexcept;
    TextLines(const TextLines&) = delete;
    TextLines& operator=(const TextLines&) = delete;
    ~TextLines() = default;

    std::size_t size() const noexcept { return ends_.size(); }
    bool empty() const noexcept { return ends_.size() == 0; }
    // Line i as a text of its own, for i below size(). It is const so that
    // `lines[i] = text`, which would change only the copy, does not compile.
    const std::u16string operator[](std::size_t i) const;
    // Line i as it is kept, for i below size(); valid until the lines change.
    Stored StoredLine(std::size_t i) const noexcept;
    // The same, where `block` says where to begin looking for the line's
    // block and is left at it: going through the lines in order from a
    // `block` of 0 costs no search.
    Stored StoredLine(std::size_t i, std::size_t& block) const noexcept;

    // The lines for a writer that asks for line 0, 1, 2, ... in turn, each
    // found without a search; valid until the lines change.
    class InOrder {
    public:
        explicit InOrder(const TextLines& lines) noexcept : lines_(&lines) {}
        Stored operator()(std::size_t i) noexcept { return lines_->StoredLine(i, block_); }

    private:
        const TextLines* lines_;
        std::size_t block_ = 0;
    };

    // Adds `line` as the last line. A line that is not ASCII is encoded as
    // the file will take it: in UTF-8 when `utf8`, else in the ANSI code
    // page in force.
    void push_back(std::u16string_view line, bool utf8 = true)
    {
        if (!PushAscii(line)) PushOther(line, utf8);
    }
    // Keeps the first `count` lines, or adds empty lines up to `count`.
    void resize(std::size_t count);
    // Drops every line and releases the memory.
    void clear() noexcept;
    // Moves every line of `other` after these, in their blocks, and leaves
    // `other` empty: lines written apart, by another thread, join without a
    // copy of their text. When memory runs out, both stay as they were.
    // `other` must not stream.
    void Append(TextLines&& other);

    // Writing the last line in place, as the writers put numbers: Room(n)
    // returns where `n` more bytes of ASCII may be written, WrittenTo(end)
    // makes those before `end` part of it. Room may move the last line, so a
    // pointer from an earlier Room is no longer valid.
    char* Room(std::size_t bytes)
    {
        if (lastLength_ + bytes + kLineBreak.size() > lastRoom_)
            MakeRoom(lastLength_ + bytes + kLineBreak.size());
        return last_ + lastLength_;
    }
    void WrittenTo(const char* end)
    {
        if (lastText_ != kNoText) KeepTextUpTo(end);
        EndLastLineAt(end);
    }
    // Adds `text`, of any characters, to the last line, encoded as push_back
    // encodes a line.
    void AppendToLast(std::u16string_view text, bool utf8);

    // Hands the first `count` lines, each with CR LF, to `put` as the file
    // takes them: UTF-8 after its mark when `utf8`, else the ANSI code page
    // in force, where a character that it lacks is "?" and is counted in
    // this thread's losses (platform::TextLossTally). Lines written in
    // another encoding than that are encoded anew. False as soon as `put` is.
    bool WriteTo(std::size_t count, bool utf8, const Sink& put) const;

    // Streaming: from now on, whenever the lines fill their block, the
    // finished ones go to `put` (after the UTF-8 mark when `utf8`) and the
    // block is written again; the lines that went still count in size() but
    // can no longer be read. `put` must outlive the stream, and lines that
    // are not ASCII must be written in the stream's encoding. Only an empty
    // buffer streams, and only when the lines go out as they are kept:
    // false, with nothing changed, when they cannot (a code page that does
    // not keep ASCII as it is).
    bool StreamTo(const Sink& put, bool utf8);
    struct StreamEnd {
        bool taken = false;    // the sink took every part
        bool dropped = false;  // lines were dropped meanwhile (resize, clear), or
                               // written in another encoding than the stream's
        std::size_t lines = 0;
        std::size_t unencodedCharacters = 0;  // "?" in the lines that went
    };
    // Hands the rest to the sink and leaves the buffer empty, as it was
    // before the stream.
    StreamEnd EndStream();

private:
    static constexpr std::string_view kLineBreak = "\r\n";
    static constexpr std::size_t kNoText = static_cast<std::size_t>(-1);
    // The encoding of the lines that are not ASCII, beside the code pages.
    static constexpr int kNoEncoding = -1;  // there are none
    static constexpr int kUtf8 = -2;
    static constexpr int kMixed = -3;  // they differ

    struct Block {
        std::unique_ptr<char[]> bytes;
        std::size_t capacity = 0;
        std::size_t used = 0;       // the finished lines, each with its CR LF
        std::size_t firstLine = 0;  // the lines from here to the next block's first are here
    };
    // The text of a line that is not ASCII, and what its bytes lost to the
    // code page.
    struct LineText {
        std::size_t line;
        std::size_t begin;  // in texts_; it runs to the next one's begin
        std::size_t unencoded;
    };
    // Where a finished line ends in its block, before its CR LF, with the
    // flag of a line that has a text of its own.
    static constexpr std::uint32_t kHasText = std::uint32_t{1} << 31;

    // Where each line ends, in pieces of a fixed size, so that a million
    // lines need no room reserved in advance and are never copied to grow;
    // unlike std::deque's, an index costs a shift and a mask, which halves
    // the cost of going through the lines. A stream gives back the pieces
    // of the lines that went, to be written again.
    class LineEnds {
    public:
        LineEnds() = default;
        // A moved-from list is empty, as its pieces went.
        LineEnds(LineEnds&& other) noexcept { *this = std::move(other); }
        LineEnds& operator=(LineEnds&& other) noexcept
        {
            pieces_ = std::move(other.pieces_);
            size_ = std::exchange(other.size_, 0);
            forgotten_ = std::exchange(other.forgotten_, 0);
            reusable_ = std::exchange(other.reusable_, 0);
            return *this;
        }
        std::size_t size() const noexcept { return size_; }
        std::uint32_t operator[](std::size_t i) const noexcept { return At(i); }
        std::uint32_t& operator[](std::size_t i) noexcept { return At(i); }
        // Whether one more end needs no memory.
        bool HasRoom() const noexcept
        {
            const std::size_t piece = size_ >> kPieceBits;
            return (size_ & (kPiece - 1)) != 0 || (piece < pieces_.size() && pieces_[piece]);
        }
        void push_back(std::uint32_t end)
        {
            if (!HasRoom()) Reserve(size_ + 1);
            At(size_++) = end;
        }
        // Room for `count` ends in all, so that pushing up to them cannot fail.
        void Reserve(std::size_t count);
        // Keeps the first `count`, for `count` up to size().
        void Truncate(std::size_t count);
        // The ends before `line` are no longer asked for: their pieces may
        // be written again.
        void Forget(std::size_t line) noexcept;
        // Adds `count` ends that are never asked for, but for the last.
        void Skip(std::size_t count);
        // Drops every end and releases the memory.
        void clear() noexcept;

    private:
        static constexpr std::size_t kPieceBits = 13;
        static constexpr std::size_t kPiece = std::size_t{1} << kPieceBits;
        std::uint32_t& At(std::size_t i) const noexcept
        {
            return pieces_[i >> kPieceBits][i & (kPiece - 1)];
        }
        std::unique_ptr<std::uint32_t[]> Fresh();

        std::vector<std::unique_ptr<std::uint32_t[]>> pieces_;
        std::size_t size_ = 0;
        // Pieces below `forgotten_` are no longer asked for; those from
        // `reusable_` up to it still hold their memory.
        std::size_t forgotten_ = 0;
        std::size_t reusable_ = 0;
    };

    // An open stream.
    struct Stream {
        const Sink* put;
        int encoding;
        bool failed = false;
        bool dropped = false;
        std::size_t unencoded = 0;  // in the lines that went
    };

    std::size_t BlockOf(std::size_t line) const noexcept;
    Stored KeptLine(std::size_t line, const Block& block) const noexcept;
    std::u16string_view TextOf(std::size_t line) const noexcept;
    std::u16string_view TextAt(std::size_t index) const noexcept;
    // Where line `line` begins in `block`, and where it ends, its CR LF
    // included.
    std::size_t StartOf(std::size_t line, const Block& block) const noexcept;
    std::size_t EndOf(std::size_t line, const Block& block) const noexcept;
    // Where the line after the last one would begin, from the last one's.
    std::size_t NextLineOffset() const noexcept { return empty() ? 0 : lastLength_ + 2; }

    void EndLastLineAt(const char* end) noexcept
    {
        lastLength_ = static_cast<std::size_t>(end - last_);
        last_[lastLength_] = kLineBreak[0];
        last_[lastLength_ + 1] = kLineBreak[1];
    }
    bool PushAscii(std::u16string_view line);
    void PushOther(std::u16string_view line, bool utf8);
    void StartLine() noexcept;
    void FinishLastLine() noexcept;
    void KeepTextUpTo(const char* end);
    void AddText(std::u16string_view text, std::string_view bytes, std::size_t unencoded, bool utf8,
                 char* at);
    void ReserveText(std::size_t units);
    void StartText();
    void NoteEncoding(int encoding) noexcept;
    void MakeRoom(std::size_t needed);
    void PlaceLastLine(Block& block, std::size_t firstLine) noexcept;
    void StreamFinishedLines();
    void AppendStreamed(TextLines&& other);
    void Put(std::string_view bytes);
    bool WritesAsKept(bool utf8) const;
    bool WriteKept(std::size_t count, const Sink& put) const;
    std::size_t UnencodedIn(std::size_t count) const noexcept;
    void DropTextsFrom(std::size_t line) noexcept;
    std::size_t DropTextsBefore(std::size_t line) noexcept;
    void Reset() noexcept;

    std::vector<Block> blocks_;
    LineEnds ends_;
    // The texts of the lines that are not ASCII, in line order.
    std::vector<LineText> lineTexts_;
    std::u16string texts_;
    int encoding_ = kNoEncoding;
    // The last line, in the last block: where it begins, how long it is so
    // far, how much room its block leaves it (its CR LF included), and the
    // index of its text in lineTexts_ when it has one. Without lines, where
    // the first would begin.
    char* last_ = nullptr;
    std::size_t lastLength_ = 0;
    std::size_t lastRoom_ = 0;
    std::size_t lastText_ = kNoText;
    std::optional<Stream> stream_;
};

}  // namespace jww
