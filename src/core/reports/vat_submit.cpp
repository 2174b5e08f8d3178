// Hands the VAT return to DADOzuvide, the separate program that files it with HMRC.
#include "core/reports/report.h"

#include "core/runtime/status.h"
#include "core/runtime/trace.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace {

constexpr int kReportsSwitch = 6;

// Starts program with the words of the parameter text as its argument vector (the first word is
// its name), in folder, without a shell. 0 and the process id, or the error number.
int Spawn(const std::string& program, const std::string& parameters, const std::string& folder,
          pid_t* pid) {
    std::vector<std::string> words;
    std::istringstream in(parameters);
    for (std::string word; in >> word;)
        words.push_back(word);
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    int rc = posix_spawn_file_actions_init(&actions);
    if (rc != 0) return rc;
    rc = posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    // The program must not hold on to our files (the database lock among them).
    if (rc == 0) rc = posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    if (rc == 0) rc = posix_spawn(pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc;
}

} // namespace

std::string Report::SubmitParameters(const VatNumbers& n) {
    std::string text = "dadozuvide submit";
    for (int line : {1, 2, 4, 6, 7, 8, 9})
        text += " /" + std::to_string(line) + "=" + VatLineValue(n, line);
    return text;
}

int32_t Report::OnVatSubmit(int* exitStatus) {
    kem_app_trace(kReportsSwitch, "Report::OnVatSubmit");
    VatNumbers numbers;
    GetTheNumbers(numbers);
    const std::string parameters = SubmitParameters(numbers);
    // Absolute, since the program starts in its folder and a relative path would then miss.
    std::error_code ec;
    std::string program = programFolder_ + "/DADOzuvide";
    const std::filesystem::path absolute = std::filesystem::absolute(program, ec);
    if (!ec) program = absolute.string();

    pid_t pid = 0;
    const int rc = Spawn(program, parameters, programFolder_, &pid);
    if (rc != 0) {
        char text[KEM_STATUS_TEXT_SIZE + 64];
        std::snprintf(text, sizeof text, "Error %u on initiate DADOzuvide, %s.",
                      static_cast<unsigned>(rc), kem_status_string(rc).c_str());
        port_.ShowStatus(text);
        return rc;
    }
    if (exitStatus) {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        *exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return 0;
    }
    // Nobody waits for the program; collect it when it ends so that it leaves no zombie.
    std::thread([pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return 0;
}
