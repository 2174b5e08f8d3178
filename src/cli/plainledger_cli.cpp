// plainledger-cli: the books without a window, for scripts, accountants and benchmarks.
// It opens the books like the program does (folders, open or create, load, built-ins), runs one
// command, saves only when the command changed data, and ends like the program (header, dated
// backup when set).
#include "cli_port.h"

#include "core/database/books.h"
#include "core/interchange/fix_format.h"
#include "core/interchange/qif_format.h"
#include "core/ledger/ledger.h"
#include "core/reports/report.h"
#include "core/runtime/calendar.h"
#include "core/runtime/platform/os_file.h"
#include "core/runtime/record_file.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kOk = 0;
constexpr int kFailed = 1;
constexpr int kUsage = 2;

const char* const kMainHelp =
    "Usage: plainledger-cli [--home DIR] [--yes] COMMAND [ARGS]\n"
    "\n"
    "Works on the books in a program folder (the folder holding Database, Backup and Reports;\n"
    "the folder of this program unless --home DIR is given).\n"
    "\n"
    "Commands:\n"
    "  init                          create or open the books and store the built-in records\n"
    "  import-qif FILE               add the records of a QIF file and save\n"
    "  export-qif FILE               write the books as QIF\n"
    "  backup-fix FILE               write a FIX backup\n"
    "  restore-fix FILE              restore a FIX backup and save\n"
    "  post-due                      post the regular transactions that have fallen due\n"
    "  archive FILE --cutoff DATE    move transactions up to DATE into an archive file\n"
    "  report KIND --from DATE --to DATE [--format text|tab|xlsx] [--out FILE]\n"
    "                                KIND: cashflow, transactions, vat-summary, vat-detail\n"
    "  vat-numbers --from DATE --to DATE\n"
    "                                the ten lines of the VAT return, one \"N<TAB>value\" each\n"
    "  list KIND [--account NAME]    KIND: accounts, categories, payees, vatrates, regular,\n"
    "                                transactions\n"
    "\n"
    "Dates are written YYYY-MM-DD. --yes answers Yes to the question of upgrading an older\n"
    "database file. COMMAND --help describes one command.\n"
    "Exit status: 0 success, 1 the operation failed (the message is on standard error),\n"
    "2 bad usage.\n";

const std::map<std::string, std::string> kCommandHelp = {
    {"init", "Usage: plainledger-cli [--home DIR] init\n"
             "Creates the program folder's Database, Backup and Reports folders and the database\n"
             "file when missing, and stores the built-in names, categories and accounts.\n"},
    {"import-qif", "Usage: plainledger-cli [--home DIR] import-qif FILE\n"
                   "Adds the categories, accounts, names, VAT rates, regular transactions and\n"
                   "transactions of a QIF file to the books and saves them. Transactions are\n"
                   "always added; named records already present keep their fields.\n"},
    {"export-qif", "Usage: plainledger-cli [--home DIR] export-qif FILE\n"
                   "Writes the books as a QIF file; an existing FILE is kept as FILE_bak.\n"},
    {"backup-fix", "Usage: plainledger-cli [--home DIR] backup-fix FILE\n"
                   "Writes a FIX backup of the books; an existing FILE is kept as FILE_bak.\n"},
    {"restore-fix",
     "Usage: plainledger-cli [--home DIR] restore-fix FILE\n"
     "Backs the database file up into the Backup folder, replaces it by an empty one, adds the\n"
     "records of the FIX backup to those already held and saves them all.\n"},
    {"post-due", "Usage: plainledger-cli [--home DIR] post-due\n"
                 "Posts every regular transaction that has fallen due, one posting per missed\n"
                 "month, and saves.\n"},
    {"archive", "Usage: plainledger-cli [--home DIR] archive FILE --cutoff YYYY-MM-DD\n"
                "Writes the master data and every transaction dated on or before the cut-off\n"
                "into the database file FILE, replaces those transactions by one opening\n"
                "balance per account, and saves.\n"},
    {"report",
     "Usage: plainledger-cli [--home DIR] report KIND --from YYYY-MM-DD --to YYYY-MM-DD\n"
     "                       [--format text|tab|xlsx] [--out FILE]\n"
     "KIND: cashflow, transactions, vat-summary, vat-detail.\n"
     "text (the default) prints the report's lines with tabs to standard output, or to FILE.\n"
     "tab writes the tab-delimited file (transactions, vat-summary) into the Reports folder,\n"
     "or to FILE. xlsx writes the workbook (transactions, vat-detail) into the Reports folder,\n"
     "or to FILE. The period becomes the report period kept in the books' settings.\n"},
    {"vat-numbers", "Usage: plainledger-cli [--home DIR] vat-numbers --from YYYY-MM-DD --to "
                    "YYYY-MM-DD\n"
                    "Prints the lines 1 to 10 of the VAT return for the period, one\n"
                    "\"N<TAB>value\" line each, amounts with two decimals.\n"},
    {"list", "Usage: plainledger-cli [--home DIR] list KIND [--account NAME]\n"
             "KIND: accounts, categories, payees, vatrates, regular, transactions.\n"
             "Prints one tab-separated line per record; --account limits transactions to one\n"
             "account.\n"},
};

