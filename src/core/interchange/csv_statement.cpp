#include "core/interchange/csv_statement.h"

#include "core/interchange/csv_reader.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kAbsent = LayoutColumn::kNoIndex;
// How far down a header is looked for (title lines and blank lines above it).
constexpr std::size_t kHeaderSearch = 30;
// Lines read ahead to find the table and recognise its layout.
constexpr std::size_t kLookAhead = 40;

char Lower(char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

std::string LowerText(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = Lower(c);
    return out;
}

// A header cell or title label as compared: cleaned, in lower case, without a closing colon.
std::string HeaderKey(std::string_view cell) {
    std::string key = LowerText(CleanStatementText(cell));
    while (!key.empty() && (key.back() == ':' || key.back() == ' '))
        key.pop_back();
    return key;
}

std::vector<std::string> HeaderKeys(const std::vector<std::string>& fields) {
    std::vector<std::string> keys;
    keys.reserve(fields.size());
    for (const std::string& f : fields)
        keys.push_back(HeaderKey(f));
    return keys;
}

int FindName(const std::vector<std::string>& keys, const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        const std::string want = HeaderKey(name);
        for (std::size_t i = 0; i < keys.size(); ++i)
            if (keys[i] == want) return static_cast<int>(i);
    }
    return -1;
}

bool HeaderMatches(const std::vector<std::string>& keys, const BankLayout& layout) {
    if (layout.recognise.empty()) return false;
    for (const std::vector<std::string>& group : layout.recognise)
        if (FindName(keys, group) < 0) return false;
    return true;
}

bool IsBlank(std::string_view text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) > ' ') return false;
    return true;
}

bool RecordIsBlank(const CsvRecord& r) {
    for (const std::string& f : r.fields)
        if (!IsBlank(f)) return false;
    return true;
}

// A field's place in a record of count fields: counted from the end when negative; -1 when
// the column is absent or the record too short.
int Place(int column, std::size_t count) {
    if (column == kAbsent) return -1;
    const int n = static_cast<int>(count);
    const int at = column < 0 ? n + column : column;
    return at >= 0 && at < n ? at : -1;
}

std::string_view Field(const CsvRecord& r, int column) {
    const int at = Place(column, r.fields.size());
    return at < 0 ? std::string_view() : std::string_view(r.fields[static_cast<std::size_t>(at)]);
}

// A field as a message quotes it.
std::string Quoted(std::string_view text) {
    std::string t = CleanStatementText(text);
    if (t.size() > 40) t = t.substr(0, 37) + "...";
    return "\"" + t + "\"";
}

// Drops blank fields past the expected ones (lines that end in a separator), then joins the
// fields of a line still longer than expected into the column that takes them, with the
// separator they were split at.
void JoinExtra(CsvRecord& r, std::size_t expected, int column, char separator) {
    std::size_t n = r.fields.size();
    while (n > expected && IsBlank(r.fields[n - 1]))
        --n;
    r.fields.resize(n);
    if (n <= expected || column == kAbsent) return;
    const int at = column < 0 ? static_cast<int>(expected) + column : column;
    if (at < 0 || static_cast<std::size_t>(at) >= expected) return;
    const std::size_t extra = n - expected;
    const std::size_t first = static_cast<std::size_t>(at);
    for (std::size_t k = 1; k <= extra; ++k) {
        r.fields[first] += separator;
        r.fields[first] += r.fields[first + k];
    }
    r.fields.erase(r.fields.begin() + static_cast<std::ptrdiff_t>(first + 1),
                   r.fields.begin() + static_cast<std::ptrdiff_t>(first + 1 + extra));
}

// The columns of a layout as places in the file's records.
struct Columns {
    int date = kAbsent, amount = kAbsent, debit = kAbsent, credit = kAbsent, sign = kAbsent,
        fee = kAbsent, reference = kAbsent, sortCode = kAbsent, accountNumber = kAbsent,
        accountName = kAbsent, currency = kAbsent, balance = kAbsent, state = kAbsent,
        extraInto = kAbsent;
    std::vector<int> description;
};

int Resolve(const LayoutColumn& c, const std::vector<std::string>* keys) {
    if (keys != nullptr && !c.names.empty()) {
        const int at = FindName(*keys, c.names);
        if (at >= 0) return at;
    }
    return c.index;
}

Columns ResolveColumns(const BankLayout& l, const std::vector<std::string>* keys) {
    Columns c;
    c.date = Resolve(l.date, keys);
    c.amount = Resolve(l.amount, keys);
    c.debit = Resolve(l.debit, keys);
    c.credit = Resolve(l.credit, keys);
    c.sign = Resolve(l.sign, keys);
    c.fee = Resolve(l.fee, keys);
    c.reference = Resolve(l.reference, keys);
    c.sortCode = Resolve(l.sortCode, keys);
    c.accountNumber = Resolve(l.accountNumber, keys);
    c.accountName = Resolve(l.accountName, keys);
    c.currency = Resolve(l.currency, keys);
    c.balance = Resolve(l.balance, keys);
    c.state = Resolve(l.state, keys);
    c.extraInto = Resolve(l.extraInto, keys);
    for (const LayoutColumn& d : l.description) {
        const int at = Resolve(d, keys);
        if (at != kAbsent) c.description.push_back(at);
    }
    return c;
}

bool StartsWithLabel(std::string_view text, std::string_view label) {
    if (label.empty() || text.size() < label.size()) return false;
    for (std::size_t i = 0; i < label.size(); ++i)
        if (Lower(text[i]) != Lower(label[i])) return false;
    return true;
}

