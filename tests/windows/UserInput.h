// SPDX-License-Identifier: MIT
// Keys and mouse buttons as the user's hardware gives them, for SendInput:
// they go to the foreground window, whichever process it belongs to.
#pragma once

#include <windows.h>

#include <initializer_list>
#include <iterator>
#include <vector>

inline INPUT Key(WORD key, bool up = false) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    return input;
}

// The pointer moved to `screen`, with the button events in `flags`.
inline INPUT Mouse(POINT screen, DWORD flags) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dx = MulDiv(screen.x, 65535, GetSystemMetrics(SM_CXSCREEN) - 1);
    input.mi.dy = MulDiv(screen.y, 65535, GetSystemMetrics(SM_CYSCREEN) - 1);
    input.mi.dwFlags = flags | MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    return input;
}

// The keys pressed in order, then let go in reverse.
inline std::vector<INPUT> Chord(std::initializer_list<WORD> keys) {
    std::vector<INPUT> inputs;
    for (WORD key : keys) inputs.push_back(Key(key));
    for (auto key = std::rbegin(keys); key != std::rend(keys); ++key) {
        inputs.push_back(Key(*key, true));
    }
    return inputs;
}

inline std::vector<INPUT> Click(POINT screen, bool right = false) {
    return {Mouse(screen, 0), Mouse(screen, right ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_LEFTDOWN),
            Mouse(screen, right ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_LEFTUP)};
}

// Sends the inputs in order. Wine may move its pointer back to where the X
// server's pointer stands, and deliver a button there, so the X pointer is
// moved to each mouse input's point first.
inline void SendInOrder(const std::vector<INPUT>& inputs) {
    for (INPUT input : inputs) {
        if (input.type == INPUT_MOUSE) {
            SetCursorPos(MulDiv(input.mi.dx, GetSystemMetrics(SM_CXSCREEN) - 1, 65535),
                         MulDiv(input.mi.dy, GetSystemMetrics(SM_CYSCREEN) - 1, 65535));
        }
        SendInput(1, &input, sizeof(INPUT));
    }
}

inline std::vector<INPUT> Drag(POINT from, POINT to) {
    return {Mouse(from, 0), Mouse(from, MOUSEEVENTF_LEFTDOWN), Mouse(to, 0),
            Mouse(to, MOUSEEVENTF_LEFTUP)};
}