struct Invocation {
    std::string home;
    bool yes = false;
    std::string command;
    std::vector<std::string> positional;
    std::map<std::string, std::string> options; // "--from" -> value
    bool help = false;
};

int Usage(const std::string& message) {
    std::cerr << "plainledger-cli: " << message << "\n"
              << "Try 'plainledger-cli --help'.\n";
    return kUsage;
}

// Options that take a value, by command.
const std::map<std::string, std::vector<std::string>> kCommandOptions = {
    {"init", {}},
    {"import-qif", {}},
    {"export-qif", {}},
    {"backup-fix", {}},
    {"restore-fix", {}},
    {"post-due", {}},
    {"archive", {"--cutoff"}},
    {"report", {"--from", "--to", "--format", "--out"}},
    {"vat-numbers", {"--from", "--to"}},
    {"list", {"--account"}},
};

const std::map<std::string, size_t> kPositionalCount = {
    {"init", 0},     {"import-qif", 1}, {"export-qif", 1}, {"backup-fix", 1},  {"restore-fix", 1},
    {"post-due", 0}, {"archive", 1},    {"report", 1},     {"vat-numbers", 0}, {"list", 1},
};

// --home, --yes and --help may stand anywhere; the command's own options after the command.
std::optional<std::string> ParseArguments(int argc, char** argv, Invocation& inv) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        std::string name = a, value;
        bool inlineValue = false;
        if (a.size() > 2 && a.rfind("--", 0) == 0) {
            if (auto eq = a.find('='); eq != std::string::npos) {
                name = a.substr(0, eq);
                value = a.substr(eq + 1);
                inlineValue = true;
            }
        }
        if (name == "--help" || name == "-h") {
            inv.help = true;
        } else if (name == "--yes") {
            inv.yes = true;
        } else if (name == "--home" || (!name.empty() && name[0] == '-' && name.size() > 1)) {
            if (name != "--home") {
                if (inv.command.empty()) return "unknown option " + name;
                const auto& names = kCommandOptions.at(inv.command);
                if (std::find(names.begin(), names.end(), name) == names.end())
                    return "unknown option " + name + " for " + inv.command;
            }
            if (!inlineValue) {
                if (++i >= argc) return name + " needs a value";
                value = argv[i];
            }
            if (name == "--home")
                inv.home = value;
            else
                inv.options[name] = value;
        } else if (inv.command.empty()) {
            inv.command = a;
            if (!kCommandOptions.count(inv.command)) return "unknown command " + inv.command;
        } else {
            inv.positional.push_back(a);
        }
    }
    if (inv.help || inv.command.empty()) return std::nullopt;
    size_t want = kPositionalCount.at(inv.command);
    if (inv.positional.size() != want) {
        return inv.command + " takes " +
               (want == 0 ? std::string("no arguments") : std::to_string(want) + " argument") +
               ", got " + std::to_string(inv.positional.size());
    }
    return std::nullopt;
}

// A strict YYYY-MM-DD; nothing is guessed.
std::optional<kem_day_t> ParseIsoDate(const std::string& text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    for (size_t k : {0, 1, 2, 3, 5, 6, 8, 9})
        if (text[k] < '0' || text[k] > '9') return std::nullopt;
    int year = std::stoi(text.substr(0, 4));
    int month = std::stoi(text.substr(5, 2));
    int day = std::stoi(text.substr(8, 2));
    if (year < 1970 || month < 1 || month > 12 || day < 1 || day > kem_days_in_month(year, month))
        return std::nullopt;
    kem_day_t d = kem_make_day(year, month, day);
    if (d <= 0) return std::nullopt;
    return d;
}

