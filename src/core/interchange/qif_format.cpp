#include "core/interchange/qif_format.h"

#include "core/interchange/parse_amount.h"
#include "core/interchange/stored_text.h"
#include "core/interchange/text_output.h"
#include "core/runtime/calendar.h"
#include "core/runtime/status.h"
#include "core/runtime/trace.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <span>
#include <unordered_map>
#include <vector>

namespace {

// ---- export -----------------------------------------------------------------------------------

class QifWriter {
public:
    explicit QifWriter(TextOutput& out) : out_(out) {}

    void Line(std::string_view text) { out_.WriteLine(text); }
    // A code letter and a text.
    void Line(char code, std::string_view text) {
        line_.assign(1, code);
        line_.append(text);
        out_.WriteLine(line_);
    }
    // A code and an amount with two decimals ("%.2f").
    void Amount(char code, double amount) {
        char text[400]; // the largest double has 309 digits before the point
        text[0] = code;
        const auto r =
            std::to_chars(text + 1, text + sizeof text, amount, std::chars_format::fixed, 2);
        out_.WriteLine(std::string_view(text, r.ptr - text));
    }
    // A code and a date; consecutive transactions mostly share their date.
    void Date(char code, int32_t day, const char* pattern) {
        if (day != lastDay_ || pattern != lastPattern_) {
            lastDay_ = day;
            lastPattern_ = pattern;
            kem_format_date(dateText_, day, pattern);
        }
        Line(code, dateText_);
    }

private:
    TextOutput& out_;
    std::string line_;
    int32_t lastDay_ = -1;
    const char* lastPattern_ = nullptr;
    char dateText_[KEM_DATE_TEXT_SIZE] = {};
};

// Optional texts are written when their first character is above the control characters.
bool HasText(const char* field) {
    return static_cast<unsigned char>(field[0]) > 31;
}

double SignedAmount(int32_t amountType, double gross) {
    return amountType == AMOUNT_CREDIT ? gross : -gross;
}

void ExportCategories(QifWriter& w, const RecordList& list) {
    w.Line("!Type:Cat");
    for (const RecordNode* n = list.First(); n; n = n->next) {
        const CategoryRecord& c = n->image.category;
        if (c.type != REC_CATEGORY || c.CategoryType == CATEGORY_INTERNAL || n->useCount <= 0)
            continue;
        w.Line('N', FieldText(c.Name));
        if (HasText(c.Comment)) w.Line('D', FieldText(c.Comment));
        if (c.CategoryType == CATEGORY_INCOME)
            w.Line("I");
        else if (c.CategoryType == CATEGORY_EXPENSE)
            w.Line("E");
        else if (c.CategoryType == CATEGORY_VAT)
            w.Line("V");
        w.Line("^");
    }
}

void ExportAccountList(QifWriter& w, const RecordList& list) {
    static const char* const kTypeLines[] = {"TBank", "TCash", "TExpense", "TCIS", "TSalary"};
    w.Line("!Option:AutoSwitch");
    w.Line("!Account");
    for (const RecordNode* n = list.First(); n; n = n->next) {
        const AccountRecord& a = n->image.account;
        if (a.type != REC_ACCOUNT) continue;
        w.Line('N', FieldText(a.Name));
        const bool known = a.AccountType >= ACCOUNT_BANK && a.AccountType <= ACCOUNT_SALARY;
        w.Line(known ? kTypeLines[a.AccountType] : kTypeLines[ACCOUNT_EXPENSES]);
        if (HasText(a.Comment)) w.Line('D', FieldText(a.Comment));
        w.Line("^");
    }
    w.Line("!Clear:AutoSwitch");
}

void ExportPayees(QifWriter& w, const RecordList& list) {
    w.Line("!Type:Payee");
    for (const RecordNode* n = list.First(); n; n = n->next) {
        const PayeeRecord& p = n->image.payee;
        if (p.type != REC_PAYEE || p.SpecialInternal || n->useCount <= 0) continue;
        w.Line('N', FieldText(p.Name));
        if (HasText(p.DefaultCategory)) w.Line('D', FieldText(p.DefaultCategory));
        if (p.ECCustomer) w.Line("EC");
        w.Line("^");
    }
}

void ExportVatRates(QifWriter& w, const RecordList& list) {
    w.Line("!Type:VatRate");
    for (const RecordNode* n = list.First(); n; n = n->next) {
        const VatRateRecord& v = n->image.vatRate;
        if (v.type != REC_VATRATE || v.SpecialInternal != VAT_ORDINARY) continue;
        w.Line('O', FieldText(v.Order));
        w.Line('N', FieldText(v.DisplayAs));
        if (HasText(v.Comment)) w.Line('D', FieldText(v.Comment));
        char text[400];
        const int len = std::snprintf(text, sizeof text, "V%0.1lf", v.Percentage);
        w.Line(std::string_view(text, len));
        if (v.Default) w.Line("XX");
        w.Line("^");
    }
}

void ExportRegulars(QifWriter& w, const RecordList& list) {
    w.Line("!Type:Regular");
    for (const RecordNode* n = list.First(); n; n = n->next) {
        const RegularTransactionRecord& r = n->image.regular;
        if (r.type != REC_REGULAR) continue;
        w.Date('D', r.last_executed, "NN/DD/YY");
        if (r.frequency == 0) w.Line("FM");
        w.Amount('U', SignedAmount(r.AmountType, r.GrossAmount));
        w.Line('A', FieldText(r.account));
        w.Line('P', FieldText(r.payee));
        if (HasText(r.Comment)) w.Line('M', FieldText(r.Comment));
        w.Line('L', FieldText(r.category));
        w.Line('V', FieldText(r.VatRate));
        w.Line("^");
    }
}

void ExportTransaction(QifWriter& w, const TransactionRecord& t) {
    w.Date('D', t.tx_date, "NN/DD'YY");
    w.Amount('U', SignedAmount(t.AmountType, t.GrossAmount));
    if (t.Reconciled) w.Line("CR");
    if (t.payee) w.Line('P', FieldText(t.payee->image.payee.Name));
    if (static_cast<unsigned char>(t.Comment[0]) >= ' ') w.Line('M', FieldText(t.Comment));
    if (t.category) w.Line('L', FieldText(t.category->image.category.Name));
    // The VAT travels as a split line of its own: the pound sign (0xA3) and the amount.
    w.Line("SVAT");
    w.Amount('\xA3', t.VatAmount);
    w.Line("^");
}

void ExportTransactions(QifWriter& w, const DataSet& data) {
    // One pass sorts the transactions by account, keeping date order within each.
    std::vector<const RecordNode*> accounts;
    for (const RecordNode* n = data.accounts.First(); n; n = n->next)
        if (n->image.type() == REC_ACCOUNT) accounts.push_back(n);
    std::unordered_map<const RecordNode*, std::vector<const TransactionRecord*>> byAccount;
    for (const RecordNode* a : accounts)
        byAccount[a];
    for (const RecordNode* n = data.transactions.First(); n; n = n->next) {
        const TransactionRecord& t = n->image.transaction;
        if (t.type != REC_TRANSACTION || t.account == nullptr) continue;
        auto it = byAccount.find(t.account);
        if (it != byAccount.end()) it->second.push_back(&t);
    }
    for (const RecordNode* a : accounts) {
        const AccountRecord& account = a->image.account;
        w.Line("!Account");
        w.Line('N', FieldText(account.Name));
        w.Line("^");
        // A type outside the list is written as the expense type, as its "T" line is.
        const std::size_t type = static_cast<std::size_t>(account.AccountType);
        const bool known = account.AccountType >= 0 && type < data.accountTypes.size();
        w.Line(std::string("!Type:") +
               (known ? data.accountTypes[type] : data.accountTypes[ACCOUNT_EXPENSES]));
        for (const TransactionRecord* t : byAccount[a])
            ExportTransaction(w, *t);
    }
}

// ---- import -----------------------------------------------------------------------------------

enum class Mode {
    None,
    Categories,
    AccountList,
    AccountHeader,
    Payees,
    VatRates,
    Transactions,
    Regulars
};

constexpr std::size_t kShortText = 20; // names, order keys, display texts
constexpr std::size_t kLongText = 30;  // descriptions and memos
constexpr std::size_t kMaxDataLines = 40;

// Text of a line as it may enter the books: cut, narrowed, control characters as blanks.
std::string Cut(std::string_view text, std::size_t n) {
    return TextForBooks(text.substr(0, std::min(text.size(), n)));
}

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, std::min(text.size(), prefix.size())) == prefix;
}

