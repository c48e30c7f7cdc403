// SPDX-License-Identifier: MIT
// The Win32 window in the test's own process, for the window tests: the
// window on the fake library with a catalogue in its folder, one turn of its
// message loop, the user's keys and mouse, and its child windows, rows,
// pixels, clipboard and calls read back.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/core/MainFormLayout.h"
#include "app/win32/Win32MainForm.h"
#include "app/win32/Win32MessageLoop.h"
#include "catalogue/CatalogueLoader.h"
#include "tests/FakeOSTREL.h"
#include "tests/TempFolder.h"
#include "tests/app/FakeControls.h"
#include "tests/windows/UserInput.h"
#include "windows/WideText.h"

using Id = Win32MainForm::ControlId;
using Lines = std::vector<std::string>;

inline const std::string RelayCard0 = "Relay Card (Device #0/SN: 0000 001F 2A3B 4C5D)";

inline std::string ClipboardText(UINT format) {
    std::string text;
    if (!OpenClipboard(nullptr)) return "<cannot open the clipboard>";
    if (HANDLE data = GetClipboardData(format)) {
        const void* bytes = GlobalLock(data);
        text = format == CF_UNICODETEXT ? Utf8FromWide(static_cast<const wchar_t*>(bytes))
                                        : std::string(static_cast<const char*>(bytes));
        GlobalUnlock(data);
    }
    CloseClipboard();
    return text;
}

inline void PutOnClipboard(HWND owner, const std::string& text) {
    ASSERT_TRUE(OpenClipboard(owner));
    EmptyClipboard();
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
    std::copy(text.c_str(), text.c_str() + text.size() + 1, static_cast<char*>(GlobalLock(block)));
    GlobalUnlock(block);
    SetClipboardData(CF_TEXT, block);
    CloseClipboard();
}

struct Image {
    int Width;
    int Height;
    std::vector<COLORREF> Pixels;
    bool operator==(const Image&) const = default;

    // The smallest rectangle that holds every pixel not of `background`.
    RECT Ink(COLORREF background) const {
        RECT box{Width, Height, 0, 0};
        for (int y = 0; y < Height; ++y) {
            for (int x = 0; x < Width; ++x) {
                if (Pixels[y * Width + x] == background) continue;
                box = {std::min<LONG>(box.left, x), std::min<LONG>(box.top, y),
                       std::max<LONG>(box.right, x + 1), std::max<LONG>(box.bottom, y + 1)};
            }
        }
        return box;
    }
};

class Win32WindowTest : public ::testing::Test {
  protected:
    fake_ostrel::State& devices = fake_ostrel::Reset();
    // The name that the catalogue file in the program's folder gives product 8002.
    std::string catalogueName = "Relay Card";
    TempFolder programFolder;
    RecordingErrorBox recordingBox;
    std::unique_ptr<ErrorBox> errorBox;
    std::unique_ptr<TApplication> application;
    std::unique_ptr<TMainUnit> unit;
    std::unique_ptr<Win32MainForm> window;

    void TearDown() override {
        window.reset();
        unit.reset();
    }

    void Plug(int slot, std::uint32_t pid) {
        devices.Mask |= 1u << slot;
        devices.Slots[slot] = {pid, 0x1F2A3B4C5D};
    }
    // With the fake library, or with none to be found.
    void Create(ErrorBox* box = nullptr, bool library = true) {
        application = std::make_unique<TApplication>("Tarnwick", box ? *box : recordingBox);
        programFolder.Write(CatalogueFileName, "[8002]\nNom=" + catalogueName + "\n");
        unit = std::make_unique<TMainUnit>(
            library ? OSTRELLibrary(fake_ostrel::Library()) : OSTRELLibrary(programFolder.Path()),
            programFolder.Path());
        window = std::make_unique<Win32MainForm>(*application, *unit);
    }
    void Start() {
        Create();
        window->ShowCentred(SW_SHOWNORMAL);
        Turn();
    }
    // One turn of the message loop: every waiting message, then the idle step.
    void Turn() {
        ASSERT_TRUE(DispatchWaitingMessages(*window));
        application->DoIdle();
    }
    // A key as the keyboard delivers it: to the focused control, through the loop.
    void Press(UINT message, WPARAM key, LPARAM flags = 0) {
        PostMessageW(GetFocus(), message, key, flags | 1);
        Turn();
    }

