#include "core/runtime/calendar.h"

#include "core/runtime/platform/os_clock.h"
#include "core/runtime/threads.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <limits>
#include <mutex>

const char* const kem_month_abbrev[13] = {"",    "JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                          "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
const char* const kem_month_names[13] = {"",        "January",  "February", "March",  "April",
                                         "May",     "June",     "July",     "August", "September",
                                         "October", "November", "December"};
const char* const kem_weekday_names[7] = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                          "Friday", "Saturday", "Sunday"};
const int32_t kem_month_days[14] = {365, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31, 999};

int32_t kem_local_offset = 0;

namespace {

// Test clock: when set, every reading of "now" returns these values.
std::atomic<bool> g_clock_fixed{false};
std::atomic<int64_t> g_fixed_seconds{0};
std::atomic<int32_t> g_fixed_millis{0};

void now_utc(int64_t* seconds, int32_t* millis) {
    if (g_clock_fixed.load(std::memory_order_acquire)) {
        *seconds = g_fixed_seconds.load(std::memory_order_relaxed);
        *millis = g_fixed_millis.load(std::memory_order_relaxed);
        return;
    }
    kem_os_utc_now(seconds, millis);
}

bool is_leap(int64_t year) {
    return year % 4 == 0;
}

int32_t month_length(bool leap, int32_t month) {
    if (month == 0) return leap ? 366 : 365;
    if (month == 2) return leap ? 29 : 28;
    if (month < 0 || month > 12) return 999;
    return kem_month_days[month];
}

struct SplitDay {
    int32_t year;
    int32_t month;
    int32_t mday;
    int32_t yday;
    bool leap;
};

// The 1461-day cycle from 1 January 1970 (1972 is the first leap year of each cycle).
SplitDay split(kem_day_t day) {
    SplitDay s{};
    s.year = 1970 + 4 * (day / 1461);
    int32_t r = day % 1461;
    if (r < 365) {
    } else if (r < 730) {
        s.year += 1;
        r -= 365;
    } else if (r < 1096) {
        s.year += 2;
        r -= 730;
        s.leap = true;
    } else {
        s.year += 3;
        r -= 1096;
    }
    s.yday = r + 1;
    int32_t remaining = s.yday;
    int32_t month = 1;
    while (remaining > month_length(s.leap, month)) {
        remaining -= month_length(s.leap, month);
        ++month;
    }
    s.month = month;
    s.mday = remaining;
    return s;
}

// Appends to a caller's buffer of KEM_DATE_TEXT_SIZE bytes, cutting at 79 characters.
class TextOut {
public:
    explicit TextOut(char* out) : out_(out) { out_[0] = '\0'; }
    void put(const char* text) {
        while (*text != '\0' && len_ + 1 < KEM_DATE_TEXT_SIZE)
            out_[len_++] = *text++;
        out_[len_] = '\0';
    }
    void put(char c) {
        const char text[2] = {c, '\0'};
        put(text);
    }
    // printf-style field with its leading blanks turned into zeros when asked.
    void number(const char* format, uint32_t value, bool zero_blanks) {
        char field[16];
        std::snprintf(field, sizeof field, format, value);
        for (char* p = field; zero_blanks && *p == ' '; ++p)
            *p = '0';
        put(field);
    }

private:
    char* out_;
    std::size_t len_ = 0;
};

bool starts_with(const char* text, const char* token) {
    return std::strncmp(text, token, std::strlen(token)) == 0;
}

bool is_letter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool is_digit(char c) {
    return c >= '0' && c <= '9';
}
bool is_alnum(char c) {
    return is_letter(c) || is_digit(c);
}
char upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool equal_ignoring_case(const char* a, const char* b) {
    for (; *a != '\0' && *b != '\0'; ++a, ++b) {
        if (upper(*a) != upper(*b)) return false;
    }
    return *a == *b;
}

// Reads up to max_digits digits; false (and text unmoved) when there are none.
bool read_number(const char** text, int max_digits, int32_t* value) {
    int32_t v = 0;
    int count = 0;
    const char* p = *text;
    while (count < max_digits && is_digit(*p)) {
        v = v * 10 + (*p - '0');
        ++p;
        ++count;
    }
    *text = p;
    if (count > 0) *value = v;
    return count > 0;
}

const char* skip_separators(const char* p) {
    while (*p != '\0' && !is_alnum(*p))
        ++p;
    return p;
}

} // namespace

void kem_fill_month_days(int32_t year, int32_t table[14]) {
    const bool leap = is_leap(year);
    for (int32_t m = 0; m < 14; ++m)
        table[m] = m == 13 ? 999 : month_length(leap, m);
}

int32_t kem_days_in_month(int32_t year, int32_t month) {
    return month_length(is_leap(year), month);
}

