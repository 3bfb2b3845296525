// Lines of UTF-16 text as one text per large block and where each line ends.
// A string per line costs a heap block and a 32-byte slot a line: for an
// answer of a million lines, twice the memory of its text and a million
// allocations to make and free.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

class TextLines {
public:
    std::size_t size() const noexcept { return ends_.size(); }
    bool empty() const noexcept { return ends_.empty(); }
    // Line i, for i below size(); valid until the lines change.
    std::u16string_view operator[](std::size_t i) const noexcept;

    // Adds `line` as the last line.
    void push_back(std::u16string_view line);
    // Keeps the first `count` lines, or adds empty lines up to `count`.
    void resize(std::size_t count);
    // Room for the ends of `count` lines in all.
    void reserve(std::size_t count) { ends_.reserve(count); }
    // Drops every line and releases the memory.
    void clear() noexcept;

    // Writing the last line in place: Room(n) returns where `n` more units of
    // the last line may be written, WrittenTo(end) makes those before `end`
    // part of it. Room moves the last line when its block is full, so a
    // pointer from an earlier Room is no longer valid.
    char16_t* Room(std::size_t units);
    void WrittenTo(const char16_t* end) noexcept;

private:
    struct Block {
        std::unique_ptr<char16_t[]> text;
        std::size_t capacity = 0;
        std::size_t firstLine = 0;  // the lines from here to the next block's first are here
    };

    const Block& BlockOf(std::size_t line) const noexcept;
    std::size_t StartOf(std::size_t line, const Block& block) const noexcept
    {
        return line == block.firstLine ? 0 : ends_[line - 1];
    }
    void MoveLastLine(std::size_t units);

    std::vector<Block> blocks_;
    std::vector<std::uint32_t> ends_;  // where each line ends within its block
};
