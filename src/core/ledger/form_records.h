// What the record forms and the list popups show and build, without a window: the form kinds,
// the popup menu of each list, which form a command opens, each master-data form's field values
// and the record image its Commit builds, the choice lists, and which inputs a mode disables.
#pragma once

#include "core/database/books.h"
#include "core/ledger/display_rows.h"
#include "core/model/data_set.h"
#include "core/model/record_list.h"
#include "core/model/records.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Forms {

// A form's kind selects its Commit action; for most forms it is also the id of the command that
// opens it, so the values are fixed.
enum Kind : int32_t {
    KIND_IMPORT_QIF = 2,
    KIND_EXPORT_QIF = 3,
    KIND_RESTORE_FIX = 4,
    KIND_BACKUP_FIX = 5,
    KIND_ARCHIVE = 7,
    KIND_TRANSFER = 17,
    KIND_RECONCILE = 18,
    KIND_NEW_ACCOUNT = 19,
    KIND_NEW_PAYEE = 20,
    KIND_NEW_CATEGORY = 21,
    KIND_NEW_VATRATE = 22,
    KIND_EDIT_TRANSACTION = 23,
    KIND_EDIT_ACCOUNT = 24,
    KIND_EDIT_PAYEE = 25,
    KIND_EDIT_CATEGORY = 26,
    KIND_EDIT_VATRATE = 27,
    KIND_EDIT_REGULAR = 28,
    KIND_DELETE = 29,
    KIND_MERGE = 30,
    KIND_MOVE = 31,
    KIND_REMEMBER = 32,
    KIND_FILTER = 33,
    KIND_CASHFLOW_REPORT = 36,
    KIND_VAT_SUMMARY_REPORT = 37,
    KIND_VAT_DETAIL_REPORT = 38,
    KIND_TRANSACTION_REPORT = 39,
    KIND_VAT_SCHEME = 42,       // Reports -> VAT Scheme
    KIND_IMPORT_STATEMENT = 45, // Banking -> Import Bank Statement
    KIND_PROPERTIES = 5014,
};

// What a form's Commit does.
enum class Action {
    None,
    ImportQif,
    ExportQif,
    RestoreFix,
    BackupFix,
    Archive,
    Transfer,
    Reconcile,
    AccountRecord,
    CategoryRecord,
    PayeeRecord,
    VatRateRecord,
    TransactionRecord,
    RegularRecord,
    Delete,
    Merge,
    Move,
    Filter,
    Report,
    Properties,
    VatScheme,
    ImportStatement,
};
Action CommitActionOf(int32_t kind);
// The kinds whose record form makes a new record (19 to 22, and 32, which remembers a
// transaction as a new regular one).
bool IsNewKind(int32_t kind);

// ---- popup menus (by ListKind)
// ------------------------------------------------------------------------------

struct PopupItem {
    int32_t id;
    const char* label;
    const char* help; // "" for none
    bool separatorBefore;
};

// The menu title of a list, or null when the list has no popup.
const char* PopupTitle(int32_t list);
std::vector<PopupItem> PopupItems(int32_t list);
// Whether the item is enabled for the right-clicked record.
bool PopupItemEnabled(int32_t list, int32_t id, const RecordNode* clicked);
// The "New" command of a list that has one (offered on the empty part of the list too), else 0.
int32_t NewCommandOf(int32_t list);

// ---- which form a command opens ----------------------------------------------------------------

enum class Family {
    None,
    Account,
    Category,
    Payee,
    VatRate,
    Transaction,
    Regular,
    Filter,
    File,       // import and export: kinds 2 to 5
    Archive,    // 7
    Transfer,   // 17
    Reconcile,  // 18
    Report,     // the set-ups, 36 to 39
    Properties, // 5014
    VatScheme,  // 42
    Statement,  // 45
};
struct Target {
    Family family = Family::None;
    int32_t kind = 0;
};
Target NewFormOf(int32_t list);
Target EditFormOf(const RecordNode* record);
Target DeleteFormOf(const RecordNode* record);
Target MergeFormOf(const RecordNode* record);
Target MoveFormOf(const RecordNode* record);
Target RememberFormOf(const RecordNode* record);
// The form of a kind that shows no record (the menus' forms and the filter); None otherwise.
Target FormOfKind(int32_t kind);

