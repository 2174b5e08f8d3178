// HMRC's fraud prevention headers for an installed desktop program that talks to HMRC directly
// (DESKTOP_APP_DIRECT). The law requires them on every call; they are collected afresh just
// before each one. The screens and the window size come from the window that makes the call;
// a program without a window (the command-line tool) sends them empty.
//
// Gov-Client-Multi-Factor is sent empty: the program has no sign-in of its own, so there is no
// second factor to report. Gov-Vendor-License-IDs is sent empty: the program has no licence key.
#pragma once

#include "core/mtd/http_transport.h"

#include <chrono>
#include <string>
#include <vector>

namespace mtd {

struct ScreenInfo {
    int width = 0;
    int height = 0;
    double scalingFactor = 1;
    int colourDepth = 24;
};

struct DisplayInfo {
    std::vector<ScreenInfo> screens;
    int windowWidth = 0;
    int windowHeight = 0;
};

// What the program says about itself, and its device ID.
struct FraudContext {
    std::string deviceId;
    std::string productName = "Plain Ledger Bookkeeper";
    std::string softwareName = "plain-ledger-bookkeeper";
    std::string version;
};

// What is collected about the device just before a call.
struct DeviceFacts {
    std::vector<std::string> localIps;
    std::chrono::system_clock::time_point ipsCollected;
    std::vector<std::string> macAddresses;
    long utcOffsetSeconds = 0;
    std::string osUser;
    std::string osFamily = "Linux";
    std::string osVersion;
    std::string manufacturer;
    std::string model;
    DisplayInfo display;
};

// The device now: its addresses, clock offset, user, system and hardware names.
DeviceFacts CollectDeviceFacts(const DisplayInfo& display);

// The headers for those facts, values percent-encoded, separators not.
HeaderList FormatFraudHeaders(const FraudContext& context, const DeviceFacts& facts);

// "2020-09-21T14:30:05.123Z"
std::string UtcTimestampMillis(std::chrono::system_clock::time_point when);
// "UTC+01:00", "UTC-01:15"
std::string TimezoneText(long utcOffsetSeconds);

// The device ID kept in path (a UUID made once); made and stored when missing or unreadable.
std::string LoadOrCreateDeviceId(const std::string& path, std::string* error);
// A random (version 4) UUID.
std::string NewUuid();
// n random bytes from the system.
std::string RandomBytes(std::size_t n);

} // namespace mtd
