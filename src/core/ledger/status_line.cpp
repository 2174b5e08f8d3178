#include "core/ledger/status_line.h"

#include "core/runtime/status.h"

namespace Ledger {

void ShowStatus(UserPort& port, std::string_view text) {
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