std::optional<kem_day_t> RequiredDate(const Invocation& inv, const std::string& option,
                                      std::string& error) {
    auto it = inv.options.find(option);
    if (it == inv.options.end()) {
        error = inv.command + " needs " + option + " YYYY-MM-DD";
        return std::nullopt;
    }
    auto day = ParseIsoDate(it->second);
    if (!day) error = "not a date (YYYY-MM-DD): " + option + " " + it->second;
    return day;
}

// --from and --to, the first not after the second.
std::optional<std::pair<kem_day_t, kem_day_t>> RequiredPeriod(const Invocation& inv,
                                                              std::string& error) {
    auto from = RequiredDate(inv, "--from", error);
    if (!from) return std::nullopt;
    auto to = RequiredDate(inv, "--to", error);
    if (!to) return std::nullopt;
    if (*to < *from) {
        error = "--to lies before --from";
        return std::nullopt;
    }
    return std::make_pair(*from, *to);
}

// Output that could not be written (a full disk, a closed pipe) is a failure.
bool Written(std::ostream& out) {
    out.flush();
    if (out) return true;
    std::cerr << "plainledger-cli: the output could not be written\n";
    return false;
}

std::string IsoDate(kem_day_t day) {
    if (day == 0) return "";
    int32_t y, m, d, yd;
    kem_split_day(day, &y, &m, &d, &yd);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m, d);
    return buf;
}

std::string Money(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    return buf;
}

std::string ChoiceText(const std::vector<std::string>& list, int32_t index) {
    if (index >= 0 && static_cast<size_t>(index) < list.size()) return list[index];
    return std::to_string(index);
}

std::string LinkName(const RecordNode* node) {
    if (!node) return "";
    if (node->image.type() == REC_VATRATE)
        return std::string(FieldText(node->image.vatRate.DisplayAs));
    return std::string(FieldText(node->image.key(), sizeof(AccountRecord::Name)));
}

// ---- listing ----

