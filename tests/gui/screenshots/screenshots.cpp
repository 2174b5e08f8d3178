// Starts the program on the sample books under the current display and writes a PNG of the main
// window for each entry of the shot table: how a reviewer sees the windows without running them.
// Usage: gui_screenshots SAMPLE.qif OUTPUT_FOLDER
#include "screenshots/shots.h"

#include "gui/app/ZUBApp.h"
#include "gui/app/myFrame.h"
#include "gui/context/MenuIds.h"

#include "core/interchange/qif_format.h"
#include "core/ledger/ledger.h"
#include "support/recording_port.h"

#include <wx/app.h>
#include <wx/init.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/statusbr.h>
#include <wx/timer.h>
#include <wx/utils.h>

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/image.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

int g_failures = 0;

// The frame's menu bar, client area and status bar, each from its own window, put together
// where they sit on the screen.
bool Capture(wxFrame& frame, const std::string& path) {
    const wxPoint origin = frame.GetScreenPosition();
    wxBitmap picture(frame.GetSize());
    wxMemoryDC memory(picture);
    memory.SetBackground(*wxWHITE_BRUSH);
    memory.Clear();
    wxWindow* parts[] = {frame.GetMenuBar(), &frame, frame.GetStatusBar(),
                         wxWindow::FindWindowById(1002), wxWindow::FindWindowById(1022)};
    for (wxWindow* part : parts) {
        if (!part) continue;
        const wxSize size = part == &frame ? frame.GetClientSize() : part->GetSize();
        const wxPoint at = part->ClientToScreen(wxPoint(0, 0)) - origin;
        wxWindowDC source(part);
        if (!memory.Blit(at.x, at.y, size.x, size.y, &source, 0, 0)) return false;
    }
    memory.SelectObject(wxNullBitmap);
    return picture.SaveFile(wxString::FromUTF8(path), wxBITMAP_TYPE_PNG);
}

// Runs in the program's own event loop, so every view is really painted before its picture:
// each step waits a timer tick for the screen to settle.
class ShotApp : public ZUBApp {
public:
    ShotApp(std::string folder, std::string out)
        : folder_(std::move(folder)), out_(std::move(out)) {}

    bool OnInit() override {
        wxInitAllImageHandlers();
        SetExitOnFrameDelete(true);
        if (!StartUp(folder_, false)) return false;
        shots_ = Shots();
        timer_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Step(); });
        timer_.Start(400);
        return true;
    }

private:
    void Step() {
        myFrame* frame = Frame();
        if (!frame) return;
        if (next_ > 0 && !captured_) {
            const Shot& shot = shots_[next_ - 1];
            const std::string path = out_ + "/" + shot.file;
            wxFrame* pictured = shot.window ? shot.window(*frame) : frame;
            if (pictured && Capture(*pictured, path)) {
                std::printf("%s\n", path.c_str());
            } else {
                std::fprintf(stderr, "gui_screenshots: %s not written\n", path.c_str());
                ++g_failures;
            }
            captured_ = true;
            if (shot.after) shot.after(*frame);
            return;
        }
        if (next_ >= shots_.size()) {
            timer_.Stop();
            frame->Destroy();
            return;
        }
        shots_[next_++].show(*frame);
        captured_ = false;
    }

    std::string folder_;
    std::string out_;
    std::vector<Shot> shots_;
    std::size_t next_ = 0;
    bool captured_ = true;
    wxTimer timer_;
};

// The sample books, saved, with a window size that shows the columns and a start-up account.
bool MakeBooks(const std::string& folder, const std::string& qif) {
    RecordingPort port;
    Books books(port);
    if (!Ledger::StartBooks(books, folder, false)) return false;
    if (ImportQif(books, qif) != 0) return false;
    Options& options = books.data.options;
    options.Width = 1270;
    options.Height = 560;
    options.AutoBackupOnExit = 0;
    SetField(options.AccountEntry, kShotAccount);
    if (Ledger::SaveToDataBase(books) != 0) return false;
    Ledger::ShutdownBooks(books);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: gui_screenshots SAMPLE.qif OUTPUT_FOLDER\n");
        return 2;
    }
    const std::string qif = std::filesystem::absolute(argv[1]).string();
    const std::string out = std::filesystem::absolute(argv[2]).string();
    std::filesystem::create_directories(out);
    std::string folder = std::filesystem::temp_directory_path().string() + "/plshots_XXXXXX";
    if (!mkdtemp(folder.data())) return 1;
    setenv("KEM_TEMP", folder.c_str(), 1);
    if (!MakeBooks(folder, qif)) {
        std::fprintf(stderr, "gui_screenshots: could not make the sample books\n");
        return 1;
    }

    int app_argc = 1;
    char* app_argv[] = {argv[0], nullptr};
    auto* app = new ShotApp(folder, out);
    wxApp::SetInstance(app);
    const int run = wxEntry(app_argc, app_argv);
    const int failures = run != 0 ? 1 : g_failures;
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    std::fflush(nullptr);
    _exit(failures == 0 ? 0 : 1);
}
