// The GUI test program: one application object for the whole run on the virtual display, a
// failing test instead of a blocking box for any assertion or unexpected modal dialog.
#include "gui/gui_fixture.h"
#include "gui/own_display.h"

#include <wx/evtloop.h>
#include <wx/init.h>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

void FailOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
                  const wxString& msg) {
    ADD_FAILURE() << "wx assertion at " << file << ":" << line << " in " << func << ": " << cond
                  << " " << msg;
}

} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests (at build time) needs no display.
    if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();

    // The diagnostics section of this process goes to a folder of its own, so parallel test
    // programs never share one.
    std::string temp = ::testing::TempDir() + "plgui_kem_XXXXXX";
    if (mkdtemp(temp.data())) setenv("KEM_TEMP", temp.c_str(), 1);

    // No accessibility bus on a virtual display: the toolkit would look for one over D-Bus.
    setenv("NO_AT_BRIDGE", "1", 0);
    OwnDisplay display;

    // A busy virtual display now and then refuses a connection; a moment later it takes it.
    bool started = false;
    for (int attempt = 0; attempt < 5 && !started; ++attempt) {
        if (attempt > 0) usleep(300 * 1000);
        wxApp::SetInstance(new ZUBApp);
        started = wxEntryStart(argc, argv);
    }
    if (!started) {
        std::fprintf(stderr, "test_gui: no display (Xvfb not found, and none given)\n");
        return 2;
    }
    wxSetAssertHandler(FailOnAssert);
    wxTheApp->SetExitOnFrameDelete(false);
    int result = 0;
    {
        wxEventLoop loop;
        wxEventLoopActivator active(&loop);
        GuiFixture::InstallBoxHook();
        result = RUN_ALL_TESTS();
        GuiFixture::RemoveBoxHook();
    }
    wxEntryCleanup();
    display.Stop();
    std::error_code ignored;
    std::filesystem::remove_all(temp, ignored);
    // The runtime's exit dump is for the program, not for its tests.
    std::fflush(nullptr);
    _exit(result);
}
