// Every command of the main window's menus and the displays' popups, and what it does: the one
// place where a command id meets the view it shows or the form it opens. myFrame binds each
// entry and routes by it.
#pragma once

#include "gui/context/MenuIds.h"

#include "core/ledger/form_records.h"

#include <cstdint>

enum class Route {
    Save,       // Save to DataBase
    Exit,       // Exit, with the unsaved-changes question
    ShowList,   // one of the list views
    Reconcile,  // the checks before the reconciliation set-up form
    OpenForm,   // a form that shows no record (file, archive, report set-up, ...)
    RowCommand, // a display's popup command on its clicked record (or its list's New)
    Undo,       // Edit -> Undo: the last edit of the books taken back
    Redo,       // Edit -> Redo: the last edit taken back made again
};

struct CommandEntry {
    int id;
    Route route;
    ViewKind view = ViewKind::AccountListOnly; // ShowList: the view shown
    int32_t formKind = 0;                      // OpenForm, RowCommand: the form kind opened
    const char* trace = nullptr;               // traced (switch 4) as the command starts
};

inline constexpr CommandEntry kCommands[] = {
    {ID_PROPERTIES, Route::OpenForm, {}, Forms::KIND_PROPERTIES},
    {ID_SAVE_DATABASE, Route::Save},
    {ID_ARCHIVE, Route::OpenForm, {}, Forms::KIND_ARCHIVE},
    {ID_BACKUP_FIX, Route::OpenForm, {}, Forms::KIND_BACKUP_FIX, "Frame::OnExportFix"},
    {ID_RESTORE_FIX, Route::OpenForm, {}, Forms::KIND_RESTORE_FIX},
    {ID_IMPORT_QIF, Route::OpenForm, {}, Forms::KIND_IMPORT_QIF},
    {ID_EXPORT_QIF, Route::OpenForm, {}, Forms::KIND_EXPORT_QIF, "Frame::OnExportQIF"},
    {ID_EXIT, Route::Exit},
    {ID_LIST_ACCOUNTS, Route::ShowList, ViewKind::Accounts},
    {ID_LIST_CATEGORIES, Route::ShowList, ViewKind::Categories},
    {ID_LIST_PAYEES, Route::ShowList, ViewKind::Payees},
    {ID_LIST_REGULAR_TX, Route::ShowList, ViewKind::RegularTx},
    {ID_LIST_VAT_RATES, Route::ShowList, ViewKind::VatRates},
    {ID_VAT_SUMMARY, Route::OpenForm, {}, Forms::KIND_VAT_SUMMARY_REPORT},
    {ID_VAT_DETAIL, Route::OpenForm, {}, Forms::KIND_VAT_DETAIL_REPORT},
    {ID_CASHFLOW_SUMMARY, Route::OpenForm, {}, Forms::KIND_CASHFLOW_REPORT},
    {ID_TRANSACTIONS_DETAIL, Route::OpenForm, {}, Forms::KIND_TRANSACTION_REPORT},
    {ID_VAT_SCHEME, Route::OpenForm, {}, Forms::KIND_VAT_SCHEME},
    {ID_TRANSFER, Route::OpenForm, {}, Forms::KIND_TRANSFER},
    {ID_RECONCILE, Route::Reconcile, {}, Forms::KIND_RECONCILE},
    {ID_IMPORT_STATEMENT, Route::OpenForm, {}, Forms::KIND_IMPORT_STATEMENT},
    {ID_NEW_ACCOUNT, Route::RowCommand, {}, Forms::KIND_NEW_ACCOUNT},
    {ID_NEW_PAYEE, Route::RowCommand, {}, Forms::KIND_NEW_PAYEE},
    {ID_NEW_CATEGORY, Route::RowCommand, {}, Forms::KIND_NEW_CATEGORY},
    {ID_NEW_VAT_RATE, Route::RowCommand, {}, Forms::KIND_NEW_VATRATE},
    {ID_EDIT_TRANSACTION, Route::RowCommand, {}, Forms::KIND_EDIT_TRANSACTION},
    {ID_EDIT_ACCOUNT, Route::RowCommand, {}, Forms::KIND_EDIT_ACCOUNT},
    {ID_EDIT_PAYEE, Route::RowCommand, {}, Forms::KIND_EDIT_PAYEE},
    {ID_EDIT_CATEGORY, Route::RowCommand, {}, Forms::KIND_EDIT_CATEGORY},
    {ID_EDIT_VAT_RATE, Route::RowCommand, {}, Forms::KIND_EDIT_VATRATE},
    {ID_EDIT_REGULAR_TX, Route::RowCommand, {}, Forms::KIND_EDIT_REGULAR},
    {ID_DELETE, Route::RowCommand, {}, Forms::KIND_DELETE},
    {ID_MERGE, Route::RowCommand, {}, Forms::KIND_MERGE},
    {ID_MOVE, Route::RowCommand, {}, Forms::KIND_MOVE},
    {ID_REMEMBER, Route::RowCommand, {}, Forms::KIND_REMEMBER},
    {ID_FILTER, Route::RowCommand, {}, Forms::KIND_FILTER},
    {ID_UNDO, Route::Undo},
    {ID_REDO, Route::Redo},
};

constexpr const CommandEntry* FindCommand(int id) {
    for (const CommandEntry& entry : kCommands)
        if (entry.id == id) return &entry;
    return nullptr;
}

namespace command_table_checks {

constexpr bool IsReportSetUp(int32_t kind) {
    return kind >= Forms::KIND_CASHFLOW_REPORT && kind <= Forms::KIND_TRANSACTION_REPORT;
}

// A form's kind is the id of the command that opens it (the report set-ups excepted), so the
// popup ids and the form kinds cannot drift apart.
constexpr bool KindsAreTheirIds() {
    for (const CommandEntry& e : kCommands) {
        const bool opensForm = e.route == Route::OpenForm || e.route == Route::RowCommand ||
                               e.route == Route::Reconcile;
        if (opensForm && e.formKind != e.id && !IsReportSetUp(e.formKind)) return false;
        if (!opensForm && e.formKind != 0) return false;
    }
    return true;
}

constexpr bool IdsAreUnique() {
    for (const CommandEntry& a : kCommands)
        for (const CommandEntry& b : kCommands)
            if (&a != &b && a.id == b.id) return false;
    return true;
}

// Each list view is shown by exactly one command.
constexpr bool ListsHaveOneCommandEach() {
    for (int v = static_cast<int>(ViewKind::Accounts); v <= static_cast<int>(ViewKind::VatRates);
         ++v) {
        int commands = 0;
        for (const CommandEntry& e : kCommands)
            commands += e.route == Route::ShowList && static_cast<int>(e.view) == v;
        if (commands != 1) return false;
    }
    return true;
}

static_assert(KindsAreTheirIds(), "a form kind differs from the id of its command");
static_assert(IdsAreUnique(), "a command id is listed twice");
static_assert(ListsHaveOneCommandEach(), "a list view has no command, or two");
static_assert(int{ID_FIRST_DISPLAY_COMMAND} == int{Forms::KIND_NEW_ACCOUNT} &&
                  int{ID_LAST_DISPLAY_COMMAND} == int{Forms::KIND_FILTER},
              "the popup ids are the record forms' kinds");

} // namespace command_table_checks
