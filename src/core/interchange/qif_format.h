// QIF: export of the whole data set as QIF-style text records (with record types of our own for
// VAT rates and regular transactions), and import of such files, including transaction files
// from other programs with split lines.
#pragma once

#include "core/database/books.h"
#include "core/interchange/line_reader.h"
#include "core/model/data_set.h"

#include <cstdint>
#include <string>

namespace App {
// Writes the QIF file (the previous one is kept as "_bak"). Returns 0, or the error that kept
// the file from being written completely; the status line says what went wrong.
[[nodiscard]] int32_t DoExPortQIF(Books& books, const std::string& path);
} // namespace App

// How the dates of a QIF file are written: month first ("03/05'24" is 5 March) or, as UK banks
// write them, day first.
enum class QifDateOrder { MonthFirst, DayFirst };

struct QifImportOptions {
    // Where the transactions go that come before any "!Account" header, as in a bank's own
    // statement of one account; empty for none.
    std::string account;
    QifDateOrder dateOrder = QifDateOrder::MonthFirst;
};

// What an import did with the transaction records it read.
struct QifImportCounts {
    int imported = 0;
    int withoutAccount = 0; // before any "!Account" header, and no account given
    int unknownAccount = 0; // under an "!Account" header naming no account of the books
    int Dropped() const { return withoutAccount + unknownAccount; }
};

// Adds what a QIF file holds to the lists in memory; nothing reaches the database file before
// the next Save. Returns 0, or the error that stopped the reading (shown in the status line);
// what was read before the error stays. Dropped transactions are counted in the status line.
// An account that is not in the books reads nothing and gives KEM_S_INVALID_CALL.
[[nodiscard]] int32_t ImportQif(Books& books, const std::string& path,
                                const QifImportOptions& options = {},
                                QifImportCounts* counts = nullptr);

// Adds the records of an opened QIF file to the lists.
[[nodiscard]] QifImportCounts ReadQif(DataSet& data, LineReader& reader,
                                      const QifImportOptions& options);
void ReadQif(DataSet& data, LineReader& reader);
