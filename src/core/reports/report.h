// The four reports (cash-flow summary, transaction detail, VAT summary, VAT detail), the report
// protocol they are written through, and the hand-off of the VAT return to DADOzuvide.
//
// A report runs in one of eight modes. The window modes (1 to 4) write styled text runs into the
// ReportSink given with SetSink (the report window, or the plain-text sink of the command-line
// tool); the file modes (5, 7) write a tab-delimited file into the Reports folder; the
// spreadsheet modes (6, 8) write a workbook there. Typical use:
//
//     Report report(books);
//     PlainTextSink sink(std::cout);
//     report.SetSink(&sink);
//     books.data.options.QuarterStart = first; books.data.options.QuarterEnd = last;
//     report.DoVATSummaryReport(VatSummaryView);   // shown
//     report.OnMenuSaveTabbed();                   // and saved as VATSummary_Tab_MM_YYYY.txt
#pragma once

#include "core/model/data_set.h"
#include "core/model/user_port.h"
#include "core/reports/report_sink.h"
#include "core/reports/spreadsheet.h"
#include "core/reports/tab_file.h"
#include "core/runtime/calendar.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct Books;

enum ReportMode : int32_t {
    CashflowView = 1,
    TransactionsView = 2,
    VatSummaryView = 3,
    VatDetailView = 4,
    TransactionsTab = 5,
    TransactionsExcel = 6,
    VatSummaryTab = 7,
    VatDetailExcel = 8,
};

// The lines of the UK VAT return, indexed by line number (0 unused, 10 = 8 - 9).
struct VatNumbers {
    double value[11] = {};
    double& operator[](int line) { return value[line]; }
    double operator[](int line) const { return value[line]; }
};
extern const char* const kVatLineLabels[11];

// amount as "%.2f" would write it into out (size bytes), except that -0.00 is 0.00; the length.
std::size_t FormatAmount(char* out, std::size_t size, double amount);

// The same text of any size, with no buffer of ours to outgrow.
std::string AmountText(double amount);

// A line value of 6 to 10 as the whole number shown and passed on (truncated toward zero).
long long VatWholeNumber(double value);

// Line 1 to 10 of the VAT return exactly as the VAT summary shows it and DADOzuvide receives it:
// lines 1 to 5 with two decimals, lines 6 to 10 in whole pounds.
std::string VatLineValue(const VatNumbers& numbers, int line);

class Report {
public:
    // executableFolder: where DADOzuvide is, when not in the program folder.
    Report(DataSet& data, UserPort& port, std::string programFolder,
           std::string executableFolder = {});
    explicit Report(Books& books);
    ~Report();
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;

    // The destination of the window modes; it also measures the widths of right-aligned cells.
    // Without one, window output is dropped and widths are counted in characters.
    void SetSink(ReportSink* sink);

    // ---- the reports; each returns status 0 ----
    [[nodiscard]] int32_t DoReportCashflowSummary();
    [[nodiscard]] int32_t DoReportTransaction(ReportMode mode); // 2, 5 or 6
    void GetTheNumbers(VatNumbers& numbers);                    // for QuarterStart to QuarterEnd
    [[nodiscard]] int32_t DoVATSummaryReport(ReportMode mode);  // 3 or 7
    [[nodiscard]] int32_t DoVATDetailReport(ReportMode mode);   // 4 or 8

    // ---- the window's menu commands ----
    // Rebuild the report shown as a tab-delimited file (transaction detail, VAT summary) or a
    // workbook (transaction detail, VAT detail); anything else does nothing.
    // 0, or the status of the file or workbook that could not be written (the status line says
    // which).
    [[nodiscard]] int32_t OnMenuSaveTabbed();
    [[nodiscard]] int32_t OnMenuSaveExcel();
    // Hands the VAT return for QuarterStart to QuarterEnd to DADOzuvide in the executable's
    // folder, started in the program folder (so its return lands in the Reports folder there).
    // Does not wait for it unless exitStatus is given; then it waits and stores the program's exit
    // status there. 0, or the error number when the program could not be started.
    [[nodiscard]] int32_t OnVatSubmit(int* exitStatus = nullptr);
    // The parameter text handed to DADOzuvide.
    static std::string SubmitParameters(const VatNumbers& numbers);