// Whether a line without a header fits a layout recognised by its shape: the number of fields,
// a date, an amount, and a sort code where the layout has one.
bool FitsShape(CsvRecord r, const BankLayout& l, char separator) {
    if (l.fieldCount <= 0) return false;
    const std::size_t want = static_cast<std::size_t>(l.fieldCount);
    JoinExtra(r, want, l.extraInto.Given() ? l.extraInto.index : kAbsent, separator);
    if (r.fields.size() != want) return false;
    if (!ReadStatementDate(Field(r, l.date.index), l.dateOrder, l.dateUtc)) return false;
    bool money = false;
    for (const LayoutColumn* c : {&l.amount, &l.debit, &l.credit}) {
        if (!c->Given()) continue;
        const std::string_view v = Field(r, c->index);
        if (IsBlank(v)) continue;
        if (!ReadStatementPence(v, l.decimalComma)) return false;
        money = true;
    }
    if (!money) return false;
    if (!l.referenceLabel.empty() &&
        !StartsWithLabel(CleanStatementText(Field(r, l.reference.index)), l.referenceLabel))
        return false;
    std::string sortCode, account;
    if (l.sortCode.Given()) {
        if (NormaliseSortCode(Field(r, l.sortCode.index)).empty()) return false;
    } else if (l.accountNumber.Given()) {
        if (!SplitSortCodeAccount(Field(r, l.accountNumber.index), sortCode, account)) return false;
    }
    return true;
}

// Where the table of a layout starts among the first records of a file.
struct TableStart {
    bool found = false;
    std::size_t first = 0;  // the header's index, or the first data line's
    std::size_t groups = 0; // how many recognised names the header matched
};

TableStart FindTable(const std::vector<CsvRecord>& head, const BankLayout& l, char separator,
                     bool mustRecognise) {
    TableStart t;
    const std::size_t skip = static_cast<std::size_t>(std::max(0, l.skipLines));
    if (l.header) {
        if (l.recognise.empty()) {
            if (mustRecognise) return t;
            t.found = skip < head.size();
            t.first = skip;
            return t;
        }
        for (std::size_t i = skip; i < head.size() && i < skip + kHeaderSearch; ++i) {
            if (HeaderMatches(HeaderKeys(head[i].fields), l)) {
                t.found = true;
                t.first = i;
                t.groups = l.recognise.size();
                return t;
            }
        }
        // A layout the user named keeps its header where it says.
        if (!mustRecognise && skip < head.size()) {
            t.found = true;
            t.first = skip;
        }
        return t;
    }
    if (l.fieldCount <= 0) {
        if (mustRecognise) return t;
        t.found = true;
        t.first = skip;
        return t;
    }
    // A header some exports have may stand above lines of the shape.
    const std::size_t titleLines = static_cast<std::size_t>(std::max(0, l.shapeTitleLines));
    for (std::size_t titles = 0; titles <= titleLines && skip + titles < head.size(); ++titles) {
        const std::size_t start = skip + titles;
        std::size_t checked = 0;
        bool fits = true;
        for (std::size_t i = start; i < head.size() && checked < 5; ++i, ++checked) {
            if (!FitsShape(head[i], l, separator)) {
                fits = false;
                break;
            }
        }
        if (fits && checked > 0) {
            t.found = true;
            t.first = start;
            return t;
        }
    }
    if (!mustRecognise) {
        t.found = true;
        t.first = skip;
    }
    return t;
}

std::vector<CsvRecord> ReadHead(std::string_view text, char separator, char quote) {
    CsvReader reader(text, separator, quote);
    std::vector<CsvRecord> head;
    CsvRecord r;
    while (head.size() < kLookAhead && reader.Next(r))
        head.push_back(r);
    return head;
}

char SeparatorOf(const BankLayout& l, std::string_view text) {
    return l.separator != 0 ? l.separator : DetectCsvSeparator(text);
}

// One line of a statement as read, before the lines are put in order.
struct Row {
    kem_day_t date = 0;
    bool hasAmount = false;
    int64_t amount = 0;
    bool hasBalance = false;
    int64_t balance = 0;
    std::string description;
    std::string bankId;
    int line = 0;
};

// The lines of one account (and currency) of the file.
struct Group {
    std::string sortCode, accountNumber, accountName, currency;
    std::vector<Row> rows;
    std::vector<RefusedStatementLine> refused;
};

// The currency a column's header names ("Amount (GBP)").
std::string CurrencyInName(std::string_view header) {
    const std::size_t open = header.rfind('(');
    if (open == std::string_view::npos || open + 5 > header.size() || header[open + 4] != ')')
        return {};
    std::string code(header.substr(open + 1, 3));
    for (char c : code)
        if (!std::isalpha(static_cast<unsigned char>(c))) return {};
    for (char& c : code)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return code;
}

class LayoutReader {
public:
    LayoutReader(const BankLayout& layout, std::string name) : l_(layout), name_(std::move(name)) {}

    StatementFile Read(std::string_view text);

private:
    bool Start(const std::vector<CsvRecord>& head, std::size_t& first, std::string& error);
    void ReadTitle(const CsvRecord& r);
    void Take(CsvRecord& r, bool unclosedQuote);
    Group* FindGroup(const std::string& sortCode, const std::string& account,
                     const std::string& accountName, const std::string& currency);
    Group& GroupFor(const std::string& sortCode, const std::string& account,
                    const std::string& accountName, const std::string& currency);
    Statement Finish(Group& g) const;

    const BankLayout& l_;
    std::string name_;
    char separator_ = ',';
    Columns c_;
    bool hasHeader_ = false;
    std::vector<std::string> header_;
    std::size_t expected_ = 0; // fields a line should have, for joining extra ones
    std::string fileCurrency_;
    std::string titleName_, titleSortCode_, titleAccount_;
    std::vector<Group> groups_;
    std::size_t lastGroup_ = 0;
    // Refused lines of no account that another line has: their account field may be what is
    // wrong, so they are listed with the first account rather than as one of their own.
    std::vector<RefusedStatementLine> strayRefused_;
};

