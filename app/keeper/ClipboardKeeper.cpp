// SPDX-License-Identifier: MIT
// tarnwick-clipboard-keeper: serves the text that Tarnwick left on the X
// CLIPBOARD selection after the program has ended, until another client takes
// the selection or the X server goes away. Plain xcb, so that it starts fast
// and holds nothing of the program: no toolkit, no device library.
//
// usage: tarnwick-clipboard-keeper OWNER
// OWNER is the window that owns CLIPBOARD now; the keeper takes the selection
// only from it. Standard input is a stream socket carrying the text in the
// form that app/keeper/KeptText.h gives, then the end of the stream. Once the
// keeper owns the selection it writes "K" back on that socket; it closes it
// without a word when the selection has changed hands meanwhile.
#include <xcb/xcb.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/keeper/KeeperProcess.h"
#include "app/keeper/KeptText.h"
#include "app/keeper/XcbReply.h"

namespace {

xcb_window_t ParseWindow(const char* text) {
    char* end = nullptr;
    errno = 0;
    const unsigned long value = std::strtoul(text, &end, 0);
    if (errno != 0 || end == text || *end != '\0' || value == 0 || value > 0xFFFFFFFFul) {
        throw std::runtime_error(std::string("not a window: ") + text);
    }
    return static_cast<xcb_window_t>(value);
}

class Keeper {
  public:
    Keeper(xcb_connection_t* connection, TKeptText text)
        : connection_(connection), text_(std::move(text)) {
        clipboard_ = Intern("CLIPBOARD");
        targets_ = Intern("TARGETS");
        timestamp_ = Intern("TIMESTAMP");
        utf8String_ = Intern("UTF8_STRING");
        textAtom_ = Intern("TEXT");
        textPlain_ = Intern("text/plain");
        multiple_ = Intern("MULTIPLE");
        atomPair_ = Intern("ATOM_PAIR");
    }

    // Takes CLIPBOARD from `owner`, under a server grab so that no other
    // client can take it in between. False when `owner` no longer has it.
    bool TakeFrom(xcb_window_t owner) {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
        window_ = xcb_generate_id(connection_);
        // Unmapped and input-only: nothing to see and nothing to focus.
        const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(connection_, 0, window_, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK,
                          &events);
        since_ = ServerTime();

        xcb_grab_server(connection_);
        const bool stillOwner = SelectionOwner() == owner;
        if (stillOwner) {
            xcb_set_selection_owner(connection_, window_, clipboard_, since_);
        }
        xcb_ungrab_server(connection_);
        if (!stillOwner) {
            xcb_flush(connection_);
            return false;
        }
        if (SelectionOwner() != window_) throw std::runtime_error("cannot own the clipboard");
        return true;
    }

    // Answers requests until the selection goes to another client or the
    // connection to the X server ends.
    void Serve() {
        while (auto event = Owned(xcb_wait_for_event(connection_))) {
            switch (event->response_type & 0x7F) {
                case XCB_SELECTION_CLEAR:
                    // Any client may send one: only a new owner ends the keeper.
                    if (reinterpret_cast<xcb_selection_clear_event_t*>(event.get())->selection ==
                            clipboard_ &&
                        SelectionOwner() != window_) {
                        return;
                    }
                    break;
                case XCB_SELECTION_REQUEST:
                    Answer(*reinterpret_cast<xcb_selection_request_event_t*>(event.get()));
                    break;
                default:
                    // Errors too: a requestor that has gone away in the
                    // meantime leaves a BadWindow behind, nothing more.
                    break;
            }
        }
    }

  private:
    xcb_atom_t Intern(const char* name) {
        auto reply = Owned(xcb_intern_atom_reply(
            connection_, xcb_intern_atom(connection_, 0, std::strlen(name), name), nullptr));
        if (!reply) throw std::runtime_error(std::string("cannot intern ") + name);
        return reply->atom;
    }

    xcb_window_t SelectionOwner() {
        auto reply = Owned(xcb_get_selection_owner_reply(
            connection_, xcb_get_selection_owner(connection_, clipboard_), nullptr));
        if (!reply) throw std::runtime_error("cannot read the clipboard's owner");
        return reply->owner;
    }

    // The server's time now, from the property change that naming the window
    // makes; a selection must be taken with a real timestamp.
    xcb_timestamp_t ServerTime() {
        static constexpr char Name[] = "Tarnwick clipboard";
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_, XCB_ATOM_WM_NAME,
                            XCB_ATOM_STRING, 8, sizeof Name - 1, Name);
        xcb_flush(connection_);
        while (auto event = Owned(xcb_wait_for_event(connection_))) {
            if ((event->response_type & 0x7F) == XCB_PROPERTY_NOTIFY) {
                return reinterpret_cast<xcb_property_notify_event_t*>(event.get())->time;
            }
        }
        throw std::runtime_error("the X server has gone away");
    }

