// The converter's texts in both languages: each value lands where its
// sentence names it, whatever order the language puts the names in.
#include "app/say.h"
#include "app/losses.h"
#include "app/messages.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>

namespace {

struct Case {
    const CliText* text;
    std::initializer_list<std::string_view> values;
    std::string_view english;   // a part of the English sentence
    std::string_view japanese;  // the same part of the Japanese one
};

const Case kCases[] = {
    {&kCliAttributeNotKept,
     {"user.k318", "out.txt", "denied"},
     "the extended attribute user.k318 of out.txt could not be kept: denied",
     "拡張属性 user.k318 を out.txt で保てませんでした: denied"},
    {&kCliOwnerNotKept, {"out.txt", "denied"}, "the owner of out.txt", "out.txt の所有者"},
    {&kCliUndecoded,
     {"5", "ANSI code page 932", "3"},
     "5 bytes did not decode in ANSI code page 932 (the first in line 3)",
     "5 バイトを ANSI code page 932 で読めませんでした（最初は 3 行目）"},
    {&kCliCannotWriteUnchanged,
     {"out.txt", "disk full", "out.txt"},
     "cannot write out.txt: disk full; out.txt is unchanged",
     "out.txt に書き出せません: disk full。out.txt は元のままです"},
    {&kCliBadKind, {"9", "-1", "6"}, "kind \"9\" is not -1 to 6", "種類「9」は -1 から 6 の数"},
    {&kCliSummary,
     {"2", "1", "7", "out.txt", "UTF-8"},
     "2 points converted, 1 markers restyled, 7 lines written to out.txt (UTF-8)",
     "点 2 個を点マーカに変換、点マーカ 1 個を変更、7 行を out.txt に書き出しました（UTF-8）"},
};

TEST(CliTexts, EachValueStandsWhereItsSentenceNamesIt)
{
    for (const Case& c : kCases) {
        const std::string english = Say(*c.text, platform::Language::English, c.values);
        const std::string japanese = Say(*c.text, platform::Language::Japanese, c.values);
        EXPECT_NE(english.find(c.english), std::string::npos) << english;
        EXPECT_NE(japanese.find(c.japanese), std::string::npos) << japanese;
    }
}

// Every kind that an answer can leave out has its name: block insertions
// first, then by kind code, the seven kinds of solid as one.
TEST(CliTexts, LossesListEveryKindBlocksFirstAndTheSolidsAsOne)
{
    jww::UnwrittenEntities unwritten;
    jww::ForEachKind([&](jww::Kind kind) { unwritten.byKind[kind] = 1; });
    EXPECT_EQ(LossList(unwritten, platform::Language::English),
              "block insertions: 1, lines of no length: 1, circles of no radius: 1, "
              "arcs of no size: 1, texts that show nothing: 1, dimensions of no length: 1, "
              "solids of no size: 7");
    EXPECT_EQ(LossList(unwritten, platform::Language::Japanese),
              "ブロック 1 個、長さのない線 1 個、半径のない円 1 個、大きさのない円弧 1 個、"
              "表示できない文字 1 個、長さのない寸法 1 個、大きさのないソリッド 7 個");
    EXPECT_EQ(LossList(jww::UnwrittenEntities{}, platform::Language::English), "");
}

}  // namespace
