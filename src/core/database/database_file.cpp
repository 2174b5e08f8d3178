#include "core/database/database_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dbfile {

namespace {

int32_t Errno() {
    return errno != 0 ? errno : EIO;
}

} // namespace

bool SameFile(int fd, const std::string& path) {
    struct stat a {};
    struct stat b {};
    if (fstat(fd, &a) != 0 || stat(path.c_str(), &b) != 0) return false;
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

LockResult LockFile(const std::string& path, int& fd, int32_t& err) {
    fd = -1;
    err = 0;
    // A save of another copy renames a new file over path; the lock must be on the file that path
    // names once we hold it, so try again when it moved under us.
    for (int attempt = 0; attempt < 20; ++attempt) {
        int f = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (f < 0) {
            err = Errno();
            return LockResult::Failed;
        }
        if (flock(f, LOCK_EX | LOCK_NB) != 0) {
            err = Errno();
            close(f);
            return err == EWOULDBLOCK ? LockResult::InUse : LockResult::Failed;
        }
        if (SameFile(f, path)) {
            fd = f;
            return LockResult::Locked;
        }
        close(f);
    }
    err = EAGAIN;
    return LockResult::Failed;
}

void Unlock(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
}

BlockReader::BlockReader(int fd, std::size_t blockRecords)
    : fd_(fd), block_(blockRecords * kRecordSize) {
#ifdef POSIX_FADV_SEQUENTIAL
    posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
#endif
}

const uint8_t* BlockReader::Next() {
    if (filled_ - pos_ < static_cast<std::size_t>(kRecordSize)) {
        if (ended_) return nullptr;
        // Keep a partial record of the last block; it is completed by the next one.
        std::size_t rest = filled_ - pos_;
        std::memmove(block_.data(), block_.data() + pos_, rest);
        filled_ = rest;
        pos_ = 0;
        while (filled_ < block_.size()) {
            ssize_t n = pread(fd_, block_.data() + filled_, block_.size() - filled_, offset_);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                ended_ = true;
                break;
            }
            filled_ += static_cast<std::size_t>(n);
            offset_ += n;
        }
        if (filled_ < static_cast<std::size_t>(kRecordSize)) return nullptr;
    }
    const uint8_t* record = block_.data() + pos_;
    pos_ += kRecordSize;
    return record;
}

RecordWriter::RecordWriter(int fd, std::size_t blockRecords)
    : fd_(fd), block_(blockRecords * kRecordSize) {}

void RecordWriter::Put(const RecordImage& image) {
    if (status_ != 0) return;
    std::memcpy(block_.data() + used_, image.bytes, kRecordSize);
    used_ += kRecordSize;
    ++put_;
    if (used_ == block_.size()) WriteOut();
}

bool RecordWriter::Flush() {
    if (status_ == 0 && used_ > 0) WriteOut();
    return status_ == 0;
}

bool RecordWriter::WriteOut() {
    std::size_t done = 0;
    while (done < used_) {
        ssize_t n = write(fd_, block_.data() + done, used_ - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            status_ = n < 0 ? Errno() : ENOSPC;
            failedRecno_ = written_ / kRecordSize + 1;
            used_ = 0;
            return false;
        }
        done += static_cast<std::size_t>(n);
        written_ += n;
    }
    used_ = 0;
    return true;
}

const char* Stages::MessageFor(int64_t recno) const {
    const char* message = stages_.empty() ? "" : stages_.front().message;
    for (const Stage& s : stages_)
        if (s.firstRecno <= recno) message = s.message;
    return message;
}

int32_t CreateTempBeside(const std::string& target, TempFile& temp) {
    temp.path = target + kTempSuffix;
    // Only the copy holding the lock on target saves, so a file of this name is a leftover.
    unlink(temp.path.c_str());
    temp.fd = open(temp.path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (temp.fd < 0) return Errno();
    return 0;
}

void DiscardTemp(TempFile& temp) {
    if (temp.fd >= 0) {
        unlink(temp.path.c_str());
        close(temp.fd);
    }
    temp.fd = -1;
}

void CopyMode(const std::string& path, int fd) {
    struct stat st {};
    if (stat(path.c_str(), &st) == 0) fchmod(fd, st.st_mode & 07777);
}

int32_t SyncFd(int fd) {
    if (fsync(fd) != 0) return Errno();
    return 0;
}

int32_t SyncFolder(const std::string& folder) {
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return Errno();
    int32_t status = fsync(fd) == 0 ? 0 : Errno();
    close(fd);
    return status;
}

int32_t Rename(const std::string& from, const std::string& to) {
    return rename(from.c_str(), to.c_str()) == 0 ? 0 : Errno();
}

std::string FolderOf(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

} // namespace dbfile
