#include "gui/gui_fixture.h"

#include "gui/reports/myReportFrame.h"

#include <wx/richtext/richtextctrl.h>
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/gtk/print.h>

#include <dlfcn.h>

#include <chrono>
#include <cstdio>
#include <sstream>

namespace {

kem_day_t Day(int y, int m, int d) {
    return kem_make_day(y, m, d);
}

void Pump(int milliseconds = 60) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    do {
        wxTheApp->ProcessPendingEvents();
        wxTheApp->Yield(true);
        wxTheApp->ProcessIdle();
        wxMilliSleep(5);
    } while (std::chrono::steady_clock::now() < until);
}

class ReportWindow : public GuiFixture {
protected:
    void SetUp() override {
        GuiFixture::SetUp();
        SeedQif(PL_SAMPLES_DIR "/vat-quarter.qif");
        ASSERT_TRUE(Start());
    }
};

TEST_F(ReportWindow, ScratchPrint) {
    Options& o = TheBooks().data.options;
    o.QuarterStart = Day(2024, 1, 1);
    o.QuarterEnd = Day(2024, 3, 31);
    myReportFrame* window = OpenReportWindow(TheBooks());
    ASSERT_EQ(window->GetReport().DoVATSummaryReport(VatSummaryView), 0);
    Pump(300);
    const std::string printed = Folder() + "/printed.pdf";
    wxPrintData& data = window->PrintData();
    data.SetPrinterName("Print to File");
    data.ConvertToNative();
    using SetFn = void (*)(void*, const char*, const char*);
    auto set = reinterpret_cast<SetFn>(dlsym(RTLD_DEFAULT, "gtk_print_settings_set"));
    ASSERT_NE(set, nullptr);
    auto* native = static_cast<wxGtkPrintNativeData*>(data.GetNativeData());
    set(native->GetPrintConfig(), "output-uri", ("file://" + printed).c_str());
    set(native->GetPrintConfig(), "output-file-format", "pdf");
    Answer({wxID_NONE});
    int presses = 0;
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        wxUIActionSimulator sim;
        std::cerr << "press " << presses << "\n";
        if (presses++ < 8) sim.Char(WXK_RETURN);
    });
    timer.Start(1500);
    wxMenuBar* bar = window->GetMenuBar();
    wxUIActionSimulator sim;
    sim.MouseMove(bar->ClientToScreen(wxPoint(15, bar->GetSize().y / 2)));
    Pump(100);
    sim.MouseClick();
    Pump(300);
    sim.Char(WXK_DOWN);
    Pump(100);
    sim.Char(WXK_RETURN);
    Pump(3000);
    timer.Stop();
    std::cerr << "boxes:";
    for (auto& b : Boxes()) std::cerr << " [" << b << "]";
    std::cerr << "\n" << std::filesystem::exists(printed) << "\n";
    system(("pdftotext " + printed + " - | tail -5").c_str());
}

TEST_F(ReportWindow, ScratchMenuByKeys) {
    Options& o = TheBooks().data.options;
    o.QuarterStart = Day(2024, 1, 1);
    o.QuarterEnd = Day(2024, 3, 31);
    myReportFrame* window = OpenReportWindow(TheBooks());
    ASSERT_EQ(window->GetReport().DoVATSummaryReport(VatSummaryView), 0);
    window->Raise();
    window->SetFocus();
    Pump(300);
    int opened = 0;
    int highlighted = 0;
    window->Bind(wxEVT_MENU_OPEN, [&](wxMenuEvent& e) { ++opened; e.Skip(); });
    window->Bind(wxEVT_MENU_HIGHLIGHT, [&](wxMenuEvent& e) { highlighted = e.GetMenuId(); e.Skip(); });
    wxUIActionSimulator sim;
    sim.MouseMove(window->ClientToScreen(wxPoint(50, 50)));
    Pump(100);
    std::cerr << "focus " << (wxWindow::FindFocus() ? wxString(wxWindow::FindFocus()->GetClassInfo()->GetClassName()) : wxString("none")) << " active " << window->IsActive() << "\n";
    wxMenuBar* bar = window->GetMenuBar();
    sim.MouseMove(bar->ClientToScreen(wxPoint(15, bar->GetSize().y / 2)));
    Pump(100);
    sim.MouseClick();
    Pump(300);
    std::cerr << "opened " << opened << " highlighted " << highlighted << "\n";
    for (int i = 0; i < 6 && highlighted != myReportFrame::kSavePdfId; ++i) {
        sim.Char(WXK_DOWN);
        Pump(100);
        std::cerr << "highlighted " << highlighted << "\n";
    }
    sim.Char(WXK_RETURN);
    Pump(500);
    std::cerr << StatusText() << "\n";
}

} // namespace
