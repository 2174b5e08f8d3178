/*
 * Holds one statement and the proposal made for it while the user works through the lines. The
 * rows are the statement's lines followed by those the reader refused. Choices, left-out marks and
 * rule marks are kept by line number apart from the proposal, so Propose can rebuild it from the
 * books at any time and put the choices back. Propose has to run before a line can be chosen on,
 * and LearntRules is read once the choices are made.
 */
#include "core/ledger/statement_preview.h"

#include "core/ledger/entry_row.h"
#include "core/ledger/form_dates.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace Ledger {

namespace {

// The sign is written apart from the figures because whole pounds of 0 would lose it: -5 pence
// gives "-0.05", and -1234 gives "-12.34".
std::string PenceText(int64_t pence) {
    char text[32];
    const int64_t whole = std::llabs(pence);
    std::snprintf(text, sizeof text, "%s%lld.%02lld", pence < 0 ? "-" : "",
                  static_cast<long long>(whole / 100), static_cast<long long>(whole % 100));
    return text;
}

std::string MoneyText(double amount) {
    char text[40];
    std::snprintf(text, sizeof text, "%.2f", amount);
    return text;
}

// A left-out line counts too, or it could not be brought back. Choose, ToggleLeftOut, KeepAsRule
// and LearntRules all go by this test.
bool TakesChoice(LineState state) {
    return state == LineState::New || state == LineState::LeftOut;
}

} // namespace

// The headings must stand in the order of the PREVIEW_ columns that Cell answers for.
const char* PreviewHeading(int column) {
    static const char* const kHeadings[kPreviewColumns] = {
        "State", "Date", "Description", "Amount", "Payee", "Category", "VAT Rate", "VAT"};
    return column >= 0 && column < kPreviewColumns ? kHeadings[column] : "";
}

// The marks are sized from statement_, not from the parameter, which has been moved from by then;
// this needs statement_ to be declared before them in the class.
StatementPreview::StatementPreview(Statement statement)
    : statement_(std::move(statement)), leftOut_(statement_.lines.size(), false),
      keptAsRule_(statement_.lines.size(), false) {}

// The account is remembered because ToggleLeftOut proposes again without being given one.
void StatementPreview::Propose(const DataSet& data, RecordNode* account) {
    account_ = account;
    proposal_ = ProposeStatement(data, account, statement_, data.importRules, leftOut_);
    // The choices made on lines that still take one are made again, in the order they were.
    for (const auto& [line, chosen] : chosen_) {
        // Relies on the proposal holding one line for each line of the statement, in the same
        // order.
        ProposedLine& proposed = proposal_.lines[line];
        // A line may have changed state since the choice, for instance to a duplicate. Its choices
        // are passed over but stay in chosen_, so they return if a later proposal makes it new
        // again.
        if (!TakesChoice(proposed.state)) continue;
        for (const auto& [column, name] : chosen.steps)
            ChooseForLine(data, proposed, column, name);
    }
}

std::size_t StatementPreview::RowCount() const {
    return statement_.lines.size() + statement_.refused.size();
}

// -1 for a refused row as well as for one past the end.
int StatementPreview::LineOfRow(std::size_t row) const {
    return row < statement_.lines.size() ? static_cast<int>(row) : -1;
}

std::string StatementPreview::Cell(std::size_t row, int column) const {
    if (row >= RowCount()) return {};
    // Refused rows follow the lines: with 10 lines, row 12 is refused[2]. Only the state column
    // has text for them.
    if (row >= statement_.lines.size()) {
        const RefusedStatementLine& refused = statement_.refused[row - statement_.lines.size()];
        if (column != PREVIEW_STATE) return {};
        return std::string(LineStateName(LineState::Refused)) + ": line " +
               std::to_string(refused.fileLine) + ": " + refused.reason;
    }
    const StatementLine& line = statement_.lines[row];
    // Null when the proposal has no such line; the date, description and amount still show, as
    // they come from the statement itself.
    const ProposedLine* proposed = row < proposal_.lines.size() ? &proposal_.lines[row] : nullptr;
    switch (column) {
    case PREVIEW_STATE: {
        if (!proposed) return {};
        std::string state = LineStateName(proposed->state);
        // A refused line says why; so does a duplicate of a line gone to an archive.
        if (!proposed->reason.empty()) state += ": " + proposed->reason;
        // Shown only while the line takes a choice, the same condition LearntRules applies, so the
        // mark agrees with what will be learnt.
        if (keptAsRule_[row] && TakesChoice(proposed->state)) state += " (rule kept)";
        return state;
    }
    case PREVIEW_DATE:
        return Forms::FormDateText(line.date);
    case PREVIEW_DESCRIPTION:
        return line.description;
    case PREVIEW_AMOUNT:
        return PenceText(line.amountPence);
    case PREVIEW_PAYEE:
        return proposed ? proposed->payee : std::string();
    case PREVIEW_CATEGORY:
        return proposed ? proposed->category : std::string();
    case PREVIEW_VAT_RATE:
        return proposed ? proposed->vatRate : std::string();
    case PREVIEW_VAT:
        // Blank rather than "0.00", so that no figure is shown where none has been settled.
        if (!proposed || proposed->state == LineState::Refused || proposed->vatToType) return {};
        return MoneyText(proposed->vatAmount);
    default:
        return {};
    }
}

