// Realistic books of any size for benchmarks: 5 accounts, 40 categories (the built-in ones and
// each account's transfer category among them), 300 payees (with the built-in ones), the four
// built-in VAT rates, and transactions spread over three years with VAT that matches the 20%, 5%
// or no rate.
#pragma once

#include "core/model/data_set.h"
#include "core/model/records.h"

#include <cstdint>
#include <functional>
#include <string>

namespace bench {

struct BooksShape {
    int64_t transactions = 0;
    uint32_t seed = 1;
    int32_t firstDay = 0; // 0: 1 April 2021
    int32_t days = 1096;  // three years
};

// Hands out every record of the books in the order of a file written in one piece (header,
// accounts, categories, payees, VAT rates, transactions by date, end marker), numbered from 1.
void ForEachBooksRecord(const BooksShape& shape,
                        const std::function<void(const RecordImage&)>& put);

// Writes the books as a database file; false when the file cannot be written.
bool MakeBooksFile(const std::string& path, const BooksShape& shape);
inline bool MakeBooksFile(const std::string& path, int64_t transactions, uint32_t seed = 1) {
    BooksShape shape;
    shape.transactions = transactions;
    shape.seed = seed;
    return MakeBooksFile(path, shape);
}

// Fills the lists of an empty data set with the same books, as loading the file would.
void FillBooks(DataSet& data, const BooksShape& shape);

} // namespace bench
