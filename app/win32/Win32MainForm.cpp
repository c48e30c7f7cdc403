// The main window on Win32.
#include "Win32MainForm.h"

#include <commctrl.h>
#include <windowsx.h>

#include <cmath>
#include <stdexcept>
#include <string>

#include "BusyCursor.h"
#include "Resources.h"

class Win32MainForm::Busy : public BusyCursor {
  public:
    void Begin() override {
        if (depth_++ == 0) previous_ = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    }
    void End() override {
        if (--depth_ == 0) SetCursor(previous_);
    }
    bool Active() const { return depth_ > 0; }

  private:
    int depth_ = 0;
    HCURSOR previous_ = nullptr;
};

namespace {

constexpr const wchar_t* PanelClass = L"TPanel";
constexpr const wchar_t* SplitterClass = L"TSplitter";
constexpr double DesignDpi = 96;
constexpr DWORD ListStyle = WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT;

// Functions of later Windows versions, looked up so that the program starts
// on earlier ones too.
template <typename Function>
Function* User32Function(const char* name) {
    return reinterpret_cast<Function*>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), name)));
}

UINT SystemDpi() {
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return static_cast<UINT>(dpi);
}

UINT WindowDpi(HWND window) {
    using GetDpiForWindowFunction = UINT WINAPI(HWND);
    static auto* getDpiForWindow = User32Function<GetDpiForWindowFunction>("GetDpiForWindow");
    return getDpiForWindow != nullptr ? getDpiForWindow(window) : SystemDpi();
}

// The desktop's message font, sized for `dpi`.
LOGFONTW MessageFont(UINT dpi) {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    using ForDpiFunction = BOOL WINAPI(UINT, UINT, PVOID, UINT, UINT);
    static auto* forDpi = User32Function<ForDpiFunction>("SystemParametersInfoForDpi");
    if (forDpi != nullptr && forDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, dpi)) {
        return metrics.lfMessageFont;
    }
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    metrics.lfMessageFont.lfHeight = MulDiv(metrics.lfMessageFont.lfHeight, static_cast<int>(dpi),
                                            static_cast<int>(SystemDpi()));
    return metrics.lfMessageFont;
}

// The size that the button's caption needs with the style's margins.
TSize CaptionNeeds(HWND button, HDC dc) {
    SIZE ideal{};
    if (SendMessageW(button, BCM_GETIDEALSIZE, 0, reinterpret_cast<LPARAM>(&ideal)) &&
        ideal.cx > 0) {
        return {ideal.cx, ideal.cy};
    }
    // Without common controls 6: the caption and a classic button's edges.
    wchar_t caption[64];
    GetWindowTextW(button, caption, 64);
    RECT text{};
    DrawTextW(dc, caption, -1, &text, DT_CALCRECT | DT_SINGLELINE);
    const int margin = 2 * (GetSystemMetrics(SM_CXEDGE) + 3);
    return {text.right + margin, text.bottom + margin};
}

void Place(HWND window, const TBounds& bounds) {
    SetWindowPos(window, nullptr, bounds.Left, bounds.Top, bounds.Width, bounds.Height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

void ResizeClient(HWND window, TSize client) {
    RECT outer;
    RECT inner;
    GetWindowRect(window, &outer);
    GetClientRect(window, &inner);
    const int frameWidth = outer.right - outer.left - inner.right;
    const int frameHeight = outer.bottom - outer.top - inner.bottom;
    SetWindowPos(window, nullptr, 0, 0, client.Width + frameWidth, client.Height + frameHeight,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// A bevel `width` pixels wide, light above and left, dark below and right.
void DrawRaised(HWND window, HDC dc, LONG_PTR width) {
    RECT rect;
    GetClientRect(window, &rect);
    for (; width > 0; --width) {
        DrawEdge(dc, &rect, BDR_RAISEDINNER, BF_RECT);
        InflateRect(&rect, -1, -1);
    }
}

// A panel: button-face background, a raised border as wide as its user data
// says, and its children's commands passed on to the window.
LRESULT CALLBACK PanelProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND:
            return SendMessageW(GetParent(window), message, wParam, lParam);
        case WM_PAINT: {
            PAINTSTRUCT paint;
            HDC dc = BeginPaint(window, &paint);
            DrawRaised(window, dc, GetWindowLongPtrW(window, GWLP_USERDATA));
            EndPaint(window, &paint);
            return 0;
        }
        default:
            return DefWindowProcW(window, message, wParam, lParam);
    }
}

void RegisterWindowClass(HINSTANCE instance, const wchar_t* name, WNDPROC procedure, HCURSOR cursor,
                         HICON icon) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = instance;
    windowClass.hIcon = icon;
    windowClass.hCursor = cursor;
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = name;
    // A second window in the same process finds its classes registered.
    RegisterClassExW(&windowClass);
}

}  // namespace