void ListRecords(const DataSet& data, const std::string& kind, const std::string& account,
                 std::ostream& out) {
    auto live = [](const RecordNode* n, int32_t type) { return n->image.type() == type; };
    auto flag = [](uint8_t f) { return f ? "1" : "0"; };
    if (kind == "accounts") {
        for (auto* n = data.accounts.First(); n; n = n->next) {
            if (!live(n, REC_ACCOUNT)) continue;
            const auto& a = n->image.account;
            out << FieldText(a.Name) << '\t' << ChoiceText(data.accountTypes, a.AccountType) << '\t'
                << FieldText(a.Comment) << '\t' << flag(a.CanReconcile) << '\t'
                << flag(a.VatIsApplicable) << '\t' << IsoDate(a.LastStatementDate) << '\t'
                << Money(a.LastEndingBalance) << '\t' << FieldText(a.ColHdgs[0]) << '\t'
                << FieldText(a.ColHdgs[1]) << '\t' << flag(a.ExclInCashFlow) << '\t' << n->useCount
                << '\n';
        }
    } else if (kind == "categories") {
        for (auto* n = data.categories.First(); n; n = n->next) {
            if (!live(n, REC_CATEGORY)) continue;
            const auto& c = n->image.category;
            out << FieldText(c.Name) << '\t' << ChoiceText(data.categoryTypes, c.CategoryType)
                << '\t' << FieldText(c.Comment) << '\t' << flag(c.ExclInCashFlow) << '\t'
                << FieldText(c.DefaultVatRate) << '\t' << n->useCount << '\n';
        }
    } else if (kind == "payees") {
        for (auto* n = data.payees.First(); n; n = n->next) {
            if (!live(n, REC_PAYEE)) continue;
            const auto& p = n->image.payee;
            out << FieldText(p.Name) << '\t' << FieldText(p.DefaultCategory) << '\t'
                << (p.ECCustomer ? "EC" : "") << '\t' << flag(p.SpecialInternal) << '\t'
                << n->useCount << '\n';
        }
    } else if (kind == "vatrates") {
        for (auto* n = data.vatRates.First(); n; n = n->next) {
            if (!live(n, REC_VATRATE)) continue;
            const auto& v = n->image.vatRate;
            char pct[32];
            std::snprintf(pct, sizeof pct, "%.2f", v.Percentage);
            out << FieldText(v.Order) << '\t' << FieldText(v.DisplayAs) << '\t'
                << FieldText(v.Comment) << '\t' << pct << '\t' << int(v.SpecialInternal) << '\t'
                << flag(v.Default) << '\n';
        }
    } else if (kind == "regular") {
        for (auto* n = data.regulars.First(); n; n = n->next) {
            if (!live(n, REC_REGULAR)) continue;
            const auto& r = n->image.regular;
            out << IsoDate(r.last_executed) << '\t' << FieldText(r.account) << '\t'
                << FieldText(r.payee) << '\t' << FieldText(r.category) << '\t'
                << FieldText(r.Comment) << '\t' << ChoiceText(data.amountTypes, r.AmountType)
                << '\t' << Money(r.GrossAmount) << '\t' << FieldText(r.VatRate) << '\n';
        }
    } else { // transactions
        for (auto* n = data.transactions.First(); n; n = n->next) {
            if (!live(n, REC_TRANSACTION)) continue;
            const auto& t = n->image.transaction;
            std::string acc = LinkName(t.account);
            if (!account.empty() && !EqualsIgnoreCase(acc, account)) continue;
            out << IsoDate(t.tx_date) << '\t' << acc << '\t' << LinkName(t.payee) << '\t'
                << LinkName(t.category) << '\t' << FieldText(t.Comment) << '\t'
                << ChoiceText(data.amountTypes, t.AmountType) << '\t' << Money(t.GrossAmount)
                << '\t' << Money(t.VatAmount) << '\t' << LinkName(t.vatRate) << '\t'
                << (t.Reconciled ? "R" : "") << '\n';
        }
    }
}

// ---- the books for one command ----

class OpenedBooks {
public:
    OpenedBooks(CliPort& port, std::string home) : books_(port), home_(std::move(home)) {}
    ~OpenedBooks() { Close(); }

    // Header, close and the dated backup; a failure among them is on the port.
    void Close() {
        if (open_) Ledger::ShutdownBooks(books_);
        open_ = false;
    }

    bool Start() {
        // Due regular transactions are posted only by post-due.
        open_ = Ledger::StartBooks(books_, home_, false);
        return open_;
    }
    Books& books() { return books_; }

    // The program's Save: the whole file is rewritten.
    bool Save() { return Ledger::SaveToDataBase(books_) == 0; }

private:
    Books books_;
    std::string home_;
    bool open_ = false;
};

// The books and their dated copies are no place for an output.
bool RefuseProtected(const std::string& path) {
    std::string why;
    if (!osfile::IsProtected(path, &why)) return false;
    std::cerr << "plainledger-cli: refusing to write " << path << ": " << why << "\n";
    return true;
}

// Moves a file made in the Reports folder to where the user asked for it, as every output is
// written: an earlier file is kept as "_bak" and replaced only by the complete new one, and a
// device or FIFO is written in place.
bool MoveTo(const std::string& from, const std::string& to) {
    std::ifstream in(from, std::ios::binary);
    osfile::OutputFile out;
    int32_t status = out.Open(to);
    std::vector<char> buffer(1 << 16);
    while (status == 0 && in) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        if (in.gcount() > 0)
            status = out.Write(buffer.data(), static_cast<std::size_t>(in.gcount()));
    }
    if (status == 0 && in.bad()) status = EIO;
    if (status == 0) status = out.Commit();
    if (status != 0) {
        out.Abandon();
        std::cerr << "plainledger-cli: cannot write " << to << ": " << std::strerror(status)
                  << "\n";
        return false;
    }
    std::error_code ec;
    std::filesystem::remove(from, ec);
    return true;
}

bool RequireFile(const std::string& path) {
    if (std::filesystem::is_regular_file(path)) return true;
    std::cerr << "plainledger-cli: no such file: " << path << "\n";
    return false;
}

