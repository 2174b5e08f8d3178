// The archive of old transactions into a database file of its own, and the standard sequence for
// a new transaction that the archive's opening balances go through.
#include "core/database/database.h"

#include "core/database/database_file.h"
#include "core/runtime/record_file.h"
#include "core/runtime/trace.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr std::size_t kBlockRecords = 8192;

constexpr const char* kMsgCreate = "Error Creating Archive File";
constexpr const char* kMsgReopen = "Error Re-Opening Archive File";

} // namespace

int32_t t_Database::CreateArchive(const std::string& path, int32_t cutoffDay) {
    kem_app_trace(1, "t_Database::CreateArchive");
    const std::string systemPath = kem_parse_spec(path.c_str());
    // Re-creating the archive file must never wipe the open database itself.
    if (IsOpen() && dbfile::SameFile(lockFd_, systemPath)) {
        port_.ShowError(kMsgCreate);
        return EBUSY;
    }
    int32_t status = kem_create_section_file(path.c_str(), 0);
    if (status != 0) {
        port_.ShowError(kMsgCreate);
        return status;
    }
    int32_t archiveId = 0;
    if (!kem_file_open(&archiveId, path.c_str(), kRecordSize)) {
        status = kem_file_status(archiveId);
        kem_file_close(archiveId);
        port_.ShowError(kMsgReopen);
        return status != 0 ? status : EIO;
    }
    // The records go out in large writes; the record layer's id only stands for the open file.
    int fd = open(systemPath.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) {
        status = errno;
        kem_file_close(archiveId);
        port_.ShowError(kMsgReopen);
        return status;
    }

    dbfile::RecordWriter writer(fd, kBlockRecords);
    dbfile::Stages stages;
    int32_t recno = 1;
    stages.Begin(recno, "Error Storing Database File Header");
    RecordImage header{};
    header.header.recno = recno++;
    header.header.type = REC_HEADER;
    header.header.options = data_.options;
    writer.Put(header);

    auto putAll = [&](const RecordList& list, int32_t type, const char* message) {
        stages.Begin(recno, message);
        for (const RecordNode* node = list.First(); node; node = node->next)
            if (node->image.type() == type) writer.Put(StoredImage(node->image, recno++));
    };
    // Bank accounts stay with the books; the archive keeps every other kind.
    stages.Begin(recno, "Error Storing Database Account Record");
    for (const RecordNode* node = data_.accounts.First(); node; node = node->next)
        if (node->image.type() == REC_ACCOUNT && node->image.account.AccountType != 0)
            writer.Put(StoredImage(node->image, recno++));
    putAll(data_.categories, REC_CATEGORY, "Error Storing Database Category Record");
    putAll(data_.payees, REC_PAYEE, "Error Storing Database Payee Record");
    putAll(data_.vatRates, REC_VATRATE, "Error Storing Database Vat Rate Record");
    putAll(data_.regulars, REC_REGULAR, "Error Storing Regular Transaction Record");
    stages.Begin(recno, "Error Storing Database transaction");
    for (const RecordNode* node = data_.transactions.First(); node; node = node->next) {
        if (node->image.keyDate() > cutoffDay) break;
        if (node->image.type() == REC_TRANSACTION) writer.Put(StoredImage(node->image, recno++));
    }
    stages.Begin(recno, "Error Storing End Of File");
    RecordImage eof{};
    eof.prefix.recno = recno;
    eof.prefix.type = REC_EOF;
    writer.Put(eof);

    // The archived transactions leave memory next, so the archive must be on the disk first.
    const char* message = nullptr;
    if (!writer.Flush()) {
        status = writer.Status();
        message = stages.MessageFor(writer.FailedRecno());
    } else if ((status = dbfile::SyncFd(fd)) != 0) {
        message = stages.Last();
    }
    close(fd);
    kem_file_close(archiveId);
    if (message) {
        port_.ShowError(message);
        return status;
    }
    return 0;
}

RecordNode* AddNewTransaction(DataSet& data, t_Database& db, UserPort& port, RecordImage& image) {
    if (data.options.AutoSaveManualEntries) {
        // A failed append, or none because no file is open, leaves the file behind memory; Save
        // must still catch up.
        if (db.AppendRecord(image) != 0 || image.recno() < 1) port.MarkUnsaved();
    } else {
        port.MarkUnsaved();
    }
    RecordNode* node = data.transactions.InsertByDate(image);
    RecordList::AdjustUseCounts(node->image, 1);
    return node;
}

int32_t ArchiveOldData(DataSet& data, t_Database& db, UserPort& port, const std::string& path,
                       int32_t cutoffDay) {
    int32_t status = db.CreateArchive(path, cutoffDay);
    if (status != 0) return status;

    data.accounts.ClearBalances();
    for (RecordNode* node = data.transactions.First(); node; node = node->next) {
        TransactionRecord& tx = node->image.transaction;
        if (tx.tx_date > cutoffDay) break;
        if (tx.type != REC_TRANSACTION) continue;
        RecordList::AdjustUseCounts(node->image, -1);
        tx.type = REC_DELETED;
        if (tx.account) {
            if (tx.AmountType == AMOUNT_CREDIT)
                tx.account->balance += tx.GrossAmount;
            else if (tx.AmountType == AMOUNT_DEBIT)
                tx.account->balance -= tx.GrossAmount;
        }
    }

    RecordNode* payee = data.payees.Find("Opening Balance");
    RecordNode* category = data.categories.Find("Undefined");
    for (RecordNode* account = data.accounts.First(); account; account = account->next) {
        // A deleted account leaves the file at the next save; a balance for it would come back
        // as a transaction without an account.
        if (account->image.type() != REC_ACCOUNT) continue;
        const bool debit = account->balance < 0;
        RecordImage image = TransactionImage(cutoffDay, account, payee, category,
                                             debit ? AMOUNT_DEBIT : AMOUNT_CREDIT,
                                             debit ? -account->balance : account->balance);
        AddNewTransaction(data, db, port, image);
    }

    port.RefreshDisplay();
    port.MarkUnsaved();
    port.ShowStatus("Done, Remaining Transactions need to be SAVEd to database");
    return 0;
}
