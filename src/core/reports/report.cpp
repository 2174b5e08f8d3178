#include "core/reports/report.h"

#include "core/database/books.h"
#include "core/runtime/platform/os_paths.h"
#include "core/runtime/status.h"
#include "core/runtime/trace.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace {
constexpr int kReportsSwitch = 6;
} // namespace

const char* const kVatLineLabels[11] = {
    "not using line 0",
    "VAT due on All sales",
    "VAT due on EU acquisitions",
    "TOTAL VAT due (1 + 2)",
    "VAT reclaimed on purchases (incl EU)",
    "Net VAT Due to HMRC (4 - 3)",
    "Net value of All sales",
    "Net value of All purchases",
    "Net value of sales to EU",
    "Net value of purchases from EU",
    "Balance of EU (?\?)",
};

std::size_t FormatAmount(char* out, std::size_t size, double amount) {
    // The "%.2f" text without printf where the cents are certain: the exact value of amount * 100
    // then lies clearly away from a half cent, so rounding the product gives printf's digits.
    const double cents = amount * 100.0;
    if (std::fabs(amount) < 1e9 && size >= 16) {
        const double whole = std::floor(cents);
        const double fraction = cents - whole;
        if (std::fabs(fraction - 0.5) > 1e-4) {
            long long c = static_cast<long long>(fraction > 0.5 ? whole + 1 : whole);
            // A debit of nothing (-0.00, or -0.004 rounded) shows as 0.00.
            const bool negative = c < 0;
            if (negative) c = -c;
            char digits[24];
            int n = 0;
            do {
                digits[n++] = static_cast<char>('0' + c % 10);
                c /= 10;
            } while (c > 0 || n < 3);
            std::size_t length = 0;
            if (negative) out[length++] = '-';
            for (int i = n - 1; i >= 2; --i)
                out[length++] = digits[i];
            out[length++] = '.';
            out[length++] = digits[1];
            out[length++] = digits[0];
            out[length] = '\0';
            return length;
        }
    }
    int length = std::snprintf(out, size, "%.2f", amount);
    if (std::string_view(out) == "-0.00") length = std::snprintf(out, size, "0.00");
    return length < 0 ? 0 : std::min(static_cast<std::size_t>(length), size - 1);
}

std::string AmountText(double amount) {
    char text[32];
    const std::size_t length = FormatAmount(text, sizeof text, amount);
    if (length < sizeof text - 1) return std::string(text, length);
    // A number too long for the short buffer (the largest double has 309 digits).
    const int needed = std::snprintf(nullptr, 0, "%.2f", amount);
    if (needed <= 0) return "0.00";
    std::string big(static_cast<std::size_t>(needed), '\0');
    std::snprintf(big.data(), big.size() + 1, "%.2f", amount);
    return big;
}

std::string VatLineValue(const VatNumbers& numbers, int line) {
    if (line <= 5) return AmountText(numbers[line]);
    return std::to_string(VatWholeNumber(numbers[line]));
}

long long VatWholeNumber(double value) {
    // Truncated toward zero; held in 64 bits so that large yearly totals cannot overflow.
    if (std::isnan(value)) return 0;
    const double t = std::trunc(value);
    if (t >= 9.2e18) return std::numeric_limits<long long>::max();
    if (t <= -9.2e18) return std::numeric_limits<long long>::min();
    return static_cast<long long>(t);
}

Report::Report(DataSet& data, UserPort& port, std::string programFolder,
               std::string executableFolder)
    : data_(data), port_(port), programFolder_(std::move(programFolder)),
      executableFolder_(executableFolder.empty() ? programFolder_ : std::move(executableFolder)),
      destination_(WindowDestination(nullptr)) {}

Report::Report(Books& books)
    : Report(books.data, books.port, books.programFolder, books.ExecutableFolder()) {}

Report::~Report() = default;

void Report::SetSink(ReportSink* sink) {
    sink_ = sink;
    tenZerosWidth_ = -1;
    blankWidth_ = -1;
}

// ---- window state --------------------------------------------------------------------------

void Report::SetWindowTitle(std::string_view title) {
    windowTitle_ = title;
    if (sink_) sink_->SetWindowTitle(title);
}

void Report::EnableMenus(bool saveTabbed, bool saveExcel, bool submit) {
    menus_ = ReportMenus{saveTabbed, saveExcel, submit};
    if (sink_) sink_->EnableMenus(menus_);
}