// The collected lines of one record: code and value.
struct DataLine {
    unsigned char code;
    std::string_view value;
};

class QifReader {
public:
    QifReader(DataSet& data, LineReader& reader, const QifImportOptions& options)
        : data_(data), reader_(reader),
          dateOrder_(options.dateOrder == QifDateOrder::DayFirst ? "DNY" : "NDY") {
        if (!options.account.empty())
            account_ = data_.accounts.Find(StoredText(options.account, kNameWidth));
    }

    QifImportCounts Run() {
        reader_.ClearStop();
        // A file's last line counts whether or not it ends with a line end.
        reader_.TakeLastLineWithoutEnd();
        while (reader_.ReadLine()) {
            const std::string_view line = reader_.Line();
            if (line[0] == '!') {
                if (!Header(line.substr(1))) reader_.ReportLineError("Unrecognised Command");
            } else if (line[0] == '^') {
                Apply();
                count_ = 0;
            } else if (count_ == kMaxDataLines) {
                reader_.ReportLineError("Too Many data lines in section");
            } else {
                texts_[count_++].assign(line);
            }
        }
        AddMissingBuiltInRates();
        return counts_;
    }

private:
    // The built-in rates a VAT-rate section into empty books left missing, as a loaded file
    // would have them: without them, transactions imported later with no VAT would take the
    // first imported rate. The section's own records win over the built-ins of the same name.
    void AddMissingBuiltInRates() {
        if (!builtInRatesDue_) return;
        builtInRatesDue_ = false;
        RecordList builtIns;
        builtIns.SetType(REC_VATRATE);
        builtIns.EnsureVatRates();
        bool haveDefault = false;
        for (const RecordNode* n = data_.vatRates.First(); n; n = n->next)
            haveDefault =
                haveDefault || (n->image.type() == REC_VATRATE && n->image.vatRate.Default);
        for (const RecordNode* n = builtIns.First(); n; n = n->next) {
            if (data_.vatRates.Find(FieldText(n->image.vatRate.Order)) != nullptr) continue;
            RecordImage img = n->image;
            if (haveDefault) img.vatRate.Default = 0;
            data_.vatRates.InsertAlphabetically(img);
        }
    }

