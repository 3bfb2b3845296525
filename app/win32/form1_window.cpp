#include "form1_window.h"

#include "app/window_placement.h"
#include "platform/file_system.h"
#include "resource.h"
#include "util/my_func.h"

#include <commctrl.h>
#include <imm.h>

#include <algorithm>
#include <array>

namespace {

// Window classes and look
constexpr wchar_t kFormClass[] = L"K318Form1";
constexpr wchar_t kPanelClass[] = L"K318Panel";
constexpr COLORREF kMoneyGreen = RGB(192, 220, 192);
constexpr int kClientWidth = 326;
constexpr int kClientHeight = 177;
constexpr DWORD kFormStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
constexpr DWORD kFormExStyle = WS_EX_APPWINDOW | WS_EX_CONTROLPARENT;
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;

constexpr int kFirstRadioId = 100;
// The seven items stand in one row inside the group box, one column each.
constexpr int kRadioLeft = 16, kRadioTop = 28, kRadioColumn = 43, kRadioWidth = 40,
              kRadioHeight = 20;

// Windows' wide characters are UTF-16 code units, as the portable code's are.
std::wstring Wide(std::u16string_view text)
{
    return std::wstring(text.begin(), text.end());
}

std::u16string WindowText(HWND window)
{
    std::u16string text(static_cast<std::size_t>(GetWindowTextLengthW(window)), u'\0');
    if (!text.empty()) {
        const int copied = GetWindowTextW(window, reinterpret_cast<wchar_t*>(text.data()),
                                          static_cast<int>(text.size() + 1));
        text.resize(static_cast<std::size_t>(copied));
    }
    return text;
}

// The layout is given for 96 dpi and scaled to the window's dpi.
constexpr UINT kLayoutDpi = 96;
constexpr int kFontHeight = 13;

// The system's dpi functions of Windows 10 and later, looked up at run
// time so that the program still starts on Windows 7 and 8.
template <class Function>
Function* User32Function(const char* name)
{
    return reinterpret_cast<Function*>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), name)));
}

// The dpi of the monitor that the window stands on; the system's dpi where
// the system cannot tell one monitor's from another's.
UINT DpiOf(HWND window)
{
    static const auto getDpiForWindow = User32Function<UINT WINAPI(HWND)>("GetDpiForWindow");
    if (getDpiForWindow) return getDpiForWindow(window);
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi > 0 ? static_cast<UINT>(dpi) : kLayoutDpi;
}

// The outer size of a window whose client area is `client` at `dpi`.
SIZE OuterSize(SIZE client, UINT dpi)
{
    static const auto adjustForDpi =
        User32Function<BOOL WINAPI(RECT*, DWORD, BOOL, DWORD, UINT)>("AdjustWindowRectExForDpi");
    RECT outer{0, 0, client.cx, client.cy};
    if (!adjustForDpi || !adjustForDpi(&outer, kFormStyle, FALSE, kFormExStyle, dpi))
        AdjustWindowRectEx(&outer, kFormStyle, FALSE, kFormExStyle);
    return SIZE{outer.right - outer.left, outer.bottom - outer.top};
}

HFONT CreateDialogFont(UINT dpi)
{
    return CreateFontW(-MulDiv(kFontHeight, static_cast<int>(dpi), kLayoutDpi), 0, 0, 0, FW_NORMAL,
                       FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                       L"Tahoma");
}

PixelRect PixelRectOf(const RECT& rect)
{
    return PixelRect{rect.left, rect.top, rect.right, rect.bottom};
}

// Panels hold controls, so they pass their controls' notifications and
// colour requests on to the form, and draw the raised edge of a panel.
LRESULT CALLBACK PanelProc(HWND panel, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
        case WM_COMMAND:
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORBTN:
            return SendMessageW(GetAncestor(panel, GA_ROOT), message, wParam, lParam);
        case WM_PAINT: {
            PAINTSTRUCT paint;
            HDC dc = BeginPaint(panel, &paint);
            RECT edge;
            GetClientRect(panel, &edge);
            DrawEdge(dc, &edge, BDR_RAISEDINNER, BF_RECT);
            EndPaint(panel, &paint);
            return 0;
        }
        default:
            return DefWindowProcW(panel, message, wParam, lParam);
    }
}

