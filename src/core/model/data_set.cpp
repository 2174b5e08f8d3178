#include "core/model/data_set.h"

#include <algorithm>

namespace {

constexpr const char* kUndefined = "undefined";

// Copies a text field as stored, cut so that it fits the target with its terminator.
template <std::size_t To, std::size_t From>
void CopyField(char (&to)[To], const char (&from)[From]) {
    const std::string_view text = FieldText(from);
    const std::size_t length = std::min(text.size(), To - 1);
    std::memcpy(to, text.data(), length);
    std::memset(to + length, 0, To - length);
}

// The linked entry's name as it stands (already narrowed when it was made), or "undefined".
void SetLinkedName(char (&field)[kNameWidth], const RecordNode* node) {
    const std::string_view name =
        node ? FieldText(node->image.key(), sizeof field) : std::string_view(kUndefined);
    const std::size_t length = std::min(name.size(), sizeof field - 1);
    std::memcpy(field, name.data(), length);
    std::memset(field + length, 0, sizeof field - length);
}

} // namespace

DataSet::DataSet()
    : accountTypes{"Bank", "Cash", "Expenses", "CIS", "Salary"}, categoryTypes{"Internal", "Income",
                                                                               "Expense", "VAT"},
      amountTypes{"Debit", "Credit"}, frequencies{"Monthly"} {
    accounts.SetType(REC_ACCOUNT);
    categories.SetType(REC_CATEGORY);
    payees.SetType(REC_PAYEE);
    transactions.SetType(REC_TRANSACTION);
    regulars.SetType(REC_REGULAR);
    vatRates.SetType(REC_VATRATE);
}

RecordImage ToStoredTransaction(const RecordImage& transaction) {
    const TransactionRecord& t = transaction.transaction;
    RecordImage image{};
    StoredTransactionRecord& s = image.stored;
    s.recno = t.recno;
    s.type = REC_STORED_TX;
    s.tx_date = t.tx_date;
    SetLinkedName(s.account, t.account);
    SetLinkedName(s.payee, t.payee);
    SetLinkedName(s.category, t.category);
    CopyField(s.Comment, t.Comment);
    s.Reconciled = t.Reconciled;
    s.AmountType = t.AmountType;
    s.GrossAmount = t.GrossAmount;
    s.VatAmount = t.VatAmount;
    return image;
}

struct LinkCache::Slot {
    const RecordList* list; // null: an empty slot
    RecordNode* node;
    std::size_t size; // a name found nowhere stays so until the list grows
    char name[kNameWidth];
};

namespace {
constexpr std::size_t kCacheSlots = 2048; // a power of two, well above the names of real books
constexpr std::size_t kCacheProbes = 4;
} // namespace

LinkCache::LinkCache() : slots_(new Slot[kCacheSlots]()) {}

LinkCache::~LinkCache() {
    delete[] slots_;
}

RecordNode* LinkCache::Find(const RecordList& list, const char (&name)[kNameWidth]) {
    // The raw field is the key (bytes after the terminator included, so a damaged field only
    // misses). Three overlapping words cover its bytes.
    static_assert(kNameWidth == 22);
    uint64_t a, b, c;
    std::memcpy(&a, name, 8);
    std::memcpy(&b, name + 8, 8);
    std::memcpy(&c, name + kNameWidth - 8, 8);
    uint64_t h = (a * 0x9E3779B97F4A7C15u) ^ (b * 0xC2B2AE3D27D4EB4Fu) ^ (c * 0x165667B19E3779F9u) ^
                 reinterpret_cast<uintptr_t>(&list);
    h ^= h >> 29;
    const std::size_t home = static_cast<std::size_t>(h * 0xD6E8FEB86659FD93u >> 40);
    Slot* free = nullptr;
    for (std::size_t probe = 0; probe < kCacheProbes; ++probe) {
        Slot& slot = slots_[(home + probe) & (kCacheSlots - 1)];
        if (slot.list == nullptr) {
            free = &slot;
            break;
        }
        if (slot.list == &list && std::memcmp(slot.name, name, sizeof slot.name) == 0) {
            if (slot.node != nullptr || slot.size == list.Size()) return slot.node;
            free = &slot; // the list has grown since the name was missed: look again
            break;
        }
    }
    RecordNode* node = list.Find(FieldText(name));
    Slot& slot = free ? *free : slots_[home & (kCacheSlots - 1)];
    slot.list = &list;
    slot.node = node;
    slot.size = list.Size();
    std::memcpy(slot.name, name, sizeof slot.name);
    return node;
}

namespace {

template <typename FindLink>
RecordImage FromStored(const DataSet& data, const RecordImage& stored, FindLink&& find) {
    const StoredTransactionRecord& s = stored.stored;
    // Every byte of the image is set below, the unused ones to zero: this runs once per
    // transaction of a loaded file, and clearing the whole image first costs more than the rest.
    RecordImage image;
    TransactionRecord& t = image.transaction;
    t.recno = s.recno;
    t.type = REC_TRANSACTION;
    t.tx_date = s.tx_date;
    std::memset(t.reserved12, 0, sizeof t.reserved12);
    t.account = find(data.accounts, s.account);
    t.payee = find(data.payees, s.payee);
    t.category = find(data.categories, s.category);
    t.vatRate = data.vatRates.FindVatRateForAmounts(s.GrossAmount, s.VatAmount);
    t.runningBalance = 0;
    CopyField(t.Comment, s.Comment);
    t.Reconciled = s.Reconciled;
    std::memset(t.reserved89, 0, sizeof t.reserved89);
    t.AmountType = s.AmountType;
    t.GrossAmount = s.GrossAmount;
    t.VatAmount = s.VatAmount;
    std::memset(t.reserved112, 0, sizeof t.reserved112);
    return image;
}

} // namespace

RecordImage FromStoredTransaction(const DataSet& data, const RecordImage& stored) {
    return FromStored(data, stored, [](const RecordList& list, const char(&name)[kNameWidth]) {
        return list.Find(FieldText(name));
    });
}

RecordImage FromStoredTransaction(const DataSet& data, const RecordImage& stored,
                                  LinkCache& cache) {
    return FromStored(data, stored,
                      [&cache](const RecordList& list, const char(&name)[kNameWidth]) {
                          return cache.Find(list, name);
                      });
}

double VatFromGross(const RecordNode* vatRate, double gross) {
    if (vatRate == nullptr) return 0;
    const double percentage = vatRate->image.vatRate.Percentage;
    // A rate of -100% would divide by zero; no VAT is the only sensible answer.
    if (percentage + 100 == 0) return 0;
    return percentage * gross / (percentage + 100);
}

RecordImage TransactionImage(int32_t date, RecordNode* account, RecordNode* payee,
                             RecordNode* category, int32_t amountType, double gross, double vat) {
    RecordImage image{};
    TransactionRecord& t = image.transaction;
    t.type = REC_TRANSACTION;
    t.tx_date = date;
    t.account = account;
    t.payee = payee;
    t.category = category;
    t.AmountType = amountType;
    t.GrossAmount = gross;
    t.VatAmount = vat;
    return image;
}
