#include "core/ledger/statement_proposal.h"

#include "core/interchange/book_limits.h"
#include "core/ledger/entry_row.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <unordered_set>

namespace Ledger {

namespace {

constexpr const char* kUndefined = "Undefined";
constexpr int64_t kMostPence = 999999999999; // 9,999,999,999.99

std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

bool IsLive(const RecordNode* node, int32_t type) {
    return node && node->image.type() == type;
}

std::string NameOf(const RecordNode* node) {
    return node ? std::string(FieldText(node->image.key(), kNameWidth)) : std::string();
}

// ---- indexes ------------------------------------------------------------------------------------

struct Key {
    int32_t date;
    int32_t side;
    int64_t pence;
    bool operator==(const Key&) const = default;
};

struct TextKey {
    Key key;
    std::string_view text; // into storage that outlives the index
    bool operator==(const TextKey&) const = default;
};

std::size_t Mix(std::size_t seed, std::size_t value) {
    return seed ^ (value + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2));
}

struct KeyHash {
    std::size_t operator()(const Key& k) const {
        std::size_t h = std::hash<int64_t>{}(k.pence);
        h = Mix(h, std::hash<int32_t>{}(k.date));
        return Mix(h, static_cast<std::size_t>(k.side));
    }
    std::size_t operator()(const TextKey& k) const {
        return Mix((*this)(k.key), std::hash<std::string_view>{}(k.text));
    }
};

// Items (indexes into a vector of the caller's) in chains by key, each in the order added. A
// look-up takes the first item of its chain that is still usable; items found unusable are
// dropped from the chain's front for good, since an item once taken stays taken.
template <class K> class Chains {
public:
    explicit Chains(std::size_t items) : next_(items, -1) { chains_.reserve(items); }

    void Add(const K& key, int item) {
        auto [it, made] = chains_.try_emplace(key, Chain{item, item});
        if (!made) {
            next_[static_cast<std::size_t>(it->second.tail)] = item;
            it->second.tail = item;
        }
    }

    template <class Usable> int First(const K& key, Usable usable) {
        auto it = chains_.find(key);
        if (it == chains_.end()) return -1;
        int& head = it->second.head;
        while (head >= 0 && !usable(head))
            head = next_[static_cast<std::size_t>(head)];
        return head;
    }

private:
    struct Chain {
        int head;
        int tail;
    };
    std::unordered_map<K, Chain, KeyHash> chains_;
    std::vector<int> next_;
};

// A transaction of the account within the statement's days.
struct Held {
    RecordNode* node;
    Key key;
    std::string comment; // lower case
    int claimedBy = -1;  // the imported line that says it stands for a bank line
    bool taken = false;  // a line of this statement is its duplicate or its match
};

// An imported line record of the account within the statement's days.
struct Claim {
    const ImportedLine* line;
    std::string description; // lower case
};

// A bank line as the books compare it.
struct Line {
    Key key;
    std::string comment;      // as the transaction would hold it
    std::string commentLower; // for comparing
    std::string bankId;       // as the records hold it
};

Key HeldKey(const RecordNode* node) {
    const TransactionRecord& t = node->image.transaction;
    int32_t side = t.AmountType;
    double gross = t.GrossAmount;
    if (gross < 0) {
        gross = -gross;
        side = side == AMOUNT_CREDIT ? AMOUNT_DEBIT : AMOUNT_CREDIT;
    }
    return Key{t.tx_date, side, std::llround(gross * 100)};
}

// ---- names ----------------------------------------------------------------------------------

bool SameCurrency(std::string_view currency) {
    return currency.empty() || EqualsIgnoreCase(currency, "GBP");
}

std::string RefusalOf(const StatementLine& line, const Statement& statement,
                      const RecordNode* account) {
    if (!IsLive(account, REC_ACCOUNT)) return "no account chosen";
    if (!SameCurrency(statement.currency))
        return "in " + statement.currency + ", the books are in pounds";
    if (!DayFitsBooks(line.date)) return "date outside 1970 to 2099";
    if (line.amountPence == 0) return "no amount";
    if (line.amountPence < -kMostPence || line.amountPence > kMostPence)
        return "amount beyond 9,999,999,999.99";
    return "";
}

// The rules in the order they are tried: the user's, then the learnt ones, each in list order.
std::vector<int> RuleOrder(const std::vector<ImportRule>& rules, const RecordNode* account) {
    const std::string_view accountName = FieldText(account->image.account.Name);
    std::vector<int> order;
    for (const bool learnt : {false, true}) {
        for (std::size_t i = 0; i < rules.size(); ++i) {
            const ImportRule& r = rules[i];
            if (r.learnt != learnt || r.kind != RULE_DESCRIPTION || r.text.empty()) continue;
            if (!r.account.empty() && !EqualsIgnoreCase(r.account, accountName)) continue;
            order.push_back(static_cast<int>(i));
        }
    }
    return order;
}

// Finds the first rule for each description once; statements repeat their descriptions.
class RuleFinder {
public:
    RuleFinder(const std::vector<ImportRule>& rules, const RecordNode* account)
        : order_(RuleOrder(rules, account)) {
        for (const int i : order_)
            texts_.push_back(Lower(TextForBooks(rules[static_cast<std::size_t>(i)].text)));
    }