bool RegisterClasses(HINSTANCE instance, HBRUSH background, WNDPROC formProc)
{
    WNDCLASSEXW form{};
    form.cbSize = sizeof form;
    form.lpfnWndProc = formProc;
    form.hInstance = instance;
    form.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(IDI_K318));
    form.hIconSm = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(IDI_K318), IMAGE_ICON,
                                                 GetSystemMetrics(SM_CXSMICON),
                                                 GetSystemMetrics(SM_CYSMICON), 0));
    form.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    form.hbrBackground = background;
    form.lpszClassName = kFormClass;

    WNDCLASSEXW panel = form;
    panel.lpfnWndProc = PanelProc;
    panel.hIcon = panel.hIconSm = nullptr;
    panel.lpszClassName = kPanelClass;
    return RegisterClassExW(&form) && RegisterClassExW(&panel);
}

}  // namespace

// Construction and the message loop

Form1Window::Form1Window(HINSTANCE instance)
    : instance_(instance), form_(*this, platform::ProgramPath())
{
}

Form1Window::~Form1Window()
{
    if (font_) DeleteObject(font_);
    if (background_) DeleteObject(background_);
}

bool Form1Window::Create()
{
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    background_ = CreateSolidBrush(kMoneyGreen);
    if (!background_ || !RegisterClasses(instance_, background_, WindowProc)) return false;
    const SIZE outer = OuterSize(SIZE{kClientWidth, kClientHeight}, kLayoutDpi);
    window_ =
        CreateWindowExW(kFormExStyle, kFormClass, Wide(kTitle).c_str(), kFormStyle, CW_USEDEFAULT,
                        CW_USEDEFAULT, outer.cx, outer.cy, nullptr, nullptr, instance_, this);
    return window_ != nullptr && font_ != nullptr;
}

