// The dialog's logic, from show to close, apart from any window system: the
// Win32 front end and the unit tests each supply the controls through
// TForm1View.
#pragma once

#include "app/conversion.h"
#include "app/settings.h"
#include "exchange/jww_gaibu.h"

#include <memory>
#include <string>
#include <string_view>

// The window and the controls that the dialog reads and sets.
class TForm1View {
public:
    virtual ~TForm1View() = default;

    // Where the window stands and what its controls hold.
    virtual DialogSettings Settings() const = 0;
    // Moves the window and sets the controls.
    virtual void ShowSettings(const DialogSettings& settings) = 0;

    // Sets the status line and repaints it before returning.
    virtual void ShowStatus(std::u16string_view text) = 0;

    // Gives the scale box the focus with its whole text selected, so that
    // what the user types next replaces it.
    virtual void SelectScaleText() = 0;

    // Message boxes that the user dismisses before the work goes on.
    virtual void ShowWarning(std::u16string_view text) = 0;
    virtual void ShowError(std::u16string_view text) = 0;
    // A question with the answers Yes and No, No by default; true for Yes.
    virtual bool Confirm(std::u16string_view question) = 0;

    // Closes the window; the window runs FormClose once while it closes.
    virtual void Close() = 0;
};

class TForm1 {
public:
    // `programPath`: full path of the program file, beside which the exchange
    // file and the settings file lie.
    TForm1(TForm1View& view, std::u16string programPath);

    // The store of the exchange file, from show to close.
    std::unique_ptr<TJGdata> JG;

    void FormShow();
    // OK. A scale that is refused keeps the dialog open and says why in the
    // status line, one beyond the range of a double in a message box. A
    // selection that holds entities the answer cannot carry is converted
    // only when the user says so.
    void Button1Click();
    // Cancel.
    void Button2Click();
    // Runs on every close: after OK, Cancel, Esc or the window's close box.
    void FormClose();

    // The settings file applied to the window, or the defaults.
    void OpenDatFile();
    // The window's state saved to the settings file.
    void SaveDatFile();

private:
    MarkerChoice ChoiceFromControls() const;
    std::u16string ExchangeFile() const;
    // A fresh store filled from the exchange file; false when the file is
    // missing or cannot be read.
    bool LoadExchangeFile();
    // At OK: a selection that could not be read at show is read again, so
    // that the question and the answer see it.
    void ReadAgainIfUnreadable();
    // Whether the user lets go what the answer cannot carry; true when it
    // carries everything.
    bool LossesAccepted();
    // The answer may only replace a selection that the store holds.
    bool SelectionReadyForAnswer();

    TForm1View& view_;
    std::u16string programPath_;
    std::u16string AppPath;  // folder of the program file, with the separator
    std::u16string DatFile;
    bool OKflag = false;
    // The exchange file was there at show but could not be read.
    bool unreadableAtShow_ = false;
};
