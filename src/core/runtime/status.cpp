/*
 * Turns a status code into a time-stamped text, reports it to the event log and the output, and
 * ends the process when the status is fatal. A code is looked up in kem_message_table first, and
 * one without a row there gets the platform's error text. The fatal calls report through
 * kem_signal or kem_signal_os and then meet in fatal_end, which dumps the events and exits. The
 * fatal path composes its texts in fixed stack buffers and cuts what is too long, so this step
 * needs no heap when kem_grab has run out of memory.
 */
#include "core/runtime/status.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "core/runtime/calendar.h"
#include "core/runtime/diags_internal.h"
#include "core/runtime/trace.h"

namespace {

constexpr std::size_t kPlatformMessageMax = 127;

// Appends to a text of KEM_STATUS_TEXT_SIZE bytes, cutting what does not fit.
class TextOut {
public:
    explicit TextOut(char* out) : out_(out) { out_[0] = '\0'; }
    void add(const char* text, std::size_t length) {
        // One byte is held back for the zero, so length_ stops at 199 and this subtraction cannot
        // wrap. With 190 characters present, adding 20 keeps the first 9.
        std::size_t room = KEM_STATUS_TEXT_SIZE - 1 - length_;
        if (length > room) length = room;
        std::memcpy(out_ + length_, text, length);
        length_ += length;
        out_[length_] = '\0';
    }
    void add(const char* text) { add(text, std::strlen(text)); }
    int length() const { return static_cast<int>(length_); }

private:
    char* out_;
    std::size_t length_ = 0;
};

// Null covers two cases: a code in no range, such as 10136, and a code inside a range but without
// a row, such as 10178. The inner loop relies on the closing row with code 0 to stop.
const char* find_message(int32_t code) {
    for (const kem_message_range& range : kem_message_table) {
        if (code < range.low || code > range.high) continue;
        for (const kem_message* m = range.table; m->code != 0; ++m)
            if (m->code == code) return m->text;
    }
    return nullptr;
}

void add_time(TextOut& out, const char* pattern) {
    char text[KEM_DATE_TEXT_SIZE];
    kem_format_time(text, kem_time_of_day(), pattern);
    out.add(text);
}

// Copies the message; "%" and a letter take the next argument, if any is left.
void expand(TextOut& out, const char* message, const kem_args* args) {
    int next = 0;
    const int count = args != nullptr ? args->count : 0;
    for (const char* p = message; *p != '\0'; ++p) {
        // A "%" without a letter behind it is copied as it stands, also at the very end, where
        // p[1] is the closing zero. The cast is needed because isalpha is undefined for negative
        // char values.
        if (*p != '%' || !std::isalpha(static_cast<unsigned char>(p[1]))) {
            out.add(p, 1);
            continue;
        }
        const char letter = *++p;
        // A directive without an argument vanishes: 10040 with none reads "Node  has terminated,
        // status ". The check against kMax keeps a count set by hand from running past the 8
        // slots.
        if (next >= count || next >= kem_args::kMax) continue;
        // The union does not record which member was set, so callers must add texts and numbers in
        // the order and kind of the message's directives.
        const kem_arg& arg = args->value[next++];
        char number[32];
        switch (letter) {
        case 's':
            if (arg.text != nullptr) out.add(arg.text);
            break;
        case 'd':
            std::snprintf(number, sizeof number, "%ld", static_cast<long>(arg.number));
            out.add(number);
            break;
        case 'u':
            std::snprintf(number, sizeof number, "%lu", static_cast<unsigned long>(arg.number));
            out.add(number);
            break;
        case 't':
            add_time(out, "HH:MM:SS");
            break;
        default:
            break;
        }
    }
}

// The platform's own text for an error number; false when it has none.
bool platform_message(int32_t code, char* out, std::size_t size) {
    // strerror_r makes up a text for unknown numbers as well, so the missing symbolic name is what
    // tells them apart.
    if (strerrorname_np(code) == nullptr) return false;
    char buffer[256];
    // This is the GNU form, which returns the text and may leave buffer unused, so only the
    // returned pointer counts.
    const char* text = strerror_r(code, buffer, sizeof buffer);
    std::snprintf(out, size, "%s", text);
    return true;
}

// "HH:MM" and the platform's message, or "unknown win32 system error %ld".
int platform_text(char* out, int32_t code) {
    TextOut text(out);
    add_time(text, "HH:MM");
    char message[kPlatformMessageMax + 1];
    if (platform_message(code, message, sizeof message)) {
        text.add(message);
    } else {
        char unknown[64];
        std::snprintf(unknown, sizeof unknown, " unknown win32 system error %ld",
                      static_cast<long>(code));
        text.add(unknown);
    }
    return text.length();
}

void signal_lines(int32_t code, const char* origin, const char* status_text) {
    if (!kem_event_log_active()) return;
    char line[128];
    if (origin != nullptr)
        std::snprintf(line, sizeof line, "SIGNAL of status %ld from %s", static_cast<long>(code),
                      origin);
    else
        std::snprintf(line, sizeof line, "SIGNAL of status %ld", static_cast<long>(code));
    kem_trace_signal(0, line, false);
    kem_trace_signal(0, status_text, false);
}

[[noreturn]] void fatal_end() {
    kem_dump_to_output(false);
    kem_diags_init(0, 0, 0);
    kem_exit();
}

} // namespace

int kem_status_text(char* out, int32_t code, const kem_args* args) {
    const char* message = find_message(code);
    if (message == nullptr) return platform_text(out, code);
    TextOut text(out);
    add_time(text, "HH:MM");
    text.add(" ");
    expand(text, message, args);
    return text.length();
}

std::string kem_status_string(int32_t code, const kem_args* args) {
    char text[KEM_STATUS_TEXT_SIZE];
    int length = kem_status_text(text, code, args);
    return std::string(text, static_cast<std::size_t>(length));
}

void kem_signal(int32_t code, const kem_args* args) {
    char text[KEM_STATUS_TEXT_SIZE];
    kem_status_text(text, code, args);
    signal_lines(code, nullptr, text);
    kem_trace_always(-1, text);
}

void kem_signal_os(int32_t code, const char* origin) {
    char text[KEM_STATUS_TEXT_SIZE];
    platform_text(text, code);
    signal_lines(code, origin, text);
    kem_trace_always(-1, text);
}

// The call from kem_grab reads "HEAP GRAB, Internal memory area outofmem is corrupt" after the
// time.
void kem_fatal(const char* text1, const char* text2) {
    kem_args args;
    args.text(text1).text(text2);
    kem_fatal_status(KEM_S_AREA_CORRUPT, &args);
}

void kem_fatal_status(int32_t code, const kem_args* args) {
    // Raised first, so the flag is already set while the report and the dump below run.
    kem_fatal_in_progress.store(true);
    kem_signal(code, args);
    if (kem_event_log_active()) {
        char line[64];
        std::snprintf(line, sizeof line, "FATAL SIGNAL of status %ld", static_cast<long>(code));
        kem_trace_signal(0, line, false);
    }
    fatal_end();
}

void kem_fatal_os(int32_t code, const char* origin) {
    kem_fatal_in_progress.store(true);
    kem_signal_os(code, origin);
    char line[128];
    std::snprintf(line, sizeof line, "FATAL SIGNAL of status %ld from %s", static_cast<long>(code),
                  origin != nullptr ? origin : "");
    kem_trace_always(-1, line);
    fatal_end();
}

// _exit does not flush stdio buffers either, so output that must be seen has to be flushed before
// this call.
void kem_exit() {
    // No monitor and no mailboxes in a stand-alone program; exit handlers must not run here.
    _exit(0);
}
