// The rich-text control of the report window. It lays its text out through a drawing context
// that asks the window system for the screen's resolution once: the control asks for it at
// every tab of every line, and on X each answer is a round trip to the display server, which
// made a report of ten thousand lines take minutes to lay out. The report window fills its
// buffer directly, frozen, and the control lays the report out once.
#pragma once

#include <wx/richtext/richtextctrl.h>

class ReportTextCtrl : public wxRichTextCtrl {
public:
    ReportTextCtrl(wxWindow* parent, const wxSize& size);

protected:
    // The report is laid out when it is first painted, not at the thaw and at the resizes that
    // showing a new window brings as well. Later resizes of a long report lay out what is
    // visible first, as the control does.
    void DoThaw() override;
    void DoLayoutBuffer(wxRichTextBuffer& buffer, wxDC& dc, wxRichTextDrawingContext& context,
                        const wxRect& rect, const wxRect& parentRect, int flags) override;
};
