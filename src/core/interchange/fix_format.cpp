#include "core/interchange/fix_format.h"

#include "core/interchange/book_limits.h"
#include "core/interchange/fix_message.h"
#include "core/interchange/stored_text.h"
#include "core/interchange/text_output.h"
#include "core/runtime/calendar.h"
#include "core/runtime/platform/os_file.h"
#include "core/runtime/status.h"
#include "core/runtime/trace.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <utility>

namespace {

using Column = std::pair<int, const char*>;

struct Section {
    const char* title;
    std::initializer_list<Column> columns;
};

const Section kOptionsSection{"! Options",
                              {{1, "Message Type"},
                               {11, "InstallationDate"},
                               {23, "AutoBackupOnExit"},
                               {24, "AutoSaveManualEntries"},
                               {25, "Width"},
                               {26, "Height"},
                               {27, "AccountEntry"},
                               {28, "YearStart"},
                               {29, "YearEne"},
                               {30, "QuarterStart"},
                               {31, "QuarterStart"},
                               {32, "Col Widths"},
                               {33, "Col Widths"}}};
const Section kCategoriesSection{"! Categories",
                                 {{1, "Message Type"},
                                  {2, "Name"},
                                  {3, "Comment"},
                                  {4, "CategoryType"},
                                  {8, "ExclInCashFlow"},
                                  {18, "Default Vat Rate"}}};
const Section kAccountsSection{"! Accounts",
                               {{1, "Message Type"},
                                {2, "Name"},
                                {3, "Comment"},
                                {4, "AccountType"},
                                {6, "CanReconcile"},
                                {7, "VatIsApplicable"},
                                {8, "ExclInCashFlow"},
                                {9, "LastStatementDate"},
                                {10, "LastEndingBalance"},
                                {21, "ColHdgs"}}};
const Section kPayeesSection{
    "! Payees",
    {{1, "Message Type"}, {2, "Name"}, {3, "Comment"}, {5, "EC Customer"}, {4, "SpecialInternal"}}};
const Section kVatRatesSection{"! VatRates",
                               {{1, "Message Type"},
                                {5, "Order"},
                                {2, "Name"},
                                {18, "Percentage"},
                                {3, "Comment"},
                                {4, "SpecialInternal"},
                                {15, "Default"}}};
const Section kRegularSection{"! RegularTransaction",
                              {{1, "Message Type"},
                               {2, "Name"},
                               {3, "Comment"},
                               {4, "AccountType"},
                               {11, "last_executed"},
                               {12, "frequency"},
                               {13, "account"},
                               {14, "payee"},
                               {15, "category"},
                               {16, "AmountType"},
                               {17, "GrossAmount"},
                               {18, "VatRate"}}};
const Section kTransactionSection{"! TransactionRecord",
                                  {{1, "Message Type"},
                                   {11, "tx_date"},
                                   {13, "account"},
                                   {14, "payee"},
                                   {15, "category"},
                                   {3, "Comment"},
                                   {19, "Reconciled"},
                                   {16, "AmountType"},
                                   {17, "GrossAmount"},
                                   {20, "VatAmount"}}};
// The VAT scheme's entries (Entry 0 the scheme, 1 a flat rate percentage, 2 a capital
// expenditure category), written only for books that hold any.
const Section kVatSchemeSection{"! VatScheme",
                                {{1, "Message Type"},
                                 {4, "Entry"},
                                 {5, "Scheme"},
                                 {11, "Date"},
                                 {18, "Percentage"},
                                 {2, "Category"}}};

// What bank statements taught the books, each section written only for books that hold any.
const Section kImportRuleSection{"! ImportRules",
                                 {{1, "Message Type"},
                                  {4, "Kind"},
                                  {3, "Text"},
                                  {13, "account"},
                                  {14, "payee"},
                                  {15, "category"},
                                  {35, "HasVatRate"},
                                  {18, "VatRate"},
                                  {34, "Learnt"}}};
const Section kBankLayoutSection{"! BankLayouts",
                                 {{1, "Message Type"},
                                  {2, "Name"},
                                  {36, "Separator"},
                                  {37, "Quote"},
                                  {38, "SkipLines"},
                                  {39, "Header"},
                                  {40, "DateColumn"},
                                  {41, "DateOrder"},
                                  {42, "AmountColumn"},
                                  {43, "DebitColumn"},
                                  {44, "CreditColumn"},
                                  {45, "Negate"},
                                  {46, "DescriptionColumns"},
                                  {47, "ReferenceColumn"},
                                  {48, "DecimalComma"}}};
const Section kImportedLineSection{"! ImportedLines",
                                   {{1, "Message Type"},
                                    {13, "account"},
                                    {11, "tx_date"},
                                    {49, "LineDate"},
                                    {16, "AmountType"},
                                    {17, "GrossAmount"},
                                    {3, "Description"},
                                    {50, "BankId"},
                                    {51, "Archived"}}};

class FixWriter {
public:
    explicit FixWriter(TextOutput& out) : out_(out) {}