int RunReport(OpenedBooks& s, CliPort& port, const Invocation& inv) {
    const std::string& kind = inv.positional[0];
    static const std::vector<std::string> kinds = {"cashflow", "transactions", "vat-summary",
                                                   "vat-detail"};
    if (std::find(kinds.begin(), kinds.end(), kind) == kinds.end())
        return Usage("unknown report " + kind);
    std::string format = inv.options.count("--format") ? inv.options.at("--format") : "text";
    if (format != "text" && format != "tab" && format != "xlsx")
        return Usage("unknown format " + format + " (text, tab or xlsx)");
    std::string error;
    auto period = RequiredPeriod(inv, error);
    if (!period) return Usage(error);

    int32_t mode = 0;
    bool vat = kind == "vat-summary" || kind == "vat-detail";
    if (format == "text") {
        mode = kind == "cashflow"       ? CashflowView
               : kind == "transactions" ? TransactionsView
               : kind == "vat-summary"  ? VatSummaryView
                                        : VatDetailView;
    } else if (format == "tab") {
        if (kind == "transactions") mode = TransactionsTab;
        if (kind == "vat-summary") mode = VatSummaryTab;
    } else {
        if (kind == "transactions") mode = TransactionsExcel;
        if (kind == "vat-detail") mode = VatDetailExcel;
    }
    if (mode == 0) return Usage("the " + kind + " report has no " + format + " output");

    if (!s.Start()) return kFailed;
    if (inv.options.count("--out") && RefuseProtected(inv.options.at("--out"))) return kFailed;
    Options& o = s.books().data.options;
    (vat ? o.QuarterStart : o.YearStart) = period->first;
    (vat ? o.QuarterEnd : o.YearEnd) = period->second;

    Report report(s.books());
    std::optional<std::ofstream> file;
    std::ostream* out = &std::cout;
    if (format == "text" && inv.options.count("--out")) {
        file.emplace(inv.options.at("--out"), std::ios::binary | std::ios::trunc);
        if (!*file) {
            std::cerr << "plainledger-cli: cannot write " << inv.options.at("--out") << "\n";
            return kFailed;
        }
        out = &*file;
    }
    PlainTextSink sink(*out);
    report.SetSink(&sink);
    port.ResetFailure();
    int32_t status = 0;
    switch (mode) {
    case CashflowView:
        status = report.DoReportCashflowSummary();
        break;
    case TransactionsView:
    case TransactionsTab:
    case TransactionsExcel:
        status = report.DoReportTransaction(mode);
        break;
    case VatSummaryView:
    case VatSummaryTab:
        status = report.DoVATSummaryReport(mode);
        break;
    default:
        status = report.DoVATDetailReport(mode);
        break;
    }
    if (!Written(*out) || status != 0 || port.Failed()) return kFailed;
    if (format != "text") {
        const std::string& made = report.OutputPath();
        if (made.empty()) return kFailed;
        if (inv.options.count("--out")) {
            if (!MoveTo(made, inv.options.at("--out"))) return kFailed;
            std::cerr << "Wrote " << inv.options.at("--out") << "\n";
        } else {
            std::cerr << "Wrote " << made << "\n";
        }
    }
    return kOk;
}

int RunVatNumbers(OpenedBooks& s, const Invocation& inv) {
    std::string error;
    auto period = RequiredPeriod(inv, error);
    if (!period) return Usage(error);
    if (!s.Start()) return kFailed;
    Options& o = s.books().data.options;
    o.QuarterStart = period->first;
    o.QuarterEnd = period->second;
    Report report(s.books());
    VatNumbers numbers;
    report.GetTheNumbers(numbers);
    char text[64];
    for (int line = 1; line <= 10; ++line) {
        std::snprintf(text, sizeof text, "%d\t%.2f\n", line, numbers[line]);
        std::cout << text;
    }
    return Written(std::cout) ? kOk : kFailed;
}

int RunCommand(const Invocation& inv, CliPort& port, OpenedBooks& s);

