// k318-convert: its arguments, exit statuses and the answer it writes.
#include "app/convert_cli.h"

#include "app/version.h"

#include "platform/code_page.h"
#include "platform/fault_seam.h"
#include "platform/file_system.h"
#include "platform/key_state.h"
#include "platform/language.h"
#include "platform/standard_input.h"
#include "platform/utf8.h"
#include "support/scoped_state.h"
#include "support/tool_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#ifndef _WIN32
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>

// POSIX leaves it to the program to declare environ. Spawn hands it to posix_spawn, so a child
// runs with the environment of this process.
extern char** environ;
#endif

namespace {

// The answer and the messages are kept apart, so that a test can compare `out` with a whole answer
// byte for byte while the summary and warnings go to `err`.
struct ConvertRun {
    int status;
    std::string out, err;
};

// Runs the converter with `input` as its standard input.
ConvertRun Convert(const std::vector<std::u16string>& args, std::string_view input = {},
                   platform::Language language = platform::Language::English)
{
    std::istringstream in{std::string(input)};
    std::ostringstream out, err;
    // RunConvert runs inside the test process. That is why faults, probes and code pages that a
    // test sets beforehand act on it; the child processes further down do not see them.
    const int status = RunConvert(args, in, out, err, language);
    return ConvertRun{status, out.str(), err.str()};
}

// The answer that the dialog writes for `selection` after OK.
std::string DialogAnswer(std::string_view selection, int32_t kind, std::u16string_view scale,
                         bool restyle)
{
    // The dialog works in a folder of its own, so that a test can ask for the expected answer
    // without touching its FILE.
    ToolFolder folder;
    WriteBytes(folder.ExchangePath(), selection);
    FakeDialog dialog(folder);
    dialog.form.FormShow();
    // These are set between FormShow and the click, so that they stand over whatever values the
    // form came up with.
    dialog.view.settings.marker.kindIndex = kind;
    dialog.view.settings.marker.scaleText = scale;
    dialog.view.settings.marker.restyle = restyle;
    dialog.form.Button1Click();
    // The answer takes the place of the selection in the same exchange file, so the file must be
    // read after the click.
    return ReadBytes(folder.ExchangePath());
}

// GoogleTest makes a new fixture object for each test, so a folder, its selection and the code
// page scope are not carried from one test to the next.
class ConvertTest : public ::testing::Test {
protected:
    // A test that needs another selection overwrites this one before it converts.
    void SetUp() override { WriteBytes(folder.ExchangePath(), kSelection); }

    // The same file as folder.ExchangePath(), in the UTF-16 form that the converter takes its
    // arguments in; the tests use the other form to read and write the bytes.
    std::u16string File() const { return folder.ExchangeFile(); }
    // SetUp does not create this file. In a test that has not written it, its existence proves
    // that the converter did.
    std::u16string Out() const { return folder.dir().File("answer.txt"); }

