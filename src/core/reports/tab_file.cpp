#include "core/reports/tab_file.h"

#include "core/model/records.h"
#include "core/runtime/record_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string ErrorText(int error) {
    char buffer[256];
    // GNU strerror_r returns the text, which need not be in the buffer.
    return strerror_r(error, buffer, sizeof buffer);
}

} // namespace

TabFile::~TabFile() {
    Close();
}

bool TabFile::OpenOutput(const std::string& path) {
    Close();
    failed_ = false;
    kem_file_backup(path.c_str());
    const std::size_t slash = path.find_last_of('/');
    if (slash != std::string::npos && slash > 0) {
        const std::string folder = path.substr(0, slash);
        struct stat st;
        if (::stat(folder.c_str(), &st) != 0) ::mkdir(folder.c_str(), 0777);
    }
    file_ = std::fopen(path.c_str(), "w");
    if (!file_) {
        port_.ShowStatus("Error, Failed to create " + path);
        return false;
    }
    std::setvbuf(file_, buffer_, _IOFBF, sizeof buffer_);
    return true;
}

void TabFile::ReportWriteError(int error) {
    // Once is enough: a full disk would otherwise repeat it for every line.
    if (failed_) return;
    failed_ = true;
    port_.ShowStatus("Error, " + ErrorText(error));
}

void TabFile::Write(std::string_view text) {
    if (!file_) return;
    const bool ascii = std::all_of(text.begin(), text.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    std::string narrowed;
    if (!ascii) {
        narrowed = NarrowToAscii(text);
        text = narrowed;
    }
    if (!text.empty() && std::fwrite(text.data(), 1, text.size(), file_) != text.size())
        ReportWriteError(errno);
}

void TabFile::WriteLine(std::string_view text) {
    if (!file_) return;
    Write(text);
    if (std::fputc('\n', file_) == EOF) ReportWriteError(errno);
}

bool TabFile::Close() {
    if (!file_) return !failed_;
    // The last buffered lines reach the disk only here: a full disk shows up now.
    errno = 0;
    if (std::fflush(file_) != 0) ReportWriteError(errno);
    if (std::fclose(file_) != 0) ReportWriteError(errno);
    file_ = nullptr;
    return !failed_;
}
