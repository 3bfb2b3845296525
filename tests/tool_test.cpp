// The calls around a tool's own work: where the exchange file is, the code
// page and the Esc abort as a tool sets them, and the whole answer in one
// call that says what the answer could not carry.
#include "exchange/tool.h"

#include "exchange/threads.h"
#include "parallel.h"
#include "platform/code_page.h"
#include "platform/file_system.h"
#include "platform/key_state.h"
#include "platform/save_file.h"
#include "platform/text_file.h"
#include "support/failing_allocation.h"
#include "support/scoped_state.h"
#include "support/temp_dir.h"
#include "support/text.h"
#include "tools/selection_generator.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <new>
#include <optional>
#include <string>

namespace {

bool EscHeld()
{
    return true;
}

TEST(ToolFolder, IsTheFolderOfTheRunningProgram)
{
    const std::u16string folder = jww::ProgramFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_TRUE(platform::ProgramPath().starts_with(folder)) << U8(folder);
    EXPECT_EQ(platform::KindOfFile(folder), platform::FileKind::Folder) << U8(folder);
    EXPECT_EQ(jww::ExchangeFile(), folder + u"JWC_TEMP.TXT");
}

TEST(ToolCodePage, IsSetOnlyToACodePageThatKeepsTheCommands)
{
    const CodePageScope scope(1252);
    EXPECT_TRUE(jww::SetAnsiCodePage(932));
    EXPECT_EQ(jww::AnsiCodePage(), 932);
    EXPECT_EQ(platform::DecodeAnsi("\x93\x5F"), u"点");
    // 37 is EBCDIC, whose letters are not ASCII's; 4711 is no code page.
    for (const int refused : {37, 4711}) {
        EXPECT_FALSE(jww::SetAnsiCodePage(refused)) << refused;
        EXPECT_EQ(jww::AnsiCodePage(), 932) << refused;
    }
}

// A selection of the host in code page 932: a line, a polyline of two
// segments, a block insertion, a line of no length, and a text whose last
// byte does not decode.
constexpr std::string_view kSelection =
    "lg0\r\nly1\r\nlc2\r\nlt1\r\n"
    "0 0 10 0\r\n"
    "pl\r\n0 0 0 5\r\n0 5 5 5\r\n#\r\n"
    "BL 5 5 part\r\n"
    "3 3 3 3\r\n"
    "ch 0 0 5 0 \"\x93\x5F\x82\r\n";

constexpr std::string_view kAnswer =
    "hd\r\nlg0\r\nly1\r\nlc2\r\nlt1\r\n"
    "0 0 10 0\r\n"
    "cn1\r\ncc0\r\ncn\"$<\x82\x6C\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4E>\r\n"
    "ch 0 0 5 0 \"\x93\x5F?\r\n"
    "pl\r\n0 0 0 5\r\n0 5 5 5\r\n#\r\n";

class WriteAnswerTest : public ::testing::Test {
protected:
    WriteAnswerTest() { WriteBytes(path_, kSelection); }

    TJGdata& Read()
    {
        jg_.OpenTempFile(file_);
        return jg_;
    }

