// The tokenizer of the reader: fields, literal tails and the token limit.
#include "tokenizer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/text.h"

using namespace std::string_literals;

namespace {

std::vector<std::u16string> Tokens(TokenList& list, std::u16string_view line)
{
    list.Split(line);
    std::vector<std::u16string> tokens;
    for (int32_t k = 0; k < list.size(); ++k) tokens.emplace_back(list[k]);
    return tokens;
}

// The tokens of `line` as bytes, in UTF-8.
std::vector<std::string> ByteTokens(ByteTokenList& list, std::string_view line)
{
    list.Split(line);
    std::vector<std::string> tokens;
    for (int32_t k = 0; k < list.size(); ++k) tokens.emplace_back(list[k]);
    return tokens;
}

// The tokens of `line`, which the line followed by another must have too:
// then the whole line lies in the text that the scan takes a window at a
// time, and not only in the rest that it takes a character at a time. Its
// bytes in UTF-8 split alike: no byte of a character beyond ASCII looks
// like one of ASCII there.
std::vector<std::u16string> Tokens(std::u16string_view line)
{
    TokenList list;
    const std::vector<std::u16string> alone = Tokens(list, line);
    const std::u16string followed = std::u16string(line) + u"\r\n" + std::u16string(64, u'x');
    EXPECT_EQ(Tokens(list, followed), alone) << "followed by another line";
    std::vector<std::string> inUtf8;
    for (const std::u16string& token : alone) inUtf8.push_back(U8(token));
    ByteTokenList bytes;
    EXPECT_EQ(ByteTokens(bytes, U8(line)), inUtf8) << "as bytes";
    EXPECT_EQ(ByteTokens(bytes, U8(followed)), inUtf8) << "as bytes, followed by another line";
    return alone;
}

}  // namespace

