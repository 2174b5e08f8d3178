// The test program of DADOzuvide's filing window: one application object on a virtual display
// of its own, a failing test instead of a blocking box for any wx assertion.
#include "gui/own_display.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/init.h>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

class TestApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
    setenv("NO_AT_BRIDGE", "1", 0);
    // Tokens go to the file store of each test's folder, never to a desktop keyring.
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    unsetenv("XDG_RUNTIME_DIR");
    OwnDisplay display;
    if (!StartTestToolkit(argc, argv, [] { return new TestApp; })) {
        std::fprintf(stderr, "test_filing_window: no display (Xvfb not found, and none given)\n");
        return 2;
    }
    wxTheApp->SetExitOnFrameDelete(false);
    int result = 0;
    {
        wxEventLoop loop;
        wxEventLoopActivator active(&loop);
        result = RUN_ALL_TESTS();
    }
    wxEntryCleanup();
    display.Stop();
    std::fflush(nullptr);
    _exit(result);
}