    // ---- the report protocol ----
    void InitReport(std::string_view title);
    void EndReport();
    std::string PadCell(std::string_view text);
    std::string TextCell(std::string_view text);
    std::string HeadingCell(std::string_view text);
    std::string AmountCell(double amount);
    std::string IntegerCell(long long number);
    std::string DateCell(kem_day_t day);
    void DescribePeriod(kem_day_t firstDay, kem_day_t lastDay);
    // The same cells appended to a line being built.
    void AppendPadded(std::string& out, std::string_view text);
    void AppendAmountCell(std::string& out, double amount);
    void SetTabStops(std::vector<int32_t> tabStops) { tabStops_ = std::move(tabStops); }

    // ---- state, for the window and the command-line tool ----
    ReportMode Mode() const { return mode_; }
    void SetMode(ReportMode mode) { mode_ = mode; }
    const std::string& Description() const { return description_; }
    const std::vector<int32_t>& TabStops() const { return tabStops_; }
    const std::string& WindowTitle() const { return windowTitle_; }
    const ReportMenus& Menus() const { return menus_; }
    // The tab-delimited file or workbook of the last file or spreadsheet run.
    const std::string& OutputPath() const { return outputPath_; }
    // 0 when the last run's destination took the whole report; the status line says what went
    // wrong otherwise.
    [[nodiscard]] int32_t OutputStatus() const { return outputStatus_; }

    std::string ReportsFolder() const { return programFolder_ + "/Reports"; }
    static std::string TransactionsFileName(const std::string& reportsFolder, kem_day_t yearEnd);
    static std::string VatSummaryFileName(const std::string& reportsFolder, kem_day_t quarterEnd);
    // "<name>_YYYY-NN-DD_HHMMSS.xlsx" in the folder for now; "_2", "_3", ... when taken.
    static std::string WorkbookFileName(const std::string& reportsFolder, std::string_view name);

private:
    bool WindowMode() const { return mode_ >= CashflowView && mode_ <= VatDetailView; }
    bool FileMode() const { return mode_ == TransactionsTab || mode_ == VatSummaryTab; }
    bool SpreadsheetMode() const { return mode_ == TransactionsExcel || mode_ == VatDetailExcel; }

    // Rebuilds the report shown in mode shown1 as as1, or the one shown in shown2 as as2.
    int32_t Rebuild(ReportMode shown1, ReportMode as1, ReportMode shown2, ReportMode as2);
    void SetWindowTitle(std::string_view title);
    void EnableMenus(bool saveTabbed, bool saveExcel, bool submit);
    // Text runs of the window modes; nothing without a sink.
    void Write(std::string_view text);
    void LineEnd();
    void BeginBold();
    void EndBold();
    void BeginRed();
    void EndRed();
    // A description for file and spreadsheet runs whose period no window run has described.
    void EnsureDescription(kem_day_t firstDay, kem_day_t lastDay);
    int TextWidth(std::string_view text);
    // Where the lines of the current run go; valid from InitReport to EndReport.
    ReportDestination& Out() { return *destination_; }
    // A line of the file mode; nothing when the file failed to open.
    void FileLine(std::string_view text);

    DataSet& data_;
    UserPort& port_;
    std::string programFolder_;
    std::string executableFolder_;
    ReportSink* sink_ = nullptr;

    ReportMode mode_ = ReportMode{};
    std::string description_;
    kem_day_t describedFirst_ = 0;
    kem_day_t describedLast_ = 0;
    std::vector<int32_t> tabStops_;
    std::string windowTitle_ = "Plain Ledger Bookkeeper Report";
    ReportMenus menus_;
    std::string outputPath_;
    int32_t outputStatus_ = 0;
    std::string workbookName_;
    int tenZerosWidth_ = -1;
    int blankWidth_ = -1;

    std::unique_ptr<TabFile> tabFile_;
    std::unique_ptr<Spreadsheet> sheet_;
    std::unique_ptr<ReportDestination> destination_;
};
