#include "gui/reports/ReportTextCtrl.h"

#include <wx/dcgraph.h>
#include <wx/dcclient.h>
#include <wx/graphics.h>

#include <limits>
#include <utility>
#include <vector>

namespace {

// The window's own drawing, with its resolution answered from memory and each font made once
// (making a font asks for the resolution too).
class LayoutDCImpl : public wxGCDCImpl {
public:
    LayoutDCImpl(wxDC* owner, const wxWindowDC& dc)
        : wxGCDCImpl(owner, dc), ppi_(dc.GetPPI()), size_(dc.GetSize()) {}

    wxSize GetPPI() const override { return ppi_; }
    void SetFont(const wxFont& font) override {
        m_font = font;
        if (!m_graphicContext) return;
        // The buffer hands out the fonts of its font table, so the same font is the same object;
        // comparing fonts by value would measure them.
        for (const auto& [made, graphics] : fonts_) {
            if (made.GetRefData() == font.GetRefData()) {
                m_graphicContext->SetFont(graphics);
                return;
            }
        }
        fonts_.emplace_back(font, m_graphicContext->CreateFont(font, m_textForegroundColour));
        m_graphicContext->SetFont(fonts_.back().second);
    }
    void DoGetSize(int* width, int* height) const override {
        if (width) *width = size_.x;
        if (height) *height = size_.y;
    }

private:
    wxSize ppi_;
    wxSize size_;
    std::vector<std::pair<wxFont, wxGraphicsFont>> fonts_;
};

class LayoutDC : public wxDC {
public:
    explicit LayoutDC(const wxWindowDC& dc) : wxDC(new LayoutDCImpl(this, dc)) {}
};

} // namespace

ReportTextCtrl::ReportTextCtrl(wxWindow* parent, const wxSize& size)
    : wxRichTextCtrl(parent, wxID_ANY, "", wxPoint(0, 0), size,
                     wxRE_MULTILINE | wxRE_READONLY | wxVSCROLL | wxHSCROLL | wxBORDER_NONE) {
    SetDelayedLayoutThreshold(std::numeric_limits<long>::max());
}

void ReportTextCtrl::DoThaw() {
    GetBuffer().Invalidate(wxRICHTEXT_ALL);
    wxWindow::DoThaw();
    Refresh();
}

void ReportTextCtrl::DoLayoutBuffer(wxRichTextBuffer& buffer, wxDC& dc,
                                    wxRichTextDrawingContext& context, const wxRect& rect,
                                    const wxRect& parentRect, int flags) {
    const auto* windowDC = dynamic_cast<const wxWindowDC*>(&dc);
    if (!windowDC) {
        wxRichTextCtrl::DoLayoutBuffer(buffer, dc, context, rect, parentRect, flags);
        return;
    }
    LayoutDC layout(*windowDC);
    layout.SetFont(dc.GetFont());
    wxRichTextCtrl::DoLayoutBuffer(buffer, layout, context, rect, parentRect, flags);
    if (IsShownOnScreen()) SetDelayedLayoutThreshold(wxRICHTEXT_DEFAULT_DELAYED_LAYOUT_THRESHOLD);
}
