// Writing a text file for the FIX backup and the QIF export: the previous file is kept under
// its name followed by "_bak", a missing folder is created, and write errors reach the status
// line without ending the writing.
#pragma once

#include "core/model/user_port.h"

#include <cstdint>
#include <string>
#include <string_view>

class TextOutput {
public:
    explicit TextOutput(UserPort& port) : port_(port) {}
    ~TextOutput() { Close(); }
    TextOutput(const TextOutput&) = delete;
    TextOutput& operator=(const TextOutput&) = delete;

    // Renames an existing file to path + "_bak" (replacing an older one), creates the folder
    // the path names when it is missing, and creates the file. On failure the status line shows
    // "Error, Failed to create <path>" and the result is false. The path is taken as given, not
    // narrowed to ASCII: file names here are UTF-8, and a narrowed name is another file.
    bool OpenOutput(const std::string& path);
    bool IsOpen() const { return fd_ >= 0; }

    void Write(std::string_view text);
    void WriteLine(std::string_view text); // with the line end
    // Flushes and closes; returns the first error (0 when everything was written).
    int32_t Close();
    int32_t Status() const { return status_; }

private:
    void Flush();
    void Failed(int err);

    UserPort& port_;
    int fd_ = -1;
    std::string buffer_;
    int32_t status_ = 0;
};
