// The report windows' pictures for the screenshot table: the VAT summary and the VAT detail of
// the sample quarter, each in its own report window, closed after the picture.
#pragma once

#include "gui/app/myFrame.h"
#include "gui/context/MenuIds.h"
#include "gui/forms/myModelessDialog.h"
#include "gui/reports/myReportFrame.h"
#include "ui_input.h"

#include "core/reports/report_setup.h"

namespace report_shots {

inline void ShowQuarter(myFrame& frame, ReportMode mode) {
    Books& books = frame.GetBooks();
    StorePeriod(books.data.options, mode, {kem_make_day(2024, 1, 1), kem_make_day(2024, 3, 31)});
    (void)OpenReportWindow(books)->GetReport().Run(mode);
}

inline void CloseReport(myFrame&) {
    if (myReportFrame* window = CurrentReportWindow()) window->OnMenuExit();
}

// The VAT summary's set-up form over the main window, as Reports -> VAT Summary opens it.
inline void ShowSetUp(myFrame& frame) {
    StorePeriod(frame.GetBooks().data.options, VatSummaryView,
                {kem_make_day(2024, 1, 1), kem_make_day(2024, 3, 31)});
    wxCommandEvent event(wxEVT_MENU, ID_VAT_SUMMARY);
    event.SetEventObject(&frame);
    frame.ProcessWindowEvent(event);
}

inline void CloseSetUp(myFrame& frame) {
    if (wxDialog* form = frame.CurrentForm()) form->Hide();
}

inline wxFrame* ReportWindow(myFrame&) {
    return CurrentReportWindow();
}

// The user guide's flat rate quarter: 9.5 %, one point less until the first year of
// registration ends on 31 January 2024.
inline void OnTheFlatRate(myFrame& frame) {
    VatScheme& scheme = frame.GetBooks().data.vatScheme;
    scheme = VatScheme{};
    scheme.flatRate = true;
    scheme.SetRate(0, 9.5);
    scheme.firstYearUntil = kem_make_day(2024, 1, 31);
}

inline void ShowSchemeForm(myFrame& frame) {
    OnTheFlatRate(frame);
    constexpr int kReportsMenu = 2;
    ui::ChooseFromMenuBar(frame, kReportsMenu, ID_VAT_SCHEME);
}

// Back on the standard scheme, as the sample books are.
inline void OffTheFlatRate(myFrame& frame) {
    frame.GetBooks().data.vatScheme = VatScheme{};
}

} // namespace report_shots

static std::vector<Shot> ReportShots() {
    using namespace report_shots;
    return {
        {"vat-summary-setup.png", ShowSetUp, CloseSetUp},
        {"vat-summary.png", [](myFrame& f) { ShowQuarter(f, VatSummaryView); }, CloseReport,
         ReportWindow},
        {"vat-detail.png", [](myFrame& f) { ShowQuarter(f, VatDetailView); }, CloseReport,
         ReportWindow},
        {"vat-scheme-form.png", ShowSchemeForm,
         [](myFrame& f) {
             CloseSetUp(f);
             OffTheFlatRate(f);
         }},
        {"vat-summary-flat-rate.png",
         [](myFrame& f) {
             OnTheFlatRate(f);
             ShowQuarter(f, VatSummaryView);
         },
         [](myFrame& f) {
             CloseReport(f);
             OffTheFlatRate(f);
         },
         ReportWindow},
    };
}
