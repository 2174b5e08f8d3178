#include "core/runtime/calendar.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <string>

namespace {

struct Ymd {
    int32_t year, month, day;
};

Ymd ymd(kem_day_t d) {
    Ymd r{};
    kem_split_day(d, &r.year, &r.month, &r.day, nullptr);
    return r;
}

kem_day_t day_of(int32_t y, int32_t m, int32_t d) {
    return kem_make_day(y, m, d);
}

// Holds the clock still for a test and lets it run again afterwards.
class CalendarClock : public ::testing::Test {
protected:
    void TearDown() override { kem_clear_clock_for_tests(); }
};

TEST(Calendar, KnownDayNumbers) {
    struct Case {
        kem_day_t day;
        int32_t year, month, mday, yday, weekday;
    };
    const Case cases[] = {
        {19782, 2024, 2, 29, 60, 3}, // leap day, a Thursday
        {19783, 2024, 3, 1, 61, 4},
        {10957, 2000, 1, 1, 1, 5},
        {1, 1970, 1, 2, 2, 4},
        {365, 1971, 1, 1, 1, 4},
        {1095, 1972, 12, 31, 366, 6},
        {47540, 2100, 2, 28, 59, 6}, // the last day the no-century rule gets right
    };
    for (const Case& c : cases) {
        int32_t y = 0, m = 0, d = 0, yd = 0;
        kem_split_day(c.day, &y, &m, &d, &yd);
        EXPECT_EQ(y, c.year) << c.day;
        EXPECT_EQ(m, c.month) << c.day;
        EXPECT_EQ(d, c.mday) << c.day;
        EXPECT_EQ(yd, c.yday) << c.day;
        EXPECT_EQ(kem_weekday(c.day), c.weekday) << c.day;
        EXPECT_EQ(kem_make_day(c.year, c.month, c.mday), c.day);
    }
}

TEST(Calendar, SplitOfNoDateIsAllZero) {
    int32_t y = 9, m = 9, d = 9, yd = 9;
    kem_split_day(0, &y, &m, &d, &yd);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(m, 0);
    EXPECT_EQ(d, 0);
    EXPECT_EQ(yd, 0);
}

// Every day from 2 January 1970 to 28 February 2100 against the standard library's calendar.
TEST(Calendar, AgreesWithCivilCalendarOverItsExactRange) {
    using namespace std::chrono;
    const sys_days epoch = sys_days{year{1970} / January / 1};
    const kem_day_t last =
        static_cast<kem_day_t>((sys_days{year{2100} / February / 28} - epoch).count());
    for (kem_day_t d = 1; d <= last; ++d) {
        const year_month_day civil{epoch + days{d}};
        const Ymd got = ymd(d);
        ASSERT_EQ(got.year, static_cast<int>(civil.year())) << d;
        ASSERT_EQ(got.month, static_cast<int>(static_cast<unsigned>(civil.month()))) << d;
        ASSERT_EQ(got.day, static_cast<int>(static_cast<unsigned>(civil.day()))) << d;
        ASSERT_EQ(kem_make_day(got.year, got.month, got.day), d);
        ASSERT_EQ(kem_weekday(d), static_cast<int>(weekday{epoch + days{d}}.iso_encoding()) - 1);
    }
}

TEST(Calendar, MakeDayQuirks) {
    struct Case {
        int32_t y, m, d;
        kem_day_t want;
    };
    const Case cases[] = {
        {2024, 5, 0, day_of(2024, 4, 30)}, // day 0 is the last day of the month before
        {24, 2, 29, day_of(2024, 2, 29)},  // two-digit years below 70 are 20xx
        {60, 1, 1, day_of(2060, 1, 1)},
        {75, 1, 1, day_of(1975, 1, 1)},        // 70 to 99 are 19xx
        {2024, 13, 1, 0},                      // month above 12
        {2024, 0, 60, day_of(2024, 2, 29)},    // month 0: the n-th day of the year
        {2023, 2, 30, day_of(2023, 3, 2)},     // days run on into the next month
        {2100, 3, 1, day_of(2100, 2, 29) + 1}, // no century rule: 2100 has a 29 February
        {-31, 1, 1, 0},                        // normalises below 1970
    };
    for (const Case& c : cases)
        EXPECT_EQ(kem_make_day(c.y, c.m, c.d), c.want) << c.y << "-" << c.m << "-" << c.d;
    EXPECT_EQ(ymd(day_of(2100, 2, 29)).month, 2);
}

TEST(Calendar, AddMonths) {
    struct Case {
        kem_day_t from;
        int32_t months;
        kem_day_t want;
    };
    const Case cases[] = {
        {day_of(2024, 1, 15), -1, day_of(2023, 12, 15)},
        {day_of(2024, 3, 15), -14, day_of(2023, 1, 15)},
        {day_of(2024, 11, 15), 14, day_of(2026, 1, 15)},
        {day_of(2024, 1, 31), 1, day_of(2024, 3, 2)}, // day of month carried over
        {day_of(2023, 1, 31), 1, day_of(2023, 3, 3)},
        {day_of(2024, 12, 1), 12, day_of(2025, 12, 1)},
        {day_of(2024, 12, 1), -12, day_of(2023, 12, 1)},
        {day_of(2024, 6, 1), 0, day_of(2024, 6, 1)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kem_add_months(c.from, c.months), c.want) << c.from << " " << c.months;
}

TEST(Calendar, FormatDatePatterns) {
    const kem_day_t jan5 = day_of(2024, 1, 5);
    struct Case {
        kem_day_t day;
        const char* pattern;
        const char* want;
    };
    const Case cases[] = {
        {jan5, "DD-MMM-YYYY", " 5-JAN-2024"},
        {jan5, "YYYY-NN-DD", "2024-01- 5"},
        {jan5, "DD/NN/YY", " 5/01/24"},
        {jan5, "NN/DD'YY", "01/ 5'24"},
        {jan5, "_YYYY-NN-DD", "_2024-01- 5"},
        {jan5, "YYNNDD", "2401 5"},
        {jan5, nullptr, " 5-JAN-24"},
        {jan5, "", " 5-JAN-24"},
        {day_of(2007, 5, 25), "DD/NN/YY", "25/05/07"},
        {day_of(2024, 2, 1), "JJJ", "032"},
        {day_of(2024, 12, 31), "JJJ", "366"},
        {19782, "day, month", "Thursday, February"},
        {19782, "year", "2024"},
        // Quirks kept on purpose: no "MMMM" token, no escapes, single letters stay.
        {jan5, "DD-MMMM-YYYY, ", " 5-JANM-2024, "},
        {jan5, "YYY", "24Y"},
        {jan5, "YYYYY", "2024Y"},
        {jan5, "D N M Y", "D N M Y"},
        {jan5, "Today", "ToFriday"},
        {jan5, "Monday", "MonFriday"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kem_format_date(c.day, c.pattern), c.want) << (c.pattern ? c.pattern : "null");
}

TEST(Calendar, FormatDateOfNoDateIsEmptyAndLongResultsAreCut) {
    char out[KEM_DATE_TEXT_SIZE];
    out[0] = 'x';
    kem_format_date(out, 0, "DD-MMM-YYYY");
    EXPECT_STREQ(out, "");
    EXPECT_EQ(kem_format_date(0, nullptr), "");

    std::string long_pattern;
    for (int i = 0; i < 20; ++i)
        long_pattern += "month ";
    kem_format_date(out, day_of(2024, 9, 1), long_pattern.c_str());
    EXPECT_EQ(std::string(out).size(), KEM_DATE_TEXT_SIZE - 1);
    EXPECT_EQ(std::string(out).substr(0, 20), "September September ");
}

TEST(Calendar, ParseMonthName) {
    struct Case {
        const char* text;
        int32_t month;
        std::size_t consumed;
    };
    const Case cases[] = {
        {"jan 24", 1, 3},
        {"DEC", 12, 3},
        {"February rest", 2, 8},
        {"sePTember", 9, 9},
        {"Sept 2024", 0, 4}, // consumed, not recognised
        {"J", 0, 1},
        {"12", 0, 0},
        {"", 0, 0},
        {"Januaryjanuaryjanuaryjanuary", 0, 28}, // longer than any month word
    };
    for (const Case& c : cases) {
        int32_t month = -1;
        const char* end = kem_parse_month_name(c.text, &month);
        EXPECT_EQ(month, c.month) << c.text;
        EXPECT_EQ(static_cast<std::size_t>(end - c.text), c.consumed) << c.text;
    }
}

TEST(Calendar, ParseDate) {
    const kem_day_t june10 = day_of(2024, 6, 10);
    struct Case {
        const char* text;
        const char* order;
        kem_day_t reference;
        kem_day_t want; // 0 = the parse fails
    };
    const Case cases[] = {
        {"5/1/24", "DNY", june10, day_of(2024, 1, 5)},
        {"5", "DNY", june10, day_of(2024, 6, 5)},
        {"", "DNY", june10, june10},
        {nullptr, "DNY", june10, june10},
        {"5/1/2024x", "DNY", june10, 0}, // a letter left over
        {"31/4/24", "DNY", june10, 0},   // the typed day does not exist
        {"00/5/24", "DNY", june10, day_of(2024, 4, 30)},
        {"5/13/24", "DNY", june10, 0},
        {"010524", "DNY", june10, day_of(2024, 5, 1)}, // digits run together
        {"  5 - 1 - 24  ", "dny", june10, day_of(2024, 1, 5)},
        {"5 jan 24", "DMY", june10, day_of(2024, 1, 5)},
        {"5 January 2024", "DMY", june10, day_of(2024, 1, 5)},
        {"5 January 2024", nullptr, june10, day_of(2024, 1, 5)},
        {"5 Sept 2024", "DMY", june10, day_of(2024, 6, 5)},     // word eaten, month from reference
        {"2", "NDY", day_of(2024, 3, 31), day_of(2024, 2, 29)}, // reference day pulled back
        {"2/31", "NDY", day_of(2024, 3, 31), 0},
        {"12/25/23", "NDY", june10, day_of(2023, 12, 25)},
        {"1/1/50", "DNY", june10, day_of(2050, 1, 1)},
        {"1/1/51", "DNY", june10, day_of(2051, 1, 1)},
        {"2/1/70", "DNY", june10, 1},
        {"1/1/99", "DNY", june10, day_of(1999, 1, 1)},
        {"29/2/23", "DNY", june10, 0},
        {"032 24", "JY", june10, day_of(2024, 2, 1)},
        {"400 24", "JY", june10, day_of(2024, 12, 31)}, // only a typed day field must exist
        {"400 1 24", "JDY", june10, 0},
        {"5/1/24 7", "DNY", june10, 0},
    };
    for (const Case& c : cases) {
        kem_day_t got = 12345;
        const bool ok = kem_parse_date(&got, c.text, c.order, c.reference);
        const char* text = c.text ? c.text : "null";
        EXPECT_EQ(ok, c.want != 0) << text;
        EXPECT_EQ(got, c.want) << text << " got " << kem_format_date(got, "DD-MMM-YYYY");
    }
}

TEST(Calendar, FormatTime) {
    const int32_t t = 4530050; // 12:35:00.50
    struct Case {
        int32_t time;
        const char* pattern;
        const char* want;
    };
    const Case cases[] = {
        {t, "HH:MM:SS.SS ", "12:35:00.50 "},
        {t, "HH:MM am", " 0:35 pm"},
        {t, nullptr, "12:35:00.5"},
        {t, "HH:MM", "12:35"},
        {t, "HH:MMam", "12:35"}, // "am" outside twelve-hour mode ends the text
        {3270000, "HH:MM am", " 9:05 am"},
        {100, "HH:MM:SS", " 0:00:01"},
        {8639999, "HH:MM:SS.SS", "23:59:59.99"},
        {0, "HH:MM", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kem_format_time(c.time, c.pattern), c.want) << (c.pattern ? c.pattern : "null");
}

TEST(Calendar, MonthLengths) {
    int32_t table[14];
    kem_fill_month_days(2024, table);
    EXPECT_EQ(table[0], 366);
    EXPECT_EQ(table[2], 29);
    EXPECT_EQ(table[13], 999);
    kem_fill_month_days(2100, table); // no century rule
    EXPECT_EQ(table[2], 29);
    EXPECT_EQ(kem_days_in_month(2023, 2), 28);
    EXPECT_EQ(kem_days_in_month(2023, 0), 365);
    EXPECT_EQ(kem_days_in_month(2023, 4), 30);
}

TEST_F(CalendarClock, TodayAndTimeFollowTheClock) {
    const kem_day_t day = day_of(2024, 6, 10);
    kem_set_today_for_tests(day, 4530050);
    EXPECT_EQ(kem_today(), day);
    EXPECT_EQ(kem_time_of_day(), 4530050);
    EXPECT_EQ(kem_weekday(0), 0); // a Monday
    EXPECT_EQ(kem_add_months(0, 1), day_of(2024, 7, 10));
    kem_day_t parsed = 0;
    ASSERT_TRUE(kem_parse_date(&parsed, "5", "DNY", 0));
    EXPECT_EQ(parsed, day_of(2024, 6, 5));

    // Just before local midnight still belongs to the same day.
    kem_set_today_for_tests(day, 8639999);
    EXPECT_EQ(kem_today(), day);
    EXPECT_EQ(kem_time_of_day(), 8639999);
}

TEST_F(CalendarClock, LocalOffsetIsWholeMinutesWithinADay) {
    kem_compute_local_offset();
    EXPECT_EQ(kem_local_offset % 60, 0);
    // The zone's own offset, as the C library states it (whole minutes, as the clock reads).
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    EXPECT_EQ(kem_local_offset, local.tm_gmtoff / 60 * 60);
    EXPECT_LT(kem_local_offset, KEM_SECONDS_PER_DAY);
    EXPECT_GT(kem_local_offset, -KEM_SECONDS_PER_DAY);
    kem_set_clock_for_tests(int64_t{19782} * KEM_SECONDS_PER_DAY - kem_local_offset, 500);
    EXPECT_EQ(kem_today(), 19782);
    EXPECT_EQ(kem_time_of_day(), 50);
}

} // namespace
