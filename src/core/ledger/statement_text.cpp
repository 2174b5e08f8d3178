#include "core/ledger/statement_text.h"

#include "core/interchange/bank_layout.h"
#include "core/interchange/parse_amount.h"
#include "core/ledger/statement_import.h"
#include "core/runtime/calendar.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>

namespace Ledger {

namespace {

std::string Plural(int n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string DayText(kem_day_t day) {
    if (day == 0) return "";
    int32_t year = 0, month = 0, mday = 0;
    kem_split_day(day, &year, &month, &mday, nullptr);
    char text[16];
    std::snprintf(text, sizeof text, "%02d/%02d/%04d", static_cast<int>(mday),
                  static_cast<int>(month), static_cast<int>(year));
    return text;
}

// A column counted from 1, as the layout record can hold it.
constexpr int kLastColumn = 1000;
constexpr int kMostSkipLines = 1000;

std::optional<int> WholeNumber(std::string_view text) {
    int n = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return n;
}

// A column option's value, or nothing with why. Zero or less is no column: columns count from 1.
std::optional<int> ColumnOption(const char* option, const std::string& text, std::string& error) {
    const std::optional<int> n = WholeNumber(text);
    if (!n || *n < 1 || *n > kLastColumn) {
        error = std::string(option) + " " + text + ": a column number from 1 to " +
                std::to_string(kLastColumn) + " (the first column is 1)";
        return std::nullopt;
    }
    return n;
}

// Whether a text fits a field of the record whole (with its terminator), once narrowed.
bool Fits(std::string_view text, std::size_t width) {
    return TextForBooks(text).size() < width;
}

} // namespace

std::string TabCell(std::string_view text) {
    std::string cell;
    cell.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '\t':
            cell += "\\t";
            break;
        case '\n':
            cell += "\\n";
            break;
        case '\r':
            cell += "\\r";
            break;
        case '\\':
            cell += "\\\\";
            break;
        default:
            cell += c;
        }
    }
    return cell;
}

std::string SignedPounds(int64_t pence) {
    const uint64_t magnitude =
        pence < 0 ? uint64_t(0) - static_cast<uint64_t>(pence) : static_cast<uint64_t>(pence);
    char text[32];
    std::snprintf(text, sizeof text, "%s%llu.%02llu", pence < 0 ? "-" : "",
                  static_cast<unsigned long long>(magnitude / 100),
                  static_cast<unsigned long long>(magnitude % 100));
    return text;
}

std::string ProposalRows(const StatementProposal& proposal, const Statement& statement) {
    std::string rows;
    const std::size_t n = std::min(proposal.lines.size(), statement.lines.size());
    for (std::size_t i = 0; i < n; ++i) {
        const ProposedLine& p = proposal.lines[i];
        const StatementLine& line = statement.lines[i];
        const bool refused = p.state == LineState::Refused;
        rows += LineStateName(p.state);
        rows += '\t' + DayText(line.date);
        rows += '\t' + SignedPounds(line.amountPence);
        rows += '\t' + TabCell(line.description);
        rows += '\t' + TabCell(p.payee);
        rows += '\t' + TabCell(p.category);
        rows += '\t' + TabCell(p.vatRate);
        rows += '\t' + (refused ? std::string() : TwoDecimals(p.vatAmount));
        // A refused line says why; so does a duplicate of a line gone to an archive.
        if (refused || !p.reason.empty())
            rows += '\t' + TabCell(p.reason) + '\t' + std::to_string(line.fileLine);
        rows += '\n';
    }
    for (const RefusedStatementLine& r : statement.refused) {
        rows += LineStateName(LineState::Refused);
        rows += "\t\t\t\t\t\t\t\t" + TabCell(r.reason) + '\t' + std::to_string(r.fileLine) + '\n';
    }
    return rows;
}

std::string DryRunMessage(const ProposalCounts& counts, std::string_view account) {
    return "Dry run for " + std::string(account) + ": " + NewLinesText(counts.newLines) +
           OtherLinesText(counts.alreadyEntered, counts.duplicates, counts.refused,
                          counts.leftOut) +
           ". Nothing was stored.";
}

std::string StatementListRows(const StatementFile& file) {
    std::string rows;
    int number = 0;
    for (const Statement& s : file.statements) {
        rows += std::to_string(++number) + '\t' + TabCell(s.sortCode) + '\t' +
                TabCell(s.accountNumber) + '\t' + TabCell(StatementName(s)) + '\t' +
                Plural(static_cast<int>(s.lines.size()), "line", "lines") + '\n';
    }
    return rows;
}

std::string LayoutRows(const std::vector<SavedBankLayout>& own) {
    std::string rows;
    for (const SavedBankLayout& l : own)
        rows += TabCell(l.name) + "\town\n";
    for (const BankLayout& l : BuiltInLayouts())
        rows += TabCell(l.name) + "\tbuilt-in\n";
    return rows;
}