    void BeginSection(const Section& section) {
        if (sections_++ > 0) out_.WriteLine("!");
        out_.WriteLine(section.title);
        char line[80];
        for (const Column& c : section.columns) {
            const int n = std::snprintf(line, sizeof line, "!\t%d\t%s\n", c.first, c.second);
            out_.Write(std::string_view(line, n));
        }
    }

    // Every record starts from an empty message.
    FixMessage& Begin(const char* kind) {
        msg_.Clear();
        msg_.Set(FIX_MSG_TYPE, kind);
        return msg_;
    }
    void End() {
        EncodeMsg(msg_, line_);
        out_.WriteLine(line_);
    }

private:
    TextOutput& out_;
    FixMessage msg_;
    std::string line_;
    int sections_ = 0;
};

// A control character inside a value would end it early (or split the line) when read back.
template <std::size_t N> void SetText(FixMessage& m, int tag, const char (&field)[N]) {
    m.Set(tag, BlankControlCharacters(FieldText(field)));
}

void WhenSet(FixMessage& m, int tag, uint8_t flag) {
    if (flag) m.SetFlag(tag, true);
}

std::string LinkedName(const RecordNode* node) {
    return node ? BlankControlCharacters(FieldText(node->image.account.Name)) : std::string();
}

void WriteOptions(FixWriter& w, const Options& o) {
    FixMessage& m = w.Begin("O");
    m.SetInt(FIX_DATE, o.InstallationDate);
    m.SetFlag(FIX_AUTO_BACKUP, o.AutoBackupOnExit);
    m.SetFlag(FIX_AUTO_SAVE, o.AutoSaveManualEntries);
    m.SetInt(FIX_WIDTH, o.Width);
    m.SetInt(FIX_HEIGHT, o.Height);
    SetText(m, FIX_ACCOUNT_ENTRY, o.AccountEntry);
    m.SetInt(FIX_YEAR_START, o.YearStart);
    m.SetInt(FIX_YEAR_END, o.YearEnd);
    m.SetInt(FIX_QUARTER_START, o.QuarterStart);
    m.SetInt(FIX_QUARTER_END, o.QuarterEnd);
    char number[16];
    m.SetCount(FIX_DISPLAY_WIDTHS, 9);
    for (int16_t width : o.DisplayColWidths) {
        std::snprintf(number, sizeof number, "%d", width);
        m.AddGroupValue(number);
    }
    m.SetCount(FIX_ENTRY_WIDTHS, 8);
    for (int16_t width : o.EntryColWidths) {
        std::snprintf(number, sizeof number, "%d", width);
        m.AddGroupValue(number);
    }
    w.End();
}

void WriteCategories(FixWriter& w, const RecordList& list) {
    for (const RecordNode* n = list.First(); n; n = n->next) {
        const CategoryRecord& c = n->image.category;
        if (c.type != REC_CATEGORY || c.CategoryType == 0 || n->useCount <= 0) continue;
        FixMessage& m = w.Begin("C");
        SetText(m, FIX_SYMBOL, c.Name);
        SetText(m, FIX_TEXT, c.Comment);
        m.SetInt(FIX_TYPE, c.CategoryType);
        WhenSet(m, FIX_EXCL_IN_CASH_FLOW, c.ExclInCashFlow);
        SetText(m, FIX_VAT_RATE, c.DefaultVatRate);
        w.End();
    }
}

void WriteAccounts(FixWriter& w, const RecordList& list) {
    for (const RecordNode* n = list.First(); n; n = n->next) {
        const AccountRecord& a = n->image.account;
        if (a.type != REC_ACCOUNT) continue;
        FixMessage& m = w.Begin("A");
        SetText(m, FIX_SYMBOL, a.Name);
        SetText(m, FIX_TEXT, a.Comment);
        m.SetInt(FIX_ACCOUNT_TYPE, a.AccountType);
        WhenSet(m, FIX_CAN_RECONCILE, a.CanReconcile);
        WhenSet(m, FIX_VAT_APPLICABLE, a.VatIsApplicable);
        WhenSet(m, FIX_EXCL_IN_CASH_FLOW, a.ExclInCashFlow);
        if (a.LastStatementDate > 0) {
            m.SetInt(FIX_LAST_STATEMENT_DATE, a.LastStatementDate);
            m.SetAmount(FIX_LAST_ENDING_BALANCE, a.LastEndingBalance);
        }
        m.SetCount(FIX_NUM_REPEATS, 2);
        const std::string debit = BlankControlCharacters(FieldText(a.ColHdgs[0]));
        const std::string credit = BlankControlCharacters(FieldText(a.ColHdgs[1]));
        // An empty value is not written, so an empty debit title before a credit title is written
        // as a blank (read back as empty): the credit title would otherwise be read as the debit
        // title. Empty titles anywhere else read back as they are.
        m.AddGroupValue(debit.empty() && !credit.empty() ? std::string_view(" ")
                                                         : std::string_view(debit));
        m.AddGroupValue(credit);
        w.End();
    }
}

void WritePayees(FixWriter& w, const RecordList& list) {
    for (const RecordNode* n = list.First(); n; n = n->next) {
        const PayeeRecord& p = n->image.payee;
        if (p.type != REC_PAYEE) continue;
        FixMessage& m = w.Begin("P");
        SetText(m, FIX_SYMBOL, p.Name);
        SetText(m, FIX_TEXT, p.DefaultCategory);
        WhenSet(m, FIX_TYPE, p.SpecialInternal);
        WhenSet(m, FIX_ACCOUNT_TYPE, p.ECCustomer);
        w.End();
    }
}

void WriteVatRates(FixWriter& w, const RecordList& list) {
    for (const RecordNode* n = list.First(); n; n = n->next) {
        const VatRateRecord& v = n->image.vatRate;
        if (v.type != REC_VATRATE) continue;
        FixMessage& m = w.Begin("V");
        SetText(m, FIX_ACCOUNT_TYPE, v.Order);
        SetText(m, FIX_SYMBOL, v.DisplayAs);
        m.SetAmount(FIX_VAT_RATE, v.Percentage);
        if (static_cast<unsigned char>(v.Comment[0]) >= ' ') SetText(m, FIX_TEXT, v.Comment);
        if (v.SpecialInternal != 0) m.SetInt(FIX_TYPE, v.SpecialInternal);
        WhenSet(m, FIX_CATEGORY, v.Default);
        w.End();
    }
}

void WriteRegulars(FixWriter& w, const RecordList& list) {
    for (const RecordNode* n = list.First(); n; n = n->next) {
        const RegularTransactionRecord& r = n->image.regular;
        if (r.type != REC_REGULAR) continue;
        FixMessage& m = w.Begin("R");
        m.SetInt(FIX_DATE, r.last_executed);
        m.SetInt(FIX_FREQUENCY, r.frequency);
        SetText(m, FIX_ACCOUNT, r.account);
        SetText(m, FIX_PAYEE, r.payee);
        SetText(m, FIX_CATEGORY, r.category);
        SetText(m, FIX_TEXT, r.Comment);
        m.SetInt(FIX_AMOUNT_TYPE, r.AmountType);
        m.SetAmount(FIX_GROSS_AMOUNT, r.GrossAmount);
        SetText(m, FIX_VAT_RATE, r.VatRate);
        w.End();
    }
}

void WriteTransactions(FixWriter& w, const RecordList& list) {
    for (const RecordNode* n = list.First(); n; n = n->next) {
        const TransactionRecord& t = n->image.transaction;
        if (t.type != REC_TRANSACTION) continue;
        FixMessage& m = w.Begin("T");
        m.SetInt(FIX_DATE, t.tx_date);
        if (t.account) m.Set(FIX_ACCOUNT, LinkedName(t.account));
        if (t.payee) m.Set(FIX_PAYEE, LinkedName(t.payee));
        if (t.category) m.Set(FIX_CATEGORY, LinkedName(t.category));
        SetText(m, FIX_TEXT, t.Comment);
        WhenSet(m, FIX_RECONCILED, t.Reconciled);
        m.SetInt(FIX_AMOUNT_TYPE, t.AmountType);
        m.SetAmount(FIX_GROSS_AMOUNT, t.GrossAmount);
        m.SetAmount(FIX_VAT_AMOUNT, t.VatAmount);
        w.End();
    }
}

void WriteVatScheme(FixWriter& w, const VatScheme& scheme) {
    FixMessage& settings = w.Begin("S");
    settings.SetInt(FIX_TYPE, VAT_SCHEME_SETTINGS);
    settings.SetInt(FIX_ACCOUNT_TYPE, scheme.flatRate ? 1 : 0);
    if (scheme.firstYearUntil > 0) settings.SetInt(FIX_DATE, scheme.firstYearUntil);
    w.End();
    for (const FlatRatePercentage& rate : scheme.rates) {
        FixMessage& m = w.Begin("S");
        m.SetInt(FIX_TYPE, VAT_SCHEME_RATE);
        m.SetInt(FIX_DATE, rate.from);
        m.SetAmount(FIX_VAT_RATE, rate.percentage);
        w.End();
    }
    for (const std::string& name : scheme.capitalCategories) {
        FixMessage& m = w.Begin("S");
        m.SetInt(FIX_TYPE, VAT_SCHEME_CAPITAL_CATEGORY);
        m.Set(FIX_SYMBOL, BlankControlCharacters(name));
        w.End();
    }
}

void WriteImportRules(FixWriter& w, const std::vector<ImportRule>& rules) {
    for (const ImportRule& rule : rules) {
        FixMessage& m = w.Begin("I");
        m.SetInt(FIX_TYPE, rule.kind);
        m.Set(FIX_TEXT, BlankControlCharacters(rule.text));
        m.Set(FIX_ACCOUNT, BlankControlCharacters(rule.account));
        m.Set(FIX_PAYEE, BlankControlCharacters(rule.payee));
        m.Set(FIX_CATEGORY, BlankControlCharacters(rule.category));
        if (rule.vatRate) {
            m.SetFlag(FIX_HAS_VAT_RATE, true);
            m.Set(FIX_VAT_RATE, BlankControlCharacters(*rule.vatRate));
        }
        if (rule.learnt) m.SetFlag(FIX_LEARNT, true);
        w.End();
    }
}

void WriteBankLayouts(FixWriter& w, const std::vector<SavedBankLayout>& layouts) {
    for (const SavedBankLayout& layout : layouts) {
        FixMessage& m = w.Begin("L");
        m.Set(FIX_SYMBOL, BlankControlCharacters(layout.name));
        m.SetInt(FIX_SEPARATOR, static_cast<unsigned char>(layout.separator));
        m.SetInt(FIX_QUOTE, static_cast<unsigned char>(layout.quote));
        m.SetInt(FIX_SKIP_LINES, layout.skipLines);
        m.SetFlag(FIX_HEADER, layout.header);
        m.SetInt(FIX_DATE_COLUMN, layout.dateColumn);
        m.SetInt(FIX_DATE_ORDER, static_cast<int>(layout.dateOrder));
        m.SetInt(FIX_AMOUNT_COLUMN, layout.amountColumn);
        m.SetInt(FIX_DEBIT_COLUMN, layout.debitColumn);
        m.SetInt(FIX_CREDIT_COLUMN, layout.creditColumn);
        m.SetFlag(FIX_NEGATE, layout.negate);
        std::string columns;
        for (const int column : layout.descriptionColumns) {
            if (!columns.empty()) columns += ',';
            columns += std::to_string(column);
        }
        m.Set(FIX_DESCRIPTION_COLUMNS, columns);
        m.SetInt(FIX_REFERENCE_COLUMN, layout.referenceColumn);
        m.SetFlag(FIX_DECIMAL_COMMA, layout.decimalComma);
        w.End();
    }
}

void WriteImportedLines(FixWriter& w, const std::vector<ImportedLine>& lines) {
    for (const ImportedLine& line : lines) {
        if (!ImportedLineKept(line)) continue;
        FixMessage& m = w.Begin("B");
        m.Set(FIX_ACCOUNT, LinkedName(line.account));
        m.SetInt(FIX_DATE, line.txDate);
        m.SetInt(FIX_LINE_DATE, line.lineDate);
        m.SetInt(FIX_AMOUNT_TYPE, line.side);
        m.SetAmount(FIX_GROSS_AMOUNT, static_cast<double>(line.pence) / 100);
        m.Set(FIX_TEXT, BlankControlCharacters(line.description));
        m.Set(FIX_BANK_ID, BlankControlCharacters(line.bankId));
        if (line.archived) m.SetFlag(FIX_ARCHIVED, true);
        w.End();
    }
}

// ---- reading ----------------------------------------------------------------------------------

template <std::size_t N> void GetText(const FixMessage& m, int tag, char (&field)[N]) {
    SetField(field, m.Get(tag));
}

// The numbers of one record as the books hold them. An absent field gives 0, as the format has
// it; a value that is no number, not whole where a whole number belongs, or past what its field
// holds makes the record unfit, and it is refused whole.
class Values {
public:
    explicit Values(const FixMessage& m) : m_(m) {}