void kem_compute_local_offset() {
    static std::once_flag once;
    std::call_once(once, [] {
        int64_t seconds = 0;
        int32_t millis = 0;
        // The offset describes the machine's zone, so it comes from the real clock.
        kem_os_utc_now(&seconds, &millis);
        kem_os_calendar_time local{};
        kem_os_calendar_time utc{};
        if (!kem_os_calendar(seconds, &local, &utc)) return;
        int32_t a = local.hour * 3600 + local.minute * 60;
        int32_t b = utc.hour * 3600 + utc.minute * 60;
        if (local.yday != utc.yday || local.year != utc.year) {
            if (a < b)
                a += KEM_SECONDS_PER_DAY;
            else
                b += KEM_SECONDS_PER_DAY;
        }
        kem_local_offset = a - b;
    });
}

kem_day_t kem_today() {
    int64_t seconds = 0;
    int32_t millis = 0;
    now_utc(&seconds, &millis);
    return static_cast<kem_day_t>((seconds + kem_local_offset) / KEM_SECONDS_PER_DAY);
}

int32_t kem_weekday(kem_day_t day) {
    if (day == 0) day = kem_today();
    // Kept in 0..6 for days before 1970 too, so the result always indexes the name table.
    const int32_t w = (day % 7 + 3) % 7;
    return w < 0 ? w + 7 : w;
}

kem_day_t kem_make_day(int32_t year, int32_t month, int32_t day) {
    if (month > 12) return 0;
    const bool leap = is_leap(year);
    int64_t y = 0;
    if (year >= 1970)
        y = int64_t{year} - 1970;
    else if (year < 70)
        y = int64_t{year} + 30;
    else
        y = int64_t{year} - 70;
    if (y < 0) return 0;
    int64_t days = y * 365 + (y + 1) / 4;
    for (int32_t m = 1; m < month; ++m)
        days += month_length(leap, m);
    const int64_t result = days + day - 1;
    if (result < std::numeric_limits<kem_day_t>::min() ||
        result > std::numeric_limits<kem_day_t>::max())
        return 0;
    return static_cast<kem_day_t>(result);
}

void kem_split_day(kem_day_t day, int32_t* year, int32_t* month, int32_t* mday, int32_t* yday) {
    SplitDay s{};
    if (day != 0) s = split(day);
    if (year != nullptr) *year = s.year;
    if (month != nullptr) *month = s.month;
    if (mday != nullptr) *mday = s.mday;
    if (yday != nullptr) *yday = s.yday;
}

kem_day_t kem_add_months(kem_day_t day, int32_t months) {
    if (day == 0) day = kem_today();
    const SplitDay s = split(day);
    int64_t year = s.year;
    int64_t m = int64_t{s.month} + months;
    if (m > 12) {
        const int64_t k = (m - 13) / 12 + 1;
        m -= 12 * k;
        year += k;
    } else if (m <= 0) {
        const int64_t k = (-m) / 12 + 1;
        m += 12 * k;
        year -= k;
    }
    if (year < std::numeric_limits<int32_t>::min() || year > std::numeric_limits<int32_t>::max())
        return 0;
    return kem_make_day(static_cast<int32_t>(year), static_cast<int32_t>(m), s.mday);
}

void kem_format_date(char* out, kem_day_t day, const char* pattern) {
    TextOut text(out);
    if (day == 0) return;
    if (pattern == nullptr || *pattern == '\0') pattern = "DD-MMM-YY";
    const SplitDay s = split(day);
    const uint32_t year = static_cast<uint32_t>(s.year);
    const uint32_t year2 = static_cast<uint32_t>(s.year % 100);
    const char* p = pattern;
    while (*p != '\0') {
        if (starts_with(p, "month")) {
            text.put(kem_month_names[s.month]);
            p += 5;
        } else if (starts_with(p, "year") || starts_with(p, "YYYY")) {
            text.number("%4u", year, false);
            p += 4;
        } else if (starts_with(p, "MMM")) {
            text.put(kem_month_abbrev[s.month]);
            p += 3;
        } else if (starts_with(p, "JJJ")) {
            text.number("%3u", static_cast<uint32_t>(s.yday), true);
            p += 3;
        } else if (starts_with(p, "day")) {
            text.put(kem_weekday_names[kem_weekday(day)]);
            p += 3;
        } else if (starts_with(p, "DD")) {
            text.number("%2u", static_cast<uint32_t>(s.mday), false);
            p += 2;
        } else if (starts_with(p, "NN")) {
            text.number("%2u", static_cast<uint32_t>(s.month), true);
            p += 2;
        } else if (starts_with(p, "YY")) {
            text.number("%2u", year2, true);
            p += 2;
        } else {
            text.put(*p);
            ++p;
        }
    }
}

std::string kem_format_date(kem_day_t day, const char* pattern) {
    char out[KEM_DATE_TEXT_SIZE];
    kem_format_date(out, day, pattern);
    return out;
}

const char* kem_parse_month_name(const char* text, int32_t* month) {
    *month = 0;
    if (text == nullptr) return text;
    // Only the first 19 letters are kept; a longer word cannot be a month name anyway.
    char word[20];
    std::size_t len = 0;
    const char* p = text;
    for (; is_letter(*p); ++p) {
        if (len < sizeof word - 1) word[len++] = upper(*p);
    }
    word[len] = '\0';
    for (int32_t m = 1; m <= 12; ++m) {
        if (equal_ignoring_case(word, kem_month_abbrev[m])) {
            *month = m;
            return p;
        }
    }
    if (len >= 2) {
        for (int32_t m = 1; m <= 12; ++m) {
            if (equal_ignoring_case(word, kem_month_names[m])) {
                *month = m;
                return p;
            }
        }
    }
    return p;
}

