// The dialog's course from show to close, on a window in memory.
#include "app/tform1.h"

#include "app/messages.h"
#include "platform/fault_seam.h"
#include "support/tool_folder.h"
#include "support/unreadable_file.h"
#include "util/my_func.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <set>

namespace {

// Each test starts with an empty folder and a dialog that is built but not shown. Files that the
// dialog is to find must be written before Show(), because FormShow loads them.
class DialogTest : public ::testing::Test {
protected:
    void WriteSelection() { WriteBytes(folder.ExchangePath(), kSelection); }
    void Show() { dialog.form.FormShow(); }
    FakeFormView& view() { return dialog.view; }

    // Declared before `dialog`, whose initialiser takes the program path from it.
    ToolFolder folder;
    FakeDialog dialog{folder};
};

// ---------------------------------------------------------------------------
// Show

TEST_F(DialogTest, ShowPutsTheDefaultsAndLoadsTheSelection)
{
    WriteSelection();
    Show();

    // The folder holds no settings file yet, so these are the built-in values: position 50, 50,
    // kind index 2, scale "1", restyling on.
    EXPECT_EQ(view().settings, (DialogSettings{50, 50, {2, u"1", true}}));
    EXPECT_EQ(view().statuses, std::vector<std::string>{""});
    ASSERT_TRUE(dialog.form.JG);
    // Three lines of the selection begin with "pt", but only "pt 1 2" and "pt 3 4" count as
    // points. "pt 5 6 2 30 -1" has three more values and counts as a marker.
    EXPECT_EQ(
        (std::tuple{dialog.form.JG->EntPntN, dialog.form.JG->EntMarkN, dialog.form.JG->EntLineN}),
        (std::tuple{2, 1, 1}));
}

// ---------------------------------------------------------------------------
// OK

// A refused scale says why in the status line and selects the text, so
// that the user can type the scale again at once.
TEST_F(DialogTest, OkRefusesScalesThatAreNotAboveTheToleranceAndSaysWhy)
{
    WriteSelection();
    Show();
    int refusals = 0;
    // The comma is no decimal sign, in either width, and a blank inside the number spoils it.
    // "9.9e-11" is above zero and still refused, so the bound is a small tolerance and not zero
    // itself.
    for (const char* text : {"0", "", "-1", "abc", "1,5", "2 5", "9.9e-11", "－１", "１，５"}) {
        view().settings.marker.scaleText = U16(text);
        dialog.form.Button1Click();
        ++refusals;
        EXPECT_FALSE(view().closed) << '"' << text << '"';
        EXPECT_EQ(U8(view().settings.marker.scaleText), text);
        EXPECT_EQ(view().statuses.back(), U8(kStatusScaleRefused)) << '"' << text << '"';
        // One selection for each refused OK, so the running count also shows that no refusal
        // selects the text twice.
        EXPECT_EQ(view().scaleTextSelections, refusals) << '"' << text << '"';
    }
    EXPECT_TRUE(view().errors.empty());
    EXPECT_TRUE(view().questions.empty());
    // Cancel after the refusals must find the exchange file byte for byte as it was written.
    dialog.form.Button2Click();
    EXPECT_EQ(ReadBytes(folder.ExchangePath()), kSelection);
}

// What a paste brings reads as the number that it shows.
TEST_F(DialogTest, OkReadsFullWidthAndBlankSurroundedScales)
{
    // Full-width digits, a trailing blank and ideographic spaces all read as 2.5. Each text gets
    // its own folder and dialog, because an accepted OK closes the dialog and replaces the
    // selection.
    for (const char16_t* text : {u"２．５", u"2.5 ", u"\u30002.5\u3000"}) {
        ToolFolder other;
        FakeDialog d(other);
        WriteBytes(other.ExchangePath(), kSelection);
        d.form.FormShow();
        d.view.settings.marker.scaleText = text;
        d.form.Button1Click();
        EXPECT_TRUE(d.view.closed) << U8(text);
        EXPECT_EQ(d.view.settings.marker.scaleText, u"2.5");
        // Index 1, because the answer puts the segment "0 0 10 0" first. The last value is the
        // marker code, -(kind index + 1): the default index 2 gives -3.
        EXPECT_EQ(EntityLines(ReadBytes(other.ExchangePath()))[1], "pt 5 6 2.5 30 -3") << U8(text);
    }
}

// A number too large for a double gets an error box, not the status line of a refused scale.
// "-1e999" goes the same way, although "-1" is merely refused. The last text lies just above the
// largest double, about 1.7976931348623157e308, and so checks the edge of the range.
TEST_F(DialogTest, OkBeyondTheDoubleRangeSaysSoAndKeepsTheDialogOpen)
{
    for (const char* text : {"1e999", "-1e999", "1.7976931348623159e308"}) {
        ToolFolder other;
        FakeDialog d(other);
        WriteBytes(other.ExchangePath(), kSelection);
        d.form.FormShow();
        d.view.settings.marker.scaleText = U16(text);
        d.form.Button1Click();
        EXPECT_EQ(d.view.errors, std::vector<std::string>{"数値が大きすぎます。"}) << text;
        EXPECT_FALSE(d.view.closed) << text;
        EXPECT_EQ(U8(d.view.settings.marker.scaleText), text);
        // The user can still close it as usual; nothing was accepted.
        d.view.Close();
        EXPECT_EQ(ReadBytes(other.ExchangePath()), kSelection) << text;
    }
}

// The whole course of an accepted OK: the scale is normalised in the box, both conversions run,
// the answer replaces the selection, and closing saves the settings with the normalised scale.
TEST_F(DialogTest, OkNormalisesTheScaleConvertsAndSavesBothFiles)
{
    WriteSelection();
    Show();
    view().settings.marker.kindIndex = 6;
    view().settings.marker.scaleText = u" 2.50";

    dialog.form.Button1Click();

    ASSERT_TRUE(view().closed);
    EXPECT_EQ(view().settings.marker.scaleText, u"2.5");
    // The empty status comes from FormShow. The others name the phases in order: existing markers
    // changed, points turned into markers, file written.
    EXPECT_EQ(view().statuses,
              (std::vector<std::string>{"", "点マーカ変更中です", "点→点マーカ変更中です",
                                        "ファイル生成中です"}));
    const std::string answer = ReadBytes(folder.ExchangePath());
    ASSERT_TRUE(answer.starts_with("\xEF\xBB\xBFhd\r\n")) << answer;
    // The answer does not keep the order of the selection: the segment comes first, then the
    // marker that was there, then the converted points. The old marker keeps its 30 while the new
    // ones get 0, and kind index 6 gives code -7 to all three.
    EXPECT_EQ(EntityLines(answer),
              (std::vector<std::string>{"0 0 10 0", "pt 5 6 2.5 30 -7", "pt 1 2 2.5 0 -7",
                                        "pt 3 4 2.5 0 -7"}));
    EXPECT_FALSE(dialog.form.JG);
    EXPECT_EQ(ReadBytes(folder.SettingsPath()), SettingsBytes("50", "50", "6", "2.5", "1"));
}

// With restyling off the first phase is skipped along with its status, and the old marker keeps
// its scale 2 and code -1. Points are converted all the same, and "1e3" is written out as 1000.
TEST_F(DialogTest, OkWithoutRestyleLeavesTheSelectionsMarkers)
{
    WriteSelection();
    Show();
    view().settings.marker.restyle = false;
    view().settings.marker.scaleText = u"1e3";

    dialog.form.Button1Click();

    EXPECT_EQ(view().statuses,
              (std::vector<std::string>{"", "点→点マーカ変更中です", "ファイル生成中です"}));
    EXPECT_EQ(EntityLines(ReadBytes(folder.ExchangePath())),
              (std::vector<std::string>{"0 0 10 0", "pt 5 6 2 30 -1", "pt 1 2 1000 0 -3",
                                        "pt 3 4 1000 0 -3"}));
}

// A missing file is treated differently from one that cannot be read: no status or warning tells
// of it, and OK writes an answer that starts with "hd" and holds no entities.
TEST_F(DialogTest, OkWithoutAnExchangeFileCreatesOne)
{
    Show();
    EXPECT_EQ(view().statuses, std::vector<std::string>{""});
    dialog.form.Button1Click();
    const std::vector<std::string> lines = AnswerLines(ReadBytes(folder.ExchangePath()));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "hd");
    EXPECT_TRUE(EntityLines(ReadBytes(folder.ExchangePath())).empty());
    EXPECT_TRUE(view().warnings.empty());
}

