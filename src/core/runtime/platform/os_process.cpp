/*
 * Starts a program with posix_spawn and collects its exit status with waitpid. A child started
 * here stays a zombie after it ends until kem_os_wait or kem_os_reap_when_done collects it. Use
 * one of the two for a pid, since a second wait finds no child and fails.
 */
#include "core/runtime/platform/os_process.h"

#include <cerrno>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

int32_t kem_os_spawn(const std::string& program, const std::vector<std::string>& args,
                     const std::string& folder, kem_os_pid* pid) {
    // The child changes to folder before it executes, so a relative path would be looked up there
    // instead of in our current folder. If no absolute path can be formed, program is used as
    // given.
    std::string path = program;
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(program, ec);
    if (!ec) path = absolute.string();

    // argv needs writable strings and points into words, so words must stay unchanged until
    // posix_spawn returns.
    std::vector<std::string> words = args;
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
    pid_t child = 0;
    // The spawn functions return the error number themselves, so errno is not consulted here.
    if (rc == 0) rc = posix_spawn(&child, path.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc == 0 && pid) *pid = child;
    return rc;
}

int32_t kem_os_wait(kem_os_pid pid, int* exitStatus) {
    int status = 0;
    // A signal that interrupts the wait is no result, so the wait starts again.
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return errno;
    }
    if (exitStatus) *exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return 0;
}

void kem_os_reap_when_done(kem_os_pid pid) {
    // The detached thread blocks in waitpid, so the caller goes on at once; the exit status is
    // dropped.
    std::thread([pid] { kem_os_wait(pid, nullptr); }).detach();
}
