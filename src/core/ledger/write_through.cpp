#include "core/ledger/write_through.h"

#include "core/ledger/book_edit.h"
#include "core/ledger/status_line.h"
#include "core/runtime/calendar.h"
#include "core/runtime/status.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace Ledger {

namespace {
bool SameName(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}
} // namespace

int32_t SaveToDataBase(Books& books) {
    ShowStatus(books.port, "Re-Writing Database file");
    // With no file open (a failed restore) nothing can be written: say so instead of "Done", and
    // keep the marker so that the changes are not dropped without a question at exit.
    if (!books.db.IsOpen()) {
        ShowResult(books.port, KEM_S_FILE_NOT_AVAILABLE);
        return KEM_S_FILE_NOT_AVAILABLE;
    }
    const int32_t status = books.db.StoreFile();
    if (status != 0) {
        // The rewrite's own box has said what failed and why; a second box would only repeat it.
        ShowStatus(books.port, "Request Failed");
        return status;
    }
    ShowResult(books.port, 0);
    books.port.ClearUnsaved();
    return 0;
}

int32_t ArchiveOldData(Books& books, const std::string& path, int32_t cutoffDay) {
    const int32_t status = books.db.CreateArchive(path, cutoffDay);
    if (status != 0) return status;

    DataSet& data = books.data;
    // The removals and the opening balances wait for one Save: written through alone, a balance
    // would count twice beside the archived transactions still in the file. The file is
    // replaced then, so the edit is not undone.
    int32_t year = 0, month = 0, day = 0;
    kem_split_day(cutoffDay, &year, &month, &day, nullptr);
    char date[16];
    std::snprintf(date, sizeof date, "%02d/%02d/%04d", day, month, year);
    BookEdit edit(books, std::string("Archive Old Data up to ") + date, EditWrite::AtSave);
    edit.ClearJournal();
    edit.AnnounceEverything();
    data.accounts.ClearBalances();
    for (RecordNode* node = data.transactions.First(); node; node = node->next) {
        const TransactionRecord& tx = node->image.transaction;
        if (tx.tx_date > cutoffDay) break;
        if (tx.type != REC_TRANSACTION) continue;
        if (tx.account) {
            if (tx.AmountType == AMOUNT_CREDIT)
                tx.account->balance += tx.GrossAmount;
            else if (tx.AmountType == AMOUNT_DEBIT)
                tx.account->balance -= tx.GrossAmount;
        }
        edit.Delete(node);
    }
    // The lines those transactions came from stay known, so that no statement brings them back.
    for (ImportedLine& line : data.importedLines)
        if (line.txDate <= cutoffDay) line.archived = true;

    RecordNode* payee = data.payees.Find("Opening Balance");
    RecordNode* category = data.categories.Find("Undefined");
    for (RecordNode* account = data.accounts.First(); account; account = account->next) {
        // A deleted account leaves the file at the next save; a balance for it would come back
        // as a transaction without an account.
        if (account->image.type() != REC_ACCOUNT) continue;
        const bool debit = account->balance < 0;
        edit.Add(TransactionImage(cutoffDay, account, payee, category,
                                  debit ? AMOUNT_DEBIT : AMOUNT_CREDIT,
                                  debit ? -account->balance : account->balance));
    }
    edit.Commit();
    ShowStatus(books.port, "Done, Remaining Transactions need to be SAVEd to database");
    return 0;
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
    if (!node || node->image.type() != REC_DELETED) return node;
    // The name's first entry is a deleted one: a rename may have given it to a live record.
    for (RecordNode* other = list.First(); other; other = RecordList::Next(other)) {
        if (other->image.type() == REC_DELETED) continue;
        if (SameName(FieldText(other->image.key(), kNameWidth), name)) return other;
    }
    return nullptr;
}

} // namespace Ledger
