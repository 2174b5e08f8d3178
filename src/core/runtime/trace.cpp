/*
 * Records trace entries in a ring of fixed-size slots inside a named section and renders that ring
 * as text for dumps. An entry passes through trace_entry, which stores it under "Event Log" and
 * then, as its rule or an installed handler demands, prints it through kem_put_to_output under
 * "Event OpLog". kem_diags_init moves the live control block from g_private_cb into a new section
 * and destroy_section moves it back, so the lock record and facility names outlast the section.
 * kem_diags_setup has to create the mutexes before one is locked, hence the calls to it at the
 * entry points that lock.
 */
#include "core/runtime/trace.h"

#include <atomic>
#include <bit>
#include <cerrno>
#include <cstdarg>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "core/runtime/calendar.h"
#include "core/runtime/diags_internal.h"
#include "core/runtime/platform/section.h"
#include "core/runtime/platform/stack.h"
#include "core/runtime/record_file.h"
#include "core/runtime/status.h"
#include "core/runtime/threads.h"

static_assert(std::endian::native == std::endian::little, "the section is little-endian");

// Switches count from 1, hence the extra element.
unsigned char kem_app_switch[KEM_APP_SWITCHES + 1] = {};
unsigned char kem_status_switch = 0;
unsigned char kem_fac_switch[KEM_FACILITIES] = {};
unsigned char kem_diags_verbose = 0;
// Above 0, kem_internal_trace does nothing on this thread. It is a count, not a flag, because
// Quiet scopes nest.
thread_local int kem_trace_suppress = 0;

