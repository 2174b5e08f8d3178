// plainledger-cli: the books without a window, for scripts, accountants and benchmarks.
// It opens the books like the program does (folders, open or create, load, built-ins), runs one
// command, saves only when the command changed data, and ends like the program (header, dated
// backup when set).
#include "cli_port.h"
#include "mtd_commands.h"

#include "core/database/books.h"
#include "core/interchange/fix_format.h"
#include "core/interchange/line_reader.h"
#include "core/interchange/parse_amount.h"
#include "core/interchange/qif_format.h"
#include "core/interchange/statement_source.h"
#include "core/ledger/form_records.h"
#include "core/ledger/ledger.h"
#include "core/ledger/start_up.h"
#include "core/ledger/statement_import.h"
#include "core/ledger/statement_text.h"
#include "core/ledger/vat_scheme_form.h"
#include "core/reports/flat_rate.h"
#include "core/reports/report.h"
#include "core/reports/report_setup.h"
#include "core/runtime/calendar.h"
#include "core/runtime/data_folder.h"
#include "core/runtime/iso_date.h"
#include "core/runtime/platform/os_file.h"
#include "core/runtime/record_file.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

constexpr int kOk = 0;
constexpr int kFailed = 1;
constexpr int kUsage = 2;

// One entry per command: its name, the number of arguments, the options that take a value and
// those that take none, its lines in the main help, its own help and the function that runs it.
struct Session;
struct Command {
    const char* name;
    std::size_t arguments;
    bool fileArgument; // the argument names a file, relative to where the tool was started
    std::vector<std::string> options;
    std::vector<std::string> switches; // options that take no value
    const char* summary;               // its lines under "Commands:" in the main help
    const char* help;                  // COMMAND --help
    int (*run)(Session&);
};

// How many optional arguments may follow the required ones: "mtd" has one (the period key of
// "mtd return"); "vat-scheme set" takes any number of capital category names.
std::size_t MoreArgumentsOf(const Command& c) {
    const std::string name = c.name;
    if (name == "vat-scheme") return 1000;
    // "layouts add NAME", "rules add TEXT", "rules remove N".
    if (name == "layouts" || name == "rules") return 2;
    return name == "mtd" ? 1 : 0;
}

const Command* FindCommand(const std::string& name);

const char* const kMainHelpHead =
    "Usage: plainledger-cli [--home DIR] [--yes] [--accept-damaged] COMMAND [ARGS]\n"
    "\n"
    "Works on the books in a program folder (the folder holding Database, Backup and Reports):\n"
    "DIR when --home DIR is given, else the folder of this program when it can be written,\n"
    "else $XDG_DATA_HOME/plainledger (~/.local/share/plainledger), where the desktop program\n"
    "keeps them too.\n"
    "\n"
    "Commands:\n";
const char* const kMainHelpTail =
    "\n"
    "Dates are written YYYY-MM-DD. --yes answers Yes to the question of upgrading an older\n"
    "database file. COMMAND --help describes one command.\n"
    "A damaged database file (cut short, or with records that make no sense) is said on\n"
    "standard error before anything else, with what could be read of it and the copy of it\n"
    "as found kept beside it. Commands that only read go on with what could be read and\n"
    "write nothing to it; a command that would write the books refuses unless\n"
    "--accept-damaged is given: the books are then what could be read, and a command that\n"
    "saves writes them whole.\n"
    "Exit status: 0 success, 1 the operation failed (the message is on standard error),\n"
    "2 bad usage.\n";

std::string MainHelp();

struct Invocation {
    std::string home;
    bool homeGiven = false;
    bool yes = false;
    bool acceptDamaged = false;
    const Command* command = nullptr;
    std::vector<std::string> positional;
    std::map<std::string, std::string> options; // "--from" -> value
    // Every value of an option given more than once, in order ("--capital-category").
    std::map<std::string, std::vector<std::string>> values;
    bool help = false;

    std::string Option(const std::string& name, const std::string& otherwise = "") const {
        auto it = options.find(name);
        return it == options.end() ? otherwise : it->second;
    }
    bool Has(const std::string& name) const { return options.count(name) != 0; }
};

int Usage(const std::string& message) {
    std::cerr << "plainledger-cli: " << message << "\n"
              << "Try 'plainledger-cli --help'.\n";
    return kUsage;
}

// --home, --yes, --accept-damaged and --help may stand anywhere; the command's own options after
// the command.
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
        } else if (name == "--accept-damaged") {
            inv.acceptDamaged = true;
        } else if (name == "--home" || (!name.empty() && name[0] == '-' && name.size() > 1)) {
            if (name != "--home") {
                if (!inv.command) return "unknown option " + name;
                const auto& switches = inv.command->switches;
                if (std::find(switches.begin(), switches.end(), name) != switches.end()) {
                    if (inlineValue) return name + " takes no value";
                    inv.options[name] = "";
                    continue;
                }
                const auto& names = inv.command->options;
                if (std::find(names.begin(), names.end(), name) == names.end())
                    return "unknown option " + name + " for " + inv.command->name;
            }
            if (!inlineValue) {
                if (++i >= argc) return name + " needs a value";
                value = argv[i];
            }
            if (name == "--home") {
                inv.home = value;
                inv.homeGiven = true;
            } else {
                inv.options[name] = value;
                inv.values[name].push_back(value);
            }
        } else if (!inv.command) {
            inv.command = FindCommand(a);
            if (!inv.command) return "unknown command " + a;
        } else {
            inv.positional.push_back(a);
        }
    }
    if (inv.homeGiven && inv.home.empty()) return "--home needs a folder name";
    // The file layer reads a backslash as a separator: the books would be looked for elsewhere.
    if (inv.home.find('\\') != std::string::npos)
        return "--home " + inv.home + ": a folder name with a backslash is not supported";
    if (inv.help || !inv.command) return std::nullopt;
    const std::size_t want = inv.command->arguments;
    const std::size_t most = want + MoreArgumentsOf(*inv.command);
    // "layouts" and "rules": an action and its one name or text ("rules add 'COSTA COFFEE'").
    if (want == 0 && most == 2 && inv.positional.size() > most)
        return std::string(inv.command->name) + " takes an action and one " +
               (std::string(inv.command->name) == "rules" ? "TEXT or N" : "NAME") + ", got " +
               std::to_string(inv.positional.size()) + " arguments (quote a text with blanks)";
    if (inv.positional.size() < want || inv.positional.size() > most) {
        return std::string(inv.command->name) + " takes " +
               (want == 0 ? std::string("no arguments") : std::to_string(want) + " argument") +
               ", got " + std::to_string(inv.positional.size());
    }
    return std::nullopt;
}

// A strict YYYY-MM-DD; nothing is guessed.
std::optional<kem_day_t> ParseIsoDate(const std::string& text) {
    return kem_parse_iso_date(text);
}

