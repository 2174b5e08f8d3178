// A bank statement brought into one account of the books: the file read by the reader its
// content calls for, the proposal made (statement_proposal.h), and the proposal applied as one
// edit of the books, "Import <file name>", one undo step, with the names it makes, the imported
// line records and the rules learnt from the preview. The window's import and the command-line
// tool both go through here.
#pragma once

#include "core/database/books.h"
#include "core/interchange/bank_layout.h"
#include "core/interchange/statement.h"
#include "core/interchange/statement_fields.h"
#include "core/ledger/statement_proposal.h"
#include "core/model/bank_layout.h"
#include "core/model/import_rule.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Ledger {

enum class StatementFormat { Csv, Ofx, Qif };

// What the bytes are, by their content (an OFX header or element, a QIF "!Type:" or "!Account"
// line), whatever the file is called; everything else is taken for CSV.
StatementFormat StatementFormatOf(std::string_view bytes);

struct StatementReadOptions {
    // A CSV layout by name: the books' own first, then the built-in ones (case ignored). Empty:
    // the layout the file's header names.
    std::string layout;
    // The order of day, month and year in the dates, over the layout's (CSV) or the file's (QIF).
    std::optional<DateOrder> dateOrder;
};

// The user's layout as the CSV reader takes it (columns counted from 1 become places from 0).
BankLayout ReaderLayout(const SavedBankLayout& saved);

// The layout of that name: the books' own (saved), then the built-in ones; null when none.
// Holds the result in `holder` when it is one of the books'.
const BankLayout* FindLayout(std::string_view name, const std::vector<SavedBankLayout>& saved,
                             BankLayout& holder);

// Reads the statement file at path with the reader its content calls for. A CSV file no
// layout recognises (and none given) comes back with `unrecognised` set and the sentence in
// error, so that the window can open its layout form.
struct ReadStatementResult {
    StatementFile file;
    StatementFormat format = StatementFormat::Csv;
    bool unrecognised = false; // a CSV file for which a layout must be named
};
ReadStatementResult ReadStatement(const std::string& path,
                                  const std::vector<SavedBankLayout>& saved,
                                  const StatementReadOptions& options = {});

// The statement of a file of several that `pick` names: its number counted from 1, or its
// account number, sort code and number, or account name (case ignored). -1 when nothing or
// more than one fits.
int PickStatement(const StatementFile& file, std::string_view pick);

// What applying a proposal did.
struct AppliedStatement {
    int added = 0;   // new transactions stored
    int matched = 0; // lines found already entered, now marked as imported
    int duplicates = 0;
    int refused = 0; // the reader's refused lines included
    int leftOut = 0;
    int namesMade = 0; // payees and categories the rules named that the books did not hold
    // The transactions the statement's lines stand for (the new ones and those found already
    // entered), in the statement's order: what a reconciliation of the statement ticks.
    std::vector<RecordNode*> transactions;
    int32_t status = 0; // 0, or the status of a write that failed
};

// Stores the proposal's new lines in the account and keeps the identity of every new and
// matched line, in one edit named "Import <fileName>" that waits for the next Save (one undo
// step: undone, the transactions, the names made, the imported line records and the rules go
// together). `learnt` are rules kept from the preview's choices, learnt into the books' rules
// (LearnRule); a statement that names its account number, which the books did not tie to
// the account, leaves a learnt account rule that does. Nothing is stored for a proposal that
// adds, matches and learns nothing.
AppliedStatement ApplyStatement(Books& books, RecordNode* account, const Statement& statement,
                                const StatementProposal& proposal, std::string_view fileName,
                                const std::vector<ImportRule>& learnt = {});

// "Imported 12 new lines into Current Account; 3 already entered, 5 duplicates, 1 refused."
std::string AppliedStatementMessage(const AppliedStatement& applied, std::string_view account);
// The pieces of such sentences: "12 new lines", and the other counts after them, those of 0
// left out ("; 3 already entered, 5 duplicates, 1 refused", or nothing).
std::string NewLinesText(int newLines);
std::string OtherLinesText(int alreadyEntered, int duplicates, int refused, int leftOut);

// The books' own layouts and rules changed as one edit each (undone as one step), waiting for
// the next Save: a layout kept by name (replacing one of its name), a layout removed, the rules
// replaced as a whole. False when nothing changed.
bool KeepLayout(Books& books, const SavedBankLayout& layout);
bool RemoveLayout(Books& books, std::string_view name);
bool SetImportRules(Books& books, std::vector<ImportRule> rules, std::string description);

} // namespace Ledger
