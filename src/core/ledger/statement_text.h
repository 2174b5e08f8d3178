// What the command-line tool says of bank statements, made without it: the proposal as
// tab-separated rows, the statements of a file of several, the layouts and rules as lists, and
// the options of a layout read into the layout the books keep, with the sentence for each
// mistake.
#pragma once

#include "core/interchange/statement.h"
#include "core/ledger/statement_proposal.h"
#include "core/model/bank_layout.h"
#include "core/model/import_rule.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Ledger {

// A text as one cell of a tab-separated row: a tab, line end or backslash inside it is written
// as \t, \n, \r or \\, so that every line stays one row of its columns.
std::string TabCell(std::string_view text);

// "-12.50", "100.00".
std::string SignedPounds(int64_t pence);

// One row for each line of the statement, in its order: state, date (dd/mm/yyyy), signed
// amount, description, payee, category, VAT rate, VAT; a refused line adds its reason and its
// line in the file. Then the lines the reader refused: state, their reason and their line.
std::string ProposalRows(const StatementProposal& proposal, const Statement& statement);

// "Dry run for Current: 5 new lines; 3 already entered, 2 duplicates, 1 refused. Nothing was
// stored."
std::string DryRunMessage(const ProposalCounts& counts, std::string_view account);

// The statements of a file, numbered from 1: number, sort code, account number, account name,
// number of lines.
std::string StatementListRows(const StatementFile& file);

// The books' own layouts, then the built-in ones: name, kind ("own" or "built-in").
std::string LayoutRows(const std::vector<SavedBankLayout>& own);

// The options of "layouts add" as given (nothing for one not given).
struct LayoutOptions {
    std::string name;
    std::optional<std::string> date, dateOrder, amount, debit, credit, description, reference, skip,
        separator;
    bool decimalComma = false;
    bool negate = false;
    bool noHeader = false;
};

// The layout the options define, or nothing with the sentence in error.
std::optional<SavedBankLayout> LayoutFromOptions(const LayoutOptions& options, std::string& error);

// The rules numbered from 1 in the order they are tried: number, text, payee, category, VAT rate,
// account, "learnt" or "user".
std::string RuleRows(const std::vector<ImportRule>& rules);

// The rules with a rule of the user's added after the user's and before the learnt ones; nothing
// with the sentence in error when a text is empty or too long for the record.
std::optional<std::vector<ImportRule>> WithUserRule(const std::vector<ImportRule>& rules,
                                                    const ImportRule& rule, std::string& error);

} // namespace Ledger
