// The tab-delimited report file: ASCII lines, the previous file kept under its "_bak" name, every
// failure shown on the status line.
#pragma once

#include "core/model/user_port.h"

#include <cstdio>
#include <string>
#include <string_view>

class TabFile {
public:
    explicit TabFile(UserPort& port) : port_(port) {}
    ~TabFile();
    TabFile(const TabFile&) = delete;
    TabFile& operator=(const TabFile&) = delete;

    // Moves an existing file of that name to its "_bak" name, creates the folder before the last
    // separator when it is missing, and opens the file. On failure the status line says
    // "Error, Failed to create <path>" and the result is false.
    bool OpenOutput(const std::string& path);
    bool IsOpen() const { return file_ != nullptr; }

    // Text without a line end (the next write continues the line) and a whole line. Every
    // character above code 127 becomes "_". Nothing happens when the file is not open.
    void Write(std::string_view text);
    void WriteLine(std::string_view text);

    // Closes the file; true when every write and the close succeeded.
    bool Close();
    bool Failed() const { return failed_; }

private:
    void ReportWriteError(int error);

    UserPort& port_;
    std::FILE* file_ = nullptr;
    // Large enough that a report of a million lines is not a million small writes.
    char buffer_[64 * 1024];
    bool failed_ = false;
};
