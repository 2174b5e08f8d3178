/*
 * Builds made-up account books from a seed and passes them, one record at a time, to a callback,
 * so the same stream can become a file on disk or lists in memory. The fixed lists of accounts,
 * categories, payees and rates are assembled and sorted by name first. They are then numbered and
 * handed out, followed by random transactions that refer to them by name and by a closing end
 * marker. Writing a file and filling a data set are just two receivers of that stream. No state
 * outlives a call, so equal shapes give equal transactions.
 */
#include "books_generator.h"

#include "core/runtime/calendar.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <strings.h>
#include <vector>

namespace bench {

namespace {

struct AccountSpec {
    const char* name;
    int32_t type; // Bank, Cash, Expenses, CIS, Salary
    bool vat;
};
const AccountSpec kAccounts[5] = {{"Business Current", 0, true},
                                  {"Business Savings", 0, false},
                                  {"Petty Cash", 1, true},
                                  {"Expenses", 2, true},
                                  {"Credit Card", 1, true}};

const char* const kIncome[] = {"Sales",         "Consulting",        "Repairs", "Commission",
                               "Rental Income", "Interest Received", "Grants",  "Refunds In"};
const char* const kExpense[] = {
    "Rent",          "Rates",           "Electricity", "Gas",         "Water",       "Telephone",
    "Internet",      "Postage",         "Stationery",  "Printing",    "Advertising", "Travel",
    "Fuel",          "Vehicle Repairs", "Insurance",   "Accountancy", "Legal Fees",  "Bank Fees",
    "Subscriptions", "Training",        "Equipment",   "Software",    "Cleaning",    "Materials",
    "Subcontractors"};
const char* const kPayeeWords[] = {
    "Acme",   "Baker",     "Crown",   "Delta",  "Eagle",    "Fenwick",   "Granite",  "Harbour",
    "Ivy",    "Jubilee",   "Kestrel", "Lark",   "Meridian", "Northgate", "Oakley",   "Pennine",
    "Quarry", "Riverside", "Summit",  "Thames", "Union",    "Vale",      "Westfield"};
const char* const kPayeeEnds[] = {"Ltd",  "& Sons",   "Supplies", "Services", "Trading",
                                  "plc",  "Partners", "Stores",   "Garage",   "Print",
                                  "Hire", "Group",    "Co"};
const char* const kBuiltInPayees[] = {"Opening Balance", "Transfer Money", "Service Charges",
                                      "Undefined"};

// Must equal the number of categories MakeMaster creates: 2 built-in + 5 transfer + 8 income + 25
// expense = 40. The payees' default categories are picked with it, so a larger value would index
// past the list.
constexpr int kCategories = 40;
constexpr int kPayees = 300;

// The last three members depend on the sorted order: categoryIsIncome runs parallel to categories,
// and the two entry lists hold positions in categories and payees. Reordering a list without
// rebuilding them would pair transactions with the wrong names or amount types.
struct Master {
    std::vector<RecordImage> accounts, categories, payees, rates;
    std::vector<bool> categoryIsIncome;
    std::vector<std::size_t> entryCategories; // income and expense, not the internal ones
    std::vector<std::size_t> entryPayees;     // not the built-in ones
};

// Works for all four kinds of list record because each has its name in the 22 bytes after the
// 8-byte prefix. The record number is filled in later, when the record is handed out.
RecordImage Named(int32_t type, const std::string& name) {
    RecordImage r{};
    r.prefix.type = type;
    SetField(reinterpret_cast<char*>(r.bytes + 8), 22, name);
    return r;
}

Master MakeMaster() {
    Master m;
    for (const AccountSpec& a : kAccounts) {
        RecordImage r = Named(REC_ACCOUNT, a.name);
        r.account.AccountType = a.type;
        // Only type 0 accounts can be reconciled, and they get the Payment and Deposit headings;
        // the others get Debit and Credit.
        r.account.CanReconcile = a.type == 0;
        r.account.VatIsApplicable = a.vat;
        SetField(r.account.ColHdgs[0], a.type == 0 ? "Payment" : "Debit");
        SetField(r.account.ColHdgs[1], a.type == 0 ? "Deposit" : "Credit");
        m.accounts.push_back(r);
    }
    // Type 0 is internal, 1 income and 2 expense. The "20%" given to income and expense categories
    // is the name of a rate record made below, so the two texts must stay alike.
    auto category = [&](const std::string& name, int32_t type, bool excluded) {
        RecordImage r = Named(REC_CATEGORY, name);
        r.category.CategoryType = type;
        r.category.ExclInCashFlow = excluded;
        SetField(r.category.DefaultVatRate, type == 0 ? "" : "20%");
        m.categories.push_back(r);
    };
    category("Bank Charges", 0, false);
    category("Undefined", 0, false);
    for (const AccountSpec& a : kAccounts)
        category(std::string("[") + a.name + "]", 0, true);
    for (const char* name : kIncome)
        category(name, 1, false);
    for (const char* name : kExpense)
        category(name, 2, false);
    for (const RecordImage& c : m.categories)
        m.categoryIsIncome.push_back(c.category.CategoryType == 1);

    for (const char* name : kBuiltInPayees) {
        RecordImage r = Named(REC_PAYEE, name);
        r.payee.SpecialInternal = 1;
        m.payees.push_back(r);
    }
    for (int i = 0; m.payees.size() < kPayees; ++i) {
        const std::size_t words = std::size(kPayeeWords);
        const std::size_t ends = std::size(kPayeeEnds);
        // Adding i / words shifts the endings on each pass through the words, so no pair repeats
        // within 23 * 13 = 299 names: i = 0 gives "Acme Ltd", i = 23 gives "Acme Group". Only 296
        // are needed beside the built-in payees; the number suffix below keeps names distinct if
        // kPayees grows.
        std::string name =
            std::string(kPayeeWords[i % words]) + " " + kPayeeEnds[(i / words + i) % ends];
        if (i >= static_cast<int>(words * ends)) name.append(" ").append(std::to_string(i));
        RecordImage r = Named(REC_PAYEE, name);
        // Relies on categories still being in creation order, where the first 7 are internal: i =
        // 0 gives "Sales", and i = 33 comes round to it again. After the sort, position 7 would be
        // "Bank Charges".
        SetField(r.payee.DefaultCategory,
                 FieldText(m.categories[7 + i % (kCategories - 7)].category.Name));
        m.payees.push_back(r);
    }

    struct Rate {
        const char* order;
        const char* comment;
        double percentage;
        uint8_t kind;
        uint8_t isDefault;
    };
    const Rate rates[] = {{"", "Vat n/a, aka Zero rate", 0, VAT_NOT_APPLICABLE, 0},
                          {"20%", "Standard Rate", 20.0, VAT_ORDINARY, 1},
                          {"5%", "Reduced Rate", 5.0, VAT_ORDINARY, 0},
                          {"Specific", "Non Standard <amount>", 0, VAT_SPECIFIC, 0}};
    for (const Rate& rate : rates) {
        RecordImage r = Named(REC_VATRATE, rate.order);
        SetField(r.vatRate.DisplayAs, rate.order);
        SetField(r.vatRate.Comment, rate.comment);
        r.vatRate.Percentage = rate.percentage;
        r.vatRate.SpecialInternal = rate.kind;
        r.vatRate.Default = rate.isDefault;
        m.rates.push_back(r);
    }
    // Lists are kept in name order; so is a file written in one piece.
    auto byName = [](const RecordImage& a, const RecordImage& b) {
        // Case is ignored by comparing in lower case, which puts "[" before the letters, so the
        // transfer categories come first.
        return strcasecmp(a.key(), b.key()) < 0;
    };
    std::vector<RecordImage> categories = m.categories;
    std::vector<bool> income = m.categoryIsIncome;
    std::vector<std::size_t> order(categories.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Sorts positions instead of records, so that the same permutation can be applied to the
    // income flags.
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return byName(categories[a], categories[b]); });
    for (std::size_t i = 0; i < order.size(); ++i) {
        m.categories[i] = categories[order[i]];
        m.categoryIsIncome[i] = income[order[i]];
    }
    std::sort(m.accounts.begin(), m.accounts.end(), byName);
    std::sort(m.payees.begin(), m.payees.end(), byName);
    std::sort(m.rates.begin(), m.rates.end(), byName);
    // Collected only now because the positions must be those of the sorted lists.
    for (std::size_t i = 0; i < m.categories.size(); ++i)
        if (m.categories[i].category.CategoryType != 0) m.entryCategories.push_back(i);
    for (std::size_t i = 0; i < m.payees.size(); ++i)
        if (!m.payees[i].payee.SpecialInternal) m.entryPayees.push_back(i);
    return m;
}

double Pennies(double value) {
    return std::round(value * 100.0) / 100.0;
}

} // namespace

