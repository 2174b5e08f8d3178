#include "core/reports/report_setup.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

kem_day_t Day(int year, int month, int day) {
    return kem_make_day(year, month, day);
}

std::string Iso(kem_day_t day) {
    int32_t y = 0, m = 0, d = 0;
    kem_split_day(day, &y, &m, &d, nullptr);
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", y, m, d);
    return text;
}

std::string Text(ReportPeriod p) {
    return Iso(p.first) + " to " + Iso(p.last);
}

TEST(ReportSetup, EachFormRunsItsReportWithItsTexts) {
    struct Case {
        int32_t kind;
        const char* caption;
        const char* status;
        ReportMode mode;
    } cases[] = {
        {36, "Summary Cash Flow Report, Setup", "Generating Cash Flow Summary Report",
         CashflowView},
        {37, "VAT Summary Report, Setup", "Generating VAT Summary Report", VatSummaryView},
        {38, "VAT Transaction Details Report, Setup", "Generating VAT Transaction Detail Report",
         VatDetailView},
        {39, "Transactions Detail Report, Setup", "Generating Transactions Detail Report",
         TransactionsView},
    };
    for (const Case& c : cases) {
        const ReportSetup* setup = ReportSetupOf(c.kind);
        ASSERT_NE(setup, nullptr) << c.kind;
        EXPECT_STREQ(setup->caption, c.caption);
        EXPECT_STREQ(setup->status, c.status);
        EXPECT_EQ(setup->mode, c.mode);
    }
    for (int32_t other : {0, 7, 33, 35, 40, 5014})
        EXPECT_EQ(ReportSetupOf(other), nullptr) << other;
}

TEST(ReportSetup, NewBooksOfferTheYearToToday) {
    const Options none{};
    for (ReportMode mode : {CashflowView, TransactionsView, VatSummaryView, VatDetailView})
        EXPECT_EQ(Text(OfferedPeriod(none, mode, Day(2024, 3, 14))), "2023-03-01 to 2024-03-14");
}

TEST(ReportSetup, EachPeriodIsKeptForTheFormsThatShareIt) {
    Options o{};
    StorePeriod(o, VatSummaryView, {Day(2024, 1, 1), Day(2024, 3, 31)});
    const kem_day_t today = Day(2024, 4, 20);
    EXPECT_EQ(Text(OfferedPeriod(o, VatDetailView, today)), "2024-01-01 to 2024-03-31");
    EXPECT_EQ(Text(OfferedPeriod(o, CashflowView, today)), "2023-04-01 to 2024-04-20");

    StorePeriod(o, TransactionsView, {Day(2023, 4, 6), Day(2024, 4, 5)});
    EXPECT_EQ(Text(OfferedPeriod(o, CashflowView, today)), "2023-04-06 to 2024-04-05");
    EXPECT_EQ(Text(OfferedPeriod(o, VatSummaryView, today)), "2024-01-01 to 2024-03-31");
    // The saved copies work on the period of the report they were made from.
    EXPECT_EQ(Text(StoredPeriod(o, TransactionsTab)), "2023-04-06 to 2024-04-05");
    EXPECT_EQ(Text(StoredPeriod(o, VatDetailExcel)), "2024-01-01 to 2024-03-31");
}

TEST(ReportSetup, AMissingStartFollowsTheStoredEnd) {
    Options o{};
    o.QuarterEnd = Day(2024, 2, 29);
    EXPECT_EQ(Text(OfferedPeriod(o, VatSummaryView, Day(2024, 6, 1))), "2023-02-01 to 2024-02-29");
    // An end before the start is offered as stored: the reports are then empty.
    StorePeriod(o, VatSummaryView, {Day(2024, 3, 31), Day(2024, 1, 1)});
    EXPECT_EQ(Text(OfferedPeriod(o, VatSummaryView, Day(2024, 6, 1))), "2024-03-31 to 2024-01-01");
}

TEST(ReportSetup, PdfNamesFollowTheReportAndItsPeriod) {
    Options o{};
    StorePeriod(o, CashflowView, {Day(2023, 4, 6), Day(2024, 4, 5)});
    StorePeriod(o, VatSummaryView, {Day(2024, 1, 1), Day(2024, 3, 31)});
    EXPECT_EQ(Report::PdfFileName("/r", CashflowView, o), "/r/CashFlow_Summary_2024.pdf");
    EXPECT_EQ(Report::PdfFileName("/r", TransactionsView, o), "/r/Transactions_2024.pdf");
    EXPECT_EQ(Report::PdfFileName("/r", VatSummaryView, o), "/r/VATSummary_03_2024.pdf");
    EXPECT_EQ(Report::PdfFileName("/r", VatDetailView, o), "/r/VATDetail_03_2024.pdf");
}

} // namespace
