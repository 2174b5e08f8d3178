#include "core/interchange/text_output.h"

#include "core/runtime/record_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Large enough that a million-line export makes few system calls.
constexpr std::size_t kBufferSize = 1 << 16;

void EnsureFolder(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos || slash == 0) return;
    std::error_code ec;
    const std::string folder = path.substr(0, slash);
    if (!fs::exists(folder, ec)) fs::create_directory(folder, ec);
}

} // namespace

bool TextOutput::OpenOutput(const std::string& path) {
    Close();
    status_ = 0;
    kem_file_backup(path.c_str());
    EnsureFolder(path);
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd_ < 0) {
        status_ = errno != 0 ? errno : EIO;
        port_.ShowStatus("Error, Failed to create " + path);
        return false;
    }
    buffer_.clear();
    buffer_.reserve(kBufferSize + 512);
    return true;
}

void TextOutput::Write(std::string_view text) {
    if (fd_ < 0) return;
    buffer_.append(text);
    if (buffer_.size() >= kBufferSize) Flush();
}

void TextOutput::WriteLine(std::string_view text) {
    if (fd_ < 0) return;
    buffer_.append(text);
    buffer_.push_back('\n');
    if (buffer_.size() >= kBufferSize) Flush();
}

void TextOutput::Flush() {
    std::size_t done = 0;
    while (done < buffer_.size()) {
        const ssize_t n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            Failed(n < 0 ? errno : ENOSPC);
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    buffer_.clear();
}

void TextOutput::Failed(int err) {
    // The first failure is shown; the ones that follow it (a full disk fails every write) would
    // only repeat it.
    if (status_ == 0) {
        status_ = err;
        port_.ShowStatus(std::string("Error, ") + std::strerror(err));
    }
}

int32_t TextOutput::Close() {
    if (fd_ < 0) return status_;
    Flush();
    if (::close(fd_) != 0) Failed(errno);
    fd_ = -1;
    return status_;
}