int Run(const Invocation& inv) {
    std::string home = inv.home.empty() ? kem_program_folder() : inv.home;
    if (!home.empty() && home.size() > 1 && home.back() == '/') home.pop_back();
    if (!inv.home.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(home, ec);
        if (ec) {
            std::cerr << "plainledger-cli: cannot use folder " << home << ": " << ec.message()
                      << "\n";
            return kFailed;
        }
        home = std::filesystem::absolute(home, ec).string();
    }

    CliPort port(inv.yes);
    OpenedBooks s(port, home);
    int status = RunCommand(inv, port, s);
    // A dated backup that could not be made at the end is a failure too.
    port.ResetFailure();
    s.Close();
    return status == kOk && port.Failed() ? kFailed : status;
}

int RunCommand(const Invocation& inv, CliPort& port, OpenedBooks& s) {
    const std::string& cmd = inv.command;

    if (cmd == "report") return RunReport(s, port, inv);
    if (cmd == "vat-numbers") return RunVatNumbers(s, inv);

    if (cmd == "list") {
        static const std::vector<std::string> kinds = {"accounts", "categories", "payees",
                                                       "vatrates", "regular",    "transactions"};
        const std::string& kind = inv.positional[0];
        if (std::find(kinds.begin(), kinds.end(), kind) == kinds.end())
            return Usage("unknown list " + kind);
        if (inv.options.count("--account") && kind != "transactions")
            return Usage("--account goes with list transactions");
        if (!s.Start()) return kFailed;
        std::string account = inv.options.count("--account") ? inv.options.at("--account") : "";
        ListRecords(s.books().data, kind, account, std::cout);
        return Written(std::cout) ? kOk : kFailed;
    }

    std::optional<kem_day_t> cutoff;
    if (cmd == "archive") {
        std::string error;
        cutoff = RequiredDate(inv, "--cutoff", error);
        if (!cutoff) return Usage(error);
    }

    if (!s.Start()) return kFailed;
    Books& books = s.books();
    port.ResetFailure();

    if (cmd == "init") return s.Save() ? kOk : kFailed;
    if (cmd == "export-qif") {
        int32_t status = App::DoExPortQIF(books, inv.positional[0]);
        return status != 0 || port.Failed() ? kFailed : kOk;
    }
    if (cmd == "backup-fix") {
        int32_t status = App::DoExPortFIX(books, inv.positional[0]);
        return status != 0 || port.Failed() ? kFailed : kOk;
    }
    if (cmd == "import-qif") {
        if (!RequireFile(inv.positional[0])) return kFailed;
        // A broken file: the books on disk stay as they were.
        if (ImportQif(books, inv.positional[0]) != 0 || port.Failed()) return kFailed;
        return s.Save() ? kOk : kFailed;
    }
    if (cmd == "restore-fix") {
        if (!RequireFile(inv.positional[0])) return kFailed;
        int32_t status = RestoreFix(books, inv.positional[0]);
        if (status != 0) return kFailed;
        return s.Save() ? kOk : kFailed;
    }
    if (cmd == "post-due") {
        int posted = Ledger::PostDueRegulars(books);
        std::cerr << "Posted " << posted << " transaction" << (posted == 1 ? "" : "s") << "\n";
        if (books.port.Unsaved() && !s.Save()) return kFailed;
        return kOk;
    }
    if (cmd == "archive") {
        int32_t status = Ledger::ArchiveOldData(books, inv.positional[0], *cutoff);
        if (status != 0) return kFailed;
        return s.Save() ? kOk : kFailed;
    }
    return kUsage; // every command is handled above
}

} // namespace

int main(int argc, char** argv) {
    Invocation inv;
    if (auto error = ParseArguments(argc, argv, inv)) return Usage(*error);
    if (inv.help) {
        auto it = kCommandHelp.find(inv.command);
        std::cout << (it == kCommandHelp.end() ? kMainHelp : it->second.c_str());
        return kOk;
    }
    if (inv.command.empty()) {
        std::cerr << kMainHelp;
        return kUsage;
    }
    kem_compute_local_offset(); // "today" is the local day, as in the program
    // Start-up moves the current folder (the folder checks change into each folder they test),
    // so file names given relative to where the user stands are made absolute first.
    std::error_code ec;
    for (std::string& file : inv.positional)
        if (inv.command != "report" && inv.command != "list")
            file = std::filesystem::absolute(file, ec).string();
    if (auto out = inv.options.find("--out"); out != inv.options.end())
        out->second = std::filesystem::absolute(out->second, ec).string();
    return Run(inv);
}