bool LayoutReader::Start(const std::vector<CsvRecord>& head, std::size_t& first,
                         std::string& error) {
    const TableStart t = FindTable(head, l_, separator_, false);
    if (!t.found) {
        error = name_ + " holds no table of the layout " + l_.name + ".";
        return false;
    }
    for (std::size_t i = 0; i < t.first && i < head.size(); ++i)
        ReadTitle(head[i]);
    hasHeader_ = l_.header;
    std::vector<std::string> keys;
    if (hasHeader_) {
        header_ = head[t.first].fields;
        keys = HeaderKeys(header_);
        first = t.first + 1;
        expected_ = header_.size();
        while (expected_ > 0 && IsBlank(header_[expected_ - 1]))
            --expected_;
    } else {
        first = t.first;
        expected_ = static_cast<std::size_t>(std::max(0, l_.fieldCount));
    }
    c_ = ResolveColumns(l_, hasHeader_ ? &keys : nullptr);
    const auto missing = [&](const LayoutColumn& col, const char* what) {
        std::string names;
        for (const std::string& n : col.names)
            names += (names.empty() ? "\"" : " or \"") + n + "\"";
        error = name_ + " has no " + (names.empty() ? std::string("column") : names + " column") +
                " for the " + what + " of the layout " + l_.name + ".";
        return false;
    };
    if (c_.date == kAbsent) return missing(l_.date, "dates");
    if (c_.amount == kAbsent && c_.debit == kAbsent && c_.credit == kAbsent)
        return missing(l_.amount.Given() ? l_.amount : l_.debit, "amounts");
    fileCurrency_ = l_.fileCurrency;
    if (hasHeader_) {
        for (int col : {c_.amount, c_.debit, c_.credit}) {
            const int at = Place(col, header_.size());
            if (at < 0) continue;
            const std::string code = CurrencyInName(header_[static_cast<std::size_t>(at)]);
            if (!code.empty()) fileCurrency_ = code;
        }
    }
    return true;
}

void LayoutReader::ReadTitle(const CsvRecord& r) {
    if (r.fields.size() < 2 || l_.titles.empty()) return;
    const std::string label = HeaderKey(r.fields[0]);
    for (const TitleField& t : l_.titles) {
        if (label != HeaderKey(t.label)) continue;
        const std::string value = CleanStatementText(r.fields[1]);
        switch (t.value) {
        case TitleValue::AccountName:
            titleName_ = value;
            break;
        case TitleValue::AccountNumber:
            titleAccount_ = value;
            break;
        case TitleValue::SortCodeAndAccount:
            if (!SplitSortCodeAccount(value, titleSortCode_, titleAccount_)) titleAccount_ = value;
            break;
        }
    }
}

Group* LayoutReader::FindGroup(const std::string& sortCode, const std::string& account,
                               const std::string& accountName, const std::string& currency) {
    const auto same = [&](const Group& g) {
        return g.sortCode == sortCode && g.accountNumber == account &&
               g.accountName == accountName && g.currency == currency;
    };
    if (lastGroup_ < groups_.size() && same(groups_[lastGroup_])) return &groups_[lastGroup_];
    for (std::size_t i = 0; i < groups_.size(); ++i) {
        if (same(groups_[i])) {
            lastGroup_ = i;
            return &groups_[i];
        }
    }
    return nullptr;
}

Group& LayoutReader::GroupFor(const std::string& sortCode, const std::string& account,
                              const std::string& accountName, const std::string& currency) {
    if (Group* g = FindGroup(sortCode, account, accountName, currency)) return *g;
    groups_.push_back({sortCode, account, accountName, currency, {}, {}});
    lastGroup_ = groups_.size() - 1;
    return groups_.back();
}

