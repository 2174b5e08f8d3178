// Command and window ids of the main window. The display command ids double as the form kinds
// of the record forms, so they must not move.
#pragma once

#include <wx/defs.h>

enum MenuId : int {
    ID_IMPORT_QIF = 2,
    ID_EXPORT_QIF = 3,
    ID_RESTORE_FIX = 4,
    ID_BACKUP_FIX = 5,
    ID_SAVE_DATABASE = 6,
    ID_ARCHIVE = 7,
    ID_LIST_ACCOUNTS = 8,
    ID_LIST_CATEGORIES = 9,
    ID_LIST_PAYEES = 10,
    ID_LIST_REGULAR_TX = 11,
    ID_LIST_VAT_RATES = 12,
    ID_VAT_SUMMARY = 13,
    ID_VAT_DETAIL = 14,
    ID_CASHFLOW_SUMMARY = 15,
    ID_TRANSACTIONS_DETAIL = 16,
    ID_TRANSFER = 17,
    ID_RECONCILE = 18,
    ID_VAT_SCHEME = 42, // the last of the Reports menu
    ID_UNDO = 43,       // the Edit menu
    ID_REDO = 44,
    ID_IMPORT_STATEMENT = 45, // the last of the Banking menu

    // The displays' right-click commands.
    ID_NEW_ACCOUNT = 19,
    ID_NEW_PAYEE = 20,
    ID_NEW_CATEGORY = 21,
    ID_NEW_VAT_RATE = 22,
    ID_EDIT_TRANSACTION = 23,
    ID_EDIT_ACCOUNT = 24,
    ID_EDIT_PAYEE = 25,
    ID_EDIT_CATEGORY = 26,
    ID_EDIT_VAT_RATE = 27,
    ID_EDIT_REGULAR_TX = 28,
    ID_DELETE = 29,
    ID_MERGE = 30,
    ID_MOVE = 31,
    ID_REMEMBER = 32,
    ID_FILTER = 33,
    ID_FIRST_DISPLAY_COMMAND = ID_NEW_ACCOUNT,
    ID_LAST_DISPLAY_COMMAND = ID_FILTER,

    ID_EXIT = wxID_EXIT,        // 5006
    ID_PROPERTIES = wxID_ABOUT, // 5014
};

enum WindowId : int {
    ID_MAIN_FRAME = 1,
    ID_ACCOUNT_LIST = 1001,
    ID_STATUS_BAR = 1003,
    ID_VIEW_PANEL = 1004,
    ID_DISPLAY = 1005,
    ID_ENTRY_PANEL = 1006,
    ID_RECON_PANEL = 1008,
    ID_RECON_PAYMENTS = 1009,
    ID_RECON_DEPOSITS = 1010,
    ID_STATEMENT_LINES = 1020,   // the statement import's preview list
    ID_STATEMENT_CHOICES = 1021, // its row of payee, category and rate
};

// The views of the main window, by the number the main window knows them by.
enum class ViewKind : int {
    AccountListOnly = 0, // initially and while switching: the account list fills the window
    Transactions = 1,    // the selected account's transactions above the entry panel
    Accounts = 2,
    Categories = 3,
    Payees = 4,
    RegularTx = 5,
    VatRates = 6,
    Reconciliation = 7,
};