    int32_t Int(int tag, int64_t low = INT32_MIN, int64_t high = INT32_MAX) {
        return Whole(m_.Get(tag), low, high);
    }
    int16_t Short(std::string_view text) {
        return static_cast<int16_t>(Whole(text, INT16_MIN, INT16_MAX));
    }
    // A day of the books; 0 (no date) only where the field may be empty.
    int32_t Day(int tag, bool noneAllowed) {
        const int32_t day = Int(tag);
        if (!(day == 0 ? noneAllowed : DayFitsBooks(day))) fit_ = false;
        return day;
    }
    double Amount(int tag) {
        const std::string_view text = m_.Get(tag);
        if (text.empty()) return 0;
        const std::optional<double> value = FixParseNumber(text);
        if (!value || !AmountFitsBooks(*value)) {
            fit_ = false;
            return 0;
        }
        return *value;
    }
    // A name that must find its record when it is given.
    RecordNode* Link(const RecordList& list, int tag) {
        const std::string_view value = m_.Get(tag);
        if (value.empty()) return nullptr;
        RecordNode* node = Find(list, value);
        if (node == nullptr) fit_ = false;
        return node;
    }
    static RecordNode* Find(const RecordList& list, std::string_view value) {
        if (value.empty()) return nullptr;
        const unsigned char first = static_cast<unsigned char>(value[0]);
        if (first < ' ' || first >= 0x7F) return nullptr;
        return list.Find(StoredText(value, kNameField));
    }
    bool Fit() const { return fit_; }

private:
    int32_t Whole(std::string_view text, int64_t low, int64_t high) {
        if (text.empty()) return 0;
        const std::optional<double> value = FixParseNumber(text);
        if (!value ||
            !(*value >= static_cast<double>(low) && *value <= static_cast<double>(high)) ||
            *value != std::trunc(*value)) {
            fit_ = false;
            return 0;
        }
        return static_cast<int32_t>(*value);
    }

