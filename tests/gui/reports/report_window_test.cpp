#include "gui/gui_fixture.h"

#include "gui/reports/myReportFrame.h"

#include <wx/richtext/richtextctrl.h>
#include <wx/dcmemory.h>
#include <wx/dcclient.h>
#include <wx/image.h>

#include <cstdio>
#include <sstream>

namespace {

kem_day_t Day(int y, int m, int d) {
    return kem_make_day(y, m, d);
}

// What a command prints on its standard output.
std::string Output(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

class ReportWindow : public GuiFixture {
protected:
    void SetUp() override {
        GuiFixture::SetUp();
        SeedQif(PL_SAMPLES_DIR "/vat-quarter.qif");
        ASSERT_TRUE(Start());
    }
};

TEST_F(ReportWindow, ScratchPdf) {
    Options& o = TheBooks().data.options;
    o.QuarterStart = Day(2024, 1, 1);
    o.QuarterEnd = Day(2024, 3, 31);
    myReportFrame* window = OpenReportWindow(TheBooks());
    ASSERT_EQ(window->GetReport().DoVATSummaryReport(VatSummaryView), 0);
    Idle();
    std::cerr << window->RichText()->GetValue().ToStdString() << "\n";
    {
        window->SetSize(900, 560);
        Idle();
        wxMilliSleep(300);
        Idle();
        wxImage::AddHandler(new wxPNGHandler);
        std::cerr << "frame " << window->GetSize().x << "x" << window->GetSize().y << " client " << window->GetClientSize().x << "x" << window->GetClientSize().y << " panel " << window->Panel()->GetSize().x << "x" << window->Panel()->GetSize().y << " rt " << window->RichText()->GetSize().x << "x" << window->RichText()->GetSize().y << "\n";
        wxBitmap picture(window->GetClientSize());
        wxMemoryDC memory(picture);
        wxWindowDC source(window->RichText());
        memory.Blit(0, 0, window->GetClientSize().x, window->GetClientSize().y, &source, 0, 0);
        memory.SelectObject(wxNullBitmap);
        picture.SaveFile("/tmp/report_scratch.png", wxBITMAP_TYPE_PNG);
    }
    window->OnMenuSavePdf();
    std::cerr << StatusText() << "\n";
    std::cerr << Output("pdfinfo '" + window->PdfPath() + "'");
    std::cerr << Output("pdftotext -layout '" + window->PdfPath() + "' -");
}

} // namespace