    int Find(std::string_view description) {
        std::string text = Lower(TextForBooks(description));
        auto found = memo_.find(text);
        if (found != memo_.end()) return found->second;
        int rule = -1;
        for (std::size_t k = 0; k < order_.size() && rule < 0; ++k)
            if (text.find(texts_[k]) != std::string::npos) rule = order_[k];
        memo_.emplace(std::move(text), rule);
        return rule;
    }

private:
    std::vector<int> order_;
    std::vector<std::string> texts_;
    std::unordered_map<std::string, int> memo_;
};

RecordNode* LiveCategory(const DataSet& data, std::string_view name) {
    if (name.empty()) return nullptr;
    RecordNode* node = data.categories.Find(name);
    return IsLive(node, REC_CATEGORY) ? node : nullptr;
}

// The cell a choice fills in the entry row, when it fills that column.
std::optional<std::string> FilledCell(const DataSet& data, int chosenColumn,
                                      std::string_view chosen, int column) {
    const Entry::FillIn fill = Entry::FillInAfterChoice(data, chosenColumn, chosen);
    for (const auto& [col, text] : fill.cells)
        if (col == column) return text;
    return std::nullopt;
}

// The category's default rate, as choosing it fills the rate cell; the rate otherwise stays.
void FillRateFromCategory(const DataSet& data, ProposedLine& p) {
    if (std::optional<std::string> rate =
            FilledCell(data, Entry::COL_CATEGORY, p.category, Entry::COL_VAT_RATE))
        p.vatRate = *rate;
}

// The payee's default category (when the books hold it), and then that category's rate.
void FillFromPayee(const DataSet& data, ProposedLine& p) {
    const std::optional<std::string> category =
        FilledCell(data, Entry::COL_PAYEE, p.payee, Entry::COL_CATEGORY);
    if (!category || !LiveCategory(data, *category)) return;
    p.category = *category;
    FillRateFromCategory(data, p);
}

// The links, the VAT and the image's names after the names changed.
void Settle(const DataSet& data, ProposedLine& p) {
    TransactionRecord& t = p.image.transaction;
    RecordNode* payee = data.payees.Find(p.payee);
    t.payee = IsLive(payee, REC_PAYEE) ? payee : nullptr;
    t.category = LiveCategory(data, p.category);
    RecordNode* rate = data.vatRates.FindVatRateByName(p.vatRate);
    t.vatRate = rate;
    const std::optional<double> vat = Entry::VatOfGross(rate, t.GrossAmount);
    p.vatToType = !vat.has_value();
    p.vatAmount = vat.value_or(0.0);
    t.VatAmount = p.vatAmount;
}

// The names of a line no one has chosen for yet: the rule's, then what the entry row fills in,
// then "Undefined".
void Name(const DataSet& data, const RecordNode* account, const std::vector<ImportRule>& rules,
          int ruleIndex, ProposedLine& p) {
    Entry::Row row;
    Entry::ResetRow(data, Entry::ShowsVat(account), row);
    p.vatRate = row[Entry::COL_VAT_RATE];
    p.payee = kUndefined;
    p.category = kUndefined;
    p.rule = ruleIndex;
    const ImportRule* rule = ruleIndex >= 0 ? &rules[static_cast<std::size_t>(ruleIndex)] : nullptr;
    if (rule && !rule->payee.empty()) p.payee = rule->payee;
    FillFromPayee(data, p);
    if (const RecordNode* category = rule ? LiveCategory(data, rule->category) : nullptr) {
        p.category = FieldText(category->image.category.Name);
        FillRateFromCategory(data, p);
    }
    if (rule && rule->vatRate && data.vatRates.FindVatRateByName(*rule->vatRate))
        p.vatRate = *rule->vatRate;
    Settle(data, p);
}

// What the held transaction has, for a line that adds nothing.
void NameFromHeld(ProposedLine& p) {
    if (!p.held) {
        p.reason = "imported before, now in an archive";
        return;
    }
    const TransactionRecord& t = p.held->image.transaction;
    p.payee = NameOf(t.payee);
    p.category = NameOf(t.category);
    p.vatRate = t.vatRate ? std::string(FieldText(t.vatRate->image.vatRate.DisplayAs)) : "";
    p.vatAmount = t.VatAmount;
}

ImportedLine IdentityOf(RecordNode* account, const Line& line, int32_t txDate) {
    ImportedLine id;
    id.account = account;
    id.txDate = txDate;
    id.lineDate = line.key.date;
    id.side = line.key.side;
    id.pence = line.key.pence;
    id.description = line.comment;
    id.bankId = line.bankId;
    return id;
}

} // namespace

