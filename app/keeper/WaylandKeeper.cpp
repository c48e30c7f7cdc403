// SPDX-License-Identifier: MIT
// tarnwick-wayland-keeper: serves the text that Tarnwick left on a Wayland
// seat's selection after the program has ended, until another client sets
// the selection or the compositor goes away. It sets the selection through
// the data-control protocol (zwlr_data_control_manager_v1, or
// ext_data_control_manager_v1), which needs no surface and no keyboard
// focus: nothing to see, nothing that takes the focus. Plain libwayland-client,
// no toolkit, no device library.
//
// usage: tarnwick-wayland-keeper
// Standard input is a stream socket carrying the text in the form that
// app/keeper/KeptText.h gives, then the end of the stream. Once the keeper
// has set the selection it writes "K" back on that socket; it closes it
// without a word, with exit status 0, when the compositor offers no
// data-control protocol (it keeps selections itself, or keeps none).
#include <wayland-client.h>

#include <unistd.h>
#include <array>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

#include "app/keeper/KeeperProcess.h"
#include "app/keeper/KeptText.h"
#include "ext-data-control-client.h"
#include "wlr-data-control-client.h"

namespace {

// The two protocols are the same messages in the same order under two
// names; the keeper speaks either through the interface it bound.
static_assert(ZWLR_DATA_CONTROL_MANAGER_V1_CREATE_DATA_SOURCE ==
                  EXT_DATA_CONTROL_MANAGER_V1_CREATE_DATA_SOURCE &&
              ZWLR_DATA_CONTROL_MANAGER_V1_GET_DATA_DEVICE ==
                  EXT_DATA_CONTROL_MANAGER_V1_GET_DATA_DEVICE &&
              ZWLR_DATA_CONTROL_DEVICE_V1_SET_SELECTION ==
                  EXT_DATA_CONTROL_DEVICE_V1_SET_SELECTION &&
              ZWLR_DATA_CONTROL_SOURCE_V1_OFFER == EXT_DATA_CONTROL_SOURCE_V1_OFFER &&
              ZWLR_DATA_CONTROL_OFFER_V1_DESTROY == EXT_DATA_CONTROL_OFFER_V1_DESTROY);

struct TDataControl {
    const wl_interface* Manager;
    const wl_interface* Device;
    const wl_interface* Source;
};

constexpr TDataControl Wlr{&zwlr_data_control_manager_v1_interface,
                           &zwlr_data_control_device_v1_interface,
                           &zwlr_data_control_source_v1_interface};
constexpr TDataControl Ext{&ext_data_control_manager_v1_interface,
                           &ext_data_control_device_v1_interface,
                           &ext_data_control_source_v1_interface};

// The types that the program's Qt offered, and the X11 ones that other
// clients (and the compositors' X bridges) ask for by name. STRING is
// ISO-8859-1 by definition; TEXT is the owner's choice, Latin-1 as the X11
// keeper gives it.
constexpr std::array<const char*, 5> MimeTypes = {"text/plain;charset=utf-8", "text/plain",
                                                  "UTF8_STRING", "STRING", "TEXT"};

// Writes all of `bytes`; a reader that has gone away ends the write, as it
// ends nothing else of the keeper.
void WriteAll(int fd, const std::string& bytes) {
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t count = write(fd, bytes.data() + written, bytes.size() - written);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) return;
        written += static_cast<std::size_t>(count);
    }
}

class Keeper {
  public:
    explicit Keeper(TKeptText text) : text_(std::move(text)) {
        display_ = wl_display_connect(nullptr);
        if (display_ == nullptr) throw std::runtime_error("cannot connect to the Wayland display");
        registry_ = wl_display_get_registry(display_);
        wl_registry_add_listener(registry_, &RegistryListener, this);
        Roundtrip();
    }
    Keeper(const Keeper&) = delete;
    Keeper& operator=(const Keeper&) = delete;
    ~Keeper() {
        // The compositor forgets them with the connection; this side's
        // proxies go first.
        for (wl_proxy* proxy : {source_, device_, manager_, seat_}) {
            if (proxy != nullptr) wl_proxy_destroy(proxy);
        }
        wl_registry_destroy(registry_);
        wl_display_disconnect(display_);
    }

    // Sets the selection to the text; false when the compositor offers no
    // data-control protocol.
    bool Take() {
        if (manager_ == nullptr) return false;
        if (seat_ == nullptr) throw std::runtime_error("the compositor offers no seat");
        const uint32_t version = wl_proxy_get_version(manager_);
        device_ = wl_proxy_marshal_flags(manager_, ZWLR_DATA_CONTROL_MANAGER_V1_GET_DATA_DEVICE,
                                         protocol_->Device, version, 0, nullptr, seat_);
        wl_proxy_add_listener(device_, Listener(DeviceListener), this);
        source_ = wl_proxy_marshal_flags(manager_, ZWLR_DATA_CONTROL_MANAGER_V1_CREATE_DATA_SOURCE,
                                         protocol_->Source, version, 0, nullptr);
        wl_proxy_add_listener(source_, Listener(SourceListener), this);
        for (const char* type : MimeTypes) {
            wl_proxy_marshal_flags(source_, ZWLR_DATA_CONTROL_SOURCE_V1_OFFER, nullptr, version, 0,
                                   type);
        }
        wl_proxy_marshal_flags(device_, ZWLR_DATA_CONTROL_DEVICE_V1_SET_SELECTION, nullptr, version,
                               0, source_);
        Roundtrip();
        if (done_) throw std::runtime_error("the compositor refused the selection");
        return true;
    }