// Every name in the folder, so that a test can prove that a save left no extra file behind.
std::set<std::string> FileNames(const std::string& dir)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        names.insert(entry.path().filename().string());
    return names;
}

// An answer that cannot be saved, whichever step fails: the user reads why,
// the selection stays as the host wrote it, which the host takes as no
// change, and the dialog ends as Cancel would, settings saved.
TEST_F(DialogTest, AnAnswerThatCannotBeSavedIsSaidAndLeavesTheSelection)
{
    using platform::FileOperation;
    for (const FileOperation operation : {FileOperation::Create, FileOperation::Write,
                                          FileOperation::Flush, FileOperation::Rename}) {
        const int label = static_cast<int>(operation);
        ToolFolder other;
        WriteBytes(other.ExchangePath(), kSelection);
        FakeDialog d{other};
        d.form.FormShow();
        {
            // The fault lives only for this OK and strikes the first operation of its kind.
            // fired() shows that the save really came to that step; without it the checks below
            // could pass for another reason.
            const platform::FailNth fault(operation, 1);
            d.form.Button1Click();
            EXPECT_TRUE(fault.fired()) << label;
        }
        EXPECT_TRUE(d.view.closed) << label;
        ASSERT_EQ(d.view.errors.size(), 1u) << label;
        const std::string& message = d.view.errors[0];
        const std::string start = U8(kWarningNotSaved), end = U8(kWarningNotSavedEnd);
        EXPECT_TRUE(message.starts_with(start) && message.ends_with(end)) << message;
        // The fixed start and end alone would satisfy the check above, so the message must also be
        // longer than both together: the cause stands between them.
        EXPECT_GT(message.size(), start.size() + end.size()) << "no cause: " << message;
        EXPECT_EQ(ReadBytes(other.ExchangePath()), kSelection) << label;
        EXPECT_EQ(ReadBytes(other.SettingsPath()), SettingsBytes("50", "50", "2", "1", "1"));
        // A half-written temporary file would show up here as a third name.
        EXPECT_EQ(FileNames(other.dir().path()),
                  (std::set<std::string>{"JWC_TEMP.TXT", "k318.dat"}));
    }
}

