// The four report set-up forms without a window: which report each shows, the period of the
// settings it works on (the cash-flow period or the VAT period) and the period it offers.
#pragma once

#include "core/model/records.h"
#include "core/reports/report.h"
#include "core/runtime/calendar.h"

#include <cstdint>

struct ReportSetup {
    int32_t kind;        // the form's kind, 36 to 39
    const char* caption; // the form's caption
    const char* status;  // the status line while the report is made
    ReportMode mode;     // the window mode of the report it shows
};

// The set-up form of a kind, or null for any other kind.
const ReportSetup* ReportSetupOf(int32_t kind);

// The VAT reports work on QuarterStart to QuarterEnd, the others on YearStart to YearEnd.
bool UsesVatPeriod(ReportMode mode);

struct ReportPeriod {
    kem_day_t first = 0;
    kem_day_t last = 0;
};

// The period of the settings that a report of the mode works on.
ReportPeriod StoredPeriod(const Options& options, ReportMode mode);
void StorePeriod(Options& options, ReportMode mode, ReportPeriod period);

// What a set-up form offers: the stored last day, or today when none is stored; the stored first
// day, or else the first day of the last day's month one year earlier.
ReportPeriod OfferedPeriod(const Options& options, ReportMode mode, kem_day_t today);
