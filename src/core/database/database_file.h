// The operating-system side of the database file that the record layer does not offer: the lock
// that keeps a second running copy away, reading the file in large blocks, and writing a whole
// file in large blocks beside the old one so that it can replace it in one step.
#pragma once

#include "core/model/records.h"

#include <cstdint>
#include <string>
#include <vector>

namespace dbfile {

enum class LockResult { Locked, InUse, Failed };

// Opens path for reading and writing and takes an exclusive advisory lock without waiting. The
// lock is checked to be on the file that path names now (a save by another copy may have
// replaced it in between). On success fd holds the lock until it is closed; on failure err holds
// the errno number.
LockResult LockFile(const std::string& path, int& fd, int32_t& err);
// Releases the lock by closing its descriptor; fd becomes -1.
void Unlock(int& fd);
// True when both descriptors or paths name the same file.
bool SameFile(int fd, const std::string& path);

// Reads the records of a file from its start in large blocks with the meaning of reading record
// after record: a short tail is not a record, a read error ends the file.
class BlockReader {
public:
    BlockReader(int fd, std::size_t blockRecords);
    // The next whole record, or null at the end. The pointer stays valid until the next call.
    const uint8_t* Next();

private:
    int fd_;
    std::vector<uint8_t> block_;
    std::size_t filled_ = 0;
    std::size_t pos_ = 0;
    int64_t offset_ = 0;
    bool ended_ = false;
};

// Collects records and writes them with few large writes. After the first failure nothing more is
// written; FailedRecno tells which record (1-based position) was the first not fully written.
class RecordWriter {
public:
    RecordWriter(int fd, std::size_t blockRecords);
    void Put(const RecordImage& image);
    // Writes what is still buffered; false after any failure.
    bool Flush();
    bool Failed() const { return status_ != 0; }
    int32_t Status() const { return status_; }
    int64_t FailedRecno() const { return failedRecno_; }
    int64_t RecordsPut() const { return put_; }

private:
    bool WriteOut();
    int fd_;
    std::vector<uint8_t> block_;
    std::size_t used_ = 0;
    int64_t put_ = 0;
    int64_t written_ = 0; // bytes handed to the system so far
    int32_t status_ = 0;
    int64_t failedRecno_ = 0;
};

// Which message belongs to a failed record: each stage of a whole-file write (header, accounts,
// ..., end marker) begins at a record number.
class Stages {
public:
    void Begin(int64_t firstRecno, const char* message) {
        stages_.push_back({firstRecno, message});
    }
    const char* MessageFor(int64_t recno) const;
    const char* Last() const { return stages_.empty() ? "" : stages_.back().message; }

private:
    struct Stage {
        int64_t firstRecno;
        const char* message;
    };
    std::vector<Stage> stages_;
};

// A new file beside target (same folder, so that a rename replaces target in one step), created
// exclusively; a leftover from an interrupted save is removed first.
constexpr const char* kTempSuffix = ".saving";
struct TempFile {
    std::string path;
    int fd = -1;
};
int32_t CreateTempBeside(const std::string& target, TempFile& temp);
// Removes the temporary file and closes it.
void DiscardTemp(TempFile& temp);
// Gives file fd the permission bits of the file at path (when it exists).
void CopyMode(const std::string& path, int fd);
int32_t SyncFd(int fd);
int32_t SyncFolder(const std::string& folder);
// Gives from the name to, replacing the file that had it, in one step.
int32_t Rename(const std::string& from, const std::string& to);
// The folder that holds path ("." when it names none).
std::string FolderOf(const std::string& path);

} // namespace dbfile