void ForEachBooksRecord(const BooksShape& shape,
                        const std::function<void(const RecordImage&)>& put) {
    const Master m = MakeMaster();
    int32_t recno = 1;
    // Takes its record by value, so numbering leaves the master lists untouched. The header is 1,
    // the lists take 2 to 350, transactions start at 351 and the end marker is 351 + transactions.
    auto emit = [&](RecordImage r) {
        r.prefix.recno = recno++;
        put(r);
    };

    RecordImage header{};
    header.header.type = REC_HEADER;
    header.header.options = NewDatabaseOptions();
    emit(header);
    for (const auto* list : {&m.accounts, &m.categories, &m.payees, &m.rates})
        for (const RecordImage& r : *list)
            emit(r);

    std::mt19937 random(shape.seed);
    // The engine's sequence is fixed by the C++ standard and a plain remainder keeps it so,
    // whereas the library distributions may differ between implementations. Adding, removing or
    // reordering a draw changes all later data for the same seed. n must not be 0.
    auto below = [&](uint32_t n) { return static_cast<uint32_t>(random() % n); };
    const int32_t firstDay = shape.firstDay ? shape.firstDay : kem_make_day(2021, 4, 1);
    // Dates never go backwards: with 10000 transactions over 1096 days, i = 5000 falls on day 548
    // and the last one on day 1095. With no transactions the division by their number is never
    // reached.
    for (int64_t i = 0; i < shape.transactions; ++i) {
        RecordImage r{};
        StoredTransactionRecord& s = r.stored;
        s.type = REC_STORED_TX;
        // Evenly through the period, in date order as a full save writes them.
        s.tx_date = firstDay + static_cast<int32_t>(i * shape.days / shape.transactions);
        // Most entries on the current account, some on the others (not on savings much).
        const uint32_t pick = below(100);
        const std::size_t account = pick < 60   ? 1
                                    : pick < 70 ? 4
                                    : pick < 85 ? 2
                                    : pick < 95 ? 3
                                                : 0;
        const std::size_t category = m.entryCategories[below(m.entryCategories.size())];
        const std::size_t payee = m.entryPayees[below(m.entryPayees.size())];
        SetField(s.account, FieldText(m.accounts[account].account.Name));
        SetField(s.payee, FieldText(m.payees[payee].payee.Name));
        SetField(s.category, FieldText(m.categories[category].category.Name));
        if (below(3) == 0) SetField(s.Comment, "Invoice " + std::to_string(10000 + i));
        s.AmountType = m.categoryIsIncome[category] ? AMOUNT_CREDIT : AMOUNT_DEBIT;
        // Everything but the last 60 days is reconciled: day offsets 0 to 1035 of 1096. A period
        // of 60 days or less has nothing reconciled.
        s.Reconciled = s.tx_date < firstDay + shape.days - 60;
        // Ranges from 5.00 to 2004.99.
        s.GrossAmount = Pennies(5.0 + below(200000) / 100.0);
        const uint32_t rate = below(10);
        // Seven in ten entries carry 20%, one in ten 5% and two in ten none.
        const double percentage = rate < 7 ? 20.0 : rate < 8 ? 5.0 : 0.0;
        // The gross amount includes the VAT, so the tax is percentage / (100 + percentage) of it:
        // 120.00 at 20% holds 20.00, and 105.00 at 5% holds 5.00.
        s.VatAmount = Pennies(s.GrossAmount * percentage / (100.0 + percentage));
        emit(r);
    }
    RecordImage eof{};
    eof.prefix.type = REC_EOF;
    emit(eof);
}

