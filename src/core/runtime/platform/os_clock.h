// The platform's clock: UTC time now and its conversion to local and UTC calendar time.
#pragma once

#include <cstdint>

struct kem_os_calendar_time {
    int32_t year; // e.g. 2024
    int32_t yday; // day of year, 0-based
    int32_t hour;
    int32_t minute;
};

// Current UTC time: whole seconds since 1970 and the milliseconds into that second.
void kem_os_utc_now(int64_t* seconds, int32_t* milliseconds);
// Local and UTC calendar time of a UTC second; false when the platform cannot convert it.
bool kem_os_calendar(int64_t seconds, kem_os_calendar_time* local, kem_os_calendar_time* utc);
