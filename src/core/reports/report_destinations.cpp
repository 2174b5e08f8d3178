// The three destinations of a report's lines: the window (styled runs), the tab-delimited file
// (one line each) and the workbook (rows of cells).
#include "core/reports/report_sink.h"

#include "core/reports/spreadsheet.h"
#include "core/reports/tab_file.h"

#include <string>

namespace {

class Window : public ReportDestination {
public:
    explicit Window(ReportSink* sink) : sink_(sink) {}

    void Heading(std::string_view headings) override {
        if (!sink_) return;
        sink_->BeginBold();
        sink_->Write(headings);
        sink_->EndBold();
        sink_->LineEnd();
    }
    void SectionHeading(std::string_view name, std::string_view headings) override {
        if (!sink_) return;
        sink_->BeginBold();
        sink_->Write(name);
        sink_->LineEnd();
        sink_->Write(headings);
        sink_->EndBold();
        sink_->LineEnd();
    }
    void Row(std::string_view description, std::string_view amounts, bool red) override {
        if (!sink_) return;
        sink_->Write(description);
        if (red) sink_->BeginRed();
        sink_->Write(amounts);
        if (red) sink_->EndRed();
        sink_->LineEnd();
    }
    void Totals(std::string_view line) override { Heading(line); }
    void EndGroup() override {
        if (sink_) sink_->LineEnd();
    }

private:
    ReportSink* sink_;
};

class File : public ReportDestination {
public:
    explicit File(TabFile* file) : file_(file) {}

    void Heading(std::string_view headings) override { Line(headings); }
    void SectionHeading(std::string_view name, std::string_view headings) override {
        Line(name);
        Line(headings);
    }
    void Row(std::string_view description, std::string_view amounts, bool) override {
        if (!file_) return;
        line_.assign(description);
        line_.append(amounts);
        file_->WriteLine(line_);
    }
    void Totals(std::string_view line) override { Line(line); }
    // A line holding one blank.
    void EndGroup() override { Line(" "); }

private:
    void Line(std::string_view text) {
        if (file_) file_->WriteLine(text);
    }
    TabFile* file_;
    std::string line_;
};

class Sheet : public ReportDestination {
public:
    explicit Sheet(Spreadsheet* sheet) : sheet_(sheet) {}

    void Heading(std::string_view headings) override {
        if (!sheet_) return;
        sheet_->ExcelWriteHeading(headings);
        sheet_->ExcelNextRow();
    }
    void SectionHeading(std::string_view name, std::string_view headings) override {
        if (!sheet_) return;
        sheet_->ExcelWriteRow(name, true);
        sheet_->ExcelNextRow();
        Heading(headings);
    }
    // The description fills the first columns and the amounts continue the same row.
    void Row(std::string_view description, std::string_view amounts, bool red) override {
        if (!sheet_) return;
        sheet_->ExcelWriteRow(description, false);
        sheet_->ExcelWriteRow(amounts, red);
        sheet_->ExcelNextRow();
    }
    void Totals(std::string_view line) override {
        if (!sheet_) return;
        sheet_->ExcelWriteRow(line, true);
        sheet_->ExcelNextRow();
    }
    // An empty row.
    void EndGroup() override {
        if (sheet_) sheet_->ExcelNextRow();
    }

private:
    Spreadsheet* sheet_;
};

} // namespace

std::unique_ptr<ReportDestination> WindowDestination(ReportSink* sink) {
    return std::make_unique<Window>(sink);
}

std::unique_ptr<ReportDestination> FileDestination(TabFile* file) {
    return std::make_unique<File>(file);
}

std::unique_ptr<ReportDestination> SheetDestination(Spreadsheet* sheet) {
    return std::make_unique<Sheet>(sheet);
}
