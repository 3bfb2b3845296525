#include "exchange/text_lines.h"

#include "platform/code_page.h"
#include "platform/text_file.h"
#include "support/scoped_state.h"
#include "support/text.h"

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

// Lines as the writers put them: a word, numbers written in place, a text
// of any characters, and at times ASCII after the text; among them the
// mixed lines, characters that code page 932 lacks (é, and 😀, a character
// beyond the Basic Multilingual Plane) and characters that 1252 lacks.
std::vector<std::u16string> WriteLines(jww::TextLines& lines, bool utf8)
{
    std::vector<std::u16string> expected = MixedLines();
    expected.resize(9000);
    // Long, but not so long that the code page's converter takes a while
    // over every character that it lacks.
    expected[7000].resize(5000);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (i % 5 == 1) expected[i] += U16(i % 3 == 0 ? " \"é😀" : " \"点ﾏ");
        if (i % 10 == 1) expected[i] += u" 12";
    }
    for (const std::u16string& line : expected) {
        const std::size_t quote = line.find(u'"');
        if (quote == std::u16string::npos) {
            lines.push_back(line, utf8);
            continue;
        }
        lines.push_back(std::u16string_view(line).substr(0, quote), utf8);
        const std::size_t tail = line.find(u" 12", quote);
        lines.AppendToLast(std::u16string_view(line).substr(quote, tail - quote), utf8);
        if (tail == std::u16string::npos) continue;
        char* at = lines.Room(3);
        lines.WrittenTo(std::copy_n(" 12", 3, at));
    }
    return expected;
}

struct Written {
    std::string bytes;
    std::size_t unencoded = 0;
};

Written Save(const jww::TextLines& lines, std::size_t count, bool utf8)
{
    const platform::TextLossTally tally;
    Written written;
    EXPECT_TRUE(lines.WriteTo(count, utf8, [&written](std::string_view part) {
        written.bytes += part;
        return true;
    }));
    written.unencoded = tally.losses().unencodedCharacters;
    return written;
}

// What the save of these lines has always written: each line encoded anew.
Written Encoded(const std::vector<std::u16string>& lines, std::size_t count, bool utf8)
{
    const platform::TextLossTally tally;
    Written written{platform::EncodeLines(platform::LinesOf(lines), count, utf8)};
    written.unencoded = tally.losses().unencodedCharacters;
    return written;
}

void ExpectSame(const Written& written, const Written& expected, const std::string& what)
{
    EXPECT_TRUE(written.bytes == expected.bytes) << what;
    EXPECT_EQ(written.unencoded, expected.unencoded) << what;
}

// The lines are written as the file takes them, read back exactly, and
// saved as the lines of text would be, with the same characters lost to
// the code page; also when the encoding changed after they were written:
// UTF-8 for the code page, the other way round, or another code page.
TEST(TextLines, SavesTheBytesOfTheEncodingAskedForWhenSaved)
{
    const struct {
        bool utf8;
        int codePage;
    } encodings[] = {{true, 932}, {false, 932}, {false, 1252}};
    for (const auto& written : encodings) {
        jww::TextLines lines;
        std::vector<std::u16string> expected;
        {
            const CodePageScope scope(written.codePage);
            expected = WriteLines(lines, written.utf8);
        }
        ExpectLines(lines, expected);
        for (const auto& saved : encodings) {
            const CodePageScope scope(saved.codePage);
            for (const std::size_t count : {std::size_t{0}, std::size_t{1}, std::size_t{7001},
                                            std::size_t{7002}, lines.size()}) {
                const std::string what = std::to_string(written.codePage) + " " +
                                         std::to_string(written.utf8) + " to " +
                                         std::to_string(saved.codePage) + " " +
                                         std::to_string(saved.utf8) + ", " + std::to_string(count);
                ExpectSame(Save(lines, count, saved.utf8), Encoded(expected, count, saved.utf8),
                           what);
            }
        }
    }
}

