#include "core/ledger/form_records.h"

#include "core/interchange/parse_amount.h"
#include "core/ledger/book_edit.h"
#include "core/ledger/record_changes.h"
#include "core/ledger/write_through.h"

namespace Forms {

namespace {

bool Live(const RecordNode* node) {
    return node && node->image.type() != REC_DELETED;
}

int32_t TypeOf(const RecordNode* node) {
    return node ? node->image.type() : REC_DELETED;
}

// An index read from a record, kept only when it names an entry of a list of n.
int32_t IndexBelow(int32_t stored, int32_t n) {
    return stored >= 0 && stored < n ? stored : -1;
}

const RecordList* ListOf(const DataSet& data, const RecordNode* shown) {
    switch (TypeOf(shown)) {
    case REC_CATEGORY:
        return &data.categories;
    case REC_PAYEE:
        return &data.payees;
    default:
        return nullptr;
    }
}

} // namespace

Action CommitActionOf(int32_t kind) {
    switch (kind) {
    case KIND_IMPORT_QIF:
        return Action::ImportQif;
    case KIND_EXPORT_QIF:
        return Action::ExportQif;
    case KIND_RESTORE_FIX:
        return Action::RestoreFix;
    case KIND_BACKUP_FIX:
        return Action::BackupFix;
    case KIND_ARCHIVE:
        return Action::Archive;
    case KIND_TRANSFER:
        return Action::Transfer;
    case KIND_RECONCILE:
        return Action::Reconcile;
    case KIND_NEW_ACCOUNT:
    case KIND_EDIT_ACCOUNT:
        return Action::AccountRecord;
    case KIND_NEW_CATEGORY:
    case KIND_EDIT_CATEGORY:
        return Action::CategoryRecord;
    case KIND_NEW_PAYEE:
    case KIND_EDIT_PAYEE:
        return Action::PayeeRecord;
    case KIND_NEW_VATRATE:
    case KIND_EDIT_VATRATE:
        return Action::VatRateRecord;
    case KIND_EDIT_TRANSACTION:
        return Action::TransactionRecord;
    case KIND_EDIT_REGULAR:
    case KIND_REMEMBER:
        return Action::RegularRecord;
    case KIND_DELETE:
        return Action::Delete;
    case KIND_MERGE:
        return Action::Merge;
    case KIND_MOVE:
        return Action::Move;
    case KIND_FILTER:
        return Action::Filter;
    case KIND_CASHFLOW_REPORT:
    case KIND_VAT_SUMMARY_REPORT:
    case KIND_VAT_DETAIL_REPORT:
    case KIND_TRANSACTION_REPORT:
        return Action::Report;
    case KIND_PROPERTIES:
        return Action::Properties;
    case KIND_VAT_SCHEME:
        return Action::VatScheme;
    case KIND_IMPORT_STATEMENT:
        return Action::ImportStatement;
    default:
        return Action::None;
    }
}

bool IsNewKind(int32_t kind) {
    return (kind >= KIND_NEW_ACCOUNT && kind <= KIND_NEW_VATRATE) || kind == KIND_REMEMBER;
}

// ---- popup menus ------------------------------------------------------------------------------

const char* PopupTitle(int32_t list) {
    switch (list) {
    case LIST_TRANSACTIONS:
        return "Transaction Options";
    case LIST_ACCOUNTS:
        return "Account Options";
    case LIST_CATEGORIES:
        return "Category Options";
    case LIST_PAYEES:
        return "Payee Options";
    case LIST_REGULAR_TX:
        return "Regular Tx Options";
    case LIST_VAT_RATES:
        return "Vat Rates";
    case LIST_RECON_PAYMENTS:
    case LIST_RECON_DEPOSITS:
        return "Reconciliation Options";
    default:
        return nullptr;
    }
}

std::vector<PopupItem> PopupItems(int32_t list) {
    const PopupItem edit{0, "Edit", "", false};
    const PopupItem del{KIND_DELETE, "Delete", "", false};
    const PopupItem merge{KIND_MERGE, "Merge", "Keep this, add in another", true};
    auto with = [](PopupItem item, int32_t id) {
        item.id = id;
        return item;
    };
    auto neu = [](int32_t id) { return PopupItem{id, "New", "", false}; };
    switch (list) {
    case LIST_TRANSACTIONS:
        return {with(edit, KIND_EDIT_TRANSACTION),
                del,
                {KIND_MOVE, "Move", "to a Different Account", false},
                {KIND_REMEMBER, "Remember", "as a Regular Transaction", false},
                {KIND_FILTER, "Filter", "the display content", false}};
    case LIST_ACCOUNTS:
        return {neu(KIND_NEW_ACCOUNT), with(edit, KIND_EDIT_ACCOUNT), del};
    case LIST_CATEGORIES:
        return {neu(KIND_NEW_CATEGORY), with(edit, KIND_EDIT_CATEGORY), del, merge};
    case LIST_PAYEES:
        return {neu(KIND_NEW_PAYEE), with(edit, KIND_EDIT_PAYEE), del, merge};
    case LIST_REGULAR_TX:
        return {with(edit, KIND_EDIT_REGULAR), del};
    case LIST_VAT_RATES:
        return {neu(KIND_NEW_VATRATE), with(edit, KIND_EDIT_VATRATE)};
    case LIST_RECON_PAYMENTS:
    case LIST_RECON_DEPOSITS:
        return {with(edit, KIND_EDIT_TRANSACTION), del};
    default:
        return {};
    }
}

int32_t NewCommandOf(int32_t list) {
    return NewFormOf(list).kind;
}

bool PopupItemEnabled(int32_t list, int32_t id, const RecordNode* clicked) {
    if (id == NewCommandOf(list) && id != 0) return true;
    if (!Live(clicked)) return false; // nothing but "New" acts without a record
    // Delete offers exactly what the delete itself allows.
    if (id == KIND_DELETE) return Ledger::CanDelete(clicked);
    if (id == KIND_MOVE)
        return clicked->image.type() == REC_TRANSACTION &&
               clicked->image.transaction.Reconciled == 0;
    return true;
}

// ---- which form a command opens ----------------------------------------------------------------

namespace {

// The record form of each record type: its family, the mode that edits it, and whether it can
// be deleted or merged.
struct FormOfType {
    int32_t type;
    Family family;
    int32_t editKind;
    bool canDelete;
    bool canMerge;
};
constexpr FormOfType kFormsOfTypes[] = {
    {REC_ACCOUNT, Family::Account, KIND_EDIT_ACCOUNT, true, false},
    {REC_CATEGORY, Family::Category, KIND_EDIT_CATEGORY, true, true},
    {REC_PAYEE, Family::Payee, KIND_EDIT_PAYEE, true, true},
    {REC_TRANSACTION, Family::Transaction, KIND_EDIT_TRANSACTION, true, false},
    {REC_REGULAR, Family::Regular, KIND_EDIT_REGULAR, true, false},
    {REC_VATRATE, Family::VatRate, KIND_EDIT_VATRATE, false, false},
};

const FormOfType* FormOf(const RecordNode* record) {
    const int32_t type = TypeOf(record);
    for (const FormOfType& f : kFormsOfTypes)
        if (f.type == type) return &f;
    return nullptr;
}

} // namespace

Target NewFormOf(int32_t list) {
    switch (list) {
    case LIST_ACCOUNTS:
        return {Family::Account, KIND_NEW_ACCOUNT};
    case LIST_CATEGORIES:
        return {Family::Category, KIND_NEW_CATEGORY};
    case LIST_PAYEES:
        return {Family::Payee, KIND_NEW_PAYEE};
    case LIST_VAT_RATES:
        return {Family::VatRate, KIND_NEW_VATRATE};
    default:
        return {};
    }
}

Target EditFormOf(const RecordNode* record) {
    const FormOfType* f = FormOf(record);
    if (!f) return {};
    return {f->family, f->editKind};
}

Target DeleteFormOf(const RecordNode* record) {
    const FormOfType* f = FormOf(record);
    if (!f || !f->canDelete) return {};
    return {f->family, KIND_DELETE};
}

Target MergeFormOf(const RecordNode* record) {
    const FormOfType* f = FormOf(record);
    if (!f || !f->canMerge) return {};
    return {f->family, KIND_MERGE};
}

Target MoveFormOf(const RecordNode* record) {
    if (TypeOf(record) != REC_TRANSACTION) return {};
    return {Family::Transaction, KIND_MOVE};
}

Target RememberFormOf(const RecordNode* record) {
    if (TypeOf(record) != REC_TRANSACTION) return {};
    return {Family::Regular, KIND_REMEMBER};
}

Target FormOfKind(int32_t kind) {
    switch (kind) {
    case KIND_IMPORT_QIF:
    case KIND_EXPORT_QIF:
    case KIND_RESTORE_FIX:
    case KIND_BACKUP_FIX:
        return {Family::File, kind};
    case KIND_ARCHIVE:
        return {Family::Archive, kind};
    case KIND_TRANSFER:
        return {Family::Transfer, kind};
    case KIND_RECONCILE:
        return {Family::Reconcile, kind};
    case KIND_FILTER:
        return {Family::Filter, kind};
    case KIND_CASHFLOW_REPORT:
    case KIND_VAT_SUMMARY_REPORT:
    case KIND_VAT_DETAIL_REPORT:
    case KIND_TRANSACTION_REPORT:
        return {Family::Report, kind};
    case KIND_PROPERTIES:
        return {Family::Properties, kind};
    case KIND_VAT_SCHEME:
        return {Family::VatScheme, kind};
    case KIND_IMPORT_STATEMENT:
        return {Family::Statement, kind};
    default:
        return {};
    }
}

std::string Caption(Family family, int32_t kind) {
    switch (family) {
    case Family::Account:
        if (kind == KIND_NEW_ACCOUNT) return "NEW Account";
        if (kind == KIND_EDIT_ACCOUNT) return "Modify Account";
        if (kind == KIND_DELETE) return "Delete Account";
        return "Account";
    case Family::Category:
        if (kind == KIND_NEW_CATEGORY) return "NEW Category";
        if (kind == KIND_EDIT_CATEGORY) return "Modify Category";
        if (kind == KIND_DELETE) return "Delete Category";
        if (kind == KIND_MERGE) return "Merge Two Categories";
        return "Category";
    case Family::Payee:
        if (kind == KIND_NEW_PAYEE) return "NEW Payee";
        if (kind == KIND_EDIT_PAYEE) return "Modify Payee";
        if (kind == KIND_DELETE) return "Delete Payee";
        if (kind == KIND_MERGE) return "Merge Two Payees";
        return "Payee";
    case Family::VatRate:
        if (kind == KIND_NEW_VATRATE) return "NEW Vat Rate";
        if (kind == KIND_EDIT_VATRATE) return "Modify Vat Rate";
        return "Vat Rate";
    default:
        return "";
    }
}

bool IsBuiltIn(const RecordNode* record) {
    switch (TypeOf(record)) {
    case REC_PAYEE:
        return record->image.payee.SpecialInternal != 0;
    case REC_VATRATE:
        return record->image.vatRate.SpecialInternal != 0;
    default:
        return false;
    }
}

bool AccountInputsEnabled(int32_t kind) {
    return kind != KIND_DELETE && kind != KIND_MERGE;
}

bool CategoryInputsEnabled(int32_t kind) {
    return kind != KIND_DELETE && kind != KIND_MERGE;
}

bool PayeeInputsEnabled(const RecordNode* shown, int32_t kind) {
    return !IsBuiltIn(shown) && kind != KIND_DELETE && kind != KIND_MERGE;
}

bool VatRateInputsEnabled(const RecordNode* shown) {
    return !IsBuiltIn(shown);
}

int IndexIgnoringCase(const std::vector<std::string>& choices, std::string_view text, bool last) {
    int found = -1;
    for (std::size_t i = 0; i < choices.size(); ++i) {
        if (!EqualsIgnoreCase(choices[i], text)) continue;
        found = static_cast<int>(i);
        if (!last) break;
    }
    return found;
}

// ---- the four master-data forms ---------------------------------------------------------------

AccountFields AccountFieldsOf(const RecordNode* shown) {
    AccountFields f;
    if (!shown) return f;
    const AccountRecord& a = shown->image.account;
    f.name = FieldText(a.Name);
    f.comment = FieldText(a.Comment);
    f.accountType = IndexBelow(a.AccountType, 5);
    f.canReconcile = a.CanReconcile != 0;
    f.vatIsApplicable = a.VatIsApplicable != 0;
    f.excludeFromReports = a.ExclInCashFlow != 0;
    f.debitTitle = FieldText(a.ColHdgs[0]);
    f.creditTitle = FieldText(a.ColHdgs[1]);
    return f;
}

RecordImage AccountImage(const AccountFields& f, const RecordNode* shown) {
    RecordImage image{};
    AccountRecord& a = image.account;
    a.type = REC_ACCOUNT;
    SetField(a.Name, f.name);
    SetField(a.Comment, f.comment);
    a.AccountType = f.accountType;
    a.CanReconcile = f.canReconcile ? 1 : 0;
    a.VatIsApplicable = f.vatIsApplicable ? 1 : 0;
    a.ExclInCashFlow = f.excludeFromReports ? 1 : 0;
    SetField(a.ColHdgs[0], f.debitTitle);
    SetField(a.ColHdgs[1], f.creditTitle);
    if (shown) {
        a.LastStatementDate = shown->image.account.LastStatementDate;
        a.LastEndingBalance = shown->image.account.LastEndingBalance;
    }
    return image;
}

CategoryFields CategoryFieldsOf(const RecordNode* shown) {
    CategoryFields f;
    if (!shown) return f;
    const CategoryRecord& c = shown->image.category;
    f.name = FieldText(c.Name);
    f.comment = FieldText(c.Comment);
    f.categoryType = IndexBelow(c.CategoryType, 4);
    f.defaultVatRate = FieldText(c.DefaultVatRate);
    f.excludeFromReports = c.ExclInCashFlow != 0;
    return f;
}

RecordImage CategoryImage(const CategoryFields& f, const RecordNode* /*shown*/) {
    RecordImage image{};
    CategoryRecord& c = image.category;
    c.type = REC_CATEGORY;
    SetField(c.Name, f.name);
    SetField(c.Comment, f.comment);
    c.CategoryType = f.categoryType;
    SetField(c.DefaultVatRate, f.defaultVatRate);
    c.ExclInCashFlow = f.excludeFromReports ? 1 : 0;
    return image;
}

PayeeFields PayeeFieldsOf(const RecordNode* shown) {
    PayeeFields f;
    if (!shown) return f;
    const PayeeRecord& p = shown->image.payee;
    f.name = FieldText(p.Name);
    f.defaultCategory = FieldText(p.DefaultCategory);
    f.ecCustomer = p.ECCustomer != 0;
    f.internal = p.SpecialInternal != 0;
    return f;
}

RecordImage PayeeImage(const PayeeFields& f, const RecordNode* shown) {
    // A built-in payee's form cannot change it; its default category need not be in the choice.
    if (IsBuiltIn(shown)) return shown->image;
    RecordImage image{};
    PayeeRecord& p = image.payee;
    p.type = REC_PAYEE;
    SetField(p.Name, f.name);
    SetField(p.DefaultCategory, f.defaultCategory);
    p.ECCustomer = f.ecCustomer ? 1 : 0;
    if (shown) p.SpecialInternal = shown->image.payee.SpecialInternal;
    return image;
}

VatRateFields VatRateFieldsOf(const RecordNode* shown) {
    VatRateFields f;
    if (!shown) return f;
    const VatRateRecord& v = shown->image.vatRate;
    f.order = FieldText(v.Order);
    f.displayAs = FieldText(v.DisplayAs);
    f.value = PercentText(v.Percentage);
    f.isDefault = v.Default != 0;
    f.internal = v.SpecialInternal != 0;
    f.description = FieldText(v.Comment);
    return f;
}

RecordImage VatRateImage(const VatRateFields& f, const RecordNode* shown) {
    if (IsBuiltIn(shown)) return shown->image;
    RecordImage image{};
    VatRateRecord& v = image.vatRate;
    v.type = REC_VATRATE;
    SetField(v.Order, f.order);
    SetField(v.DisplayAs, f.displayAs);
    SetField(v.Comment, f.description);
    v.Default = f.isDefault ? 1 : 0;
    v.Percentage = ParseAmount(f.value);
    if (shown) {
        v.SpecialInternal = shown->image.vatRate.SpecialInternal;
        // The value is shown to one decimal: an untouched value keeps every decimal it had.
        if (f.value == PercentText(shown->image.vatRate.Percentage))
            v.Percentage = shown->image.vatRate.Percentage;
    }
    return image;
}

bool EnsureVatRates(Books& books) {
    if (!books.data.vatRates.IsEmpty()) return false;
    // The built-in rates as the list makes them, made in the books.
    RecordList builtIn;
    builtIn.SetType(REC_VATRATE);
    builtIn.EnsureVatRates();
    Ledger::BookEdit edit(books, "Built-in VAT rates");
    edit.KeepOutOfJournal();
    for (RecordNode* node = builtIn.First(); node; node = RecordList::Next(node))
        edit.Add(node->image);
    edit.Commit();
    return true;
}

std::vector<std::string> VatRateChoices(const DataSet& data) {
    std::vector<std::string> choices;
    if (!data.vatRates.IsEmpty()) {
        data.vatRates.MakeChoices(choices);
        return choices;
    }
    // Books without rates offer the built-in ones, which Commit makes (EnsureVatRates).
    DataSet builtIn;
    builtIn.vatRates.EnsureVatRates();
    builtIn.vatRates.MakeChoices(choices);
    return choices;
}

std::vector<std::string> PayeeCategoryChoices(const DataSet& data) {
    std::vector<std::string> choices;
    for (const RecordNode* c = data.categories.First(); c; c = RecordList::Next(c)) {
        if (c->image.type() != REC_CATEGORY) continue;
        const int32_t t = c->image.category.CategoryType;
        if (t == 1 || t == 2) choices.emplace_back(FieldText(c->image.category.Name));
    }
    return choices;
}

int PayeeCategorySelection(const std::vector<std::string>& choices, const RecordNode* shown) {
    if (choices.empty()) return -1;
    if (!shown) return 0;
    const int found =
        IndexIgnoringCase(choices, FieldText(shown->image.payee.DefaultCategory), true);
    return found < 0 ? 0 : found;
}

std::vector<std::string> MergeChoices(const DataSet& data, const RecordNode* shown) {
    std::vector<std::string> choices;
    const RecordList* list = ListOf(data, shown);
    if (!list) return choices;
    for (const RecordNode* p = list->First(); p; p = RecordList::Next(p)) {
        if (p != shown && Live(p)) choices.emplace_back(FieldText(p->image.key(), kNameWidth));
    }
    return choices;
}

RecordNode* MergeOther(const DataSet& data, const RecordNode* shown, std::string_view chosen) {
    const RecordList* list = ListOf(data, shown);
    if (!list || chosen.empty()) return nullptr;
    return Ledger::FindLive(*list, chosen);
}

} // namespace Forms
