// The calls around a tool's own work: where the exchange file is, the code
// page and the Esc abort as a tool sets them, and the whole answer in one
// call that says what the answer could not carry.
#include "exchange/tool.h"

#include "platform/code_page.h"
#include "platform/file_system.h"
#include "platform/key_state.h"
#include "platform/text_file.h"
#include "support/scoped_state.h"
#include "support/temp_dir.h"
#include "support/text.h"

#include <gtest/gtest.h>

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

}  // namespace