namespace {

// The section's parts, laid out byte for byte as other tools read them.
struct SectionHeader {
    int32_t node_slot;
    int32_t reserved1;
    int32_t reserved2;
    char process_name[24];
    int32_t created_time;
    int32_t area1_units; // 64-byte units
    int32_t area2_units; // 32-byte units
    char zero[40];
};
static_assert(sizeof(SectionHeader) == 88);
static_assert(offsetof(SectionHeader, created_time) == 36);
static_assert(offsetof(SectionHeader, area1_units) == 40);
static_assert(offsetof(SectionHeader, area2_units) == 44);

constexpr int kNameSize = 13;

// Describes the ring and the thread table and records who holds the event-log lock. The asserts
// pin the offsets: 28 bytes of counters, then 832 of names, put lock_holder at 860.
struct ControlBlock {
    int32_t thread_capacity;
    int32_t thread_count;
    // Counted from the start of the control block, not of the section.
    int32_t thread_table_offset;
    uint8_t thread_table_full;
    uint8_t pad1[3];
    // The slot the next entry goes to, from 1 to slot_count - 1; slot 0 is left out of the ring.
    int32_t next_slot;
    int32_t slot_count;
    int32_t size; // control block and thread table
    char names[KEM_FACILITIES][kNameSize];
    int32_t lock_holder;
    int16_t lock_location;
    int16_t pad2;
};
static_assert(sizeof(ControlBlock) == 868);
static_assert(offsetof(ControlBlock, thread_table_full) == 12);
static_assert(offsetof(ControlBlock, next_slot) == 16);
static_assert(offsetof(ControlBlock, slot_count) == 20);
static_assert(offsetof(ControlBlock, size) == 24);
static_assert(offsetof(ControlBlock, names) == 28);
static_assert(offsetof(ControlBlock, lock_holder) == 860);
static_assert(offsetof(ControlBlock, lock_location) == 864);

constexpr int kThreadNameMax = 45;

struct ThreadEntry {
    int32_t thread_id;
    int32_t key;
    char name[48];
};
static_assert(sizeof(ThreadEntry) == 56);

constexpr int32_t kSlotMagic = 12501;
constexpr int kSlotText = 100;

// One piece of an entry, up to 100 characters. Longer entries run on in the following slots with
// facility and time 0, which the dump shows as an indented continuation.
struct EventSlot {
    int32_t magic;
    uint8_t in_use;
    uint8_t pad1[3];
    int32_t facility;
    int32_t thread;
    int32_t time;
    int16_t length;
    char text[kSlotText + 2];
};
static_assert(sizeof(EventSlot) == 124);
static_assert(offsetof(EventSlot, text) == 22);

constexpr int kArea1Units = 20;
constexpr int kArea2Units = 36;
constexpr std::size_t kArea1Size = kArea1Units * 64;
constexpr std::size_t kArea2Size = kArea2Units * 32;
constexpr const char* kSectionName = "STANDALONE_EVENTS";
constexpr const char* kBannerFormat = "KEM v%s Trace Dump";

// Event-log lock locations.
enum : int {
    kLocInit = 1,
    kLocDump = 2,
    kLocSignal = 3,
    kLocTrace = 4,
    kLocAlways = 5,
    kLocStatus = 6,
};

// Handed to kem_run_once, which reads and writes it atomically; other code should not touch it.
bool g_setup_done = false;
kem_mutex* g_event_log = nullptr;
kem_mutex* g_event_oplog = nullptr;
kem_mutex* g_event_header = nullptr;

ControlBlock g_private_cb; // before a section exists, and after it is gone
// The live control block, and the section's parts; switched under "Event Log" and
// "Event Header", read by any thread.
std::atomic<ControlBlock*> g_cb{&g_private_cb};
kem_section g_section;
SectionHeader* g_header = nullptr;
std::atomic<ThreadEntry*> g_threads{nullptr};
std::atomic<EventSlot*> g_slots{nullptr};
std::atomic<bool> g_log_active{false};
bool g_monitor = false;
// Guarded by "Event Log"; stops kem_dump_events from running inside itself.
bool g_dumping = false;
bool g_exit_registered = false;
char g_banner[128] = {};
std::atomic<kem_output_handler> g_handler{nullptr};
// How deep this thread holds the event-log lock.
thread_local int t_event_depth = 0;

ControlBlock* cbp() {
    return g_cb.load(std::memory_order_acquire);
}

// Internal trace off while this thread writes a trace entry.
struct Quiet {
    Quiet() { ++kem_trace_suppress; }
    ~Quiet() { --kem_trace_suppress; }
    Quiet(const Quiet&) = delete;
    Quiet& operator=(const Quiet&) = delete;
};

// Names are padded to 8 characters, so facility 5 is "5" and seven blanks, and text after them
// lines up. Facility 0 is all blanks. The memset supplies the end of that first name.
void build_names(ControlBlock* cb) {
    std::memset(cb->names, 0, sizeof cb->names);
    std::memcpy(cb->names[0], "        ", 8);
    for (int i = 1; i < KEM_FACILITIES; ++i)
        std::snprintf(cb->names[i], kNameSize, "%-8d", i);
    static const struct {
        int number;
        const char* name;
    } kOwn[] = {{32, "Ipc"}, {33, "Sess"},   {34, "Fio"},   {35, "Llfio"}, {36, "fm"},
                {37, "fm2"}, {40, "Cmds"},   {41, "Prc"},   {42, "Net"},   {43, "Mem"},
                {44, "Bro"}, {45, "Locks"},  {46, "Tcp"},   {47, "Synch"}, {48, "Heap"},
                {49, "Map"}, {50, "Thread"}, {51, "Timer"}, {52, "Mrdb"}};
    for (const auto& own : kOwn)
        std::snprintf(cb->names[own.number], kNameSize, "%-8s", own.name);
}

// The mutexes and the private control block must be complete before kem_timers_init: tracing from
// inside it finds this set-up in progress, skips it and uses them as they are.
void setup() {
    // Created untraced: locking a traced "Event Log" would write a trace entry, and that locks
    // "Event Log" again.
    g_event_log = kem_mutex_init("Event Log", false);
    g_event_oplog = kem_mutex_init("Event OpLog", false);
    g_event_header = kem_mutex_init("Event Header", false);
    std::memset(&g_private_cb, 0, sizeof g_private_cb);
    // -1 means unlocked. The 0 left by memset would name thread 0, the number of threads the
    // runtime did not start.
    g_private_cb.lock_holder = -1;
    build_names(&g_private_cb);
    std::snprintf(g_banner, sizeof g_banner, kBannerFormat, KEM_VERSION);
    kem_timers_init();
}

// write may take less than asked or be interrupted by a signal, so it goes on from where it
// stopped.
void write_all(int fd, const char* text, std::size_t length) {
    while (length > 0) {
        ssize_t n = write(fd, text, length);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return; // output failures are ignored
        text += n;
        length -= static_cast<std::size_t>(n);
    }
}

// Hands one piece of output to the handler and the standard output.
void emit(const char* text, std::size_t length) {
    kem_output_handler handler = g_handler.load();
    // The text has no terminating zero, so a handler must go by the length. It runs with "Event
    // OpLog" held and should not wait for another thread that prints.
    if (handler != nullptr) handler(text, static_cast<int>(length));
    write_all(STDOUT_FILENO, text, length);
}

// "HH:MM:SS.SS " or nothing for time 0.
std::size_t format_time_prefix(char* out, int32_t time) {
    if (time == 0) {
        out[0] = '\0';
        return 0;
    }
    char text[KEM_DATE_TEXT_SIZE];
    kem_format_time(text, time, "HH:MM:SS.SS ");
    std::size_t n = std::strlen(text);
    std::memcpy(out, text, n + 1);
    return n;
}

// The 8-character facility name; numbers outside the table as "%-8d", and blanks for a
// negative facility (always-visible lines without a prefix).
void facility_name(char* out, int facility) {
    if (facility >= 0 && facility < KEM_FACILITIES)
        std::snprintf(out, kNameSize, "%s", cbp()->names[facility]);
    else if (facility >= KEM_FACILITIES)
        std::snprintf(out, kNameSize, "%-8d", facility);
    else
        std::snprintf(out, kNameSize, "%s", "        ");
}

// Caller holds the event-log lock.
void write_event(int thread, int facility, const char* text) {
    std::size_t length = std::strlen(text);
    int32_t time = kem_time_of_day();
    std::size_t offset = 0;
    // 250 characters fill three slots with 100, 100 and 50. An empty text still takes one slot, as
    // the test comes last.
    do {
        std::size_t chunk = length - offset < kSlotText ? length - offset : kSlotText;
        int32_t next = cbp()->next_slot;
        // Brings a position outside the ring back to 1 before it is used as an index.
        if (next < 1 || next >= cbp()->slot_count) next = 1;
        EventSlot& slot = g_slots.load()[next];
        slot.magic = kSlotMagic;
        slot.in_use = 1;
        slot.facility = offset == 0 ? facility : 0;
        slot.thread = thread;
        slot.time = offset == 0 ? time : 0;
        slot.length = static_cast<int16_t>(chunk);
        std::memcpy(slot.text, text + offset, chunk);
        slot.text[chunk] = '\0';
        // With 101 slots, slot 100 is followed by slot 1, which overwrites the oldest entry.
        cbp()->next_slot = next + 1 >= cbp()->slot_count ? 1 : next + 1;
        offset += chunk;
    } while (offset < length);
}

bool log_ready() {
    return g_log_active && g_slots != nullptr;
}

// When an entry also goes to the output (a handler, if installed, always gets it).
enum class ToOutput {
    IfNotLogged, // kem_trace, kem_trace_as
    Always,      // kem_trace_always, kem_trace_status
    Never,       // kem_trace_signal unless asked: a line for the event log only
};

// The common path of kem_trace_as, kem_trace_always, kem_trace_signal and kem_trace_status.
void trace_entry(int thread, int facility, const char* text, int location, ToOutput rule) {
    if (text == nullptr) text = "";
    // Resolved before LockEvents, which records the number as holder: a stored -1 would read as
    // unlocked.
    if (thread == -1) thread = kem_thread_number();
    bool logged = false;
    LockEvents(thread, location);
    {
        // Starts after the lock is taken and ends before it is released; kem_put_to_output has its
        // own.
        Quiet quiet;
        if (log_ready()) {
            write_event(thread, facility, text);
            logged = true;
        }
        // A monitor connection would get the line here; stand-alone there is none.
    }
    // Released before printing, so in an outermost call a slow output or handler does not hold up
    // threads that just log.
    UnlockEvents(thread, location);
    const bool output = rule == ToOutput::Always || (rule == ToOutput::IfNotLogged && !logged);
    // With a handler installed, the standard output gets the line as well, since emit writes to
    // both.
    if (output || g_handler.load() != nullptr) kem_put_to_output(thread, facility, text, 0);
}

void vtrace(void (*fn)(int, const char*), int facility, const char* fmt, va_list args) {
    char text[512];
    std::vsnprintf(text, sizeof text, fmt, args);
    fn(facility, text);
}

void exit_handler() {
    kem_exit_dump();
}

// Caller holds the event-log lock.
void destroy_section() {
    kem_mutex_lock(g_event_header, "destroy_section");
    g_header = nullptr;
    g_threads = nullptr;
    g_slots = nullptr;
    ControlBlock* cb = cbp();
    if (cb != &g_private_cb) {
        // Takes the lock holder along: the caller is inside LockEvents, and its UnlockEvents will
        // look in the private block.
        std::memcpy(&g_private_cb, cb, sizeof g_private_cb);
        g_cb = &g_private_cb;
    }
    kem_mem_detach_section(&g_section, true);
    std::snprintf(g_banner, sizeof g_banner, kBannerFormat, KEM_VERSION);
    kem_mutex_unlock(g_event_header);
}

// Creates and fills the section for the given sizes. Caller holds the event-log lock.
int32_t create_section(int32_t slots, int32_t capacity) {
    const std::size_t table_size = static_cast<std::size_t>(capacity) * sizeof(ThreadEntry);
    const std::size_t total = sizeof(SectionHeader) + kArea1Size + kArea2Size +
                              sizeof(ControlBlock) + table_size +
                              static_cast<std::size_t>(slots) * sizeof(EventSlot);
    // Rounded up to 512-byte pages with at least one byte to spare: 101 slots and 25 threads need
    // 17312 bytes, and 17312 / 512 + 1 = 34 pages hold 17408.
    const int32_t pages = static_cast<int32_t>(total / 512 + 1);
    std::snprintf(g_banner, sizeof g_banner, kBannerFormat, KEM_VERSION);

    int32_t status = 0;
    // Three tries, 50 ticks or half a second apart. "Event Log" stays locked meanwhile, so other
    // tracing threads wait. On failure the private block stays live.
    for (int attempt = 1; attempt <= 3; ++attempt) {
        status = kem_mem_create_system_section(&g_section, kSectionName, pages);
        if (status == 0 || attempt == 3) break;
        kem_timer_test(50);
    }
    if (status != 0) return status;

    unsigned char* base = g_section.first;
    std::memset(base, 0, total);
    auto* header = reinterpret_cast<SectionHeader*>(base);
    auto* cb =
        reinterpret_cast<ControlBlock*>(base + sizeof(SectionHeader) + kArea1Size + kArea2Size);
    auto* table =
        reinterpret_cast<ThreadEntry*>(reinterpret_cast<unsigned char*>(cb) + sizeof(ControlBlock));
    auto* event_slots =
        reinterpret_cast<EventSlot*>(reinterpret_cast<unsigned char*>(table) + table_size);
    header->created_time = kem_time_of_day();
    header->area1_units = kArea1Units;
    header->area2_units = kArea2Units;
    // The dump treats a wrong magic as fatal, even in a slot that was not used yet, so the mark
    // goes into the empty slots too.
    for (int32_t i = 0; i < slots; ++i)
        event_slots[i].magic = kSlotMagic;

    // Filled in the private block and then copied as a whole, so the facility names and the
    // current lock holder reach the section. Without the holder, the UnlockEvents at the end of
    // kem_diags_init would find the lock free.
    g_private_cb.thread_capacity = capacity;
    g_private_cb.thread_count = 0;
    g_private_cb.thread_table_offset = static_cast<int32_t>(sizeof(ControlBlock));
    g_private_cb.thread_table_full = 0;
    g_private_cb.next_slot = 1;
    g_private_cb.slot_count = slots;
    g_private_cb.size = static_cast<int32_t>(sizeof(ControlBlock) + table_size);
    kem_mutex_lock(g_event_header, "create_section");
    std::memcpy(cb, &g_private_cb, sizeof *cb);
    g_header = header;
    g_threads = table;
    g_slots = event_slots;
    g_cb = cb;
    kem_mutex_unlock(g_event_header);
    return 0;
}

void dump_piece(std::string& out, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
void dump_piece(std::string& out, const char* fmt, ...) {
    char text[256];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    out += text;
}

} // namespace

void kem_diags_setup() {
    kem_run_once("diags", &g_setup_done, setup);
}

void kem_app_trace_on() {
    for (int i = 1; i <= KEM_APP_SWITCHES; ++i)
        kem_app_switch[i] = 1;
    kem_status_switch = 1;
}

void kem_app_trace(int sw, const char* text) {
    // The range test comes first, so an unknown switch number is ignored and does not index the
    // array.
    if (sw >= 1 && sw <= KEM_APP_SWITCHES && kem_app_switch[sw] != 0) kem_trace(KEM_FAC_APP, text);
}

// Tests the switch before formatting, so a facility that is off costs little. The suppress test
// keeps locks and traces made while an entry is being written from producing entries of their own.
void kem_internal_trace(int facility, const char* fmt, ...) {
    if (facility < 0 || facility >= KEM_FACILITIES || kem_fac_switch[facility] == 0 ||
        kem_trace_suppress > 0)
        return;
    char text[256];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    kem_trace(facility, text);
}

// Can be called again. With the same sizes the section and its entries are kept and logging is
// switched back on; with other sizes the section is destroyed first. When neither events nor
// monitor ask for it, no section is created and the result is 0.
int32_t kem_diags_init(int events, int threads, int monitor) {
    kem_diags_setup();
    Quiet quiet;
    const int32_t thread = kem_thread_number();
    LockEvents(thread, kLocInit);

    // One slot more than asked for, because slot 0 is left out: 100 events give 101 slots, used
    // from 1 to 100.
    int32_t slots = events > 10000 ? 10000 : events > 0 ? events + 1 : 0;
    // 0 or less gives 25, 1 to 5 give 5, and larger numbers are taken as they are up to 10000.
    int32_t capacity = threads > 10000 ? 10000 : threads <= 0 ? 25 : threads < 6 ? 5 : threads;

    // Registered once, since atexit would run the handler as often as it was added.
    if (!g_exit_registered) {
        g_exit_registered = true;
        std::atexit(exit_handler);
    }
    if (g_section.first != nullptr &&
        (slots != cbp()->slot_count || capacity != cbp()->thread_capacity))
        destroy_section();

    g_log_active = slots > 0;
    g_monitor = monitor > 0;
    int32_t status = 0;
    const char* result = "diags created ok";
    char failure[160];
    if (!g_log_active && !g_monitor) {
        result = "no-op diags not reqd";
    } else if (g_section.first != nullptr) {
        result = "no-op already created";
    } else {
        status = create_section(slots, capacity);
        if (status != 0) {
            // Cleared before the message below, so that it does not count on an event log.
            g_log_active = false;
            g_monitor = false;
            std::snprintf(failure, sizeof failure, "%s not created, status %ld", kSectionName,
                          static_cast<long>(status));
            kem_trace_always(KEM_FAC_MAP, failure);
            result = failure;
        } else {
            // Threads already running missed the table when they started, as there was none.
            kem_threads_register_all();
        }
    }
    UnlockEvents(thread, kLocInit);
    if (kem_diags_verbose != 0) kem_trace_always(KEM_FAC_MAP, result);
    return status;
}

// Removes the section with its entries. Logging then stops even if g_log_active is still true,
// because log_ready also needs the slots.
void kem_diags_detach() {
    kem_diags_setup();
    LockEvents(kem_thread_number(), kLocInit);
    destroy_section();
    UnlockEvents(kem_thread_number(), kLocInit);
}

bool kem_event_log_active() {
    return log_ready();
}

std::string kem_diags_section_path() {
    return g_section.first != nullptr ? std::string(g_section.path) : std::string();
}

// Stops new entries but keeps the section. While it is off kem_dump_events returns an empty
// string; kem_diags_init with the same sizes makes the old entries visible again.
void kem_event_log_off() {
    kem_diags_setup();
    LockEvents(kem_thread_number(), kLocInit);
    g_log_active = false;
    UnlockEvents(kem_thread_number(), kLocInit);
}

void kem_trace(int facility, const char* text) {
    kem_trace_as(-1, facility, text);
}

void kem_trace_as(int thread, int facility, const char* text) {
    trace_entry(thread, facility, text, kLocTrace, ToOutput::IfNotLogged);
}

void kem_trace_always(int facility, const char* text) {
    trace_entry(-1, facility, text, kLocAlways, ToOutput::Always);
}

void kem_trace_signal(int facility, const char* text, bool to_output) {
    trace_entry(-1, facility, text, kLocSignal, to_output ? ToOutput::Always : ToOutput::Never);
}

void kem_trace_status(int facility, int32_t status, const char* name) {
    char text[KEM_STATUS_TEXT_SIZE];
    kem_status_text(text, status);
    char line[KEM_STATUS_TEXT_SIZE + 64];
    std::snprintf(line, sizeof line, "%s-%s", name != nullptr ? name : "", text);
    trace_entry(-1, facility, line, kLocStatus, ToOutput::Always);
}

void kem_tracef(int facility, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    vtrace(kem_trace, facility, fmt, args);
    va_end(args);
}

void kem_trace_alwaysf(int facility, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    vtrace(kem_trace_always, facility, fmt, args);
    va_end(args);
}

// A length above 0 is taken as the exact count, otherwise text must end in a zero. Long text is
// cut into pieces of 100 characters: 250 give a prefixed line and two lines indented by 8 blanks.
void kem_put_to_output(int thread, int facility, const char* text, int length) {
    kem_diags_setup();
    if (text == nullptr) text = "";
    std::size_t total = length > 0 ? static_cast<std::size_t>(length) : std::strlen(text);
    Quiet quiet;
    // Held for the whole message, so the pieces of two threads do not mix.
    kem_mutex_lock(g_event_oplog, "kem_put_to_output");
    // '\r', "HH:MM:SS.SS ", "%ld,", the name, 100 characters, '\n'.
    char line[16 + 16 + kNameSize + kSlotText + 2];
    std::size_t n = 0;
    line[n++] = '\r';
    // A negative facility leaves out time, thread and name.
    if (facility >= 0) {
        n += format_time_prefix(line + n, kem_time_of_day());
        if (thread > 0)
            n += static_cast<std::size_t>(
                std::snprintf(line + n, 16, "%ld,", static_cast<long>(thread)));
        char name[kNameSize];
        facility_name(name, facility);
        std::size_t name_length = std::strlen(name);
        std::memcpy(line + n, name, name_length);
        n += name_length;
    }
    // Limited to what line has room for after the longest prefix.
    std::size_t chunk = total < kSlotText ? total : kSlotText;
    std::memcpy(line + n, text, chunk);
    n += chunk;
    line[n++] = '\n';
    emit(line, n);
    for (std::size_t offset = chunk; offset < total; offset += chunk) {
        chunk = total - offset < kSlotText ? total - offset : kSlotText;
        n = 0;
        std::memcpy(line, "        ", 8);
        n = 8;
        std::memcpy(line + n, text + offset, chunk);
        n += chunk;
        line[n++] = '\n';
        emit(line, n);
    }
    kem_mutex_unlock(g_event_oplog);
}

void kem_trace_handler(kem_output_handler handler) {
    g_handler.store(handler);
}

// Keeps the table sorted by key. Adding key 3 to 1, 2, 4 stops at index 2 and moves one entry up;
// a key already present is overwritten in place. Without a section it does nothing.
void kem_trace_thread_add(int32_t thread_id, int32_t key, const char* name) {
    kem_diags_setup();
    Quiet quiet;
    kem_mutex_lock(g_event_header, "kem_trace_thread_add");
    if (ThreadEntry* table = g_threads.load(); table != nullptr) {
        ControlBlock* cb = cbp();
        int32_t count = cb->thread_count;
        int32_t at = 0;
        while (at < count && table[at].key < key)
            ++at;
        bool replace = at < count && table[at].key == key;
        if (!replace && count >= cb->thread_capacity) {
            // The new thread is left out, and the flag tells readers of the table that it is
            // incomplete.
            cb->thread_table_full = 1;
        } else {
            if (!replace) {
                std::memmove(&table[at + 1], &table[at],
                             static_cast<std::size_t>(count - at) * sizeof(ThreadEntry));
                cb->thread_count = count + 1;
            }
            ThreadEntry& entry = table[at];
            std::memset(&entry, 0, sizeof entry);
            entry.thread_id = thread_id;
            entry.key = key;
            std::snprintf(entry.name, kThreadNameMax + 1, "%s", name != nullptr ? name : "");
        }
    }
    kem_mutex_unlock(g_event_header);
}

void kem_trace_thread_drop(int32_t key) {
    kem_diags_setup();
    Quiet quiet;
    kem_mutex_lock(g_event_header, "kem_trace_thread_drop");
    if (ThreadEntry* table = g_threads.load(); table != nullptr) {
        ControlBlock* cb = cbp();
        int32_t count = cb->thread_count;
        for (int32_t at = 0; at < count; ++at) {
            if (table[at].key != key) continue;
            // Closes the gap to keep the order, then blanks the last entry, which would otherwise
            // appear twice.
            std::memmove(&table[at], &table[at + 1],
                         static_cast<std::size_t>(count - at - 1) * sizeof(ThreadEntry));
            std::memset(&table[count - 1], 0, sizeof(ThreadEntry));
            cb->thread_count = count - 1;
            cb->thread_table_full = 0;
            break;
        }
    }
    kem_mutex_unlock(g_event_header);
}

// Empty when the log is off. The text is built in memory under the event-log lock, so callers can
// write it out slowly without stopping other threads.
std::string kem_dump_events() {
    kem_diags_setup();
    std::string out;
    const int32_t thread = kem_thread_number();
    LockEvents(thread, kLocDump);
    // Other threads wait at the lock, so finding g_dumping set means this same thread came back in
    // through the recursive mutex.
    if (!log_ready() || g_dumping) {
        UnlockEvents(thread, kLocDump);
        return out;
    }
    g_dumping = true;
    Quiet quiet;
    ControlBlock* cb = cbp();
    EventSlot* event_slots = g_slots.load();
    out.reserve(static_cast<std::size_t>(cb->slot_count) * 112 + 1024);
    out += '\n';
    out += g_banner;
    out += "\n\n";

    kem_mutex_lock(g_event_header, "kem_dump_events");
    const ThreadEntry* table = g_threads.load();
    for (int32_t i = 0; table != nullptr && i < cb->thread_count; ++i)
        dump_piece(out, "\t%ld\t%ld\t%s\n", static_cast<long>(table[i].key),
                   static_cast<long>(table[i].thread_id), table[i].name);
    kem_mutex_unlock(g_event_header);
    out += '\n';

    // Lists facilities below 32 that were given a name: the default ones start with a blank or a
    // digit, which sort before 'A'.
    for (int i = 0; i < 32; ++i)
        if (cb->names[i][0] >= 'A') dump_piece(out, "\t%d\t%s\n", i, cb->names[i]);
    out += '\n';
    // This function holds the lock itself, so an outermost call reports its own thread and
    // location 2.
    dump_piece(out, "Locked by %ld at locn %d\n\n", static_cast<long>(cb->lock_holder),
               cb->lock_location);

    // The slot to be written next is the oldest. With 101 slots and next_slot 40, the order is 40
    // to 100, then 1 to 39. An active log has at least two slots, so index 1 exists.
    const int32_t start = cb->next_slot >= 1 && cb->next_slot < cb->slot_count ? cb->next_slot : 1;
    int32_t i = start;
    do {
        const EventSlot& slot = event_slots[i];
        if (slot.magic != kSlotMagic) kem_fatal("EVENT-DUMP", "EVBLK");
        // Until the ring has gone round once, the slots not yet written are passed over here.
        if (slot.in_use != 0) {
            if (slot.facility != 0) {
                char prefix[16];
                format_time_prefix(prefix, slot.time);
                out += prefix;
                if (slot.thread > 0) dump_piece(out, "%ld,", static_cast<long>(slot.thread));
                char name[kNameSize];
                facility_name(name, slot.facility);
                out += name;
            } else {
                // If the start of a long entry has been overwritten, the dump can begin with such
                // a continuation.
                out += "        ";
            }
            out.append(slot.text, strnlen(slot.text, kSlotText));
            out += '\n';
        }
        i = i + 1 >= cb->slot_count ? 1 : i + 1;
    } while (i != start);

    out += '\n';
    out.append(76, '-');
    out += "\n\n";
    g_dumping = false;
    UnlockEvents(thread, kLocDump);
    return out;
}

std::string kem_dump_stack() {
    constexpr int kMaxFrames = 50;
    kem_frame frames[kMaxFrames];
    std::string out = "\nStack Dump\n==========\n";
    int count = kem_os_stack_frames(frames, kMaxFrames, 0);
    for (int i = 0; i < count; ++i) {
        out += frames[i].name;
        if (frames[i].line > 0) dump_piece(out, " %d", frames[i].line);
        out += '\n';
    }
    out += "\nEnd of Stack Dump\n\n";
    return out;
}

// The text is complete and the event-log lock released before output begins. Unlike emit, this
// gives the lines to the handler or to the standard output, not to both.
void kem_dump_to_output(bool with_stack) {
    std::string text = kem_dump_events();
    if (with_stack) text += kem_dump_stack();
    kem_output_handler handler = g_handler.load();
    // Piece by piece: one line at a time.
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        end = end == std::string::npos ? text.size() : end + 1;
        if (handler != nullptr)
            handler(text.data() + start, static_cast<int>(end - start));
        else
            write_all(STDOUT_FILENO, text.data() + start, end - start);
        start = end;
    }
}

