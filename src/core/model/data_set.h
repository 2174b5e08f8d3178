// All of the program-wide accounting data: the six record lists, the settings and the fixed
// choice lists. The program makes one; each test makes its own.
#pragma once

#include "core/model/record_list.h"
#include "core/model/records.h"

#include <string>
#include <vector>

struct DataSet {
    DataSet(); // types the lists and fills the choice lists

    RecordList accounts;
    RecordList categories;
    RecordList payees;
    RecordList transactions;
    RecordList regulars;
    RecordList vatRates;
    Options options{};

    std::vector<std::string> accountTypes;  // "Bank", "Cash", "Expenses", "CIS", "Salary"
    std::vector<std::string> categoryTypes; // "Internal", "Income", "Expense", "VAT"
    std::vector<std::string> amountTypes;   // "Debit", "Credit"
    std::vector<std::string> frequencies;   // "Monthly"
};

// Stored <-> in-memory transaction; names are looked up in the data set's lists.
RecordImage ToStoredTransaction(const RecordImage& transaction);
RecordImage FromStoredTransaction(const DataSet& data, const RecordImage& stored);
double VatFromGross(const RecordNode* vatRate, double gross);