    const CodePageScope codePage_{932};
    const EscProbeScope escUp_{[] { return false; }};
    TempDir dir_;
    const std::u16string file_ = dir_.File("JWC_TEMP.TXT");
    const std::string path_ = U8(file_);
    TJGdata jg_;
};

TEST_F(WriteAnswerTest, SavesTheWholeAnswerAndSaysWhatItCouldNotCarry)
{
    // Lines of the tool's own left in the buffer are not part of the answer.
    Read().SendMem(u"h#stray");
    const jww::AnswerReport report = jww::WriteAnswer(jg_, file_);
    EXPECT_EQ(report.outcome, jww::AnswerOutcome::Saved);
    EXPECT_EQ(ReadBytes(path_), kAnswer);
    jww::UnwrittenEntities unwritten;
    unwritten.byKind[jww::kKindBlock] = 1;
    unwritten.byKind[jww::kKindLine] = 1;
    EXPECT_EQ(report.unwritten, unwritten);
    EXPECT_EQ(report.undecoded, (jww::UndecodedBytes{1, 12}));
    EXPECT_EQ(report.unencodedCharacters, 1u);
    EXPECT_FALSE(report.Whole());
}

TEST_F(WriteAnswerTest, OfASelectionThatComesBackWholeIsWhole)
{
    WriteBytes(path_, "\xEF\xBB\xBFlg0\r\nly1\r\n0 0 10 0\r\nch 0 0 5 0 \"\xE7\x82\xB9\r\n");
    const jww::AnswerReport report = jww::WriteAnswer(Read(), file_);
    EXPECT_TRUE(report.Whole());
    EXPECT_TRUE(ReadBytes(path_).starts_with("\xEF\xBB\xBFhd\r\nlg0\r\n"));
}

TEST_F(WriteAnswerTest, HandsItsLossesOnToATallyAroundIt)
{
    const platform::TextLossTally tally;
    const jww::AnswerReport report = jww::WriteAnswer(Read(), file_);
    EXPECT_EQ(tally.losses().undecodedBytes, report.undecoded.count);
    EXPECT_EQ(tally.losses().firstUndecodedLine, report.undecoded.firstLine);
    EXPECT_EQ(tally.losses().unencodedCharacters, report.unencodedCharacters);
}

TEST_F(WriteAnswerTest, AbortedByEscLeavesTheSelectionAsItWas)
{
    const EscProbeScope held(EscHeld);
    EXPECT_EQ(jww::WriteAnswer(Read(), file_).outcome, jww::AnswerOutcome::Aborted);
    EXPECT_EQ(ReadBytes(path_), kSelection);
}

TEST_F(WriteAnswerTest, WithTheEscAbortOffIgnoresTheKey)
{
    const EscProbeScope held(EscHeld);
    EXPECT_TRUE(jww::SetEscAbort(false));
    EXPECT_EQ(jww::WriteAnswer(Read(), file_).outcome, jww::AnswerOutcome::Saved);
    EXPECT_EQ(ReadBytes(path_), kAnswer);
    EXPECT_FALSE(jww::SetEscAbort(true));
    EXPECT_TRUE(platform::IsEscKeyDown()) << "the held key is heard again";
    EXPECT_TRUE(jww::SetEscAbort(true));
    EXPECT_TRUE(platform::IsEscKeyDown());
}

TEST_F(WriteAnswerTest, ThatCannotBeSavedSaysSo)
{
    const std::u16string unreachable = dir_.File("missing-folder/JWC_TEMP.TXT");
    EXPECT_EQ(jww::WriteAnswer(Read(), unreachable).outcome, jww::AnswerOutcome::SaveFailed);
    EXPECT_EQ(platform::KindOfFile(unreachable), platform::FileKind::Missing);
    EXPECT_EQ(ReadBytes(path_), kSelection);
}

// ---------------------------------------------------------------------------
// The answer streamed while it is composed

namespace streamed {

// A selection large enough that the answer goes to its sink in many parts,
// and that two threads share its output where the tuning lets them.
std::string LargeSelection(bool utf8)
{
    generator::SelectionOptions options;
    options.entities = 30000;
    options.seed = 5;
    return generator::EncodeSelection(generator::GenerateSelection(options), utf8);
}

struct Streamed {
    jww::StreamedAnswer answer;
    std::string bytes;
    std::size_t parts = 0;
    std::size_t unencoded = 0;
};

Streamed Stream(const std::string& selection)
{
    TJGdata jg;
    jg.OpenTempText(selection);
    jg.S_Init();
    Streamed streamed;
    const platform::TextLossTally tally;
    streamed.answer = jww::ComposeAnswerInto(jg, [&streamed](std::string_view part) {
        streamed.bytes += part;
        ++streamed.parts;
        return true;
    });
    streamed.unencoded = tally.losses().unencodedCharacters;
    EXPECT_TRUE(jg.t_Mem.empty() && jg.t_MemN == 0) << "the buffer is left empty";
    return streamed;
}

// What the tool would save with the answer composed into its buffer.
Streamed Saved(const std::string& selection)
{
    TJGdata jg;
    jg.OpenTempText(selection);
    jg.S_Init();
    Streamed saved;
    EXPECT_TRUE(jww::ComposeAnswer(jg));
    saved.answer = {jww::StreamOutcome::Written, jg.t_MemN};
    const platform::TextLossTally tally;
    TempDir dir;
    EXPECT_TRUE(jg.SaveTempFile(dir.File("answer.txt")));
    saved.bytes = ReadBytes(U8(dir.File("answer.txt")));
    saved.unencoded = tally.losses().unencodedCharacters;
    return saved;
}

}  // namespace streamed

// The sink takes what the save would write, at every thread count and cut,
// in parts, with the same losses counted.
TEST(ComposeAnswerInto, HandsTheSinkWhatTheSaveWouldWrite)
{
    const CodePageScope japanese(932);
    const EscProbeScope escUp([] { return false; });
    const jww::ParallelTuning saved = jww::SetTuning({1, 2, 0.6, 0.55});
    for (const bool utf8 : {true, false}) {
        const std::string selection = streamed::LargeSelection(utf8);
        const streamed::Streamed expected = streamed::Saved(selection);
        for (const unsigned threads : {1u, 2u}) {
            jww::SetThreadCount(threads);
            for (const double cut : {0.0, 0.55, 1.0}) {
                jww::SetTuning({1, 2, 0.6, cut});
                const streamed::Streamed got = streamed::Stream(selection);
                const std::string what = std::to_string(utf8) + " " + std::to_string(threads) +
                                         " " + std::to_string(cut);
                EXPECT_EQ(got.answer.outcome, jww::StreamOutcome::Written) << what;
                EXPECT_EQ(got.answer.lines, expected.answer.lines) << what;
                EXPECT_TRUE(got.bytes == expected.bytes) << what;
                EXPECT_EQ(got.unencoded, expected.unencoded) << what;
                EXPECT_GT(got.parts, 3u) << what;
            }
        }
    }
    jww::SetThreadCount(0);
    jww::SetTuning(saved);
}

std::atomic<int> escPolls{0};
std::atomic<std::size_t> streamedParts{0};

// Esc comes down after the output polled it a while, once parts of the
// answer went to the save: at the latest before the first polyline, which
// comes after the parts of both threads.
bool EscDownLate()
{
    return ++escPolls > 150 && streamedParts > 0;
}

// Esc while the answer streams into a save, on one thread or two: the save
// fails and the file is as it was, with no temporary file left.
TEST(ComposeAnswerInto, EscWhileItStreamsIntoASaveLeavesTheFileAsItWas)
{
    const CodePageScope japanese(932);
    const std::string selection = streamed::LargeSelection(false);
    for (const unsigned threads : {1u, 2u}) {
        jww::SetThreadCount(threads);
        TempDir dir;
        const std::u16string file = dir.File("JWC_TEMP.TXT");
        WriteBytes(U8(file), selection);
        TJGdata jg;
        jg.OpenTempText(selection);
        jg.S_Init();
        escPolls = 0;
        streamedParts = 0;
        const EscProbeScope late(EscDownLate);
        std::optional<jww::StreamedAnswer> answer;
        const platform::SaveResult result =
            platform::SaveFile(file, [&](const platform::ByteSink& put) {
                answer = jww::ComposeAnswerInto(jg, [&](std::string_view part) {
                    ++streamedParts;
                    return put(part);
                });
                return answer->outcome == jww::StreamOutcome::Written;
            });
        EXPECT_FALSE(result.saved) << threads;
        ASSERT_TRUE(answer) << threads;
        EXPECT_EQ(answer->outcome, jww::StreamOutcome::Aborted) << threads;
        EXPECT_TRUE(ReadBytes(U8(file)) == selection) << threads;
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                                std::filesystem::directory_iterator()),
                  1)
            << threads;
    }
    jww::SetThreadCount(0);
}

