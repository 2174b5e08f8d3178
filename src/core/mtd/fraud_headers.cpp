#include "core/mtd/fraud_headers.h"

#include "core/mtd/mtd_settings.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <pwd.h>
#include <regex>
#include <sys/random.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace mtd {

namespace {

std::string FirstLine(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r'))
        line.pop_back();
    return line;
}

// PRETTY_NAME of /etc/os-release ("Debian GNU/Linux 12 (bookworm)"), else the kernel release.
std::string OsVersion() {
    std::ifstream in("/etc/os-release");
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("PRETTY_NAME=", 0) != 0) continue;
        std::string v = line.substr(12);
        if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'')) v = v.substr(1, v.size() - 2);
        if (!v.empty()) return v;
    }
    utsname u{};
    return ::uname(&u) == 0 ? std::string(u.release) : std::string();
}

std::string OsUser() {
    passwd pw{};
    passwd* found = nullptr;
    char buffer[4096];
    if (::getpwuid_r(::getuid(), &pw, buffer, sizeof buffer, &found) == 0 && found)
        return found->pw_name;
    return std::to_string(::getuid());
}

std::string ListOf(const std::vector<std::string>& values) {
    std::string out;
    for (const std::string& v : values) {
        if (!out.empty()) out += ',';
        out += PercentEncode(v);
    }
    return out;
}

// HMRC's key-value structure is the form encoding: keys and values encoded, "=" and "&" not.
std::string KeyValues(const std::vector<std::pair<std::string, std::string>>& pairs) {
    return FormEncode(pairs);
}

std::string Number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

} // namespace

DeviceFacts CollectDeviceFacts(const DisplayInfo& display) {
    DeviceFacts f;
    f.display = display;
    std::vector<std::string> loopback;
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) == 0) {
        for (ifaddrs* a = list; a; a = a->ifa_next) {
            if (!a->ifa_addr) continue;
            const bool isLoopback = (a->ifa_flags & IFF_LOOPBACK) != 0;
            const int family = a->ifa_addr->sa_family;
            if (family == AF_INET || family == AF_INET6) {
                char text[INET6_ADDRSTRLEN] = {};
                const void* raw =
                    family == AF_INET
                        ? static_cast<const void*>(
                              &reinterpret_cast<const sockaddr_in*>(a->ifa_addr)->sin_addr)
                        : static_cast<const void*>(
                              &reinterpret_cast<const sockaddr_in6*>(a->ifa_addr)->sin6_addr);
                if (!::inet_ntop(family, raw, text, sizeof text)) continue;
                (isLoopback ? loopback : f.localIps).push_back(text);
            } else if (family == AF_PACKET && !isLoopback) {
                const auto* ll = reinterpret_cast<const sockaddr_ll*>(a->ifa_addr);
                if (ll->sll_halen != 6) continue;
                char text[18];
                std::snprintf(text, sizeof text, "%02x:%02x:%02x:%02x:%02x:%02x",
                              ll->sll_addr[0], ll->sll_addr[1], ll->sll_addr[2], ll->sll_addr[3],
                              ll->sll_addr[4], ll->sll_addr[5]);
                if (std::string(text) == "00:00:00:00:00:00") continue;
                if (std::find(f.macAddresses.begin(), f.macAddresses.end(), text) ==
                    f.macAddresses.end())
                    f.macAddresses.push_back(text);
            }
        }
        ::freeifaddrs(list);
    }
    // A machine without a network still has its own addresses.
    if (f.localIps.empty()) f.localIps = loopback;
    f.ipsCollected = std::chrono::system_clock::now();

    const std::time_t now = std::chrono::system_clock::to_time_t(f.ipsCollected);
    std::tm local{};
    localtime_r(&now, &local);
    f.utcOffsetSeconds = local.tm_gmtoff;
    f.osUser = OsUser();
    f.osVersion = OsVersion();
    f.manufacturer = FirstLine("/sys/class/dmi/id/sys_vendor");
    f.model = FirstLine("/sys/class/dmi/id/product_name");
    return f;
}

