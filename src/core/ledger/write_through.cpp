#include "core/ledger/write_through.h"

#include "core/ledger/status_line.h"
#include "core/runtime/status.h"

namespace Ledger {

namespace {
bool WriteThroughOn(const Books& books) {
    return books.data.options.AutoSaveManualEntries != 0;
}
} // namespace

void WriteThrough(Books& books, const RecordImage& image) {
    // With no file open (a failed restore) nothing reaches the disk: only Save can catch up.
    if (!WriteThroughOn(books) || image.recno() < 1 || !books.db.IsOpen()) {
        books.port.MarkUnsaved();
        return;
    }
    if (books.db.UpdateRecord(image) != 0) books.port.MarkUnsaved();
}

bool WriteNew(Books& books, RecordNode* node) {
    if (!node) return false;
    node->image.prefix.recno = 0;
    if (!WriteThroughOn(books)) {
        books.port.MarkUnsaved();
        return false;
    }
    // A failed append leaves the number 0; with no file open nothing is appended at all.
    if (books.db.AppendRecord(node->image) != 0 || node->image.recno() < 1) {
        books.port.MarkUnsaved();
        return false;
    }
    return true;
}

RecordNode* AddTransaction(Books& books, const RecordImage& transaction) {
    RecordImage image = transaction;
    image.prefix.recno = 0;
    image.prefix.type = REC_TRANSACTION;
    return AddNewTransaction(books.data, books.db, books.port, image);
}

int32_t SaveToDataBase(Books& books) {
    ShowStatus(books.port, "Re-Writing Database file");
    // With no file open (a failed restore) nothing can be written: say so instead of "Done", and
    // keep the marker so that the changes are not dropped without a question at exit.
    const int32_t status = books.db.IsOpen() ? books.db.StoreFile() : KEM_S_FILE_NOT_AVAILABLE;
    ShowResult(books.port, status);
    if (status == 0) books.port.ClearUnsaved();
    return status;
}

int32_t ArchiveOldData(Books& books, const std::string& path, int32_t cutoffDay) {
    return ::ArchiveOldData(books.data, books.db, books.port, path, cutoffDay);
}

RecordList* ListFor(DataSet& data, int32_t type) {
    switch (type) {
    case REC_ACCOUNT:
        return &data.accounts;
    case REC_CATEGORY:
        return &data.categories;
    case REC_PAYEE:
        return &data.payees;
    case REC_TRANSACTION:
        return &data.transactions;
    case REC_REGULAR:
        return &data.regulars;
    case REC_VATRATE:
        return &data.vatRates;
    default:
        return nullptr;
    }
}

RecordNode* FindLive(const RecordList& list, std::string_view name) {
    RecordNode* node = list.Find(name);
    return node && node->image.type() != REC_DELETED ? node : nullptr;
}

} // namespace Ledger