    bool Header(std::string_view h) {
        AddMissingBuiltInRates();
        if (StartsWith(h, "Type:Cat")) {
            mode_ = Mode::Categories;
        } else if (StartsWith(h, "Option:AutoSwitch")) {
            mode_ = Mode::AccountList;
        } else if (StartsWith(h, "Account")) {
            if (mode_ != Mode::AccountList) {
                mode_ = Mode::AccountHeader;
                sawAccountHeader_ = true;
            }
        } else if (StartsWith(h, "Clear:AutoSwitch")) {
            mode_ = Mode::None;
        } else if (StartsWith(h, "Type:Payee")) {
            mode_ = Mode::Payees;
        } else if (StartsWith(h, "Type:VatRate")) {
            mode_ = Mode::VatRates;
            // Rates already in the books are never changed; into empty books the built-ins
            // follow the section's own records.
            builtInRatesDue_ = builtInRatesDue_ || data_.vatRates.IsEmpty();
        } else if (StartsWith(h, "Type:Bank") || StartsWith(h, "Type:Cash") ||
                   StartsWith(h, "Type:Expense") || StartsWith(h, "Type:CIS") ||
                   StartsWith(h, "Type:Salary")) {
            mode_ = Mode::Transactions;
            data_.vatRates.EnsureVatRates();
        } else if (StartsWith(h, "Type:Regular")) {
            mode_ = Mode::Regulars;
            data_.vatRates.EnsureVatRates();
        } else {
            return false;
        }
        return true;
    }

    std::span<const DataLine> Lines() const { return {lines_.data(), count_}; }