std::optional<kem_day_t> RequiredDate(const Invocation& inv, const std::string& option,
                                      std::string& error) {
    auto it = inv.options.find(option);
    if (it == inv.options.end()) {
        error = std::string(inv.command->name) + " needs " + option + " YYYY-MM-DD";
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
    return kem_format_iso_date(day);
}

std::string ChoiceText(const std::vector<std::string>& list, int32_t index) {
    if (index >= 0 && static_cast<size_t>(index) < list.size()) return list[index];
    return std::to_string(index);
}

std::string LinkName(const RecordNode* node) {
    if (!node) return "";
    if (node->image.type() == REC_VATRATE)
        return std::string(FieldText(node->image.vatRate.DisplayAs));
    return std::string(FieldText(node->image.key(), kNameWidth));
}

// ---- listing ----

// A text as one cell of a tab-separated row, every record on one row of its columns.
std::string Cell(std::string_view text) {
    return Ledger::TabCell(text);
}

void ListRecords(const DataSet& data, const std::string& kind, const std::string& account,
                 std::ostream& out) {
    auto live = [](const RecordNode* n, int32_t type) { return n->image.type() == type; };
    auto flag = [](uint8_t f) { return f ? "1" : "0"; };
    if (kind == "accounts") {
        for (auto* n = data.accounts.First(); n; n = n->next) {
            if (!live(n, REC_ACCOUNT)) continue;
            const auto& a = n->image.account;
            out << Cell(FieldText(a.Name)) << '\t' << ChoiceText(data.accountTypes, a.AccountType)
                << '\t' << Cell(FieldText(a.Comment)) << '\t' << flag(a.CanReconcile) << '\t'
                << flag(a.VatIsApplicable) << '\t' << IsoDate(a.LastStatementDate) << '\t'
                << TwoDecimals(a.LastEndingBalance) << '\t' << Cell(FieldText(a.ColHdgs[0])) << '\t'
                << Cell(FieldText(a.ColHdgs[1])) << '\t' << flag(a.ExclInCashFlow) << '\t'
                << n->useCount << '\n';
        }
    } else if (kind == "categories") {
        for (auto* n = data.categories.First(); n; n = n->next) {
            if (!live(n, REC_CATEGORY)) continue;
            const auto& c = n->image.category;
            out << Cell(FieldText(c.Name)) << '\t' << ChoiceText(data.categoryTypes, c.CategoryType)
                << '\t' << Cell(FieldText(c.Comment)) << '\t' << flag(c.ExclInCashFlow) << '\t'
                << Cell(FieldText(c.DefaultVatRate)) << '\t' << n->useCount << '\n';
        }
    } else if (kind == "payees") {
        for (auto* n = data.payees.First(); n; n = n->next) {
            if (!live(n, REC_PAYEE)) continue;
            const auto& p = n->image.payee;
            out << Cell(FieldText(p.Name)) << '\t' << Cell(FieldText(p.DefaultCategory)) << '\t'
                << (p.ECCustomer ? "EC" : "") << '\t' << flag(p.SpecialInternal) << '\t'
                << n->useCount << '\n';
        }
    } else if (kind == "vat-rates") {
        for (auto* n = data.vatRates.First(); n; n = n->next) {
            if (!live(n, REC_VATRATE)) continue;
            const auto& v = n->image.vatRate;
            char pct[32];
            std::snprintf(pct, sizeof pct, "%.2f", v.Percentage);
            out << Cell(FieldText(v.Order)) << '\t' << Cell(FieldText(v.DisplayAs)) << '\t'
                << Cell(FieldText(v.Comment)) << '\t' << pct << '\t' << int(v.SpecialInternal)
                << '\t' << flag(v.Default) << '\n';
        }
    } else if (kind == "regular") {
        for (auto* n = data.regulars.First(); n; n = n->next) {
            if (!live(n, REC_REGULAR)) continue;
            const auto& r = n->image.regular;
            out << IsoDate(r.last_executed) << '\t' << Cell(FieldText(r.account)) << '\t'
                << Cell(FieldText(r.payee)) << '\t' << Cell(FieldText(r.category)) << '\t'
                << Cell(FieldText(r.Comment)) << '\t' << ChoiceText(data.amountTypes, r.AmountType)
                << '\t' << TwoDecimals(r.GrossAmount) << '\t' << Cell(FieldText(r.VatRate)) << '\n';
        }
    } else { // transactions
        for (auto* n = data.transactions.First(); n; n = n->next) {
            if (!live(n, REC_TRANSACTION)) continue;
            const auto& t = n->image.transaction;
            std::string acc = LinkName(t.account);
            if (!account.empty() && !EqualsIgnoreCase(acc, account)) continue;
            out << IsoDate(t.tx_date) << '\t' << Cell(acc) << '\t' << Cell(LinkName(t.payee))
                << '\t' << Cell(LinkName(t.category)) << '\t' << Cell(FieldText(t.Comment)) << '\t'
                << ChoiceText(data.amountTypes, t.AmountType) << '\t' << TwoDecimals(t.GrossAmount)
                << '\t' << TwoDecimals(t.VatAmount) << '\t' << Cell(LinkName(t.vatRate)) << '\t'
                << (t.Reconciled ? "R" : "") << '\n';
        }
    }
}

// ---- the books for one command ----

// The books of the program folder, opened on first use and closed like the program closes them
// when the command ends. The dated backup follows only a command that saved the books: reading
// them leaves nothing new to keep.
class OpenedBooks {
public:
    OpenedBooks(CliPort& port, std::string home, bool acceptDamaged)
        : books_(port), home_(std::move(home)), acceptDamaged_(acceptDamaged) {}
    ~OpenedBooks() { (void)Close(); }

    // Header and close, then the dated backup when the command saved; false when that backup
    // could not be made (the port has said why).
    [[nodiscard]] bool Close() {
        if (!open_) return true;
        open_ = false;
        if (saved_) return Ledger::ShutdownBooks(books_);
        (void)books_.db.SaveHeader(books_.data.options);
        books_.db.Close();
        return true;
    }

    // writes: the command changes the books. Damaged books are only read until the user
    // accepts them; a command that would write them refuses until then.
    [[nodiscard]] bool Start(bool writes = false) {
        books_.db.HoldWritesToDamagedFile(!acceptDamaged_);
        // Due regular transactions are posted only by post-due.
        open_ = Ledger::StartBooks(books_, home_, false);
        if (open_ && writes && books_.db.WritesHeld()) {
            std::cerr << "plainledger-cli: the database file is damaged (see above); give "
                         "--accept-damaged to go on with what could be read of it\n";
            return false;
        }
        return open_;
    }
    Books& books() { return books_; }

    // The program's Save: the whole file is rewritten.
    [[nodiscard]] bool Save() {
        const bool ok = Ledger::SaveToDataBase(books_) == 0;
        saved_ = saved_ || ok;
        return ok;
    }
    // The command wrote the books through: the dated backup follows as after a Save.
    void WrittenThrough() { saved_ = true; }

private:
    Books books_;
    std::string home_;
    bool acceptDamaged_;
    bool open_ = false;
    bool saved_ = false;
};

// What every command runs with.
struct Session {
    const Invocation& inv;
    CliPort& port;
    OpenedBooks& books;
};

// The books and their dated copies are no place for an output.
bool RefuseProtected(const std::string& path) {
    std::string why;
    if (!osfile::IsProtected(path, &why)) return false;
    std::cerr << "plainledger-cli: refusing to write " << path << ": " << why << "\n";
    return true;
}

// Copies a file made in the Reports folder to where the user asked for it, as every output is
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

// Writes text to path as every output is written (see MoveTo).
bool WriteOutput(const std::string& text, const std::string& path) {
    osfile::OutputFile out;
    int32_t status = out.Open(path);
    if (status == 0) status = out.Write(text.data(), text.size());
    if (status == 0) status = out.Commit();
    if (status == 0) return true;
    out.Abandon();
    std::cerr << "plainledger-cli: cannot write " << path << ": " << std::strerror(status) << "\n";
    return false;
}

// The file a command reads, checked before the books are opened: a directory, FIFO, device or
// socket is named for what it is, and nothing waits on it.
bool RequireFile(const std::string& path) {
    int fd = -1;
    std::string why;
    const int32_t status = osfile::OpenRegularFile(path, LineReader::kFileLimit, fd, &why);
    if (status == 0) {
        ::close(fd);
        return true;
    }
    if (status == ENOENT)
        std::cerr << "plainledger-cli: no such file: " << path << "\n";
    else if (status == EISDIR || status == ENODEV || status == EFBIG)
        std::cerr << "plainledger-cli: " << path << " " << why << "\n";
    else
        std::cerr << "plainledger-cli: cannot read " << path << ": " << why << "\n";
    return false;
}

int Result(int32_t status) {
    return status == 0 ? kOk : kFailed;
}

// ---- the commands ----

int RunInit(Session& s) {
    if (!s.books.Start(true)) return kFailed;
    return s.books.Save() ? kOk : kFailed;
}

int RunExportQif(Session& s) {
    if (!s.books.Start()) return kFailed;
    return Result(App::DoExPortQIF(s.books.books(), s.inv.positional[0]));
}

int RunBackupFix(Session& s) {
    if (!s.books.Start()) return kFailed;
    return Result(App::DoExPortFIX(s.books.books(), s.inv.positional[0]));
}

int RunImportQif(Session& s) {
    QifImportOptions options;
    options.account = s.inv.Option("--account");
    const std::string order = s.inv.Option("--date-order", "auto");
    if (order != "mdy" && order != "dmy" && order != "auto")
        return Usage("unknown date order " + order + " (dmy, mdy or auto)");
    options.dateOrder = order == "dmy"   ? QifDateOrder::DayFirst
                        : order == "mdy" ? QifDateOrder::MonthFirst
                                         : QifDateOrder::Auto;
    options.decimalComma = s.inv.Has("--decimal-comma");
    if (s.inv.Has("--account") && options.account.empty()) return Usage("--account needs a name");
    if (!RequireFile(s.inv.positional[0])) return kFailed;
    if (!s.books.Start(true)) return kFailed;
    QifImportResult result;
    // A broken file: the books on disk stay as they were.
    if (Ledger::ImportQifFile(s.books.books(), s.inv.positional[0], options, &result) != 0)
        return kFailed;
    // The result is on standard error already; the options that would help are named here.
    if (result.withoutAccount > 0)
        std::cerr << "plainledger-cli: give the account with --account NAME\n";
    if (result.commaAmounts > 0)
        std::cerr << "plainledger-cli: give --decimal-comma to read amounts like 12,50\n";
    if (result.Nothing()) return kFailed;
    return s.books.Save() ? kOk : kFailed;
}

int RunRestoreFix(Session& s) {
    if (!RequireFile(s.inv.positional[0])) return kFailed;
    if (!s.books.Start(true)) return kFailed;
    // The restore saves the books itself, after keeping the day's copy of the old ones; no
    // dated backup follows, so that copy stays.
    RestoreResult result;
    if (RestoreFix(s.books.books(), s.inv.positional[0], &result) != 0) return kFailed;
    std::cerr << RestoreMessage(result) << "\n";
    return kOk;
}

int RunPostDue(Session& s) {
    if (!s.books.Start(true)) return kFailed;
    Books& books = s.books.books();
    const int posted = Ledger::PostDueRegulars(books);
    std::cerr << "Posted " << posted << " transaction" << (posted == 1 ? "" : "s") << "\n";
    if (books.port.Unsaved() && !s.books.Save()) return kFailed;
    return kOk;
}

int RunArchive(Session& s) {
    std::string error;
    const auto cutoff = RequiredDate(s.inv, "--cutoff", error);
    if (!cutoff) return Usage(error);
    if (!s.books.Start(true)) return kFailed;
    if (Ledger::ArchiveOldData(s.books.books(), s.inv.positional[0], *cutoff) != 0) return kFailed;
    return s.books.Save() ? kOk : kFailed;
}

// The report kinds and the mode of each output format (0: that format is not made).
struct ReportKind {
    const char* name;
    ReportMode text;
    ReportMode tab; // 0: not made
    ReportMode xlsx;
};
const ReportKind kReportKinds[] = {
    {"cashflow", CashflowView, ReportMode{}, ReportMode{}},
    {"transactions", TransactionsView, TransactionsTab, TransactionsExcel},
    {"vat-summary", VatSummaryView, VatSummaryTab, ReportMode{}},
    {"vat-detail", VatDetailView, ReportMode{}, VatDetailExcel},
};

int RunReport(Session& s) {
    const Invocation& inv = s.inv;
    const std::string& name = inv.positional[0];
    const ReportKind* kind = nullptr;
    for (const ReportKind& k : kReportKinds)
        if (name == k.name) kind = &k;
    if (!kind) return Usage("unknown report " + name);
    const std::string format = inv.Option("--format", "text");
    if (format != "text" && format != "tab" && format != "xlsx")
        return Usage("unknown format " + format + " (text, tab or xlsx)");
    std::string error;
    auto period = RequiredPeriod(inv, error);
    if (!period) return Usage(error);
    const ReportMode mode = format == "text"  ? kind->text
                            : format == "tab" ? kind->tab
                                              : kind->xlsx;
    if (mode == 0) return Usage("the " + name + " report has no " + format + " output");

    if (!s.books.Start()) return kFailed;
    if (inv.Has("--out") && RefuseProtected(inv.Option("--out"))) return kFailed;
    Options& o = s.books.books().data.options;
    StorePeriod(o, mode, {period->first, period->second});

    Report report(s.books.books());
    // A text report for a file is made whole first and then put in place like every output.
    std::ostringstream text;
    const bool toFile = format == "text" && inv.Has("--out");
    std::ostream* out = toFile ? static_cast<std::ostream*>(&text) : &std::cout;
    PlainTextSink sink(*out);
    report.SetSink(&sink);
    const int32_t status = report.Run(mode);
    if (!Written(*out) || status != 0 || report.OutputStatus() != 0) return kFailed;
    if (toFile) return WriteOutput(text.str(), inv.Option("--out")) ? kOk : kFailed;
    if (format == "text") return kOk;
    const std::string& made = report.OutputPath();
    if (made.empty()) return kFailed;
    if (!inv.Has("--out")) {
        std::cerr << "Wrote " << made << "\n";
        return kOk;
    }
    if (!MoveTo(made, inv.Option("--out"))) return kFailed;
    std::cerr << "Wrote " << inv.Option("--out") << "\n";
    return kOk;
}

int RunVatNumbers(Session& s) {
    std::string error;
    auto period = RequiredPeriod(s.inv, error);
    if (!period) return Usage(error);
    if (!s.books.Start()) return kFailed;
    Options& o = s.books.books().data.options;
    o.QuarterStart = period->first;
    o.QuarterEnd = period->second;
    Report report(s.books.books());
    VatNumbers numbers;
    report.GetTheNumbers(numbers);
    // The values exactly as the VAT summary shows them and DADOzuvide receives them; the scheme
    // they were worked out under, when not the standard one, beside them for the reader.
    const std::string scheme =
        FlatRateSchemeLine(s.books.books().data.vatScheme, o.QuarterStart, o.QuarterEnd);
    if (!scheme.empty()) std::cerr << scheme << '\n';
    for (int line = 1; line <= 10; ++line)
        std::cout << line << '\t' << VatLineValue(numbers, line) << '\n';
    return Written(std::cout) ? kOk : kFailed;
}

int RunList(Session& s) {
    const std::string& kind = s.inv.positional[0];
    static const std::vector<std::string> kinds = {
        "accounts", "categories", "payees", "vat-rates", "vatrates", "regular", "transactions"};
    if (std::find(kinds.begin(), kinds.end(), kind) == kinds.end())
        return Usage("unknown list " + kind);
    if (s.inv.Has("--account") && kind != "transactions")
        return Usage("--account goes with list transactions");
    if (!s.books.Start()) return kFailed;
    ListRecords(s.books.books().data, kind == "vatrates" ? "vat-rates" : kind,
                s.inv.Option("--account"), std::cout);
    return Written(std::cout) ? kOk : kFailed;
}

// ---- bank statements ----

// An account of the books by name, or null with the sentence said.
RecordNode* NamedAccount(const DataSet& data, const std::string& name) {
    RecordNode* node = Ledger::FindLive(data.accounts, name);
    if (node && node->image.type() == REC_ACCOUNT) return node;
    std::cerr << "plainledger-cli: the books have no account called " << name << "\n";
    return nullptr;
}

std::optional<DateOrder> StatementDateOrder(const std::string& text) {
    if (text == "dmy") return DateOrder::DayMonthYear;
    if (text == "mdy") return DateOrder::MonthDayYear;
    if (text == "ymd") return DateOrder::YearMonthDay;
    return std::nullopt;
}

int RunImportStatement(Session& s) {
    const Invocation& inv = s.inv;
    const std::string& path = inv.positional[0];
    Ledger::StatementReadOptions options;
    options.layout = inv.Option("--layout");
    if (inv.Has("--layout") && options.layout.empty()) return Usage("--layout needs a name");
    if (inv.Has("--date-order")) {
        options.dateOrder = StatementDateOrder(inv.Option("--date-order"));
        if (!options.dateOrder)
            return Usage("unknown date order " + inv.Option("--date-order") + " (dmy, mdy or ymd)");
    }
    if (inv.Has("--account") && inv.Option("--account").empty())
        return Usage("--account needs a name");
    if (inv.Has("--statement") && inv.Option("--statement").empty())
        return Usage("--statement needs a number or an account");
    const bool dryRun = inv.Has("--dry-run");

    if (!s.books.Start(!dryRun)) return kFailed;
    Books& books = s.books.books();
    DataSet& data = books.data;
    RecordNode* account = nullptr;
    if (inv.Has("--account")) {
        account = NamedAccount(data, inv.Option("--account"));
        if (!account) return kFailed;
    }

    const Ledger::ReadStatementResult read = Ledger::ReadStatement(path, data.bankLayouts, options);
    const StatementFile& file = read.file;
    if (!file.error.empty() || file.statements.empty()) {
        std::cerr << "plainledger-cli: "
                  << (file.error.empty() ? StatementFileName(path) + " holds no statement."
                                         : file.error)
                  << "\n";
        if (read.unrecognised)
            std::cerr << "plainledger-cli: no layout recognises it: name its columns with "
                         "'plainledger-cli layouts add NAME ...', then give --layout NAME\n";
        return kFailed;
    }
    int picked = 0;
    if (inv.Has("--statement")) {
        picked = Ledger::PickStatement(file, inv.Option("--statement"));
        if (picked < 0) {
            std::cerr << Ledger::StatementListRows(file);
            return Usage("--statement " + inv.Option("--statement") + " names none of the " +
                         std::to_string(file.statements.size()) + " statements of " +
                         StatementFileName(path) + " (one of them by its number above)");
        }
    } else if (file.statements.size() > 1) {
        std::cerr << Ledger::StatementListRows(file);
        return Usage(StatementFileName(path) + " holds " + std::to_string(file.statements.size()) +
                     " statements: choose one with --statement N");
    }
    const Statement& statement = file.statements[static_cast<std::size_t>(picked)];
    if (!account) account = Ledger::ProposeAccount(data, statement, data.importRules);
    if (!account)
        return Usage("import-statement needs --account NAME: the books tie the statement's "
                     "account to none of theirs");
    const std::string accountName(FieldText(account->image.account.Name));
    // New books hold no VAT rates until an entry row first shows them; the lines are proposed
    // with the built-in ones, as the window proposes them. A dry run makes them in memory only.
    bool ratesMade = false;
    if (dryRun)
        data.vatRates.EnsureVatRates();
    else
        ratesMade = Forms::EnsureVatRates(books);

    const Ledger::StatementProposal proposal =
        Ledger::ProposeStatement(data, account, statement, data.importRules);
    std::cout << Ledger::ProposalRows(proposal, statement);
    if (!Written(std::cout)) return kFailed;
    if (dryRun) {
        std::cerr << Ledger::DryRunMessage(Ledger::CountProposal(proposal, statement), accountName)
                  << "\n";
        return kOk;
    }
    const Ledger::AppliedStatement applied =
        Ledger::ApplyStatement(books, account, statement, proposal, StatementFileName(path));
    if (applied.status != 0) return kFailed;
    std::cerr << Ledger::AppliedStatementMessage(applied, accountName) << "\n";
    if (books.port.Unsaved()) return s.books.Save() ? kOk : kFailed;
    if (ratesMade) s.books.WrittenThrough();
    return kOk;
}

const char* const kLayoutOptions[] = {
    "--date",      "--date-order", "--amount",    "--debit",         "--credit", "--description",
    "--reference", "--skip",       "--separator", "--decimal-comma", "--negate", "--no-header"};

bool AnyOptionOf(const Invocation& inv, std::initializer_list<const char*> names) {
    for (const char* name : names)
        if (inv.Has(name)) return true;
    return false;
}

std::optional<std::string> GivenOption(const Invocation& inv, const char* name) {
    if (!inv.Has(name)) return std::nullopt;
    return inv.Option(name);
}

int RunLayouts(Session& s) {
    const Invocation& inv = s.inv;
    const std::string action = inv.positional.empty() ? "" : inv.positional[0];
    bool options = false;
    for (const char* name : kLayoutOptions)
        options = options || inv.Has(name);
    if (action.empty()) {
        if (options) return Usage("layouts takes options only after add NAME");
        if (!s.books.Start()) return kFailed;
        std::cout << Ledger::LayoutRows(s.books.books().data.bankLayouts);
        return Written(std::cout) ? kOk : kFailed;
    }
    if (action != "add" && action != "remove")
        return Usage("layouts: add or remove, not " + action);
    if (inv.positional.size() != 2) return Usage("layouts " + action + " needs the layout's NAME");
    const std::string& name = inv.positional[1];
    Ledger::LayoutOptions given;
    given.name = name;
    given.date = GivenOption(inv, "--date");
    given.dateOrder = GivenOption(inv, "--date-order");
    given.amount = GivenOption(inv, "--amount");
    given.debit = GivenOption(inv, "--debit");
    given.credit = GivenOption(inv, "--credit");
    given.description = GivenOption(inv, "--description");
    given.reference = GivenOption(inv, "--reference");
    given.skip = GivenOption(inv, "--skip");
    given.separator = GivenOption(inv, "--separator");
    given.decimalComma = inv.Has("--decimal-comma");
    given.negate = inv.Has("--negate");
    given.noHeader = inv.Has("--no-header");
    if (action == "remove") {
        if (options) return Usage("layouts remove takes no options");
        if (!s.books.Start(true)) return kFailed;
        std::string held = name; // as the books spell it
        for (const SavedBankLayout& l : s.books.books().data.bankLayouts)
            if (EqualsIgnoreCase(l.name, name)) held = l.name;
        if (!Ledger::RemoveLayout(s.books.books(), name)) {
            if (s.books.books().port.Unsaved()) return kFailed; // the edit could not be made
            std::cerr << "plainledger-cli: the books have no layout called " << name
                      << (FindBuiltInLayout(name) ? " (the built-in layouts stay)" : "") << "\n";
            return kFailed;
        }
        std::cerr << "Removed the layout " << held << "\n";
        return s.books.Save() ? kOk : kFailed;
    }
    std::string error;
    const std::optional<SavedBankLayout> layout = Ledger::LayoutFromOptions(given, error);
    if (!layout) return Usage(error);
    if (!s.books.Start(true)) return kFailed;
    Books& books = s.books.books();
    (void)Ledger::KeepLayout(books, *layout);
    std::cerr << "Kept the layout " << layout->name << "\n";
    if (books.port.Unsaved() && !s.books.Save()) return kFailed;
    return kOk;
}

int RunRules(Session& s) {
    const Invocation& inv = s.inv;
    const std::string action = inv.positional.empty() ? "" : inv.positional[0];
    const bool options = AnyOptionOf(inv, {"--payee", "--category", "--vat-rate", "--account"});
    if (action.empty()) {
        if (options) return Usage("rules takes options only after add TEXT");
        if (!s.books.Start()) return kFailed;
        std::cout << Ledger::RuleRows(s.books.books().data.importRules);
        return Written(std::cout) ? kOk : kFailed;
    }
    if (action == "remove") {
        if (options) return Usage("rules remove takes no options");
        if (inv.positional.size() != 2) return Usage("rules remove needs the rule's number");
        const std::string& text = inv.positional[1];
        std::size_t number = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
        if (ec != std::errc() || end != text.data() + text.size() || number == 0)
            return Usage("rules remove " + text + ": the rule's number in the list, from 1");
        if (!s.books.Start(true)) return kFailed;
        Books& books = s.books.books();
        std::vector<ImportRule> rules = books.data.importRules;
        if (number > rules.size()) {
            std::cerr << "plainledger-cli: there is no rule " << number << "; the books hold "
                      << rules.size() << "\n";
            return kFailed;
        }
        const std::string removed = rules[number - 1].text;
        rules.erase(rules.begin() + static_cast<std::ptrdiff_t>(number - 1));
        if (!Ledger::SetImportRules(books, std::move(rules), "Remove Rule " + removed))
            return kFailed;
        std::cerr << "Removed the rule " << removed << "\n";
        return s.books.Save() ? kOk : kFailed;
    }
    if (action != "add") return Usage("rules: add or remove, not " + action);
    if (inv.positional.size() != 2) return Usage("rules add needs the TEXT to look for");
    ImportRule rule;
    rule.text = inv.positional[1];
    rule.payee = inv.Option("--payee");
    if (inv.Has("--vat-rate")) rule.vatRate = inv.Option("--vat-rate");
    std::string error;
    // The texts are checked before the books are opened, the names after.
    rule.category = inv.Option("--category");
    rule.account = inv.Option("--account");
    if (!Ledger::WithUserRule({}, rule, error)) return Usage(error);
    if (!s.books.Start(true)) return kFailed;
    Books& books = s.books.books();
    (void)Forms::EnsureVatRates(books); // the built-in rates, in books that hold none yet
    const DataSet& data = books.data;
    // A payee the books lack is made with the first line the rule names; a category, rate or
    // account must be there, or the rule would never give it.
    if (!rule.category.empty()) {
        const RecordNode* node = Ledger::FindLive(data.categories, rule.category);
        if (!node || node->image.type() != REC_CATEGORY) {
            std::cerr << "plainledger-cli: the books have no category called " << rule.category
                      << "\n";
            return kFailed;
        }
        rule.category = FieldText(node->image.category.Name);
    }
    if (rule.vatRate && !data.vatRates.FindVatRateByName(*rule.vatRate)) {
        std::cerr << "plainledger-cli: the books have no VAT rate called " << *rule.vatRate << "\n";
        return kFailed;
    }
    if (!rule.account.empty()) {
        const RecordNode* node = NamedAccount(data, rule.account);
        if (!node) return kFailed;
        rule.account = FieldText(node->image.account.Name);
    }
    const std::optional<std::vector<ImportRule>> rules =
        Ledger::WithUserRule(data.importRules, rule, error);
    if (!rules) return Usage(error);
    if (!Ledger::SetImportRules(books, *rules, "Add Rule " + rule.text)) return kFailed;
    std::cerr << "Added the rule " << rule.text << "\n";
    return s.books.Save() ? kOk : kFailed;
}

// The settings as "vat-scheme show" prints them: one "key<TAB>value" line each.
void PrintVatScheme(const VatScheme& scheme, std::ostream& out) {
    out << "scheme\t" << (scheme.flatRate ? "flat-rate" : "standard") << '\n';
    for (const FlatRatePercentage& rate : scheme.rates)
        out << "rate\t" << PercentageText(rate.percentage) << '\t'
            << (rate.from > 0 ? IsoDate(rate.from) : "from-start") << '\n';
    if (scheme.firstYearUntil > 0)
        out << "first-year-until\t" << IsoDate(scheme.firstYearUntil) << '\n';
    for (const std::string& name : scheme.capitalCategories)
        out << "capital-category\t" << name << '\n';
}

// An income or expense category of the books by name (its own spelling), or nothing.
std::optional<std::string> SchemeCategory(const DataSet& data, const std::string& name) {
    const RecordNode* node = Ledger::FindLive(data.categories, name);
    if (!node || node->image.type() != REC_CATEGORY) return std::nullopt;
    const int32_t type = node->image.category.CategoryType;
    if (type != CATEGORY_INCOME && type != CATEGORY_EXPENSE) return std::nullopt;
    return std::string(FieldText(node->image.category.Name));
}

int RunVatScheme(Session& s) {
    const Invocation& inv = s.inv;
    const std::string& action = inv.positional[0];
    if (action != "show" && action != "set") return Usage("vat-scheme: show or set, not " + action);
    std::vector<std::string> categories;
    if (auto it = inv.values.find("--capital-category"); it != inv.values.end())
        categories = it->second;
    // "--capital-category A B C": the words after the first name are names too.
    categories.insert(categories.end(), inv.positional.begin() + 1, inv.positional.end());
    const bool categoriesGiven = inv.Has("--capital-category");
    if (inv.positional.size() > 1 && !categoriesGiven)
        return Usage("vat-scheme " + action + " takes 1 argument, got " +
                     std::to_string(inv.positional.size()));
    const bool changes = inv.Has("--scheme") || inv.Has("--rate") || inv.Has("--from") ||
                         inv.Has("--first-year-until") || categoriesGiven;
    if (action == "show" && changes) return Usage("vat-scheme show takes no options");
    if (action == "set" && !changes) return Usage("vat-scheme set needs --scheme or a setting");

    const std::string schemeName = inv.Option("--scheme");
    if (inv.Has("--scheme") && schemeName != "flat-rate" && schemeName != "standard")
        return Usage("--scheme " + schemeName + ": flat-rate or standard");
    if (inv.Has("--rate") && schemeName == "standard")
        return Usage("--rate goes with --scheme flat-rate");
    if (inv.Has("--from") && !inv.Has("--rate")) return Usage("--from goes with --rate");
    std::optional<double> rate;
    if (inv.Has("--rate")) {
        rate = Forms::ReadFlatRatePercentage(inv.Option("--rate"));
        if (!rate)
            return Usage("--rate " + inv.Option("--rate") +
                         ": a percentage above 0 and below 100, two decimals at most");
    }
    std::optional<kem_day_t> from = 0;
    if (inv.Has("--from")) from = ParseIsoDate(inv.Option("--from"));
    if (!from) return Usage("not a date (YYYY-MM-DD): --from " + inv.Option("--from"));
    std::optional<kem_day_t> firstYear = 0;
    const std::string firstYearText = inv.Option("--first-year-until");
    if (!firstYearText.empty()) firstYear = ParseIsoDate(firstYearText);
    if (!firstYear) return Usage("not a date (YYYY-MM-DD): --first-year-until " + firstYearText);

    if (!s.books.Start()) return kFailed;
    Books& books = s.books.books();
    VatScheme scheme = books.data.vatScheme;
    if (action == "show") {
        PrintVatScheme(scheme, std::cout);
        return Written(std::cout) ? kOk : kFailed;
    }
    if (inv.Has("--scheme")) scheme.flatRate = schemeName == "flat-rate";
    if (rate) {
        // Without --from the percentage is the only one, from the start.
        if (!inv.Has("--from")) scheme.rates.clear();
        scheme.SetRate(*from, *rate);
    }
    if (scheme.flatRate && scheme.rates.empty())
        return Usage("the flat rate scheme needs its percentage: --rate PERCENT");
    if (inv.Has("--first-year-until")) scheme.firstYearUntil = *firstYear;
    if (categoriesGiven) {
        // An empty name clears the list.
        scheme.capitalCategories.clear();
        for (const std::string& name : categories) {
            if (name.empty()) continue;
            const std::optional<std::string> found = SchemeCategory(books.data, name);
            if (!found) {
                std::cerr << "plainledger-cli: no income or expense category " << name << "\n";
                return kFailed;
            }
            scheme.AddCapitalCategory(*found);
        }
    }
    if (Ledger::ChangeVatScheme(books, scheme) != 0) return kFailed;
    if (books.port.Unsaved()) {
        if (!s.books.Save()) return kFailed;
    } else {
        s.books.WrittenThrough();
    }
    PrintVatScheme(books.data.vatScheme, std::cout);
    return Written(std::cout) ? kOk : kFailed;
}

// The boxes of the VAT return for a period, exactly as the VAT summary's "Submit" hands them to
// DADOzuvide, with the period after them.
bool BoxesForFiling(Session& s, const std::string& from, const std::string& to,
                    std::vector<std::string>* words, std::string* reportsFolder) {
    if (!s.books.Start()) return false;
    Options& o = s.books.books().data.options;
    o.QuarterStart = *ParseIsoDate(from);
    o.QuarterEnd = *ParseIsoDate(to);
    Report report(s.books.books());
    VatNumbers numbers;
    report.GetTheNumbers(numbers);
    std::istringstream text(Report::SubmitParameters(numbers) + " " +
                            Report::SubmitPeriod(o.QuarterStart, o.QuarterEnd));
    words->clear();
    for (std::string word; text >> word;)
        words->push_back(word);
    words->erase(words->begin()); // the program's name
    *reportsFolder = report.ReportsFolder();
    return true;
}

int RunMtdCommand(Session& s) {
    return cli::RunMtd(s.inv.positional, s.inv.options,
                       [&s](const std::string& from, const std::string& to,
                            std::vector<std::string>* words, std::string* reports) {
                           return BoxesForFiling(s, from, to, words, reports);
                       });
}

// ---- the table ----

const Command kCommands[] = {
    {"init",
     0,
     false,
     {},
     {},
     "  init                          create or open the books and store the built-in records\n",
     "Usage: plainledger-cli [--home DIR] init\n"
     "Creates the program folder's Database, Backup and Reports folders and the database\n"
     "file when missing, and stores the built-in names, categories and accounts.\n",
     RunInit},
    {"import-qif",
     1,
     true,
     {"--account", "--date-order"},
     {"--decimal-comma"},
     "  import-qif FILE [--account NAME] [--date-order auto|dmy|mdy] [--decimal-comma]\n"
     "                                add the records of a QIF file and save\n",
     "Usage: plainledger-cli [--home DIR] import-qif FILE [--account NAME]\n"
     "                       [--date-order auto|dmy|mdy] [--decimal-comma]\n"
     "Adds the categories, accounts, names, VAT rates, regular transactions and\n"
     "transactions of a QIF file to the books and saves them. Transactions are\n"
     "always added; named records already present keep their fields.\n"
     "--account NAME takes the transactions that come before any !Account line (a bank's\n"
     "statement of one account) into that account. --date-order dmy reads dates day first\n"
     "(as UK banks write them), mdy month first; auto, the default, tells the order from\n"
     "the file's dates and reads month first when they cannot tell. --decimal-comma reads\n"
     "amounts written 1.234,56. A transaction whose date or amount cannot be read is\n"
     "refused; what was imported, refused, skipped or shortened is said on standard error.\n"
     "When nothing was imported the books are not saved and the exit status is 1.\n",
     RunImportQif},
    {"import-statement",
     1,
     true,
     {"--account", "--layout", "--date-order", "--statement"},
     {"--dry-run"},
     "  import-statement FILE [--account NAME] [--layout NAME] [--date-order dmy|mdy|ymd]\n"
     "                   [--statement N] [--dry-run]\n"
     "                                add the new lines of a bank statement and save\n",
     "Usage: plainledger-cli [--home DIR] import-statement FILE [--account NAME]\n"
     "                       [--layout NAME] [--date-order dmy|mdy|ymd] [--statement N]\n"
     "                       [--dry-run]\n"
     "Reads a bank statement (CSV, OFX, QFX or QIF, told by its content) and proposes what\n"
     "each of its lines becomes in the account: one tab-separated line each on standard\n"
     "output, oldest first, with its state (new, duplicate, already entered, refused), date\n"
     "(dd/mm/yyyy), signed amount (money out negative), description, payee, category, VAT\n"
     "rate and VAT; a refused line ends with the reason and its line in the file. Then the\n"
     "new lines are stored, as one step, and the books saved; the counts are said on\n"
     "standard error. --dry-run prints the proposal and the counts and stores nothing.\n"
     "A line is a duplicate when the account holds a transaction of its date, amount and\n"
     "side for the same bank id or description; it is already entered when a transaction\n"
     "typed by hand of its amount and side lies within 5 days. The rules (see rules) give\n"
     "the payee, category and VAT rate; a line no rule covers is proposed as Undefined.\n"
     "--account NAME: the account; without it, the one the statement's sort code and number\n"
     "are tied to (by an earlier import, or the account's comment).\n"
     "--layout NAME reads a CSV file by that layout (see layouts) instead of the one its\n"
     "header names. --date-order reads the dates day, month or year first.\n"
     "A file of several statements lists them, numbered from 1; --statement N (or an\n"
     "account number or name) chooses the one to import.\n",
     RunImportStatement},
    {"layouts",
     0,
     false,
     {"--date", "--date-order", "--amount", "--debit", "--credit", "--description", "--reference",
      "--skip", "--separator"},
     {"--decimal-comma", "--negate", "--no-header"},
     "  layouts [add NAME OPTIONS | remove NAME]\n"
     "                                the layouts that bank statements in CSV are read by\n",
     "Usage: plainledger-cli [--home DIR] layouts\n"
     "       plainledger-cli [--home DIR] layouts add NAME --date COL --date-order dmy|mdy|ymd\n"
     "                       (--amount COL | --debit COL --credit COL)\n"
     "                       --description COL[,COL...] [--reference COL] [--skip LINES]\n"
     "                       [--separator , | ; | tab | \"|\"] [--decimal-comma] [--negate]\n"
     "                       [--no-header]\n"
     "       plainledger-cli [--home DIR] layouts remove NAME\n"
     "Without add or remove, lists the layouts, the books' own then the built-in ones: name\n"
     "and kind (own or built-in), tab-separated.\n"
     "add defines a layout of the books' own (replacing one of its name) and saves; give it\n"
     "to import-statement with --layout NAME. Columns are counted from 1: --date the date\n"
     "column, in the --date-order; --amount one signed amount (money in positive; --negate\n"
     "when the bank writes money out as positive), or --debit (money out) and --credit\n"
     "(money in); --description the columns joined into the description (8 at most);\n"
     "--reference the bank's own id of the line. --skip LINES: the lines above the header.\n"
     "--no-header: the file has no header line. --separator: the field separator, comma\n"
     "when not given. --decimal-comma reads amounts written 1.234,56.\n"
     "remove takes a layout of the books' own away and saves.\n",
     RunLayouts},
    {"rules",
     0,
     false,
     {"--payee", "--category", "--vat-rate", "--account"},
     {},
     "  rules [add TEXT [--payee P] [--category C] [--vat-rate R] [--account A] | remove N]\n"
     "                                what a statement line's description names\n",
     "Usage: plainledger-cli [--home DIR] rules\n"
     "       plainledger-cli [--home DIR] rules add TEXT [--payee NAME] [--category NAME]\n"
     "                       [--vat-rate RATE] [--account NAME]\n"
     "       plainledger-cli [--home DIR] rules remove N\n"
     "Without add or remove, lists the rules in the order they are kept, numbered from 1:\n"
     "number, text, payee, category, VAT rate, account and learnt or user, tab-separated.\n"
     "A bank line whose description holds a rule's text (case ignored) gets its payee,\n"
     "category and VAT rate; the user's rules are tried before the learnt ones.\n"
     "add adds a rule of the user's after the others of the user's and saves; --account\n"
     "keeps it to the lines of that account. The category, VAT rate and account must be in\n"
     "the books; a payee they lack is made with the first line the rule names.\n"
     "remove N takes away the rule of that number in the list and saves.\n",
     RunRules},
    {"export-qif",
     1,
     true,
     {},
     {},
     "  export-qif FILE               write the books as QIF\n",
     "Usage: plainledger-cli [--home DIR] export-qif FILE\n"
     "Writes the books as a QIF file; an existing FILE is kept as FILE_bak.\n",
     RunExportQif},
    {"backup-fix",
     1,
     true,
     {},
     {},
     "  backup-fix FILE               write a FIX backup\n",
     "Usage: plainledger-cli [--home DIR] backup-fix FILE\n"
     "Writes a FIX backup of the books; an existing FILE is kept as FILE_bak.\n",
     RunBackupFix},
    {"restore-fix",
     1,
     true,
     {},
     {},
     "  restore-fix FILE              replace the books by a FIX backup and save\n",
     "Usage: plainledger-cli [--home DIR] restore-fix FILE\n"
     "Copies the database file into the Backup folder, then replaces the books by the\n"
     "records of the FIX backup (and the built-in records) and saves them. What the books\n"
     "held before is in that copy, which is named on standard error.\n",
     RunRestoreFix},
    {"post-due",
     0,
     false,
     {},
     {},
     "  post-due                      post the regular transactions that have fallen due\n",
     "Usage: plainledger-cli [--home DIR] post-due\n"
     "Posts every regular transaction that has fallen due, one posting per missed\n"
     "month, and saves.\n",
     RunPostDue},
    {"archive",
     1,
     true,
     {"--cutoff"},
     {},
     "  archive FILE --cutoff DATE    move transactions up to DATE into an archive file\n",
     "Usage: plainledger-cli [--home DIR] archive FILE --cutoff YYYY-MM-DD\n"
     "Writes the master data and every transaction dated on or before the cut-off\n"
     "into the database file FILE, replaces those transactions by one opening\n"
     "balance per account, and saves.\n",
     RunArchive},
    {"report",
     1,
     false,
     {"--from", "--to", "--format", "--out"},
     {},
     "  report KIND --from DATE --to DATE [--format text|tab|xlsx] [--out FILE]\n"
     "                                KIND: cashflow, transactions, vat-summary, vat-detail\n",
     "Usage: plainledger-cli [--home DIR] report KIND --from YYYY-MM-DD --to YYYY-MM-DD\n"
     "                       [--format text|tab|xlsx] [--out FILE]\n"
     "KIND: cashflow, transactions, vat-summary, vat-detail.\n"
     "text (the default) prints the report's lines with tabs to standard output, or to FILE.\n"
     "tab writes the tab-delimited file (transactions, vat-summary) into the Reports folder,\n"
     "or to FILE. xlsx writes the workbook (transactions, vat-detail) into the Reports folder,\n"
     "or to FILE. The period becomes the report period kept in the books' settings.\n",
     RunReport},
    {"vat-numbers",
     0,
     false,
     {"--from", "--to"},
     {},
     "  vat-numbers --from DATE --to DATE\n"
     "                                the ten lines of the VAT return, one \"N<TAB>value\" each\n",
     "Usage: plainledger-cli [--home DIR] vat-numbers --from YYYY-MM-DD --to YYYY-MM-DD\n"
     "Prints the lines 1 to 10 of the VAT return for the period, one \"N<TAB>value\" line\n"
     "each, as the VAT summary shows them: lines 1 to 5 with two decimals, 6 to 10 in whole\n"
     "pounds. Under the Flat Rate Scheme (see vat-scheme) they are its boxes, and the scheme\n"
     "with its percentages is named on standard error.\n",
     RunVatNumbers},
    {"vat-scheme",
     1,
     false,
     {"--scheme", "--rate", "--from", "--first-year-until", "--capital-category"},
     {},
     "  vat-scheme show | set [--scheme flat-rate|standard] [--rate PERCENT [--from DATE]]\n"
     "             [--first-year-until DATE] [--capital-category NAME ...]\n"
     "                                the VAT accounting scheme of the books\n",
     "Usage: plainledger-cli [--home DIR] vat-scheme show\n"
     "       plainledger-cli [--home DIR] vat-scheme set --scheme flat-rate --rate PERCENT\n"
     "                       [--from YYYY-MM-DD] [--first-year-until YYYY-MM-DD]\n"
     "                       [--capital-category NAME ...]\n"
     "       plainledger-cli [--home DIR] vat-scheme set --scheme standard\n"
     "show prints the scheme, one \"key<TAB>value\" line each: scheme (standard or\n"
     "flat-rate), each flat rate percentage with the first day it applies (from-start for\n"
     "the first one), first-year-until and each capital-category.\n"
     "set changes what it is given, saves the books and prints the result. --rate without\n"
     "--from makes the percentage the only one, from the start; with --from it applies from\n"
     "that day on (a change of rate), the earlier ones before it. A limited cost business\n"
     "gives --rate 16.5. --first-year-until is the last day of the first year of VAT\n"
     "registration: until then the percentage is one point lower (an empty DATE clears it).\n"
     "--capital-category names the income and expense categories that hold capital\n"
     "expenditure goods (repeat it, or give several names; an empty NAME clears the list):\n"
     "a purchase there of more than 2,000.00 including VAT has its VAT reclaimed, and a sale\n"
     "there is outside the flat rate turnover. --scheme standard keeps the flat rate settings\n"
     "for a later return to the scheme but counts every period the standard way.\n",
     RunVatScheme},
    {"list",
     1,
     false,
     {"--account"},
     {},
     "  list KIND [--account NAME]    KIND: accounts, categories, payees, vat-rates, regular,\n"
     "                                transactions\n",
     "Usage: plainledger-cli [--home DIR] list KIND [--account NAME]\n"
     "KIND: accounts, categories, payees, vat-rates, regular, transactions.\n"
     "Prints one tab-separated line per record; --account limits transactions to one\n"
     "account. A tab, line end or backslash in a text is written \\t, \\n, \\r or \\\\.\n",
     RunList},
    {"mtd", 1, false, cli::MtdOptions(), cli::MtdFlags(), cli::kMtdSummary, cli::kMtdHelp,
     RunMtdCommand},
};

const Command* FindCommand(const std::string& name) {
    for (const Command& c : kCommands)
        if (name == c.name) return &c;
    return nullptr;
}

std::string MainHelp() {
    std::string help = kMainHelpHead;
    for (const Command& c : kCommands)
        help += c.summary;
    return help + kMainHelpTail;
}

} // namespace

