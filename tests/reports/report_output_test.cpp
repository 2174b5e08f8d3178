// The report protocol: cells, the description, file names, the tab-delimited file and the plain
// text destination.
#include "report_fixture.h"

#include "core/runtime/trace.h"

#include <cstdio>
#include <random>
#include <unistd.h>

namespace {

// Pixel widths: digits 7, point and blank 3, anything else 9.
class PixelSink : public MarkupSink {
public:
    explicit PixelSink(int blank = 3) : blank_(blank) {}
    int TextWidth(std::string_view piece) override {
        int w = 0;
        for (char c : piece)
            w += c >= '0' && c <= '9' ? 7 : c == '.' ? 3 : c == ' ' ? blank_ : 9;
        return w;
    }

private:
    int blank_;
};

class ReportOutputTest : public ReportFixture {};

TEST_F(ReportOutputTest, PadCellFillsTheWidthOfTenZeros) {
    const struct {
        const char* text;
        std::string characters; // text sinks count characters
        std::string pixels;     // the window measures
    } cases[] = {
        {"1234.50", "   1234.50", std::string(9, ' ') + "1234.50"},
        {"12345678901", "12345678901", "12345678901"},
        {"0000000000", "0000000000", "0000000000"},
        {"", std::string(10, ' '), std::string(24, ' ')},
    };
    Report text(data, port, folder);
    Report window(data, port, folder);
    PixelSink pixels;
    window.SetSink(&pixels);
    for (const auto& c : cases) {
        EXPECT_EQ(text.PadCell(c.text), c.characters) << c.text;
        EXPECT_EQ(window.PadCell(c.text), c.pixels) << c.text;
    }
    // A blank of no width cannot fill anything.
    PixelSink flat(0);
    window.SetSink(&flat);
    EXPECT_EQ(window.PadCell("1"), "1");
}

TEST_F(ReportOutputTest, CellsAndDescription) {
    Report report(data, port, folder);
    EXPECT_EQ(report.TextCell("Acme"), "\tAcme");
    EXPECT_EQ(report.HeadingCell("VAT"), "\t       VAT");
    EXPECT_EQ(report.AmountCell(1234.5), "\t   1234.50");
    EXPECT_EQ(report.AmountCell(-0.0), "\t      0.00");
    EXPECT_EQ(report.AmountCell(-0.004), "\t      0.00");
    EXPECT_EQ(report.AmountCell(-0.005001), "\t     -0.01");
    EXPECT_EQ(report.IntegerCell(-10), "\t       -10");
    EXPECT_EQ(report.DateCell(Day(2024, 3, 5)), "   5/03/24");
    report.DescribePeriod(Day(2024, 1, 1), Day(2024, 3, 31));
    EXPECT_EQ(report.Description(),
              "Created 14-MAR-24 12:30 for data from  1-JAN-24 to 31-MAR-24 inclusive.");
}

// Amounts are formatted without printf where the cents are certain; the text must be printf's.
TEST(FormatAmountTest, SameTextAsPrintf) {
    std::vector<double> values = {0,      -0.0,      0.005,   0.015, 0.125,         2.675, 1.005,
                                  -1.005, 0.1 + 0.2, 1e9,     -1e9,  123456789.125, 1e15,  -0.004,
                                  1234.5, 99.995,    -99.995, 0.045, 1e-9,          -1e-9};
    std::mt19937_64 rng(42);
    for (int i = 0; i < 200000; ++i) {
        const double cents =
            static_cast<double>(static_cast<int64_t>(rng() % 2000000001) - 1000000000);
        values.push_back(cents / 100.0);                     // two decimals, as entered
        values.push_back(cents / 1000.0);                    // half cents and ties
        values.push_back((cents / 100.0) - (cents / 300.0)); // arithmetic leftovers
    }
    for (double v : values) {
        char expected[64];
        std::snprintf(expected, sizeof expected, "%.2f", v);
        std::string want = expected;
        if (want == "-0.00") want = "0.00";
        char got[64];
        const std::size_t n = FormatAmount(got, sizeof got, v);
        ASSERT_EQ(std::string(got, n), want) << std::hexfloat << v;
    }
}

TEST_F(ReportOutputTest, FileNamesInTheReportsFolder) {
    EXPECT_EQ(Report::TransactionsFileName("/p/Reports", Day(2024, 12, 31)),
              "/p/Reports/Transactions_Tab_2024.txt");
    EXPECT_EQ(Report::VatSummaryFileName("/p/Reports", Day(2024, 3, 31)),
              "/p/Reports/VATSummary_Tab_03_2024.txt");
    EXPECT_EQ(Report::VatSummaryFileName("/p/Reports", Day(2023, 12, 31)),
              "/p/Reports/VATSummary_Tab_12_2023.txt");
    Report report(data, port, folder);
    EXPECT_EQ(report.ReportsFolder(), folder + "/Reports");

    const std::string first = Report::WorkbookFileName(folder, "VATDetail");
    EXPECT_EQ(first, folder + "/VATDetail_2024-03-14_123000.xlsx");
    std::ofstream(first).put('x');
    EXPECT_EQ(Report::WorkbookFileName(folder, "VATDetail"),
              folder + "/VATDetail_2024-03-14_123000_2.xlsx");
}

TEST_F(ReportOutputTest, TabFileIsAsciiEvenWithoutAWindowRun) {
    RecordNode* cafe = Payee("Cafe");
    std::memcpy(cafe->image.payee.Name, "Caf\xA3", 5); // a pound sign from an old file
    Tx(Day(2024, 2, 1), Account("Bank"), cafe, Category("Food", kExpense), kDebit, 3.5, 0);

    Report report(data, port, folder);
    EXPECT_EQ(report.DoReportTransaction(TransactionsTab), 0);
    const std::string text = ReadFile(ReportsFolder() + "/Transactions_Tab_2024.txt");
    const std::vector<std::string> lines = SplitLines(text);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "Created 14-MAR-24 12:30 for data from  1-JAN-24 to 31-MAR-24 inclusive.");
    EXPECT_EQ(lines[3], "   1/02/24\tBank\tCaf_\tFood\t     -3.50\t     -3.50\t      0.00");
    EXPECT_EQ(lines[4], " ");
    for (char c : text)
        EXPECT_LT(static_cast<unsigned char>(c), 128u);