    void Apply() {
        for (std::size_t i = 0; i < count_; ++i) {
            const std::string& t = texts_[i];
            lines_[i] = {static_cast<unsigned char>(t[0]), std::string_view(t).substr(1)};
        }
        switch (mode_) {
        case Mode::Categories:
            Category();
            break;
        case Mode::AccountList:
            Account();
            break;
        case Mode::AccountHeader:
            AccountHeader();
            break;
        case Mode::Payees:
            Payee();
            break;
        case Mode::VatRates:
            VatRate();
            break;
        case Mode::Transactions:
            Transaction();
            break;
        case Mode::Regulars:
            Regular();
            break;
        case Mode::None:
            break;
        }
    }

    void Category() {
        RecordImage img{};
        CategoryRecord& c = img.category;
        c.type = REC_CATEGORY;
        bool skip = false;
        for (const DataLine& l : Lines()) {
            switch (l.code) {
            case 'N': {
                const std::string name = Cut(l.value, kShortText);
                SetField(c.Name, name);
                skip = skip || StartsWith(name, "_");
                c.CategoryType = StartsWith(name, "VAT") ? CATEGORY_VAT : CATEGORY_INTERNAL;
                break;
            }
            case 'D':
                SetField(c.Comment, Cut(l.value, kLongText));
                break;
            case 'I':
            case 'E':
            case 'V':
                if (c.CategoryType == CATEGORY_INTERNAL) {
                    c.CategoryType = l.code == 'I'   ? CATEGORY_INCOME
                                     : l.code == 'E' ? CATEGORY_EXPENSE
                                                     : CATEGORY_VAT;
                    c.ExclInCashFlow = l.code == 'V';
                }
                break;
            case 'R':
                skip = true;
                break;
            default:
                break;
            }
        }
        if (!skip) data_.categories.InsertAlphabetically(img);
    }

    void Account() {
        RecordImage img{};
        AccountRecord& a = img.account;
        a.type = REC_ACCOUNT;
        for (const DataLine& l : Lines()) {
            if (l.code == 'N')
                SetField(a.Name, Cut(l.value, kShortText));
            else if (l.code == 'D')
                SetField(a.Comment, Cut(l.value, kLongText));
            else if (l.code == 'T')
                SetAccountKind(a, l.value);
        }
        data_.accounts.InsertAlphabetically(img);
    }

    void AccountHeader() {
        for (const DataLine& l : Lines()) {
            if (l.code != 'N') continue;
            account_ = data_.accounts.Find(StoredText(Cut(l.value, kShortText), kNameWidth));
        }
    }

    void Payee() {
        RecordImage img{};
        PayeeRecord& p = img.payee;
        p.type = REC_PAYEE;
        for (const DataLine& l : Lines()) {
            if (l.code == 'N')
                SetField(p.Name, Cut(l.value, kShortText));
            else if (l.code == 'D')
                SetField(p.DefaultCategory, Cut(l.value, kShortText));
            else if (l.code == 'E')
                p.ECCustomer = 1;
        }
        data_.payees.InsertAlphabetically(img);
    }

    void VatRate() {
        RecordImage img{};
        VatRateRecord& v = img.vatRate;
        v.type = REC_VATRATE;
        v.SpecialInternal = VAT_ORDINARY;
        for (const DataLine& l : Lines()) {
            switch (l.code) {
            case 'O':
                SetField(v.Order, Cut(l.value, kShortText));
                break;
            case 'N':
                SetField(v.DisplayAs, Cut(l.value, kShortText));
                break;
            case 'D':
                SetField(v.Comment, Cut(l.value, kLongText));
                break;
            case 'V':
                v.Percentage = ParseAmount(Cut(l.value, kShortText));
                break;
            case 'X':
                v.Default = 1;
                break;
            default:
                break;
            }
        }
        data_.vatRates.InsertAlphabetically(img);
    }

    // Found by name, or made.
    static RecordNode* FindOrMake(RecordList& list, std::string_view value, bool& made) {
        const std::string name = StoredText(Cut(value, kShortText), kNameWidth);
        RecordNode* node = list.Find(name);
        made = node == nullptr;
        return made ? list.Create(name) : node;
    }

