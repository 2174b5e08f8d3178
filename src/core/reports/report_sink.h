// Where a report shown "in the window" goes: text runs, line ends and the styles around them.
// The report window implements this on its rich-text control; the command-line tool uses the
// plain-text sink. Beside it, the destinations: what a line of a report is (headings, a row, its
// totals), written once by a builder and laid out for the window, the tab-delimited file
// (tab_file.h) or the workbook (spreadsheet.h) of the report's mode.
#pragma once

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

// Which commands of the report window's "File" menu the report shown allows.
struct ReportMenus {
    bool saveTabbed = false; // "Save as Tab Delimited"
    bool saveExcel = false;  // "Save to Excel"
    bool submit = false;     // "Submit"
};

class ReportSink {
public:
    virtual ~ReportSink() = default;

    // Width of a text in the destination's own units: pixels in the window, characters in text.
    // Right-aligned cells are padded with blanks by these widths.
    virtual int TextWidth(std::string_view text) { return static_cast<int>(text.size()); }

    virtual void SetWindowTitle(std::string_view /*title*/) {}
    virtual void EnableMenus(const ReportMenus& /*menus*/) {}

    // A new report begins: the window makes its control, sets the tab stops (tenths of a
    // millimetre) and freezes the display until EndReport.
    virtual void BeginReport(const std::vector<int32_t>& /*tabStops*/) {}
    virtual void BeginLeftAlign() {}

    virtual void Write(std::string_view text) = 0;
    virtual void LineEnd() = 0;

    virtual void BeginBold() {}
    virtual void EndBold() {}
    virtual void BeginUnderline() {}
    virtual void EndUnderline() {}
    virtual void BeginFontSize(int /*points*/) {}
    virtual void EndFontSize() {}
    virtual void BeginRed() {}
    virtual void EndRed() {}

    // The report is complete: thaw and show it.
    virtual void EndReport() {}
};

// Lines with their tabs and no styles, for a terminal or a pipe. Each line is written to the stream
// as soon as it ends.
class PlainTextSink : public ReportSink {
public:
    explicit PlainTextSink(std::ostream& out) : out_(out) {}

    void Write(std::string_view text) override { line_.append(text); }
    void LineEnd() override;
    void EndReport() override;

private:
    std::ostream& out_;
    std::string line_;
};

class TabFile;
class Spreadsheet;

class ReportDestination {
public:
    virtual ~ReportDestination() = default;

    // The column headings of a table.
    virtual void Heading(std::string_view headings) = 0;
    // A section's name over the column headings of its table.
    virtual void SectionHeading(std::string_view name, std::string_view headings) = 0;
    // One row: the descriptive cells, then the amount cells (in red when asked).
    virtual void Row(std::string_view description, std::string_view amounts, bool red) = 0;
    // A line of totals under a table.
    virtual void Totals(std::string_view line) = 0;
    // The space that closes a group of rows (the rows of one account).
    virtual void EndGroup() = 0;
};

// Each destination drops its lines when given nothing to write to (a file or workbook that could
// not be started, a report without a window).
std::unique_ptr<ReportDestination> WindowDestination(ReportSink* sink);
std::unique_ptr<ReportDestination> FileDestination(TabFile* file);
std::unique_ptr<ReportDestination> SheetDestination(Spreadsheet* sheet);