void LayoutReader::Take(CsvRecord& r, bool unclosedQuote) {
    if (RecordIsBlank(r)) return;
    // The header again (files put together from several downloads).
    if (hasHeader_ && r.fields.size() >= expected_ && !r.fields.empty() &&
        r.fields[0] == header_[0] &&
        std::equal(header_.begin(), header_.begin() + static_cast<std::ptrdiff_t>(expected_),
                   r.fields.begin()))
        return;
    if (expected_ > 0) JoinExtra(r, expected_, c_.extraInto, separator_);

    // The account first, so that a refused line is listed with its own account's statement.
    std::string sortCode = titleSortCode_, account = titleAccount_, accountName = titleName_;
    if (c_.sortCode != kAbsent) {
        const std::string_view v = Field(r, c_.sortCode);
        std::string normal = NormaliseSortCode(v);
        sortCode = !normal.empty() ? normal : CleanStatementText(v);
    }
    bool splitAccountField = false;
    if (c_.accountNumber != kAbsent) {
        const std::string_view v = Field(r, c_.accountNumber);
        std::string splitSort, splitAccount;
        if (SplitSortCodeAccount(v, splitSort, splitAccount)) {
            if (sortCode.empty()) sortCode = splitSort;
            account = splitAccount;
            splitAccountField = true;
        } else {
            account = CleanStatementText(v);
        }
    }
    if (c_.accountName != kAbsent) accountName = CleanStatementText(Field(r, c_.accountName));
    std::string currency = fileCurrency_;
    if (c_.currency == kAbsent && splitAccountField) {
        // "300000-12345678 GBP": the account's currency after its number.
        const std::string v = CleanStatementText(Field(r, c_.accountNumber));
        const auto upper = [](char ch) { return ch >= 'A' && ch <= 'Z'; };
        if (v.size() > 4 && v[v.size() - 4] == ' ' && std::all_of(v.end() - 3, v.end(), upper))
            currency = v.substr(v.size() - 3);
    }
    if (c_.currency != kAbsent) {
        std::string v = CleanStatementText(Field(r, c_.currency));
        for (char& ch : v)
            ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        if (!v.empty()) currency = v;
    }
    const int line = r.line;
    const auto refuse = [&](std::string reason) {
        Group* owner = FindGroup(sortCode, account, accountName, currency);
        (owner != nullptr ? owner->refused : strayRefused_).push_back({line, std::move(reason)});
    };
    if (unclosedQuote) {
        refuse("a quote opened on this line is never closed, so the rest of the file is one field");
        return;
    }

    if (c_.state != kAbsent && !l_.completedStates.empty()) {
        const std::string state = CleanStatementText(Field(r, c_.state));
        const std::string key = LowerText(state);
        bool completed = false;
        for (const std::string& s : l_.completedStates)
            completed = completed || LowerText(s) == key;
        if (!completed) {
            refuse("the bank marks it " + (state.empty() ? std::string("without a state") : state) +
                   ", not completed");
            return;
        }
    }

    Row row;
    row.line = line;
    const std::string_view dateText = Field(r, c_.date);
    if (IsBlank(dateText)) {
        refuse("has no date");
        return;
    }
    const std::optional<kem_day_t> date = ReadStatementDate(dateText, l_.dateOrder, l_.dateUtc);
    if (!date) {
        refuse("cannot read the date " + Quoted(dateText));
        return;
    }
    row.date = *date;

    // Money in is positive. A debit column is money out whatever its sign; a credit column is
    // money in as written, so that a negative credit goes out.
    const auto money = [&](int column, const char* what, std::optional<int64_t>& out) {
        const std::string_view v = Field(r, column);
        if (IsBlank(v)) return true;
        out = ReadStatementPence(v, l_.decimalComma);
        if (!out) {
            refuse(std::string("cannot read the ") + what + " " + Quoted(v));
            return false;
        }
        return true;
    };
    std::optional<int64_t> amount, debit, credit, fee, balance;
    if (c_.amount != kAbsent && !money(c_.amount, "amount", amount)) return;
    if (c_.debit != kAbsent && !money(c_.debit, "debit", debit)) return;
    if (c_.credit != kAbsent && !money(c_.credit, "credit", credit)) return;
    if (c_.fee != kAbsent && !money(c_.fee, "fee", fee)) return;
    if (c_.balance != kAbsent && !money(c_.balance, "balance", balance)) return;
    if (debit && *debit == 0 && (credit || amount)) debit.reset();
    if (credit && *credit == 0 && (debit || amount)) credit.reset();
    if (debit && credit) {
        refuse("has both a debit " + Quoted(Field(r, c_.debit)) + " and a credit " +
               Quoted(Field(r, c_.credit)));
        return;
    }
    if (amount) {
        row.amount = *amount;
    } else if (debit) {
        row.amount = -std::llabs(*debit);
    } else if (credit) {
        row.amount = *credit;
    }
    row.hasAmount = amount || debit || credit;
    if (row.hasAmount && c_.sign != kAbsent) {
        const std::string marker = LowerText(CleanStatementText(Field(r, c_.sign)));
        if (!marker.empty()) {
            if (marker[0] == 'd')
                row.amount = -std::llabs(row.amount);
            else if (marker[0] == 'c')
                row.amount = std::llabs(row.amount);
            else {
                refuse("cannot tell money in from money out by " + Quoted(Field(r, c_.sign)));
                return;
            }
        }
    }
    if (row.hasAmount && fee) row.amount -= std::llabs(*fee);
    if (row.hasAmount && l_.negate) row.amount = -row.amount;
    if (balance) {
        row.hasBalance = true;
        row.balance = *balance;
    }
    if (!row.hasAmount && !row.hasBalance) {
        refuse("has no amount");
        return;
    }

    for (int column : c_.description) {
        const std::string part = CleanStatementText(Field(r, column));
        // A part the description already holds is not written twice (Wise repeats the payment
        // reference in its description, Monzo the name).
        if (part.empty() || LowerText(row.description).find(LowerText(part)) != std::string::npos)
            continue;
        if (!row.description.empty()) row.description += ' ';
        row.description += part;
    }
    if (c_.reference != kAbsent) {
        row.bankId = CleanStatementText(Field(r, c_.reference));
        if (StartsWithLabel(row.bankId, l_.referenceLabel))
            row.bankId = CleanStatementText(row.bankId.substr(l_.referenceLabel.size()));
    }
    GroupFor(sortCode, account, accountName, currency).rows.push_back(std::move(row));
}

// Whether the balances follow the lines in the order given: each balance is the one before plus
// the line's amount.
bool BalancesFollow(const std::vector<const Row*>& rows) {
    for (std::size_t i = 1; i < rows.size(); ++i)
        if (rows[i]->balance != rows[i - 1]->balance + rows[i]->amount) return false;
    return true;
}

// Puts rows oldest first: newest-first files are turned round whole, so that the lines of one
// day keep their order from oldest to newest.
void OrderOldestFirst(std::vector<Row>& rows, bool newestFirstHint) {
    if (rows.size() < 2) return;
    std::vector<const Row*> moving;
    bool allBalanced = true;
    for (const Row& r : rows) {
        if (!r.hasAmount) continue;
        moving.push_back(&r);
        allBalanced = allBalanced && r.hasBalance;
    }
    bool decided = false;
    bool newestFirst = newestFirstHint;
    if (allBalanced && moving.size() >= 2) {
        const bool forward = BalancesFollow(moving);
        std::vector<const Row*> reversed(moving.rbegin(), moving.rend());
        const bool backward = BalancesFollow(reversed);
        if (forward != backward) {
            newestFirst = backward;
            decided = true;
        }
    }
    if (!decided) {
        if (rows.front().date > rows.back().date)
            newestFirst = true;
        else if (rows.front().date < rows.back().date)
            newestFirst = false;
    }
    if (newestFirst) std::reverse(rows.begin(), rows.end());
    // Some files are not in date order within themselves; most are, once turned round.
    const auto byDate = [](const Row& a, const Row& b) { return a.date < b.date; };
    if (!std::is_sorted(rows.begin(), rows.end(), byDate))
        std::stable_sort(rows.begin(), rows.end(), byDate);
}

