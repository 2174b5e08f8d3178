// How a bank lays out the CSV file of a statement, as data: which column holds what, how dates
// and amounts are written, what stands above the table. The built-in layouts cover the UK banks;
// a layout the user defines for any other bank is the same struct.
#pragma once

#include "core/interchange/statement_fields.h"

#include <climits>
#include <string>
#include <string_view>
#include <vector>

// A column of the table: the header names it goes by (any one of them; compared without case
// and blanks at either end), else its place, counted from 0 (-1 the last field, -2 the one
// before it). A column with neither is not in the file.
struct LayoutColumn {
    static constexpr int kNoIndex = INT_MIN;
    std::vector<std::string> names;
    int index = kNoIndex;

    bool Given() const { return !names.empty() || index != kNoIndex; }
    static LayoutColumn Named(std::vector<std::string> names) { return {std::move(names)}; }
    static LayoutColumn At(int index) { return {{}, index}; }
};

// What a title line above the table ("Account Name:","FlexAccount ****12345") tells.
enum class TitleValue { AccountName, AccountNumber, SortCodeAndAccount };
struct TitleField {
    std::string label; // the first field, without the colon
    TitleValue value;
};

struct BankLayout {
    // For lists and messages, and the statement's format: "Lloyds, Halifax, Bank of Scotland,
    // TSB".
    std::string name;

    // The field separator; 0 when the file tells (the most frequent of ',' ';' tab on its first
    // line of fields).
    char separator = ',';
    char quote = '"';
    bool decimalComma = false;

    // Lines above the table. With a header: the header is the first line after skipLines whose
    // fields hold every name of `recognise` (with no `recognise`, the line right after
    // skipLines). Without one, the table starts after skipLines.
    bool header = true;
    int skipLines = 0;
    // The header names that tell this layout from others: every group must be present, by any
    // one of its names.
    std::vector<std::vector<std::string>> recognise;
    // For a file without a header, recognised by the shape of its lines: how many fields they
    // have (0: not recognised by shape), and how many lines at the top may not fit the shape (a
    // header where some exports have one).
    int fieldCount = 0;
    int shapeTitleLines = 0;
    std::vector<TitleField> titles;

    LayoutColumn date;
    DateOrder dateOrder = DateOrder::DayMonthYear;
    // The times after the dates are UTC: a line's day is the UK day of its moment.
    bool dateUtc = false;

    // Money: one signed amount (money in positive; `negate` for files that write money out as
    // positive, as card statements do), or separate debit (money out) and credit (money in)
    // columns, either of which may be blank or signed. `sign` is a column whose D or DR marks
    // money out and C or CR money in, for files whose amounts carry no sign; `fee` is taken off
    // the amount, whether the file writes it with a minus or without.
    LayoutColumn amount;
    bool negate = false;
    LayoutColumn debit;
    LayoutColumn credit;
    LayoutColumn sign;
    LayoutColumn fee;

    // The description is these columns' texts joined by a space (empty ones, and ones the
    // description already holds, left out).
    std::vector<LayoutColumn> description;
    // The bank's own id of a line (Wise's "TransferWise ID", Monzo's "Transaction ID").
    LayoutColumn reference;
    // A label the bank writes before the id in the same field ("Reference: AT1402..."): left
    // out of the id, and for a file without a header a line must carry it to fit the shape.
    std::string referenceLabel;

    // The account, where the file names it; lines of different accounts or currencies are
    // statements of their own. An account number column may hold the sort code too
    // ("832000-12345678").
    LayoutColumn sortCode;
    LayoutColumn accountNumber;
    LayoutColumn accountName;
    LayoutColumn currency;
    // The currency when the layout itself says so ("Amount (GBP)"); empty when not.
    std::string fileCurrency;
    // The running balance after each line: the newest line's gives the closing balance.
    LayoutColumn balance;
    // A state column: lines in any other state than these (pending, declined, reverted) moved
    // no money and are refused with their state.
    LayoutColumn state;
    std::vector<std::string> completedStates;

    // The text column that takes the fields of lines longer than the header (or fieldCount):
    // banks that write a separator inside a text without quoting it.
    LayoutColumn extraInto;

    // The order when the file cannot tell (every line on one day, no balance to follow).
    bool newestFirst = false;
};

// The built-in layouts, the most specific first where two could match one header.
const std::vector<BankLayout>& BuiltInLayouts();
// The built-in layout of that name (case ignored), or null.
const BankLayout* FindBuiltInLayout(std::string_view name);
