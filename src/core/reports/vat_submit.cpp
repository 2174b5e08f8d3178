// Hands the VAT return to DADOzuvide, the separate program that files it with HMRC.
#include "core/reports/report.h"

#include "core/runtime/calendar.h"
#include "core/runtime/platform/os_process.h"
#include "core/runtime/status.h"
#include "core/runtime/trace.h"

#include <cstdio>
#include <sstream>

namespace {

constexpr int kReportsSwitch = 6;

// The words of the parameter text: the argument vector, its first word the program's name.
std::vector<std::string> Words(const std::string& parameters) {
    std::vector<std::string> words;
    std::istringstream in(parameters);
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

} // namespace

std::string Report::SubmitParameters(const VatNumbers& n) {
    std::string text = "dadozuvide submit";
    for (int line : {1, 2, 4, 6, 7, 8, 9})
        text += " /" + std::to_string(line) + "=" + VatLineValue(n, line);
    return text;
}

std::string Report::SubmitPeriod(kem_day_t quarterStart, kem_day_t quarterEnd) {
    auto iso = [](kem_day_t day) {
        int32_t y = 0, m = 0, d = 0, yd = 0;
        kem_split_day(day, &y, &m, &d, &yd);
        char text[32];
        std::snprintf(text, sizeof text, "%04d-%02d-%02d", y, m, d);
        return std::string(text);
    };
    return "/from=" + iso(quarterStart) + " /to=" + iso(quarterEnd);
}

int32_t Report::OnVatSubmit(int* exitStatus) {
    kem_app_trace(kReportsSwitch, "Report::OnVatSubmit");
    VatNumbers numbers;
    GetTheNumbers(numbers);
    // The specified parameters, unchanged, then the period.
    const std::string parameters = SubmitParameters(numbers) + " " +
                                   SubmitPeriod(data_.options.QuarterStart,
                                                data_.options.QuarterEnd);
    kem_os_pid pid = 0;
    const int32_t rc =
        kem_os_spawn(executableFolder_ + "/DADOzuvide", Words(parameters), programFolder_, &pid);
    if (rc != 0) {
        char text[KEM_STATUS_TEXT_SIZE + 64];
        std::snprintf(text, sizeof text, "Error %u on initiate DADOzuvide, %s.",
                      static_cast<unsigned>(rc), kem_status_string(rc).c_str());
        port_.ShowStatus(text);
        return rc;
    }
    if (exitStatus) return kem_os_wait(pid, exitStatus);
    kem_os_reap_when_done(pid);
    return 0;
}
