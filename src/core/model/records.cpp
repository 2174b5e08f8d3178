/*
 * Converts between free text and the fixed-width, zero-padded fields of record images, and fills
 * in the starting values of options and accounts. Text going in passes through SetField, which
 * narrows it, cuts it and pads it; FieldText reads it back as a view. SanitizeTextFields repairs
 * an image in place, using its type to pick the union member whose fields it terminates. The
 * functions keep no state between calls, and NewDatabaseOptions alone depends on something outside
 * its arguments, the current date.
 */
#include "core/model/records.h"

#include "core/runtime/calendar.h"

#include <algorithm>

namespace {

// Length of the UTF-8 sequence starting at text[i], or 0 when the bytes there do not form one.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF)
        length = 3;
    else if (lead >= 0xF0 && lead <= 0xF4)
        length = 4;
    // The length test must come before the loop, which reads up to text[i + length - 1]. A lead
    // byte E2 with just one byte after it gives 0 here.
    if (length == 0 || i + length > text.size()) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return 0;
    }
    return length;
}

// Taking the array by reference lets N come from the field itself. A 22-byte name with no zero
// loses its last byte and keeps 21 characters.
template <std::size_t N> void Terminate(char (&field)[N]) {
    // A field ending in zero is terminated; only a damaged one needs the search.
    if (field[N - 1] != '\0' && std::memchr(field, 0, N) == nullptr) field[N - 1] = '\0';
}

} // namespace

// A character typed into a window arrives as one UTF-8 sequence and becomes one "_", so a
// 20-character name stays 20 characters; any other byte above 127 becomes "_" on its own.
std::string NarrowToAscii(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
            ++i;
            continue;
        }
        out.push_back('_');
        const std::size_t length = Utf8SequenceLength(text, i);
        // At least one byte is consumed each time, so the loop ends on malformed input too. The
        // bytes C3 A9 give one "_", and a lone E9 also gives one.
        i += length ? length : 1;
    }
    return out;
}

std::string BlankControlCharacters(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        // Where char is signed, bytes above 127 are negative and would pass the test below 0x20
        // without this cast.
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) c = ' ';
    }
    return out;
}

std::string TextForBooks(std::string_view text) {
    // A zero byte becomes a blank too, so SetField does not later cut the text there.
    return BlankControlCharacters(NarrowToAscii(text));
}

void SetField(char* field, std::size_t width, std::string_view text) {
    // With width 0, width - 1 would wrap round to the largest size_t.
    if (width == 0) return;
    const std::string narrow = NarrowToAscii(text);
    // Text stops at an embedded zero byte, as it would in the field.
    const std::size_t length = std::min({narrow.find('\0'), narrow.size(), width - 1});
    // When there is no zero byte, find gives npos, the largest size_t, which drops out of the
    // minimum. A 30-character name in a 22-byte field gives min(npos, 30, 21) = 21.
    std::memcpy(field, narrow.data(), length);
    // At least one zero is written, and nothing of a longer earlier text remains in the image.
    std::memset(field + length, 0, width - length);
}

std::string_view FieldText(const char* field, std::size_t width) {
    // The view returned points into the field itself, so it is valid only while the record stays
    // in place and unchanged.
    const void* end = std::memchr(field, 0, width);
    const std::size_t length = end ? static_cast<const char*>(end) - field : width;
    return {field, length};
}

void SanitizeTextFields(RecordImage& image) {
    switch (image.type()) {
    case REC_HEADER:
        Terminate(image.header.options.Version);
        Terminate(image.header.options.Title);
        Terminate(image.header.options.AccountEntry);
        break;
    case REC_ACCOUNT:
        Terminate(image.account.Name);
        Terminate(image.account.Comment);
        Terminate(image.account.ColHdgs[0]);
        Terminate(image.account.ColHdgs[1]);
        break;
    case REC_CATEGORY:
        Terminate(image.category.Name);
        Terminate(image.category.Comment);
        Terminate(image.category.DefaultVatRate);
        break;
    case REC_PAYEE:
        Terminate(image.payee.Name);
        Terminate(image.payee.DefaultCategory);
        break;
    case REC_STORED_TX:
        Terminate(image.stored.account);
        Terminate(image.stored.payee);
        Terminate(image.stored.category);
        Terminate(image.stored.Comment);
        break;
    case REC_TRANSACTION:
        // An in-memory transaction holds its account, payee and category as pointers, so the
        // comment is its only text.
        Terminate(image.transaction.Comment);
        break;
    case REC_REGULAR:
        Terminate(image.regular.account);
        Terminate(image.regular.payee);
        Terminate(image.regular.category);
        Terminate(image.regular.Comment);
        Terminate(image.regular.VatRate);
        break;
    case REC_VATRATE:
        Terminate(image.vatRate.Order);
        Terminate(image.vatRate.Comment);
        Terminate(image.vatRate.DisplayAs);
        break;
    default:
        break;
    }
}

Options NewDatabaseOptions() {
    // Zeroing first leaves AccountEntry empty and the year and quarter dates at 0.
    Options options{};
    SetField(options.Version, kCurrentVersion);
    SetField(options.Title, kProductTitle);
    options.InstallationDate = kem_today();
    options.AutoBackupOnExit = 1;
    options.AutoSaveManualEntries = 1;
    std::fill(std::begin(options.DisplayColWidths), std::end(options.DisplayColWidths), 30);
    std::fill(std::begin(options.EntryColWidths), std::end(options.EntryColWidths), 30);
    options.Width = 500;
    options.Height = 200;
    options.RecordSize = kRecordSize;
    return options;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        // Folding by range keeps the result independent of the locale.
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

void SetAccountKind(AccountRecord& a, std::string_view typeName) {
    struct Kind {
        const char* name;
        AccountKind type;
        uint8_t reconcile, vat, excl;
        const char* debit;
        const char* credit;
    };
    static const Kind kKinds[] = {
        {"Bank", ACCOUNT_BANK, 1, 1, 0, "Payment", "Deposit"},
        {"Cash", ACCOUNT_CASH, 0, 1, 0, "Debit", "Credit"},
        {"Expense", ACCOUNT_EXPENSES, 0, 1, 0, "Owed", "Recvd"},
        {"CIS", ACCOUNT_CIS, 1, 0, 1, "Recvd", "Owed"},
        {"Salary", ACCOUNT_SALARY, 0, 0, 1, "Owed", "Recvd"},
    };
    static const Kind kOther{"", ACCOUNT_CASH, 0, 0, 1, "Debit", "Credit"};
    // An unknown name keeps this fallback: the type and titles of Cash, but with VAT off and the
    // account excluded from cash flow.
    const Kind* kind = &kOther;
    for (const Kind& k : kKinds)
        if (EqualsIgnoreCase(typeName, k.name)) kind = &k;
    // Only the type, three flags and two titles are written; name, comment and statement values
    // stay as they were. "cis" gives type 3, reconcile 1, VAT 0, excluded 1, "Recvd" and "Owed".
    a.AccountType = kind->type;
    a.CanReconcile = kind->reconcile;
    a.VatIsApplicable = kind->vat;
    a.ExclInCashFlow = kind->excl;
    SetField(a.ColHdgs[0], kind->debit);
    SetField(a.ColHdgs[1], kind->credit);
}