std::optional<SavedBankLayout> LayoutFromOptions(const LayoutOptions& o, std::string& error) {
    SavedBankLayout layout;
    if (TextForBooks(o.name).find_first_not_of(' ') == std::string::npos) {
        error = "a layout needs a name";
        return std::nullopt;
    }
    if (!Fits(o.name, sizeof BankLayoutRecord::Name)) {
        error = "the layout name " + o.name +
                " is too long: " + std::to_string(sizeof BankLayoutRecord::Name - 1) +
                " characters at most";
        return std::nullopt;
    }
    layout.name = TextForBooks(o.name);

    if (!o.date) {
        error = "a layout needs --date COL";
        return std::nullopt;
    }
    const std::optional<int> date = ColumnOption("--date", *o.date, error);
    if (!date) return std::nullopt;
    layout.dateColumn = *date;

    if (!o.dateOrder) {
        error = "a layout needs --date-order dmy, mdy or ymd";
        return std::nullopt;
    }
    if (*o.dateOrder == "dmy") {
        layout.dateOrder = SavedDateOrder::DMY;
    } else if (*o.dateOrder == "mdy") {
        layout.dateOrder = SavedDateOrder::MDY;
    } else if (*o.dateOrder == "ymd") {
        layout.dateOrder = SavedDateOrder::YMD;
    } else {
        error = "unknown date order " + *o.dateOrder + " (dmy, mdy or ymd)";
        return std::nullopt;
    }

    const bool split = o.debit || o.credit;
    if (o.amount && split) {
        error = "give --amount COL or --debit COL --credit COL, not both";
        return std::nullopt;
    }
    if (o.amount) {
        const std::optional<int> amount = ColumnOption("--amount", *o.amount, error);
        if (!amount) return std::nullopt;
        layout.amountColumn = *amount;
    } else if (o.debit && o.credit) {
        const std::optional<int> debit = ColumnOption("--debit", *o.debit, error);
        if (!debit) return std::nullopt;
        const std::optional<int> credit = ColumnOption("--credit", *o.credit, error);
        if (!credit) return std::nullopt;
        if (*debit == *credit) {
            error = "--debit and --credit name the same column";
            return std::nullopt;
        }
        layout.debitColumn = *debit;
        layout.creditColumn = *credit;
    } else {
        error = split ? "--debit and --credit go together"
                      : "a layout needs --amount COL, or --debit COL and --credit COL";
        return std::nullopt;
    }
    if (o.negate && !o.amount) {
        error = "--negate goes with --amount";
        return std::nullopt;
    }
    layout.negate = o.negate;

    if (!o.description) {
        error = "a layout needs --description COL[,COL...]";
        return std::nullopt;
    }
    std::string_view rest = *o.description;
    while (true) {
        const std::size_t comma = rest.find(',');
        const std::string one(rest.substr(0, comma));
        const std::optional<int> column = ColumnOption("--description", one, error);
        if (!column) return std::nullopt;
        layout.descriptionColumns.push_back(*column);
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    if (layout.descriptionColumns.size() > SavedBankLayout::kMaxDescriptionColumns) {
        error = "--description takes " + std::to_string(SavedBankLayout::kMaxDescriptionColumns) +
                " columns at most";
        return std::nullopt;
    }

    if (o.reference) {
        const std::optional<int> reference = ColumnOption("--reference", *o.reference, error);
        if (!reference) return std::nullopt;
        layout.referenceColumn = *reference;
    }
    if (o.skip) {
        const std::optional<int> skip = WholeNumber(*o.skip);
        if (!skip || *skip < 0 || *skip > kMostSkipLines) {
            error = "--skip " + *o.skip + ": a number of lines from 0 to " +
                    std::to_string(kMostSkipLines);
            return std::nullopt;
        }
        layout.skipLines = *skip;
    }
    if (o.separator) {
        const std::string& s = *o.separator;
        if (s == "," || s == ";" || s == "|") {
            layout.separator = s[0];
        } else if (s == "tab" || s == "\t") {
            layout.separator = '\t';
        } else {
            error = "--separator " + s + ": one of , ; tab |";
            return std::nullopt;
        }
    }
    layout.decimalComma = o.decimalComma;
    layout.header = !o.noHeader;
    return layout;
}

std::string RuleRows(const std::vector<ImportRule>& rules) {
    std::string rows;
    int number = 0;
    for (const ImportRule& r : rules) {
        rows += std::to_string(++number) + '\t' + TabCell(r.text) + '\t' + TabCell(r.payee) + '\t' +
                TabCell(r.category) + '\t' + TabCell(r.vatRate.value_or("")) + '\t' +
                TabCell(r.account) + '\t' + (r.learnt ? "learnt" : "user") + '\n';
    }
    return rows;
}

std::optional<std::vector<ImportRule>> WithUserRule(const std::vector<ImportRule>& rules,
                                                    const ImportRule& rule, std::string& error) {
    if (TextForBooks(rule.text).find_first_not_of(' ') == std::string::npos) {
        error = "a rule needs the text to look for";
        return std::nullopt;
    }
    struct Field {
        const char* what;
        const std::string& text;
        std::size_t width;
    };
    const std::string rate = rule.vatRate.value_or("");
    for (const Field& f :
         {Field{"text", rule.text, ImportRule::kTextWidth}, Field{"payee", rule.payee, kNameWidth},
          Field{"category", rule.category, kNameWidth},
          Field{"VAT rate", rate, ImportRule::kVatRateWidth},
          Field{"account", rule.account, kNameWidth}}) {
        if (!Fits(f.text, f.width)) {
            error = std::string("the rule's ") + f.what + " " + f.text +
                    " is too long: " + std::to_string(f.width - 1) + " characters at most";
            return std::nullopt;
        }
    }
    ImportRule added = KeptRule(rule);
    added.learnt = false;
    std::vector<ImportRule> out = rules;
    const auto firstLearnt =
        std::find_if(out.begin(), out.end(), [](const ImportRule& r) { return r.learnt; });
    out.insert(firstLearnt, std::move(added));
    return out;
}

} // namespace Ledger
