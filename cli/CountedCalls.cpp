// SPDX-License-Identifier: MIT
// Forwarding functions with the library's own signatures and convention.
#include "cli/CountedCalls.h"

#include <mutex>
#include <stdexcept>

namespace {

// Constructing a CountedCalls copies the bound functions into `target` and points `record` at the
// caller's counters. Its table then leads to the forwarding functions here: each makes a Call,
// which counts and names the call, passes its arguments to `target` unchanged and returns the
// result as it came. The mutex guards only the taking and giving back of this state, not the
// forwarded calls, so no call may be under way or follow once the CountedCalls is destroyed.
std::mutex claim;
// Set while a CountedCalls exists.
TOSTRELFunctions target;
// Also the mark that a CountedCalls exists, which the constructor tests.
TCallRecord* record = nullptr;

// Marks one call as under way for as long as it lasts.
class Call {
  public:
    explicit Call(const char* name) {
        // Counted before it is named, so a thread that sees a name in Pending also finds Calls at
        // 1 or more.
        ++record->Calls;
        record->Pending = name;
    }
    ~Call() { record->Pending = nullptr; }
    Call(const Call&) = delete;
    Call& operator=(const Call&) = delete;
};

std::uint32_t OSTREL_CALL CountedGetDevices() {
    const Call call("GetDevices");
    return target.GetDevices();
}

TOSTRELStatus OSTREL_CALL CountedQueryDeviceInfo(std::int32_t deviceIndex, std::uint32_t* pid,
                                                 std::uint32_t* textLength, char* text,
                                                 std::uint32_t reserved1, std::uint32_t reserved2) {
    const Call call("QueryDeviceInfo");
    return target.QueryDeviceInfo(deviceIndex, pid, textLength, text, reserved1, reserved2);
}

std::uint32_t OSTREL_CALL CountedClearDevices() {
    const Call call("ClearDevices");
    return target.ClearDevices();
}

TOSTRELStatus OSTREL_CALL CountedGetDeviceSerialNumber(std::int32_t deviceIndex,
                                                       std::uint64_t* serialNumber) {
    const Call call("GetDeviceSerialNumber");
    return target.GetDeviceSerialNumber(deviceIndex, serialNumber);
}

TOSTRELStatus OSTREL_CALL CountedGenericVendorRead(std::int32_t deviceIndex, std::uint32_t request,
                                                   std::uint32_t value, std::uint32_t index,
                                                   std::uint32_t* dataLength, std::uint8_t* data) {
    const Call call("GenericVendorRead");
    return target.GenericVendorRead(deviceIndex, request, value, index, dataLength, data);
}

}  // namespace

CountedCalls::CountedCalls(const TOSTRELFunctions& bound, TCallRecord& calls)
    : table_{CountedGetDevices, CountedQueryDeviceInfo, CountedClearDevices,
             CountedGetDeviceSerialNumber, CountedGenericVendorRead} {
    const std::lock_guard<std::mutex> lock(claim);
    // Thrown before either variable changes, so the existing table keeps counting into its own
    // record.
    if (record != nullptr) throw std::logic_error("a counted table of the library exists already");
    target = bound;
    record = &calls;
}

CountedCalls::~CountedCalls() {
    const std::lock_guard<std::mutex> lock(claim);
    record = nullptr;
    target = {};
}