// Stops at the first short write and leaves the file open; closing it is the caller's task.
bool kem_dump_to_file(std::FILE* file) {
    if (file == nullptr) return false;
    std::string events = kem_dump_events();
    if (std::fwrite(events.data(), 1, events.size(), file) != events.size()) return false;
    std::string stack = kem_dump_stack();
    if (std::fwrite(stack.data(), 1, stack.size(), file) != stack.size()) return false;
    return std::fflush(file) == 0;
}

bool kem_dump_file(const char* spec) {
    // An empty spec names the process set's dump file; a stand-alone program has none.
    if (spec == nullptr || *spec == '\0') return false;
    std::FILE* file = std::fopen(kem_parse_spec(spec), "w");
    if (file == nullptr) return false;
    std::setvbuf(file, nullptr, _IONBF, 0);
    bool ok = kem_dump_to_file(file);
    // fclose comes first in the test so that the file is closed even when the dump failed.
    return std::fclose(file) == 0 && ok;
}

// Tests the log before fopen, because opening with "w" would empty an existing file for nothing.
void kem_exit_dump() {
    if (!log_ready()) return;
    std::FILE* file = std::fopen(KEM_EXIT_DUMP_FILE, "w");
    if (file == nullptr) return;
    kem_dump_to_file(file);
    std::fclose(file);
}

