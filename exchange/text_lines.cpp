// Lines of text in large blocks: appending a line costs a copy of its
// characters and four bytes, never a heap block of its own.
#include "exchange/text_lines.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace {

// Blocks double from a small first one, so that a store that writes a few
// lines takes little, up to a size at which a million lines take a few
// hundred blocks.
constexpr std::size_t kFirstBlock = std::size_t{1} << 10;
constexpr std::size_t kLargestBlock = std::size_t{1} << 18;

}  // namespace

const TextLines::Block& TextLines::BlockOf(std::size_t line) const noexcept
{
    // Writers and a reader going through the lines in order mostly want the
    // last block, or one found in a few steps.
    if (line >= blocks_.back().firstLine) return blocks_.back();
    const auto after =
        std::upper_bound(blocks_.begin(), blocks_.end(), line,
                         [](std::size_t l, const Block& block) { return l < block.firstLine; });
    return *(after - 1);
}

std::u16string_view TextLines::operator[](std::size_t i) const noexcept
{
    const Block& block = BlockOf(i);
    const std::size_t start = StartOf(i, block);
    return {block.text.get() + start, ends_[i] - start};
}

void TextLines::push_back(std::u16string_view line)
{
    ends_.push_back(empty() ? 0 : ends_.back());
    try {
        WrittenTo(std::copy(line.begin(), line.end(), Room(line.size())));
    } catch (...) {
        ends_.pop_back();
        throw;
    }
}

void TextLines::resize(std::size_t count)
{
    while (size() < count) push_back({});
    if (count == size()) return;
    ends_.resize(count);
    while (!blocks_.empty() && blocks_.back().firstLine >= count) blocks_.pop_back();
}

void TextLines::clear() noexcept
{
    std::vector<Block>().swap(blocks_);
    std::vector<std::uint32_t>().swap(ends_);
}

char16_t* TextLines::Room(std::size_t units)
{
    if (blocks_.empty() || ends_.back() + units > blocks_.back().capacity) MoveLastLine(units);
    return blocks_.back().text.get() + ends_.back();
}

void TextLines::WrittenTo(const char16_t* end) noexcept
{
    ends_.back() = static_cast<std::uint32_t>(end - blocks_.back().text.get());
}

// Into a block of its own with room for `units` more; the lines before it
// stay where they are. Nothing changes when the memory cannot be had.
void TextLines::MoveLastLine(std::size_t units)
{
    const std::size_t last = size() - 1;
    const bool alone = blocks_.empty() || blocks_.back().firstLine == last;
    const std::size_t start = blocks_.empty() ? 0 : StartOf(last, blocks_.back());
    const std::size_t length = ends_[last] - start;
    const std::size_t previous = blocks_.empty() ? 0 : blocks_.back().capacity;
    const std::size_t capacity =
        std::max(length + units, std::clamp(2 * previous, kFirstBlock, kLargestBlock));
    if (capacity > std::numeric_limits<std::uint32_t>::max())
        throw std::length_error("a line of text beyond four billion characters");
    auto text = std::make_unique_for_overwrite<char16_t[]>(capacity);
    if (length > 0) std::copy_n(blocks_.back().text.get() + start, length, text.get());
    if (alone && !blocks_.empty()) {
        blocks_.back().text = std::move(text);
        blocks_.back().capacity = capacity;
    } else {
        blocks_.push_back({std::move(text), capacity, last});
    }
    ends_[last] = static_cast<std::uint32_t>(length);
}
