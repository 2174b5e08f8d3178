// Trace facility: the event ring in the diagnostics section, output lines and the dumps.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

constexpr const char* KEM_VERSION = "2.1-1";
constexpr const char* KEM_EXIT_DUMP_FILE = "Kem-Exit-Handler-Trace-Dump.txt";

// Facilities 0 to 63; 0 is the application's.
enum : int {
    KEM_FAC_APP = 0,
    KEM_FAC_IPC = 32,
    KEM_FAC_SESS = 33,
    KEM_FAC_FIO = 34,
    KEM_FAC_LLFIO = 35,
    KEM_FAC_FM = 36,
    KEM_FAC_FM2 = 37,
    KEM_FAC_CMDS = 40,
    KEM_FAC_PRC = 41,
    KEM_FAC_NET = 42,
    KEM_FAC_MEM = 43,
    KEM_FAC_BRO = 44,
    KEM_FAC_LOCKS = 45,
    KEM_FAC_TCP = 46,
    KEM_FAC_SYNCH = 47,
    KEM_FAC_HEAP = 48,
    KEM_FAC_MAP = 49,
    KEM_FAC_THREAD = 50,
    KEM_FAC_TIMER = 51,
    KEM_FAC_MRDB = 52,
    KEM_FACILITIES = 64,
};

// Application trace switches 1 to 6 (index 0 unused) and the ShowStatus switch.
// Start-up turns them on with kem_app_trace_on; they are set once, before any other thread traces.
constexpr int KEM_APP_SWITCHES = 6;
extern unsigned char kem_app_switch[KEM_APP_SWITCHES + 1];
extern unsigned char kem_status_switch;
void kem_app_trace_on();
// kem_trace (0, text) when application switch sw (1..6) is on.
void kem_app_trace(int sw, const char* text);

// The runtime's own switches, one per facility; all off, and the program never turns them on.
extern unsigned char kem_fac_switch[KEM_FACILITIES];
// Verbose diagnostics: writes the kem_diags_init result text when on.
extern unsigned char kem_diags_verbose;

// Creates or reuses the diagnostics section; the program calls (50, 0, 0) once.
// Returns 0, or the status of the failed section creation (the event log is then off).
int32_t kem_diags_init(int events, int threads, int monitor);
void kem_diags_detach();
bool kem_event_log_active();
// Name of the section and full path of its backing file (empty while there is none).
std::string kem_diags_section_path();

void kem_trace(int facility, const char* text);
void kem_trace_as(int thread, int facility, const char* text); // thread -1 = the caller
void kem_trace_always(int facility, const char* text);
// A line for the event log; to the output only when to_output or a handler is installed.
void kem_trace_signal(int facility, const char* text, bool to_output);
void kem_trace_status(int facility, int32_t status, const char* name);
// printf-style conveniences over kem_trace and kem_trace_always.
void kem_tracef(int facility, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
void kem_trace_alwaysf(int facility, const char* fmt, ...) __attribute__((format(printf, 2, 3)));

// Formats output lines and hands them to the handler and the standard output (length 0 = all).
void kem_put_to_output(int thread, int facility, const char* text, int length);

using kem_output_handler = void (*)(const char* text, int length);
void kem_trace_handler(kem_output_handler handler); // nullptr removes it

void kem_trace_thread_add(int32_t thread_id, int32_t key, const char* name);
void kem_trace_thread_drop(int32_t key);

std::string kem_dump_events();
std::string kem_dump_stack();
void kem_dump_to_output(bool with_stack);
// Writes the event dump, then the stack dump; false at the first write error.
bool kem_dump_to_file(std::FILE* file);
// Opens the translated file spec for writing (unbuffered) and dumps into it.
bool kem_dump_file(const char* spec);
// The exit handler (registered by kem_diags_init).
void kem_exit_dump();
// Switches the event log off without touching the section (the crash handler's last step).
void kem_event_log_off();

// The event-log lock; the holder and location recorded are those of the outermost lock.
void LockEvents(int thread, int location);
void UnlockEvents(int thread, int location);