// The caption of a master-data form in a mode.
std::string Caption(Family family, int32_t kind);

// Input limits (characters) of the text fields, within their record fields.
constexpr int kNameLimit = 20;
constexpr int kCommentLimit = 30;
constexpr int kTitleLimit = 10;

// Payees and VAT rates with a non-zero SpecialInternal are the program's own.
bool IsBuiltIn(const RecordNode* record);

// Which inputs a mode leaves enabled (the merge choice always is).
bool AccountInputsEnabled(int32_t kind);
bool CategoryInputsEnabled(int32_t kind); // name, comment, type, exclude; not the VAT choice
bool PayeeInputsEnabled(const RecordNode* shown, int32_t kind);
bool VatRateInputsEnabled(const RecordNode* shown);

// The index of the entry equal to text ignoring case: the first or the last such; -1 for none.
int IndexIgnoringCase(const std::vector<std::string>& choices, std::string_view text,
                      bool last = false);

// ---- the four master-data forms ---------------------------------------------------------------
// Each ...Of gives the form's values for a shown record, or a new record's defaults for null;
// each ...Image builds the record image Commit hands on. On modify (shown not null) the fields
// the form does not carry keep their stored values. Texts are narrowed to ASCII and cut to their
// record fields.

struct AccountFields {
    std::string name;
    std::string comment;
    int32_t accountType = -1; // index into the account types, -1 for none
    bool canReconcile = false;
    bool vatIsApplicable = false;
    bool excludeFromReports = false;
    std::string debitTitle = "Debit";
    std::string creditTitle = "Credit";
};
AccountFields AccountFieldsOf(const RecordNode* shown);
RecordImage AccountImage(const AccountFields& fields, const RecordNode* shown);

struct CategoryFields {
    std::string name;
    std::string comment;
    int32_t categoryType = -1;
    std::string defaultVatRate; // a VAT rate's DisplayAs, "" for none
    bool excludeFromReports = false;
};
CategoryFields CategoryFieldsOf(const RecordNode* shown);
RecordImage CategoryImage(const CategoryFields& fields, const RecordNode* shown);

struct PayeeFields {
    std::string name;
    std::string defaultCategory;
    bool ecCustomer = false;
    bool internal = false; // shown only
};
PayeeFields PayeeFieldsOf(const RecordNode* shown);
RecordImage PayeeImage(const PayeeFields& fields, const RecordNode* shown);

struct VatRateFields {
    std::string order;
    std::string displayAs;
    std::string value; // the percentage as typed
    bool isDefault = false;
    bool internal = false; // shown only
    std::string description;
};
VatRateFields VatRateFieldsOf(const RecordNode* shown);
RecordImage VatRateImage(const VatRateFields& fields, const RecordNode* shown);

// An empty VAT-rate list gets the built-in rates, kept as the program's own records are (outside
// the undo journal), when a form commits a category or a rate. True when it made them.
bool EnsureVatRates(Books& books);
// The "Default VAT Rate : " choice: every VAT rate's display name (the built-in ones while the
// books have none).
std::vector<std::string> VatRateChoices(const DataSet& data);
// The "DefaultCategory : " choice: live Income and Expense categories, in list order.
std::vector<std::string> PayeeCategoryChoices(const DataSet& data);
// Its selection: the last entry equal to the stored default ignoring case, else the first.
int PayeeCategorySelection(const std::vector<std::string>& choices, const RecordNode* shown);
// The merge form's choice: the live records of the shown one's list, except itself.
std::vector<std::string> MergeChoices(const DataSet& data, const RecordNode* shown);
// The record a merge form's chosen name stands for, in the shown record's list; null if none.
RecordNode* MergeOther(const DataSet& data, const RecordNode* shown, std::string_view chosen);

} // namespace Forms
