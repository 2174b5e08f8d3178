// What the layout form shows and builds, without a window: the column choices offered for a CSV
// file no layout recognises (its first rows as the reader splits them), the columns proposed
// from the names in its header, and the layout the user's choices make, or why they make none.
#pragma once

#include "core/interchange/csv_statement.h"
#include "core/model/bank_layout.h"

#include <string>
#include <string_view>
#include <vector>

namespace Forms {

constexpr const char* kLayoutFormCaption = "Bank Statement Layout";
// The entry of a column choice that names no column.
constexpr const char* kNoColumn = "(none)";

// "(none)", then "1: Transaction Date", "2: Transaction Type" ... for each field of the widest
// of the first rows (the header's name where the first row has one; the field's number alone
// when not). The index of an entry is its column counted from 1.
std::vector<std::string> LayoutColumnChoices(const CsvPreview& preview);

// The import form's choice of layout: "From the file's header", then the books' own layouts,
// then the built-in ones, by name. Entry 0 stands for no layout named.
constexpr const char* kLayoutFromHeader = "From the file's header";
std::vector<std::string> LayoutChoices(const std::vector<SavedBankLayout>& saved);

// The separators offered and their characters.
const std::vector<std::string>& SeparatorChoices(); // "Comma", "Semicolon", "Tab", "Bar"
int SeparatorIndex(char separator);
char SeparatorAt(int index);

// The date orders offered ("Day first (dmy)", "Month first (mdy)", "Year first (ymd)"), in the
// order of SavedDateOrder.
const std::vector<std::string>& DateOrderChoices();

// The form's inputs: columns counted from 1 (0 none), the description columns as typed
// ("3" or "3,5").
struct LayoutFormInput {
    std::string name;
    int dateColumn = 0;
    SavedDateOrder dateOrder = SavedDateOrder::DMY;
    int amountColumn = 0;
    int debitColumn = 0;
    int creditColumn = 0;
    std::string descriptionColumns;
    int referenceColumn = 0;
    std::string skipLines; // as typed; blank is 0
    bool header = true;
    char separator = ',';
    bool decimalComma = false;
    bool negate = false;
};

// The columns the header's names suggest (date, amount or paid out / paid in, description,
// reference), the separator found, a header when the first of several rows holds no digit, and
// the decimal comma when amounts are written "1250,00".
LayoutFormInput ProposedLayoutInput(const CsvPreview& preview);

// The layout the inputs make; false with the sentence in error when they make none.
bool LayoutFromInput(const LayoutFormInput& input, SavedBankLayout& layout, std::string& error);

} // namespace Forms