// Pairs with UnlockEvents. An inner call does not record its thread, so its unlock must pass the
// number of the outermost call, or the mismatch ends the process.
void LockEvents(int thread, int location) {
    kem_diags_setup();
    kem_mutex_lock(g_event_log, "LockEvents");
    // Recursive for its owner: the outermost holder and location stay recorded.
    if (t_event_depth++ > 0) return;
    // Read after the lock is taken, as another thread may have switched the block while holding
    // it.
    ControlBlock* cb = cbp();
    cb->lock_holder = thread;
    cb->lock_location = static_cast<int16_t>(location);
}

void UnlockEvents(int thread, int location) {
    ControlBlock* cb = cbp();
    char text[128];
    // Nothing is locked, so the message is written and the mutex left alone.
    if (cb->lock_holder == -1) {
        int n =
            std::snprintf(text, sizeof text, "WEIRD UNLOCK by %d from %d, currently not locked\n",
                          thread, location);
        write_all(STDOUT_FILENO, text, static_cast<std::size_t>(n));
        return;
    }
    // Thread numbers alone cannot tell threads the runtime did not start apart (all are 0).
    if (t_event_depth == 0 || cb->lock_holder != thread) {
        int n =
            std::snprintf(text, sizeof text, "WEIRD UNLOCK by %d from %d, currently %d from %d\n",
                          thread, location, cb->lock_holder, cb->lock_location);
        write_all(STDOUT_FILENO, text, static_cast<std::size_t>(n));
        kem_exit();
    }
    // Freed by the outermost unlock; an inner lock with the same location must not free it.
    if (--t_event_depth == 0) {
        cb->lock_holder = -1;
        cb->lock_location = 0;
    }
    kem_mutex_unlock(g_event_log);
}