// Losses are counted when the lines are saved, as often as they are, and
// only those of the lines saved: not when they are written, nor those of
// lines dropped before.
TEST(TextLines, CountsWhatTheCodePageLacksWhenTheLinesAreSaved)
{
    const CodePageScope japanese(932);
    jww::TextLines lines;
    {
        const platform::TextLossTally tally;
        for (const char* line : {"ch \"é", "ch \"😀点é", "x"}) lines.push_back(U16(line), false);
        EXPECT_EQ(tally.losses().unencodedCharacters, 0u);
    }
    EXPECT_EQ(Save(lines, 1, false).unencoded, 1u);
    EXPECT_EQ(Save(lines, 3, false).unencoded, 3u);
    lines.resize(1);
    EXPECT_EQ(Save(lines, 1, false).unencoded, 1u);
    EXPECT_EQ(Save(lines, 1, true).unencoded, 0u);
}

// What the sink of a stream takes, part by part.
struct Taken {
    std::string bytes;
    std::size_t parts = 0;
    std::size_t refuseAt = 0;  // the part that is refused, counted from 1; 0 for none
    jww::TextLines::Sink Sink()
    {
        return [this](std::string_view part) {
            if (++parts == refuseAt) return false;
            bytes += part;
            return true;
        };
    }
};

// A stream hands the sink what the save would write, also with a part
// written apart and appended, as a second thread's part is, wherever the
// cut falls; the buffer is empty after it.
TEST(TextLines, StreamsWhatTheSaveWouldWrite)
{
    const CodePageScope japanese(932);
    for (const bool utf8 : {true, false}) {
        jww::TextLines written;
        const std::vector<std::u16string> all = WriteLines(written, utf8);
        const Written expected = Encoded(all, all.size(), utf8);
        for (const std::size_t cut :
             {std::size_t{0}, std::size_t{1}, std::size_t{4321}, all.size()}) {
            Taken taken;
            const jww::TextLines::Sink sink = taken.Sink();
            jww::TextLines lines;
            ASSERT_TRUE(lines.StreamTo(sink, utf8));
            jww::TextLines part;
            for (std::size_t i = 0; i < all.size(); ++i)
                (i < cut ? lines : part).push_back(all[i], utf8);
            EXPECT_EQ(lines.size(), cut);
            lines.Append(std::move(part));
            lines.push_back(u"after", utf8);
            const jww::TextLines::StreamEnd end = lines.EndStream();

            const std::string what = std::to_string(utf8) + " " + std::to_string(cut);
            EXPECT_TRUE(end.taken && !end.dropped) << what;
            EXPECT_EQ(end.lines, all.size() + 1) << what;
            EXPECT_TRUE(taken.bytes == expected.bytes + "after\r\n") << what;
            EXPECT_EQ(end.unencodedCharacters, expected.unencoded) << what;
            EXPECT_GT(taken.parts, 3u) << what;
            EXPECT_TRUE(lines.empty()) << what;
        }
    }
}

// A stream whose lines were dropped, or whose sink refused a part, says so,
// and the sink gets nothing more; only an empty buffer streams.
TEST(TextLines, StreamEndsDroppedOrRefused)
{
    const struct {
        const char* name;
        void (*change)(jww::TextLines&);
        std::size_t refuseAt;
        bool taken, dropped;
    } cases[] = {
        {"whole", [](jww::TextLines&) {}, 0, true, false},
        {"cleared", [](jww::TextLines& lines) { lines.clear(); }, 0, true, true},
        {"cut short", [](jww::TextLines& lines) { lines.resize(10); }, 0, true, true},
        {"refused", [](jww::TextLines&) {}, 2, false, false},
    };
    for (const auto& c : cases) {
        Taken taken;
        taken.refuseAt = c.refuseAt;
        const jww::TextLines::Sink sink = taken.Sink();
        jww::TextLines lines;
        ASSERT_TRUE(lines.StreamTo(sink, false));
        for (int i = 0; i < 40000; ++i) lines.push_back(u"pt 1 2", false);
        c.change(lines);
        lines.push_back(u"lg0", false);
        const std::size_t partsBefore = taken.parts;
        const jww::TextLines::StreamEnd end = lines.EndStream();
        EXPECT_EQ(end.taken, c.taken) << c.name;
        EXPECT_EQ(end.dropped, c.dropped) << c.name;
        if (!c.taken || c.dropped) {
            EXPECT_EQ(taken.parts, partsBefore) << c.name;
        }
    }
    jww::TextLines lines;
    lines.push_back(u"hd");
    Taken taken;
    EXPECT_FALSE(lines.StreamTo(taken.Sink(), false));
    ExpectLines(lines, {u"hd"});
}

}  // namespace