Statement LayoutReader::Finish(Group& g) const {
    Statement s;
    s.format = l_.name;
    s.sortCode = g.sortCode;
    s.accountNumber = g.accountNumber;
    s.accountName = g.accountName;
    s.currency = g.currency;
    OrderOldestFirst(g.rows, l_.newestFirst);
    if (!g.rows.empty()) {
        s.periodStart = g.rows.front().date;
        s.periodEnd = g.rows.back().date;
        if (g.rows.back().hasBalance) {
            s.closingBalancePence = g.rows.back().balance;
            s.closingBalanceDate = g.rows.back().date;
        }
    }
    s.lines.reserve(g.rows.size());
    for (Row& r : g.rows) {
        if (!r.hasAmount) continue;
        StatementLine line;
        line.date = r.date;
        line.amountPence = r.amount;
        line.description = std::move(r.description);
        line.bankId = std::move(r.bankId);
        line.fileLine = r.line;
        s.lines.push_back(std::move(line));
    }
    s.refused = std::move(g.refused);
    std::sort(s.refused.begin(), s.refused.end(),
              [](const RefusedStatementLine& a, const RefusedStatementLine& b) {
                  return a.fileLine < b.fileLine;
              });
    return s;
}

StatementFile LayoutReader::Read(std::string_view text) {
    StatementFile file;
    separator_ = SeparatorOf(l_, text);
    const char quote = l_.quote != 0 ? l_.quote : '"';
    CsvReader reader(text, separator_, quote);
    std::vector<CsvRecord> head;
    {
        CsvRecord r;
        while (head.size() < kLookAhead && reader.Next(r))
            head.push_back(r);
    }
    const auto unreadable = [&](const CsvReader& rd) {
        file.statements.clear();
        file.error = name_ + " is not a bank statement: " + rd.Error() + ".";
        return file;
    };
    if (reader.Failed()) return unreadable(reader);
    std::size_t first = 0;
    std::string error;
    if (!Start(head, first, error)) {
        file.error = error;
        return file;
    }
    // The reader's quote state belongs to the last record read.
    const auto quoteOpenIn = [&](const CsvRecord& r) {
        return reader.UnclosedQuote() != 0 && reader.UnclosedQuote() == r.line;
    };
    for (std::size_t i = first; i < head.size(); ++i)
        Take(head[i], quoteOpenIn(head[i]));
    if (head.size() == kLookAhead) {
        CsvRecord r;
        while (reader.Next(r))
            Take(r, quoteOpenIn(r));
        if (reader.Failed()) return unreadable(reader);
    }
    if (groups_.empty()) GroupFor(titleSortCode_, titleAccount_, titleName_, fileCurrency_);
    for (RefusedStatementLine& r : strayRefused_)
        groups_.front().refused.push_back(std::move(r));
    for (Group& g : groups_)
        file.statements.push_back(Finish(g));
    return file;
}

// Santander's text download: "From: 01/09/2026 to 30/09/2026", "Account: ...", then a block per
// line of "Date:", "Description:", "Amount:" and "Balance:", newest first; Windows-1252 with
// no-break spaces after the colons.
bool IsSantanderText(std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t end = std::min(text.size(), text.find_first_of("\r\n", pos));
        const std::string line = CleanStatementText(text.substr(pos, end - pos));
        pos = end + 1;
        if (line.empty()) continue;
        return line.rfind("From:", 0) == 0 && line.find(" to ") != std::string::npos;
    }
    return false;
}

StatementFile ReadSantanderText(std::string_view text) {
    StatementFile file;
    Statement s;
    s.format = "Santander";
    std::vector<Row> rows;
    Row current;
    bool open = false;
    bool broken = false;
    std::string refusal;
    kem_day_t from = 0, to = 0;
    const auto close = [&]() {
        if (!open) return;
        if (!broken && !current.hasAmount) {
            broken = true;
            refusal = "has no amount";
        }
        if (broken)
            s.refused.push_back({current.line, refusal});
        else
            rows.push_back(std::move(current));
        current = Row();
        open = broken = false;
    };
    std::size_t pos = 0;
    int lineNo = 0;
    while (pos < text.size()) {
        std::size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos) end = text.size();
        ++lineNo;
        const std::string line = CleanStatementText(text.substr(pos, end - pos));
        pos = end;
        if (pos < text.size() && text[pos] == '\r') ++pos;
        if (pos < text.size() && text[pos] == '\n') ++pos;
        const std::size_t colon = line.find(':');
        if (line.empty() || colon == std::string::npos) continue;
        const std::string key = LowerText(line.substr(0, colon));
        const std::string value = CleanStatementText(line.substr(colon + 1));
        if (key == "from") {
            const std::size_t at = value.find(" to ");
            if (at != std::string::npos) {
                from = ReadStatementDate(value.substr(0, at), DateOrder::DayMonthYear).value_or(0);
                to = ReadStatementDate(value.substr(at + 4), DateOrder::DayMonthYear).value_or(0);
            }
        } else if (key == "account") {
            if (!SplitSortCodeAccount(value, s.sortCode, s.accountNumber)) s.accountNumber = value;
        } else if (key == "date") {
            close();
            open = true;
            current.line = lineNo;
            const std::optional<kem_day_t> day = ReadStatementDate(value, DateOrder::DayMonthYear);
            if (!day) {
                broken = true;
                refusal = "cannot read the date " + Quoted(value);
            } else {
                current.date = *day;
            }
        } else if (!open || broken) {
            continue;
        } else if (key == "description") {
            current.description = value;
        } else if (key == "amount" || key == "balance") {
            const std::optional<int64_t> pence = ReadStatementPence(value, false);
            if (!pence) {
                broken = true;
                refusal = "cannot read the " + key + " " + Quoted(value);
            } else if (key == "amount") {
                current.hasAmount = true;
                current.amount = *pence;
            } else {
                current.hasBalance = true;
                current.balance = *pence;
            }
        }
    }
    close();
    OrderOldestFirst(rows, true);
    if (!rows.empty()) {
        s.periodStart = rows.front().date;
        s.periodEnd = rows.back().date;
        if (rows.back().hasBalance) {
            s.closingBalancePence = rows.back().balance;
            s.closingBalanceDate = rows.back().date;
        }
    }
    if (from != 0 && to != 0 && from <= to) {
        s.periodStart = from;
        s.periodEnd = to;
    }
    for (Row& r : rows)
        s.lines.push_back({r.date, r.amount, std::move(r.description), {}, r.line});
    file.statements.push_back(std::move(s));
    return file;
}