// Memory that runs out on either thread while the answer streams into a
// save: the failure comes out, and the file is as it was, with no temporary
// file left.
TEST(ComposeAnswerInto, MemoryThatRunsOutWhileItStreamsLeavesTheFileAsItWas)
{
    using testing_support::AllocatingThread;
    const CodePageScope japanese(932);
    const std::string selection = streamed::LargeSelection(false);
    jww::SetThreadCount(2);
    TempDir dir;
    const std::u16string file = dir.File("JWC_TEMP.TXT");
    WriteBytes(U8(file), selection);
    TJGdata jg;
    jg.OpenTempText(selection);
    for (const AllocatingThread thread : {AllocatingThread::This, AllocatingThread::Others}) {
        for (const int n : {1, 10, 100, 1000}) {
            jg.S_Init();
            bool threw = false;
            {
                const testing_support::FailAllocation failing(thread, n);
                try {
                    platform::SaveFile(file, [&jg](const platform::ByteSink& put) {
                        return jww::ComposeAnswerInto(jg, put).outcome ==
                               jww::StreamOutcome::Written;
                    });
                } catch (const std::bad_alloc&) {
                    threw = true;
                }
                ASSERT_TRUE(failing.fired()) << n;
            }
            EXPECT_TRUE(threw) << n;
            EXPECT_TRUE(ReadBytes(U8(file)) == selection) << n;
            EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                                    std::filesystem::directory_iterator()),
                      1)
                << n;
        }
    }
    jww::SetThreadCount(0);
}

}  // namespace
