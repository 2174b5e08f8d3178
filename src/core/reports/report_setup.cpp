#include "core/reports/report_setup.h"

namespace {

constexpr ReportSetup kSetups[] = {
    {36, "Summary Cash Flow Report, Setup", "Generating Cash Flow Summary Report", CashflowView},
    {37, "VAT Summary Report, Setup", "Generating VAT Summary Report", VatSummaryView},
    {38, "VAT Transaction Details Report, Setup", "Generating VAT Transaction Detail Report",
     VatDetailView},
    {39, "Transactions Detail Report, Setup", "Generating Transactions Detail Report",
     TransactionsView},
};

} // namespace

const ReportSetup* ReportSetupOf(int32_t kind) {
    for (const ReportSetup& setup : kSetups)
        if (setup.kind == kind) return &setup;
    return nullptr;
}

bool UsesVatPeriod(ReportMode mode) {
    return mode == VatSummaryView || mode == VatDetailView || mode == VatSummaryTab ||
           mode == VatDetailExcel;
}

ReportPeriod StoredPeriod(const Options& options, ReportMode mode) {
    if (UsesVatPeriod(mode)) return {options.QuarterStart, options.QuarterEnd};
    return {options.YearStart, options.YearEnd};
}

void StorePeriod(Options& options, ReportMode mode, ReportPeriod period) {
    (UsesVatPeriod(mode) ? options.QuarterStart : options.YearStart) = period.first;
    (UsesVatPeriod(mode) ? options.QuarterEnd : options.YearEnd) = period.last;
}

ReportPeriod OfferedPeriod(const Options& options, ReportMode mode, kem_day_t today) {
    ReportPeriod offered = StoredPeriod(options, mode);
    if (offered.last < 1) offered.last = today;
    if (offered.first < 1) {
        int32_t year = 0;
        int32_t month = 0;
        kem_split_day(offered.last, &year, &month, nullptr, nullptr);
        offered.first = kem_make_day(year - 1, month, 1);
    }
    return offered;
}
