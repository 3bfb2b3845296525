// The dialog's logic, from show to close, apart from any window system: the
// Win32 front end and the unit tests each supply the controls through
// TForm1View.
#pragma once

#include "app/conversion.h"
#include "exchange/jww_gaibu.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

// The window and the controls that the dialog reads and sets.
class TForm1View {
public:
    virtual ~TForm1View() = default;

    // Window position on the screen, outer edges.
    virtual int32_t Left() const = 0;
    virtual void SetLeft(int32_t left) = 0;
    virtual int32_t Top() const = 0;
    virtual void SetTop(int32_t top) = 0;

    // Selected marker kind, 0 to 6, or -1 when none is selected.
    virtual int32_t KindIndex() const = 0;
    virtual void SetKindIndex(int32_t index) = 0;

    virtual std::u16string ScaleText() const = 0;
    virtual void SetScaleText(std::u16string_view text) = 0;

    // "also convert the selected point markers"
    virtual bool RestyleChecked() const = 0;
    virtual void SetRestyleChecked(bool checked) = 0;

    // Sets the status line and repaints it before returning.
    virtual void ShowStatus(std::u16string_view text) = 0;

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
    // OK. Throws RealOverflow for a scale beyond the double range; the
    // dialog then stays open.
    void Button1Click();
    // Cancel.
    void Button2Click();
    // Runs on every close: after OK, Cancel, Esc or the window's close box.
    void FormClose();

    void OpenDatFile();
    void SaveDatFile();

private:
    MarkerChoice ChoiceFromControls() const;

    TForm1View& view_;
    std::u16string programPath_;
    std::u16string AppPath;  // folder of the program file, with the separator
    std::u16string DatFile;
    bool OKflag = false;
};
