// What the statement import window shows and keeps between its inputs, without a window: the
// proposal for the chosen statement in the chosen account, the user's choices made on its lines
// (kept across a new proposal when a line is left out or the account changes), the lines left
// out, the choices kept as rules, and the texts of the counts and of every row (the statement's
// lines, then the lines the reader refused).
#pragma once

#include "core/interchange/statement.h"
#include "core/ledger/statement_proposal.h"
#include "core/model/data_set.h"
#include "core/model/import_rule.h"

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace Ledger {

// The columns of the preview's rows.
enum PreviewColumn : int {
    PREVIEW_STATE = 0,
    PREVIEW_DATE,
    PREVIEW_DESCRIPTION,
    PREVIEW_AMOUNT,
    PREVIEW_PAYEE,
    PREVIEW_CATEGORY,
    PREVIEW_VAT_RATE,
    PREVIEW_VAT,
    kPreviewColumns
};

// "State", "Date", "Description", "Amount", "Payee", "Category", "VAT Rate", "VAT".
const char* PreviewHeading(int column);

class StatementPreview {
public:
    StatementPreview() = default;
    explicit StatementPreview(Statement statement);

    // A new proposal for the account (the left out lines and the choices kept): after the
    // account changed, a line was left out or taken back, or the books changed.
    void Propose(const DataSet& data, RecordNode* account);

    const Statement& TheStatement() const { return statement_; }
    const StatementProposal& Proposal() const { return proposal_; }
    RecordNode* Account() const { return account_; }

    // Rows: one for each statement line, then one for each line the reader refused.
    std::size_t RowCount() const;
    // The statement line a row shows; -1 for a line the reader refused.
    int LineOfRow(std::size_t row) const;
    std::string Cell(std::size_t row, int column) const;

    // Whether the row's payee, category and rate can be chosen (a new or left out line).
    bool Choosable(std::size_t row) const;
    // A name chosen for the row's line (Entry::COL_PAYEE, COL_CATEGORY or COL_VAT_RATE), with
    // what the entry row fills in after it; kept for the next proposal. False when the row
    // takes no choice.
    bool Choose(const DataSet& data, std::size_t row, int column, std::string_view name);

    // Leaves the row's line out, or takes it back in; then proposes again. False when the
    // row's line can be neither (refused, a duplicate, already entered, a reader's refusal).
    bool ToggleLeftOut(const DataSet& data, std::size_t row);
    bool LeftOut(std::size_t row) const;

    // Keeps the choice of the row's line as a learnt rule, learnt at Apply; a later choice on
    // the line keeps the rule up to date. False when the row takes no choice.
    bool KeepAsRule(std::size_t row);
    bool KeptAsRule(std::size_t row) const;
    // The rules kept from the rows, as they stand now, in row order.
    std::vector<ImportRule> LearntRules() const;

    ProposalCounts Counts() const { return CountProposal(proposal_, statement_); }

private:
    struct Chosen {
        std::vector<std::pair<int, std::string>> steps; // column and name, in the order made
    };

    Statement statement_;
    StatementProposal proposal_;
    RecordNode* account_ = nullptr;
    std::vector<bool> leftOut_;
    std::map<std::size_t, Chosen> chosen_; // by statement line
    std::vector<bool> keptAsRule_;         // by statement line
};

// "12 new, 3 duplicates, 1 already entered, 2 refused, 0 left out".
std::string CountsText(const ProposalCounts& counts);

// The day a reconciliation of the statement ends on: its closing balance's day, else the end
// of its period, else its last line's day; 0 for a statement with no line.
kem_day_t StatementEndDay(const Statement& statement);

// A statement's entry in the choice of a file's statements: "2: 30-91-74 12345678 Savings"
// (what the file says of its account), or "2" alone.
std::string StatementChoiceText(const Statement& statement, int index);

// The closing balance as the reconciliation set-up's field shows an amount ("1234.50").
std::string BalanceText(int64_t pence);

} // namespace Ledger
