// SPDX-License-Identifier: MIT
// The stand-in device library: serves the devices of a devices file (or the
// built-in demo set) through the same five C functions as the maker's library.
//
// OSTREL_SIM_DEVICES  devices file, read at load and at every ClearDevices
// OSTREL_SIM_LOG      file that every call appends one line to
// OSTREL_SIM_DELAY_MS milliseconds that every call takes
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "devices/OSTREL.h"
#include "simulator/CallLog.h"
#include "simulator/DevicesFile.h"

#if defined(_WIN32) && defined(OSTREL_SIM_EXPORTS_FROM_DEF)
// A .def file names the exports, and nothing else is exported.
#define OSTREL_EXPORT extern "C"
#elif defined(_WIN32)
#define OSTREL_EXPORT extern "C" __declspec(dllexport)
#else
#define OSTREL_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace {

constexpr TOSTRELStatus Success = 0;
constexpr TOSTRELStatus Failure = 1;
constexpr std::uint8_t ConfigurationByte = 0x01;

SimulatedDevices LoadDevices() {
    const char* fileName = std::getenv("OSTREL_SIM_DEVICES");
    SimulatedDevices devices;
    if (fileName == nullptr) {
        devices = ParseDevicesFile(BuiltInDevices(), "built-in devices");
    } else {
        std::ifstream file(fileName, std::ios::binary);
        std::ostringstream text;
        if (file && (text << file.rdbuf(), !file.bad())) {
            devices = ParseDevicesFile(text.str(), fileName);
        } else {
            devices.Problems.push_back(std::string(fileName) +
                                       ":0: cannot read the devices file; no devices");
        }
    }
    for (const std::string& problem : devices.Problems) {
        std::fprintf(stderr, "OSTREL simulator: %s\n", problem.c_str());
    }
    return devices;
}

SimulatedDevices& Devices() {
    static SimulatedDevices devices = LoadDevices();
    return devices;
}

// Reads the devices when the library is loaded, not at its first call.
const bool loadedAtStart = (Devices(), true);

const SimulatedDevice* DeviceAt(std::int32_t index) {
    if (index < 0 || index > 31 || !Devices().Slots[index]) return nullptr;
    return &*Devices().Slots[index];
}

// Appends the call's line to the call log.
void WriteToLog(const std::string& line) {
    if (const char* logName = std::getenv("OSTREL_SIM_LOG")) {
        // Binary, so that the log has the same bytes on every system.
        if (std::FILE* log = std::fopen(logName, "ab")) {
            std::fprintf(log, "%s\n", line.c_str());
            std::fclose(log);
        }
    }
}

// Logs the call and takes the configured time. The time counts from here, the
// log write included, so a call takes that time and not that time plus the
// simulator's own work.
void Called(const std::string& line) {
    using Clock = std::chrono::steady_clock;
    const char* delay = std::getenv("OSTREL_SIM_DELAY_MS");
    const Clock::time_point deadline =
        Clock::now() + std::chrono::milliseconds(delay != nullptr ? std::atoi(delay) : 0);
    WriteToLog(line);
    // A sleep wakes up late by the kernel's timer slack; the last stretch is
    // spun instead, so the delay is exact to a few microseconds.
    constexpr auto spin = std::chrono::microseconds(200);
    if (Clock::now() + spin < deadline) std::this_thread::sleep_until(deadline - spin);
    while (Clock::now() < deadline) std::this_thread::yield();
}

}  // namespace

OSTREL_EXPORT std::uint32_t OSTREL_CALL GetDevices() {
    std::uint32_t mask = 0;
    for (int slot = 0; slot < 32; ++slot) {
        if (DeviceAt(slot) != nullptr) mask |= 1u << slot;
    }
    Called(GetDevicesLine(mask));
    return mask;
}

OSTREL_EXPORT TOSTRELStatus OSTREL_CALL QueryDeviceInfo(std::int32_t deviceIndex,
                                                        std::uint32_t* pid,
                                                        std::uint32_t* textLength, char* text,
                                                        std::uint32_t, std::uint32_t) {
    Called(QueryDeviceInfoLine(deviceIndex, textLength));
    const SimulatedDevice* device = DeviceAt(deviceIndex);
    if (device == nullptr || device->NoPID) return Failure;
    if (pid != nullptr) *pid = device->PID;
    if (textLength != nullptr && text != nullptr && *textLength > 0) {
        char description[32];
        std::snprintf(description, sizeof description, "Simulated device %04X",
                      static_cast<unsigned>(device->PID));
        const std::size_t written =
            std::min<std::size_t>(std::strlen(description), *textLength - 1);
        std::memcpy(text, description, written);
        text[written] = '\0';
        *textLength = static_cast<std::uint32_t>(written);
    }
    return Success;
}

OSTREL_EXPORT std::uint32_t OSTREL_CALL ClearDevices() {
    Called(ClearDevicesLine());
    Devices() = LoadDevices();
    return Success;
}

OSTREL_EXPORT TOSTRELStatus OSTREL_CALL GetDeviceSerialNumber(std::int32_t deviceIndex,
                                                              std::uint64_t* serialNumber) {
    const SimulatedDevice* device = DeviceAt(deviceIndex);
    const bool known = device != nullptr && device->SerialNumber && serialNumber != nullptr;
    if (known) *serialNumber = *device->SerialNumber;
    const TOSTRELStatus status = known ? Success : Failure;
    Called(GetDeviceSerialNumberLine(deviceIndex, status));
    return status;
}

OSTREL_EXPORT TOSTRELStatus OSTREL_CALL GenericVendorRead(std::int32_t deviceIndex,
                                                          std::uint32_t request,
                                                          std::uint32_t value, std::uint32_t index,
                                                          std::uint32_t* dataLength,
                                                          std::uint8_t* data) {
    Called(GenericVendorReadLine(deviceIndex, request, value, index, dataLength));
    if (DeviceAt(deviceIndex) == nullptr) return Failure;
    if (data != nullptr && dataLength != nullptr && *dataLength >= 1) {
        *data = ConfigurationByte;
        *dataLength = 1;
    }
    return Success;
}
