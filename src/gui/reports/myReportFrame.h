// The report window: one report at a time in a read-only rich-text control, written through the
// core's report sink (styled runs, tab stops, cells padded to pixel widths measured in the
// window's font), and its "File" menu: Print, Close, Save as Tab Delimited, Save to Excel,
// Submit and Save as PDF. At most one report window exists; opening another closes it.
#pragma once

#include "core/database/books.h"
#include "core/reports/report.h"

#include <wx/font.h>
#include <wx/frame.h>
#include <wx/richtext/richtextbuffer.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class wxClientDC;
class wxPrintData;
class wxPanel;
class wxRichTextCtrl;
class ReportPrinting;

class myReportFrame : public wxFrame, public ReportSink {
public:
    static constexpr int kWindowId = 1012;
    static constexpr int kPanelId = 1013;
    static constexpr int kSubmitId = 40;
    static constexpr int kSavePdfId = 41;

    myReportFrame(Books& books, const wxSize& size);
    ~myReportFrame() override;

    Report& GetReport() { return report_; }
    // The control of the report shown; null before the first report.
    wxRichTextCtrl* RichText() const { return richText_; }
    wxPanel* Panel() const { return panel_; }
    // The PDF that Save as PDF writes for the report shown.
    std::string PdfPath() const;
    // The pages of the last PDF saved.
    int PdfPages() const;
    // What Print prints with (printer, paper, page ranges), kept from one print to the next.
    wxPrintData& PrintData();

    // ---- the menu commands ----
    void OnMenuPrint();
    void OnMenuExit();
    void OnMenuSaveTabbed();
    void OnMenuSaveExcel();
    void OnVatSubmit();
    void OnMenuSavePdf();

    // ---- the report sink ----
    int TextWidth(std::string_view text) override;
    void SetWindowTitle(std::string_view title) override;
    void EnableMenus(const ReportMenus& menus) override;
    void BeginReport(const std::vector<int32_t>& tabStops) override;
    void BeginLeftAlign() override;
    void Write(std::string_view text) override;
    void LineEnd() override;
    void BeginBold() override;
    void EndBold() override;
    void BeginUnderline() override;
    void EndUnderline() override;
    void BeginFontSize(int points) override;
    void EndFontSize() override;
    void BeginRed() override;
    void EndRed() override;
    void EndReport() override;

private:
    // The style of the text written next.
    const wxRichTextAttr& RunStyle();
    // The paragraph of the line being written.
    wxRichTextParagraph& Line();

    void BuildMenus();
    ReportPrinting& Printing();
    void OnClose(wxCloseEvent& event);
    void OnSize(wxSizeEvent& event);

    Books& books_;
    Report report_;
    wxFont font_;
    wxPanel* panel_ = nullptr;
    wxRichTextCtrl* richText_ = nullptr;
    std::unique_ptr<ReportPrinting> printing_;
    // Widths measured in the report's font, kept for the texts that recur (amounts, headings).
    std::unique_ptr<wxClientDC> measure_;
    std::unordered_map<std::string, int> widths_;

    // The report is built straight into the control's buffer, one paragraph per line; the
    // control lays it out once, when it is complete.
    wxRichTextParagraph* line_ = nullptr;
    wxRichTextAttr paragraphStyle_;
    wxRichTextAttr runStyle_;
    bool runStyleValid_ = false;
    int bold_ = 0;
    int underline_ = 0;
    std::vector<int> sizes_;
    std::vector<wxColour> colours_;
};

// Closes the report window that is open, if any, and opens a new one the size of the main
// window's settings.
myReportFrame* OpenReportWindow(Books& books);
// The report window that is open, or null.
myReportFrame* CurrentReportWindow();