int Form1Window::Run(int showCommand)
{
    form_.FormShow();
    ShowWindow(window_, showCommand);
    UpdateWindow(window_);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        // The dialog manager's keyboard handling gives Tab, the arrow keys in
        // the radio group, Enter for OK, Esc for Cancel and the Alt keys.
        if (IsWindow(window_) && IsDialogMessageW(window_, &message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}

// The controls, as TForm1 sees them

DialogSettings Form1Window::Settings() const
{
    const POINT position = Position();
    return DialogSettings{
        position.x, position.y,
        MarkerSettings{KindIndex(), WindowText(edit1_),
                       SendMessageW(checkBox1_, BM_GETCHECK, 0, 0) == BST_CHECKED}};
}

void Form1Window::ShowSettings(const DialogSettings& settings)
{
    MoveTo(POINT{settings.left, settings.top});
    SetKindIndex(settings.marker.kindIndex);
    SetWindowTextW(edit1_, Wide(settings.marker.scaleText).c_str());
    SendMessageW(checkBox1_, BM_SETCHECK, settings.marker.restyle ? BST_CHECKED : BST_UNCHECKED, 0);
}

void Form1Window::ShowStatus(std::u16string_view text)
{
    SetWindowTextW(labelM_, Wide(text).c_str());
    // The work that follows keeps the message loop waiting.
    UpdateWindow(labelM_);
}

void Form1Window::SelectScaleText()
{
    SetFocus(edit1_);
    SendMessageW(edit1_, EM_SETSEL, 0, -1);
}

void Form1Window::ShowWarning(std::u16string_view text)
{
    MessageBoxW(window_, Wide(text).c_str(), Wide(kTitle).c_str(), MB_OK | MB_ICONWARNING);
}

void Form1Window::ShowError(std::u16string_view text)
{
    MessageBoxW(window_, Wide(text).c_str(), Wide(kTitle).c_str(), MB_OK | MB_ICONERROR);
}

// No is the default: Enter pressed in haste keeps the selection.
bool Form1Window::Confirm(std::u16string_view question)
{
    return MessageBoxW(window_, Wide(question).c_str(), Wide(kTitle).c_str(),
                       MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) == IDYES;
}

void Form1Window::Close()
{
    SendMessageW(window_, WM_CLOSE, 0, 0);
}

int32_t Form1Window::KindIndex() const
{
    for (std::size_t i = 0; i < radios_.size(); ++i)
        if (SendMessageW(radios_[i], BM_GETCHECK, 0, 0) == BST_CHECKED)
            return static_cast<int32_t>(i);
    return kNoKind;
}

void Form1Window::SetKindIndex(int32_t index)
{
    for (std::size_t i = 0; i < radios_.size(); ++i) {
        const bool checked = static_cast<int32_t>(i) == index;
        SendMessageW(radios_[i], BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
    }
}

// A minimised window stands at a parking place of the system; the position
// worth keeping is the one it is restored to. The system gives that one in
// workspace coordinates, and the window is placed in screen coordinates.
POINT Form1Window::Position() const
{
    RECT rect{};
    if (!IsIconic(window_)) {
        GetWindowRect(window_, &rect);
        return POINT{rect.left, rect.top};
    }
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    GetWindowPlacement(window_, &placement);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(window_, MONITOR_DEFAULTTONEAREST), &monitor);
    const PixelPoint screen = ScreenFromWorkspace(
        PixelPoint{placement.rcNormalPosition.left, placement.rcNormalPosition.top},
        PixelRectOf(monitor.rcMonitor), PixelRectOf(monitor.rcWork));
    return POINT{screen.x, screen.y};
}

void Form1Window::MoveTo(POINT position)
{
    SetWindowPos(window_, nullptr, position.x, position.y, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Messages

LRESULT CALLBACK Form1Window::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        auto* self =
            static_cast<Form1Window*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        self->window_ = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<Form1Window*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    return self ? self->HandleMessage(message, wParam, lParam)
                : DefWindowProcW(window, message, wParam, lParam);
}

LRESULT Form1Window::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
        case WM_CREATE:
            OnCreate();
            return 0;
        case WM_COMMAND:
            if (HIWORD(wParam) == BN_CLICKED) OnCommand(LOWORD(wParam));
            return 0;
        case DM_GETDEFID:
            return MAKELRESULT(IDOK, DC_HASDEFID);
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORBTN:
            return OnControlColor(reinterpret_cast<HDC>(wParam));
        case WM_ACTIVATE:
            OnActivate(wParam);
            return 0;
        case WM_DPICHANGED:
            OnDpiChanged(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
            return 0;
        case WM_CLOSE:
            OnClose();
            return 0;
        case WM_DESTROY:
            SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
            PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProcW(window_, message, wParam, lParam);
    }
}

// The controls are created in tab order: the system's tab order follows the
// order of creation.
void Form1Window::OnCreate()
{
    HWND panel1 = AddControl(window_, kPanelClass, u"", 0, 0, 0, 326, 136, 0, WS_EX_CONTROLPARENT);
    for (std::size_t i = 0; i < radios_.size(); ++i) {
        const DWORD first = i == 0 ? WS_GROUP | WS_TABSTOP : 0;
        const int column = static_cast<int>(i);
        radios_[i] = AddControl(panel1, L"BUTTON", kKindItems[i], BS_AUTORADIOBUTTON | first,
                                kRadioLeft + column * kRadioColumn, kRadioTop, kRadioWidth,
                                kRadioHeight, kFirstRadioId + column);
    }
    label2_ = AddControl(panel1, L"STATIC", kCaptionScale, SS_NOPREFIX | WS_GROUP, 8, 68, 48, 16);
    edit1_ =
        AddControl(panel1, L"EDIT", MarkerSettings{}.scaleText,
                   ES_AUTOHSCROLL | WS_TABSTOP | WS_GROUP, 72, 64, 73, 24, 0, WS_EX_CLIENTEDGE);
    ImmAssociateContext(edit1_, nullptr);
    checkBox1_ = AddControl(panel1, L"BUTTON", kCaptionRestyle,
                            BS_AUTOCHECKBOX | WS_TABSTOP | WS_GROUP, 8, 96, 222, 17);
    labelM_ =
        AddControl(panel1, L"STATIC", kCaptionStatus, SS_CENTER | SS_NOPREFIX, 1, 119, 324, 16);
    // Last, so that it lies beneath the radio buttons that stand in it.
    AddControl(panel1, L"BUTTON", kCaptionKinds, BS_GROUPBOX, 8, 8, 313, 49);

    HWND panel2 = AddControl(window_, kPanelClass, u"", 0, 0, 136, 326, 41, 0, WS_EX_CONTROLPARENT);
    AddControl(panel2, L"BUTTON", kCaptionOk, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 4, 4, 85,
               35, IDOK);
    AddControl(panel2, L"BUTTON", kCaptionCancel, BS_PUSHBUTTON | WS_TABSTOP, 100, 4, 130, 35,
               IDCANCEL);
    ApplyDpi(DpiOf(window_));
    const SIZE outer = OuterSize(SIZE{Scaled(kClientWidth), Scaled(kClientHeight)}, dpi_);
    SetWindowPos(window_, nullptr, 0, 0, outer.cx, outer.cy,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The system has moved the window onto a monitor of another dpi, or the
// user has changed the scaling: the layout and the font follow, and the
// window takes the place that the system suggests.
void Form1Window::OnDpiChanged(UINT dpi, const RECT& suggested)
{
    ApplyDpi(dpi);
    SetWindowPos(window_, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

int Form1Window::Scaled(int length) const
{
    return MulDiv(length, static_cast<int>(dpi_), kLayoutDpi);
}

// Every control at its place of the 96-dpi layout scaled to `dpi`, in a font
// of that dpi; the old font goes once no control uses it.
void Form1Window::ApplyDpi(UINT dpi)
{
    HFONT font = CreateDialogFont(dpi);
    if (!font) return;
    dpi_ = dpi;
    for (const Placed& placed : placed_) {
        SetWindowPos(placed.control, nullptr, Scaled(placed.layout.left), Scaled(placed.layout.top),
                     Scaled(placed.layout.right - placed.layout.left),
                     Scaled(placed.layout.bottom - placed.layout.top),
                     SWP_NOZORDER | SWP_NOACTIVATE);
        SendMessageW(placed.control, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    }
    if (font_) DeleteObject(font_);
    font_ = font;
    WidenToText(label2_);
}

HWND Form1Window::AddControl(HWND parent, const wchar_t* windowClass, std::u16string_view text,
                             DWORD style, int left, int top, int width, int height, int id,
                             DWORD exStyle)
{
    HWND control = CreateWindowExW(
        exStyle, windowClass, Wide(text).c_str(), kChild | style, left, top, width, height, parent,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance_, nullptr);
    placed_.push_back(Placed{control, RECT{left, top, left + width, top + height}});
    return control;
}

// A label grows to its text rather than wrapping it: a font whose wide
// characters are wider than the layout assumed must not hide the colon.
void Form1Window::WidenToText(HWND label)
{
    const std::u16string text = WindowText(label);
    HDC dc = GetDC(label);
    HGDIOBJ previous = SelectObject(dc, font_);
    SIZE extent{};
    GetTextExtentPoint32W(dc, Wide(text).c_str(), static_cast<int>(text.size()), &extent);
    SelectObject(dc, previous);
    ReleaseDC(label, dc);
    RECT bounds;
    GetClientRect(label, &bounds);
    if (extent.cx > bounds.right)
        SetWindowPos(label, nullptr, 0, 0, extent.cx, bounds.bottom,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Form1Window::OnCommand(int id)
{
    if (id == IDOK)
        form_.Button1Click();
    else if (id == IDCANCEL)
        form_.Button2Click();
}

// Runs once, however the window is closed; the window stays on the screen
// while the conversion writes the exchange file.
void Form1Window::OnClose()
{
    if (closing_) return;
    closing_ = true;
    form_.FormClose();
    DestroyWindow(window_);
}

// The focus returns to the control that had it when the user comes back;
// at first it goes to the selected marker kind, the first stop of the tab
// order.
void Form1Window::OnActivate(WPARAM wParam)
{
    if (LOWORD(wParam) == WA_INACTIVE) {
        if (HWND focus = GetFocus(); focus && IsChild(window_, focus)) focus_ = focus;
        return;
    }
    if (!focus_) focus_ = radios_[static_cast<std::size_t>(std::max(KindIndex(), 0))];
    SetFocus(focus_);
}

LRESULT Form1Window::OnControlColor(HDC dc)
{
    SetBkColor(dc, kMoneyGreen);
    return reinterpret_cast<LRESULT>(background_);
}
