#include "core/runtime/platform/os_clock.h"

#include <ctime>

void kem_os_utc_now(int64_t* seconds, int32_t* milliseconds) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    *seconds = static_cast<int64_t>(now.tv_sec);
    *milliseconds = static_cast<int32_t>(now.tv_nsec / 1000000);
}

static void copy_fields(const std::tm& tm, kem_os_calendar_time* out) {
    out->year = tm.tm_year + 1900;
    out->yday = tm.tm_yday;
    out->hour = tm.tm_hour;
    out->minute = tm.tm_min;
}

bool kem_os_calendar(int64_t seconds, kem_os_calendar_time* local, kem_os_calendar_time* utc) {
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm local_tm{};
    std::tm utc_tm{};
    if (localtime_r(&t, &local_tm) == nullptr || gmtime_r(&t, &utc_tm) == nullptr) return false;
    copy_fields(local_tm, local);
    copy_fields(utc_tm, utc);
    return true;
}