// False for the refused rows too, since the proposal's lines end before them.
bool StatementPreview::Choosable(std::size_t row) const {
    return row < proposal_.lines.size() && TakesChoice(proposal_.lines[row].state);
}

// The column is one of the entry row's (Entry::COL_), not a PREVIEW_ column, so a caller must
// translate the column clicked.
bool StatementPreview::Choose(const DataSet& data, std::size_t row, int column,
                              std::string_view name) {
    if (!Choosable(row)) return false;
    if (column != Entry::COL_PAYEE && column != Entry::COL_CATEGORY &&
        column != Entry::COL_VAT_RATE)
        return false;
    ChooseForLine(data, proposal_.lines[row], column, name);
    // Each step is added, even a second one for the same column, so that Propose repeats them in
    // order and the last still wins.
    chosen_[row].steps.emplace_back(column, std::string(name));
    return true;
}

// The whole proposal is made again rather than one state changed, with leftOut_ as input; Propose
// then restores the choices on the other lines.
bool StatementPreview::ToggleLeftOut(const DataSet& data, std::size_t row) {
    if (!Choosable(row)) return false;
    leftOut_[row] = !leftOut_[row];
    Propose(data, account_);
    return true;
}

bool StatementPreview::LeftOut(std::size_t row) const {
    return row < leftOut_.size() && leftOut_[row];
}

// Sets only a mark. The rule is built later in LearntRules, so choices made on the line after this
// still go into it.
bool StatementPreview::KeepAsRule(std::size_t row) {
    if (!Choosable(row)) return false;
    keptAsRule_[row] = true;
    return true;
}

bool StatementPreview::KeptAsRule(std::size_t row) const {
    return row < keptAsRule_.size() && keptAsRule_[row];
}

std::vector<ImportRule> StatementPreview::LearntRules() const {
    std::vector<ImportRule> rules;
    for (std::size_t i = 0; i < keptAsRule_.size() && i < proposal_.lines.size(); ++i) {
        // A marked line that has since become a duplicate or a match teaches nothing.
        if (!keptAsRule_[i] || !TakesChoice(proposal_.lines[i].state)) continue;
        rules.push_back(RuleFromLine(proposal_.lines[i], statement_.lines[i].description));
    }
    return rules;
}

std::string CountsText(const ProposalCounts& counts) {
    return std::to_string(counts.newLines) + " new, " + std::to_string(counts.duplicates) +
           (counts.duplicates == 1 ? " duplicate, " : " duplicates, ") +
           std::to_string(counts.alreadyEntered) + " already entered, " +
           std::to_string(counts.refused) + " refused, " + std::to_string(counts.leftOut) +
           " left out";
}

// Takes the first known of the closing balance's date, the period's end and the latest line's
// date. A day of 0 counts as not given, and is also the result when there are no lines. The lines
// need not be in date order.
kem_day_t StatementEndDay(const Statement& statement) {
    if (statement.closingBalanceDate) return statement.closingBalanceDate;
    if (statement.periodEnd) return statement.periodEnd;
    kem_day_t last = 0;
    for (const StatementLine& line : statement.lines)
        if (line.date > last) last = line.date;
    return last;
}

std::string StatementChoiceText(const Statement& statement, int index) {
    std::string text = std::to_string(index + 1);
    // The first part present follows a colon and the rest a space: index 1 with only an account
    // number 123 and the name Savings gives "2: 123 Savings". Taking the address of
    // StatementName's result requires it to return a reference.
    for (const std::string* part :
         {&statement.sortCode, &statement.accountNumber, &StatementName(statement)})
        if (!part->empty()) text += (text.find(':') == std::string::npos ? ": " : " ") + *part;
    return text;
}

std::string BalanceText(int64_t pence) {
    return PenceText(pence);
}

} // namespace Ledger
