// k318-convert: its arguments, exit statuses and the answer it writes.
#include "app/convert_cli.h"

#include "app/version.h"

#include "platform/code_page.h"
#include "tool_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

namespace {

struct ConvertRun {
    int status;
    std::string out, err;
};

ConvertRun Convert(const std::vector<std::u16string>& args)
{
    std::ostringstream out, err;
    const int status = RunConvert(args, out, err);
    return ConvertRun{status, out.str(), err.str()};
}

// The answer that the dialog writes for `selection` after OK.
std::string DialogAnswer(std::string_view selection, int32_t kind, std::u16string_view scale,
                         bool restyle)
{
    ToolFolder folder;
    WriteBytes(folder.ExchangePath(), selection);
    FakeDialog dialog(folder);
    dialog.form.FormShow();
    dialog.view.kindIndex = kind;
    dialog.view.scaleText = scale;
    dialog.view.restyle = restyle;
    dialog.form.Button1Click();
    return ReadBytes(folder.ExchangePath());
}

class ConvertTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedCodePage_ = platform::AnsiCodePage();
        WriteBytes(folder.ExchangePath(), kSelection);
    }
    void TearDown() override { platform::SetAnsiCodePage(savedCodePage_); }

    std::u16string File() const { return folder.ExchangeFile(); }
    std::u16string Out() const { return folder.dir().File("answer.txt"); }

    ToolFolder folder;

private:
    int savedCodePage_ = 0;
};

// ---------------------------------------------------------------------------
// Refused input: status 2, nothing written

TEST_F(ConvertTest, RefusesBadArgumentsAndWritesNothing)
{
    const std::u16string missing = folder.dir().File("missing.txt");
    const std::u16string file = File(), o = u"-o", out = Out();
    const struct {
        std::vector<std::u16string> args;
        const char* message;
    } cases[] = {
        {{u"--bogus", file, o, out}, "unknown option --bogus"},
        {{file, u"-x", o, out}, "unknown option -x"},
        {{file, o, out, u"--kind"}, "option --kind needs a value"},
        {{u"--kind", u"7", file, o, out}, "kind \"7\" is not -1 to 6"},
        {{u"--kind", u"-2", file, o, out}, "is not -1 to 6"},
        {{u"--kind", u"2x", file, o, out}, "is not -1 to 6"},
        {{u"--kind", u"", file, o, out}, "is not -1 to 6"},
        {{u"--scale", u"0", file, o, out}, "scale \"0\" is not a number above 1e-10"},
        {{u"--scale", u"abc", file, o, out}, "is not a number above 1e-10"},
        {{u"--scale", u"1,5", file, o, out}, "is not a number above 1e-10"},
        {{u"--scale", u"9.9e-11", file, o, out}, "is not a number above 1e-10"},
        {{u"--scale", u"1e999", file, o, out}, "scale \"1e999\" is too large"},
        {{u"--scale", u"1.7976931348623157e308", file, o, out}, "is too large"},
        {{u"--ansi-codepage", u"cp932", file, o, out}, "code page \"cp932\" is not 1 to 65535"},
        {{u"--ansi-codepage", u"0", file, o, out}, "is not 1 to 65535"},
        {{u"--ansi-codepage", u"12345", file, o, out}, "code page 12345 is not available"},
        {{file, o}, "option -o needs a value"},
        {{file, file, o, out}, "more than one FILE"},
        {{missing}, "no such file"},
        {{missing, o, out}, "no such file"},
        {{folder.dir().File(""), o, out}, "no such file"},
    };
    for (const auto& c : cases) {
        const ConvertRun run = Convert(c.args);
        EXPECT_EQ(run.status, kConvertBadInput) << c.message;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_FALSE(std::filesystem::exists(U8(out))) << c.message;
        EXPECT_FALSE(std::filesystem::exists(U8(missing))) << c.message;
        EXPECT_EQ(ReadBytes(folder.ExchangePath()), kSelection) << c.message;
    }
}

TEST_F(ConvertTest, HelpPrintsTheUsage)
{
    const ConvertRun run = Convert({u"--help"});
    EXPECT_EQ(run.status, kConvertOk);
    EXPECT_TRUE(run.out.starts_with("usage: k318-convert [--kind I]")) << run.out;
    EXPECT_NE(run.out.find("--version"), std::string::npos) << run.out;
    EXPECT_EQ(ReadBytes(folder.ExchangePath()), kSelection);
}

