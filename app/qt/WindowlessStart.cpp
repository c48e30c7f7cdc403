// SPDX-License-Identifier: MIT
// A start where Qt can open no window.
#include "app/qt/WindowlessStart.h"

#include <QString>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

QtMessageHandler previousHandler = nullptr;

void ExitOnFatal(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type != QtFatalMsg) {
        previousHandler(type, context, message);
        return;
    }
    std::fprintf(stderr, "Tarnwick: cannot open the window: %s\n", qPrintable(message));
    std::fflush(stderr);
    std::_Exit(1);
}

bool Set(const char* variable) {
    const char* value = std::getenv(variable);
    return value != nullptr && *value != '\0';
}

}  // namespace

void ExitUnlessADisplayIsGiven(int argc, char* argv[]) {
    if (Set("DISPLAY") || Set("WAYLAND_DISPLAY") || Set("QT_QPA_PLATFORM")) return;
    for (int arg = 1; arg < argc; ++arg) {
        if (std::strcmp(argv[arg], "-platform") == 0 || std::strcmp(argv[arg], "--platform") == 0) {
            return;
        }
    }
    std::fputs(
        "Tarnwick: no display: Tarnwick is a window program and needs a desktop session\n"
        "(neither DISPLAY nor WAYLAND_DISPLAY is set). Start it from a terminal on the\n"
        "desktop or over \"ssh -X\".\n",
        stderr);
    std::exit(1);
}

PlatformFailureExits::PlatformFailureExits() {
    previousHandler = qInstallMessageHandler(ExitOnFatal);
}

PlatformFailureExits::~PlatformFailureExits() { qInstallMessageHandler(previousHandler); }
