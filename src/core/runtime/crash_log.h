// The crash log: an unhandled fault appends a report, the stack dump and the trace buffer to
// "TAVO_Error.log" in the program folder and ends the process.
#pragma once

#include "core/runtime/calendar.h"

#include <cstdint>
#include <string>

constexpr const char* KEM_CRASH_LOG_FILE = "TAVO_Error.log";

// The report that heads a crash's entry in the log: an empty line, when, the exception code with
// its name, and the faulting address.
std::string kem_crash_report(kem_day_t day, int32_t time, int32_t code, const char* name,
                             const void* address);

// Registers the handler that writes the log into folder. Until kem_crash_log_disarm, the first
// fault is reported and ends the process; later faults (inside the handler) are left to the
// platform.
void kem_crash_log_install(const std::string& folder);
// Exit has begun: faults from now on are left to the platform and nothing is written.
void kem_crash_log_disarm();
bool kem_crash_log_armed();

// Appends the report and the dumps to the log in folder; false when it cannot be opened.
bool kem_crash_log_write(const char* folder, int32_t code, const char* name, const void* address);