TEST_F(ConvertTest, VersionPrintsTheNameAndTheProjectVersionAndConvertsNothing)
{
    const ConvertRun run = Convert({u"--version", File()});
    EXPECT_EQ(run.status, kConvertOk);
    EXPECT_EQ(run.out, "k318-convert " K318_VERSION "\n");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(ReadBytes(folder.ExchangePath()), kSelection);
}

// ---------------------------------------------------------------------------
// Conversion

TEST_F(ConvertTest, WritesWhatTheDialogWrites)
{
    const struct {
        std::vector<std::u16string> options;
        int32_t kind;
        std::u16string scale;
        bool restyle;
    } cases[] = {
        {{}, 2, u"1", true},
        {{u"--kind", u"6", u"--scale", u" 2.50", u"--no-restyle"}, 6, u" 2.50", false},
        {{u"--no-restyle", u"--restyle", u"--kind", u"-1", u"--scale", u"0.00001"},
         -1,
         u"0.00001",
         true},
        {{u"--scale", u"1.7976931348623e308", u"--kind", u"0"}, 0, u"1.7976931348623e308", true},
    };
    for (const auto& c : cases) {
        ToolFolder other;
        WriteBytes(other.ExchangePath(), kSelection);
        std::vector<std::u16string> args = c.options;
        args.push_back(other.ExchangeFile());

        const ConvertRun run = Convert(args);

        EXPECT_EQ(run.status, kConvertOk) << run.err;
        EXPECT_EQ(ReadBytes(other.ExchangePath()),
                  DialogAnswer(kSelection, c.kind, c.scale, c.restyle))
            << U8(c.scale);
    }
}

TEST_F(ConvertTest, SummarisesOnStderr)
{
    const ConvertRun run = Convert({u"--scale", u"3", File()});
    ASSERT_EQ(run.status, kConvertOk);
    const std::size_t lines = AnswerLines(ReadBytes(folder.ExchangePath())).size();
    EXPECT_EQ(run.err, "k318-convert: 2 points converted, 1 markers restyled, " +
                           std::to_string(lines) + " lines written to " + U8(File()) +
                           " (UTF-8)\n");
    EXPECT_TRUE(run.out.empty());
}

TEST_F(ConvertTest, OutputOptionLeavesTheSelection)
{
    const ConvertRun run = Convert({File(), u"-o", Out()});
    ASSERT_EQ(run.status, kConvertOk) << run.err;
    EXPECT_EQ(ReadBytes(folder.ExchangePath()), kSelection);
    EXPECT_EQ(ReadBytes(U8(Out())), DialogAnswer(kSelection, 2, u"1", true));
}

TEST_F(ConvertTest, ReadsJwcTempInTheCurrentFolderByDefault)
{
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(folder.dir().path());
    const ConvertRun run = Convert({});
    std::filesystem::current_path(before);
    ASSERT_EQ(run.status, kConvertOk) << run.err;
    EXPECT_EQ(ReadBytes(folder.ExchangePath()), DialogAnswer(kSelection, 2, u"1", true));
}

TEST_F(ConvertTest, FailedSaveExitsWithOne)
{
    const std::u16string unreachable = folder.dir().File("missing-folder/answer.txt");
    const ConvertRun run = Convert({File(), u"-o", unreachable});
    EXPECT_EQ(run.status, kConvertSaveFailed);
    EXPECT_NE(run.err.find("cannot write " + U8(unreachable)), std::string::npos) << run.err;
    EXPECT_EQ(ReadBytes(folder.ExchangePath()), kSelection);
}

TEST_F(ConvertTest, AnsiCodePageReadsAndWritesTheSelection)
{
    // "倍率" in code page 932, in a text.
    const std::string selection = "lc1\r\npt 1 2\r\nch 0 0 3 0 \"\x94\x7B\x97\xA6 x\r\n";
    WriteBytes(folder.ExchangePath(), selection);

    const ConvertRun run = Convert({u"--ansi-codepage", u"932", File()});

    ASSERT_EQ(run.status, kConvertOk) << run.err;
    EXPECT_NE(run.err.find("(ANSI code page 932)"), std::string::npos) << run.err;
    const std::string answer = ReadBytes(folder.ExchangePath());
    EXPECT_TRUE(answer.starts_with("hd\r\n"));
    EXPECT_NE(answer.find("ch 0 0 3 0 \"\x94\x7B\x97\xA6 x\r\n"), std::string::npos) << answer;
    EXPECT_NE(answer.find("pt 1 2 1 0 -3\r\n"), std::string::npos) << answer;
}

}  // namespace
