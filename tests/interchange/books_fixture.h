// A small set of books with one of every kind of record, and helpers to compare data sets.
#pragma once

#include "core/database/books.h"
#include "support/recording_port.h"
#include "core/runtime/calendar.h"

#include "support/temp_folder.h"
#include "support/record_images.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

// Day numbers of March 2024.
constexpr int32_t kMar1 = 19783;
constexpr int32_t kMar5 = 19787;
constexpr int32_t kMar15 = 19797;
constexpr int32_t kMar20 = 19802;

inline RecordNode* AddAccount(DataSet& d, const char* name, int32_t type, const char* debit,
                              const char* credit) {
    RecordImage img = record_images::Account(name, type);
    SetField(img.account.ColHdgs[0], debit);
    SetField(img.account.ColHdgs[1], credit);
    return d.accounts.InsertAlphabetically(img);
}

inline RecordNode* AddCategory(DataSet& d, const char* name, int32_t type, const char* rate) {
    return d.categories.InsertAlphabetically(record_images::Category(name, type, rate));
}

inline RecordNode* AddPayee(DataSet& d, const char* name, const char* category, bool internal) {
    RecordImage img = record_images::Payee(name, category);
    img.payee.SpecialInternal = internal;
    return d.payees.InsertAlphabetically(img);
}

inline RecordNode* AddTransaction(DataSet& d, int32_t date, RecordNode* account, RecordNode* payee,
                                  RecordNode* category, const char* comment, int32_t amountType,
                                  double gross, double vat, bool reconciled = false) {
    RecordImage img = TransactionImage(date, account, payee, category, amountType, gross, vat);
    TransactionRecord& t = img.transaction;
    SetField(t.Comment, comment);
    t.Reconciled = reconciled;
    t.vatRate = d.vatRates.FindVatRateForAmounts(gross, vat);
    RecordNode* node = d.transactions.InsertByDate(img);
    RecordList::AdjustUseCounts(node->image, +1);
    return node;
}

// Two accounts, used and unused categories (one internal), payees (one built-in), the built-in
// VAT rates plus one of the user's, a regular transaction and four transactions.
inline void FillFixture(DataSet& d) {
    Options& o = d.options;
    o = Options{};
    SetField(o.Version, "v1.6");
    SetField(o.Title, "Plain Ledger Bookkeeper");
    o.InstallationDate = 19723;
    o.AutoBackupOnExit = 1;
    o.AutoSaveManualEntries = 0;
    for (int i = 0; i < 9; ++i)
        o.DisplayColWidths[i] = static_cast<int16_t>(30 + i);
    for (int i = 0; i < 8; ++i)
        o.EntryColWidths[i] = static_cast<int16_t>(60 + i);
    o.Width = 800;
    o.Height = 600;
    SetField(o.AccountEntry, "Bank");
    o.YearStart = 19723;
    o.YearEnd = 20088;
    o.QuarterStart = 19783;
    o.QuarterEnd = 19813;
    o.RecordSize = 160;

    d.vatRates.EnsureVatRates();
    RecordImage rate = record_images::VatRate("9 Fuel", "Fuel", 17.5);
    SetField(rate.vatRate.Comment, "Fuel scale");
    d.vatRates.InsertAlphabetically(rate);

    RecordNode* bank = AddAccount(d, "Bank", 0, "Payment", "Deposit");
    AccountRecord& b = bank->image.account;
    SetField(b.Comment, "Main account");
    b.CanReconcile = 1;
    b.VatIsApplicable = 1;
    b.LastStatementDate = kMar1;
    b.LastEndingBalance = 1500.25;
    RecordNode* cash = AddAccount(d, "Petty Cash", 1, "Debit", "Credit");
    cash->image.account.ExclInCashFlow = 1;

    RecordNode* sales = AddCategory(d, "Sales", 1, "20%");
    SetField(sales->image.category.Comment, "Shop sales");
    RecordNode* travel = AddCategory(d, "Travel", 2, "20%");
    travel->image.category.ExclInCashFlow = 1;
    AddCategory(d, "Unused", 2, "");
    AddCategory(d, "Undefined", 0, "");
    RecordNode* transfer = AddCategory(d, "[Bank]", 0, "");
    transfer->image.category.ExclInCashFlow = 1;

    RecordNode* acme = AddPayee(d, "Acme Ltd", "Sales", false);
    acme->image.payee.ECCustomer = 1;
    RecordNode* rail = AddPayee(d, "Rail Co", "Travel", false);
    RecordNode* undefinedPayee = AddPayee(d, "Undefined", "", true);
    AddPayee(d, "Nobody", "", false);

    d.regulars.InsertByDate(record_images::Regular(kMar5, "Bank", "Acme Ltd", "Sales",
                                                   "Monthly fee", AMOUNT_CREDIT, 120, "20%"));

    AddTransaction(d, kMar5, bank, acme, sales, "Invoice 17", AMOUNT_CREDIT, 120, 20, true);
    AddTransaction(d, kMar15, bank, rail, travel, "Train", AMOUNT_DEBIT, 42.5, 7.08);
    AddTransaction(d, kMar1, cash, undefinedPayee, travel, "", AMOUNT_DEBIT, 10, 0);
    AddTransaction(d, kMar20, bank, nullptr, transfer, "To savings", AMOUNT_DEBIT, 50, 0);
}