    static void Amount(std::string_view value, int32_t& amountType, double& gross) {
        const double amount = ParseAmount(value);
        if (amount < 0) {
            amountType = AMOUNT_DEBIT;
            gross = -amount;
        } else {
            amountType = AMOUNT_CREDIT;
            gross = amount;
        }
    }

    static int32_t CategoryTypeOf(const RecordNode* node) {
        return node ? node->image.category.CategoryType : -1;
    }

    void Transaction() {
        RecordImage img{};
        TransactionRecord& t = img.transaction;
        t.type = REC_TRANSACTION;
        t.account = account_;
        t.AmountType = AMOUNT_DEBIT;
        double vatTotal = 0, otherTotal = 0;
        int splits = 0, vatSplits = 0;
        RecordNode* splitCategory = nullptr;
        bool made = false;
        bool haveU = false;
        std::string_view bankAmount; // a "T" line: the amount as banks write it
        for (const DataLine& l : Lines()) {
            switch (l.code) {
            case 'D': {
                const std::string text(l.value);
                kem_parse_date(&t.tx_date, text.c_str(), dateOrder_, 0);
                break;
            }
            case 'U':
                Amount(l.value, t.AmountType, t.GrossAmount);
                haveU = true;
                break;
            case 'T':
                bankAmount = l.value;
                break;
            case 'C':
                t.Reconciled = !l.value.empty() && static_cast<unsigned char>(l.value[0]) > ' ';
                break;
            case 'P':
                t.payee = FindOrMake(data_.payees, l.value, made);
                break;
            case 'L': {
                t.category = FindOrMake(data_.categories, l.value, made);
                if (made && t.category) {
                    const std::string_view name = FieldText(t.category->image.category.Name);
                    t.category->image.category.CategoryType = StartsWith(name, "VAT") ? CATEGORY_VAT
                                                              : StartsWith(name, "[")
                                                                  ? CATEGORY_INTERNAL
                                                                  : CATEGORY_EXPENSE;
                }
                break;
            }
            case 'M':
                SetField(t.Comment, Cut(l.value, kLongText));
                break;
            case 'S':
                splitCategory = data_.categories.Find(l.value);
                if (splitCategory == nullptr && StartsWith(l.value, "VAT")) {
                    // Cut to the field, the name may be that of a category already there,
                    // which keeps its type.
                    const std::size_t before = data_.categories.Size();
                    splitCategory = data_.categories.Create(l.value);
                    if (splitCategory && data_.categories.Size() > before)
                        splitCategory->image.category.CategoryType = CATEGORY_VAT;
                }
                if (splitCategory &&
                    (t.category == nullptr || CategoryTypeOf(t.category) == CATEGORY_VAT))
                    t.category = splitCategory;
                break;
            case '$':
            case 0xA3:
                if (splitCategory == nullptr) break;
                ++splits;
                if (CategoryTypeOf(splitCategory) == CATEGORY_VAT) {
                    vatTotal += ParseAmount(l.value);
                    ++vatSplits;
                } else {
                    otherTotal += ParseAmount(l.value);
                }
                break;
            case 'V':
                t.vatRate = (StartsWith(l.value, "S") || StartsWith(l.value, "R"))
                                ? data_.vatRates.FindVatRateDefault()
                                : data_.vatRates.FindVatRateByName("Specific");
                break;
            default:
                break;
            }
        }
        if (!haveU && !bankAmount.empty()) Amount(bankAmount, t.AmountType, t.GrossAmount);
        if (t.category == nullptr) t.category = data_.categories.Find("Undefined");
        if (t.payee == nullptr) t.payee = data_.payees.Find("Undefined");
        if (account_ == nullptr) {
            ++(sawAccountHeader_ ? counts_.unknownAccount : counts_.withoutAccount);
            return;
        }
        ++counts_.imported;
        if (vatTotal != 0 && otherTotal != 0) {
            t.VatAmount = std::fabs(vatTotal);
            t.vatRate = data_.vatRates.FindVatRateForAmounts(t.GrossAmount, vatTotal);
        } else if (splits == 1 && vatSplits == 1) {
            // Our own export: the VAT as the one split, the rate following from the amounts.
            t.VatAmount = std::fabs(vatTotal);
            t.vatRate = data_.vatRates.FindVatRateForAmounts(t.GrossAmount, t.VatAmount);
        } else if (t.vatRate != nullptr) {
            t.VatAmount = VatFromGross(t.vatRate, t.GrossAmount);
        }
        RecordNode* node = data_.transactions.InsertByDate(img);
        RecordList::AdjustUseCounts(node->image, +1);
    }