bool MakeBooksFile(const std::string& path, const BooksShape& shape) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    // The stream uses this buffer until fclose, so it must outlive that call, and setvbuf has to
    // come before the first write.
    std::vector<char> buffer(1 << 20);
    std::setvbuf(file, buffer.data(), _IOFBF, buffer.size());
    bool ok = true;
    ForEachBooksRecord(shape, [&](const RecordImage& r) {
        // After one failed write nothing more is written, though the generator still runs to its
        // end.
        ok = ok && std::fwrite(r.bytes, kRecordSize, 1, file) == 1;
    });
    // fclose writes out the last buffered block, so its result counts too. It stands first in the
    // condition so that the file is closed even after a failed write.
    ok = std::fclose(file) == 0 && ok;
    return ok;
}

void FillBooks(DataSet& data, const BooksShape& shape) {
    ForEachBooksRecord(shape, [&](const RecordImage& r) {
        switch (r.type()) {
        case REC_ACCOUNT:
            data.accounts.InsertAlphabetically(r);
            break;
        case REC_CATEGORY:
            data.categories.InsertAlphabetically(r);
            break;
        case REC_PAYEE:
            data.payees.InsertAlphabetically(r);
            break;
        case REC_VATRATE:
            data.vatRates.InsertAlphabetically(r);
            break;
        case REC_STORED_TX: {
            // The lists are already filled here, since their records come before the transactions.
            // The use counts are adjusted from the image held in the list, after the insertion.
            RecordNode* node = data.transactions.InsertByDate(FromStoredTransaction(data, r));
            RecordList::AdjustUseCounts(node->image, 1);
            break;
        }
        default:
            break;
        }
    });
}

} // namespace bench
