// Day numbers (days after 1 January 1970, 0 = no date), local time of day in hundredths of a
// second, and the date and time patterns built on them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

using kem_day_t = int32_t;

// Room for a formatted date or time: at most 79 characters and the terminating zero. Longer
// results are cut at 79 characters.
constexpr std::size_t KEM_DATE_TEXT_SIZE = 80;

constexpr int32_t KEM_SECONDS_PER_DAY = 86400;
constexpr int32_t KEM_HUNDREDTHS_PER_DAY = 8640000;

// Names, index 1 to 12 for months (index 0 is the empty text), 0 (Monday) to 6 for weekdays.
extern const char* const kem_month_abbrev[13]; // "JAN" ... "DEC"
extern const char* const kem_month_names[13];  // "January" ... "December"
extern const char* const kem_weekday_names[7]; // "Monday" ... "Sunday"

// Month lengths of a common year: entry 0 the year's length, 1..12 the months, 13 the stop 999.
extern const int32_t kem_month_days[14];
// The table for a given year (every year divisible by 4 is a leap year, no century rule). The
// lengths are worked out per call, so nothing is shared between threads.
void kem_fill_month_days(int32_t year, int32_t table[14]);
// Length of month 1..12 of year; month 0 gives the year's length, anything else 999.
int32_t kem_days_in_month(int32_t year, int32_t month);

// Seconds added to UTC to get local time. 0 until kem_compute_local_offset has run, then fixed.
extern int32_t kem_local_offset;
// Works the offset out from the clock the first time; later calls change nothing. The timer
// service's one-time set-up calls it.
void kem_compute_local_offset();

// Today's local date; the UTC date while the offset is not yet known.
kem_day_t kem_today();
// 0 = Monday ... 6 = Sunday; day 0 means today.
int32_t kem_weekday(kem_day_t day);

// Day number from year, month and day of month. Years 0-69 mean 2000-2069 and 70-99 mean
// 1970-1999. Month 0 behaves like month 1; the day of month is not checked (0 = last day of the
// previous month, too large runs on into the next months). 0 for a month above 12 or a year that
// cannot be represented.
kem_day_t kem_make_day(int32_t year, int32_t month, int32_t day);
// Year, month, day of month and day of year (1-based); all 0 for day 0. Any pointer may be null.
void kem_split_day(kem_day_t day, int32_t* year, int32_t* month, int32_t* mday, int32_t* yday);
// Steps by whole months keeping the day of month (31 January + 1 month = 2 or 3 March).
// Day 0 means today.
kem_day_t kem_add_months(kem_day_t day, int32_t months);

// Formats day by pattern into out (KEM_DATE_TEXT_SIZE bytes). Null or empty pattern =
// "DD-MMM-YY". Day 0 gives the empty text. Tokens, longest first: "month", "year", "YYYY", "MMM",
// "JJJ", "day", "DD", "NN", "YY"; anything else is copied (so "MMMM" gives "JANM").
void kem_format_date(char* out, kem_day_t day, const char* pattern);
std::string kem_format_date(kem_day_t day, const char* pattern = nullptr);

// Reads a date typed as fields in the given order (letters D day, J day of year, M month name,
// N month number, Y year; null or empty = "DMY"). Fields missing from the text come from the
// reference day (0 = today). False and *out = 0 when the text is not a date.
bool kem_parse_date(kem_day_t* out, const char* text, const char* order, kem_day_t reference);

// Reads the run of letters at text as a month name ("jan" or "January", any case). *month is 0
// when not recognised. Returns the position after the word either way.
const char* kem_parse_month_name(const char* text, int32_t* month);

// Local time of day in hundredths of a second since midnight; starts the timer service first.
int32_t kem_time_of_day();

// Formats a time of day into out (KEM_DATE_TEXT_SIZE bytes). Null or empty pattern =
// "HH:MM:SS.S". Time 0 gives the empty text. "HH" hours (blank-padded), "MM" minutes, "SS"
// seconds, ".SS" hundredths, ".S" tenths, "am" the am/pm marker when the pattern holds " am".
void kem_format_time(char* out, int32_t time, const char* pattern);
std::string kem_format_time(int32_t time, const char* pattern = nullptr);

// Test hook: makes the clock read a fixed UTC time (seconds since 1970 and milliseconds).
void kem_set_clock_for_tests(int64_t utc_seconds, int32_t milliseconds = 0);
// Test hook: fixes the clock so that kem_today() is day and kem_time_of_day() is time
// (hundredths); works the local offset out first so the two stay consistent.
void kem_set_today_for_tests(kem_day_t day, int32_t time = 0);
// Test hook: back to the real clock.
void kem_clear_clock_for_tests();
