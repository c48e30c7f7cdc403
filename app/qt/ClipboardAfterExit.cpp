// SPDX-License-Identifier: MIT
// The clipboard's text after the program has ended, on X11: a check of who
// owns the selection, and the start of the keeper with the text.
#include "app/qt/ClipboardAfterExit.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QtGui/qguiapplication_platform.h>
#include <QClipboard>
#include <QGuiApplication>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

#include "app/keeper/KeptText.h"
#include "app/keeper/XcbReply.h"

extern char** environ;

namespace {

// The keeper answers as soon as it owns the selection; this bounds the wait
// for a keeper that never gets there.
constexpr int KeeperAnswerMilliseconds = 5000;

xcb_window_t SelectionOwner(xcb_connection_t* connection, const char* name) {
    auto atom = Owned(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr));
    if (!atom) throw std::runtime_error(std::string("Cannot intern the X atom ") + name);
    auto owner = Owned(xcb_get_selection_owner_reply(
        connection, xcb_get_selection_owner(connection, atom->atom), nullptr));
    if (!owner) throw std::runtime_error(std::string("Cannot read the owner of ") + name);
    return owner->owner;
}

// A window of this connection: its id lies in the connection's own range.
bool OwnWindow(xcb_connection_t* connection, xcb_window_t window) {
    const xcb_setup_t* setup = xcb_get_setup(connection);
    return window != XCB_NONE && (window & ~setup->resource_id_mask) == setup->resource_id_base;
}

std::string SystemError(const std::string& what, int error) {
    return what + ": " + std::strerror(error);
}

class Descriptor {
  public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() { Close(); }
    int Get() const { return fd_; }
    void Close() {
        if (fd_ >= 0) close(fd_);
        fd_ = -1;
    }

  private:
    int fd_;
};

void SendAll(int fd, const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t count = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) {
            throw std::runtime_error(
                SystemError("Cannot hand the text to the clipboard keeper", errno));
        }
        sent += static_cast<std::size_t>(count);
    }
}

// Starts the keeper in a session of its own with one end of a socket pair as
// its standard input, and nothing else of this process: no other descriptor,
// so neither the X connection nor anything of the device library.
pid_t Spawn(const std::filesystem::path& keeper, xcb_window_t owner, int input) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t signalSet;
    sigemptyset(&signalSet);
    posix_spawnattr_setsigmask(&attributes, &signalSet);
    sigfillset(&signalSet);
    posix_spawnattr_setsigdefault(&attributes, &signalSet);
    posix_spawnattr_setflags(&attributes,
                             POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    const std::string path = keeper.string();
    const std::string ownerText = std::to_string(owner);
    char* arguments[] = {const_cast<char*>(path.c_str()), const_cast<char*>(ownerText.c_str()),
                         nullptr};
    pid_t pid = 0;
    const int error = posix_spawn(&pid, path.c_str(), &actions, &attributes, arguments, environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) throw std::runtime_error(SystemError("Cannot start " + path, error));
    return pid;
}

void StartKeeper(const std::filesystem::path& keeper, xcb_window_t owner, const QString& text) {
    // Qt's own answers to UTF8_STRING and to STRING while the program ran.
    const TKeptText kept{text.toUtf8().toStdString(), text.toLatin1().toStdString()};

    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
        throw std::runtime_error(SystemError("Cannot start the clipboard keeper", errno));
    }
    Descriptor ours(ends[0]);
    Descriptor theirs(ends[1]);
    const pid_t pid = Spawn(keeper, owner, theirs.Get());
    theirs.Close();

    SendAll(ours.Get(), KeeperMessage(kept));
    shutdown(ours.Get(), SHUT_WR);

    pollfd answer{ours.Get(), POLLIN, 0};
    int ready = 0;
    do {
        ready = poll(&answer, 1, KeeperAnswerMilliseconds);
    } while (ready < 0 && errno == EINTR);
    if (ready < 0)
        throw std::runtime_error(SystemError("Cannot wait for the clipboard keeper", errno));
    if (ready == 0) {
        throw std::runtime_error("The clipboard keeper did not take the clipboard in time");
    }
    char word = 0;
    if (read(ours.Get(), &word, 1) == 1 && word == 'K') return;

    // No word: the keeper has ended, either because the clipboard changed
    // hands meanwhile (status 0) or with its own message on standard error.
    int status = 0;
    pid_t waited = 0;
    do {
        waited = waitpid(pid, &status, 0);
    } while (waited < 0 && errno == EINTR);
    if (waited < 0)
        throw std::runtime_error(SystemError("Cannot wait for the clipboard keeper", errno));
    if (!WIFEXITED(status)) throw std::runtime_error("The clipboard keeper was killed");
    if (WEXITSTATUS(status) != 0) {
        throw std::runtime_error("The clipboard keeper failed with exit status " +
                                 std::to_string(WEXITSTATUS(status)));
    }
}

}  // namespace

void KeepClipboardAfterExit(const std::filesystem::path& keeper) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr) return;
    xcb_connection_t* connection = x11->connection();

    const xcb_window_t owner = SelectionOwner(connection, "CLIPBOARD");
    if (!OwnWindow(connection, owner)) return;
    // Qt itself asks a running clipboard manager to save the text (the
    // SAVE_TARGETS conversion) when the application object ends.
    if (SelectionOwner(connection, "CLIPBOARD_MANAGER") != XCB_NONE) return;

    const QString text = QGuiApplication::clipboard()->text(QClipboard::Clipboard);
    if (text.isEmpty()) return;
    StartKeeper(keeper, owner, text);
}
