// FIX messages: an ordered list of numbered fields, written as "tag=value" separated by the byte
// 0x01. The backup writer builds them from records and the restore decodes them back.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Tag numbers of the backup format.
enum FixTag : int {
    FIX_UNKNOWN = 0,
    FIX_MSG_TYPE = 1,
    FIX_SYMBOL = 2, // name, or the display text of a VAT rate
    FIX_TEXT = 3,
    FIX_TYPE = 4,
    FIX_ACCOUNT_TYPE = 5,
    FIX_CAN_RECONCILE = 6,
    FIX_VAT_APPLICABLE = 7,
    FIX_EXCL_IN_CASH_FLOW = 8,
    FIX_LAST_STATEMENT_DATE = 9,
    FIX_LAST_ENDING_BALANCE = 10,
    FIX_DATE = 11,
    FIX_FREQUENCY = 12,
    FIX_ACCOUNT = 13,
    FIX_PAYEE = 14,
    FIX_CATEGORY = 15,
    FIX_AMOUNT_TYPE = 16,
    FIX_GROSS_AMOUNT = 17,
    FIX_VAT_RATE = 18,
    FIX_RECONCILED = 19,
    FIX_VAT_AMOUNT = 20,
    FIX_NUM_REPEATS = 21, // count of the account's column titles
    FIX_VALUE = 22,       // one value of a repeating group
    // The options record only.
    FIX_AUTO_BACKUP = 23,
    FIX_AUTO_SAVE = 24,
    FIX_WIDTH = 25,
    FIX_HEIGHT = 26,
    FIX_ACCOUNT_ENTRY = 27,
    FIX_YEAR_START = 28,
    FIX_YEAR_END = 29,
    FIX_QUARTER_START = 30,
    FIX_QUARTER_END = 31,
    FIX_DISPLAY_WIDTHS = 32,
    FIX_ENTRY_WIDTHS = 33,
    // What bank statements taught the books: import rules, bank layouts, imported lines.
    FIX_LEARNT = 34,
    FIX_HAS_VAT_RATE = 35,
    FIX_SEPARATOR = 36, // a character's code, so that a tab survives
    FIX_QUOTE = 37,
    FIX_SKIP_LINES = 38,
    FIX_HEADER = 39,
    FIX_DATE_COLUMN = 40,
    FIX_DATE_ORDER = 41,
    FIX_AMOUNT_COLUMN = 42,
    FIX_DEBIT_COLUMN = 43,
    FIX_CREDIT_COLUMN = 44,
    FIX_NEGATE = 45,
    FIX_DESCRIPTION_COLUMNS = 46, // "3,5"
    FIX_REFERENCE_COLUMN = 47,
    FIX_DECIMAL_COMMA = 48,
    FIX_LINE_DATE = 49,
    FIX_BANK_ID = 50,
    FIX_ARCHIVED = 51,
};

// The name a tag is known by ("MsgType", "Symbol" ...); "Unknown" for tags outside the table.
const char* FixTagName(int tag);

constexpr std::size_t kFixValueMax = 120; // longer values are cut
constexpr std::size_t kFixLineMax = 4095; // longest encoded message

struct FixField {
    int tag = 0;
    std::string value;
};

class FixMessage {
public:
    // Emptied messages keep their fields' storage, so a reader or writer that reuses one message
    // does not allocate per record.
    void Clear() { count_ = 0; }
    std::size_t Size() const { return count_; }
    const FixField& Field(std::size_t i) const { return fields_[i]; }

    // Replaces the value of a field already present; a new field goes at the end, but in front
    // of a group counted by tag 21. Count fields (21, 32, 33) always go at the end.
    void Set(int tag, std::string_view value);
    void SetInt(int tag, int64_t value);
    void SetFlag(int tag, bool set);        // "Y" or "F"
    void SetAmount(int tag, double amount); // two decimals
    // Starts a repeating group: the count field, at the end.
    void SetCount(int countTag, int count) { SetInt(countTag, count); }
    // One value of the group begun last; always at the end, so the values keep their order.
    void AddGroupValue(std::string_view value);

    // The value of the first field with tag, empty when absent.
    std::string_view Get(int tag) const;
    bool Has(int tag) const;
    int32_t GetInt(int tag) const;   // absent or not a number: 0
    double GetAmount(int tag) const; // absent or not a number: 0
    bool GetFlag(int tag) const;     // set when the value begins with "Y" or "T"
    // The n-th (0-based) tag-22 field after the count field countTag; empty when absent.
    std::string_view GroupValue(int countTag, int n) const;

    // Stores a decoded field: group values at the end, anything else as Set.
    void Store(int tag, std::string_view value);

private:
    int Position(int tag) const;
    FixField& Insert(std::size_t at, int tag, std::string_view value);
    std::vector<FixField> fields_; // the first count_ are the message
    std::size_t count_ = 0;
};

// Writes every field with a value as "tag=value", separated by 0x01 (none after the last),
// into out and returns its length. A message longer than kFixLineMax ends the program: the
// writer never builds one.
int EncodeMsg(const FixMessage& message, std::string& out);

// Decodes one line into an emptied message. Returns 0 when the whole line was decoded, else
// the 1-based position of the character where decoding stopped; the fields before the stop are
// kept.
int DecodeMsg(std::string_view line, FixMessage& message);

// A decimal number as the backup format writes it: blanks and control characters around it, an
// optional sign, digits, an optional "." and digits. Anything else gives nothing; digits too
// many for a double give infinity.
std::optional<double> FixParseNumber(std::string_view text);
// The same with 0 for anything that is not such a number.
double FixReadNumber(std::string_view text);
// The same as a whole number; out-of-range values (a damaged file) are held at the limits.
int32_t FixReadInt(std::string_view text);
