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

    // A message box that the user dismisses before the work goes on.
    virtual void ShowWarning(std::u16string_view text) = 0;

    // Closes the window; the window runs FormClose once while it closes.
    virtual void Close() = 0;
};

// The status line while the exchange file could not be read at show.
inline constexpr std::u16string_view kStatusUnreadable =
    u"JWC_TEMP.TXT を読めません。ＯＫで読み直します";
// At OK, when the exchange file still cannot be read.
inline constexpr std::u16string_view kWarningUnreadable =
    u"JWC_TEMP.TXT を読めません。\nファイルを変更せずに終了します。";
// After OK, when the answer could not be saved: the system's words for the
// cause stand between the two.
inline constexpr std::u16string_view kWarningNotSaved =
    u"JWC_TEMP.TXT に変換結果を保存できませんでした。\n原因：";
inline constexpr std::u16string_view kWarningNotSavedEnd = u"\n図面は変更されません。";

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
    std::u16string ExchangeFile() const;
    // A fresh store filled from the exchange file; false when the file is
    // missing or cannot be read.
    bool LoadExchangeFile();
    // At OK: a selection that could not be read at show is read again; the
    // answer may only replace a selection that the store holds.
    bool SelectionReadyForAnswer();

    TForm1View& view_;
    std::u16string programPath_;
    std::u16string AppPath;  // folder of the program file, with the separator
    std::u16string DatFile;
    bool OKflag = false;
    // The exchange file was there at show but could not be read.
    bool unreadableAtShow_ = false;
};
