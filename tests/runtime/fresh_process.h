// Diagnostics tests run their work in a fresh process: the section, the timer thread and the
// exit handler belong to the whole process. The death-test child re-runs the test from the start
// (threadsafe style), so the folder is handed down through the environment.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

class FreshProcessTest : public ::testing::Test {
protected:
    static constexpr const char* kDirVariable = "PL_RUNTIME_TEST_DIR";

    void SetUp() override {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        if (const char* inherited = std::getenv(kDirVariable)) {
            dir_ = inherited; // the death-test child
            return;
        }
        std::string pattern = ::testing::TempDir() + "kemrt_XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        owner_ = true;
        setenv(kDirVariable, dir_.c_str(), 1);
    }

    void TearDown() override {
        if (!owner_) return;
        unsetenv(kDirVariable);
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }

    std::string Path(const std::string& name) const { return dir_ + "/" + name; }

    // In the child: the section goes to folder (the test's own by default), the exit dump to
    // the test folder, and standard output to out.txt there.
    void ChildSetup(const std::string& temp_folder = "") const {
        setenv("KEM_TEMP", temp_folder.empty() ? dir_.c_str() : temp_folder.c_str(), 1);
        if (chdir(dir_.c_str()) != 0) _exit(90);
        int fd = open(Path("out.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd < 0 || dup2(fd, STDOUT_FILENO) < 0) _exit(91);
        close(fd);
    }

    void WriteFile(const std::string& name, const std::string& text) const {
        std::ofstream(Path(name), std::ios::binary) << text;
    }

    std::string ReadFile(const std::string& name) const {
        std::ifstream in(Path(name), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    bool Exists(const std::string& name) const { return std::filesystem::exists(Path(name)); }

    std::string dir_;
    bool owner_ = false;
};

// Output handler that copies every line to standard error, where death tests look.
inline void StderrHandler(const char* text, int length) {
    ssize_t ignored = write(STDERR_FILENO, text, static_cast<std::size_t>(length));
    (void)ignored;
}