    // Answers requests until another client sets the selection, the seat
    // goes, or the connection to the compositor ends.
    void Serve() {
        while (!done_ && wl_display_dispatch(display_) >= 0) {
        }
    }

  private:
    // The data-control listener tables are laid out as the protocols'
    // events are numbered, as wayland-scanner's own listener structures are,
    // and serve both protocols.
    struct TDeviceListener {
        void (*DataOffer)(void*, wl_proxy*, wl_proxy*);
        void (*Selection)(void*, wl_proxy*, wl_proxy*);
        void (*Finished)(void*, wl_proxy*);
        void (*PrimarySelection)(void*, wl_proxy*, wl_proxy*);
    };
    struct TSourceListener {
        void (*Send)(void*, wl_proxy*, const char*, int32_t);
        void (*Cancelled)(void*, wl_proxy*);
    };

    template <typename Table>
    static void (**Listener(const Table& table))(void) {
        return reinterpret_cast<void (**)(void)>(const_cast<Table*>(&table));
    }

    static Keeper& Of(void* data) { return *static_cast<Keeper*>(data); }

    static void OnGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface,
                         uint32_t) {
        Keeper& keeper = Of(data);
        const auto bind = [&](const wl_interface* type) {
            return static_cast<wl_proxy*>(wl_registry_bind(registry, name, type, 1));
        };
        if (std::strcmp(interface, wl_seat_interface.name) == 0 && keeper.seat_ == nullptr) {
            keeper.seat_ = bind(&wl_seat_interface);
        } else if (keeper.manager_ == nullptr) {
            // Either will do; the first one offered is taken.
            for (const TDataControl* protocol : {&Wlr, &Ext}) {
                if (std::strcmp(interface, protocol->Manager->name) == 0) {
                    keeper.manager_ = bind(protocol->Manager);
                    keeper.protocol_ = protocol;
                }
            }
        }
    }
    static void OnGlobalRemove(void*, wl_registry*, uint32_t) {}

    // Every offer is another client's selection or the keeper's own; the
    // keeper reads none of them.
    static void OnDataOffer(void*, wl_proxy*, wl_proxy* offer) {
        wl_proxy_marshal_flags(offer, ZWLR_DATA_CONTROL_OFFER_V1_DESTROY, nullptr,
                               wl_proxy_get_version(offer), WL_MARSHAL_FLAG_DESTROY);
    }
    static void OnSelection(void*, wl_proxy*, wl_proxy*) {}
    static void OnFinished(void* data, wl_proxy*) { Of(data).done_ = true; }

    static void OnSend(void* data, wl_proxy*, const char* type, int32_t fd) {
        const TKeptText& text = Of(data).text_;
        const bool latin1 = std::strcmp(type, "STRING") == 0 || std::strcmp(type, "TEXT") == 0;
        WriteAll(fd, latin1 ? text.Latin1 : text.Utf8);
        close(fd);
    }
    // Another client has set the selection.
    static void OnCancelled(void* data, wl_proxy*) { Of(data).done_ = true; }

    static constexpr wl_registry_listener RegistryListener{OnGlobal, OnGlobalRemove};
    static constexpr TDeviceListener DeviceListener{OnDataOffer, OnSelection, OnFinished,
                                                    OnSelection};
    static constexpr TSourceListener SourceListener{OnSend, OnCancelled};

    void Roundtrip() {
        if (wl_display_roundtrip(display_) < 0)
            throw std::runtime_error("the Wayland compositor has gone away");
    }

    TKeptText text_;
    wl_display* display_ = nullptr;
    wl_registry* registry_ = nullptr;
    wl_proxy* seat_ = nullptr;
    wl_proxy* manager_ = nullptr;
    const TDataControl* protocol_ = nullptr;
    wl_proxy* device_ = nullptr;
    wl_proxy* source_ = nullptr;
    bool done_ = false;
};

int Run(int argc, char*[]) {
    if (argc != 1) throw std::runtime_error("usage: tarnwick-wayland-keeper");
    LeaveTheTerminal();

    Keeper keeper(ParseKeeperMessage(ReadStandardInput()));
    if (!keeper.Take()) return 0;
    SayServingAndDetach();
    keeper.Serve();
    return 0;
}

}  // namespace

int main(int argc, char* argv[]) { return KeeperMain("tarnwick-wayland-keeper", Run, argc, argv); }
