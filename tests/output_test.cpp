/*
 * Checks the answer a tool sends back: the tests fill a TJGdata with SendMem or the S_ calls, then
 * look at it as lines through BufferLines or as the bytes that SaveTempFile puts on disk. The
 * count t_MemN decides what belongs to the answer, so some tests set it by hand between two calls.
 * MojiCode picks UTF-8 with a mark; without it the text goes out in the ANSI code page, which the
 * test with Japanese text in that mode first fixes at 932.
 */
#include "support/scoped_state.h"
#include "support/store_view.h"
#include "support/temp_dir.h"
#include "support/text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

// Goes through char8_t because a plain char string is read in the system's narrow encoding on
// Windows, which need not be UTF-8.
fs::path Path(const std::string& utf8)
{
    return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

// Gives bare names, without the folder. The order of a directory listing is unspecified, so a
// caller that expects more than one entry has to sort.
std::vector<fs::path> FolderEntries(const TempDir& dir)
{
    std::vector<fs::path> entries;
    for (const auto& entry : fs::directory_iterator(Path(dir.path())))
        entries.push_back(entry.path().filename());
    return entries;
}

// The answer holds the counted lines. A tool that lowers the count drops
// the lines beyond it, one that raises it gets empty lines up to it, and
// the next line goes right after the count.
TEST(OutputBuffer, TheCountSaysWhichLinesTheAnswerHolds)
{
    const struct {
        const char* name;
        int32_t count;
        std::vector<std::string> expected;
    } cases[] = {
        {"kept", 3, {"a", "b", "c", "next"}},
        {"lowered", 1, {"a", "next"}},
        {"raised", 5, {"a", "b", "c", "", "", "next"}},
        {"negative", -2, {"next"}},
    };
    for (const auto& c : cases) {
        TJGdata jg;
        for (const char16_t* line : {u"a", u"b", u"c"}) jg.SendMem(line);
        jg.t_MemN = c.count;
        jg.SendMem(u"next");
        EXPECT_EQ(BufferLines(jg), c.expected) << c.name;

        TempDir dir;
        ASSERT_TRUE(jg.SaveTempFile(dir.File("JWC_TEMP.TXT")));
        std::string bytes;
        for (const std::string& line : c.expected) bytes += line + "\r\n";
        EXPECT_EQ(ReadBytes(dir.path() + "/JWC_TEMP.TXT"), bytes) << c.name;
    }
}

// Lines of the buffer itself may be sent again, also while the buffer
// moves on to new blocks and after the count dropped them.
TEST(OutputBuffer, SendsItsOwnLinesAgain)
{
    TJGdata jg;
    std::vector<std::string> expected;
    for (int i = 0; i < 3000; ++i) {
        jg.SendMem(U16("line " + std::to_string(i)));
        expected.push_back("line " + std::to_string(i));
    }
    for (int i = 0; i < 3000; ++i) {
        // The argument refers to an element of the very buffer that is growing, so SendMem must
        // not lose the text when its storage moves.
        jg.SendMem(jg.t_Mem[static_cast<std::size_t>(i)]);
        expected.push_back(expected[static_cast<std::size_t>(i)]);
    }
    EXPECT_EQ(BufferLines(jg), expected);

    jg.t_MemN = 1;
    jg.SendMem(jg.t_Mem[5999]);
    EXPECT_EQ(BufferLines(jg), (std::vector<std::string>{"line 0", "line 2999"}));
}

TEST(OutputBuffer, CommentAndArea)
{
    TJGdata jg;
    jg.S_Comment(u"");
    jg.S_Comment(U16("コメント 2"));
    jg.S_Area();
    jg.AreaX1 = -1.5;
    jg.AreaY1 = 0.0001;
    // Large values take the exponent form with a capital E and no plus sign: 1e15 becomes "1E15".
    jg.AreaX2 = 1e15;
    jg.AreaY2 = 841;
    jg.S_Area();
    EXPECT_EQ(BufferLines(jg), (std::vector<std::string>{"h#", "h#コメント 2", "hn 0 0 0 0",
                                                         "hn -1.5 0.0001 1E15 841"}));
}

TEST(OutputBuffer, StopEmptiesTheBufferButKeepsTheTracking)
{
    TJGdata jg;
    jg.S_Init();
    jg.SendMem(u"hd");
    jg.S_LGrp(3);
    jg.StopJwwGaibu();
    EXPECT_EQ(jg.t_MemN, 0);
    EXPECT_TRUE(jg.t_Mem.empty());

    // Layer group 3 was already sent before the stop, so asking for it again adds nothing; only
    // the change to 4 writes a line.
    jg.S_LGrp(3);
    jg.S_LGrp(4);
    EXPECT_EQ(BufferLines(jg), std::vector<std::string>{"lg4"});
}

TEST(SaveTempFile, EmptyBufferIsTheSingleLineHq)
{
    for (const bool utf8 : {false, true}) {
        TJGdata jg;
        jg.MojiCode = utf8;
        TempDir dir;
        ASSERT_TRUE(jg.SaveTempFile(dir.File("a.txt")));
        // The second file comes from a buffer that was filled and then stopped, which must save
        // the same bytes as one never filled.
        jg.SendMem(u"hd");
        jg.StopJwwGaibu();
        ASSERT_TRUE(jg.SaveTempFile(dir.File("b.txt")));

        const std::string expected = std::string(utf8 ? kUtf8Mark : "") + "hq\r\n";
        EXPECT_EQ(ReadBytes(dir.path() + "/a.txt"), expected) << utf8;
        EXPECT_EQ(ReadBytes(dir.path() + "/b.txt"), expected) << utf8;
    }
}

TEST(SaveTempFile, Utf8WithMark)
{
    TJGdata jg;
    jg.MojiCode = true;
    jg.SendMem(u"hd");
    jg.SendMem(U16("ch 0 0 3 0 \"日本 語 ｱｲ \"引用\""));
    jg.SendMem(u"cn\"$");
    // U+2000B takes two UTF-16 units; they must be joined into the one four-byte sequence F0 A0 80
    // 8B, not encoded one by one.
    jg.SendMem(U16("𠀋"));
    jg.SendMem(u"");
    jg.SendMem(u"#");
    TempDir dir;
    ASSERT_TRUE(jg.SaveTempFile(dir.File("JWC_TEMP.TXT")));
    EXPECT_EQ(ReadBytes(dir.path() + "/JWC_TEMP.TXT"),
              std::string(kUtf8Mark) +
                  "hd\r\n"
                  "ch 0 0 3 0 \"\xE6\x97\xA5\xE6\x9C\xAC \xE8\xAA\x9E \xEF\xBD\xB1\xEF\xBD\xB2 "
                  "\"\xE5\xBC\x95\xE7\x94\xA8\"\r\n"
                  "cn\"$\r\n"
                  "\xF0\xA0\x80\x8B\r\n"
                  "\r\n"
                  "#\r\n");
}

TEST(SaveTempFile, AnsiCodePageWithoutMark)
{
    const CodePageScope japanese(932);
    TJGdata jg;
    jg.SendMem(u"hd");
    jg.SendMem(U16("ch 0 0 3 0 \"日本 語 ｱｲ \"引用\""));
    // Code page 932 has no euro sign, so it becomes "?" and the save still succeeds.
    jg.SendMem(U16("ch 0 0 3 0 \"€"));
    TempDir dir;
    ASSERT_TRUE(jg.SaveTempFile(dir.File("JWC_TEMP.TXT")));
    EXPECT_EQ(ReadBytes(dir.path() + "/JWC_TEMP.TXT"),
              "hd\r\n"
              "ch 0 0 3 0 \"\x93\xFA\x96\x7B \x8C\xEA \xB1\xB2 \"\x88\xF8\x97\x70\"\r\n"
              "ch 0 0 3 0 \"?\r\n");
}

TEST(SaveTempFile, ReplacesTheFileAndKeepsTheBuffer)
{
    TempDir dir;
    const std::string path = dir.path() + "/JWC_TEMP.TXT";
    // Longer than the new answer, so bytes left over from the old file would show at the end.
    WriteBytes(path, "the host's selection, longer than the answer\r\n0 0 1 1\r\n");
    TJGdata jg;
    jg.SendMem(u"hd");
    jg.SendMem(u"0 0 1 1");

    ASSERT_TRUE(jg.SaveTempFile(dir.File("JWC_TEMP.TXT")));
    EXPECT_EQ(ReadBytes(path), "hd\r\n0 0 1 1\r\n");
    EXPECT_EQ(jg.t_MemN, 2);
    ASSERT_TRUE(jg.SaveTempFile(dir.File("JWC_TEMP.TXT")));
    EXPECT_EQ(ReadBytes(path), "hd\r\n0 0 1 1\r\n");
    // One entry means that the save left no helper file beside the target.
    EXPECT_EQ(FolderEntries(dir), std::vector<fs::path>{"JWC_TEMP.TXT"});
}

TEST(SaveTempFile, FailureIsReportedAndLeavesNothingBehind)
{
    TempDir dir;
    WriteBytes(dir.path() + "/file", "x");
    fs::create_directory(Path(dir.path() + "/folder"));
    const struct {
        const char* name;
        const char* path;
    } cases[] = {
        {"folder missing", "missing/JWC_TEMP.TXT"},
        {"folder is a file", "file/JWC_TEMP.TXT"},
        {"name is a folder", "folder"},
    };
    for (const auto& c : cases) {
        TJGdata jg;
        jg.SendMem(u"hd");
        EXPECT_FALSE(jg.SaveTempFile(dir.File(c.path))) << c.name;
        // A failed save keeps the lines, so the caller can still use the answer.
        EXPECT_EQ(jg.t_MemN, 1) << c.name;
    }
    EXPECT_EQ(ReadBytes(dir.path() + "/file"), "x");
    EXPECT_TRUE(fs::is_directory(Path(dir.path() + "/folder")));
    EXPECT_TRUE(fs::is_empty(Path(dir.path() + "/folder")));
    std::vector<fs::path> entries = FolderEntries(dir);
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, (std::vector<fs::path>{"file", "folder"}));
}

}  // namespace