    // The same report object then saves a VAT summary: it describes its own period.
    data.options.QuarterEnd = Day(2024, 2, 29);
    EXPECT_EQ(report.DoVATSummaryReport(VatSummaryTab), 0);
    EXPECT_EQ(SplitLines(ReadFile(ReportsFolder() + "/VATSummary_Tab_02_2024.txt"))[0],
              "Created 14-MAR-24 12:30 for data from  1-JAN-24 to 29-FEB-24 inclusive.");
}

TEST_F(ReportOutputTest, UnwritableReportsFolderIsReportedNotGenerated) {
    std::ofstream(ReportsFolder()) << "a file where the folder should be";
    MarkupSink sink;
    Report report(data, port, folder);
    report.SetSink(&sink);
    EXPECT_EQ(report.DoVATSummaryReport(VatSummaryView), 0);
    const std::string shown = sink.text;
    EXPECT_NE(report.OnMenuSaveTabbed(), 0);

    const std::string path = ReportsFolder() + "/VATSummary_Tab_03_2024.txt";
    ASSERT_GE(port.statuses.size(), 2u);
    EXPECT_EQ(port.statuses[port.statuses.size() - 2], "Error, Failed to create " + path);
    EXPECT_EQ(port.LastStatus(), "Failed to Create  " + path);
    EXPECT_EQ(sink.text, shown);
    EXPECT_EQ(report.Mode(), VatSummaryView);

    // A workbook cannot be started there either; its rows are dropped. The status texts of the
    // report reach the trace like every other.
    static std::string traced;
    traced.clear();
    kem_trace_handler([](const char* text, int length) { traced.append(text, length); });
    kem_status_switch = 1;
    RecordingPort excelPort;
    Report excel(data, excelPort, folder);
    EXPECT_EQ(excel.DoVATDetailReport(VatDetailExcel), 0);
    kem_status_switch = 0;
    kem_trace_handler(nullptr);
    EXPECT_EQ(excelPort.LastStatus(), "Failed to Start Excel");
    EXPECT_NE(traced.find("ShowStatus Failed to Start Excel"), std::string::npos) << traced;
    EXPECT_TRUE(excelPort.openedDocuments.empty());
}

TEST_F(ReportOutputTest, FolderOfTheReportsNameIsLeftAlone) {
    const std::string path = ReportsFolder() + "/VATSummary_Tab_03_2024.txt";
    std::filesystem::create_directories(path + "/keep");
    Report report(data, port, folder);
    EXPECT_EQ(report.DoVATSummaryReport(VatSummaryTab), 0);
    EXPECT_TRUE(std::filesystem::exists(path + "/keep"));
    EXPECT_FALSE(std::filesystem::exists(path + "_bak"));
    EXPECT_EQ(port.LastStatus(), "Failed to Create  " + path);
}

TEST_F(ReportOutputTest, WriteErrorIsNotReportedAsGenerated) {
    if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
    // The file name leads to a full device, and its "_bak" name is taken by a folder, so the
    // name cannot be moved out of the way.
    const std::string path = ReportsFolder() + "/VATSummary_Tab_03_2024.txt";
    std::filesystem::create_directories(path + "_bak/keep");
    std::filesystem::create_symlink("/dev/full", path);

    Report report(data, port, folder);
    EXPECT_EQ(report.DoVATSummaryReport(VatSummaryTab), 0);
    EXPECT_EQ(port.statuses.front(), "Generating " + path);
    EXPECT_EQ(port.LastStatus(), "Error, No space left on device");
    for (const std::string& s : port.statuses)
        EXPECT_EQ(s.find("Generated ok"), std::string::npos);
}

TEST_F(ReportOutputTest, PlainTextSinkWritesLinesWithoutStyles) {
    Tx(Day(2024, 1, 10), Account("Bank"), Payee("Local"), Category("Sales", kIncome), kCredit, 120,
       20);
    std::ostringstream out;
    PlainTextSink sink(out);
    Report report(data, port, folder);
    report.SetSink(&sink);
    EXPECT_EQ(report.DoVATSummaryReport(VatSummaryView), 0);
    const std::vector<std::string> lines = SplitLines(out.str());
    ASSERT_EQ(lines.size(), 17u);
    EXPECT_EQ(lines[2], "VAT Summary Report");
    EXPECT_EQ(lines[4], "1\tVAT due on All sales\t     20.00");
    EXPECT_EQ(lines[6], "3\tTOTAL VAT due (1 + 2)\t     20.00");
    EXPECT_EQ(lines[7], "");
}

} // namespace