Win32MainForm::Win32MainForm(TApplication& application, TMainUnit& unit)
    : application_(application), busy_(std::make_unique<Busy>()) {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
    RegisterWindowClass(instance, ClassName, WindowProc, arrow,
                        LoadIconW(instance, MAKEINTRESOURCEW(TARNWICK_ICON)));
    RegisterWindowClass(instance, PanelClass, PanelProc, arrow, nullptr);
    RegisterWindowClass(instance, SplitterClass, SplitterProc, LoadCursorW(nullptr, IDC_SIZENS),
                        nullptr);

    window_ = CreateWindowExW(WS_EX_CONTROLPARENT, ClassName, Caption,
                              WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT, CW_USEDEFAULT,
                              CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, instance, this);
    if (window_ == nullptr) {
        throw std::runtime_error("Cannot create the main window (error " +
                                 std::to_string(GetLastError()) + ")");
    }

    // Created in the tab order; the dialog manager walks into the panels,
    // which are control parents, and skips the splitter, which is no tab stop.
    logList_.Attach(CreateChild(L"LISTBOX", L"", ListStyle, WS_EX_CLIENTEDGE, window_, LogListId));
    mainPanel_ =
        CreateChild(PanelClass, L"", WS_CLIPCHILDREN, WS_EX_CONTROLPARENT, window_, MainPanelId);
    panel5_ =
        CreateChild(PanelClass, L"", WS_CLIPCHILDREN, WS_EX_CONTROLPARENT, mainPanel_, Panel5Id);
    unloadedList_.Attach(
        CreateChild(L"LISTBOX", L"", ListStyle, WS_EX_CLIENTEDGE, panel5_, UnloadedListId));
    reloadButton_ = CreateChild(L"BUTTON", L"&Redetect", WS_TABSTOP | BS_PUSHBUTTON, 0, panel5_,
                                ReloadButtonId);
    copyButton_ = CreateChild(L"BUTTON", L"Copy to clipboard", WS_TABSTOP | BS_PUSHBUTTON, 0,
                              panel5_, CopySNToClipboardId);
    splitter_ = CreateChild(SplitterClass, L"", 0, 0, window_, Splitter2Id);
    SetWindowLongPtrW(splitter_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    clipboard_.SetOwner(window_);

    ApplyDensity(WindowDpi(window_));
    logListHeight_ = DesignLogListHeight(scale_);
    ResizeClient(window_, DesignClientSize(scale_));
    PlaceComponents();

    form_ = std::make_unique<TMainForm>(application_, unit, unloadedList_, clipboard_, *busy_);
    Handle(&TMainForm::FormCreate);
}

Win32MainForm::~Win32MainForm() {
    // The idle handler is bound to this window's logic.
    application_.OnIdle().Clear();
    if (IsWindow(window_)) {
        // Taken down by its owner, not closed by the user: no quit message.
        SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
        DestroyWindow(window_);
    }
    if (font_ != nullptr) DeleteObject(font_);
}

HWND Win32MainForm::CreateChild(const wchar_t* className, const wchar_t* text, DWORD style,
                                DWORD exStyle, HWND parent, ControlId id) {
    return CreateWindowExW(exStyle, className, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0,
                           parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                           GetModuleHandleW(nullptr), nullptr);
}

HWND Win32MainForm::Control(ControlId id) const {
    switch (id) {
        case LogListId:
            return logList_.Handle();
        case MainPanelId:
            return mainPanel_;
        case Panel5Id:
            return panel5_;
        case UnloadedListId:
            return unloadedList_.Handle();
        case ReloadButtonId:
            return reloadButton_;
        case CopySNToClipboardId:
            return copyButton_;
        case Splitter2Id:
            return splitter_;
    }
    return nullptr;
}

void Win32MainForm::ApplyDensity(UINT dpi) {
    const LOGFONTW logFont = MessageFont(dpi);
    HFONT font = CreateFontIndirectW(&logFont);
    for (HWND child : {logList_.Handle(), unloadedList_.Handle(), reloadButton_, copyButton_}) {
        SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    }
    if (font_ != nullptr) DeleteObject(font_);
    font_ = font;

    // s is taken at the design's density, and the density comes on top.
    const double density = dpi / DesignDpi;
    const auto atDesignDensity = [density](int pixels) {
        return static_cast<int>(std::ceil(pixels / density));
    };
    HDC dc = GetDC(window_);
    HGDIOBJ previousFont = SelectObject(dc, font_);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    const TSize reload = CaptionNeeds(reloadButton_, dc);
    const TSize copy = CaptionNeeds(copyButton_, dc);
    SelectObject(dc, previousFont);
    ReleaseDC(window_, dc);
    s_ = ::ScaleFactor(atDesignDensity(metrics.tmHeight),
                       {{atDesignDensity(reload.Width), atDesignDensity(reload.Height)},
                        {atDesignDensity(copy.Width), atDesignDensity(copy.Height)}});
    scale_ = s_ * density;

    const int rowHeight = RowHeight(metrics.tmHeight, scale_);
    for (HWND list : {logList_.Handle(), unloadedList_.Handle()}) {
        SendMessageW(list, LB_SETITEMHEIGHT, 0, rowHeight);
    }
    SetWindowLongPtrW(mainPanel_, GWLP_USERDATA, PanelBorder(scale_));
    SetWindowLongPtrW(panel5_, GWLP_USERDATA, 0);
}

void Win32MainForm::PlaceComponents() {
    RECT client;
    GetClientRect(window_, &client);
    const TMainFormLayout layout =
        LayoutMainForm({client.right, client.bottom}, logListHeight_, scale_);
    Place(mainPanel_, layout.MainPanel);
    Place(splitter_, layout.Splitter2);
    Place(logList_.Handle(), layout.LogList);
    Place(panel5_, layout.Panel5);
    Place(unloadedList_.Handle(), layout.UnloadedList);
    Place(reloadButton_, layout.ReloadButton);
    Place(copyButton_, layout.CopySNToClipboard);
    InvalidateRect(mainPanel_, nullptr, TRUE);
}

void Win32MainForm::ShowCentred(int showMode) {
    RECT outer;
    GetWindowRect(window_, &outer);
    const TSize position =
        CentredPosition({GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)},
                        {outer.right - outer.left, outer.bottom - outer.top});
    SetWindowPos(window_, nullptr, position.Width, position.Height, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(window_, showMode);
    UpdateWindow(window_);
}

bool Win32MainForm::TranslateKeys(MSG& message) {
    if (message.hwnd != window_ && !IsChild(window_, message.hwnd)) return false;
    if (message.message == WM_KEYDOWN && message.wParam == VK_F5) {
        Handle(&TMainForm::ReloadButtonClick);
        return true;
    }
    // Ctrl+C arrives as the character 3, once the key has been translated.
    if (message.message == WM_CHAR && message.wParam == 3 &&
        message.hwnd == unloadedList_.Handle()) {
        Handle(&TMainForm::CopySNToClipboardClick);
        return true;
    }
    return IsDialogMessageW(window_, &message) != FALSE;
}

void Win32MainForm::Handle(void (TMainForm::*handler)()) {
    application_.Dispatch([&] { (form_.get()->*handler)(); });
}

void Win32MainForm::DragSplitter(int screenY) {
    RECT client;
    GetClientRect(window_, &client);
    logListHeight_ = SplitterLogListHeight(dragStartLogListHeight_ - (screenY - dragStartY_),
                                           client.bottom, scale_);
    PlaceComponents();
    UpdateWindow(window_);
}

LRESULT CALLBACK Win32MainForm::WindowProc(HWND window, UINT message, WPARAM wParam,
                                           LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* form = static_cast<Win32MainForm*>(
            reinterpret_cast<const CREATESTRUCTW*>(lParam)->lpCreateParams);
        form->window_ = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
    }
    auto* form = reinterpret_cast<Win32MainForm*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    // Until the components exist, and once the owner takes the window down,
    // the window is the system's.
    if (form == nullptr || form->splitter_ == nullptr) {
        return DefWindowProcW(window, message, wParam, lParam);
    }
    return form->OnMessage(message, wParam, lParam);
}

