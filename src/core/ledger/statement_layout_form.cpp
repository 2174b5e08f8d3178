/*
 * Turns the first rows of a CSV file into the choices and starting values of a form, and the
 * filled form back into a SavedBankLayout. ProposedLayoutInput guesses from the header's names and
 * the look of the fields; LayoutFromInput checks what the user left or changed and stops at the
 * first fault. Columns are counted from 1 all the way through, with 0 for none, so a position in
 * the list from LayoutColumnChoices is itself a column number. Nothing is kept between calls but
 * the fixed lists of choices.
 */
#include "core/ledger/statement_layout_form.h"

#include <algorithm>
#include <cctype>

namespace Forms {

namespace {

// The cast to unsigned char is needed because std::tolower is undefined for negative values, which
// bytes above 127 give where char is signed.
std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Rows may differ in length, so every one is measured; 0 when there are no rows.
std::size_t Widest(const CsvPreview& preview) {
    std::size_t widest = 0;
    for (const auto& row : preview.rows)
        widest = std::max(widest, row.size());
    return widest;
}

// The first column (from 1) whose header holds the first of the words any header holds; 0 for
// none.
int ColumnNamed(const std::vector<std::string>& header, std::initializer_list<const char*> words) {
    // The words are the outer loop, so their order outranks the order of the columns: for
    // {"amount", "value"}, a header "Value,Amount" gives 2. Only the header is lowered, so the
    // words must be given in lower case.
    for (const char* word : words)
        for (std::size_t i = 0; i < header.size(); ++i)
            if (Lower(header[i]).find(word) != std::string::npos) return static_cast<int>(i) + 1;
    return 0;
}

// Digits, then a comma and two digits at the end, with no point: "1250,00", "-4,50".
bool DecimalCommaAmount(std::string_view field) {
    // Four characters is the shortest that fits, as in "4,50".
    if (field.size() < 4 || field.find('.') != std::string_view::npos) return false;
    const std::size_t comma = field.size() - 3;
    if (field[comma] != ',' || !std::isdigit(static_cast<unsigned char>(field[comma + 1])) ||
        !std::isdigit(static_cast<unsigned char>(field[comma + 2])))
        return false;
    const std::string_view whole = field.substr(0, comma);
    // One digit before the comma is enough, so a sign or other mark may stand there too, but
    // "-,50" is not an amount.
    return std::any_of(whole.begin(), whole.end(),
                       [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

// Reads a whole number with spaces around it allowed. Six digits at most keeps the sum within an
// int. A sign, a blank or any other character fails, and number may by then hold the digits read
// so far, so it counts only when true is returned.
bool ReadNumber(std::string_view text, int& number) {
    std::size_t start = text.find_first_not_of(' ');
    if (start == std::string_view::npos) return false;
    const std::size_t end = text.find_last_not_of(' ');
    text = text.substr(start, end - start + 1);
    if (text.empty() || text.size() > 6) return false;
    number = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
        number = number * 10 + (c - '0');
    }
    return true;
}

} // namespace

std::vector<std::string> LayoutColumnChoices(const CsvPreview& preview) {
    // "(none)" takes place 0, which makes column 1 fall at index 1.
    std::vector<std::string> choices{kNoColumn};
    const std::size_t widest = Widest(preview);
    const std::vector<std::string>* first = preview.rows.empty() ? nullptr : &preview.rows[0];
    for (std::size_t i = 0; i < widest; ++i) {
        std::string entry = std::to_string(i + 1);
        // The first row may be shorter than the widest one, or have an empty field; the entry is
        // then the number alone.
        if (first && i < first->size() && !(*first)[i].empty()) {
            std::string name = (*first)[i];
            if (name.size() > 30) name = name.substr(0, 30);
            entry += ": " + name;
        }
        choices.push_back(entry);
    }
    return choices;
}

std::vector<std::string> LayoutChoices(const std::vector<SavedBankLayout>& saved) {
    // After entry 0 the books' layouts come before the built-in ones: with two saved, entries 1
    // and 2 are theirs and entry 3 is the first built-in.
    std::vector<std::string> choices{kLayoutFromHeader};
    for (const SavedBankLayout& layout : saved)
        choices.push_back(layout.name);
    for (const BankLayout& layout : BuiltInLayouts())
        choices.push_back(layout.name);
    return choices;
}

const std::vector<std::string>& SeparatorChoices() {
    // The order must stay that of SeparatorIndex and SeparatorAt, which turn a place in this list
    // into a character and back.
    static const std::vector<std::string> kChoices{"Comma", "Semicolon", "Tab", "Bar"};
    return kChoices;
}

int SeparatorIndex(char separator) {
    switch (separator) {
    case ';':
        return 1;
    case '\t':
        return 2;
    case '|':
        return 3;
    default:
        return 0;
    }
}

char SeparatorAt(int index) {
    static const char kSeparators[] = {',', ';', '\t', '|'};
    // An index outside the list, such as -1, gives the comma.
    return index >= 0 && index < 4 ? kSeparators[index] : ',';
}

const std::vector<std::string>& DateOrderChoices() {
    static const std::vector<std::string> kChoices{"Day first (dmy)", "Month first (mdy)",
                                                   "Year first (ymd)"};
    return kChoices;
}

LayoutFormInput ProposedLayoutInput(const CsvPreview& preview) {
    LayoutFormInput input;
    input.separator = preview.separator;
    if (preview.rows.empty()) return input;
    // A single row is not taken for a header, since no line of money follows to compare it with.
    const std::vector<std::string>& header = preview.rows[0];
    // A first line of names holds no figure, where the lines of money all do.
    input.header = preview.rows.size() > 1 &&
                   std::none_of(header.begin(), header.end(), [](const std::string& field) {
                       return std::any_of(field.begin(), field.end(),
                                          [](char c) { return c >= '0' && c <= '9'; });
                   });
    // Amounts such as "1250,00" in the lines: a decimal comma.
    for (std::size_t r = 1; r < preview.rows.size() && !input.decimalComma; ++r)
        for (const std::string& field : preview.rows[r])
            if (DecimalCommaAmount(field)) input.decimalComma = true;
    // Without names there is nothing to match, so the columns stay at 0 for the user to choose;
    // the separator and decimal comma found are kept.
    if (!input.header) return input;
    input.dateColumn = ColumnNamed(header, {"date", "posted"});
    input.debitColumn = ColumnNamed(header, {"debit", "paid out", "money out", "withdrawal"});
    input.creditColumn = ColumnNamed(header, {"credit", "paid in", "money in", "deposit"});
    // Debit and credit serve only as a pair. When one is missing both are cleared and a single
    // amount column is looked for, as LayoutFromInput refuses a mix of the two.
    if (!input.debitColumn || !input.creditColumn) {
        input.debitColumn = input.creditColumn = 0;
        input.amountColumn = ColumnNamed(header, {"amount", "value", "sum"});
    }
    // Left blank when no name fits, since a typed "0" would be refused as a column.
    if (const int description =
            ColumnNamed(header, {"description", "details", "narrative", "memo", "payee"}))
        input.descriptionColumns = std::to_string(description);
    // "ref" comes last because it is the loosest match.
    input.referenceColumn = ColumnNamed(header, {"reference", "transaction id", "ref"});
    return input;
}

bool LayoutFromInput(const LayoutFormInput& input, SavedBankLayout& layout, std::string& error) {
    // Starts from an empty layout, which a failure further down leaves partly filled; use it only
    // when true is returned.
    layout = SavedBankLayout{};
    const std::size_t start = input.name.find_first_not_of(' ');
    if (start == std::string::npos) {
        error = "Name the layout.";
        return false;
    }
    layout.name = input.name.substr(start, input.name.find_last_not_of(' ') - start + 1);
    if (input.dateColumn <= 0) {
        error = "Choose the date column.";
        return false;
    }
    const bool pair = input.debitColumn > 0 && input.creditColumn > 0;
    // With an amount column, either of the other two is a fault; without one, both are needed.
    // Amount 4 with debit 5 fails, and so does debit 5 alone.
    if (input.amountColumn > 0 ? input.debitColumn > 0 || input.creditColumn > 0 : !pair) {
        error = "Choose the amount column, or the debit and credit columns.";
        return false;
    }
    std::string_view rest = input.descriptionColumns;
    while (!rest.empty()) {
        // Takes one piece up to each comma: "3, 5" gives 3 and then 5. With no comma left, npos
        // makes the piece the whole rest. An empty piece, as in "3,,5", fails in ReadNumber.
        const std::size_t comma = rest.find(',');
        int column = 0;
        if (!ReadNumber(rest.substr(0, comma), column) || column <= 0) {
            error = "The description columns are numbers such as 5 or 3,5.";
            return false;
        }
        layout.descriptionColumns.push_back(column);
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    }
    if (layout.descriptionColumns.empty()) {
        error = "Choose the description column.";
        return false;
    }
    // The sentence spells the limit out, so it has to change along with the constant.
    if (layout.descriptionColumns.size() > SavedBankLayout::kMaxDescriptionColumns) {
        error = "At most 8 description columns.";
        return false;
    }
    int skip = 0;
    // Blank is tested first because ReadNumber fails on it, while here it means 0.
    if (input.skipLines.find_first_not_of(' ') != std::string::npos &&
        !ReadNumber(input.skipLines, skip)) {
        error = "The title lines to skip are a number.";
        return false;
    }
    layout.skipLines = skip;
    layout.header = input.header;
    layout.dateColumn = input.dateColumn;
    layout.dateOrder = input.dateOrder;
    // Anything below 0 is stored as 0, the one value for no column.
    layout.amountColumn = std::max(input.amountColumn, 0);
    layout.debitColumn = pair ? input.debitColumn : 0;
    layout.creditColumn = pair ? input.creditColumn : 0;
    layout.referenceColumn = std::max(input.referenceColumn, 0);
    layout.separator = input.separator;
    layout.decimalComma = input.decimalComma;
    layout.negate = input.negate;
    return true;
}

} // namespace Forms