int main(int argc, char** argv) {
    Invocation inv;
    if (auto error = ParseArguments(argc, argv, inv)) return Usage(*error);
    if (inv.help) {
        std::cout << (inv.command ? std::string(inv.command->help) : MainHelp());
        return kOk;
    }
    if (!inv.command) {
        std::cerr << MainHelp();
        return kUsage;
    }
    kem_compute_local_offset(); // "today" is the local day, as in the program
    // Start-up moves the current folder (the folder checks change into each folder they test),
    // so file names given relative to where the user stands are made absolute first.
    std::error_code ec;
    if (inv.command->fileArgument)
        for (std::string& file : inv.positional)
            file = std::filesystem::absolute(file, ec).string();
    if (auto out = inv.options.find("--out"); out != inv.options.end())
        out->second = std::filesystem::absolute(out->second, ec).string();

    std::string home = inv.homeGiven ? inv.home : kem_data_folder();
    if (home.size() > 1 && home.back() == '/') home.pop_back();
    if (inv.homeGiven) {
        std::filesystem::create_directories(home, ec);
        if (ec) {
            std::cerr << "plainledger-cli: cannot use folder " << home << ": " << ec.message()
                      << "\n";
            return kFailed;
        }
        home = std::filesystem::absolute(home, ec).string();
    }
    CliPort port(inv.yes);
    OpenedBooks books(port, home, inv.acceptDamaged);
    Session session{inv, port, books};
    const int status = inv.command->run(session);
    // A dated backup that could not be made at the end fails the command too.
    const bool closed = books.Close();
    return status == kOk && !closed ? kFailed : status;
}