LRESULT Win32MainForm::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_SIZE:
            PlaceComponents();
            return 0;
        case WM_COMMAND:
            if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == ReloadButtonId) {
                Handle(&TMainForm::ReloadButtonClick);
                return 0;
            }
            if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == CopySNToClipboardId) {
                Handle(&TMainForm::CopySNToClipboardClick);
                return 0;
            }
            break;
        case WM_ACTIVATE:
            // What a dialog does: the focus leaves with the window and comes
            // back to where it was, to LogList the first time.
            if (LOWORD(wParam) == WA_INACTIVE) {
                HWND focus = GetFocus();
                if (focus != nullptr && IsChild(window_, focus)) lastFocus_ = focus;
            } else if (HIWORD(wParam) == 0) {
                SetFocus(lastFocus_ != nullptr ? lastFocus_ : logList_.Handle());
            }
            return 0;
        case WM_SETCURSOR:
            if (busy_->Active()) {
                SetCursor(LoadCursorW(nullptr, IDC_WAIT));
                return TRUE;
            }
            break;
        case WM_DPICHANGED: {
            const double previousScale = scale_;
            ApplyDensity(HIWORD(wParam));
            logListHeight_ = static_cast<int>(std::lround(logListHeight_ * scale_ / previousScale));
            const auto* suggested = reinterpret_cast<const RECT*>(lParam);
            SetWindowPos(window_, nullptr, suggested->left, suggested->top,
                         suggested->right - suggested->left, suggested->bottom - suggested->top,
                         SWP_NOZORDER | SWP_NOACTIVATE);
            PlaceComponents();
            return 0;
        }
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        default:
            break;
    }
    return DefWindowProcW(window_, message, wParam, lParam);
}

LRESULT CALLBACK Win32MainForm::SplitterProc(HWND window, UINT message, WPARAM wParam,
                                             LPARAM lParam) {
    auto* form = reinterpret_cast<Win32MainForm*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    // In screen pixels, since the bar itself moves while it is dragged.
    const auto screenY = [window, lParam] {
        POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ClientToScreen(window, &point);
        return static_cast<int>(point.y);
    };
    switch (message) {
        case WM_LBUTTONDOWN:
            SetCapture(window);
            form->dragStartY_ = screenY();
            form->dragStartLogListHeight_ = form->logListHeight_;
            return 0;
        case WM_MOUSEMOVE:
            if (GetCapture() == window) form->DragSplitter(screenY());
            return 0;
        case WM_LBUTTONUP:
            if (GetCapture() == window) ReleaseCapture();
            return 0;
        case WM_PAINT: {
            PAINTSTRUCT paint;
            HDC dc = BeginPaint(window, &paint);
            DrawRaised(window, dc, 1);
            EndPaint(window, &paint);
            return 0;
        }
        default:
            return DefWindowProcW(window, message, wParam, lParam);
    }
}
