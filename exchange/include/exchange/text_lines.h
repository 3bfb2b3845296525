// Lines of text as one text per large block and where each line ends. A
// string per line costs a heap block and a 32-byte slot a line: for an
// answer of a million lines, twice the memory of its text and a million
// allocations to make and free. A line of ASCII, nearly every line of an
// answer, is kept at one byte a character, half its size in UTF-16; it is
// also what the file takes, in UTF-8 and in the code pages alike.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace jww {

class TextLines {
public:
    // A line as it is kept: the bytes of a line of ASCII, or UTF-16.
    using Stored = std::variant<std::string_view, std::u16string_view>;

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

    // Adds `line` as the last line.
    void push_back(std::u16string_view line);
    // Keeps the first `count` lines, or adds empty lines up to `count`.
    void resize(std::size_t count);
    // Drops every line and releases the memory.
    void clear() noexcept;
    // Moves every line of `other` after these, in their blocks, and leaves
    // `other` empty: lines written apart, by another thread, join without a
    // copy of their text. When memory runs out, both stay as they were.
    void Append(TextLines&& other);

    // Writing the last line in place: Room(n) returns where `n` more units of
    // the last line may be written, WrittenTo(end) makes those before `end`
    // part of it. Room may move the last line, so a pointer from an earlier
    // Room is no longer valid.
    char16_t* Room(std::size_t units)
    {
        if (lastLength_ + units > last_.size()) GrowLastLine(units);
        return last_.data() + lastLength_;
    }
    void WrittenTo(const char16_t* end) noexcept
    {
        lastLength_ = static_cast<std::size_t>(end - last_.data());
    }

private:
    // Blocks hold UTF-16 units, so that a line of other characters can be
    // seen where it lies; a line of ASCII takes the bytes of as many units as
    // half its length.
    struct Block {
        std::unique_ptr<char16_t[]> text;
        std::size_t capacity = 0;   // in bytes
        std::size_t used = 0;       // in bytes
        std::size_t firstLine = 0;  // the lines from here to the next block's first are here
    };
    // Where a line ends in its block, in bytes, with the flag of a line of
    // other characters than ASCII.
    static constexpr std::uint32_t kWide = std::uint32_t{1} << 31;

    // The index of the block that holds kept line `line`.
    std::size_t BlockOf(std::size_t line) const noexcept;
    Stored KeptLine(std::size_t line, const Block& block) const noexcept;
    // Where the line before `line` ends in `block`: 0 for its first line.
    std::size_t EndOfPrevious(std::size_t line, const Block& block) const noexcept;
    void GrowLastLine(std::size_t units);
    void KeepWritten(std::size_t line);
    Block& RoomForBytes(std::size_t bytes, std::size_t line);

    // Where each line ends, in pieces of a fixed size, so that a million
    // lines need no room reserved in advance and are never copied to grow;
    // unlike std::deque's, an index costs a shift and a mask, which halves
    // the cost of going through the lines.
    class LineEnds {
    public:
        LineEnds() = default;
        // A moved-from list is empty, as its pieces went.
        LineEnds(LineEnds&& other) noexcept
            : pieces_(std::move(other.pieces_)), size_(std::exchange(other.size_, 0))
        {
        }
        LineEnds& operator=(LineEnds&& other) noexcept
        {
            pieces_ = std::move(other.pieces_);
            size_ = std::exchange(other.size_, 0);
            return *this;
        }
        std::size_t size() const noexcept { return size_; }
        std::uint32_t operator[](std::size_t i) const noexcept { return At(i); }
        std::uint32_t& operator[](std::size_t i) noexcept { return At(i); }
        void push_back(std::uint32_t end);
        void pop_back() noexcept { --size_; }
        // Keeps the first `count`, for `count` up to size().
        void Truncate(std::size_t count);
        // Drops every end and releases the memory.
        void clear() noexcept;

    private:
        static constexpr std::size_t kPieceBits = 13;
        static constexpr std::size_t kPiece = std::size_t{1} << kPieceBits;
        std::uint32_t& At(std::size_t i) const noexcept
        {
            return pieces_[i >> kPieceBits][i & (kPiece - 1)];
        }

        std::vector<std::unique_ptr<std::uint32_t[]>> pieces_;
        std::size_t size_ = 0;
    };

    std::vector<Block> blocks_;
    LineEnds ends_;
    // The last line, still being written, in UTF-16: it is kept at its
    // final width once the next line begins.
    std::u16string last_;
    std::size_t lastLength_ = 0;
};

}  // namespace jww
