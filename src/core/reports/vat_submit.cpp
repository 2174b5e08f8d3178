// Hands the VAT return to DADOzuvide, the separate program that files it with HMRC.
#include "core/reports/report.h"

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

int32_t Report::OnVatSubmit(int* exitStatus) {
    kem_app_trace(kReportsSwitch, "Report::OnVatSubmit");
    VatNumbers numbers;
    GetTheNumbers(numbers);
    const std::string parameters = SubmitParameters(numbers);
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
