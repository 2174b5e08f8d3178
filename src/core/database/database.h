// The one open database file of 160-byte records: header checks, loading, write-through, the
// crash-safe full rewrite, the dated backup and the archive.
#pragma once

#include "core/model/data_set.h"
#include "core/model/records.h"
#include "core/model/user_port.h"

#include <cstdint>
#include <string>

class t_Database {
public:
    t_Database(DataSet& data, UserPort& port);
    ~t_Database();
    t_Database(const t_Database&) = delete;
    t_Database& operator=(const t_Database&) = delete;

    // folder: the "Database" folder; fileName: "/WODA.zubdb" (with its leading separator).
    void SetLocation(const std::string& folder, const std::string& fileName);
    const std::string& Folder() const { return folder_; }
    const std::string& FileName() const { return fileName_; }
    std::string Path() const { return folder_ + fileName_; }

    bool Exists() const;
    bool Create(const Options& options);
    bool Open();
    bool ReadHeader();
    bool Load();
    void Close();
    bool IsOpen() const { return fileId_ != 0; }
    // A restore has replaced the file by an empty one that no Save has filled yet: a copy of it
    // must not take the place of the day's backup made before the restore.
    void MarkRecreatedByRestore() { recreatedByRestore_ = true; }
    bool RecreatedByRestore() const { return recreatedByRestore_; }
    int32_t NextRecno() const { return nextRecno_; }

    bool SaveHeader(const Options& options);
    int32_t UpdateRecord(const RecordImage& image);
    int32_t AppendRecord(RecordImage& image); // sets image.recno
    int32_t StoreFile();
    int32_t CreateArchive(const std::string& path, int32_t cutoffDay);

private:
    // The path as the operating system sees it (logical names translated).
    std::string SystemPath() const;
    bool OpenLocked(const std::string& systemPath);
    void ReportInUse();
    void ApplyUpgrade();

    DataSet& data_;
    UserPort& port_;
    std::string folder_;
    std::string fileName_;
    int32_t fileId_ = 0;
    int32_t nextRecno_ = 0;
    bool upgradePending_ = false;
    bool recreatedByRestore_ = false;
    int lockFd_ = -1;
    RecordImage buffer_{};
};

namespace Database {
// Copies the database file to backupFolder + fileName + "_YYYY-NN-DD" of today.
bool DoBackup(const t_Database& db, const std::string& backupFolder);
} // namespace Database

// The image of a record as the file stores it, numbered recno: only the bytes of its type, a
// transaction in its stored form, and nothing but number and type for a deleted record.
RecordImage StoredImage(const RecordImage& image, int32_t recno);

// The standard sequence for a new transaction: written through at once when
// AutoSaveManualEntries is set (else the unsaved marker is set), inserted by date, use counts
// raised. Returns the new list entry; image.recno is its place in the file (0 when not stored).
RecordNode* AddNewTransaction(DataSet& data, t_Database& db, UserPort& port, RecordImage& image);

// Archives every transaction dated on or before the cut-off into a database file of its own and
// replaces them in memory by one opening balance per account.
int32_t ArchiveOldData(DataSet& data, t_Database& db, UserPort& port, const std::string& path,
                       int32_t cutoffDay);
