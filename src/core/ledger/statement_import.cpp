#include "core/ledger/statement_import.h"

#include "core/interchange/csv_statement.h"
#include "core/interchange/ofx_statement.h"
#include "core/interchange/qif_statement.h"
#include "core/interchange/statement_fields.h"
#include "core/interchange/statement_source.h"
#include "core/ledger/book_edit.h"

#include <cctype>
#include <charconv>

namespace Ledger {

namespace {

std::string_view SkipBomAndBlanks(std::string_view text) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    return text;
}

bool StartsWithNoCase(std::string_view text, std::string_view start) {
    return text.size() >= start.size() && EqualsIgnoreCase(text.substr(0, start.size()), start);
}

QifDateOrder QifOrder(const std::optional<DateOrder>& order) {
    if (!order) return QifDateOrder::Auto;
    switch (*order) {
    case DateOrder::DayMonthYear:
        return QifDateOrder::DayFirst;
    case DateOrder::MonthDayYear:
        return QifDateOrder::MonthFirst;
    case DateOrder::YearMonthDay:
        return QifDateOrder::YearFirst;
    }
    return QifDateOrder::Auto;
}

LayoutColumn Column(int fromOne) {
    return fromOne >= 1 ? LayoutColumn::At(fromOne - 1) : LayoutColumn{};
}

std::string Plural(int n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// The account the user imported a statement into, kept as a learnt rule when the books did not
// tie the statement's account number to it, so that the next statement of it proposes it.
void TieAccount(const DataSet& data, RecordNode* account, const Statement& statement,
                std::vector<ImportRule>& rules) {
    const std::string number = AccountDigits(statement.accountNumber);
    if (number.empty() || ProposeAccount(data, statement, rules) == account) return;
    const std::string tied = AccountDigits(statement.sortCode) + number;
    std::erase_if(rules, [&](const ImportRule& r) {
        return r.kind == RULE_STATEMENT_ACCOUNT && AccountDigits(r.text) == tied;
    });
    ImportRule rule;
    rule.kind = RULE_STATEMENT_ACCOUNT;
    rule.text = statement.sortCode.empty() ? statement.accountNumber
                                           : statement.sortCode + " " + statement.accountNumber;
    rule.account = FieldText(account->image.account.Name);
    rule.learnt = true;
    rules.push_back(KeptRule(rule));
}

} // namespace

StatementFormat StatementFormatOf(std::string_view bytes) {
    if (LooksLikeOfx(bytes)) return StatementFormat::Ofx;
    const std::string_view text = SkipBomAndBlanks(bytes);
    if (StartsWithNoCase(text, "!Type:") || StartsWithNoCase(text, "!Account") ||
        StartsWithNoCase(text, "!Option:"))
        return StatementFormat::Qif;
    return StatementFormat::Csv;
}

BankLayout ReaderLayout(const SavedBankLayout& saved) {
    BankLayout layout;
    layout.name = saved.name;
    layout.separator = saved.separator;
    layout.quote = saved.quote;
    layout.decimalComma = saved.decimalComma;
    layout.header = saved.header;
    layout.skipLines = saved.skipLines;
    layout.date = Column(saved.dateColumn);
    switch (saved.dateOrder) {
    case SavedDateOrder::DMY:
        layout.dateOrder = DateOrder::DayMonthYear;
        break;
    case SavedDateOrder::MDY:
        layout.dateOrder = DateOrder::MonthDayYear;
        break;
    case SavedDateOrder::YMD:
        layout.dateOrder = DateOrder::YearMonthDay;
        break;
    }
    if (saved.amountColumn >= 1) {
        layout.amount = Column(saved.amountColumn);
    } else {
        layout.debit = Column(saved.debitColumn);
        layout.credit = Column(saved.creditColumn);
    }
    layout.negate = saved.negate;
    for (const int c : saved.descriptionColumns)
        if (c >= 1) layout.description.push_back(Column(c));
    layout.reference = Column(saved.referenceColumn);
    return layout;
}

const BankLayout* FindLayout(std::string_view name, const std::vector<SavedBankLayout>& saved,
                             BankLayout& holder) {
    for (const SavedBankLayout& s : saved) {
        if (EqualsIgnoreCase(s.name, name)) {
            holder = ReaderLayout(s);
            return &holder;
        }
    }
    return FindBuiltInLayout(name);
}

ReadStatementResult ReadStatement(const std::string& path,
                                  const std::vector<SavedBankLayout>& saved,
                                  const StatementReadOptions& options) {
    ReadStatementResult result;
    std::string bytes, error;
    if (!LoadStatementFile(path, bytes, error)) {
        result.file.error = error;
        return result;
    }
    const std::string name = StatementFileName(path);
    if (bytes.empty()) {
        result.file.error = name + " is empty.";
        return result;
    }
    result.format = StatementFormatOf(bytes);
    switch (result.format) {
    case StatementFormat::Ofx:
        result.file = ReadOfxStatement(bytes, name);
        return result;
    case StatementFormat::Qif:
        result.file = ReadQifStatement(bytes, name, QifOrder(options.dateOrder));
        return result;
    case StatementFormat::Csv:
        break;
    }
    BankLayout holder;
    std::optional<BankLayout> layout;
    if (!options.layout.empty()) {
        const BankLayout* found = FindLayout(options.layout, saved, holder);
        if (!found) {
            result.file.error = "No bank layout is called \"" + options.layout + "\".";
            return result;
        }
        layout = *found;
    } else if (options.dateOrder) {
        layout = RecogniseLayout(bytes);
    }
    if (layout) {
        if (options.dateOrder) layout->dateOrder = *options.dateOrder;
        result.file = ReadCsvStatementBytes(bytes, name, *layout);
    } else {
        result.file = ReadCsvStatementBytes(bytes, name);
        // The one sentence the reader gives for a text file of a layout it does not know.
        result.unrecognised = result.file.error.rfind("No bank's layout fits ", 0) == 0;
    }
    return result;
}

int PickStatement(const StatementFile& file, std::string_view pick) {
    const int n = static_cast<int>(file.statements.size());
    int number = 0;
    const auto [end, ec] = std::from_chars(pick.data(), pick.data() + pick.size(), number);
    if (ec == std::errc() && end == pick.data() + pick.size() && number >= 1 && number <= n)
        return number - 1;
    const std::string digits = AccountDigits(pick);
    int found = -1;
    for (int i = 0; i < n; ++i) {
        const Statement& s = file.statements[static_cast<std::size_t>(i)];
        const bool fits = (!StatementName(s).empty() && EqualsIgnoreCase(StatementName(s), pick)) ||
                          (!digits.empty() && !s.accountNumber.empty() &&
                           (digits == AccountDigits(s.accountNumber) ||
                            digits == AccountDigits(s.sortCode + s.accountNumber)));
        if (!fits) continue;
        if (found >= 0) return -1;
        found = i;
    }
    return found;
}

AppliedStatement ApplyStatement(Books& books, RecordNode* account, const Statement& statement,
                                const StatementProposal& proposal, std::string_view fileName,
                                const std::vector<ImportRule>& learnt) {
    AppliedStatement applied;
    applied.refused = static_cast<int>(statement.refused.size());
    DataSet& data = books.data;
    BookEdit edit(books, "Import " + std::string(fileName), EditWrite::AtSave);
    // The list is shown afresh once, not told of each line.
    edit.AnnounceAsMany(REC_TRANSACTION);
    std::vector<ImportedLine> identities;
    identities.reserve(proposal.lines.size());

    // A name a rule gave that the books do not hold yet is made once, with the first line.
    const auto named = [&](RecordList& list, const std::string& name) -> RecordNode* {
        if (name.empty()) return nullptr;
        RecordNode* node = list.Find(name);
        if (node && node->image.type() == list.Type()) return node;
        if (!node) {
            node = edit.FindOrCreate(list, name);
        } else {
            // A deleted entry of the name: the list keeps one entry per name, so it comes back
            // as a new one, as FindOrCreate makes it; linked while deleted it would be lost.
            RecordImage image{};
            image.prefix.type = list.Type();
            if (list.Type() == REC_PAYEE) image.payee.SpecialInternal = 1;
            SetField(reinterpret_cast<char*>(image.bytes + 8), kNameWidth, name);
            edit.Replace(node, image);
        }
        if (node) ++applied.namesMade;
        return node;
    };

    for (const ProposedLine& p : proposal.lines) {
        switch (p.state) {
        case LineState::New: {
            RecordImage image = p.image;
            TransactionRecord& t = image.transaction;
            if (t.account != account) continue; // a proposal for another account
            if (!t.payee) t.payee = named(data.payees, p.payee);
            if (!t.category) t.category = named(data.categories, p.category);
            RecordNode* node = edit.Add(image);
            if (!node) continue;
            applied.transactions.push_back(node);
            ++applied.added;
            if (p.identity) identities.push_back(*p.identity);
            break;
        }
        case LineState::AlreadyEntered:
            ++applied.matched;
            if (p.held) applied.transactions.push_back(p.held);
            if (p.identity) identities.push_back(*p.identity);
            break;
        case LineState::Duplicate:
            ++applied.duplicates;
            if (p.identity) identities.push_back(*p.identity);
            break;
        case LineState::Refused:
            ++applied.refused;
            break;
        case LineState::LeftOut:
            ++applied.leftOut;
            break;
        }
    }
    edit.AddImportedLines(std::move(identities));
    std::vector<ImportRule> rules = data.importRules;
    for (const ImportRule& rule : learnt)
        LearnRule(rules, rule);
    TieAccount(data, account, statement, rules);
    if (rules != data.importRules) edit.SetImportRules(std::move(rules));
    if (!edit.Changed()) return applied;
    if (!edit.Commit()) applied.status = edit.Status() != 0 ? edit.Status() : -1;
    return applied;
}

std::string NewLinesText(int newLines) {
    return Plural(newLines, "new line", "new lines");
}

std::string OtherLinesText(int alreadyEntered, int duplicates, int refused, int leftOut) {
    std::string rest;
    const auto part = [&](int n, const char* one, const char* many) {
        if (n == 0) return;
        rest += rest.empty() ? "; " : ", ";
        rest += Plural(n, one, many);
    };
    part(alreadyEntered, "already entered", "already entered");
    part(duplicates, "duplicate", "duplicates");
    part(refused, "refused", "refused");
    part(leftOut, "left out", "left out");
    return rest;
}

std::string AppliedStatementMessage(const AppliedStatement& applied, std::string_view account) {
    return "Imported " + NewLinesText(applied.added) + " into " + std::string(account) +
           OtherLinesText(applied.matched, applied.duplicates, applied.refused, applied.leftOut) +
           ".";
}

bool KeepLayout(Books& books, const SavedBankLayout& layout) {
    std::vector<SavedBankLayout> layouts = books.data.bankLayouts;
    KeepBankLayout(layouts, layout);
    if (layouts == books.data.bankLayouts) return false;
    BookEdit edit(books, "Bank Layout " + layout.name, EditWrite::AtSave);
    edit.SetBankLayouts(std::move(layouts));
    return edit.Commit();
}

bool RemoveLayout(Books& books, std::string_view name) {
    std::vector<SavedBankLayout> layouts = books.data.bankLayouts;
    const auto gone = std::erase_if(
        layouts, [&](const SavedBankLayout& l) { return EqualsIgnoreCase(l.name, name); });
    if (gone == 0) return false;
    BookEdit edit(books, "Remove Bank Layout " + std::string(name), EditWrite::AtSave);
    edit.SetBankLayouts(std::move(layouts));
    return edit.Commit();
}

bool SetImportRules(Books& books, std::vector<ImportRule> rules, std::string description) {
    for (ImportRule& rule : rules)
        rule = KeptRule(rule);
    if (rules == books.data.importRules) return false;
    BookEdit edit(books, std::move(description), EditWrite::AtSave);
    edit.SetImportRules(std::move(rules));
    return edit.Commit();
}

} // namespace Ledger
