// Which transactions came from a bank line, and from which: kept with the books as records of
// type 13 (REC_IMPORTED_LINE), one for each line imported or found already entered, after the
// transactions. The transaction itself stays as every other is stored; this record says that
// the transaction of that account, day, amount and side stands for the bank's line of that day,
// id and description, so that the same line in a later statement adds nothing and a transaction
// typed by hand is matched by one line only.
#pragma once

#include "core/model/records.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class RecordList;

struct ImportedLine {
    RecordNode* account = nullptr;
    int32_t txDate = 0;   // the transaction's day
    int32_t lineDate = 0; // the bank line's day (a line found already entered may differ)
    int32_t side = AMOUNT_DEBIT;
    int64_t pence = 0;       // the gross amount, never negative
    std::string description; // as StatementComment gives it
    std::string bankId;      // as StoredBankId gives it; empty when the bank gives none
    // Its transaction went to an archive: the line was imported, though the books hold it no
    // more, so the same line in a later statement is not added again.
    bool archived = false;

    static constexpr std::size_t kDescriptionWidth = sizeof TransactionRecord::Comment;
    static constexpr std::size_t kBankIdWidth = 80;
};

bool operator==(const ImportedLine& a, const ImportedLine& b);

// A bank line's description as a transaction's comment holds it: narrowed, without blanks at
// either end, cut to the field.
std::string StatementComment(std::string_view description);
// A bank id as the record holds it: narrowed and without blanks at either end; one too long for
// the field keeps its start and a hash of the whole, so that two ids stay apart.
std::string StoredBankId(std::string_view bankId);

struct ImportedLineRecord {
    int32_t recno;
    int32_t type;
    char Account[kNameWidth];
    uint8_t Side;
    uint8_t Archived;
    int32_t TxDate;
    int32_t LineDate;
    int64_t Pence;
    char Description[ImportedLine::kDescriptionWidth];
    char BankId[ImportedLine::kBankIdWidth];
};
static_assert(sizeof(ImportedLineRecord) == kRecordSize);
static_assert(offsetof(ImportedLineRecord, Account) == 8);
static_assert(offsetof(ImportedLineRecord, Side) == 30);
static_assert(offsetof(ImportedLineRecord, TxDate) == 32);
static_assert(offsetof(ImportedLineRecord, LineDate) == 36);
static_assert(offsetof(ImportedLineRecord, Pence) == 40);
static_assert(offsetof(ImportedLineRecord, Description) == 48);
static_assert(offsetof(ImportedLineRecord, BankId) == 80);

// The line as a record image numbered 0 (its account by name).
RecordImage ImportedLineImage(const ImportedLine& line);
// Adds the line of a record read from a file when its account is one of the books and its days
// and amount are ones the books can hold; false when it was dropped.
bool ReadImportedLineRecord(std::vector<ImportedLine>& lines, const RecordList& accounts,
                            const RecordImage& image);
// Whether the line is one a Save writes: its account is live.
bool ImportedLineKept(const ImportedLine& line);
