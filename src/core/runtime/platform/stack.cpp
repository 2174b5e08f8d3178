/*
 * Captures the calling thread's return addresses and turns each into a readable function name.
 * kem_os_stack_frames collects and trims the addresses, and symbol_name resolves them one at a
 * time. No line numbers are looked up, so line is set to 0.
 */
#include "core/runtime/platform/stack.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>

namespace {

void symbol_name(void* address, char* out, std::size_t size) {
    Dl_info info{};
    // A return address points after the call; step back into the calling instruction.
    void* lookup = static_cast<char*>(address) - 1;
    if (dladdr(lookup, &info) == 0 || info.dli_sname == nullptr) {
        std::snprintf(out, size, "%s", "<no symbol name>");
        return;
    }
    int status = 0;
    // The result is allocated with malloc and must be freed. When demangling fails, the raw symbol
    // is used.
    char* demangled = abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, &status);
    std::snprintf(out, size, "%s",
                  status == 0 && demangled != nullptr ? demangled : info.dli_sname);
    std::free(demangled);
}

} // namespace

int kem_os_stack_frames(kem_frame* frames, int max, int skip) {
    constexpr int kLimit = 128;
    void* addresses[kLimit];
    if (skip < 0) skip = 0;
    // The extra one is this function's own frame. With max 10 and skip 2, 13 addresses are asked
    // for and the loop starts at index 3. The limit of 128 includes the skipped frames.
    int want = max + skip + 1;
    if (want > kLimit) want = kLimit;
    int got = backtrace(addresses, want);
    int count = 0;
    for (int i = skip + 1; i < got && count < max; ++i, ++count) {
        symbol_name(addresses[i], frames[count].name, sizeof frames[count].name);
        frames[count].line = 0;
    }
    return count;
}