// Wise's transaction history (its other CSV beside the statement of one balance): "ID,Status,
// Direction,Created on,Finished on,Source fee amount,Source fee currency,Target fee amount,
// Target fee currency,Source name,Source amount (after fees),Source currency,Target name,
// Target amount (after fees),Target currency,Exchange rate,Reference,Batch" (newer files add
// "Created by,Category,Note"). Amounts carry no sign: the Direction says it. Money out is the
// source amount and its fee, in the source currency; money in the target amount, in the
// target currency; a NEUTRAL line moves money between the holder's own balances and is both.
// Every balance's lines are a statement of their own.
struct WiseColumns {
    int id = kAbsent, status = kAbsent, direction = kAbsent, created = kAbsent, finished = kAbsent,
        sourceFee = kAbsent, sourceName = kAbsent, sourceAmount = kAbsent, sourceCurrency = kAbsent,
        targetName = kAbsent, targetAmount = kAbsent, targetCurrency = kAbsent, reference = kAbsent;
};

bool WiseHistoryColumns(const std::vector<std::string>& keys, WiseColumns& c) {
    // A column the file lacks reads as blank (a place of -1 would be the last field).
    const auto at = [&](const char* name) {
        const int found = FindName(keys, {name});
        return found < 0 ? kAbsent : found;
    };
    c.id = at("ID");
    c.status = at("Status");
    c.direction = at("Direction");
    c.created = at("Created on");
    c.finished = at("Finished on");
    c.sourceFee = at("Source fee amount");
    c.sourceName = at("Source name");
    c.sourceAmount = at("Source amount (after fees)");
    c.sourceCurrency = at("Source currency");
    c.targetName = at("Target name");
    c.targetAmount = at("Target amount (after fees)");
    c.targetCurrency = at("Target currency");
    c.reference = at("Reference");
    return c.id != kAbsent && c.status != kAbsent && c.direction != kAbsent &&
           (c.created != kAbsent || c.finished != kAbsent) && c.sourceAmount != kAbsent &&
           c.sourceCurrency != kAbsent && c.targetAmount != kAbsent && c.targetCurrency != kAbsent;
}

bool IsWiseHistory(std::string_view text) {
    const std::vector<CsvRecord> head = ReadHead(text, ',', '"');
    for (const CsvRecord& r : head) {
        if (RecordIsBlank(r)) continue;
        WiseColumns c;
        return WiseHistoryColumns(HeaderKeys(r.fields), c);
    }
    return false;
}