// ---------------------------------------------------------------------------
// A selection that is there but cannot be read when the dialog opens

TEST_F(DialogTest, AnUnreadableSelectionIsReadAgainAtOkAndNeverAnsweredEmpty)
{
    // The dialog opens even though the selection cannot be read, and OK tries again. If the file
    // is still held, OK warns and closes without writing; if it has been released, the conversion
    // runs as usual with the default scale 1 and code -3.
    const std::string unreadable = "JWC_TEMP.TXT を読めません。ＯＫで読み直します。";
    const struct {
        const char* what;
        bool readableAtOk;
        std::vector<std::string> statuses, warnings;
        std::vector<std::string> entities;  // empty: the file must be untouched
    } cases[] = {
        {"still held at OK",
         false,
         {"", unreadable},
         {"JWC_TEMP.TXT を読めません。\nファイルを変更せずに終了します。"},
         {}},
        {"released before OK",
         true,
         {"", unreadable, "点マーカ変更中です", "点→点マーカ変更中です", "ファイル生成中です"},
         {},
         {"0 0 10 0", "pt 5 6 1 30 -3", "pt 1 2 1 0 -3", "pt 3 4 1 0 -3"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ToolFolder other;
        FakeDialog d(other);
        WriteBytes(other.ExchangePath(), kSelection);
        // Optional, so that the hold can end at a chosen moment: before OK in one case, after it
        // in the other.
        std::optional<UnreadableFile> held(std::in_place, other.ExchangePath());
        d.form.FormShow();
        EXPECT_EQ(d.view.statuses, (std::vector<std::string>{"", unreadable}));
        if (c.readableAtOk) held.reset();

        d.form.Button1Click();
        // The file must be readable again before its bytes are compared below. If it was released
        // before OK, this does nothing.
        held.reset();

        EXPECT_EQ(d.view.statuses, c.statuses);
        EXPECT_EQ(d.view.warnings, c.warnings);
        if (c.entities.empty())
            EXPECT_EQ(ReadBytes(other.ExchangePath()), kSelection);
        else
            EXPECT_EQ(EntityLines(ReadBytes(other.ExchangePath())), c.entities);
        EXPECT_EQ(FileNames(other.dir().path()),
                  (std::set<std::string>{"JWC_TEMP.TXT", "k318.dat"}));
        EXPECT_EQ(ReadBytes(other.SettingsPath()), SettingsBytes("50", "50", "2", "1", "1"));
    }
}

// ---------------------------------------------------------------------------
// What the answer cannot carry

// Two block insertions and a line of no length, among a point, a line and a
// polyline that come back.
constexpr std::string_view kLossySelection =
    "\xEF\xBB\xBF"
    "BL 5 5 part\r\npt 1 2\r\n3 3 3 3\r\n0 0 10 0\r\nBL 6 6 part\r\n"
    "pl\r\n0 0 1 0\r\n1 0 1 1\r\n#\r\n";

// The fake window answers No unless told otherwise, so this test looks at the question alone.
TEST_F(DialogTest, OkAsksBeforeLosingWhatTheAnswerCannotCarry)
{
    WriteBytes(folder.ExchangePath(), kLossySelection);
    Show();
    view().settings.marker.scaleText = u" 3";

    dialog.form.Button1Click();

    ASSERT_EQ(view().questions.size(), 1u);
    // Two blocks for the two "BL" lines, and one line without length for "3 3 3 3", whose ends
    // coincide. The polyline is not listed, because the answer can carry it.
    EXPECT_EQ(view().questions[0],
              "次の図形は結果に含められないため、変換すると図面から消えます。\n"
              "\n"
              "　ブロック 2 個\n"
              "　長さのない線 1 個\n"
              "\n"
              "変換を続けますか？");
}

// The question comes before anything is changed, so No leaves the file, the box and the dialog as
// they were.
TEST_F(DialogTest, NoToTheQuestionReturnsToTheDialogWithNothingWritten)
{
    WriteBytes(folder.ExchangePath(), kLossySelection);
    Show();
    view().settings.marker.scaleText = u" 3";
    view().answerYes = false;

    dialog.form.Button1Click();

    EXPECT_FALSE(view().closed);
    // Still " 3" with its blank: the normalised text goes into the box only when the conversion
    // goes ahead.
    EXPECT_EQ(view().settings.marker.scaleText, u" 3");
    // Emptied at show and again on No; no phase of a conversion.
    EXPECT_EQ(view().statuses, (std::vector<std::string>{"", ""}));
    EXPECT_EQ(ReadBytes(folder.ExchangePath()), kLossySelection);
    // The user may change the choices and ask again, or cancel.
    dialog.form.Button1Click();
    // The No is not remembered; each OK asks afresh.
    EXPECT_EQ(view().questions.size(), 2u);
    dialog.form.Button2Click();
    EXPECT_EQ(ReadBytes(folder.ExchangePath()), kLossySelection);
}

// The status line speaks of the last OK: a refusal of an earlier scale no
// longer holds once the scale has been accepted and the user answered No.
TEST_F(DialogTest, NoAfterARefusedScaleLeavesNoStaleRefusalInTheStatusLine)
{
    WriteBytes(folder.ExchangePath(), kLossySelection);
    Show();
    view().answerYes = false;
    view().settings.marker.scaleText = u"abc";
    dialog.form.Button1Click();
    ASSERT_EQ(view().statuses.back(), U8(kStatusScaleRefused));

    view().settings.marker.scaleText = u"3";
    dialog.form.Button1Click();

    // One question after two clicks: the refused scale stopped the first OK before it looked for
    // losses.
    EXPECT_EQ(view().questions.size(), 1u);
    EXPECT_FALSE(view().closed);
    EXPECT_EQ(view().statuses.back(), "");
}

TEST_F(DialogTest, YesToTheQuestionConvertsWithThePolylinesAsBlocks)
{
    WriteBytes(folder.ExchangePath(), kLossySelection);
    Show();
    view().answerYes = true;

    dialog.form.Button1Click();

    ASSERT_TRUE(view().closed);
    const std::vector<std::string> lines = AnswerLines(ReadBytes(folder.ExchangePath()));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "hd");
    const auto polyline = std::find(lines.begin(), lines.end(), "pl");
    ASSERT_NE(polyline, lines.end());
    // The segments must stay between their "pl" and "#" lines, or they would come back as two
    // loose lines.
    EXPECT_EQ(std::vector<std::string>(polyline, polyline + 4),
              (std::vector<std::string>{"pl", "0 0 1 0", "1 0 1 1", "#"}));
    // EntityLines also picks up the two segments inside the polyline, since they begin with a
    // digit. The block insertions and "3 3 3 3" are gone, and the point has become a marker with
    // the default scale and kind.
    EXPECT_EQ(EntityLines(ReadBytes(folder.ExchangePath())),
              (std::vector<std::string>{"0 0 10 0", "pt 1 2 1 0 -3", "0 0 1 0", "1 0 1 1"}));
}

// Points, markers and lines with a length all come back, so there is nothing to ask. A question
// would also keep the dialog open here, as the fake window answers No.
TEST_F(DialogTest, ASelectionThatTheAnswerCarriesWholeIsNeverAsked)
{
    WriteSelection();
    Show();
    dialog.form.Button1Click();
    EXPECT_TRUE(view().closed);
    EXPECT_TRUE(view().questions.empty());
}

TEST_F(DialogTest, CancelOnAnUnreadableSelectionLeavesItQuietly)
{
    WriteSelection();
    {
        // The inner scope ends the hold before the bytes are read back. Cancel gives no warning,
        // unlike OK on a file that is still held.
        const UnreadableFile held(folder.ExchangePath());
        Show();
        dialog.form.Button2Click();
    }
    EXPECT_TRUE(view().warnings.empty());
    EXPECT_EQ(ReadBytes(folder.ExchangePath()), kSelection);
}

TEST_F(DialogTest, NoKindSelectedGivesMarkerCodeZero)
{
    // The saved index -5 is out of range and is shown as -1, no kind selected. The rule -(index +
    // 1) then gives code 0, seen on the last point, which is converted although restyling is off.
    WriteBytes(folder.SettingsPath(), SettingsBytes("50", "50", "-5", "1", "0"));
    WriteSelection();
    Show();
    ASSERT_EQ(view().settings.marker.kindIndex, -1);
    dialog.form.Button1Click();
    EXPECT_EQ(EntityLines(ReadBytes(folder.ExchangePath())).back(), "pt 3 4 1 0 0");
}

// ---------------------------------------------------------------------------
// Cancel and the other ways of closing

TEST_F(DialogTest, CancelAndTheCloseBoxLeaveTheExchangeFileAndSaveTheSettings)
{
    // The button goes through the form and the close box through the window, but both end in
    // FormClose and must leave the same files.
    for (const bool byCloseBox : {false, true}) {
        ToolFolder other;
        FakeDialog d(other);
        WriteBytes(other.ExchangePath(), kSelection);
        d.form.FormShow();
        d.view.settings.left = -20;
        d.view.settings.top = 300;
        d.view.settings.marker.kindIndex = 4;
        d.view.settings.marker.scaleText = u"abc";
        d.view.settings.marker.restyle = false;

        if (byCloseBox)
            d.view.Close();
        else
            d.form.Button2Click();

        EXPECT_TRUE(d.view.closed);
        EXPECT_FALSE(d.form.JG);
        EXPECT_EQ(ReadBytes(other.ExchangePath()), kSelection) << "close box " << byCloseBox;
        // The settings are saved as they stand, with a position left of the screen's origin and
        // even a scale that OK would refuse: only OK checks the text.
        EXPECT_EQ(ReadBytes(other.SettingsPath()), SettingsBytes("-20", "300", "4", "abc", "0"));
        // Just the empty status from FormShow, so no phase of a conversion has run.
        EXPECT_EQ(d.view.statuses, std::vector<std::string>{""});
    }
}

// By the time of Cancel the scale is valid again, yet the earlier OK must not take effect late.
// The selection stays, while the settings keep the scale typed last.
TEST_F(DialogTest, CancelAfterARefusedOkDoesNotConvert)
{
    WriteSelection();
    Show();
    view().settings.marker.scaleText = u"0";
    dialog.form.Button1Click();
    view().settings.marker.scaleText = u"2";
    dialog.form.Button2Click();
    EXPECT_EQ(ReadBytes(folder.ExchangePath()), kSelection);
    EXPECT_EQ(ReadBytes(folder.SettingsPath()), SettingsBytes("50", "50", "2", "2", "1"));
}

}  // namespace