    void Regular() {
        RecordImage img{};
        RegularTransactionRecord& r = img.regular;
        r.type = REC_REGULAR;
        r.frequency = 0;
        r.AmountType = AMOUNT_DEBIT;
        for (const DataLine& l : Lines()) {
            switch (l.code) {
            case 'D': {
                const std::string text(l.value);
                kem_parse_date(&r.last_executed, text.c_str(), dateOrder_, 0);
                break;
            }
            case 'F':
                r.frequency = 0;
                break;
            case 'U':
                Amount(l.value, r.AmountType, r.GrossAmount);
                break;
            case 'A':
                SetField(r.account, Cut(l.value, kShortText));
                break;
            case 'P':
                SetField(r.payee, Cut(l.value, kShortText));
                break;
            case 'L':
                SetField(r.category, Cut(l.value, kShortText));
                break;
            case 'M':
                SetField(r.Comment, Cut(l.value, kLongText));
                break;
            case 'V':
                SetField(r.VatRate, Cut(l.value, kShortText));
                break;
            default:
                break;
            }
        }
        data_.regulars.InsertByDate(img);
    }

    DataSet& data_;
    LineReader& reader_;
    const char* dateOrder_;
    Mode mode_ = Mode::None;
    RecordNode* account_ = nullptr;
    bool sawAccountHeader_ = false;
    bool builtInRatesDue_ = false;
    QifImportCounts counts_;
    std::array<std::string, kMaxDataLines> texts_;
    std::array<DataLine, kMaxDataLines> lines_{};
    std::size_t count_ = 0;
};

} // namespace

int32_t App::DoExPortQIF(Books& books, const std::string& path) {
    TextOutput out(books.port);
    if (!out.OpenOutput(path)) return out.Status();
    kem_app_trace(4, "App::DoExPortQIF");
    QifWriter w(out);
    const DataSet& data = books.data;
    ExportCategories(w, data.categories);
    ExportAccountList(w, data.accounts);
    ExportPayees(w, data.payees);
    ExportVatRates(w, data.vatRates);
    ExportRegulars(w, data.regulars);
    ExportTransactions(w, data);
    return out.Close();
}

QifImportCounts ReadQif(DataSet& data, LineReader& reader, const QifImportOptions& options) {
    return QifReader(data, reader, options).Run();
}

// For the lists alone (the fuzz targets): the counts are not needed.
void ReadQif(DataSet& data, LineReader& reader) {
    static_cast<void>(ReadQif(data, reader, QifImportOptions{}));
}

namespace {

std::string Transactions(int n) {
    return std::to_string(n) + (n == 1 ? " transaction" : " transactions");
}

} // namespace

int32_t ImportQif(Books& books, const std::string& path, const QifImportOptions& options,
                  QifImportCounts* counts) {
    if (counts) *counts = {};
    if (!options.account.empty() &&
        books.data.accounts.Find(StoredText(options.account, kNameWidth)) == nullptr) {
        books.port.ShowStatus("Error, no account named \"" + options.account + "\"");
        return KEM_S_INVALID_CALL;
    }
    LineReader reader(books.port);
    if (!reader.OpenInput(path)) return reader.ErrorStatus();
    const QifImportCounts read = ReadQif(books.data, reader, options);
    reader.Close();
    books.port.MarkUnsaved();
    books.changes.Announce(Change::Many());
    if (counts) *counts = read;
    if (reader.ErrorStatus() != 0) return reader.ErrorStatus();
    // Dropped transactions are said, so that a statement of one account read without naming
    // the account cannot look like a success.
    if (read.withoutAccount > 0)
        books.port.ShowStatus("Dropped " + Transactions(read.withoutAccount) +
                              " that came before any account: choose the account "
                              "to import them into");
    if (read.unknownAccount > 0)
        books.port.ShowStatus("Dropped " + Transactions(read.unknownAccount) +
                              " of accounts that are not in the books");
    return 0;
}