    HWND Control(Id id) const { return window->Control(id); }
    void PushButton(Id button) { SendMessageW(Control(button), BM_CLICK, 0, 0); }
    Lines Shown(Id list) const {
        Lines rows;
        const int count = static_cast<int>(SendMessageW(Control(list), LB_GETCOUNT, 0, 0));
        for (int row = 0; row < count; ++row) {
            std::wstring text(SendMessageW(Control(list), LB_GETTEXTLEN, row, 0), L'\0');
            SendMessageW(Control(list), LB_GETTEXT, row, reinterpret_cast<LPARAM>(text.data()));
            rows.push_back(Utf8FromWide(text));
        }
        return rows;
    }
    int Selected() const {
        return static_cast<int>(SendMessageW(Control(Id::UnloadedListId), LB_GETCURSEL, 0, 0));
    }
    // Where a child window stands in its parent's client area.
    TBounds Bounds(Id id) const {
        RECT rect;
        GetWindowRect(Control(id), &rect);
        MapWindowPoints(nullptr, GetParent(Control(id)), reinterpret_cast<POINT*>(&rect), 2);
        return {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
    }
    TSize Client() const {
        RECT rect;
        GetClientRect(window->Handle(), &rect);
        return {rect.right, rect.bottom};
    }
    // The window's client area `wider` and `taller` design pixels larger
    // than at the design size, repainted.
    void Grow(int wider, int taller) {
        RECT outer;
        GetWindowRect(window->Handle(), &outer);
        const TSize client = Client();
        const TSize design = DesignClientSize(window->PixelScale());
        SetWindowPos(window->Handle(), nullptr, 0, 0,
                     outer.right - outer.left - client.Width + design.Width +
                         Scaled(wider, window->PixelScale()),
                     outer.bottom - outer.top - client.Height + design.Height +
                         Scaled(taller, window->PixelScale()),
                     SWP_NOMOVE | SWP_NOZORDER);
        RedrawWindow(window->Handle(), nullptr, nullptr,
                     RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    }
    // The pixels on screen where `control` stands.
    static Image Pixels(HWND control) {
        RECT rect;
        GetClientRect(control, &rect);
        HDC dc = GetDC(control);
        Image image{rect.right, rect.bottom, {}};
        for (int y = 0; y < rect.bottom; ++y) {
            for (int x = 0; x < rect.right; ++x) image.Pixels.push_back(GetPixel(dc, x, y));
        }
        ReleaseDC(control, dc);
        return image;
    }
    // Keys and mouse buttons as the user's hardware gives them; returns once
    // the window has taken the last of them.
    void Send(std::vector<INPUT> inputs) {
        const INPUT& last = inputs.back();
        awaited = last.type == INPUT_KEYBOARD             ? last.ki.wVk
                  : last.mi.dwFlags & MOUSEEVENTF_RIGHTUP ? WM_RBUTTONUP
                  : last.mi.dwFlags & MOUSEEVENTF_LEFTUP  ? WM_LBUTTONUP
                                                          : WM_MOUSEMOVE;
        arrived = false;
        HHOOK keys = SetWindowsHookExW(WH_KEYBOARD, SeeKey, nullptr, GetCurrentThreadId());
        HHOOK mouse = SetWindowsHookExW(WH_MOUSE, SeeMouse, nullptr, GetCurrentThreadId());
        SendInOrder(inputs);
        for (int turn = 0; turn < 100 && !arrived; ++turn) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
            Turn();
        }
        UnhookWindowsHookEx(keys);
        UnhookWindowsHookEx(mouse);
        ASSERT_TRUE(arrived) << "the input did not arrive";
    }
    static inline bool arrived = false;
    static inline WPARAM awaited = 0;
    static LRESULT CALLBACK SeeKey(int code, WPARAM key, LPARAM flags) {
        // Bit 31: the key is being let go.
        if (code == HC_ACTION && key == awaited && (flags & 0x80000000)) arrived = true;
        return CallNextHookEx(nullptr, code, key, flags);
    }
    static LRESULT CALLBACK SeeMouse(int code, WPARAM message, LPARAM data) {
        if (code == HC_ACTION && message == awaited) arrived = true;
        return CallNextHookEx(nullptr, code, message, data);
    }
    // A point on the screen in row `row` of UnloadedList, `across` of the way
    // from its left edge to its right; rows past the last one are where
    // they would be.
    POINT OnRow(int row, double across = 0.1) const {
        HWND list = Control(Id::UnloadedListId);
        RECT rect;
        SendMessageW(list, LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&rect));
        const LONG height = rect.bottom - rect.top;
        POINT point{rect.left + static_cast<LONG>((rect.right - rect.left) * across),
                    rect.top + row * height + height / 2};
        ClientToScreen(list, &point);
        return point;
    }

    Lines Calls(const std::string& start) const {
        Lines calls;
        std::copy_if(devices.Calls.begin(), devices.Calls.end(), std::back_inserter(calls),
                     [&](const std::string& call) { return call.starts_with(start); });
        return calls;
    }
};
