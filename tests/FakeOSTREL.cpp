// SPDX-License-Identifier: MIT
// The recording fake device library.
#include "tests/FakeOSTREL.h"

#include "simulator/CallLog.h"

namespace fake_ostrel {
namespace {

// Answers the device calls from one shared State, which a test fills through Reset and the code
// under test reaches through the function pointers from Library. The functions read the state at
// each call, so a table obtained earlier serves whatever the test sets up later.
State state;

std::uint32_t OSTREL_CALL GetDevices() {
    state.Calls.push_back(GetDevicesLine(state.Mask));
    return state.Mask;
}

TOSTRELStatus OSTREL_CALL QueryDeviceInfo(std::int32_t index, std::uint32_t* pid,
                                          std::uint32_t* length, char* text, std::uint32_t a,
                                          std::uint32_t b) {
    // Beyond the stand-in library's line: whether a text buffer was passed,
    // and reserved arguments that were not zero.
    state.Calls.push_back(QueryDeviceInfoLine(index, length) + (text == nullptr ? "" : " text") +
                          (a != 0 || b != 0 ? " nonzero-reserved" : ""));
    // For an index outside 0 to 31 the caller's value stays untouched, though the status is still
    // 0.
    if (pid != nullptr && index >= 0 && index < 32) *pid = state.Slots[index].PID;
    return 0;
}

// Mask and Slots are kept, so a scan after clearing finds the same devices.
std::uint32_t OSTREL_CALL ClearDevices() {
    state.Calls.push_back(ClearDevicesLine());
    return 0;
}

TOSTRELStatus OSTREL_CALL GetDeviceSerialNumber(std::int32_t index, std::uint64_t* serial) {
    const auto& value = state.Slots.at(index).SerialNumber;
    if (value) *serial = *value;
    // A slot without a serial number gives status 1 and leaves the output unwritten.
    const TOSTRELStatus status = value ? 0 : 1;
    state.Calls.push_back(GetDeviceSerialNumberLine(index, status));
    return status;
}

TOSTRELStatus OSTREL_CALL GenericVendorRead(std::int32_t index, std::uint32_t request,
                                            std::uint32_t value, std::uint32_t windex,
                                            std::uint32_t* length, std::uint8_t* data) {
    state.Calls.push_back(GenericVendorReadLine(index, request, value, windex, length));
    if (data != nullptr) *data = 0;
    return 0;
}

}  // namespace

State& Reset() { return state = State{}; }
State& Current() { return state; }

TOSTRELFunctions Library() {
    // The order matters: GetDevices and ClearDevices have the same signature, so swapping them
    // would still compile.
    return {GetDevices, QueryDeviceInfo, ClearDevices, GetDeviceSerialNumber, GenericVendorRead};
}

}  // namespace fake_ostrel