    const FixMessage& m_;
    bool fit_ = true;
};

bool ReadOptions(const FixMessage& m, Options& options) {
    Values v(m);
    Options o = options;
    o.InstallationDate = v.Day(FIX_DATE, true);
    o.AutoBackupOnExit = m.GetFlag(FIX_AUTO_BACKUP);
    o.AutoSaveManualEntries = m.GetFlag(FIX_AUTO_SAVE);
    o.Width = static_cast<int16_t>(v.Int(FIX_WIDTH, INT16_MIN, INT16_MAX));
    o.Height = static_cast<int16_t>(v.Int(FIX_HEIGHT, INT16_MIN, INT16_MAX));
    GetText(m, FIX_ACCOUNT_ENTRY, o.AccountEntry);
    o.YearStart = v.Day(FIX_YEAR_START, true);
    o.YearEnd = v.Day(FIX_YEAR_END, true);
    o.QuarterStart = v.Day(FIX_QUARTER_START, true);
    o.QuarterEnd = v.Day(FIX_QUARTER_END, true);
    for (int i = 0; i < 9; ++i)
        o.DisplayColWidths[i] = v.Short(m.GroupValue(FIX_DISPLAY_WIDTHS, i));
    for (int i = 0; i < 8; ++i)
        o.EntryColWidths[i] = v.Short(m.GroupValue(FIX_ENTRY_WIDTHS, i));
    if (v.Fit()) options = o;
    return v.Fit();
}

bool ReadAccount(const FixMessage& m, DataSet& data) {
    Values v(m);
    RecordImage img{};
    AccountRecord& a = img.account;
    a.type = REC_ACCOUNT;
    GetText(m, FIX_SYMBOL, a.Name);
    GetText(m, FIX_TEXT, a.Comment);
    a.AccountType = v.Int(FIX_ACCOUNT_TYPE);
    a.CanReconcile = m.GetFlag(FIX_CAN_RECONCILE);
    a.VatIsApplicable = m.GetFlag(FIX_VAT_APPLICABLE);
    a.ExclInCashFlow = m.GetFlag(FIX_EXCL_IN_CASH_FLOW);
    a.LastStatementDate = v.Day(FIX_LAST_STATEMENT_DATE, true);
    a.LastEndingBalance = v.Amount(FIX_LAST_ENDING_BALANCE);
    SetField(a.ColHdgs[0], m.GroupValue(FIX_NUM_REPEATS, 0));
    SetField(a.ColHdgs[1], m.GroupValue(FIX_NUM_REPEATS, 1));
    if (v.Fit()) data.accounts.InsertAlphabetically(img);
    return v.Fit();
}

bool ReadCategory(const FixMessage& m, DataSet& data) {
    Values v(m);
    RecordImage img{};
    CategoryRecord& c = img.category;
    c.type = REC_CATEGORY;
    GetText(m, FIX_SYMBOL, c.Name);
    GetText(m, FIX_TEXT, c.Comment);
    c.CategoryType = v.Int(FIX_TYPE);
    c.ExclInCashFlow = m.GetFlag(FIX_EXCL_IN_CASH_FLOW);
    GetText(m, FIX_VAT_RATE, c.DefaultVatRate);
    if (v.Fit()) data.categories.InsertAlphabetically(img);
    return v.Fit();
}

bool ReadPayee(const FixMessage& m, DataSet& data) {
    RecordImage img{};
    PayeeRecord& p = img.payee;
    p.type = REC_PAYEE;
    GetText(m, FIX_SYMBOL, p.Name);
    GetText(m, FIX_TEXT, p.DefaultCategory);
    p.SpecialInternal = m.GetFlag(FIX_TYPE);
    p.ECCustomer = m.GetFlag(FIX_ACCOUNT_TYPE);
    data.payees.InsertAlphabetically(img);
    return true;
}

bool ReadVatRate(const FixMessage& m, DataSet& data) {
    Values v(m);
    RecordImage img{};
    VatRateRecord& r = img.vatRate;
    r.type = REC_VATRATE;
    GetText(m, FIX_ACCOUNT_TYPE, r.Order);
    GetText(m, FIX_SYMBOL, r.DisplayAs);
    GetText(m, FIX_TEXT, r.Comment);
    r.SpecialInternal = static_cast<uint8_t>(v.Int(FIX_TYPE, 0, UINT8_MAX));
    r.Default = m.GetFlag(FIX_CATEGORY);
    r.Percentage = v.Amount(FIX_VAT_RATE);
    if (v.Fit()) data.vatRates.InsertAlphabetically(img);
    return v.Fit();
}

bool ReadRegular(const FixMessage& m, DataSet& data) {
    data.vatRates.EnsureVatRates();
    Values v(m);
    RecordImage img{};
    RegularTransactionRecord& r = img.regular;
    r.type = REC_REGULAR;
    r.last_executed = v.Day(FIX_DATE, true); // never posted yet: no date
    r.frequency = v.Int(FIX_FREQUENCY);
    GetText(m, FIX_ACCOUNT, r.account);
    GetText(m, FIX_PAYEE, r.payee);
    GetText(m, FIX_CATEGORY, r.category);
    GetText(m, FIX_TEXT, r.Comment);
    r.AmountType = v.Int(FIX_AMOUNT_TYPE, AMOUNT_DEBIT, AMOUNT_CREDIT);
    r.GrossAmount = v.Amount(FIX_GROSS_AMOUNT);
    GetText(m, FIX_VAT_RATE, r.VatRate);
    if (v.Fit()) data.regulars.InsertByDate(img);
    return v.Fit();
}

void ReadVatSchemeEntry(const FixMessage& m, VatScheme& scheme) {
    switch (m.GetInt(FIX_TYPE)) {
    case VAT_SCHEME_SETTINGS:
        scheme.flatRate = m.GetInt(FIX_ACCOUNT_TYPE) == 1;
        scheme.firstYearUntil = std::max(m.GetInt(FIX_DATE), 0);
        break;
    case VAT_SCHEME_RATE: {
        const double percentage = m.GetAmount(FIX_VAT_RATE);
        if (percentage > 0 && percentage < 100)
            scheme.SetRate(std::max(m.GetInt(FIX_DATE), 0), percentage);
        break;
    }
    case VAT_SCHEME_CAPITAL_CATEGORY: {
        char name[kNameWidth];
        SetField(name, m.Get(FIX_SYMBOL));
        scheme.AddCapitalCategory(FieldText(name));
        break;
    }
    default:
        break;
    }
}

bool ReadTransaction(const FixMessage& m, DataSet& data) {
    data.vatRates.EnsureVatRates();
    Values v(m);
    RecordImage img{};
    TransactionRecord& t = img.transaction;
    t.type = REC_TRANSACTION;
    t.tx_date = v.Day(FIX_DATE, false);
    // Every account and name is in the backup before its transactions; the internal categories
    // are not, and their transactions take the "Undefined" one.
    t.account = v.Link(data.accounts, FIX_ACCOUNT);
    t.payee = v.Link(data.payees, FIX_PAYEE);
    t.category = Values::Find(data.categories, m.Get(FIX_CATEGORY));
    GetText(m, FIX_TEXT, t.Comment);
    t.Reconciled = m.GetFlag(FIX_RECONCILED);
    t.AmountType = v.Int(FIX_AMOUNT_TYPE, AMOUNT_DEBIT, AMOUNT_CREDIT);
    t.GrossAmount = v.Amount(FIX_GROSS_AMOUNT);
    t.VatAmount = v.Amount(FIX_VAT_AMOUNT);
    if (!v.Fit()) return false;
    t.vatRate = data.vatRates.FindVatRateForAmounts(t.GrossAmount, t.VatAmount);
    if (t.category == nullptr) t.category = data.categories.Find("Undefined");
    if (t.payee == nullptr) t.payee = data.payees.Find("Undefined");
    RecordNode* node = data.transactions.InsertByDate(img);
    RecordList::AdjustUseCounts(node->image, +1);
    return true;
}

// The records read as the load reads them from a database file, so that both keep the same.
bool ReadImportRule(const FixMessage& m, DataSet& data) {
    Values v(m);
    ImportRuleRecord r{};
    r.type = REC_IMPORT_RULE;
    r.Kind = static_cast<uint8_t>(v.Int(FIX_TYPE, 0, UINT8_MAX));
    GetText(m, FIX_TEXT, r.Text);
    GetText(m, FIX_ACCOUNT, r.Account);
    GetText(m, FIX_PAYEE, r.Payee);
    GetText(m, FIX_CATEGORY, r.Category);
    r.HasVatRate = m.GetFlag(FIX_HAS_VAT_RATE);
    GetText(m, FIX_VAT_RATE, r.VatRate);
    r.Learnt = m.GetFlag(FIX_LEARNT);
    RecordImage image{};
    std::memcpy(image.bytes, &r, sizeof r);
    return v.Fit() && ReadImportRuleRecord(data.importRules, image);
}

bool ReadBankLayout(const FixMessage& m, DataSet& data) {
    Values v(m);
    constexpr int64_t kColumns = 1000;
    BankLayoutRecord r{};
    r.type = REC_BANK_LAYOUT;
    GetText(m, FIX_SYMBOL, r.Name);
    r.Separator = static_cast<uint8_t>(v.Int(FIX_SEPARATOR, 0, UINT8_MAX));
    r.Quote = static_cast<uint8_t>(v.Int(FIX_QUOTE, 0, UINT8_MAX));
    r.SkipLines = v.Int(FIX_SKIP_LINES, 0);
    r.Header = m.GetFlag(FIX_HEADER);
    r.DateColumn = static_cast<int16_t>(v.Int(FIX_DATE_COLUMN, 0, kColumns));
    r.DateOrder = static_cast<uint8_t>(v.Int(FIX_DATE_ORDER, 0, 2));
    r.AmountColumn = static_cast<int16_t>(v.Int(FIX_AMOUNT_COLUMN, 0, kColumns));
    r.DebitColumn = static_cast<int16_t>(v.Int(FIX_DEBIT_COLUMN, 0, kColumns));
    r.CreditColumn = static_cast<int16_t>(v.Int(FIX_CREDIT_COLUMN, 0, kColumns));
    r.Negate = m.GetFlag(FIX_NEGATE);
    r.ReferenceColumn = static_cast<int16_t>(v.Int(FIX_REFERENCE_COLUMN, 0, kColumns));
    r.DecimalComma = m.GetFlag(FIX_DECIMAL_COMMA);
    std::string_view columns = m.Get(FIX_DESCRIPTION_COLUMNS);
    while (!columns.empty()) {
        const std::size_t comma = std::min(columns.find(','), columns.size());
        const std::optional<double> column = FixParseNumber(columns.substr(0, comma));
        if (!column || *column < 1 || *column > kColumns || *column != std::trunc(*column) ||
            r.DescriptionCount >= static_cast<int16_t>(SavedBankLayout::kMaxDescriptionColumns))
            return false;
        r.DescriptionColumns[r.DescriptionCount++] = static_cast<int16_t>(*column);
        columns.remove_prefix(std::min(comma + 1, columns.size()));
    }
    RecordImage image{};
    std::memcpy(image.bytes, &r, sizeof r);
    return v.Fit() && ReadBankLayoutRecord(data.bankLayouts, image);
}

bool ReadImportedLine(const FixMessage& m, DataSet& data) {
    Values v(m);
    ImportedLineRecord r{};
    r.type = REC_IMPORTED_LINE;
    GetText(m, FIX_ACCOUNT, r.Account);
    r.TxDate = v.Day(FIX_DATE, false);
    r.LineDate = v.Day(FIX_LINE_DATE, false);
    r.Side = static_cast<uint8_t>(v.Int(FIX_AMOUNT_TYPE, AMOUNT_DEBIT, AMOUNT_CREDIT));
    r.Pence = std::llround(v.Amount(FIX_GROSS_AMOUNT) * 100);
    GetText(m, FIX_TEXT, r.Description);
    GetText(m, FIX_BANK_ID, r.BankId);
    r.Archived = m.GetFlag(FIX_ARCHIVED) ? 1 : 0;
    RecordImage image{};
    std::memcpy(image.bytes, &r, sizeof r);
    return v.Fit() && ReadImportedLineRecord(data.importedLines, data.accounts, image);
}

bool IsRecordKind(char kind) {
    return std::string_view("ACOPVRTSILB").find(kind) != std::string_view::npos;
}

} // namespace

