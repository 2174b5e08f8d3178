// The GUI test program: one application object for the whole run on the virtual display, a
// failing test instead of a blocking box for any assertion or unexpected modal dialog.
#include "gui/gui_fixture.h"
#include "gui/own_display.h"

#include <wx/evtloop.h>
#include <wx/init.h>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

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

    if (!StartTestToolkit(argc, argv, [] { return new ZUBApp; })) {
        std::fprintf(stderr, "test_gui: no display (Xvfb not found, and none given)\n");
        return 2;
    }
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
