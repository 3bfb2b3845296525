// Shared by the tool's tests: a program folder with its exchange and settings
// files, and a stand-in for the dialog's window.
#pragma once

#include "app/tform1.h"
#include "support/temp_dir.h"
#include "support/text.h"

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

// A selection as the host writes it: a point, a line, a marker and another
// point, in UTF-8 with the mark.
inline constexpr std::string_view kSelection =
    "\xEF\xBB\xBF"
    "lg0\r\nly0\r\nlc1\r\nlt1\r\nlw0\r\npn1\r\n"
    "pt 1 2\r\n"
    "0 0 10 0\r\n"
    "pt 5 6 2 30 -1\r\n"
    "pt 3 4\r\n";

// A fresh folder that holds the program file's name, as the host sees it.
class ToolFolder {
public:
    std::u16string ProgramPath() const { return dir_.File("k318.exe"); }
    std::u16string ExchangeFile() const { return dir_.File("JWC_TEMP.TXT"); }
    std::string ExchangePath() const { return dir_.path() + "/JWC_TEMP.TXT"; }
    std::string SettingsPath() const { return dir_.path() + "/k318.dat"; }
    const TempDir& dir() const { return dir_; }

private:
    TempDir dir_;
};

// The five settings lines as the tool writes them.
std::string SettingsBytes(std::string_view left, std::string_view top, std::string_view kind,
                          std::string_view scale, std::string_view restyle);

// The lines of a saved UTF-8 answer, without the byte-order mark.
std::vector<std::string> AnswerLines(const std::string& bytes);

// For the failure messages of the tests.
void PrintTo(const DialogSettings& settings, std::ostream* out);

// The entity lines of an answer: points, point markers and line segments.
std::vector<std::string> EntityLines(const std::string& bytes);

// The window and its controls in memory. Close() runs FormClose as the
// window does while it closes.
class FakeFormView : public TForm1View {
public:
    DialogSettings settings;             // where the window stands, what the controls hold
    std::vector<std::string> statuses;   // every status shown, in order
    std::vector<std::string> warnings;   // every warning box, in order
    std::vector<std::string> errors;     // every error box, in order
    std::vector<std::string> questions;  // every question, in order
    bool answerYes = false;              // the answer to each question
    int scaleTextSelections = 0;         // how often the scale box's text was selected
    bool closed = false;
    TForm1* form = nullptr;

    DialogSettings Settings() const override { return settings; }
    void ShowSettings(const DialogSettings& shown) override { settings = shown; }
    void ShowStatus(std::u16string_view text) override { statuses.push_back(U8(text)); }
    void ShowWarning(std::u16string_view text) override { warnings.push_back(U8(text)); }
    void ShowError(std::u16string_view text) override { errors.push_back(U8(text)); }
    bool Confirm(std::u16string_view question) override
    {
        questions.push_back(U8(question));
        return answerYes;
    }
    void SelectScaleText() override { ++scaleTextSelections; }
    void Close() override;
};

// A dialog on a fake window, for the program in `folder`.
struct FakeDialog {
    explicit FakeDialog(const ToolFolder& folder) : form(view, folder.ProgramPath())
    {
        view.form = &form;
    }
    FakeFormView view;
    TForm1 form;
};