StatementFile ReadWiseHistory(std::string_view text, const std::string& name) {
    StatementFile file;
    CsvReader reader(text, ',', '"');
    CsvRecord r;
    WiseColumns c;
    while (reader.Next(r))
        if (!RecordIsBlank(r)) break;
    WiseHistoryColumns(HeaderKeys(r.fields), c);
    std::vector<std::string> order; // the currencies in the order the file first names them
    std::vector<std::vector<Row>> rows;
    std::vector<std::vector<RefusedStatementLine>> refused;
    std::vector<RefusedStatementLine> stray;
    const auto slot = [&](const std::string& currency) {
        for (std::size_t i = 0; i < order.size(); ++i)
            if (order[i] == currency) return i;
        order.push_back(currency);
        rows.emplace_back();
        refused.emplace_back();
        return order.size() - 1;
    };
    const auto upper = [](std::string v) {
        for (char& ch : v)
            ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        return v;
    };
    while (reader.Next(r)) {
        if (RecordIsBlank(r)) continue;
        const int line = r.line;
        const std::string direction = upper(CleanStatementText(Field(r, c.direction)));
        const bool out = direction == "OUT" || direction == "NEUTRAL";
        const bool in = direction == "IN" || direction == "NEUTRAL";
        const std::string sourceCurrency = upper(CleanStatementText(Field(r, c.sourceCurrency)));
        const std::string targetCurrency = upper(CleanStatementText(Field(r, c.targetCurrency)));
        const std::string& owner = in && !out ? targetCurrency : sourceCurrency;
        const auto refuse = [&](std::string reason) {
            if (owner.empty())
                stray.push_back({line, std::move(reason)});
            else
                refused[slot(owner)].push_back({line, std::move(reason)});
        };
        if (reader.UnclosedQuote() != 0 && reader.UnclosedQuote() == line) {
            refuse("a quote opened on this line is never closed, so the rest of the file is one "
                   "field");
            continue;
        }
        const std::string status = CleanStatementText(Field(r, c.status));
        if (LowerText(status) != "completed") {
            refuse("the bank marks it " +
                   (status.empty() ? std::string("without a state") : status) + ", not completed");
            continue;
        }
        if (!out && !in) {
            refuse("cannot tell money in from money out by " + Quoted(Field(r, c.direction)));
            continue;
        }
        std::string_view dateText = Field(r, c.finished);
        if (IsBlank(dateText)) dateText = Field(r, c.created);
        if (IsBlank(dateText)) {
            refuse("has no date");
            continue;
        }
        const std::optional<kem_day_t> date = ReadStatementDate(dateText, DateOrder::YearMonthDay);
        if (!date) {
            refuse("cannot read the date " + Quoted(dateText));
            continue;
        }
        const auto money = [&](int column, const char* what, bool mayBeBlank,
                               std::optional<int64_t>& value) {
            const std::string_view v = Field(r, column);
            if (IsBlank(v)) {
                if (mayBeBlank) value = 0;
                if (!mayBeBlank) refuse(std::string("has no ") + what);
                return mayBeBlank;
            }
            value = ReadStatementPence(v, false);
            if (!value || *value < 0) {
                refuse(std::string("cannot read the ") + what + " " + Quoted(v));
                return false;
            }
            return true;
        };
        std::optional<int64_t> sourceAmount, sourceFee, targetAmount;
        if (out && (!money(c.sourceAmount, "source amount", false, sourceAmount) ||
                    !money(c.sourceFee, "source fee", true, sourceFee)))
            continue;
        if (in && !money(c.targetAmount, "target amount", false, targetAmount)) continue;
        const std::string reference = CleanStatementText(Field(r, c.reference));
        const std::string id = CleanStatementText(Field(r, c.id));
        const auto add = [&](const std::string& currency, int64_t amount,
                             const std::string& party) {
            Row row;
            row.line = line;
            row.date = *date;
            row.hasAmount = true;
            row.amount = amount;
            row.description = CleanStatementText(party);
            if (!reference.empty() &&
                LowerText(row.description).find(LowerText(reference)) == std::string::npos)
                row.description += row.description.empty() ? reference : " " + reference;
            row.bankId = id;
            rows[slot(currency)].push_back(std::move(row));
        };
        // Between the holder's own balances the names are the holder's: the balance says more.
        const bool between = out && in;
        if (out)
            add(sourceCurrency, -(*sourceAmount + *sourceFee),
                between ? "To the " + targetCurrency + " balance"
                        : std::string(Field(r, c.targetName)));
        if (in)
            add(targetCurrency, *targetAmount,
                between ? "From the " + sourceCurrency + " balance"
                        : std::string(Field(r, c.sourceName)));
    }
    if (reader.Failed()) {
        file.error = name + " is not a bank statement: " + reader.Error() + ".";
        return file;
    }
    if (order.empty()) slot("");
    for (RefusedStatementLine& s : stray)
        refused.front().push_back(std::move(s));
    for (std::size_t i = 0; i < order.size(); ++i) {
        Statement s;
        s.format = "Wise transaction history";
        s.currency = order[i];
        OrderOldestFirst(rows[i], true);
        if (!rows[i].empty()) {
            s.periodStart = rows[i].front().date;
            s.periodEnd = rows[i].back().date;
        }
        for (Row& row : rows[i])
            s.lines.push_back({row.date, row.amount, std::move(row.description),
                               std::move(row.bankId), row.line});
        s.refused = std::move(refused[i]);
        std::sort(s.refused.begin(), s.refused.end(),
                  [](const RefusedStatementLine& a, const RefusedStatementLine& b) {
                      return a.fileLine < b.fileLine;
                  });
        file.statements.push_back(std::move(s));
    }
    return file;
}

// The line a message names when no layout fits: the first with two fields or more.
std::string FoundHeader(std::string_view text) {
    const char separator = DetectCsvSeparator(text);
    const std::vector<CsvRecord> head = ReadHead(text, separator, '"');
    const CsvRecord* shown = nullptr;
    for (const CsvRecord& r : head) {
        if (RecordIsBlank(r)) continue;
        if (shown == nullptr) shown = &r;
        std::size_t filled = 0;
        for (const std::string& f : r.fields)
            filled += IsBlank(f) ? 0 : 1;
        if (filled >= 2) {
            shown = &r;
            break;
        }
    }
    if (shown == nullptr) return {};
    std::string line;
    for (std::size_t i = 0; i < shown->fields.size(); ++i) {
        if (i > 0) line += separator == '\t' ? ' ' : separator;
        line += CleanStatementText(shown->fields[i]);
    }
    if (line.size() > 120) line = line.substr(0, 117) + "...";
    return line;
}

// The bytes as text, or the sentence why they are none.
bool TextOf(std::string_view bytes, const std::string& name, std::string& text,
            std::string& error) {
    std::string why;
    TextEncoding encoding{};
    if (!DecodeText(bytes, text, encoding, why)) {
        error = name + " " + why + ".";
        return false;
    }
    if (IsBlank(text)) {
        error = name + " is empty.";
        return false;
    }
    return true;
}

