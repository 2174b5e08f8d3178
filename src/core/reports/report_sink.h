// Where a report shown "in the window" goes: text runs, line ends and the styles around them.
// The report window implements this on its rich-text control; the command-line tool uses the
// plain-text sink. The file and spreadsheet destinations are the report's own (tab_file.h,
// spreadsheet.h).
#pragma once

#include <cstdint>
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
