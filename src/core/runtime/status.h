// Status codes, their message texts, signalled statuses and the runtime's fatal exit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The runtime's own codes (10001 to 10247); everything else is 0 or an OS error number.
enum : int32_t {
    KEM_S_NORMAL = 0,
    KEM_S_COMMAND_TIMEOUT = 10006,
    KEM_S_FILE_ACCESS = 10044,
    KEM_S_FILE_TIMEOUT = 10046,
    KEM_S_FILE_ORGANISATION = 10048,
    KEM_S_WRONG_RECORD_SIZE = 10050,
    KEM_S_FILE_NO_MEMORY = 10052,
    KEM_S_INVALID_DATE = 10058,
    KEM_S_INVALID_TIME = 10060,
    KEM_S_FILE_NOT_AVAILABLE = 10078,
    KEM_S_NOT_SUPPORTED = 10106,
    KEM_S_OUT_OF_MEMORY = 10112,
    KEM_S_TOO_MANY_THREADS = 10132,
    KEM_S_INVALID_CALL = 10140,
    KEM_S_AREA_CORRUPT = 10144,
    KEM_S_FILE_NOT_OPEN = 10148,
    KEM_S_NO_CURRENT_RECORD = 10150,
    KEM_S_NOT_OPEN_FOR_WRITE = 10154,
    KEM_S_LOCK_TIMEOUT = 10174,
};

// Result of a timed condition wait that expired (the code the runtime has always used).
constexpr int32_t KEM_S_TIMEOUT = 1460;

// Room a caller provides for kem_status_text (the text is at most one less, plus the zero).
constexpr std::size_t KEM_STATUS_TEXT_SIZE = 200;

// One 8-byte value of an argument block: a text for "%s", a number for "%d" and "%u".
union kem_arg {
    const char* text;
    int64_t number;
};

// Argument block for the "%" directives of a message. Callers of the program pass none.
struct kem_args {
    static constexpr int kMax = 8;
    int32_t count = 0;
    kem_arg value[kMax] = {};

    kem_args& text(const char* s) {
        if (count < kMax) value[count++].text = s;
        return *this;
    }
    kem_args& number(int64_t n) {
        if (count < kMax) value[count++].number = n;
        return *this;
    }
};

// The message table: one table per class, each ending with code 0.
struct kem_message {
    uint16_t code;
    const char* text;
};
struct kem_message_range {
    int32_t low;
    int32_t high;
    const char* class_name; // "KEM-E" ...; never part of a composed text
    const kem_message* table;
};
constexpr int KEM_MESSAGE_CLASSES = 8;
extern const kem_message_range kem_message_table[KEM_MESSAGE_CLASSES];

// Writes "HH:MM message" for code into out (KEM_STATUS_TEXT_SIZE bytes) and returns its length.
int kem_status_text(char* out, int32_t code, const kem_args* args = nullptr);
// The same as a string, for callers that show it.
std::string kem_status_string(int32_t code, const kem_args* args = nullptr);

// Reports an unusual status: event log (signal lines) and the output.
void kem_signal(int32_t code, const kem_args* args = nullptr);
// The same for a platform error number; origin may be null.
void kem_signal_os(int32_t code, const char* origin = nullptr);

// Status 10144 with the two texts, the event dump to the output, then kem_exit.
[[noreturn]] void kem_fatal(const char* text1, const char* text2);
[[noreturn]] void kem_fatal_os(int32_t code, const char* origin);
// Fatal handling for any status (the lock timeout uses 10174).
[[noreturn]] void kem_fatal_status(int32_t code, const kem_args* args = nullptr);

// Ends the process at once with exit code 0; exit handlers do not run.
[[noreturn]] void kem_exit();
