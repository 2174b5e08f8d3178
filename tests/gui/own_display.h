// A virtual display of the test program's own. GUI tests that run at the same time must not
// share one: the simulated keys go to whichever window holds the X focus and the pointer is one
// for the whole server, so a test's keys and clicks would reach another test's windows (and a
// popup menu opened there by a stray click holds its grab and waits for ever). Xvfb chooses a
// free display number itself (-displayfd), so parallel starts never race for one, and it ends
// with the test program.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/init.h>

#include <cstdlib>
#include <functional>
#include <string>

class OwnDisplay {
public:
    // Starts Xvfb and points DISPLAY at it; with PL_GUI_SHARED_DISPLAY set, or without Xvfb,
    // the DISPLAY given is kept.
    OwnDisplay() {
        if (std::getenv("PL_GUI_SHARED_DISPLAY")) return;
        int fds[2];
        if (pipe(fds) != 0) return;
        const pid_t parent = getpid();
        pid_ = fork();
        if (pid_ == 0) {
            close(fds[0]);
            prctl(PR_SET_PDEATHSIG, SIGTERM); // never outlives the tests
            if (getppid() != parent) _exit(1);
            const std::string fd = std::to_string(fds[1]);
            const int null = open("/dev/null", O_WRONLY);
            if (null >= 0) {
                dup2(null, 1);
                dup2(null, 2);
            }
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24",
                   "-nolisten", "tcp", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        if (pid_ < 0) {
            close(fds[0]);
            return;
        }
        std::string number;
        pollfd wait{fds[0], POLLIN, 0};
        char c = 0;
        while (poll(&wait, 1, 20000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(fds[0]);
        if (number.empty()) {
            Stop();
            return;
        }
        setenv("DISPLAY", (":" + number).c_str(), 1);
    }
    ~OwnDisplay() { Stop(); }
    OwnDisplay(const OwnDisplay&) = delete;
    OwnDisplay& operator=(const OwnDisplay&) = delete;

    void Stop() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
};

// A wx assertion fails the test instead of showing a box that waits.
inline void FailTestOnAssert(const wxString& file, int line, const wxString& func,
                             const wxString& cond, const wxString& msg) {
    ADD_FAILURE() << "wx assertion at " << file << ":" << line << " in " << func << ": " << cond
                  << " " << msg;
}

// Starts the toolkit on the display with an application object from makeApp. A busy virtual
// display now and then refuses a connection; a moment later it takes it.
inline bool StartTestToolkit(int& argc, char** argv, const std::function<wxApp*()>& makeApp) {
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (attempt > 0) usleep(300 * 1000);
        wxApp::SetInstance(makeApp());
        if (wxEntryStart(argc, argv)) {
            wxSetAssertHandler(FailTestOnAssert);
            return true;
        }
    }
    return false;
}