const char* LineStateName(LineState state) {
    switch (state) {
    case LineState::New:
        return "new";
    case LineState::Duplicate:
        return "duplicate";
    case LineState::AlreadyEntered:
        return "already entered";
    case LineState::Refused:
        return "refused";
    case LineState::LeftOut:
        return "left out";
    }
    return "";
}

StatementProposal ProposeStatement(const DataSet& data, RecordNode* account,
                                   const Statement& statement, const std::vector<ImportRule>& rules,
                                   const std::vector<bool>& leftOut) {
    StatementProposal proposal;
    const std::size_t n = statement.lines.size();
    proposal.lines.resize(n);
    std::vector<Line> lines(n);
    int32_t first = INT32_MAX;
    int32_t last = INT32_MIN;
    for (std::size_t i = 0; i < n; ++i) {
        const StatementLine& s = statement.lines[i];
        ProposedLine& p = proposal.lines[i];
        p.reason = RefusalOf(s, statement, account);
        if (!p.reason.empty()) {
            p.state = LineState::Refused;
            continue;
        }
        Line& line = lines[i];
        line.key = Key{s.date, s.amountPence > 0 ? AMOUNT_CREDIT : AMOUNT_DEBIT,
                       s.amountPence > 0 ? s.amountPence : -s.amountPence};
        line.comment = StatementComment(s.description);
        line.commentLower = Lower(line.comment);
        line.bankId = StoredBankId(s.bankId);
        first = std::min(first, s.date);
        last = std::max(last, s.date);
    }
    if (first > last) return proposal; // every line refused
    const int32_t from = first - kMatchDays;
    const int32_t to = last + kMatchDays;

    // The account's transactions of those days, and the imported lines that claim them; only
    // those of an amount and side some line has can be a line's duplicate or match.
    std::unordered_set<int64_t> amounts;
    amounts.reserve(n);
    auto amountOf = [](int64_t pence, int32_t side) { return pence * 2 + (side & 1); };
    for (std::size_t i = 0; i < n; ++i)
        if (proposal.lines[i].state != LineState::Refused)
            amounts.insert(amountOf(lines[i].key.pence, lines[i].key.side));
    std::vector<Held> held;
    for (RecordNode* node = data.transactions.First(); node; node = node->next) {
        const TransactionRecord& t = node->image.transaction;
        if (t.type != REC_TRANSACTION || t.account != account) continue;
        if (t.tx_date < from || t.tx_date > to) continue;
        const Key key = HeldKey(node);
        if (!amounts.count(amountOf(key.pence, key.side))) continue;
        held.push_back(Held{node, key, Lower(StatementComment(FieldText(t.Comment)))});
    }
    std::vector<Claim> claims;
    for (const ImportedLine& line : data.importedLines)
        if (line.account == account && line.txDate >= from && line.txDate <= to &&
            amounts.count(amountOf(line.pence, line.side)))
            claims.push_back(Claim{&line, Lower(line.description)});

    // Each record claims a transaction of its day, amount and side: first one whose comment is
    // still its description, then any (the comment may have been edited). A record left over
    // stands for a transaction since deleted.
    {
        Chains<TextKey> byComment(held.size());
        Chains<Key> byKey(held.size());
        for (std::size_t h = 0; h < held.size(); ++h) {
            byComment.Add(TextKey{held[h].key, held[h].comment}, static_cast<int>(h));
            byKey.Add(held[h].key, static_cast<int>(h));
        }
        auto unclaimed = [&](int h) { return held[static_cast<std::size_t>(h)].claimedBy < 0; };
        std::vector<bool> placed(claims.size(), false);
        for (const bool anyComment : {false, true}) {
            for (std::size_t c = 0; c < claims.size(); ++c) {
                if (placed[c]) continue;
                const ImportedLine& l = *claims[c].line;
                const Key key{l.txDate, l.side, l.pence};
                const int h = anyComment
                                  ? byKey.First(key, unclaimed)
                                  : byComment.First(TextKey{key, claims[c].description}, unclaimed);
                if (h < 0) continue;
                held[static_cast<std::size_t>(h)].claimedBy = static_cast<int>(c);
                placed[c] = true;
            }
        }
        // A record of a line whose transaction went to an archive stands for it still.
        for (std::size_t c = 0; c < claims.size(); ++c) {
            const ImportedLine& l = *claims[c].line;
            if (placed[c] || !l.archived) continue;
            Held gone{nullptr, Key{l.txDate, l.side, l.pence}, claims[c].description};
            gone.claimedBy = static_cast<int>(c);
            held.push_back(std::move(gone));
        }
    }

    // Duplicates: each transaction stands for one bank line, of the day, id and description of
    // the record that claims it, or of its own day and comment. Lines with a bank id find their
    // own first, so that the order of the lines does not decide which is new.
    {
        Chains<TextKey> byId(held.size());
        Chains<TextKey> byDescription(held.size());
        for (std::size_t h = 0; h < held.size(); ++h) {
            const Held& x = held[h];
            if (x.claimedBy < 0) {
                byDescription.Add(TextKey{x.key, x.comment}, static_cast<int>(h));
                continue;
            }
            const Claim& c = claims[static_cast<std::size_t>(x.claimedBy)];
            const Key lineKey{c.line->lineDate, x.key.side, x.key.pence};
            if (!c.line->bankId.empty())
                byId.Add(TextKey{lineKey, c.line->bankId}, static_cast<int>(h));
            byDescription.Add(TextKey{lineKey, c.description}, static_cast<int>(h));
        }
        auto free = [&](int h) { return !held[static_cast<std::size_t>(h)].taken; };
        auto mark = [&](std::size_t i, int h) {
            Held& x = held[static_cast<std::size_t>(h)];
            x.taken = true;
            ProposedLine& p = proposal.lines[i];
            p.state = LineState::Duplicate;
            p.held = x.node;
            if (x.claimedBy < 0) p.identity = IdentityOf(account, lines[i], x.key.date);
        };
        for (std::size_t i = 0; i < n; ++i) {
            if (proposal.lines[i].state == LineState::Refused || lines[i].bankId.empty()) continue;
            const int h = byId.First(TextKey{lines[i].key, lines[i].bankId}, free);
            if (h >= 0) mark(i, h);
        }
        for (std::size_t i = 0; i < n; ++i) {
            if (proposal.lines[i].state != LineState::New) continue;
            const int h = byDescription.First(TextKey{lines[i].key, lines[i].commentLower}, free);
            if (h >= 0) mark(i, h);
        }
    }

    // Lines already entered: a transaction typed by hand (no record claims it), of the amount
    // and side, the nearest day within five first, the earlier of two as near.
    {
        Chains<Key> byKey(held.size());
        for (std::size_t h = 0; h < held.size(); ++h)
            if (held[h].claimedBy < 0 && !held[h].taken)
                byKey.Add(held[h].key, static_cast<int>(h));
        auto free = [&](int h) { return !held[static_cast<std::size_t>(h)].taken; };
        for (std::size_t i = 0; i < n; ++i) {
            ProposedLine& p = proposal.lines[i];
            if (p.state != LineState::New) continue;
            if (i < leftOut.size() && leftOut[i]) {
                p.state = LineState::LeftOut;
                continue;
            }
            Key key = lines[i].key;
            const int32_t day = key.date;
            int h = -1;
            for (int d = 0; d <= kMatchDays && h < 0; ++d) {
                for (const int32_t sign : {-1, 1}) {
                    if (d == 0 && sign > 0) break;
                    key.date = day + sign * d;
                    if ((h = byKey.First(key, free)) >= 0) break;
                }
            }
            if (h < 0) continue;
            Held& x = held[static_cast<std::size_t>(h)];
            x.taken = true;
            p.state = LineState::AlreadyEntered;
            p.held = x.node;
            p.identity = IdentityOf(account, lines[i], x.key.date);
        }
    }

    // What the new lines become.
    RuleFinder finder(rules, account);
    for (std::size_t i = 0; i < n; ++i) {
        ProposedLine& p = proposal.lines[i];
        switch (p.state) {
        case LineState::Duplicate:
        case LineState::AlreadyEntered:
            NameFromHeld(p);
            continue;
        case LineState::Refused:
            continue;
        case LineState::New:
        case LineState::LeftOut:
            break;
        }
        const Line& line = lines[i];
        p.image = TransactionImage(line.key.date, account, nullptr, nullptr, line.key.side,
                                   static_cast<double>(line.key.pence) / 100);
        SetField(p.image.transaction.Comment, line.comment);
        Name(data, account, rules, finder.Find(statement.lines[i].description), p);
        if (p.state == LineState::New) p.identity = IdentityOf(account, line, line.key.date);
    }
    return proposal;
}

