#include "core/model/imported_line.h"

#include "core/model/record_list.h"
#include "core/runtime/calendar.h"

#include <cstdio>
#include <cstring>

namespace {

std::string_view Trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

uint64_t Fnv1a(std::string_view text) {
    uint64_t hash = 14695981039346656037ull;
    for (const char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    return hash;
}

// The most the books hold either way: 9,999,999,999.99.
constexpr int64_t kMostPence = 999999999999;

// A day from 2 January 1970 to 31 December 2099, as the books hold them.
bool DayFits(int32_t day) {
    static const int32_t last = kem_make_day(2099, 12, 31);
    return day >= 1 && day <= last;
}

} // namespace

bool operator==(const ImportedLine& a, const ImportedLine& b) {
    return a.account == b.account && a.txDate == b.txDate && a.lineDate == b.lineDate &&
           a.side == b.side && a.pence == b.pence && a.description == b.description &&
           a.bankId == b.bankId && a.archived == b.archived;
}

std::string StatementComment(std::string_view description) {
    char field[ImportedLine::kDescriptionWidth];
    SetField(field, Trimmed(TextForBooks(description)));
    return std::string(Trimmed(FieldText(field)));
}

std::string StoredBankId(std::string_view bankId) {
    std::string id(Trimmed(TextForBooks(bankId)));
    constexpr std::size_t kRoom = ImportedLine::kBankIdWidth - 1;
    if (id.size() <= kRoom) return id;
    char hash[24];
    std::snprintf(hash, sizeof hash, "~%016llx", static_cast<unsigned long long>(Fnv1a(id)));
    id.resize(kRoom - std::strlen(hash));
    return id + hash;
}

RecordImage ImportedLineImage(const ImportedLine& line) {
    ImportedLineRecord r{};
    r.type = REC_IMPORTED_LINE;
    if (line.account) SetField(r.Account, FieldText(line.account->image.account.Name));
    r.Side = static_cast<uint8_t>(line.side);
    r.Archived = line.archived ? 1 : 0;
    r.TxDate = line.txDate;
    r.LineDate = line.lineDate;
    r.Pence = line.pence;
    SetField(r.Description, line.description);
    SetField(r.BankId, line.bankId);
    RecordImage image{};
    std::memcpy(image.bytes, &r, sizeof r);
    return image;
}

bool ReadImportedLineRecord(std::vector<ImportedLine>& lines, const RecordList& accounts,
                            const RecordImage& image) {
    ImportedLineRecord r;
    std::memcpy(&r, image.bytes, sizeof r);
    r.Account[sizeof r.Account - 1] = 0;
    r.Description[sizeof r.Description - 1] = 0;
    r.BankId[sizeof r.BankId - 1] = 0;
    RecordNode* account = accounts.Find(FieldText(r.Account));
    if (!account || account->image.type() != REC_ACCOUNT) return false;
    if (r.Side != AMOUNT_DEBIT && r.Side != AMOUNT_CREDIT) return false;
    if (!DayFits(r.TxDate) || !DayFits(r.LineDate)) return false;
    if (r.Pence < 0 || r.Pence > kMostPence) return false;
    ImportedLine line;
    line.account = account;
    line.txDate = r.TxDate;
    line.lineDate = r.LineDate;
    line.side = r.Side;
    line.pence = r.Pence;
    line.description = std::string(FieldText(r.Description));
    line.bankId = std::string(FieldText(r.BankId));
    line.archived = r.Archived != 0;
    lines.push_back(std::move(line));
    return true;
}

bool ImportedLineKept(const ImportedLine& line) {
    return line.account && line.account->image.type() == REC_ACCOUNT;
}