int32_t App::DoExPortFIX(Books& books, const std::string& path) {
    kem_app_trace(4, "App::DoExPortFIX");
    TextOutput out(books.port);
    if (!out.OpenOutput(path)) return out.Status();

    const std::string date = kem_format_date(kem_today(), "DD-MMMM-YYYY, ");
    const std::string time = kem_format_time(kem_time_of_day(), "HH:MM");
    out.WriteLine("!");
    out.WriteLine("! TAVO backup, " + date + time);
    out.WriteLine("!");
    out.WriteLine("!");

    const DataSet& data = books.data;
    FixWriter w(out);
    w.BeginSection(kOptionsSection);
    WriteOptions(w, data.options);
    w.BeginSection(kCategoriesSection);
    WriteCategories(w, data.categories);
    w.BeginSection(kAccountsSection);
    WriteAccounts(w, data.accounts);
    w.BeginSection(kPayeesSection);
    WritePayees(w, data.payees);
    w.BeginSection(kVatRatesSection);
    WriteVatRates(w, data.vatRates);
    w.BeginSection(kRegularSection);
    WriteRegulars(w, data.regulars);
    w.BeginSection(kTransactionSection);
    WriteTransactions(w, data.transactions);
    if (!data.vatScheme.Empty()) {
        w.BeginSection(kVatSchemeSection);
        WriteVatScheme(w, data.vatScheme);
    }
    if (!data.importRules.empty()) {
        w.BeginSection(kImportRuleSection);
        WriteImportRules(w, data.importRules);
    }
    if (!data.bankLayouts.empty()) {
        w.BeginSection(kBankLayoutSection);
        WriteBankLayouts(w, data.bankLayouts);
    }
    if (!data.importedLines.empty()) {
        w.BeginSection(kImportedLineSection);
        WriteImportedLines(w, data.importedLines);
    }
    return out.Close();
}

