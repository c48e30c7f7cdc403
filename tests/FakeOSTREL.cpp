// The recording fake device library.
#include "FakeOSTREL.h"

#include <cstdio>

namespace fake_ostrel {
namespace {

State state;

std::string Length(const std::uint32_t* length) {
    return length == nullptr ? "-" : std::to_string(*length);
}

std::uint32_t OSTREL_CALL GetDevices() {
    char mask[9];
    std::snprintf(mask, sizeof mask, "%08X", static_cast<unsigned>(state.Mask));
    state.Calls.push_back(std::string("GetDevices -> ") + mask);
    return state.Mask;
}

TOSTRELStatus OSTREL_CALL QueryDeviceInfo(std::int32_t index, std::uint32_t* pid,
                                          std::uint32_t* length, char* text, std::uint32_t a,
                                          std::uint32_t b) {
    state.Calls.push_back("QueryDeviceInfo " + std::to_string(index) + " " + Length(length) +
                          (text == nullptr ? "" : " text") +
                          (a != 0 || b != 0 ? " nonzero-reserved" : ""));
    if (pid != nullptr && index >= 0 && index < 32) *pid = state.Slots[index].PID;
    return 0;
}

std::uint32_t OSTREL_CALL ClearDevices() {
    state.Calls.push_back("ClearDevices");
    return 0;
}

TOSTRELStatus OSTREL_CALL GetDeviceSerialNumber(std::int32_t index, std::uint64_t* serial) {
    const auto& value = state.Slots.at(index).SerialNumber;
    if (value) *serial = *value;
    state.Calls.push_back("GetDeviceSerialNumber " + std::to_string(index) + " -> " +
                          (value ? "0" : "1"));
    return value ? 0 : 1;
}

TOSTRELStatus OSTREL_CALL GenericVendorRead(std::int32_t index, std::uint32_t request,
                                            std::uint32_t value, std::uint32_t windex,
                                            std::uint32_t* length, std::uint8_t* data) {
    char code[3];
    std::snprintf(code, sizeof code, "%02X", static_cast<unsigned>(request));
    state.Calls.push_back("GenericVendorRead " + std::to_string(index) + " " + code + " " +
                          std::to_string(value) + " " + std::to_string(windex) + " " +
                          Length(length));
    if (data != nullptr) *data = 0;
    return 0;
}

}  // namespace

State& Reset() { return state = State{}; }
State& Current() { return state; }

TOSTRELFunctions Library() {
    return {GetDevices, QueryDeviceInfo, ClearDevices, GetDeviceSerialNumber, GenericVendorRead};
}

}  // namespace fake_ostrel