ProposalCounts CountProposal(const StatementProposal& proposal, const Statement& statement) {
    ProposalCounts counts;
    counts.refused = static_cast<int>(statement.refused.size());
    for (const ProposedLine& p : proposal.lines) {
        switch (p.state) {
        case LineState::New:
            ++counts.newLines;
            break;
        case LineState::Duplicate:
            ++counts.duplicates;
            break;
        case LineState::AlreadyEntered:
            ++counts.alreadyEntered;
            break;
        case LineState::Refused:
            ++counts.refused;
            break;
        case LineState::LeftOut:
            ++counts.leftOut;
            break;
        }
    }
    return counts;
}

void ChooseForLine(const DataSet& data, ProposedLine& line, int column, std::string_view name) {
    if (line.state != LineState::New && line.state != LineState::LeftOut) return;
    switch (column) {
    case Entry::COL_PAYEE:
        line.payee = std::string(name);
        FillFromPayee(data, line);
        break;
    case Entry::COL_CATEGORY:
        line.category = std::string(name);
        FillRateFromCategory(data, line);
        break;
    case Entry::COL_VAT_RATE:
        line.vatRate = std::string(name);
        break;
    default:
        return;
    }
    line.rule = -1;
    Settle(data, line);
}

ImportRule RuleFromLine(const ProposedLine& line, std::string_view description) {
    ImportRule rule;
    rule.text = LearntRuleText(description);
    rule.payee = line.payee;
    rule.category = line.category;
    rule.vatRate = line.vatRate;
    rule.learnt = true;
    return KeptRule(rule);
}