FixReadResult ReadFix(DataSet& data, LineReader& reader) {
    FixReadResult result;
    reader.ClearStop();
    FixMessage m;
    auto refuse = [&] {
        ++result.refused;
        if (result.refusedLines.size() < FixReadResult::kLinesShown)
            result.refusedLines.push_back(reader.LineNumber());
    };
    bool schemeRead = false;
    while (reader.ReadLine()) {
        const std::string_view line = reader.Line();
        // The rest of a line already refused, or of a long comment.
        if (reader.LineContinues()) continue;
        if (line[0] == '!') continue;
        const bool decoded = DecodeMsg(line, m) == 0;
        const std::string_view kind = m.Get(FIX_MSG_TYPE);
        if (kind.empty() || !IsRecordKind(kind[0])) continue;
        // A record whose line lost text or fields would be stored with the rest made up.
        if (!reader.LineWhole() || !decoded) {
            refuse();
            continue;
        }
        bool stored = true;
        switch (kind[0]) {
        case 'A':
            stored = ReadAccount(m, data);
            break;
        case 'C':
            stored = ReadCategory(m, data);
            break;
        case 'O':
            stored = ReadOptions(m, data.options);
            break;
        case 'P':
            stored = ReadPayee(m, data);
            break;
        case 'V':
            stored = ReadVatRate(m, data);
            break;
        case 'R':
            stored = ReadRegular(m, data);
            break;
        case 'T':
            stored = ReadTransaction(m, data);
            break;
        case 'S':
            // A backup that holds a VAT scheme replaces the one held.
            if (!schemeRead) data.vatScheme = VatScheme{};
            schemeRead = true;
            ReadVatSchemeEntry(m, data.vatScheme);
            break;
        case 'I':
            stored = ReadImportRule(m, data);
            break;
        case 'L':
            stored = ReadBankLayout(m, data);
            break;
        case 'B':
            stored = ReadImportedLine(m, data);
            break;
        default:
            break;
        }
        if (!stored) refuse();
    }
    return result;
}

