// The settings file: what each line does when read, and how it is written.
#include "app/tform1.h"

#include "platform/code_page.h"
#include "platform/fault_seam.h"
#include "support/scoped_state.h"
#include "support/tool_folder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// An empty file gives these values too. A file that ends early keeps them for the settings it does
// not reach: "1", "2", "9" sets three and leaves scale text "1" and restyling on.
const DialogSettings kDefaults{50, 50, {2, u"1", true}};

// `text` with its byte-order mark, in either byte order.
std::string Utf16Bytes(std::u16string_view text, bool bigEndian)
{
    std::string bytes;
    // The mark is joined to the text first, so it is split into bytes in the same order as the
    // rest: FF FE for little-endian, FE FF for big-endian.
    for (const char16_t c : u"\uFEFF" + std::u16string(text)) {
        const char high = static_cast<char>(c >> 8), low = static_cast<char>(c & 0xFF);
        bytes += bigEndian ? std::string{high, low} : std::string{low, high};
    }
    return bytes;
}

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Garbage in the controls shows which settings the file did not set.
        view().settings = DialogSettings{99, 99, {99, u"garbage", false}};
    }
    // Returns a copy, so a test can change the view afterwards without touching what it has
    // already compared.
    DialogSettings Open()
    {
        dialog.form.FormShow();
        return view().settings;
    }
    FakeFormView& view() { return dialog.view; }

    // Must stand before the dialog, which is built from it. Members are destroyed in reverse, so
    // the folder also outlives the dialog.
    ToolFolder folder;
    FakeDialog dialog{folder};
};

// ---------------------------------------------------------------------------
// Reading

TEST_F(SettingsTest, WithoutAFileTheDefaultsStay)
{
    EXPECT_EQ(Open(), kDefaults);
}

TEST_F(SettingsTest, AFolderOfThatNameIsNoSettingsFile)
{
    std::filesystem::create_directory(folder.SettingsPath());
    EXPECT_EQ(Open(), kDefaults);
    // Closing through this button saves, so the folder must survive an attempted write as well as
    // the read.
    dialog.form.Button2Click();
    EXPECT_TRUE(std::filesystem::is_directory(folder.SettingsPath()));
}

TEST_F(SettingsTest, EachLineSetsOneSetting)
{
    // Lines count by position, so a blank line still uses up its place. A position or kind that is
    // no number becomes 0, not the default. The kind is then held within -1 to 6: 9 gives 6 and -5
    // gives -1. A leading $ marks hexadecimal. The scale text keeps its spaces. The same three
    // bytes on the fifth line turn restyling on behind the UTF-8 mark and off without it.
    const struct {
        const char* file;
        DialogSettings expected;
    } cases[] = {
        {"\xEF\xBB\xBF"
         "100\r\n200\r\n",
         {100, 200, {2, u"1", true}}},
        {"1\r\n2\r\n9\r\n", {1, 2, {6, u"1", true}}},
        {"1\r\n2\r\n-5\r\n", {1, 2, {-1, u"1", true}}},
        {"1\r\n2\r\nabc\r\n", {1, 2, {0, u"1", true}}},
        {"x\r\n\r\n3\r\n\r\n1\r\n", {0, 0, {3, u"", true}}},
        {"1\r\n2\r\n3\r\n 2.50 \r\n", {1, 2, {3, u" 2.50 ", true}}},
        {"1\n2\n3\nabc\nfalse\n", {1, 2, {3, u"abc", false}}},
        {"1\r2\r3\r4\rtrue", {1, 2, {3, u"4", true}}},
        {"1\r\n2\r\n3\r\n4\r\nON\r\n", {1, 2, {3, u"4", true}}},
        {"1\r\n2\r\n3\r\n4\r\n\xEF\xBC\x91\r\n", {1, 2, {3, u"4", false}}},  // no mark: ANSI
        {"\xEF\xBB\xBF"
         "1\r\n2\r\n3\r\n4\r\n\xEF\xBC\x91\r\n",
         {1, 2, {3, u"4", true}}},
        {"1\r\n2\r\n3\r\n4\r\nno\r\n", {1, 2, {3, u"4", false}}},
        {"1\r\n2\r\n3\r\n4\r\n\r\n", {1, 2, {3, u"4", false}}},
        {"-2147483648\r\n$7FFFFFFF\r\n2147483647\r\n", {INT32_MIN, INT32_MAX, {6, u"1", true}}},
        {"1\r\n2\r\n3\r\n4\r\n1\r\nextra\r\n7\r\n", {1, 2, {3, u"4", true}}},
        {"", kDefaults},
    };
    for (const auto& c : cases) {
        // A new folder and dialog for each case, so no file or control value carries over from the
        // case before.
        ToolFolder other;
        FakeDialog d(other);
        WriteBytes(other.SettingsPath(), c.file);
        d.form.FormShow();
        EXPECT_EQ(d.view.settings, c.expected) << '"' << c.file << '"';
    }
}