    ToolFolder folder;

private:
    // The converter sets the code page that it is asked for.
    const CodePageScope codePage_{platform::AnsiCodePage()};
};

// ---------------------------------------------------------------------------
// Refused input: status 2, nothing written

TEST_F(ConvertTest, RefusesBadArgumentsAndWritesNothing)
{
    const std::u16string missing = folder.dir().File("missing.txt");
    const std::u16string file = File(), o = u"-o", out = Out();
    // Nearly all cases name a valid OUT, so that a bad value taken by mistake would show as a
    // created file. The scale limits are tried from just outside: 9.9e-11 is below 1e-10, and
    // 1.7976931348623157e308, the largest finite double, is already too large, while
    // WritesWhatTheDialogWrites has 1.7976931348623e308 accepted.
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
        {{u"--threads", u"0", file, o, out}, "threads \"0\" is not 1 to 64"},
        {{u"--threads", u"65", file, o, out}, "is not 1 to 64"},
        {{u"--threads", u"two", file, o, out}, "is not 1 to 64"},
        {{file, o}, "option -o needs a value"},
        {{file, file, o, out}, "more than one FILE"},
        {{missing}, "no such file"},
        {{missing, o, out}, "no such file"},
        {{folder.dir().File(""), o, out}, "is a folder, not a file"},
    };
    for (const auto& c : cases) {
        const ConvertRun run = Convert(c.args);
        EXPECT_EQ(run.status, kConvertBadInput) << c.message;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_FALSE(std::filesystem::exists(U8(out))) << c.message;
        // A case that names the missing file without -o would write its answer to that very name,
        // so it must not have come into being either.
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

// FILE is given as well, to show that --version wins over a conversion: the selection must still
// be there afterwards.
TEST_F(ConvertTest, VersionPrintsTheNameAndTheProjectVersionAndConvertsNothing)
{
    const ConvertRun run = Convert({u"--version", File()});
    EXPECT_EQ(run.status, kConvertOk);
    EXPECT_EQ(run.out, "k318-convert " K318_VERSION "\n");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(ReadBytes(folder.ExchangePath()), kSelection);
}

#ifndef _WIN32
TEST_F(ConvertTest, HelpOrVersionThatCannotBeWrittenFails)
{
    const struct {
        std::u16string option;
        std::string message;
    } cases[] = {{u"--help", "cannot write the usage"}, {u"--version", "cannot write the version"}};
    for (const auto& c : cases) {
        // On Linux /dev/full opens normally and fails writes with ENOSPC. The short text first
        // stays in the stream's buffer, so the failure can show in the status only if RunConvert
        // flushes before it returns.
        std::ofstream full("/dev/full");
        std::istringstream in;
        std::ostringstream err;
        EXPECT_EQ(RunConvert({c.option}, in, full, err), kConvertSaveFailed) << c.message;
        EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str();
    }
}
#endif

TEST_F(ConvertTest, RefusesCodePagesThatDoNotKeepTheCommandsAsTheyAre)
{
    // EBCDIC, the ISO-2022 family, GB 18030 and UTF-7: the system may know
    // them, but not with the conversions' strict flags or not with ASCII
    // kept as ASCII.
    for (const char16_t* codePage : {u"37", u"500", u"1026", u"20290", u"50220", u"50221", u"50222",
                                     u"50225", u"50227", u"54936", u"65000"}) {
        // This loop has to come before the one with the accepted pages: those leave OUT behind,
        // and the check that OUT does not exist would then fail.
        const ConvertRun run = Convert({u"--ansi-codepage", codePage, File(), u"-o", Out()});
        EXPECT_EQ(run.status, kConvertBadInput) << U8(codePage);
        EXPECT_NE(run.err.find("code page " + U8(codePage) + " is not available"),
                  std::string::npos)
            << run.err;
        EXPECT_FALSE(std::filesystem::exists(U8(Out()))) << U8(codePage);
    }
    // The counterpart to the loop above: a check that refused too much would fail here. The second
    // and third rounds write over the OUT of the round before.
    for (const char16_t* codePage : {u"932", u"1252", u"65001"}) {
        const ConvertRun run = Convert({u"--ansi-codepage", codePage, File(), u"-o", Out()});
        EXPECT_EQ(run.status, kConvertOk) << U8(codePage) << run.err;
    }
}

TEST_F(ConvertTest, SaysWhatAFileIsWhenItIsNoFile)
{
    // A vector and not an array, because the kinds of file that only POSIX systems have are
    // appended below.
    std::vector<std::pair<std::u16string, const char*>> cases = {
        {folder.dir().File(""), "is a folder, not a file"},
    };
#ifndef _WIN32
    const std::string fifo = folder.dir().path() + "/selection.fifo";
    // Nobody writes to this FIFO, so a plain open for reading would block. The converter has to
    // find out what the name stands for before it opens it, or the test hangs here.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    cases.emplace_back(U16(fifo), "is a FIFO, not a file");
    cases.emplace_back(u"/dev/null", "is a device, not a file");
#endif
    for (const auto& [file, message] : cases) {
        const ConvertRun run = Convert({file, u"-o", Out()});
        EXPECT_EQ(run.status, kConvertBadInput) << message;
        // The name must stand directly before the message, so that the user sees which argument is
        // meant.
        EXPECT_NE(run.err.find(U8(file) + " " + message), std::string::npos) << run.err;
        EXPECT_FALSE(std::filesystem::exists(U8(Out()))) << message;
    }
}

// ---------------------------------------------------------------------------
// Conversion

TEST_F(ConvertTest, WritesWhatTheDialogWrites)
{
    // The empty options pin the defaults: kind 2, scale 1, restyle on. The third case gives
    // --no-restyle and then --restyle and expects true, so the later option wins. The scale is
    // compared as text, with the blank in front of " 2.50" kept, because the dialog is given the
    // same text.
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
        // The conversion replaces its FILE, so each case starts with a fresh folder and an
        // unconverted selection.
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
    // The number of lines is taken from the file that was written, so the summary is checked
    // against the real answer and not against a fixed number.
    const std::size_t lines = AnswerLines(ReadBytes(folder.ExchangePath())).size();
    // Comparing the whole of stderr also shows that this selection brings no warning along.
    EXPECT_EQ(run.err, "k318-convert: 2 points converted, 1 markers restyled, " +
                           std::to_string(lines) + " lines written to " + U8(File()) +
                           " (UTF-8)\n");
    EXPECT_TRUE(run.out.empty());
}

TEST_F(ConvertTest, OutputOptionLeavesTheSelection)
{
    // The selection must survive because the answer has a target of its own; without -o the two
    // are the same file.
    const ConvertRun run = Convert({File(), u"-o", Out()});
    ASSERT_EQ(run.status, kConvertOk) << run.err;
    EXPECT_EQ(ReadBytes(folder.ExchangePath()), kSelection);
    EXPECT_EQ(ReadBytes(U8(Out())), DialogAnswer(kSelection, 2, u"1", true));
}

TEST_F(ConvertTest, ReadsJwcTempInTheCurrentFolderByDefault)
{
    const std::filesystem::path before = std::filesystem::current_path();
    // The current folder belongs to the whole process. It is put back before the ASSERT, which
    // leaves the test at once on failure and would otherwise leave later tests in this folder.
    std::filesystem::current_path(folder.dir().path());
    const ConvertRun run = Convert({});
    std::filesystem::current_path(before);
    ASSERT_EQ(run.status, kConvertOk) << run.err;
    EXPECT_EQ(ReadBytes(folder.ExchangePath()), DialogAnswer(kSelection, 2, u"1", true));
}

TEST_F(ConvertTest, FailedSaveExitsWithOne)
{
    // The parent folder does not exist, so OUT cannot be made. As there was no OUT before, the
    // message says that it was not created, where the next test expects "is unchanged".
    const std::u16string unreachable = folder.dir().File("missing-folder/answer.txt");
    const ConvertRun run = Convert({File(), u"-o", unreachable});
    EXPECT_EQ(run.status, kConvertSaveFailed);
    EXPECT_NE(run.err.find("cannot write " + U8(unreachable) + ": "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(U8(unreachable) + " was not created"), std::string::npos) << run.err;
    EXPECT_EQ(ReadBytes(folder.ExchangePath()), kSelection);
}

// The files of the folder, for a check that no temporary file stayed.
std::vector<std::string> FolderEntries(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // A directory iterator gives names in no fixed order. Sorted, two listings can be compared;
    // the order is by byte, so "JWC_TEMP.TXT" comes before "answer.txt".
    std::sort(names.begin(), names.end());
    return names;
}

// Lets each of the four steps of a save fail once, for a save over FILE and for one over an
// existing OUT: eight runs. Whichever step fails, the target keeps its old bytes and the folder
// its old entries.
TEST_F(ConvertTest, FailedSaveLeavesFileAndOutAsTheyWere)
{
    const std::string oldAnswer = "hd\r\nold answer\r\n";
    for (const platform::FileOperation operation :
         {platform::FileOperation::Create, platform::FileOperation::Write,
          platform::FileOperation::Flush, platform::FileOperation::Rename}) {
        for (const bool toOut : {false, true}) {
            ToolFolder other;
            WriteBytes(other.ExchangePath(), kSelection);
            const std::u16string out = other.dir().File("answer.txt");
            if (toOut) WriteBytes(U8(out), oldAnswer);
            std::vector<std::u16string> args = {other.ExchangeFile()};
            if (toOut) args.insert(args.end(), {u"-o", out});
            const std::u16string target = toOut ? out : other.ExchangeFile();
            // Taken after the set-up has written its files and before the run, so that a
            // difference can only come from the run.
            const std::vector<std::string> entriesBefore = FolderEntries(other.dir().path());

            // Armed last, so that the set-up above cannot use up the one failure. It is disarmed
            // when the round's scope ends, and the next round starts its own count.
            const platform::FailNth failure(operation, 1);
            const ConvertRun run = Convert(args);

            const std::string label =
                std::to_string(static_cast<int>(operation)) + (toOut ? " to OUT" : " to FILE");
            // Shows that the run reached the operation at all; without it a step that the save no
            // longer uses would go unnoticed.
            EXPECT_TRUE(failure.fired()) << label;
            EXPECT_EQ(run.status, kConvertSaveFailed) << label;
            const std::string cause = "cannot write " + U8(target) + ": ";
            const std::size_t at = run.err.find(cause);
            ASSERT_NE(at, std::string::npos) << run.err;
            // With an empty cause the message would read "cannot write NAME: ; NAME is unchanged",
            // so a semicolon right after the colon and blank means that the reason was lost.
            EXPECT_NE(run.err[at + cause.size()], ';') << "the cause is missing: " << run.err;
            EXPECT_NE(run.err.find("; " + U8(target) + " is unchanged\n"), std::string::npos)
                << run.err;
            EXPECT_EQ(ReadBytes(other.ExchangePath()), kSelection) << label;
            if (toOut) {
                EXPECT_EQ(ReadBytes(U8(out)), oldAnswer) << label;
            }
            EXPECT_EQ(FolderEntries(other.dir().path()), entriesBefore) << label;
        }
    }
}

// A selection whose answer goes to the save in many parts, on two threads
// where there are two.
std::string LargeSelection()
{
    // Makes 30000 lines and, for each tenth i, a point: 3000 points, about 440 KB in all. The
    // fixed 10 gives even the line with i = 0 a length, so no entity is dropped as a line of no
    // length.
    std::string selection = "lg0\r\nly1\r\n";
    for (int i = 0; i < 30000; ++i) {
        selection += "0 0 10 " + std::to_string(i) + "\r\n";
        if (i % 10 == 0) selection += "pt " + std::to_string(i) + " 5\r\n";
    }
    return selection;
}

// The answer streams into the save while it is composed: a write that fails
// part way, on either thread, still leaves FILE as it was and says so.
TEST_F(ConvertTest, AWriteThatFailsWhileTheAnswerStreamsLeavesTheFile)
{
    const std::string selection = LargeSelection();
    // Written once for all six rounds. Each round must leave FILE as it was, so the next one finds
    // the same selection.
    WriteBytes(folder.ExchangePath(), selection);
    const std::vector<std::string> entriesBefore = FolderEntries(folder.dir().path());
    for (const char16_t* threads : {u"1", u"2"}) {
        // The later writes fail when part of the answer is already in the temporary file, which a
        // failure of the first write alone would not cover.
        for (const unsigned n : {1u, 2u, 3u}) {
            const std::string label = U8(threads) + " threads, write " + std::to_string(n);
            const platform::FailNth failure(platform::FileOperation::Write, n);
            const ConvertRun run = Convert({File(), u"--threads", threads});
            EXPECT_TRUE(failure.fired()) << label;
            EXPECT_EQ(run.status, kConvertSaveFailed) << label;
            // The cause is the failed write's, not that of what came after it.
            const std::string cause = "cannot write " + U8(File()) + ": ";
            const std::size_t at = run.err.find(cause);
            ASSERT_NE(at, std::string::npos) << label << run.err;
            EXPECT_NE(run.err[at + cause.size()], ';') << "the cause is missing: " << run.err;
#ifndef _WIN32
            // The injected write failure reports ENOSPC, and its text has to follow the colon
            // directly. Clean-up after the failure makes system calls of its own, which can change
            // errno, so the converter must keep the first error.
            EXPECT_EQ(run.err.find(std::strerror(ENOSPC), at), at + cause.size()) << run.err;
#endif
            EXPECT_NE(run.err.find(U8(File()) + " is unchanged"), std::string::npos) << run.err;
            // Compared inside EXPECT_TRUE because EXPECT_EQ would print both texts, several
            // hundred kilobytes, when they differ.
            EXPECT_TRUE(ReadBytes(folder.ExchangePath()) == selection) << label;
            EXPECT_EQ(FolderEntries(folder.dir().path()), entriesBefore) << label;
        }
    }
}

TEST_F(ConvertTest, HeldEscKeyIsNotRead)
{
    // Worked out before the probe is set, so that the held key cannot reach the dialog that makes
    // the expected answer.
    const std::string expected = DialogAnswer(kSelection, 2, u"1", true);
    // From here to the end of the test the Esc key counts as held. The converter must still finish
    // the conversion and write the whole answer.
    const EscProbeScope held([] { return true; });

    const ConvertRun run = Convert({File()});

    EXPECT_TRUE(platform::IsEscKeyDown()) << "the test's probe is restored";
    EXPECT_EQ(run.status, kConvertOk) << run.err;
    EXPECT_EQ(ReadBytes(folder.ExchangePath()), expected);
}

TEST_F(ConvertTest, StandardInputAndOutput)
{
    const std::string expected = DialogAnswer(kSelection, 2, u"1", true);
    // With "-" as FILE the answer goes to standard output when -o is left out, as the second case
    // shows. A FILE given by name is replaced instead, unless -o says otherwise.
    const struct {
        std::vector<std::u16string> args;
        bool toStandardOutput;
    } cases[] = {
        {{u"-", u"-o", u"-"}, true},
        {{u"-"}, true},
        {{u"-", u"-o", Out()}, false},
    };
    for (const auto& c : cases) {
        // Removes what an earlier round may have left, so that an old answer cannot pass for a new
        // one. Removing a file that does not exist is no error here.
        std::filesystem::remove(U8(Out()));
        const ConvertRun run = Convert(c.args, kSelection);
        EXPECT_EQ(run.status, kConvertOk) << run.err;
        EXPECT_EQ(c.toStandardOutput ? run.out : ReadBytes(U8(Out())), expected);
        if (c.toStandardOutput) {
            EXPECT_NE(run.err.find("written to standard output"), std::string::npos) << run.err;
        }
    }
    // The other mixture: read by name, written to standard output. The output must equal the
    // answer exactly, so the summary may not slip into it, and FILE stays as it was.
    const ConvertRun fromFile = Convert({File(), u"-o", u"-"});
    EXPECT_EQ(fromFile.out, expected);
    EXPECT_EQ(ReadBytes(folder.ExchangePath()), kSelection);
}

#ifndef _WIN32
TEST_F(ConvertTest, StandardOutputThatCannotBeWrittenFails)
{
    std::istringstream in{std::string(kSelection)};
    // As with the usage text, the stream opens without error and the failure comes with the
    // writing, so the converter has to check the stream after its last byte.
    std::ofstream full("/dev/full");
    std::ostringstream err;
    EXPECT_EQ(RunConvert({u"-", u"-o", u"-"}, in, full, err), kConvertSaveFailed);
    EXPECT_NE(err.str().find("cannot write the answer to standard output"), std::string::npos)
        << err.str();
}

// A device node of our own in the test's folder: the machine's own /dev/null
// and /dev/full are never put at risk of being replaced.
std::string MakeDevice(const std::string& folder, const char* name, unsigned minor)
{
    const std::string path = folder + "/" + name;
    // Character devices with major number 1 are the memory devices on Linux; the callers pass
    // minor 3 for null and 7 for full. Making a node takes a privilege that a test run often
    // lacks, so failure gives an empty path and not an error.
    if (::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, minor)) != 0) return {};
    return path;
}

bool IsCharacterDevice(const std::string& path)
{
    // lstat does not follow links, so a symbolic link put in the place of the node would not pass
    // as the device.
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISCHR(st.st_mode);
}

// As FILE a device is refused, but as OUT it is a valid target. The usual save by temporary file
// and rename would put a regular file in the place of the node, so the answer has to be written
// straight into it.
TEST_F(ConvertTest, DevicesAreWrittenIntoNotReplaced)
{
    const std::string null = MakeDevice(folder.dir().path(), "null", 3);
    const std::string full = MakeDevice(folder.dir().path(), "full", 7);
    if (null.empty() || full.empty()) GTEST_SKIP() << "device nodes cannot be made here";

    const ConvertRun intoNull = Convert({File(), u"-o", U16(null)});
    EXPECT_EQ(intoNull.status, kConvertOk) << intoNull.err;
    EXPECT_TRUE(IsCharacterDevice(null));

    const ConvertRun intoFull = Convert({File(), u"-o", U16(full)});
    // The failure must be reported although the target is a device and has no old content to
    // protect.
    EXPECT_EQ(intoFull.status, kConvertSaveFailed);
    EXPECT_NE(intoFull.err.find("cannot write " + full + ": " + std::strerror(ENOSPC)),
              std::string::npos)
        << intoFull.err;
    EXPECT_TRUE(IsCharacterDevice(full));
    EXPECT_EQ(ReadBytes(folder.ExchangePath()), kSelection);
    // Apart from the selection and the two nodes nothing may be left in the folder, so no
    // temporary file was made beside the device or it was removed again.
    EXPECT_EQ(FolderEntries(folder.dir().path()),
              (std::vector<std::string>{"JWC_TEMP.TXT", "full", "null"}));
}

TEST_F(ConvertTest, FifoIsWrittenIntoNotReplaced)
{
    const std::string fifo = folder.dir().path() + "/answer.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // A second name for the FIFO reaches the reader even if the converter
    // replaced the first.
    const std::string sameFifo = fifo + ".link";
    ASSERT_EQ(::link(fifo.c_str(), sameFifo.c_str()), 0);
    std::string received;
    // Tells the loop below when the reader is done. `received` itself is not read before the join,
    // so it needs no lock.
    std::atomic<bool> read{false};
    // Opening a FIFO blocks until its other end is open too, so the reader needs a thread of its
    // own. Its read ends when the last writer closes.
    std::thread reader([&] {
        received = ReadBytes(fifo);
        read = true;
    });

    const ConvertRun run = Convert({File(), u"-o", U16(fifo)});
    // A converter that never wrote into the FIFO must not leave the reader
    // waiting for a writer.
    while (!read) {
        ::close(::open(sameFifo.c_str(), O_WRONLY | O_NONBLOCK));
        // The open and close above give a waiting reader its end of file. When no reader has the
        // FIFO open, a non-blocking open for writing fails at once, and the loop tries again after
        // this pause.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Comes before the checks: it makes `received` complete, and a thread that is still joinable
    // when destroyed ends the program.
    reader.join();

    EXPECT_EQ(run.status, kConvertOk) << run.err;
    EXPECT_EQ(received, DialogAnswer(kSelection, 2, u"1", true));
    struct stat st {};
    EXPECT_TRUE(::lstat(fifo.c_str(), &st) == 0 && S_ISFIFO(st.st_mode));
}

// ---------------------------------------------------------------------------
// The real program in a child process

// Where a child's standard streams lead; standard output is appended to.
struct Streams {
    // By default a child reads nothing and its output is dropped, so it does not mix with the
    // output of the test run.
    std::string in = "/dev/null";
    std::string out = "/dev/null";
    std::string err = "/dev/null";
};

// Starts `args`; its process id, or -1.
pid_t Spawn(const std::vector<std::string>& args, const Streams& streams = {})
{
    // The pointers lead into the strings of `args`, which outlive the call. posix_spawn wants
    // non-const pointers but does not write through them; the null pointer marks the end of the
    // list.
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, streams.in.c_str(), O_RDONLY, 0);
    // O_APPEND without O_TRUNC keeps what the file already holds, which the test with the log
    // depends on: it expects the answer after the old line.
    posix_spawn_file_actions_addopen(&actions, 1, streams.out.c_str(),
                                     O_WRONLY | O_APPEND | O_CREAT, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, streams.err.c_str(), O_WRONLY | O_CREAT, 0644);
    pid_t pid = -1;
    // posix_spawn returns an error number and does not promise anything about `pid` when it fails,
    // so -1 is set explicitly. It does not search PATH, so the first argument must be a path to
    // the program.
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Returns the raw wait status, not the exit status: the callers take it apart with WIFEXITED and
// WIFSIGNALED, and a comparison with 0 means a normal exit with status 0. A wait that a signal
// interrupted is repeated. It collects the child, so it can be called once for a process.
int WaitFor(pid_t pid)
{
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

// Whether the process holds a file of `folder` open other than `file`: the
// temporary file of its save, which may have no name in the folder yet.
bool HoldsTemporaryFile(pid_t pid, const std::string& folder, const std::string& file)
{
    // The process may end or close a descriptor during the scan. With an error code a folder that
    // cannot be opened gives an empty walk and a vanished link an empty target, and neither
    // throws.
    std::error_code ignored;
    for (const auto& fd :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ignored)) {
        const std::string target = std::filesystem::read_symlink(fd.path(), ignored).string();
        // Linux shows a file without a name as a path in its folder with " (deleted)" after it, so
        // the prefix finds it too. The slash keeps a neighbour such as "/tmp/ab" from matching
        // "/tmp/a". The targets are resolved paths, so `folder` must not lead through a symbolic
        // link.
        if (target.starts_with(folder + "/") && target != file) return true;
    }
    return false;
}

// Waits until the child's save has begun its temporary file; false when the
// child ended first.
bool CaughtWriting(pid_t pid, const std::string& folder)
{
    // The folder must hold nothing but this file when the child starts: a second entry of any kind
    // counts as the temporary file.
    const std::string file = folder + "/JWC_TEMP.TXT";
    for (;;) {
        if (FolderEntries(folder).size() > 1 || HoldsTemporaryFile(pid, folder, file)) return true;
        siginfo_t info{};
        // WNOWAIT leaves an ended child to be collected, so that WaitFor can still get its status
        // afterwards. WNOHANG returns at once; while the child runs, si_pid stays 0 and the loop
        // goes on.
        if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
            info.si_pid == pid)
            return false;
        // Kept short because the time during which the temporary file exists may be short as well.
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

TEST(ConvertProgram, SignalWhileWritingRemovesTheTemporaryFileAndKeepsFile)
{
    TempDir dir;
    const std::string file = dir.path() + "/JWC_TEMP.TXT";
    // So many entities make the conversion last long enough for the signal to arrive while the
    // answer is being written.
    ASSERT_EQ(WaitFor(Spawn({K318_GENERATE_PROGRAM, "--entities", "200000", "-o", file})), 0);
    const std::string selection = ReadBytes(file);
    // One selection serves all three signals, since each round checks that FILE was left as it
    // was.
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        const pid_t pid = Spawn({K318_CONVERT_PROGRAM, file});
        ASSERT_GT(pid, 0);
        const bool caught = CaughtWriting(pid, dir.path());
        ::kill(pid, signal);
        // The child is collected before the ASSERT below can leave the test, caught or not. As it
        // was not waited for earlier, its process id could not pass to another process before the
        // signal was sent.
        const int status = WaitFor(pid);

        ASSERT_TRUE(caught) << "the converter ended before it was caught writing";
        // The child must have ended by the signal itself and not by an exit status of its own, so
        // that a shell or script that started it can tell that it was interrupted.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
        EXPECT_EQ(FolderEntries(dir.path()), std::vector<std::string>{"JWC_TEMP.TXT"}) << signal;
        EXPECT_TRUE(ReadBytes(file) == selection) << "FILE changed on signal " << signal;
    }
}

TEST(ConvertProgram, SignalThatItWasStartedToIgnoreStaysIgnored)
{
    TempDir dir;
    const std::string file = dir.path() + "/JWC_TEMP.TXT";
    ASSERT_EQ(WaitFor(Spawn({K318_GENERATE_PROGRAM, "--entities", "100000", "-o", file})), 0);
    // As nohup starts a program: the child inherits the ignored hangup.
    const auto before = std::signal(SIGHUP, SIG_IGN);
    const pid_t pid = Spawn({K318_CONVERT_PROGRAM, file});
    // Put back straight after the start, before the ASSERT: the child keeps the disposition it was
    // started with, and the test process should not go on ignoring the hangup.
    std::signal(SIGHUP, before);
    ASSERT_GT(pid, 0);
    const bool caught = CaughtWriting(pid, dir.path());
    ::kill(pid, SIGHUP);
    const int status = WaitFor(pid);

    ASSERT_TRUE(caught) << "the converter ended before it was caught writing";
    // The hangup arrived during the save, yet the program must run to its normal end.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == kConvertOk) << status;
    // The byte order mark and "hd" are the start of an answer, so FILE was really replaced and is
    // not just the old selection left alone.
    EXPECT_TRUE(ReadBytes(file).starts_with("\xEF\xBB\xBFhd\r\n"));
    EXPECT_EQ(FolderEntries(dir.path()), std::vector<std::string>{"JWC_TEMP.TXT"});
}

// A read of the standard input that fails is no end of the selection: half
// a selection would give half an answer.
TEST(ConvertProgram, AFailedReadOfStandardInputIsRefusedAndWritesNothing)
{
    TempDir dir;
    const std::string out = dir.path() + "/answer.txt", log = dir.path() + "/err.log";
    // A folder as standard input: it can be opened for reading, but read() on it fails with
    // EISDIR. That gives a real read error without a fault seam, which could not reach a child
    // process.
    const pid_t pid = Spawn({K318_CONVERT_PROGRAM, "-", "-o", out}, {dir.path(), "/dev/null", log});
    ASSERT_GT(pid, 0);
    const int status = WaitFor(pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == kConvertBadInput) << status;
    EXPECT_NE(
        ReadBytes(log).find("cannot read standard input: " + std::string(std::strerror(EISDIR))),
        std::string::npos)
        << ReadBytes(log);
    EXPECT_FALSE(std::filesystem::exists(out));
}

// The standard input of this process, for the scope, is a file.
class StandardInputFrom {
public:
    // The old descriptor is duplicated first, because dup2 closes what standard input led to. The
    // copy that dup2 makes does not carry O_CLOEXEC; the flag concerns just the descriptor kept in
    // file_.
    explicit StandardInputFrom(const std::string& path)
        : saved_(::dup(STDIN_FILENO)), file_(::open(path.c_str(), O_RDONLY | O_CLOEXEC))
    {
        ::dup2(file_, STDIN_FILENO);
    }
    // Standard input is led back to where it was before the saved copy is closed; after the close
    // there would be nothing left to restore it from.
    ~StandardInputFrom()
    {
        ::dup2(saved_, STDIN_FILENO);
        ::close(saved_);
        ::close(file_);
    }
    // A copy would close the same descriptors a second time and restore standard input twice, so
    // copying is ruled out.
    StandardInputFrom(const StandardInputFrom&) = delete;
    StandardInputFrom& operator=(const StandardInputFrom&) = delete;

private:
    // Members are initialised in the order of declaration, so saved_ has to stand before file_ for
    // standard input to be saved first.
    int saved_, file_;
};

TEST_F(ConvertTest, AReadThatFailsPartWayIsRefusedAndWritesNothing)
{
    std::string selection(kSelection);
    // Grows the selection to at least 5 MiB (5 << 20 = 5242880 bytes), so that it takes several
    // reads and the third one falls in the middle.
    for (int i = 0; selection.size() < (std::size_t{5} << 20); ++i)
        selection += "pt " + std::to_string(i) + " 7\r\n";
    const std::string file = folder.dir().path() + "/big.txt";
    WriteBytes(file, selection);
    // The failing round comes first: it checks that OUT does not exist, and the successful round
    // then creates it.
    for (const bool fails : {true, false}) {
        const StandardInputFrom input(file);
        // Reads from the descriptor that was redirected above. A string stream, as Convert uses
        // it, would not pass through the read that is made to fail.
        platform::StandardInputBuffer buffer;
        std::istream in(&buffer);
        std::ostringstream out, err;
        // In the second round the fault waits for read 1000, which this input must not reach, so
        // the same code runs with the fault armed and unused; the check of fired() covers both
        // rounds.
        const platform::FailNth fault(platform::FileOperation::Read, fails ? 3 : 1000);
        const int status =
            RunConvert({u"-", u"-o", Out()}, in, out, err, platform::Language::English);
        EXPECT_EQ(fault.fired(), fails);
        if (fails) {
            EXPECT_EQ(status, kConvertBadInput);
            EXPECT_NE(
                err.str().find("cannot read standard input: " + std::string(std::strerror(EIO))),
                std::string::npos)
                << err.str();
            EXPECT_FALSE(std::filesystem::exists(U8(Out())));
        } else {
            EXPECT_EQ(status, kConvertOk) << err.str();
            // The same selection, read by name, gives the reference: input that comes in several
            // reads must give the same answer as the file itself.
            const std::u16string byName = folder.dir().File("by-name.txt");
            ASSERT_EQ(Convert({U16(file), u"-o", byName}).status, kConvertOk);
            EXPECT_TRUE(ReadBytes(U8(Out())) == ReadBytes(U8(byName)));
        }
    }
}

// An OUT that names an open descriptor is written through it: after what the
// descriptor's file held, in append mode as it was opened, and never
// replaced.
TEST(ConvertProgram, AnOutThatNamesAnOpenDescriptorIsWrittenThroughIt)
{
    TempDir dir;
    const std::string selection = dir.path() + "/JWC_TEMP.TXT";
    WriteBytes(selection, kSelection);
    const std::string expected = dir.path() + "/expected.txt";
    // A run with an ordinary OUT gives the bytes that the descriptor runs must append.
    ASSERT_EQ(WaitFor(Spawn({K318_CONVERT_PROGRAM, selection, "-o", expected})), 0);
    for (const char* name : {"/dev/stdout", "/dev/fd/1", "/proc/self/fd/1"}) {
        const std::string log = dir.path() + "/log.txt";
        // Written anew in each round, so that the answer of the round before is not in the way and
        // the expected content stays "log\n" and one answer.
        WriteBytes(log, "log\n");
        struct stat before {};
        ::stat(log.c_str(), &before);
        const int status = WaitFor(
            Spawn({K318_CONVERT_PROGRAM, selection, "-o", name}, {"/dev/null", log, "/dev/null"}));
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == kConvertOk) << name;
        EXPECT_EQ(ReadBytes(log), "log\n" + ReadBytes(expected)) << name;
        struct stat after {};
        ::stat(log.c_str(), &after);
        // Writing into a file keeps its inode, while a replacement by rename brings another one.
        // The content alone could not tell the two apart.
        EXPECT_EQ(after.st_ino, before.st_ino) << name << ": the log was replaced";
    }
    EXPECT_EQ(ReadBytes(selection), kSelection);
}

TEST_F(ConvertTest, LinksInALoopAsOutAreAnError)
{
    // a.txt leads to b.txt and b.txt back to a.txt. The targets are relative, so they are looked
    // up in the folder of the links, and following either fails with ELOOP.
    const std::string a = folder.dir().path() + "/a.txt", b = folder.dir().path() + "/b.txt";
    ASSERT_EQ(::symlink("b.txt", a.c_str()), 0);
    ASSERT_EQ(::symlink("a.txt", b.c_str()), 0);
    const ConvertRun run = Convert({File(), u"-o", U16(a)});
    EXPECT_EQ(run.status, kConvertSaveFailed);
    EXPECT_NE(run.err.find("cannot write " + a + ": " + std::strerror(ELOOP)), std::string::npos)
        << run.err;
    // is_symlink looks at the link itself and does not follow it, so it works on a loop. Both
    // links must survive: the converter may not settle the loop by replacing one with a file.
    EXPECT_TRUE(std::filesystem::is_symlink(a) && std::filesystem::is_symlink(b));
    EXPECT_EQ(FolderEntries(folder.dir().path()),
              (std::vector<std::string>{"JWC_TEMP.TXT", "a.txt", "b.txt"}));
}

// A replacement that cannot keep the owner of OUT says so, and the answer
// is written all the same.
TEST_F(ConvertTest, AnOwnerThatCannotBeKeptIsAWarning)
{
    if (::geteuid() != 0) GTEST_SKIP() << "a file of another owner takes root to make";
    const std::string out = U8(Out());
    WriteBytes(out, "old answer\r\n");
    // Gives OUT an owner and group other than those of the process, which a replacement file would
    // have to be given again.
    ASSERT_EQ(::chown(out.c_str(), 1000, 1000), 0);
    ConvertRun run;
    {
        // The block limits the reduced rights to the run, so that reading OUT and clearing the
        // folder afterwards work with the usual ones again.
        const PermissionsScope permissions(PermissionsScope::Rights::AccessAndOwnership);
        run = Convert({File(), u"-o", Out()});
    }
    EXPECT_EQ(run.status, kConvertOk) << run.err;
    EXPECT_NE(run.err.find("k318-convert: warning: the owner of " + out +
                           " could not be kept: " + std::strerror(EPERM) + "\n"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(ReadBytes(out), DialogAnswer(kSelection, 2, u"1", true));
}

// "Unchanged" is said only of a file that nobody changed: here another
// program writes OUT while the converter's save is under way, and then the
// save fails.
TEST_F(ConvertTest, AFileChangedMeanwhileIsNotCalledUnchanged)
{
    WriteBytes(U8(Out()), "old answer\r\n");
    // The times belong together: the other program writes after 100 ms, while a write of the save
    // is held up for 300 ms, so its change falls inside the save. The failing rename then makes
    // the converter report on the state of OUT.
    const platform::SlowWrites slow(std::chrono::milliseconds(300));
    const platform::FailNth rename(platform::FileOperation::Rename, 1);
    std::thread other([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        // The new content also has another length, 34 bytes against 12, so the change can be seen
        // even where file times are coarse.
        WriteBytes(U8(Out()), "another program's answer, longer\r\n");
    });
    const ConvertRun run = Convert({File(), u"-o", Out()});
    // Joined before the checks, so that the other write is over and the thread no longer uses the
    // fixture.
    other.join();
    EXPECT_EQ(run.status, kConvertSaveFailed);
    EXPECT_EQ(run.err.find("is unchanged"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(U8(Out()) + " was changed by another program meanwhile"),
              std::string::npos)
        << run.err;
}

// Two converters on one selection at once, the second killed at a random
// moment in every other round: each run that ends ends with its own whole
// answer in place, and OUT is never a part of one.
TEST(ConvertProgram, TwoConvertersAtOnceLeaveTheWholeAnswer)
{
    TempDir dir;
    const std::string selection = dir.path() + "/selection.txt";
    const std::string out = dir.path() + "/JWC_TEMP.TXT";
    const std::string expected = dir.path() + "/expected.txt";
    ASSERT_EQ(WaitFor(Spawn({K318_GENERATE_PROGRAM, "--entities", "100000", "-o", selection})), 0);
    ASSERT_EQ(WaitFor(Spawn({K318_CONVERT_PROGRAM, selection, "-o", expected})), 0);
    const std::string answer = ReadBytes(expected);
    // Removed so that the listing at the end of a round holds just the selection, OUT and whatever
    // the runs left behind.
    std::filesystem::remove(expected);
    // A fixed seed, so that the kill delays are the same in each run of the test; what moment of
    // the conversion they hit still depends on the machine.
    std::mt19937 random(2);
    for (int round = 0; round < 10; ++round) {
        // Reset in each round; otherwise the answer of the round before would pass for this one's.
        WriteBytes(out, "old\r\n");
        const pid_t first = Spawn({K318_CONVERT_PROGRAM, selection, "-o", out});
        const pid_t second = Spawn({K318_CONVERT_PROGRAM, selection, "-o", out});
        ASSERT_GT(first, 0);
        ASSERT_GT(second, 0);
        const bool kill = round % 2 == 1;
        if (kill) {
            // A delay of 0 to 199 ms, so that the rounds meet the second converter at different
            // stages. It may already have ended; as it has not been waited for, the signal then
            // has no effect.
            std::this_thread::sleep_for(std::chrono::milliseconds(random() % 200));
            ::kill(second, SIGKILL);
        }
        const int firstStatus = WaitFor(first), secondStatus = WaitFor(second);
        EXPECT_TRUE(WIFEXITED(firstStatus) && WEXITSTATUS(firstStatus) == kConvertOk)
            << "round " << round;
        if (!kill) {
            EXPECT_TRUE(WIFEXITED(secondStatus) && WEXITSTATUS(secondStatus) == kConvertOk)
                << "round " << round;
        }
        // Both converters write the same answer from the same selection, so it does not matter
        // which of them was last; a mixture or a cut file would differ.
        EXPECT_TRUE(ReadBytes(out) == answer) << "round " << round << ": OUT is not the answer";
        for (const std::string& name : FolderEntries(dir.path())) {
            if (name == "JWC_TEMP.TXT" || name == "selection.txt") continue;
            // SIGKILL cannot be caught, so a killed converter may leave its temporary file. It
            // must at least carry the prefix that marks it, and it is removed here so that the
            // next round starts clean.
            EXPECT_TRUE(name.starts_with(".k318-")) << name;
            std::filesystem::remove(dir.path() + "/" + name);
        }
    }
}

TEST_F(ConvertTest, NamesThatAreNotUtf8AreKeptByteForByte)
{
    // FF and FE do not occur in UTF-8 at all, and E9 lacks its continuation bytes. In the other
    // name C3 is followed by "(", and ED A0 80 would be a surrogate. Such names must survive the
    // way through the UTF-16 arguments and back.
    const std::string selection = folder.dir().path() + "/sel\xFF\xFE-\xE9.txt";
    const std::string answer = folder.dir().path() + "/answer-\xC3(\xED\xA0\x80.txt";
    WriteBytes(selection, kSelection);

    const ConvertRun toOut =
        Convert({platform::PathFromBytes(selection), u"-o", platform::PathFromBytes(answer)});
    // Runs second because it replaces the selection that the first run still needs.
    const ConvertRun inPlace = Convert({platform::PathFromBytes(selection)});

    EXPECT_EQ(toOut.status, kConvertOk) << toOut.err;
    EXPECT_EQ(inPlace.status, kConvertOk) << inPlace.err;
    const std::string expected = DialogAnswer(kSelection, 2, u"1", true);
    EXPECT_EQ(ReadBytes(answer), expected);
    EXPECT_EQ(ReadBytes(selection), expected);
    // An altered name would show as an additional entry here. JWC_TEMP.TXT is the untouched
    // selection from SetUp.
    EXPECT_EQ(FolderEntries(folder.dir().path()),
              (std::vector<std::string>{"JWC_TEMP.TXT", "answer-\xC3(\xED\xA0\x80.txt",
                                        "sel\xFF\xFE-\xE9.txt"}));
}
#endif

// ---------------------------------------------------------------------------
// What the answer cannot carry

// Two block insertions, a line of no length and a circle of no radius, among
// a point and a polyline that come back.
constexpr std::string_view kLossySelection =
    "BL 5 5 part\r\npt 1 2\r\n3 3 3 3\r\nBL 6 6 part\r\n"
    "ci 0 0 0\r\npl\r\n0 0 1 0\r\n1 0 1 1\r\n#\r\n";

// Losses alone are no failure: without --refuse-losses the status stays that of success and the
// warning is the one sign of them, so it has to name each kind with its number.
TEST_F(ConvertTest, WarnsOfWhatTheAnswerCannotCarryAndWritesTheRest)
{
    WriteBytes(folder.ExchangePath(), kLossySelection);

    const ConvertRun run = Convert({File()});

    EXPECT_EQ(run.status, kConvertOk) << run.err;
    EXPECT_NE(run.err.find("k318-convert: warning: the answer cannot carry block insertions: 2, "
                           "lines of no length: 1, circles of no radius: 1; they will be gone "
                           "from the drawing\n"),
              std::string::npos)
        << run.err;
    // The point and the two lines of the polyline remain; the insertions, the line from 3 3 to 3 3
    // and the circle of radius 0 are gone.
    EXPECT_EQ(EntityLines(ReadBytes(folder.ExchangePath())),
              (std::vector<std::string>{"pt 1 2 1 0 -3", "0 0 1 0", "1 0 1 1"}));
}

TEST_F(ConvertTest, RefuseLossesWritesNothingAndExitsWithThree)
{
    WriteBytes(folder.ExchangePath(), kLossySelection);
    // The three places an answer can go: over FILE, into OUT and to standard output. In none of
    // them may even a part of the answer appear, so the losses must be known before the first byte
    // is written.
    for (const std::vector<std::u16string>& args :
         {std::vector<std::u16string>{u"--refuse-losses", File()},
          std::vector<std::u16string>{u"--refuse-losses", File(), u"-o", Out()},
          std::vector<std::u16string>{u"--refuse-losses", File(), u"-o", u"-"}}) {
        const ConvertRun run = Convert(args);
        EXPECT_EQ(run.status, kConvertLosses) << run.err;
        // The whole text is compared, so no summary of a conversion may follow the refusal.
        EXPECT_EQ(run.err,
                  "k318-convert: the answer cannot carry block insertions: 2, lines of no length: "
                  "1, circles of no radius: 1; nothing was written (--refuse-losses)\n");
        EXPECT_TRUE(run.out.empty());
        EXPECT_EQ(ReadBytes(folder.ExchangePath()), kLossySelection);
        EXPECT_FALSE(std::filesystem::exists(U8(Out())));
    }
    // A selection that the answer carries whole is converted as usual.
    WriteBytes(folder.ExchangePath(), kSelection);
    const ConvertRun whole = Convert({u"--refuse-losses", File()});
    EXPECT_EQ(whole.status, kConvertOk) << whole.err;
    EXPECT_EQ(ReadBytes(folder.ExchangePath()), DialogAnswer(kSelection, 2, u"1", true));
    EXPECT_EQ(whole.err.find("warning"), std::string::npos) << whole.err;
}

// The same messages in Japanese, from the same table.
TEST_F(ConvertTest, SpeaksJapaneseToAJapaneseUser)
{
    const auto japanese = [](const std::vector<std::u16string>& args) {
        return Convert(args, {}, platform::Language::Japanese);
    };
    const ConvertRun help = japanese({u"--help"});
    EXPECT_TRUE(help.out.starts_with("使い方: k318-convert [--kind I]")) << help.out;

    const ConvertRun unknown = japanese({u"--bogus"});
    EXPECT_EQ(unknown.status, kConvertBadInput);
    // Comparing the whole text fixes the second line too, which points to --help after a bad
    // argument.
    EXPECT_EQ(unknown.err,
              "k318-convert: 不明なオプション --bogus\nk318-convert --help で使い方を表示します\n");

    WriteBytes(folder.ExchangePath(), kLossySelection);
    const ConvertRun refused = japanese({u"--refuse-losses", File()});
    EXPECT_EQ(refused.status, kConvertLosses);
    EXPECT_EQ(refused.err,
              "k318-convert: 結果に含められない図形があるため、何も書き出しませんでした"
              "（--refuse-losses）: ブロック 2 個、長さのない線 1 個、半径のない円 1 個\n");

    // The refused run left the lossy selection in place, so it is replaced before a conversion
    // that is to succeed.
    WriteBytes(folder.ExchangePath(), kSelection);
    const ConvertRun done = japanese({File()});
    EXPECT_EQ(done.status, kConvertOk);
    EXPECT_TRUE(done.err.starts_with("k318-convert: 点 2 個を点マーカに変換、点マーカ 1 個を変更"))
        << done.err;
}

TEST_F(ConvertTest, WarnsOfBytesThatDidNotDecodeAndCharactersWrittenAsQuestionMarks)
{
    // Code page 932: a lead byte before a blank (line 3) and one before the
    // line break (line 5) do not decode; their U+FFFD cannot be written back.
    const std::string selection =
        "lc1\r\npt 1 2\r\nch 0 0 3 0 \"a\x81 b\r\nch 0 0 3 0 \"\x94\x7B\r\nch 0 0 3 0 \"c\x82\r\n";
    WriteBytes(folder.ExchangePath(), selection);

    const ConvertRun run = Convert({u"--ansi-codepage", u"932", File()});

    EXPECT_EQ(run.status, kConvertOk) << run.err;
    EXPECT_NE(run.err.find("warning: 2 bytes did not decode in ANSI code page 932 (the first in "
                           "line 3)"),
              std::string::npos)
        << run.err;
    // The two U+FFFD that stand for those bytes have no code in page 932, so the same two places
    // are reported once more on the way out.
    EXPECT_NE(run.err.find("warning: 2 characters of the answer are not in ANSI code page 932 "
                           "and became \"?\""),
              std::string::npos)
        << run.err;
    EXPECT_NE(ReadBytes(folder.ExchangePath()).find("\"\x94\x7B\r\n"), std::string::npos);
}

// Malformed UTF-8 becomes U+FFFD, in a file with the mark as in code page
// 65001, and is counted as the code page's undecodable bytes are.
TEST_F(ConvertTest, WarnsOfBytesThatAreNotValidUtf8)
{
    // A lone continuation byte in line 3, a cut sequence (2 bytes) and an
    // overlong form (2 bytes) in line 5.
    const std::string body =
        "lc1\r\npt 1 2\r\nch 0 0 3 0 \"a\x80 b\r\nch 0 0 3 0 \"ok\r\n"
        "ch 0 0 3 0 \"\xE3\x81 \xC0\xAF\r\n";
    // The same body is read as UTF-8 for two different reasons: because of the mark in front,
    // without any option, and because code page 65001 was asked for without a mark.
    const struct {
        std::string selection;
        std::vector<std::u16string> options;
    } cases[] = {{"\xEF\xBB\xBF" + body, {}}, {body, {u"--ansi-codepage", u"65001"}}};
    for (const auto& c : cases) {
        WriteBytes(folder.ExchangePath(), c.selection);
        std::vector<std::u16string> args = c.options;
        args.push_back(File());
        const ConvertRun run = Convert(args);
        EXPECT_EQ(run.status, kConvertOk) << run.err;
        EXPECT_NE(run.err.find("warning: 5 bytes are not valid UTF-8 and became U+FFFD (the first "
                               "in line 3)"),
                  std::string::npos)
            << run.err;
        // The same bytes must not be reported a second time in the wording used for other code
        // pages.
        EXPECT_EQ(run.err.find("did not decode"), std::string::npos) << run.err;
    }
    // A sound selection brings no warning, so the messages above do come from the malformed bytes.
    WriteBytes(folder.ExchangePath(), kSelection);
    EXPECT_EQ(Convert({File()}).err.find("warning"), std::string::npos);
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
    // The answer begins directly with "hd", without the UTF-8 mark, since it goes back in the code
    // page in which the selection was read.
    EXPECT_TRUE(answer.starts_with("hd\r\n"));
    // The text passes through Unicode and must come out as the same four bytes, 94 7B 97 A6.
    EXPECT_NE(answer.find("ch 0 0 3 0 \"\x94\x7B\x97\xA6 x\r\n"), std::string::npos) << answer;
    EXPECT_NE(answer.find("pt 1 2 1 0 -3\r\n"), std::string::npos) << answer;
}

}  // namespace
