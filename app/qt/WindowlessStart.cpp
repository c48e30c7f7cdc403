// SPDX-License-Identifier: MIT
// A start where Qt can open no window.
#include "app/qt/WindowlessStart.h"

#include <QDir>
#include <QLibraryInfo>
#include <QString>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/qt/WindowPlatform.h"

namespace {

// Ends a start that can open no window with a message and exit status 1. ExitUnlessADisplayIsGiven
// checks the environment and arguments alone, while PlatformFailureExits spans the creation of the
// QApplication: it works out the reason beforehand and installs ExitOnFatal, which prints it. Qt
// takes a plain function as handler, so the two share these variables, and only one such object
// may live at a time.
QtMessageHandler previousHandler = nullptr;
std::string whyNoPlatform;

void ExitOnFatal(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type != QtFatalMsg) {
        // Never null here: qInstallMessageHandler returns Qt's default handler where no other was
        // installed.
        previousHandler(type, context, message);
        return;
    }
    std::fprintf(stderr, "Tarnwick: cannot open the window: %s\n", whyNoPlatform.c_str());
    std::fflush(stderr);
    // Ends the process before control returns to Qt, which would abort after a fatal message. No
    // destructors or exit handlers run, hence the flush above.
    std::_Exit(1);
}

bool Set(const char* variable) {
    const char* value = std::getenv(variable);
    // A variable set to an empty value counts as not set.
    return value != nullptr && *value != '\0';
}

std::string Variable(const char* variable) {
    const char* value = std::getenv(variable);
    return value != nullptr ? value : "";
}

// Where Qt looks for platform plugins: QT_PLUGIN_PATH's folders, then its
// own. Each plugin's file is named after its platform, but for "wayland",
// which qt6-wayland's libqwayland-generic.so serves.
bool PluginInstalled(const std::string& name) {
    QStringList folders = qEnvironmentVariable("QT_PLUGIN_PATH").split(':', Qt::SkipEmptyParts);
    folders << QLibraryInfo::path(QLibraryInfo::PluginsPath);
    // For example, "xcb" gives platforms/libqxcb.so.
    const QString file = "platforms/libq" +
                         QString::fromStdString(name == "wayland" ? "wayland-generic" : name) +
                         ".so";
    for (const QString& folder : folders) {
        if (QDir(folder).exists(file)) return true;
    }
    return false;
}

std::string RequestedPlatform(int argc, char* argv[]) {
    // The bound guarantees a value after the option; a -platform that ends the line is passed over
    // and the environment decides.
    for (int arg = 1; arg + 1 < argc; ++arg) {
        if (std::strcmp(argv[arg], "-platform") == 0 || std::strcmp(argv[arg], "--platform") == 0)
            return argv[arg + 1];
    }
    return Variable("QT_QPA_PLATFORM");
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

PlatformFailureExits::PlatformFailureExits(int argc, char* argv[]) {
    // Filled in before the handler is installed, so the reason is ready for the first fatal
    // message.
    whyNoPlatform = WhyNoPlatform({RequestedPlatform(argc, argv), Variable("WAYLAND_DISPLAY"),
                                   Variable("DISPLAY"), PluginInstalled});
    previousHandler = qInstallMessageHandler(ExitOnFatal);
}

PlatformFailureExits::~PlatformFailureExits() { qInstallMessageHandler(previousHandler); }
