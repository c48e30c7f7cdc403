// SPDX-License-Identifier: MIT
// The main window on Win32.
#include "app/win32/Win32MainForm.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <stdexcept>
#include <string>

#include "app/core/BusyCursor.h"
#include "app/win32/Resources.h"
#include "app/win32/Win32Dpi.h"
#include "windows/SystemError.h"
#include "windows/WideText.h"

// Builds the main window and its controls, and turns messages, keys and menu choices into calls of
// TMainForm's handlers. The constructor creates the controls, measures the font, sizes the window
// and places everything before it makes the TMainForm that uses them. WindowProc finds the object
// in the window's user data and passes messages to OnMessage; handlers run through RunHandler.
// Resizing, dragging the splitter and a change of density all end in PlaceComponents, which works
// from scale_ and logListHeight_. The nested class counts overlapping waits, so that the wait
// cursor lasts until the last one ends.
class Win32MainForm::Busy : public BusyCursor {
  public:
    void Begin() override {
        // Only the outermost Begin saves the cursor: after Begin, Begin, End the depth is 1, and
        // the wait cursor stays.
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

// Without LBS_NOINTEGRALHEIGHT a list would shrink to a whole number of rows and not fill the
// place the layout gives it.
constexpr DWORD ListStyle = WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT;

void Place(HWND window, const TBounds& bounds) {
    // The stacking order must survive each placement, since the overlapping controls in Panel5
    // depend on it.
    SetWindowPos(window, nullptr, bounds.Left, bounds.Top, bounds.Width, bounds.Height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

// "error CODE", and the system's text for the code where it has one:
// "error 1400: Invalid window handle".
std::string ErrorCodeText(DWORD code) {
    const std::string text = "error " + std::to_string(code);
    std::wstring reason = code == ERROR_SUCCESS ? L"" : SystemErrorText(code);
    // Within the message's brackets, without the sentence's full stop.
    if (reason.ends_with(L'.')) reason.pop_back();
    return reason.empty() ? text : text + ": " + Utf8FromWide(reason);
}

void ResizeClient(HWND window, TSize client) {
    RECT outer;
    RECT inner;
    GetWindowRect(window, &outer);
    GetClientRect(window, &inner);
    // A client rectangle starts at 0,0, so its right and bottom are its size. An outer width of
    // 816 around a client width of 800 means 16 pixels of frame to add.
    const int frameWidth = outer.right - outer.left - inner.right;
    const int frameHeight = outer.bottom - outer.top - inner.bottom;
    SetWindowPos(window, nullptr, 0, 0, client.Width + frameWidth, client.Height + frameHeight,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

Win32MainForm::Win32MainForm(TApplication& application, TMainUnit& unit)
    : application_(application), busy_(std::make_unique<Busy>()) {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    RegisterWindowClass(instance, ClassName, WindowProc, LoadCursorW(nullptr, IDC_ARROW),
                        LoadIconW(instance, MAKEINTRESOURCEW(TARNWICK_ICON)));
    RegisterPanelClass(instance);
    Win32SplitterBar::Register(instance);

    // A refusal that sets no error code of its own (a CBT hook's) reads 0,
    // not an earlier call's code.
    SetLastError(ERROR_SUCCESS);
    // `this` reaches WindowProc with WM_NCCREATE, so window_ is already set while this call is
    // still running.
    window_ = CreateWindowExW(WS_EX_CONTROLPARENT, ClassName, Caption,
                              WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT, CW_USEDEFAULT,
                              CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, instance, this);
    if (window_ == nullptr) {
        throw std::runtime_error("Cannot create the main window (" + ErrorCodeText(GetLastError()) +
                                 ")");
    }

    // Created from the top of the stacking order down. Each list box comes
    // right after a hidden label with its name, which screen readers take as
    // the list's name. "Copy to clipboard" keeps its place while UnloadedList
    // grows under it once the window is wider than at start (and under both
    // buttons' first column at any width), and "&Redetect" grows down over it
    // once the window is taller: it stands above both, which are clipped
    // where it is. Tab therefore runs in MoveFocus's order, not in the
    // stacking order as the dialog manager's would.
    CreateLabel(L"Log", window_, LogLabelId);
    logList_.Attach(CreateChild(L"LISTBOX", L"", ListStyle, WS_EX_CLIENTEDGE, window_, LogListId));
    mainPanel_ =
        CreateChild(PanelClass, L"", WS_CLIPCHILDREN, WS_EX_CONTROLPARENT, window_, MainPanelId);
    panel5_ =
        CreateChild(PanelClass, L"", WS_CLIPCHILDREN, WS_EX_CONTROLPARENT, mainPanel_, Panel5Id);
    copyButton_ =
        CreateChild(L"BUTTON", L"Copy to clipboard", WS_TABSTOP | WS_CLIPSIBLINGS | BS_PUSHBUTTON,
                    0, panel5_, CopySNToClipboardId);
    reloadButton_ =
        CreateChild(L"BUTTON", L"&Redetect", WS_TABSTOP | WS_CLIPSIBLINGS | BS_PUSHBUTTON, 0,
                    panel5_, ReloadButtonId);
    CreateLabel(L"Device lines", panel5_, DeviceLinesLabelId);
    unloadedList_.Attach(CreateChild(L"LISTBOX", L"", ListStyle | WS_CLIPSIBLINGS, WS_EX_CLIENTEDGE,
                                     panel5_, UnloadedListId));
    // Must stay the last control created: WindowProc takes a non-null splitter handle as the sign
    // that all the components exist.
    splitter_.Attach(CreateChild(Win32SplitterBar::ClassName, L"", 0, 0, window_, Splitter2Id));
    // The bar reports offsets from the press, so each one has to be applied to the height at that
    // moment.
    splitter_.OnDragStart = [this] { dragStartLogListHeight_ = logListHeight_; };
    splitter_.OnDrag = [this](int offset) { DragSplitter(offset); };
    clipboard_.SetOwner(window_);

    // The order matters: ApplyDensity sets scale_, the log list's height is derived from it, and
    // ResizeClient may send WM_SIZE, which places the components with both.
    ApplyDensity(WindowDpi(window_));
    logListHeight_ = DesignLogListHeight(scale_);
    ResizeClient(window_, DesignClientSize(scale_));
    // Needed even after ResizeClient, because no WM_SIZE comes if the window already had that
    // size.
    PlaceComponents();

    form_ = std::make_unique<TMainForm>(application_, unit, unloadedList_, clipboard_, *busy_);
    // Set only once form_ exists, since both callbacks dereference it; until then the list paints
    // itself in the ordinary way.
    unloadedList_.EmptyText = [this] { return form_->EmptyListText(); };
    unloadedList_.OnContextMenu = [this](POINT screen) { ShowContextMenu(screen); };
    RunHandler(&TMainForm::FormCreate);
}

Win32MainForm::~Win32MainForm() {
    // The idle handler is bound to this window's logic.
    application_.OnIdle().Clear();
    // False when the user has closed the window, as it is destroyed by then. Otherwise it goes
    // here, while the members whose addresses the child windows hold are still alive.
    if (IsWindow(window_)) {
        // Taken down by its owner, not closed by the user: no quit message.
        SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
        DestroyWindow(window_);
    }
    // Last, because the controls use the font for as long as they exist.
    if (font_ != nullptr) DeleteObject(font_);
}

HWND Win32MainForm::CreateChild(const wchar_t* className, const wchar_t* text, DWORD style,
                                DWORD exStyle, HWND parent, ControlId id) {
    // Created with no size; PlaceComponents gives each child its bounds. For a child window the
    // menu argument carries the control's id.
    return CreateWindowExW(exStyle, className, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0,
                           parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                           GetModuleHandleW(nullptr), nullptr);
}

HWND Win32MainForm::CreateLabel(const wchar_t* text, HWND parent, ControlId id) {
    // Not visible, and without an access key of its own.
    return CreateWindowExW(0, L"STATIC", text, WS_CHILD | SS_LEFT | SS_NOPREFIX, 0, 0, 0, 0, parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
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
            return splitter_.Handle();
        case LogLabelId:
        case DeviceLinesLabelId:
            // The labels' handles are not stored. GetDlgItem searches direct children only, so
            // each label is looked up in its own parent.
            return GetDlgItem(id == LogLabelId ? window_ : panel5_, id);
    }
    return nullptr;
}

void Win32MainForm::ApplyDensity(UINT dpi) {
    const LOGFONTW logFont = MessageFont(dpi);
    HFONT font = CreateFontIndirectW(&logFont);
    // The controls do not own the font they are given, so the old one may be deleted only after
    // each of them has the new one.
    for (HWND child : {logList_.Handle(), unloadedList_.Handle(), reloadButton_, copyButton_}) {
        SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    }
    if (font_ != nullptr) DeleteObject(font_);
    font_ = font;

    // s is taken at the design's density, and the density comes on top.
    const double density = dpi / DesignDpi;
    const auto atDesignDensity = [density](int pixels) {
        // Rounded up so that the text still fits: 29 pixels at 144 dpi, a density of 1.5, are
        // 19.33 and count as 20.
        return static_cast<int>(std::ceil(pixels / density));
    };
    HDC dc = GetDC(window_);
    // CaptionNeeds may measure with the font selected here, so the new font must be in place
    // before the calls below.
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
    // The full factor from design figures to screen pixels: an s_ of 1.25 at a density of 1.5
    // gives 1.875.
    scale_ = s_ * density;

    // Takes the text height in real pixels, not the reduced one, because scale_ already contains
    // the density.
    const int rowHeight = RowHeight(metrics.tmHeight, scale_);
    for (HWND list : {logList_.Handle(), unloadedList_.Handle()}) {
        SendMessageW(list, LB_SETITEMHEIGHT, 0, rowHeight);
    }
    SetPanelBorder(mainPanel_, PanelBorder(scale_));
    SetPanelBorder(panel5_, 0);
}

void Win32MainForm::PlaceComponents() {
    RECT client;
    GetClientRect(window_, &client);
    // Recomputed in full from the client size, logListHeight_ and scale_, so these must be up to
    // date before the call.
    const TMainFormLayout layout =
        LayoutMainForm({client.right, client.bottom}, logListHeight_, scale_);
    Place(mainPanel_, layout.MainPanel);
    Place(splitter_.Handle(), layout.Splitter2);
    Place(logList_.Handle(), layout.LogList);
    Place(panel5_, layout.Panel5);
    Place(unloadedList_.Handle(), layout.UnloadedList);
    Place(reloadButton_, layout.ReloadButton);
    Place(copyButton_, layout.CopySNToClipboard);
    // The bevel follows the panel's edge. Without a full repaint, a resize could leave the old
    // border's pixels inside the panel.
    InvalidateRect(mainPanel_, nullptr, TRUE);
}

void Win32MainForm::ShowCentred(int showMode) {
    RECT outer;
    GetWindowRect(window_, &outer);
    // The TSize holds a position here: Width is x and Height is y, on the primary screen.
    const TSize position =
        CentredPosition({GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)},
                        {outer.right - outer.left, outer.bottom - outer.top});
    SetWindowPos(window_, nullptr, position.Width, position.Height, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(window_, showMode);
    // Paints at once instead of waiting until the message queue is empty.
    UpdateWindow(window_);
}

// True means that the message has been dealt with, and the caller must neither translate nor
// dispatch it.
bool Win32MainForm::TranslateKeys(MSG& message) {
    if (message.hwnd != window_ && !IsChild(window_, message.hwnd)) return false;
    // Works wherever the focus is within the window, unlike Ctrl+C below, which needs it in
    // UnloadedList.
    if (message.message == WM_KEYDOWN && message.wParam == VK_F5) {
        RunHandler(&TMainForm::ReloadButtonClick);
        return true;
    }
    // Ctrl+C, with Shift or without, arrives as the character 3 once the key
    // has been translated.
    if (message.message == WM_CHAR && message.wParam == 3 &&
        message.hwnd == unloadedList_.Handle()) {
        RunHandler(GetKeyState(VK_SHIFT) < 0 ? &TMainForm::CopySerialNumberClick
                                             : &TMainForm::CopySNToClipboardClick);
        return true;
    }
    // Taken before IsDialogMessageW can act on it, unless the focused control asks for Tab itself.
    if (message.message == WM_KEYDOWN && message.wParam == VK_TAB &&
        !(SendMessageW(message.hwnd, WM_GETDLGCODE, message.wParam,
                       reinterpret_cast<LPARAM>(&message)) &
          DLGC_WANTTAB)) {
        MoveFocus(GetKeyState(VK_SHIFT) < 0);
        return true;
    }
    // Leaves the remaining dialog keys to the system, such as Alt+R for "&Redetect". It also
    // translates and dispatches what it accepts.
    return IsDialogMessageW(window_, &message) != FALSE;
}

void Win32MainForm::MoveFocus(bool backwards) {
    const HWND order[] = {logList_.Handle(), unloadedList_.Handle(), reloadButton_, copyButton_};
    const int count = static_cast<int>(std::size(order));
    const HWND* focus = std::find(std::begin(order), std::end(order), GetFocus());
    // With the focus elsewhere, the start is chosen so that the first step lands on an end:
    // forwards 3 becomes 0, backwards 0 becomes 3.
    int at = focus == std::end(order) ? (backwards ? 0 : count - 1)
                                      : static_cast<int>(focus - std::begin(order));
    for (int step = 0; step < count; ++step) {
        // Adding count - 1 steps back without going negative: from 0, (0 + 3) % 4 = 3.
        at = (at + (backwards ? count - 1 : 1)) % count;
        // Hidden and disabled controls are passed over. After one full round without a match the
        // focus stays where it is.
        if (IsWindowVisible(order[at]) && IsWindowEnabled(order[at])) {
            SetFocus(order[at]);
            return;
        }
    }
}

void Win32MainForm::RunHandler(void (TMainForm::*handler)()) {
    // form_ must exist by now. The get() is needed because unique_ptr has no ->* operator.
    application_.Dispatch([&] { (form_.get()->*handler)(); });
}

void Win32MainForm::ShowContextMenu(POINT screen) {
    HMENU menu = CreatePopupMenu();
    // Whether an entry is greyed is decided anew at each opening. The text after the tab only
    // shows the shortcut; TranslateKeys handles the keys.
    AppendMenuW(menu, MF_STRING | (form_->CanCopyLine() ? 0 : MF_GRAYED), CopyLineCommand,
                L"&Copy line\tCtrl+C");
    AppendMenuW(menu, MF_STRING | (form_->CanCopySerialNumber() ? 0 : MF_GRAYED),
                CopySerialNumberCommand, L"Copy &serial number\tCtrl+Shift+C");
    // With TPM_RETURNCMD the choice comes back as the result and not as WM_COMMAND; a dismissed
    // menu gives 0.
    const UINT command = TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, screen.x, screen.y,
                                        0, window_, nullptr);
    DestroyMenu(menu);
    if (command == CopyLineCommand) RunHandler(&TMainForm::CopySNToClipboardClick);
    if (command == CopySerialNumberCommand) RunHandler(&TMainForm::CopySerialNumberClick);
}

void Win32MainForm::DragSplitter(int offset) {
    RECT client;
    GetClientRect(window_, &client);
    // Dragging down shrinks the log list: from a height of 150, an offset of -20 asks for 170.
    // SplitterLogListHeight has the final say.
    logListHeight_ = SplitterLogListHeight(dragStartLogListHeight_ - offset, client.bottom, scale_);
    PlaceComponents();
    // WM_PAINT yields to queued mouse moves, so without this the panes would lag behind the
    // pointer.
    UpdateWindow(window_);
}

LRESULT CALLBACK Win32MainForm::WindowProc(HWND window, UINT message, WPARAM wParam,
                                           LPARAM lParam) {
    // A few messages arrive even before this one; they find no user data and go to DefWindowProcW.
    if (message == WM_NCCREATE) {
        auto* form = static_cast<Win32MainForm*>(
            reinterpret_cast<const CREATESTRUCTW*>(lParam)->lpCreateParams);
        form->window_ = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
    }
    auto* form = reinterpret_cast<Win32MainForm*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    // Until the components exist, and once the owner takes the window down,
    // the window is the system's.
    if (form == nullptr || form->splitter_.Handle() == nullptr) {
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
            // Buttons sit two panels deep, and their commands arrive here because PanelProc passes
            // them on. The high word is the notification, the low word the control's id.
            if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == ReloadButtonId) {
                RunHandler(&TMainForm::ReloadButtonClick);
                return 0;
            }
            if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == CopySNToClipboardId) {
                RunHandler(&TMainForm::CopySNToClipboardClick);
                return 0;
            }
            break;
        case WM_ACTIVATE:
            // What a dialog does: the focus leaves with the window and comes
            // back to where it was, to LogList the first time.
            if (LOWORD(wParam) == WA_INACTIVE) {
                HWND focus = GetFocus();
                // Only a child is remembered, so the focus never returns to the bare window
                // itself.
                if (focus != nullptr && IsChild(window_, focus)) lastFocus_ = focus;
            } else if (HIWORD(wParam) == 0) {
                SetFocus(lastFocus_ != nullptr ? lastFocus_ : logList_.Handle());
            }
            // DefWindowProcW would set the focus to the window itself, so it is not called.
            return 0;
        case WM_SETCURSOR:
            // Sent as the pointer moves; the default handling would put the class cursor back in
            // the middle of a wait.
            if (busy_->Active()) {
                SetCursor(LoadCursorW(nullptr, IDC_WAIT));
                return TRUE;
            }
            break;
        case WM_DPICHANGED: {
            // Read before ApplyDensity overwrites it, as the log list's height is converted by the
            // ratio of the two scales.
            const double previousScale = scale_;
            ApplyDensity(HIWORD(wParam));
            // A height of 150 going from scale 1.0 to 1.5 becomes 225. This has to precede
            // SetWindowPos, whose WM_SIZE already lays out with it.
            logListHeight_ = static_cast<int>(std::lround(logListHeight_ * scale_ / previousScale));
            const auto* suggested = reinterpret_cast<const RECT*>(lParam);
            SetWindowPos(window_, nullptr, suggested->left, suggested->top,
                         suggested->right - suggested->left, suggested->bottom - suggested->top,
                         SWP_NOZORDER | SWP_NOACTIVATE);
            // Covers a suggested size equal to the present one, where no WM_SIZE comes although
            // the scale has changed.
            PlaceComponents();
            return 0;
        }
        case WM_DESTROY:
            // Ends the message loop when the user closes the window. The destructor clears the
            // user data first, so its own DestroyWindow does not get here.
            PostQuitMessage(0);
            return 0;
        default:
            break;
    }
    return DefWindowProcW(window_, message, wParam, lParam);
}