void Report::Write(std::string_view text) {
    if (sink_) sink_->Write(text);
}
void Report::LineEnd() {
    if (sink_) sink_->LineEnd();
}
void Report::BeginBold() {
    if (sink_) sink_->BeginBold();
}
void Report::EndBold() {
    if (sink_) sink_->EndBold();
}
void Report::BeginRed() {
    if (sink_) sink_->BeginRed();
}
void Report::EndRed() {
    if (sink_) sink_->EndRed();
}

void Report::FileLine(std::string_view text) {
    if (tabFile_) tabFile_->WriteLine(text);
}

// ---- cells ----------------------------------------------------------------------------------

int Report::TextWidth(std::string_view text) {
    return sink_ ? sink_->TextWidth(text) : static_cast<int>(text.size());
}

void Report::AppendPadded(std::string& out, std::string_view text) {
    if (tenZerosWidth_ < 0) {
        tenZerosWidth_ = TextWidth("0000000000");
        blankWidth_ = TextWidth(" ");
    }
    // A blank of no width could never fill the gap.
    if (blankWidth_ > 0) {
        int missing = tenZerosWidth_ - TextWidth(text);
        std::size_t blanks = 0;
        while (missing > 0) {
            ++blanks;
            missing -= blankWidth_;
        }
        out.append(blanks, ' ');
    }
    out.append(text);
}

std::string Report::PadCell(std::string_view text) {
    std::string padded;
    AppendPadded(padded, text);
    return padded;
}

std::string Report::TextCell(std::string_view text) {
    std::string cell = "\t";
    cell += text;
    return cell;
}

std::string Report::HeadingCell(std::string_view text) {
    std::string cell = "\t";
    AppendPadded(cell, text);
    return cell;
}

void Report::AppendAmountCell(std::string& out, double amount) {
    out += '\t';
    AppendPadded(out, AmountText(amount));
}

std::string Report::AmountCell(double amount) {
    std::string cell;
    AppendAmountCell(cell, amount);
    return cell;
}

std::string Report::IntegerCell(long long number) {
    char text[32];
    std::snprintf(text, sizeof text, "%lld", number);
    std::string cell = "\t";
    AppendPadded(cell, text);
    return cell;
}

std::string Report::DateCell(kem_day_t day) {
    return PadCell(kem_format_date(day, "DD/NN/YY"));
}

void Report::DescribePeriod(kem_day_t firstDay, kem_day_t lastDay) {
    description_ = "Created ";
    description_ += kem_format_date(kem_today(), "DD-MMM-YY");
    description_ += " ";
    description_ += kem_format_time(kem_time_of_day(), "HH:MM");
    description_ += " for data from ";
    description_ += kem_format_date(firstDay, "DD-MMM-YY");
    description_ += " to ";
    description_ += kem_format_date(lastDay, "DD-MMM-YY");
    description_ += " inclusive.";
    describedFirst_ = firstDay;
    describedLast_ = lastDay;
}

void Report::EnsureDescription(kem_day_t firstDay, kem_day_t lastDay) {
    // The description of the report shown is reused; another period needs its own.
    if (description_.empty() || describedFirst_ != firstDay || describedLast_ != lastDay)
        DescribePeriod(firstDay, lastDay);
}

// ---- file names ------------------------------------------------------------------------------

std::string Report::TransactionsFileName(const std::string& reportsFolder, kem_day_t yearEnd) {
    int32_t year = 0;
    kem_split_day(yearEnd, &year, nullptr, nullptr, nullptr);
    char name[64];
    std::snprintf(name, sizeof name, "/Transactions_Tab_%d.txt", year);
    return reportsFolder + name;
}

std::string Report::VatSummaryFileName(const std::string& reportsFolder, kem_day_t quarterEnd) {
    int32_t year = 0;
    int32_t month = 0;
    kem_split_day(quarterEnd, &year, &month, nullptr, nullptr);
    char name[64];
    std::snprintf(name, sizeof name, "/VATSummary_Tab_%02d_%d.txt", month, year);
    return reportsFolder + name;
}