    void Answer(const xcb_selection_request_event_t& request) {
        // A requestor of before ICCCM 2 names no property; the target's name
        // serves as one then.
        const xcb_atom_t property =
            request.property != XCB_NONE ? request.property : request.target;
        const bool ours = request.owner == window_ && request.selection == clipboard_ &&
                          (request.time == XCB_CURRENT_TIME || request.time >= since_);
        const bool given =
            ours && (request.target == multiple_
                         ? request.property != XCB_NONE && GiveMultiple(request.requestor, property)
                         : Give(request.requestor, property, request.target));

        xcb_selection_notify_event_t notify{};
        notify.response_type = XCB_SELECTION_NOTIFY;
        notify.time = request.time;
        notify.requestor = request.requestor;
        notify.selection = request.selection;
        notify.target = request.target;
        notify.property = given ? property : XCB_NONE;
        xcb_send_event(connection_, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char*>(&notify));
        xcb_flush(connection_);
    }

    // Writes the target's value to the requestor's property; false for a
    // target that the keeper does not offer.
    bool Give(xcb_window_t requestor, xcb_atom_t property, xcb_atom_t target) {
        if (target == targets_) {
            const std::array<xcb_atom_t, 7> list = {targets_,    multiple_,       timestamp_,
                                                    utf8String_, XCB_ATOM_STRING, textAtom_,
                                                    textPlain_};
            Put(requestor, property, XCB_ATOM_ATOM, 32, list.size(), list.data());
        } else if (target == timestamp_) {
            Put(requestor, property, XCB_ATOM_INTEGER, 32, 1, &since_);
        } else if (target == utf8String_ || target == textPlain_) {
            // text/plain as the program's Qt gave it: the UTF-8 bytes.
            Put(requestor, property, target, 8, text_.Utf8.size(), text_.Utf8.data());
        } else if (target == XCB_ATOM_STRING || target == textAtom_) {
            // TEXT lets the owner choose the encoding: Latin-1, as the
            // program itself answered while it ran.
            Put(requestor, property, XCB_ATOM_STRING, 8, text_.Latin1.size(), text_.Latin1.data());
        } else {
            return false;
        }
        return true;
    }

    // MULTIPLE: the requestor's property holds pairs of a target and a
    // property; each is answered as its own request would be, and a pair
    // that is not has its property replaced by None in the list written back.
    bool GiveMultiple(xcb_window_t requestor, xcb_atom_t property) {
        auto reply = Owned(xcb_get_property_reply(
            connection_,
            xcb_get_property(connection_, 0, requestor, property, XCB_GET_PROPERTY_TYPE_ANY, 0,
                             MaxKeptTextBytes / 4),
            nullptr));
        if (!reply || reply->format != 32 ||
            (reply->type != atomPair_ && reply->type != XCB_ATOM_ATOM)) {
            return false;
        }
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
        std::vector<xcb_atom_t> pairs(atoms, atoms + reply->value_len / 2 * 2);
        for (std::size_t pair = 0; pair < pairs.size(); pair += 2) {
            const xcb_atom_t target = pairs[pair];
            xcb_atom_t& answer = pairs[pair + 1];
            if (target == multiple_ || answer == XCB_NONE || !Give(requestor, answer, target)) {
                answer = XCB_NONE;
            }
        }
        Put(requestor, property, reply->type, 32, pairs.size(), pairs.data());
        return true;
    }

    void Put(xcb_window_t requestor, xcb_atom_t property, xcb_atom_t type, uint8_t format,
             std::size_t count, const void* data) {
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, requestor, property, type, format,
                            static_cast<uint32_t>(count), data);
    }

    xcb_connection_t* connection_;
    TKeptText text_;
    xcb_window_t window_ = XCB_NONE;
    xcb_timestamp_t since_ = XCB_CURRENT_TIME;
    xcb_atom_t clipboard_ = XCB_NONE;
    xcb_atom_t targets_ = XCB_NONE;
    xcb_atom_t timestamp_ = XCB_NONE;
    xcb_atom_t utf8String_ = XCB_NONE;
    xcb_atom_t textAtom_ = XCB_NONE;
    xcb_atom_t textPlain_ = XCB_NONE;
    xcb_atom_t multiple_ = XCB_NONE;
    xcb_atom_t atomPair_ = XCB_NONE;
};

int Run(int argc, char* argv[]) {
    if (argc != 2) throw std::runtime_error("usage: tarnwick-clipboard-keeper OWNER");
    LeaveTheTerminal();

    const xcb_window_t owner = ParseWindow(argv[1]);
    TKeptText text = ParseKeeperMessage(ReadStandardInput());

    int screen = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screen);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        throw std::runtime_error("cannot connect to the X display");
    }
    Keeper keeper(connection, std::move(text));
    if (!keeper.TakeFrom(owner)) {
        xcb_disconnect(connection);
        return 0;
    }
    SayServingAndDetach();
    keeper.Serve();
    xcb_disconnect(connection);
    return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
    return KeeperMain("tarnwick-clipboard-keeper", Run, argc, argv);
}
