#include "exchange/text_lines.h"

#include <gtest/gtest.h>

#include <string>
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
            const std::u16string more =
                u" " + std::u16string(static_cast<std::size_t>(piece % 11), u'x');
            char16_t* at = lines.Room(more.size() + 5);
            lines.WrittenTo(std::copy(more.begin(), more.end(), at));
            text += more;
        }
        expected.push_back(text);
    }
    ExpectLines(lines, expected);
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
// as UTF-16; the line still being written is UTF-16 until the next begins.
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
    EXPECT_EQ(std::get<std::u16string_view>(lines.StoredLine(5)), u"x");

    lines.resize(3);
    EXPECT_EQ(std::get<std::u16string_view>(lines.StoredLine(2)), u"点");
    lines.push_back(u"y");
    ExpectLines(lines, {u"hd", u"abc", u"点", u"y"});
}

}  // namespace