std::string Report::WorkbookFileName(const std::string& reportsFolder, std::string_view name) {
    const int32_t time = kem_time_of_day() / 100;
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "_%02d%02d%02d", time / 3600, time / 60 % 60, time % 60);
    std::string base = reportsFolder + "/" + std::string(name) + "_" +
                       kem_format_date(kem_today(), "YYYY-NN-DD") + stamp;
    std::string path = base + ".xlsx";
    // Two exports within a second each keep their own workbook.
    for (int n = 2; kem_os_path_taken(path.c_str()); ++n)
        path = base + "_" + std::to_string(n) + ".xlsx";
    return path;
}

// ---- the protocol ------------------------------------------------------------------------------

void Report::InitReport(std::string_view title) {
    kem_app_trace(kReportsSwitch, "Report::InitReport");
    outputStatus_ = 0;
    if (WindowMode()) {
        destination_ = WindowDestination(sink_);
        if (!sink_) return;
        sink_->BeginReport(tabStops_);
        sink_->BeginLeftAlign();
        sink_->Write(description_);
        sink_->LineEnd();
        sink_->LineEnd();
        sink_->BeginBold();
        sink_->BeginUnderline();
        sink_->BeginFontSize(14);
        sink_->Write(title);
        sink_->EndFontSize();
        sink_->EndUnderline();
        sink_->EndBold();
        sink_->LineEnd();
        sink_->LineEnd();
        return;
    }
    if (FileMode()) {
        tabFile_ = std::make_unique<TabFile>(port_);
        const bool open = tabFile_->OpenOutput(outputPath_);
        destination_ = FileDestination(open ? tabFile_.get() : nullptr);
        if (!open) {
            outputStatus_ = KEM_S_FILE_ACCESS;
            port_.ShowStatus("Failed to Create  " + outputPath_);
            return;
        }
        port_.ShowStatus("Generating " + outputPath_);
        tabFile_->WriteLine(description_);
        tabFile_->WriteLine(title);
        return;
    }
    if (SpreadsheetMode()) {
        sheet_ = std::make_unique<Spreadsheet>(port_);
        outputPath_ = WorkbookFileName(ReportsFolder(), workbookName_);
        const bool started = sheet_->ExcelStart(outputPath_, description_, title) == 0;
        destination_ = SheetDestination(started ? sheet_.get() : nullptr);
        if (!started) {
            outputStatus_ = KEM_S_FILE_ACCESS;
            port_.ShowStatus("Failed to Start Excel");
        }
        return;
    }
}

void Report::EndReport() {
    kem_app_trace(kReportsSwitch, "Report::EndReport");
    destination_ = WindowDestination(nullptr);
    if (WindowMode()) {
        if (sink_) sink_->EndReport();
        return;
    }
    if (FileMode()) {
        if (!tabFile_) return;
        const bool wasOpen = tabFile_->IsOpen();
        const bool ok = tabFile_->Close();
        // A file that could not be written whole keeps the error on the status line.
        if (wasOpen && ok) port_.ShowStatus(outputPath_ + " Generated ok ");
        if (!ok) outputStatus_ = KEM_S_FILE_ACCESS;
        tabFile_.reset();
        return;
    }
    if (SpreadsheetMode() && sheet_) {
        if (sheet_->Started() && !sheet_->ExcelFinish()) outputStatus_ = KEM_S_FILE_ACCESS;
        sheet_.reset();
    }
}

// ---- menu commands ---------------------------------------------------------------------------

int32_t Report::OnMenuSaveTabbed() {
    kem_app_trace(kReportsSwitch, "Report::OnMenuSaveTabbed");
    return Rebuild(TransactionsView, TransactionsTab, VatSummaryView, VatSummaryTab);
}

int32_t Report::OnMenuSaveExcel() {
    kem_app_trace(kReportsSwitch, "Report::OnMenuSaveExcel");
    return Rebuild(TransactionsView, TransactionsExcel, VatDetailView, VatDetailExcel);
}

int32_t Report::Rebuild(ReportMode shown1, ReportMode as1, ReportMode shown2, ReportMode as2) {
    const ReportMode shown = mode_;
    int32_t status = 0;
    if (shown == shown1 || shown == shown2) {
        const ReportMode as = shown == shown1 ? as1 : as2;
        status = as == TransactionsTab || as == TransactionsExcel ? DoReportTransaction(as)
                 : as == VatSummaryTab                            ? DoVATSummaryReport(as)
                                                                  : DoVATDetailReport(as);
        mode_ = shown;
    }
    return status != 0 ? status : outputStatus_;
}