// Books in a program folder of their own, with a database file, and a fixed clock:
// 15 March 2024, 14:30.
class BooksTest : public ::testing::Test {
protected:
    BooksTest() : books(port) {
        books.programFolder = folder.Path();
        std::filesystem::create_directories(books.DatabaseFolder());
        std::filesystem::create_directories(books.BackupFolder());
        books.db.SetLocation(books.DatabaseFolder(), "/WODA.zubdb");
        kem_set_today_for_tests(kMar15, (14 * 3600 + 30 * 60) * 100);
    }
    ~BooksTest() override {
        books.db.Close();
        kem_clear_clock_for_tests();
    }

    TempFolder folder;
    RecordingPort port;
    Books books;
};

// Every field of the live records of a list as one line per record, for comparing data sets.
inline std::string Describe(const RecordNode* n) {
    const RecordImage& i = n->image;
    auto name = [](const RecordNode* linked) {
        return linked ? std::string(FieldText(linked->image.account.Name)) : std::string("-");
    };
    char text[512];
    switch (i.type()) {
    case REC_ACCOUNT: {
        const AccountRecord& a = i.account;
        std::snprintf(text, sizeof text, "%s|%s|%d|%d|%d|%d|%d|%.2f|%s|%s",
                      std::string(FieldText(a.Name)).c_str(),
                      std::string(FieldText(a.Comment)).c_str(), a.AccountType, a.CanReconcile,
                      a.VatIsApplicable, a.ExclInCashFlow, a.LastStatementDate, a.LastEndingBalance,
                      std::string(FieldText(a.ColHdgs[0])).c_str(),
                      std::string(FieldText(a.ColHdgs[1])).c_str());
        break;
    }
    case REC_CATEGORY: {
        const CategoryRecord& c = i.category;
        std::snprintf(text, sizeof text, "%s|%s|%d|%d|%s", std::string(FieldText(c.Name)).c_str(),
                      std::string(FieldText(c.Comment)).c_str(), c.CategoryType, c.ExclInCashFlow,
                      std::string(FieldText(c.DefaultVatRate)).c_str());
        break;
    }
    case REC_PAYEE: {
        const PayeeRecord& p = i.payee;
        std::snprintf(text, sizeof text, "%s|%s|%d|%d", std::string(FieldText(p.Name)).c_str(),
                      std::string(FieldText(p.DefaultCategory)).c_str(), p.ECCustomer,
                      p.SpecialInternal);
        break;
    }
    case REC_VATRATE: {
        const VatRateRecord& v = i.vatRate;
        std::snprintf(
            text, sizeof text, "%s|%s|%s|%.4f|%d|%d", std::string(FieldText(v.Order)).c_str(),
            std::string(FieldText(v.DisplayAs)).c_str(), std::string(FieldText(v.Comment)).c_str(),
            v.Percentage, v.SpecialInternal, v.Default);
        break;
    }
    case REC_REGULAR: {
        const RegularTransactionRecord& r = i.regular;
        std::snprintf(
            text, sizeof text, "%d|%d|%s|%s|%s|%s|%d|%.4f|%s", r.last_executed, r.frequency,
            std::string(FieldText(r.account)).c_str(), std::string(FieldText(r.payee)).c_str(),
            std::string(FieldText(r.category)).c_str(), std::string(FieldText(r.Comment)).c_str(),
            r.AmountType, r.GrossAmount, std::string(FieldText(r.VatRate)).c_str());
        break;
    }
    case REC_TRANSACTION: {
        const TransactionRecord& t = i.transaction;
        std::snprintf(text, sizeof text, "%d|%s|%s|%s|%s|%d|%d|%.4f|%.4f|rate %s", t.tx_date,
                      name(t.account).c_str(), name(t.payee).c_str(), name(t.category).c_str(),
                      std::string(FieldText(t.Comment)).c_str(), t.Reconciled, t.AmountType,
                      t.GrossAmount, t.VatAmount,
                      t.vatRate ? std::string(FieldText(t.vatRate->image.vatRate.DisplayAs)).c_str()
                                : "-");
        break;
    }
    default:
        std::snprintf(text, sizeof text, "type %d", i.type());
        break;
    }
    return text;
}

inline std::vector<std::string> Describe(const RecordList& list) {
    std::vector<std::string> lines;
    for (const RecordNode* n = list.First(); n; n = n->next)
        lines.push_back(Describe(n));
    return lines;
}

inline int UseCount(const RecordList& list, const char* name) {
    const RecordNode* n = list.Find(name);
    return n ? n->useCount : -1;
}