TEST_F(SettingsTest, ReadsUtf16AndTheAnsiCodePage)
{
    const struct {
        const char* name;
        std::string file;
    } cases[] = {
        {"UTF-16 LE", Utf16Bytes(u"7\r\n8\r\n4\r\n倍\r\n", false)},
        {"UTF-16 BE", Utf16Bytes(u"7\r\n8\r\n4\r\n倍\r\n", true)},
        {"code page 932", "7\r\n8\r\n4\r\n\x94\x7B\r\n"},
    };
    // In force for all three cases: the two UTF-16 files must read the same although the ANSI code
    // page is 932, and only the third depends on it.
    const CodePageScope japanese(932);
    for (const auto& c : cases) {
        ToolFolder other;
        FakeDialog d(other);
        WriteBytes(other.SettingsPath(), c.file);
        d.form.FormShow();
        EXPECT_EQ(d.view.settings, (DialogSettings{7, 8, {4, u"倍", true}})) << c.name;
    }
}

// ---------------------------------------------------------------------------
// Writing

TEST_F(SettingsTest, SavesFiveLinesInUtf8WithTheMarkOnEveryClose)
{
    // The two lines past the fifth must be gone after the save, which writes the settings alone
    // and carries nothing else over.
    WriteBytes(folder.SettingsPath(), "1\r\n2\r\n3\r\n4\r\n1\r\nextra\r\n7\r\n");
    Open();
    view().settings.left = -32;
    view().settings.marker.kindIndex = -1;
    view().settings.marker.scaleText = u"倍率 x";
    view().settings.marker.restyle = false;
    dialog.form.Button2Click();
    EXPECT_EQ(ReadBytes(folder.SettingsPath()), SettingsBytes("-32", "2", "-1", "倍率 x", "0"));

    // A second dialog on the same folder reads the saved bytes back, which shows that the writer
    // and the reader agree, also on text outside ASCII.
    FakeDialog next(folder);
    next.form.FormShow();
    EXPECT_EQ(next.view.settings, (DialogSettings{-32, 2, {-1, u"倍率 x", false}}));
}

TEST_F(SettingsTest, DefaultsAreSavedAsTheFiveDefaultLines)
{
    Open();
    // Closed without a button: the save hangs on the closing itself, and it happens although no
    // setting was changed.
    view().Close();
    EXPECT_EQ(ReadBytes(folder.SettingsPath()), SettingsBytes("50", "50", "2", "1", "1"));
}

TEST_F(SettingsTest, AFailedSaveEndsQuietlyAndLeavesTheAnswerAlone)
{
    // The program's folder cannot hold the settings file: its name is taken
    // by a folder, which no save replaces.
    std::filesystem::create_directory(folder.SettingsPath());
    Open();
    // This button writes the answer before the settings are saved or in spite of their failure;
    // "hd" as the first line shows that the answer arrived.
    dialog.form.Button1Click();
    EXPECT_TRUE(view().closed);
    EXPECT_TRUE(std::filesystem::is_directory(folder.SettingsPath()));
    EXPECT_EQ(AnswerLines(ReadBytes(folder.ExchangePath())).at(0), "hd");
}

TEST_F(SettingsTest, AFailedSaveKeepsTheLastRunsSettings)
{
    using platform::FileOperation;
    // One round for each step of a save, so that a failure at an early or a late step is covered
    // alike.
    for (const FileOperation operation : {FileOperation::Create, FileOperation::Write,
                                          FileOperation::Flush, FileOperation::Rename}) {
        SCOPED_TRACE(static_cast<int>(operation));
        const std::string before = SettingsBytes("120", "80", "4", "2.5", "0");
        WriteBytes(folder.SettingsPath(), before);
        FakeDialog run(folder);
        run.form.FormShow();
        // Set up only after FormShow, so that reading the settings cannot use up the one failure.
        const platform::FailNth failure(operation, 1);
        run.view.Close();
        // Without this check the test would also pass if the save never reached the step that is
        // meant to fail.
        EXPECT_TRUE(failure.fired());
        EXPECT_EQ(ReadBytes(folder.SettingsPath()), before);
    }
}

}  // namespace
