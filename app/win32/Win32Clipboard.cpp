// SPDX-License-Identifier: MIT
// The clipboard on Win32.
#include "app/win32/Win32Clipboard.h"

#include <cstring>
#include <new>

#include "text/DisplayText.h"
#include "windows/WideText.h"

namespace {

// The text in the ANSI code page; `lost` tells whether some character had no
// place in it.
std::string AnsiText(const std::wstring& text, bool& lost) {
    // Starts as false, so that the early returns for empty text and for a UTF-8 code page report
    // no loss.
    lost = false;
    if (text.empty()) return {};
    const int length = static_cast<int>(text.size());
    // A UTF-8 code page holds everything, and takes neither flags nor a default.
    if (GetACP() == CP_UTF8) return Utf8FromWide(text);
    BOOL usedDefault = FALSE;
    // The first call only measures. The length is passed explicitly, so `size` counts no
    // terminator.
    const int size = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(), length, nullptr,
                                         0, nullptr, &usedDefault);
    std::string result(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(), length, result.data(), size,
                        nullptr, &usedDefault);
    lost = usedDefault != FALSE;
    return result;
}

// Movable memory, because SetClipboardData demands it. Once that call succeeds the system owns the
// block, and the program must not free it.
HGLOBAL SharedBlock(const void* data, std::size_t size) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, size);
    if (block == nullptr) throw std::bad_alloc();
    std::memcpy(GlobalLock(block), data, size);
    GlobalUnlock(block);
    return block;
}

// Holds the clipboard open for a scope. If opening fails, the constructor throws and there is
// nothing to close.
class OpenedClipboard {
  public:
    explicit OpenedClipboard(HWND owner) {
        if (!OpenClipboard(owner)) throw EClipboardError();
    }
    ~OpenedClipboard() { CloseClipboard(); }
    OpenedClipboard(const OpenedClipboard&) = delete;
    OpenedClipboard& operator=(const OpenedClipboard&) = delete;
};

}  // namespace

void Win32Clipboard::SetAsText(const std::string& text) {
    const std::wstring wide = WideFromUtf8(DisplayText(text));
    bool lost = false;
    const std::string ansi = AnsiText(wide, lost);

    OpenedClipboard clipboard(owner_);
    // Allocated before the clipboard is emptied, so a failed allocation here leaves the previous
    // contents in place. The extra byte is the terminator.
    HGLOBAL ansiBlock = SharedBlock(ansi.c_str(), ansi.size() + 1);
    EmptyClipboard();
    SetClipboardData(CF_TEXT, ansiBlock);
    // Windows derives CF_UNICODETEXT from CF_TEXT by itself, which is enough while nothing was
    // lost.
    if (lost) {
        SetClipboardData(CF_UNICODETEXT,
                         SharedBlock(wide.c_str(), (wide.size() + 1) * sizeof(wchar_t)));
    }
}
