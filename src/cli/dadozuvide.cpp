// DADOzuvide: takes the VAT return handed over by the bookkeeper's "Submit" command and writes it
// as the body of an HMRC Making Tax Digital VAT return into the Reports folder of its working
// folder.
//
//   DADOzuvide submit /1=<box 1> /2=<box 2> /4=<box 4> /6=<box 6> /7=<box 7> /8=<box 8> /9=<box 9>
//
// Boxes 1, 2 and 4 are amounts in pounds with two decimals, boxes 6 to 9 whole pounds. Box 3 is
// box 1 + box 2 and box 5 the difference between boxes 3 and 4 (never negative, as HMRC wants it).
// Exit status 0 when the return was written, 1 when it could not be written, 2 for a malformed
// command line.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <string_view>
#include <unistd.h>

namespace {

// HMRC's bounds: 13 digits of pounds.
constexpr int64_t kMaxPounds = 9999999999999LL;
constexpr int64_t kMaxPence = kMaxPounds * 100 + 99;

const char* const kUsage = "usage: DADOzuvide submit /1=<box 1> /2=<box 2> /4=<box 4> /6=<box 6> "
                           "/7=<box 7> /8=<box 8> /9=<box 9>\n"
                           "       boxes 1, 2 and 4 in pounds with two decimals (1234.56), "
                           "boxes 6 to 9 in whole pounds (1234)\n";

int Malformed(const std::string& why) {
    std::fprintf(stderr, "DADOzuvide: %s\n%s", why.c_str(), kUsage);
    return 2;
}

// "-?digits" with at most 13 digits, or with wantDecimals "-?digits.dd"; the value in pounds or
// pence.
bool ReadNumber(std::string_view text, bool wantDecimals, int64_t* value) {
    bool negative = false;
    if (!text.empty() && text[0] == '-') {
        negative = true;
        text.remove_prefix(1);
    }
    std::size_t digits = 0;
    int64_t v = 0;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') {
        v = v * 10 + (text[digits] - '0');
        if (++digits > 13) return false;
    }
    if (digits == 0) return false;
    text.remove_prefix(digits);
    if (wantDecimals) {
        if (text.size() != 3 || text[0] != '.') return false;
        for (int i = 1; i <= 2; ++i) {
            if (text[i] < '0' || text[i] > '9') return false;
            v = v * 10 + (text[i] - '0');
        }
    } else if (!text.empty()) {
        return false;
    }
    *value = negative ? -v : v;
    return true;
}

std::string Pounds(int64_t pence) {
    const int64_t a = pence < 0 ? -pence : pence;
    char text[40];
    std::snprintf(text, sizeof text, "%s%lld.%02lld", pence < 0 ? "-" : "",
                  static_cast<long long>(a / 100), static_cast<long long>(a % 100));
    return text;
}

// Creates Reports/VAT_Return_YYYY-MM-DD_HHMMSS.json, or "_2", "_3", ... when that name is taken.
// The name is claimed by creating the file exclusively, so that two runs within the same second
// can never write over each other's return. Null (errno set) when no file could be created.
std::FILE* CreateReturnFile(std::string& path) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d_%H%M%S", &local);
    const std::string base = std::string("Reports/VAT_Return_") + stamp;
    path = base + ".json";
    for (int n = 2;; ++n) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) {
            std::FILE* f = ::fdopen(fd, "w");
            if (f == nullptr) {
                const int err = errno;
                ::close(fd);
                std::remove(path.c_str());
                errno = err;
            }
            return f;
        }
        if (errno != EEXIST) return nullptr;
        path = base + "_" + std::to_string(n) + ".json";
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2 || std::strcmp(argv[1], "submit") != 0)
        return Malformed(argc < 2 ? "no command given"
                                  : "unknown command \"" + std::string(argv[1]) + "\"");
    static const struct {
        const char* key;
        bool decimals;
    } kBoxes[] = {{"/1=", true},  {"/2=", true},  {"/4=", true}, {"/6=", false},
                  {"/7=", false}, {"/8=", false}, {"/9=", false}};
    constexpr int kCount = sizeof kBoxes / sizeof kBoxes[0];
    if (argc != 2 + kCount)
        return Malformed("expected 7 boxes after \"submit\", got " + std::to_string(argc - 2));

    int64_t value[kCount] = {};
    for (int i = 0; i < kCount; ++i) {
        const std::string_view arg = argv[2 + i];
        if (arg.substr(0, 3) != kBoxes[i].key)
            return Malformed("argument " + std::to_string(i + 2) + " is \"" + std::string(arg) +
                             "\", expected " + kBoxes[i].key + "...");
        if (!ReadNumber(arg.substr(3), kBoxes[i].decimals, &value[i]))
            return Malformed(
                "box " + std::string(1, kBoxes[i].key[1]) + " \"" + std::string(arg.substr(3)) +
                "\" is not " +
                (kBoxes[i].decimals ? "an amount with two decimals" : "a whole number") +
                " of at most 13 digits");
    }
    const int64_t box1 = value[0], box2 = value[1], box4 = value[2];
    const int64_t box3 = box1 + box2;
    const int64_t box5 = box3 >= box4 ? box3 - box4 : box4 - box3;
    if (box3 > kMaxPence || box3 < -kMaxPence || box5 > kMaxPence)
        return Malformed("boxes 3 and 5 would pass HMRC's limit of 13 digits");

    std::error_code ec;
    std::filesystem::create_directory("Reports", ec);
    std::string path;
    std::FILE* f = CreateReturnFile(path);
    if (!f) {
        std::fprintf(stderr, "DADOzuvide: cannot create %s: %s\n", path.c_str(),
                     std::strerror(errno));
        return 1;
    }
    std::fprintf(f,
                 "{\n"
                 "  \"vatDueSales\": %s,\n"
                 "  \"vatDueAcquisitions\": %s,\n"
                 "  \"totalVatDue\": %s,\n"
                 "  \"vatReclaimedCurrPeriod\": %s,\n"
                 "  \"netVatDue\": %s,\n"
                 "  \"totalValueSalesExVAT\": %lld,\n"
                 "  \"totalValuePurchasesExVAT\": %lld,\n"
                 "  \"totalValueGoodsSuppliedExVAT\": %lld,\n"
                 "  \"totalAcquisitionsExVAT\": %lld,\n"
                 "  \"finalised\": true\n"
                 "}\n",
                 Pounds(box1).c_str(), Pounds(box2).c_str(), Pounds(box3).c_str(),
                 Pounds(box4).c_str(), Pounds(box5).c_str(), static_cast<long long>(value[3]),
                 static_cast<long long>(value[4]), static_cast<long long>(value[5]),
                 static_cast<long long>(value[6]));
    const bool written = std::ferror(f) == 0;
    if (std::fclose(f) != 0 || !written) {
        std::fprintf(stderr, "DADOzuvide: cannot write %s: %s\n", path.c_str(),
                     std::strerror(errno));
        std::remove(path.c_str());
        return 1;
    }
    std::printf("DADOzuvide: VAT return written to %s\n",
                std::filesystem::absolute(path, ec).string().c_str());
    return 0;
}
