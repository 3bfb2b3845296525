#include "exchange/text_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace {

// Lines of every length that the blocks must hold: empty ones, short ones
// by the thousand, lines of ASCII and lines of other characters after lines
// of an odd length, and one longer than any block.
std::vector<std::u16string> MixedLines()
{
    std::vector<std::u16string> lines;
    for (std::size_t i = 0; i < 20000; ++i) {
        lines.push_back(std::u16string(i % 97, static_cast<char16_t>(u'a' + i % 26)));
        if (i % 13 == 0) lines.back() += u'点';
    }
    lines[7000] = std::u16string(600000, u'長');
    lines[7001].clear();
    return lines;
}

void ExpectLines(const jww::TextLines& lines, const std::vector<std::u16string>& expected)
{
    ASSERT_EQ(lines.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) ASSERT_EQ(lines[i], expected[i]) << i;
}

TEST(TextLines, GivesBackEveryLineAcrossBlocks)
{
    const std::vector<std::u16string> expected = MixedLines();
    jww::TextLines lines;
    EXPECT_TRUE(lines.empty());
    for (const std::u16string& line : expected) lines.push_back(line);
    ExpectLines(lines, expected);
}

// A line written piece by piece moves to a new block when its own fills up,
// and takes what it already holds along; the lines before it stay.
TEST(TextLines, WritesTheLastLineInPlaceAcrossBlocks)
{
    jww::TextLines lines;
    std::vector<std::u16string> expected;
    for (int line = 0; line < 300; ++line) {
        lines.push_back(u"w");
        std::u16string text = u"w";
        for (int piece = 0; piece < line * 7; ++piece) {
            const std::string more = " " + std::string(static_cast<std::size_t>(piece % 11), 'x');
            char* at = lines.Room(more.size() + 5);
            lines.WrittenTo(std::copy(more.begin(), more.end(), at));
            text.append(more.begin(), more.end());
        }
        expected.push_back(text);
    }
    ExpectLines(lines, expected);
}

// Lines written apart join in order at every split of the mixed lines,
// empty halves among them, and go on growing, shrinking and being found
// from where the last one was.
TEST(TextLines, AppendsLinesWrittenApart)
{
    const std::vector<std::u16string> all = MixedLines();
    for (const std::size_t split : {std::size_t{0}, std::size_t{1}, std::size_t{6999},
                                    std::size_t{7001}, std::size_t{12345}, all.size()}) {
        jww::TextLines first, second;
        for (std::size_t i = 0; i < split; ++i) first.push_back(all[i]);
        for (std::size_t i = split; i < all.size(); ++i) second.push_back(all[i]);
        first.Append(std::move(second));
        EXPECT_TRUE(second.empty());
        ExpectLines(first, all);

        std::size_t block = 0;
        for (std::size_t i = 0; i < all.size(); i += 999) {
            const auto stored = first.StoredLine(i, block);
            EXPECT_EQ(std::visit([](auto line) { return std::u16string(line.begin(), line.end()); },
                                 stored),
                      all[i])
                << split << " " << i;
        }
        first.push_back(u"after");
        first.resize(split + 1);
        std::vector<std::u16string> kept(
            all.begin(),
            all.begin() + static_cast<std::ptrdiff_t>(std::min(split + 1, all.size())));
        if (split == all.size()) kept.push_back(u"after");
        ExpectLines(first, kept);
    }
}

// A moved-from buffer is empty and may be written again.
TEST(TextLines, MovedFromIsEmpty)
{
    jww::TextLines lines;
    lines.push_back(u"one");
    lines.push_back(u"two");
    jww::TextLines taken = std::move(lines);
    EXPECT_TRUE(lines.empty());
    lines.push_back(u"three");
    ExpectLines(lines, {u"three"});
    ExpectLines(taken, {u"one", u"two"});
}

TEST(TextLines, ShrinksGrowsAndClears)
{
    std::vector<std::u16string> expected = MixedLines();
    jww::TextLines lines;
    for (const std::u16string& line : expected) lines.push_back(line);

    for (const std::size_t count : {std::size_t{12000}, std::size_t{7001}, std::size_t{5}}) {
        lines.resize(count);
        expected.resize(count);
        ExpectLines(lines, expected);
    }
    lines.push_back(u"after");
    lines.resize(9);
    expected.push_back(u"after");
    expected.resize(9);
    ExpectLines(lines, expected);

    lines.clear();
    EXPECT_TRUE(lines.empty());
    lines.push_back(u"again");
    ExpectLines(lines, {u"again"});
}

// Going through the lines with a block to begin from finds each line as
// the plain look-up does, in order and also backwards, where it must look.
TEST(TextLines, FindsLinesFromWhereTheLastOneWas)
{
    const std::vector<std::u16string> expected = MixedLines();
    jww::TextLines lines;
    for (const std::u16string& line : expected) lines.push_back(line);
    std::size_t block = 0;
    for (std::size_t i = 0; i < lines.size(); ++i)
        ASSERT_EQ(lines.StoredLine(i, block), lines.StoredLine(i)) << i;
    for (std::size_t i = lines.size(); i-- > 0;)
        ASSERT_EQ(lines.StoredLine(i, block), lines.StoredLine(i)) << i;
}

// What the writers of the file see: a line of ASCII as its bytes, any other
// as its text, the last line too.
TEST(TextLines, KeepsLinesOfAsciiAsBytes)
{
    jww::TextLines lines;
    for (const std::u16string_view line : {u"hd", u"abc", u"点", u"", u"ch 0 0 \"ｱ", u"x"})
        lines.push_back(line);
    EXPECT_EQ(std::get<std::string_view>(lines.StoredLine(0)), "hd");
    EXPECT_EQ(std::get<std::string_view>(lines.StoredLine(1)), "abc");
    EXPECT_EQ(std::get<std::u16string_view>(lines.StoredLine(2)), u"点");
    EXPECT_EQ(std::get<std::string_view>(lines.StoredLine(3)), "");
    EXPECT_EQ(std::get<std::u16string_view>(lines.StoredLine(4)), u"ch 0 0 \"ｱ");
    EXPECT_EQ(std::get<std::string_view>(lines.StoredLine(5)), "x");

    lines.resize(3);
    EXPECT_EQ(std::get<std::u16string_view>(lines.StoredLine(2)), u"点");
    lines.push_back(u"y");
    ExpectLines(lines, {u"hd", u"abc", u"点", u"y"});
}

}  // namespace
