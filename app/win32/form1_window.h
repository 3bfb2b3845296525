// The dialog's window: a plain Win32 window with the nine controls, laid out
// in pixels for 96 dpi and scaled to the dpi of the monitor that it stands
// on, that lends its controls to TForm1.
#pragma once

#include "app/tform1.h"

#include <windows.h>

#include "app/messages.h"

#include <array>
#include <string>
#include <vector>

class Form1Window final : public TForm1View {
public:
    explicit Form1Window(HINSTANCE instance);
    ~Form1Window() override;
    Form1Window(const Form1Window&) = delete;
    Form1Window& operator=(const Form1Window&) = delete;

    // Builds the window and its controls, hidden; false when that fails.
    bool Create();
    // Runs FormShow, shows the window and runs the message loop until the
    // window has closed.
    int Run(int showCommand);

    DialogSettings Settings() const override;
    void ShowSettings(const DialogSettings& settings) override;
    void ShowStatus(std::u16string_view text) override;
    void SelectScaleText() override;
    void ShowWarning(std::u16string_view text) override;
    void ShowError(std::u16string_view text) override;
    bool Confirm(std::u16string_view question) override;
    void Close() override;

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void OnCreate();
    void OnCommand(int id);
    void OnClose();
    void OnActivate(WPARAM wParam);
    void OnDpiChanged(UINT dpi, const RECT& suggested);
    void ApplyDpi(UINT dpi);
    int Scaled(int length) const;
    LRESULT OnControlColor(HDC dc);
    HWND AddControl(HWND parent, const wchar_t* windowClass, std::u16string_view text, DWORD style,
                    int left, int top, int width, int height, int id = 0, DWORD exStyle = 0);
    void WidenToText(HWND label);
    int32_t KindIndex() const;
    void SetKindIndex(int32_t index);
    POINT Position() const;
    void MoveTo(POINT position);

    HINSTANCE instance_;
    HWND window_ = nullptr;
    HFONT font_ = nullptr;
    HBRUSH background_ = nullptr;
    std::array<HWND, kKindItems.size()> radios_ = {};
    HWND edit1_ = nullptr;
    HWND checkBox1_ = nullptr;
    HWND labelM_ = nullptr;
    HWND label2_ = nullptr;
    // Each control with its place in the 96-dpi layout, within its parent.
    struct Placed {
        HWND control;
        RECT layout;
    };
    std::vector<Placed> placed_;
    UINT dpi_ = 96;
    HWND focus_ = nullptr;  // the control to give the focus back to
    bool closing_ = false;
    TForm1 form_;
};
