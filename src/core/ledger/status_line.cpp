#include "core/ledger/status_line.h"

#include "core/runtime/status.h"
#include "core/runtime/trace.h"

#include <string>

namespace Ledger {

void ShowStatus(UserPort& port, std::string_view text) {
    if (kem_status_switch) {
        std::string line = "ShowStatus ";
        line.append(text);
        kem_trace(KEM_FAC_APP, line.c_str());
    }
    port.ShowStatus(text);
}

void ShowResult(UserPort& port, int32_t status) {
    if (status == 0) {
        ShowStatus(port, "Done");
        return;
    }
    ShowStatus(port, "Request Failed");
    port.ShowError(kem_status_string(status));
}

} // namespace Ledger