TEST(TokenList, SplitsLinesIntoTokens)
{
    struct Case {
        std::u16string line;
        std::vector<std::u16string> tokens;
    };
    const Case cases[] = {
        {u"", {}},
        {u"    ", {}},
        {u" \t\x01 ", {}},
        {u"\"", {}},
        {u"  hk   30", {u"hk", u"30"}},
        {u"hk\t30", {u"hk", u"30"}},
        // A trailing blank opens one more, empty token.
        {u"hzs 420 297 ", {u"hzs", u"420", u"297", u""}},
        {u"hk ", {u"hk", u""}},
        // The quote opens a literal tail that belongs to the current token.
        {u"ch 0 0 3 0 \"two  words \"q\" = x",
         {u"ch", u"0", u"0", u"3", u"0", u"two  words \"q\" = x"}},
        {u"cn\"$ＭＳ 明朝", {u"cn$ＭＳ 明朝"}},
        {u"\"  x", {u"  x"}},
        // The equals sign stays in its token and opens the literal tail too.
        {u"file=C:\\My Drawings\\a \"b\".jww", {u"file=C:\\My Drawings\\a \"b\".jww"}},
        // Control characters go, in both states; so does a tab in the tail.
        {u"h\0k 3\x7f"s, {u"hk", u"3\x7f"}},
        {u"ch 0 0 3 0 \"a\tb\r\x1f", {u"ch", u"0", u"0", u"3", u"0", u"ab"}},
        {u"a\x01z y\x02w e", {u"az", u"yw", u"e"}},
        {u"hk \x01\x02 30 \x03", {u"hk", u"30", u""}},
        {u"c\x01n\"$Ｍ\tＳ", {u"cn$ＭＳ"}},
        {u"\x01\"x", {u"x"}},
        {u"fi\x01le=C:\\a\tb", {u"file=C:\\ab"}},
        // Other characters are ordinary, the ideographic space included.
        {u"ch　表示 ｶﾀｶﾅ", {u"ch　表示", u"ｶﾀｶﾅ"}},
        {u"\U00020BB7a \xD842 \xDFB7", {u"\U00020BB7a", u"\xD842", u"\xDFB7"}},
        // Runs of blanks and tokens across the windows of the scan.
        {u"a" + std::u16string(70, u' ') + u"b\t" + std::u16string(61, u'c') + u" \t d",
         {u"a", u"b", std::u16string(61, u'c'), u"d"}},
        {std::u16string(63, u'e') + u" " + std::u16string(64, u'f') + u"\x01g",
         {std::u16string(63, u'e'), std::u16string(64, u'f') + u"g"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(c.line));
        EXPECT_EQ(Tokens(c.line), c.tokens);
    }
}

// Tokens are scanned a block and a window of the line at a time: each
// character that ends or changes a token, at every place in the first two
// blocks and windows and after them, among characters that only look like
// one.
TEST(TokenList, FindsWhatEndsATokenWhereverItStands)
{
    // With "!", which stops the scan of a window, and without it.
    const std::u16string_view plains[] = {u"#!>\u803D\u223D<Ｘ\u8022",
                                          u"#>\u803D\u223D<Ｘ\u8022\u2120"};
    struct Case {
        char16_t at;
        std::vector<std::u16string> (*tokens)(const std::u16string& before);
    };
    const Case cases[] = {
        {u' ',
         [](const std::u16string& before) {
             return before.empty() ? std::vector<std::u16string>{u"yz"}
                                   : std::vector<std::u16string>{before, u"yz"};
         }},
        {u'\t',
         [](const std::u16string& before) {
             return before.empty() ? std::vector<std::u16string>{u"yz"}
                                   : std::vector<std::u16string>{before, u"yz"};
         }},
        {u'"', [](const std::u16string& before) { return std::vector{before + u"yz"}; }},
        {u'=', [](const std::u16string& before) { return std::vector{before + u"=yz"}; }},
        {u'\x01', [](const std::u16string& before) { return std::vector{before + u"yz"}; }},
    };
    for (const std::u16string_view plain : plains)
        for (const Case& c : cases) {
            for (std::size_t length = 0; length < 140; ++length) {
                std::u16string before;
                for (std::size_t i = 0; i < length; ++i) before += plain[i % plain.size()];
                const std::u16string line = before + c.at + u"yz";
                SCOPED_TRACE(U8(line));
                EXPECT_EQ(Tokens(line), c.tokens(before));
            }
        }
}

// A line ends before the first CR or LF of the text: the tokens are those
// of that line alone, and Split says where it ends.
TEST(TokenList, SplitsTheFirstLineAndSaysWhereItEnds)
{
    struct Case {
        std::u16string text;
        std::vector<std::u16string> tokens;
        std::size_t length;
    };
    const Case cases[] = {
        {u"hk 30\r\nhs 1", {u"hk", u"30"}, 5},
        {u"hk 30 \nx", {u"hk", u"30", u""}, 6},
        {u"\r\nhk", {}, 0},
        {u"ch 0 0 1 0 \"a \"b\tc\rnext", {u"ch", u"0", u"0", u"1", u"0", u"a \"bc"}, 18},
        {u"file=C:\\a b\nx", {u"file=C:\\a b"}, 11},
        {u"a\x01z \x02\ny", {u"az", u""}, 5},
        {u"c\x01n\"$Ｍ\tＳ\r\nz", {u"cn$ＭＳ"}, 8},
    };
    TokenList list;
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(c.text));
        EXPECT_EQ(list.Split(c.text), c.length);
        std::vector<std::u16string> tokens;
        for (int32_t k = 0; k < list.size(); ++k) tokens.emplace_back(list[k]);
        EXPECT_EQ(tokens, c.tokens);
    }
    std::u16string full;
    for (int i = 0; i < 401; ++i) full += u"7 ";
    EXPECT_EQ(list.Split(full + u"\nnext"), full.size());
    EXPECT_EQ(list.size(), 400);
}

TEST(TokenList, KeepsAtMostFourHundredTokens)
{
    auto numbers = [](int count, std::u16string_view tail) {
        std::u16string line;
        for (int i = 0; i < count; ++i) {
            if (i > 0) line += u' ';
            line += U16(std::to_string(i));
        }
        return line.append(tail);
    };
    struct Case {
        int count;
        std::u16string_view tail;
        std::u16string last;
    };
    const Case cases[] = {
        {399, u" ", u""},
        {400, u"", u"399"},
        {400, u" ", u"399"},
        {401, u"", u"399"},
        {2000, u" \"quoted tail", u"399"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        const auto tokens = Tokens(numbers(c.count, c.tail));
        ASSERT_EQ(tokens.size(), 400u);
        EXPECT_EQ(tokens.back(), c.last);
    }
}

// The list keeps its storage from line to line: a short line after a long
// one must show nothing of the long one, and beyond the last token is empty.
TEST(TokenList, ReusedForAShorterLineShowsOnlyThatLine)
{
    TokenList list;
    Tokens(list, u"ch 0 0 3 0 \"a long text that fills the storage");
    EXPECT_EQ(Tokens(list, u"hk 30"), (std::vector<std::u16string>{u"hk", u"30"}));
    EXPECT_TRUE(list[2].empty());
    EXPECT_TRUE(list[-1].empty());
    EXPECT_EQ(Tokens(list, u""), std::vector<std::u16string>{});
    EXPECT_TRUE(list[0].empty());
}