std::string FixRestoreMessage(const FixReadResult& result) {
    if (result.refused == 0) return "";
    std::string lines;
    for (std::size_t i = 0; i < result.refusedLines.size(); ++i) {
        if (i > 0) lines += i + 1 == result.refusedLines.size() ? " and " : ", ";
        lines += std::to_string(result.refusedLines[i]);
    }
    const bool more = static_cast<std::size_t>(result.refused) > result.refusedLines.size();
    const std::string where = more                              ? "first at lines " + lines
                              : result.refusedLines.size() == 1 ? "line " + lines
                                                                : "lines " + lines;
    return "Refused " + std::to_string(result.refused) +
           (result.refused == 1 ? " record" : " records") +
           " of the backup that the books cannot hold (" + where +
           "): an amount beyond 9,999,999,999.99 either way, a date outside 1970 to 2099, a "
           "name that is not in the backup, or a damaged line.";
}

// A FIX backup as the writer makes it: the banner before any data line, every section title in
// its order, and a line end after the last line (a file cut short has none). Anything else is
// refused before the books are touched.
int32_t CheckFixBackup(const std::string& path, UserPort& port) {
    const std::string_view kTitles[] = {kOptionsSection.title,    kCategoriesSection.title,
                                        kAccountsSection.title,   kPayeesSection.title,
                                        kVatRatesSection.title,   kRegularSection.title,
                                        kTransactionSection.title};
    constexpr std::string_view kBanner = "! TAVO backup, ";
    LineReader reader(port);
    if (!reader.OpenInput(path)) return reader.ErrorStatus();
    bool banner = false;
    std::size_t sections = 0;
    while (reader.ReadLine()) {
        const std::string_view line = reader.Line();
        if (!banner) {
            if (line.substr(0, kBanner.size()) == kBanner) banner = true;
            if (line[0] != '!') break;
            continue;
        }
        if (sections < std::size(kTitles) && line == kTitles[sections]) ++sections;
    }
    if (reader.Stopped()) return reader.ErrorStatus();
    // A backup cut short may have lost its last sections too: that is the better word for it.
    if (banner && reader.EndedWithoutLineEnd()) {
        port.ShowStatus("Error, " + path +
                        " is cut short (its last line has no line end); nothing restored");
        return KEM_S_FILE_ORGANISATION;
    }
    if (!banner || sections < std::size(kTitles)) {
        port.ShowStatus("Error, " + path + " is not a FIX backup; nothing restored");
        return KEM_S_FILE_ORGANISATION;
    }
    return 0;
}

std::string RestoreMessage(const RestoreResult& result) {
    return "Done, " + std::to_string(result.transactions) +
           (result.transactions == 1 ? " transaction" : " transactions") +
           " restored; the books held before are kept as " + result.keptAs;
}
