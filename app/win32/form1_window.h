// The dialog's window: a plain Win32 window with the nine controls, laid out
// in pixels for 96 dpi, that lends its controls to TForm1.
#pragma once

#include "app/tform1.h"

#include <windows.h>

#include <string>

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

    int32_t Left() const override;
    void SetLeft(int32_t left) override;
    int32_t Top() const override;
    void SetTop(int32_t top) override;
    int32_t KindIndex() const override;
    void SetKindIndex(int32_t index) override;
    std::u16string ScaleText() const override;
    void SetScaleText(std::u16string_view text) override;
    bool RestyleChecked() const override;
    void SetRestyleChecked(bool checked) override;
    void ShowStatus(std::u16string_view text) override;
    void ShowWarning(std::u16string_view text) override;
    void Close() override;

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void OnCreate();
    void OnCommand(int id);
    void OnOk();
    void OnClose();
    void OnActivate(WPARAM wParam);
    LRESULT OnControlColor(HDC dc);
    HWND AddControl(HWND parent, const wchar_t* windowClass, const wchar_t* text, DWORD style,
                    int left, int top, int width, int height, int id = 0, DWORD exStyle = 0);
    void WidenToText(HWND label);
    POINT Position() const;
    void MoveTo(POINT position);

    HINSTANCE instance_;
    HWND window_ = nullptr;
    HFONT font_ = nullptr;
    HBRUSH background_ = nullptr;
    HWND radios_[7] = {};
    HWND edit1_ = nullptr;
    HWND checkBox1_ = nullptr;
    HWND labelM_ = nullptr;
    HWND focus_ = nullptr;  // the control to give the focus back to
    bool closing_ = false;
    TForm1 form_;
};
