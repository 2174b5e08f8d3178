// The two reporting helpers every operation of the program uses: the status line and the result
// of an operation that returns a status code.
#pragma once

#include "core/model/user_port.h"

#include <cstdint>
#include <string_view>

namespace Ledger {

// Shows text on the status line (the port traces it when the status switch is on).
void ShowStatus(UserPort& port, std::string_view text);

// 0 shows "Done"; any other code "Request Failed" and the code's text in the error box.
void ShowResult(UserPort& port, int32_t status);

} // namespace Ledger
