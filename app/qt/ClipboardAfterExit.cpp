// SPDX-License-Identifier: MIT
// The clipboard's text after the program has ended: a check of who owns the
// selection, and the start of a keeper with the text.
#include "app/qt/ClipboardAfterExit.h"

#include <dlfcn.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xcb/xcb.h>

#include <QtGui/qguiapplication_platform.h>
#include <QClipboard>
#include <QGuiApplication>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>

#include "app/keeper/KeptText.h"
#include "app/keeper/XcbReply.h"
#include "app/qt/KeeperChoice.h"

extern char** environ;

namespace {

// The keeper answers as soon as it owns the selection; this bounds the wait
// for a keeper that never gets there.
constexpr int KeeperAnswerMilliseconds = 5000;

// The five calls of libxcb that the check makes, from the copy that Qt's
// platform plugin has loaded: the program itself does not need the library,
// which spares every symbol search at start a walk through it.
struct TXcb {
    decltype(&xcb_intern_atom) InternAtom;
    decltype(&xcb_intern_atom_reply) InternAtomReply;
    decltype(&xcb_get_selection_owner) GetSelectionOwner;
    decltype(&xcb_get_selection_owner_reply) GetSelectionOwnerReply;
    decltype(&xcb_get_setup) GetSetup;
};

template <typename Function>
Function Resolve(void* library, const char* name) {
    void* address = dlsym(library, name);
    if (address == nullptr) throw std::runtime_error(std::string("Cannot find ") + name);
    return reinterpret_cast<Function>(address);
}

TXcb LoadedXcb() {
    void* library = dlopen("libxcb.so.1", RTLD_NOW | RTLD_NOLOAD);
    if (library == nullptr) throw std::runtime_error("The X library libxcb.so.1 is not loaded");
    // Qt's plugin holds the library until the process ends; so does this reference.
    return {
        Resolve<decltype(&xcb_intern_atom)>(library, "xcb_intern_atom"),
        Resolve<decltype(&xcb_intern_atom_reply)>(library, "xcb_intern_atom_reply"),
        Resolve<decltype(&xcb_get_selection_owner)>(library, "xcb_get_selection_owner"),
        Resolve<decltype(&xcb_get_selection_owner_reply)>(library, "xcb_get_selection_owner_reply"),
        Resolve<decltype(&xcb_get_setup)>(library, "xcb_get_setup")};
}

// The calls of libwayland-client that the compositor's check makes. Qt's
// Wayland plugin has loaded the library on a native Wayland window; through
// XWayland it is loaded only for the check.
struct TWayland {
    decltype(&wl_display_connect) DisplayConnect;
    decltype(&wl_display_disconnect) DisplayDisconnect;
    decltype(&wl_display_roundtrip) DisplayRoundtrip;
    decltype(&wl_proxy_marshal_flags) ProxyMarshalFlags;
    decltype(&wl_proxy_add_listener) ProxyAddListener;
    decltype(&wl_proxy_destroy) ProxyDestroy;
    decltype(&wl_proxy_get_version) ProxyGetVersion;
    const wl_interface* RegistryInterface;
};

TWayland LoadedWayland() {
    void* library = dlopen("libwayland-client.so.0", RTLD_NOW);
    if (library == nullptr) {
        throw std::runtime_error(std::string("Cannot load the Wayland library: ") + dlerror());
    }
    // Held until the process ends, as Qt's plugin holds it.
    return {Resolve<decltype(&wl_display_connect)>(library, "wl_display_connect"),
            Resolve<decltype(&wl_display_disconnect)>(library, "wl_display_disconnect"),
            Resolve<decltype(&wl_display_roundtrip)>(library, "wl_display_roundtrip"),
            Resolve<decltype(&wl_proxy_marshal_flags)>(library, "wl_proxy_marshal_flags"),
            Resolve<decltype(&wl_proxy_add_listener)>(library, "wl_proxy_add_listener"),
            Resolve<decltype(&wl_proxy_destroy)>(library, "wl_proxy_destroy"),
            Resolve<decltype(&wl_proxy_get_version)>(library, "wl_proxy_get_version"),
            Resolve<const wl_interface*>(library, "wl_registry_interface")};
}

void OnGlobal(void* data, wl_registry*, uint32_t, const char* interface, uint32_t) {
    for (const char* manager : DataControlManagers) {
        if (std::string_view(interface) == manager) *static_cast<bool*>(data) = true;
    }
}
void OnGlobalRemove(void*, wl_registry*, uint32_t) {}
constexpr wl_registry_listener DataControlListener{OnGlobal, OnGlobalRemove};

// Whether the compositor offers a data-control protocol: the globals of a
// connection of its own, as the keeper would see them. A compositor that
// cannot be reached (a WAYLAND_DISPLAY left over in an X11 session, say)
// offers none.
bool CompositorOffersDataControl() {
    const TWayland wayland = LoadedWayland();
    wl_display* display = wayland.DisplayConnect(nullptr);
    if (display == nullptr) return false;
    auto* registry = wayland.ProxyMarshalFlags(
        reinterpret_cast<wl_proxy*>(display), WL_DISPLAY_GET_REGISTRY, wayland.RegistryInterface,
        wayland.ProxyGetVersion(reinterpret_cast<wl_proxy*>(display)), 0, nullptr);
    bool offered = false;
    wayland.ProxyAddListener(
        registry,
        reinterpret_cast<void (**)(void)>(const_cast<wl_registry_listener*>(&DataControlListener)),
        &offered);
    const int status = wayland.DisplayRoundtrip(display);
    wayland.ProxyDestroy(registry);
    wayland.DisplayDisconnect(display);
    if (status < 0) throw std::runtime_error("The Wayland compositor has gone away");
    return offered;
}

xcb_window_t SelectionOwner(const TXcb& xcb, xcb_connection_t* connection, const char* name) {
    auto atom = Owned(xcb.InternAtomReply(
        connection, xcb.InternAtom(connection, 0, std::strlen(name), name), nullptr));
    if (!atom) throw std::runtime_error(std::string("Cannot intern the X atom ") + name);
    auto owner = Owned(xcb.GetSelectionOwnerReply(
        connection, xcb.GetSelectionOwner(connection, atom->atom), nullptr));
    if (!owner) throw std::runtime_error(std::string("Cannot read the owner of ") + name);
    return owner->owner;
}

// A window of this connection: its id lies in the connection's own range.
bool OwnWindow(const TXcb& xcb, xcb_connection_t* connection, xcb_window_t window) {
    const xcb_setup_t* setup = xcb.GetSetup(connection);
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
pid_t Spawn(const std::filesystem::path& keeper, const std::string& argument, int input) {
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
    char* arguments[] = {const_cast<char*>(path.c_str()), const_cast<char*>(argument.c_str()),
                         nullptr};
    if (argument.empty()) arguments[1] = nullptr;
    pid_t pid = 0;
    const int error = posix_spawn(&pid, path.c_str(), &actions, &attributes, arguments, environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) throw std::runtime_error(SystemError("Cannot start " + path, error));
    return pid;
}

// Starts `keeper` with `argument` (none when empty) and waits for its word.
void StartKeeper(const std::filesystem::path& keeper, const std::string& argument,
                 const QString& text) {
    // Qt's own answers to UTF8_STRING and to STRING while the program ran.
    const TKeptText kept{text.toUtf8().toStdString(), text.toLatin1().toStdString()};

    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
        throw std::runtime_error(SystemError("Cannot start the clipboard keeper", errno));
    }
    Descriptor ours(ends[0]);
    Descriptor theirs(ends[1]);
    const pid_t pid = Spawn(keeper, argument, theirs.Get());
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

    // No word: the keeper has ended, either with nothing to do (status 0:
    // the clipboard changed hands meanwhile, or the compositor keeps
    // selections itself) or with its own message on standard error.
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

bool SameClient(const TXcb& xcb, xcb_connection_t* connection, xcb_window_t one,
                xcb_window_t other) {
    const uint32_t mask = xcb.GetSetup(connection)->resource_id_mask;
    return one != XCB_NONE && other != XCB_NONE && (one & ~mask) == (other & ~mask);
}

bool WaylandSession() {
    const char* display = std::getenv("WAYLAND_DISPLAY");
    return display != nullptr && *display != '\0';
}

}  // namespace

void KeepClipboardAfterExit(const std::filesystem::path& programFolder) {
    // The text only once this program is known to own the clipboard: another
    // owner's would be a round trip to that owner, however slow it answers.
    const auto text = [] { return QGuiApplication::clipboard()->text(QClipboard::Clipboard); };
    TClipboardAtExit at;
    at.WaylandSession = WaylandSession();
    std::string owner;
    if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()) {
        xcb_connection_t* connection = x11->connection();
        const TXcb xcb = LoadedXcb();
        const xcb_window_t clipboardOwner = SelectionOwner(xcb, connection, "CLIPBOARD");
        at.Copied = OwnWindow(xcb, connection, clipboardOwner) && !text().isEmpty();
        if (!at.Copied) return;
        owner = std::to_string(clipboardOwner);
        const xcb_window_t manager = SelectionOwner(xcb, connection, "CLIPBOARD_MANAGER");
        at.ClipboardManager = manager != XCB_NONE;
        // XWayland serves one screen.
        at.ManagerIsCompositors =
            at.ClipboardManager &&
            SameClient(xcb, connection, manager, SelectionOwner(xcb, connection, "WM_S0"));
    } else if (QGuiApplication::platformName() == QLatin1String("wayland")) {
        at.WaylandPlatform = true;
        at.Copied = QGuiApplication::clipboard()->ownsClipboard() && !text().isEmpty();
    }
    // The compositor is asked only where the Wayland keeper would serve.
    at.DataControl = true;
    if (KeeperFor(at) == EKeeper::Wayland) at.DataControl = CompositorOffersDataControl();
    switch (KeeperFor(at)) {
        case EKeeper::None:
            return;
        case EKeeper::X11:
            StartKeeper(programFolder / "tarnwick-clipboard-keeper", owner, text());
            return;
        case EKeeper::Wayland:
            StartKeeper(programFolder / "tarnwick-wayland-keeper", "", text());
            return;
    }
}
