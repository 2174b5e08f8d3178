// A bank statement as every reader gives it (CSV through a bank layout, OFX/QFX, a QIF bank
// section), before anything decides what its lines become in the books.
#pragma once

#include "core/runtime/calendar.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct StatementLine {
    kem_day_t date = 0;
    // Signed, in pence: money in is positive, money out negative. Exact, so that matching and
    // duplicate checks never compare rounded doubles.
    int64_t amountPence = 0;
    std::string description;
    // The bank's own id of the line (OFX FITID, a CSV reference or transaction id column) when the
    // file has one; empty otherwise.
    std::string bankId;
    // Where the line stood in the file (1-based), for messages.
    int fileLine = 0;
};

// A line the reader could not take, with why, so that nothing is dropped in silence.
struct RefusedStatementLine {
    int fileLine = 0;
    std::string reason;
};

struct Statement {
    // Which account the file says it is of, as far as it says: sort code ("30-91-74") and
    // account number, or an OFX ACCTID; any may be empty.
    std::string sortCode;
    std::string accountNumber;
    std::string accountName;
    std::string currency; // "GBP" when the file says so; empty when it says nothing
    // The period the statement covers, when the file gives it (0 when not).
    kem_day_t periodStart = 0;
    kem_day_t periodEnd = 0;
    // The closing balance in pence and the day it is for, when the file gives one.
    std::optional<int64_t> closingBalancePence;
    kem_day_t closingBalanceDate = 0;
    // Oldest first, whatever order the file wrote them in; lines of one day keep the file's
    // order among themselves (reversed for a newest-first file).
    std::vector<StatementLine> lines;
    std::vector<RefusedStatementLine> refused;
    // The name of the layout or format that read the file ("Lloyds", "OFX", "QIF"), for messages.
    std::string format;
};

// The name a statement of several in a file goes by: its account's, else, for one that names
// no account at all (Wise writes one for each of its currencies), its currency.
inline const std::string& StatementName(const Statement& statement) {
    const bool named = !statement.sortCode.empty() || !statement.accountNumber.empty() ||
                       !statement.accountName.empty();
    return named ? statement.accountName : statement.currency;
}

// A file may hold the statements of several accounts (OFX, some business CSVs).
struct StatementFile {
    std::vector<Statement> statements;
    // Set when the file could not be read at all: a sentence saying why ("... is not a bank
    // statement", "... is empty"); statements is then empty.
    std::string error;
};