HeaderList FormatFraudHeaders(const FraudContext& c, const DeviceFacts& f) {
    std::string screens;
    for (const ScreenInfo& s : f.display.screens) {
        if (!screens.empty()) screens += ',';
        screens += KeyValues({{"width", std::to_string(s.width)},
                              {"height", std::to_string(s.height)},
                              {"scaling-factor", Number(s.scalingFactor)},
                              {"colour-depth", std::to_string(s.colourDepth)}});
    }
    std::string window;
    if (f.display.windowWidth > 0 && f.display.windowHeight > 0)
        window = KeyValues({{"width", std::to_string(f.display.windowWidth)},
                            {"height", std::to_string(f.display.windowHeight)}});
    return {
        {"Gov-Client-Connection-Method", "DESKTOP_APP_DIRECT"},
        {"Gov-Client-Device-ID", c.deviceId},
        {"Gov-Client-Local-IPs", ListOf(f.localIps)},
        {"Gov-Client-Local-IPs-Timestamp", UtcTimestampMillis(f.ipsCollected)},
        {"Gov-Client-MAC-Addresses", ListOf(f.macAddresses)},
        {"Gov-Client-Multi-Factor", ""},
        {"Gov-Client-Screens", screens},
        {"Gov-Client-Timezone", TimezoneText(f.utcOffsetSeconds)},
        {"Gov-Client-User-Agent", KeyValues({{"os-family", f.osFamily},
                                             {"os-version", f.osVersion},
                                             {"device-manufacturer", f.manufacturer},
                                             {"device-model", f.model}})},
        {"Gov-Client-User-IDs", KeyValues({{"os", f.osUser}})},
        {"Gov-Client-Window-Size", window},
        {"Gov-Vendor-License-IDs", ""},
        {"Gov-Vendor-Product-Name", PercentEncode(c.productName)},
        {"Gov-Vendor-Version", KeyValues({{c.softwareName, c.version}})},
    };
}

std::string UtcTimestampMillis(std::chrono::system_clock::time_point when) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        when.time_since_epoch())
                        .count();
    const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[80];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900,
                  utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec,
                  static_cast<int>(ms % 1000));
    return text;
}

std::string TimezoneText(long offset) {
    const char sign = offset < 0 ? '-' : '+';
    const long a = offset < 0 ? -offset : offset;
    char text[48];
    std::snprintf(text, sizeof text, "UTC%c%02ld:%02ld", sign, a / 3600, (a % 3600) / 60);
    return text;
}

std::string RandomBytes(std::size_t n) {
    std::string out(n, '\0');
    std::size_t got = 0;
    while (got < n) {
        const ssize_t r = ::getrandom(out.data() + got, n - got, 0);
        if (r > 0) got += static_cast<std::size_t>(r);
    }
    return out;
}

std::string NewUuid() {
    std::string b = RandomBytes(16);
    b[6] = static_cast<char>((b[6] & 0x0f) | 0x40);
    b[8] = static_cast<char>((b[8] & 0x3f) | 0x80);
    char text[37];
    const auto u = [&](int i) { return static_cast<unsigned>(static_cast<unsigned char>(b[i])); };
    std::snprintf(text, sizeof text,
                  "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", u(0),
                  u(1), u(2), u(3), u(4), u(5), u(6), u(7), u(8), u(9), u(10), u(11), u(12), u(13),
                  u(14), u(15));
    return text;
}

std::string LoadOrCreateDeviceId(const std::string& path, std::string* error) {
    static const std::regex kUuid(
        "^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$");
    const std::string kept = FirstLine(path);
    if (std::regex_match(kept, kUuid)) return kept;
    const std::string made = NewUuid();
    (void)WritePrivateFile(path, made + "\n", error);
    return made;
}

} // namespace mtd
