// Pieces the runtime's trace, status and thread modules share; nothing outside the runtime uses
// them.
#pragma once

#include <atomic>

// Set once a fatal error is being handled: lock waits are cut short so the exit cannot hang.
extern std::atomic<bool> kem_fatal_in_progress;
// Lock wait used while a fatal error is handled.
constexpr int KEM_FATAL_LOCK_TIMEOUT_MS = 5000;

// One-time diagnostics set-up: the trace mutexes, the facility names, the timer service.
void kem_diags_setup();
// Registers every runtime thread that already runs in the trace thread table.
void kem_threads_register_all();

// The runtime's own trace entries are written only when the facility's switch is on and the
// thread is not already writing a trace entry (the switches count as off meanwhile).
extern thread_local int kem_trace_suppress;
void kem_internal_trace(int facility, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
