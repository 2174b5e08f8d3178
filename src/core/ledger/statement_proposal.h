// What each line of a bank statement becomes in one account of the books, before anything is
// stored: a new transaction (with its payee, category and VAT from the rules and the defaults
// the entry row fills in), a duplicate of a transaction the account holds, a line already
// entered by hand, or a line the books cannot take. Pure: nothing in the books changes, so the
// preview and the tool's dry run show exactly what applying would do.
//
// How a line is known again: every line imported or found already entered leaves an
// ImportedLine record (account, the transaction's day, the line's day, amount, side, the bank's
// id and description). A line is a duplicate when the account holds a transaction of its day,
// amount and side that stands for a line of the same bank id or description: one an imported
// line record claims, or one typed by hand whose comment is the description. Each transaction
// stands for one line, so the n-th of n equal lines in a file is a duplicate only when the
// account holds n such transactions.
//
// The indexes, built in one walk of the transactions from those of the account within the
// statement's days (five either side) whose amount and side some line has: the transactions by
// (day, pence, side) and by (day, pence, side, comment), for the imported line records to claim
// theirs; the lines they stand for by (line day, pence, side, bank id) and by (line day, pence,
// side, description); the transactions typed by hand by (day, pence, side), looked up for the
// line's day and the five days either side, nearest first. Each look-up takes the first
// transaction of its chain not yet taken, and one found taken leaves the chain, so the whole is
// linear in lines, transactions and imported lines.
#pragma once

#include "core/interchange/statement.h"
#include "core/model/data_set.h"
#include "core/model/import_rule.h"
#include "core/model/imported_line.h"
#include "core/model/records.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Ledger {

enum class LineState { New, Duplicate, AlreadyEntered, Refused, LeftOut };

// "new", "duplicate", "already entered", "refused", "left out".
const char* LineStateName(LineState state);

// The days either side of a bank line within which a transaction typed by hand is matched.
constexpr int kMatchDays = 5;

struct ProposedLine {
    LineState state = LineState::New;
    std::string reason; // why the line is refused, or an archived line's duplicate is
    // A duplicate: the transaction it equals (null when that went to an archive); already
    // entered: the one typed by hand.
    RecordNode* held = nullptr;
    // What a new (or left out) line would be given, or what the held transaction has: the names
    // as the entry row shows them ("" is the unnamed VAT rate).
    std::string payee;
    std::string category;
    std::string vatRate;
    double vatAmount = 0;
    bool vatToType = false; // a rate whose VAT is typed: none is worked out
    int rule = -1;          // the index of the rule the names came from; -1: none
    // A new or left out line: the transaction it becomes (type 7, the account, the side from
    // the sign, the gross amount, the description as comment). A payee or category the books do
    // not hold yet (a rule may name one) is named above and not linked.
    RecordImage image{};
    // The record that marks the line as imported, for the apply to keep: for a new line, for a
    // line already entered, and for a duplicate of a transaction no record claims yet.
    std::optional<ImportedLine> identity;
};

struct StatementProposal {
    std::vector<ProposedLine> lines; // one for each line of the statement, in its order
};

struct ProposalCounts {
    int newLines = 0;
    int duplicates = 0;
    int alreadyEntered = 0;
    int refused = 0; // the reader's refused lines included
    int leftOut = 0;
};

// The proposal for the statement's lines in the account. Rules are tried in order, the user's
// before the learnt ones; the first whose text the description holds (case ignored) gives its
// names. leftOut[i] marks line i as left out by the user: it is still found a duplicate, but
// matches nothing and is not added.
StatementProposal ProposeStatement(const DataSet& data, RecordNode* account,
                                   const Statement& statement, const std::vector<ImportRule>& rules,
                                   const std::vector<bool>& leftOut = {});

ProposalCounts CountProposal(const StatementProposal& proposal, const Statement& statement);

// A name chosen for a new or left out line in the preview, with what the entry row fills in
// after it (column Entry::COL_PAYEE, COL_CATEGORY or COL_VAT_RATE): a payee brings its default
// category and that category its default rate; the VAT and the image follow.
void ChooseForLine(const DataSet& data, ProposedLine& line, int column, std::string_view name);

// The rule that keeps the choice made for a line: learnt, looking for LearntRuleText of the
// description.
ImportRule RuleFromLine(const ProposedLine& line, std::string_view description);

// The account a statement is of, as far as the books tie it: an account rule whose sort code
// and number are the statement's, else the one live account whose comment holds the statement's
// account number (and sort code, when it gives one). Null when nothing, or more than one
// account, ties it.
RecordNode* ProposeAccount(const DataSet& data, const Statement& statement,
                           const std::vector<ImportRule>& rules);

// The digits of a text, as account numbers and sort codes are compared ("30-91-74" is "309174").
std::string AccountDigits(std::string_view text);

} // namespace Ledger