bool kem_parse_date(kem_day_t* out, const char* text, const char* order, kem_day_t reference) {
    *out = 0;
    if (order == nullptr || *order == '\0') order = "DMY";
    if (text == nullptr) text = "";
    if (reference == 0) reference = kem_today();
    const SplitDay ref = split(reference);

    int32_t day = 0, yday = 0, month = 0, year = 0;
    bool day_given = false, yday_given = false, month_given = false, year_given = false;
    const char* p = text;
    for (const char* field = order; *field != '\0'; ++field) {
        p = skip_separators(p);
        switch (upper(*field)) {
        case 'D':
            day_given = read_number(&p, 2, &day);
            break;
        case 'J':
            yday_given = read_number(&p, 3, &yday);
            break;
        case 'M': {
            int32_t m = 0;
            p = kem_parse_month_name(p, &m);
            month_given = m != 0;
            if (month_given) month = m;
            break;
        }
        case 'N':
            month_given = read_number(&p, 2, &month);
            break;
        case 'Y':
            year_given = read_number(&p, 4, &year);
            break;
        default:
            break;
        }
    }

    if (year_given) {
        if (year <= 50) year += 2000;
    } else {
        year = ref.year;
    }
    const bool leap = is_leap(year);

    if (yday_given) {
        month = 0;
        day = yday;
    } else {
        if (!day_given) day = ref.mday;
        if (!month_given) month = ref.month;
    }

    if (*skip_separators(p) != '\0') return false;
    if (month > 12) return false;
    const int32_t length = month_length(leap, month);
    if (day > length) {
        // A day typed in the day field must exist; any other (the reference day of month, or a
        // day of the year beyond its end) is pulled back to the last day.
        if (day_given) return false;
        day = length;
    }
    *out = kem_make_day(year, month, day);
    return true;
}

int32_t kem_time_of_day() {
    kem_timers_init();
    // The timer service's set-up fixes the offset; asking again here costs nothing and keeps
    // the time local even if that set-up could not run.
    kem_compute_local_offset();
    int64_t seconds = 0;
    int32_t millis = 0;
    now_utc(&seconds, &millis);
    int64_t local = (seconds + kem_local_offset) % KEM_SECONDS_PER_DAY;
    if (local < 0) local += KEM_SECONDS_PER_DAY;
    return static_cast<int32_t>(local * 100 + millis / 10);
}

void kem_format_time(char* out, int32_t time, const char* pattern) {
    TextOut text(out);
    if (time == 0) return;
    if (pattern == nullptr || *pattern == '\0') pattern = "HH:MM:SS.S";
    const uint32_t t = static_cast<uint32_t>(time);
    uint32_t hours = t / 360000;
    const uint32_t minutes = (t / 6000) % 60;
    const uint32_t seconds = (t / 100) % 60;
    const uint32_t hundredths = t % 100;
    const bool twelve_hour = std::strstr(pattern, " am") != nullptr;
    const char* marker = "am";
    if (twelve_hour && hours >= 12) {
        hours -= 12;
        marker = "pm";
    }
    const char* p = pattern;
    while (*p != '\0') {
        if (starts_with(p, "HH")) {
            text.number("%2u", hours, false);
            p += 2;
        } else if (starts_with(p, "MM")) {
            text.number("%02u", minutes, false);
            p += 2;
        } else if (starts_with(p, "SS")) {
            text.number("%02u", seconds, false);
            p += 2;
        } else if (starts_with(p, ".SS")) {
            text.put('.');
            text.number("%02u", hundredths, false);
            p += 3;
        } else if (starts_with(p, ".S")) {
            text.put('.');
            text.number("%u", hundredths / 10, false);
            p += 2;
        } else if (starts_with(p, "am")) {
            if (!twelve_hour) return;
            text.put(marker);
            p += 2;
        } else {
            text.put(*p);
            ++p;
        }
    }
}

std::string kem_format_time(int32_t time, const char* pattern) {
    char out[KEM_DATE_TEXT_SIZE];
    kem_format_time(out, time, pattern);
    return out;
}

void kem_set_clock_for_tests(int64_t utc_seconds, int32_t milliseconds) {
    g_fixed_seconds.store(utc_seconds, std::memory_order_relaxed);
    g_fixed_millis.store(milliseconds, std::memory_order_relaxed);
    g_clock_fixed.store(true, std::memory_order_release);
}

void kem_set_today_for_tests(kem_day_t day, int32_t time) {
    kem_compute_local_offset();
    const int64_t local = int64_t{day} * KEM_SECONDS_PER_DAY + time / 100;
    kem_set_clock_for_tests(local - kem_local_offset, (time % 100) * 10);
}

void kem_clear_clock_for_tests() {
    g_clock_fixed.store(false, std::memory_order_release);
}
