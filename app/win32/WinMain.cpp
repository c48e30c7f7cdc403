// SPDX-License-Identifier: MIT
// Program entry on Windows: sets up the application object, creates the main
// window, runs the message loop until the window closes, and releases the
// arrays. A window that cannot be created is reported in the error box, and
// the program ends with exit code 1.
#include <windows.h>

#include <filesystem>

#include "app/core/Application.h"
#include "app/core/ApplicationTitle.h"
#include "app/core/MainUnit.h"
#include "app/win32/Win32ErrorBox.h"
#include "app/win32/Win32MainForm.h"
#include "app/win32/Win32MessageLoop.h"
#include "windows/ModuleFileName.h"
#include "windows/WideText.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int showMode) {
    // The running executable's folder, never the current directory.
    const std::filesystem::path program = ModuleFileName(nullptr);
    const std::filesystem::path programFolder = program.parent_path();
    TMainUnit unit(OSTRELLibrary(programFolder), programFolder);

    Win32ErrorBox errorBox;
    TApplication application(ApplicationTitle(Utf8FromWide(program.wstring())), errorBox);
    const bool ran = application.Dispatch([&] {
        Win32MainForm mainForm(application, unit);
        mainForm.ShowCentred(showMode);
        RunMessageLoop(application, mainForm);
    });
    if (!ran) return 1;
    // The window is gone; the unit releases the catalogue, then the device table.
    return 0;
}
