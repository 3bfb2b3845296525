// Lines of text in large blocks: appending a line costs a copy of its
// characters and four bytes, never a heap block of its own.
#include "exchange/text_lines.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace jww {

namespace {

// Blocks double from a small first one, so that a store that writes a few
// lines takes little, up to a size at which a million lines take a few
// hundred blocks.
constexpr std::size_t kFirstBlock = std::size_t{1} << 11;
constexpr std::size_t kLargestBlock = std::size_t{1} << 19;

constexpr std::size_t EvenUp(std::size_t bytes)
{
    return (bytes + 1) & ~std::size_t{1};
}

}  // namespace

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

std::size_t TextLines::EndOfPrevious(std::size_t line, const Block& block) const noexcept
{
    return line == block.firstLine ? 0 : ends_[line - 1] & ~kWide;
}

TextLines::Stored TextLines::StoredLine(std::size_t i) const noexcept
{
    std::size_t block = blocks_.size();  // no block to begin at: searched for
    return StoredLine(i, block);
}

TextLines::Stored TextLines::StoredLine(std::size_t i, std::size_t& block) const noexcept
{
    if (i + 1 == size()) return std::u16string_view(last_.data(), lastLength_);
    if (block < blocks_.size() && blocks_[block].firstLine <= i) {
        while (block + 1 < blocks_.size() && blocks_[block + 1].firstLine <= i) ++block;
    } else {
        block = BlockOf(i);
    }
    return KeptLine(i, blocks_[block]);
}

TextLines::Stored TextLines::KeptLine(std::size_t i, const Block& block) const noexcept
{
    const std::size_t end = ends_[i] & ~kWide;
    const std::size_t start = EndOfPrevious(i, block);
    if ((ends_[i] & kWide) == 0)
        return std::string_view(reinterpret_cast<const char*>(block.text.get()) + start,
                                end - start);
    // A line of UTF-16 begins on a whole unit.
    const std::size_t first = EvenUp(start) / 2;
    return std::u16string_view(block.text.get() + first, end / 2 - first);
}

const std::u16string TextLines::operator[](std::size_t i) const
{
    return std::visit([](auto line) { return std::u16string(line.begin(), line.end()); },
                      StoredLine(i));
}

void TextLines::push_back(std::u16string_view line)
{
    // What can fail comes first, so that a failure leaves the lines as they
    // were; `line` may be the last line itself, which then does not move.
    if (last_.size() < line.size()) last_.resize(line.size());
    ends_.push_back(0);
    if (size() > 1) {
        try {
            KeepWritten(size() - 2);
        } catch (...) {
            ends_.pop_back();
            throw;
        }
    }
    lastLength_ = line.size();
    std::copy(line.begin(), line.end(), last_.data());
}

void TextLines::resize(std::size_t count)
{
    while (size() < count) push_back({});
    if (count == size()) return;
    if (count == 0) {
        blocks_.clear();
        ends_.Truncate(0);
        lastLength_ = 0;
        return;
    }
    // Line count - 1 becomes the last line again: it goes back to being
    // written, and its block takes its room back.
    const std::u16string line = (*this)[count - 1];
    if (last_.size() < line.size()) last_.resize(line.size());
    Block& block = blocks_[BlockOf(count - 1)];
    block.used = EndOfPrevious(count - 1, block);
    ends_.Truncate(count);
    while (blocks_.back().firstLine >= count) blocks_.pop_back();
    lastLength_ = line.size();
    std::copy(line.begin(), line.end(), last_.data());
}

void TextLines::clear() noexcept
{
    std::vector<Block>().swap(blocks_);
    ends_.clear();
    std::u16string().swap(last_);
    lastLength_ = 0;
}

void TextLines::Append(TextLines&& other)
{
    if (other.empty()) return;
    const std::size_t before = size();
    if (before > 0) KeepWritten(before - 1);
    blocks_.reserve(blocks_.size() + other.blocks_.size());
    try {
        for (std::size_t i = 0; i < other.size(); ++i) ends_.push_back(other.ends_[i]);
    } catch (...) {
        ends_.Truncate(before);
        throw;
    }
    for (Block& block : other.blocks_) {
        block.firstLine += before;
        blocks_.push_back(std::move(block));
    }
    last_.swap(other.last_);
    lastLength_ = other.lastLength_;
    other.clear();
}

void TextLines::GrowLastLine(std::size_t units)
{
    last_.resize(std::max(lastLength_ + units, 2 * last_.size()));
}

// The line that was being written, `line`, goes into the blocks at its
// final width: a byte a character when it is ASCII. It is narrowed while
// it is looked at, in one pass, on the odds that it is; the room is for it
// at either width.
void TextLines::KeepWritten(std::size_t line)
{
    const std::u16string_view text(last_.data(), lastLength_);
    Block& block = RoomForBytes(2 * text.size() + 1, line);
    char* const bytes = reinterpret_cast<char*>(block.text.get()) + block.used;
    char16_t seen = 0;
    for (std::size_t k = 0; k < text.size(); ++k) {
        seen |= text[k];
        bytes[k] = static_cast<char>(text[k]);
    }
    const bool wide = seen >= 0x80;
    std::size_t end = block.used + text.size();
    if (wide) {
        const std::size_t start = EvenUp(block.used);
        std::copy(text.begin(), text.end(), block.text.get() + start / 2);
        end = start + 2 * text.size();
    }
    block.used = end;
    ends_[line] = static_cast<std::uint32_t>(end) | (wide ? kWide : 0);
}

// The last block when it has room for `bytes` more, else a new one that
// `line` begins; nothing changes when the memory cannot be had.
TextLines::Block& TextLines::RoomForBytes(std::size_t bytes, std::size_t line)
{
    if (!blocks_.empty() && blocks_.back().used + bytes <= blocks_.back().capacity)
        return blocks_.back();
    const std::size_t previous = blocks_.empty() ? 0 : blocks_.back().capacity;
    const std::size_t capacity =
        EvenUp(std::max(bytes, std::clamp(2 * previous, kFirstBlock, kLargestBlock)));
    if (capacity >= kWide) throw std::length_error("a line of text beyond a billion characters");
    blocks_.push_back(
        {std::make_unique_for_overwrite<char16_t[]>(capacity / 2), capacity, 0, line});
    return blocks_.back();
}

void TextLines::LineEnds::push_back(std::uint32_t end)
{
    if (size_ == pieces_.size() * kPiece)
        pieces_.push_back(std::make_unique_for_overwrite<std::uint32_t[]>(kPiece));
    At(size_++) = end;
}

void TextLines::LineEnds::Truncate(std::size_t count)
{
    size_ = count;
    pieces_.resize((count + kPiece - 1) / kPiece);
}

void TextLines::LineEnds::clear() noexcept
{
    std::vector<std::unique_ptr<std::uint32_t[]>>().swap(pieces_);
    size_ = 0;
}

}  // namespace jww
