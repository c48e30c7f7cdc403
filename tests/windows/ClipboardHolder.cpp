// SPDX-License-Identifier: MIT
// Holds the clipboard open, as another program may, until it is told to let go.
//
// usage: ClipboardHolder HELD_EVENT RELEASE_EVENT
// Sets the first named event once the clipboard is open, then waits for the second.
#include <windows.h>

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    HANDLE held = OpenEventA(EVENT_MODIFY_STATE, FALSE, argv[1]);
    HANDLE release = OpenEventA(SYNCHRONIZE, FALSE, argv[2]);
    if (held == nullptr || release == nullptr || !OpenClipboard(nullptr)) return 1;
    SetEvent(held);
    WaitForSingleObject(release, INFINITE);
    CloseClipboard();
    return 0;
}
