#include "core/runtime/crash_log.h"

#include "core/runtime/platform/signals.h"
#include "core/runtime/status.h"
#include "core/runtime/trace.h"

#include <atomic>
#include <cstdio>
#include <cstring>

namespace {

// The folder is copied into a fixed buffer so the handler allocates nothing to find it.
char g_folder[4096];
std::atomic<bool> g_exiting{true};

void on_fault(int32_t code, const char* name, void* address) {
    if (g_exiting.exchange(true)) return;
    kem_os_remove_fault_handler();
    kem_trace_handler(nullptr);
    kem_crash_log_write(g_folder, code, name, address);
    kem_exit();
}

} // namespace

std::string kem_crash_report(kem_day_t day, int32_t time, int32_t code, const char* name,
                             const void* address) {
    char text[512];
    std::snprintf(text, sizeof text,
                  "\nWhen           : %s %s\nExceptionCode  : %d (%s)\nExceptionAddress   : %p\n",
                  kem_format_date(day, "DD-MMM-YYYY").c_str(),
                  kem_format_time(time, "HH:MM:SS").c_str(), code, name, address);
    return text;
}

bool kem_crash_log_write(const char* folder, int32_t code, const char* name, const void* address) {
    std::string path = folder;
    path += "/";
    path += KEM_CRASH_LOG_FILE;
    std::FILE* log = std::fopen(path.c_str(), "a");
    if (log == nullptr) return false;
    const std::string report =
        kem_crash_report(kem_today(), kem_time_of_day(), code, name, address);
    std::fputs(report.c_str(), log);
    std::fflush(log);
    kem_dump_to_file(log);
    std::fclose(log);
    return true;
}

void kem_crash_log_install(const std::string& folder) {
    std::snprintf(g_folder, sizeof g_folder, "%s", folder.c_str());
    g_exiting = false;
    kem_os_install_fault_handler(on_fault);
}

void kem_crash_log_disarm() {
    g_exiting = true;
}

bool kem_crash_log_armed() {
    return !g_exiting;
}