// Reads a whole file the user named, as every reader of such files opens them.
bool ReadWholeFile(const std::string& path, std::string& bytes, std::string& error) {
    int fd = -1;
    std::string why;
    const int32_t status = osfile::OpenRegularFile(path, kStatementFileLimit, fd, &why);
    if (status != 0) {
        const bool refused = status == EISDIR || status == ENODEV || status == EFBIG;
        error = refused ? path + " " + why + "." : "Failed to open " + path + ": " + why + ".";
        return false;
    }
    bytes.clear();
    struct stat st {};
    if (::fstat(fd, &st) == 0 && st.st_size > 0)
        bytes.reserve(static_cast<std::size_t>(st.st_size));
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            error = "Failed to read " + path + ": " + osfile::ErrorText(errno) + ".";
            ::close(fd);
            return false;
        }
        if (got == 0) break;
        bytes.append(buffer, static_cast<std::size_t>(got));
        // A file that grows while it is read.
        if (static_cast<int64_t>(bytes.size()) > kStatementFileLimit.bytes) {
            error = path + " is larger than " + osfile::SizeText(kStatementFileLimit.bytes) +
                    ", too large for " + kStatementFileLimit.what + ".";
            ::close(fd);
            return false;
        }
    }
    ::close(fd);
    return true;
}

StatementFile Failure(std::string error) {
    StatementFile f;
    f.error = std::move(error);
    return f;
}

} // namespace

std::optional<BankLayout> RecogniseLayout(std::string_view text) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    const char detected = DetectCsvSeparator(text);
    std::vector<CsvRecord> byComma;
    std::vector<CsvRecord> byDetected;
    bool haveComma = false, haveDetected = false;
    const auto headFor = [&](char separator) -> const std::vector<CsvRecord>& {
        if (separator == ',') {
            if (!haveComma) byComma = ReadHead(text, ',', '"');
            haveComma = true;
            return byComma;
        }
        if (!haveDetected) byDetected = ReadHead(text, detected, '"');
        haveDetected = true;
        return byDetected;
    };
    const BankLayout* best = nullptr;
    std::size_t bestGroups = 0;
    for (const BankLayout& l : BuiltInLayouts()) {
        if (!l.header) continue;
        const char separator = l.separator != 0 ? l.separator : detected;
        const TableStart t = FindTable(headFor(separator), l, separator, true);
        if (t.found && t.groups > bestGroups) {
            best = &l;
            bestGroups = t.groups;
        }
    }
    if (best == nullptr) {
        for (const BankLayout& l : BuiltInLayouts()) {
            if (l.header) continue;
            const char separator = l.separator != 0 ? l.separator : detected;
            if (FindTable(headFor(separator), l, separator, true).found) {
                best = &l;
                break;
            }
        }
    }
    if (best == nullptr) return std::nullopt;
    return *best;
}

namespace {

// A statement from its text, under the layout given or the one the text's header names.
StatementFile ReadStatementText(const std::string& text, const std::string& name,
                                const BankLayout* layout) {
    if (layout != nullptr) return LayoutReader(*layout, name).Read(text);
    if (IsSantanderText(text)) return ReadSantanderText(text);
    if (IsWiseHistory(text)) return ReadWiseHistory(text, name);
    const std::optional<BankLayout> found = RecogniseLayout(text);
    if (!found) {
        const std::string header = FoundHeader(text);
        return Failure("No bank's layout fits " + name + ": its header line reads \"" + header +
                       "\".");
    }
    return LayoutReader(*found, name).Read(text);
}

StatementFile ReadBytes(std::string_view bytes, const std::string& name, const BankLayout* layout) {
    if (bytes.empty()) return Failure(name + " is empty.");
    std::string text, error;
    if (!TextOf(bytes, name, text, error)) return Failure(error);
    return ReadStatementText(text, name, layout);
}

// The file's bytes are let go once they are text, so that a big file is not held twice.
StatementFile ReadFile(const std::string& path, const BankLayout* layout) {
    std::string bytes, error, text;
    if (!ReadWholeFile(path, bytes, error)) return Failure(error);
    const std::string name = osfile::NameOf(path);
    if (bytes.empty()) return Failure(name + " is empty.");
    if (!TextOf(bytes, name, text, error)) return Failure(error);
    std::string().swap(bytes);
    return ReadStatementText(text, name, layout);
}

} // namespace

StatementFile ReadCsvStatementBytes(std::string_view bytes, const std::string& name) {
    return ReadBytes(bytes, name, nullptr);
}

StatementFile ReadCsvStatementBytes(std::string_view bytes, const std::string& name,
                                    const BankLayout& layout) {
    return ReadBytes(bytes, name, &layout);
}

StatementFile ReadCsvStatementFile(const std::string& path) {
    return ReadFile(path, nullptr);
}

StatementFile ReadCsvStatementFile(const std::string& path, const BankLayout& layout) {
    return ReadFile(path, &layout);
}

CsvPreview PreviewCsvBytes(std::string_view bytes, const std::string& name, std::size_t maxRows,
                           const BankLayout* layout) {
    CsvPreview preview;
    std::string text;
    if (bytes.empty()) {
        preview.error = name + " is empty.";
        return preview;
    }
    if (!TextOf(bytes, name, text, preview.error)) return preview;
    preview.separator = layout != nullptr ? SeparatorOf(*layout, text) : DetectCsvSeparator(text);
    const char quote = layout != nullptr && layout->quote != 0 ? layout->quote : '"';
    CsvReader reader(text, preview.separator, quote);
    CsvRecord r;
    while (preview.rows.size() < maxRows && reader.Next(r)) {
        std::vector<std::string> row;
        row.reserve(r.fields.size());
        for (const std::string& f : r.fields)
            row.push_back(CleanStatementText(f));
        preview.lines.push_back(r.line);
        preview.rows.push_back(std::move(row));
    }
    if (reader.Failed()) preview.error = name + " is not a bank statement: " + reader.Error() + ".";
    return preview;
}

CsvPreview PreviewCsvFile(const std::string& path, std::size_t maxRows, const BankLayout* layout) {
    std::string bytes;
    CsvPreview preview;
    if (!ReadWholeFile(path, bytes, preview.error)) return preview;
    return PreviewCsvBytes(bytes, osfile::NameOf(path), maxRows, layout);
}
