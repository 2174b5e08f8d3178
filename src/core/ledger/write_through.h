// How a change in memory reaches the database file: at once (write-through, when the setting
// AutoSaveManualEntries is on and the record has its place in the file) or with the next Save,
// marked by the unsaved-changes marker until then.
#pragma once

#include "core/database/books.h"
#include "core/model/record_list.h"
#include "core/model/records.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Ledger {

// A changed (or deleted) record: rewritten in its slot when write-through is on and it has a
// record number, otherwise the books are marked unsaved. A failed write leaves the change
// marked unsaved, so it is not lost at exit.
void WriteThrough(Books& books, const RecordImage& image);

// A record just added to its list: appended to the file when write-through is on (the entry
// takes the new record number), otherwise the books are marked unsaved. True when the record
// reached the file.
bool WriteNew(Books& books, RecordNode* node);

// Records the program makes or changes on its own (built-ins, default accounts, the built-in VAT
// rates) reach the file as a user's new record does: appended (or rewritten) at once when
// write-through is on, else marked unsaved. Each is announced.
void KeepMadeRecords(Books& books, const std::vector<RecordNode*>& made);

// The standard sequence for a new transaction: written through or marked unsaved, inserted by
// date, use counts of its account, payee and category raised, and announced. The image's record
// number is ignored. Returns the new entry.
RecordNode* AddTransaction(Books& books, const RecordImage& transaction);

// The Save command: rewrites the whole file, reports the result, and clears the unsaved marker
// when it worked. Returns the status.
int32_t SaveToDataBase(Books& books);

// The "Archive Old Data" command: archives every transaction dated on or before cutoff into the
// file at path and replaces them by opening balances. Returns the status.
int32_t ArchiveOldData(Books& books, const std::string& path, int32_t cutoffDay);

// The list that holds records of the given type (2, 3, 4, 7, 8 or 9), or null.
RecordList* ListFor(DataSet& data, int32_t type);

// Look-up by name (ignoring case) that treats a deleted entry as absent, also when a live record
// was renamed to the name a deleted one still holds.
RecordNode* FindLive(const RecordList& list, std::string_view name);

} // namespace Ledger