std::string AccountDigits(std::string_view text) {
    std::string out;
    for (const char c : text)
        if (c >= '0' && c <= '9') out += c;
    return out;
}

RecordNode* ProposeAccount(const DataSet& data, const Statement& statement,
                           const std::vector<ImportRule>& rules) {
    const std::string sortCode = AccountDigits(statement.sortCode);
    const std::string number = AccountDigits(statement.accountNumber);
    if (number.empty()) return nullptr;
    for (const ImportRule& rule : rules) {
        if (rule.kind != RULE_STATEMENT_ACCOUNT) continue;
        const std::string tied = AccountDigits(rule.text);
        if (tied != sortCode + number && tied != number) continue;
        RecordNode* account = data.accounts.Find(rule.account);
        if (IsLive(account, REC_ACCOUNT)) return account;
    }
    RecordNode* found = nullptr;
    for (RecordNode* a = data.accounts.First(); a; a = a->next) {
        if (!IsLive(a, REC_ACCOUNT)) continue;
        const std::string comment = AccountDigits(FieldText(a->image.account.Comment));
        if (comment.find(number) == std::string::npos) continue;
        if (!sortCode.empty() && comment.find(sortCode) == std::string::npos) continue;
        if (found) return nullptr; // two accounts say so: the user chooses
        found = a;
    }
    return found;
}

} // namespace Ledger
