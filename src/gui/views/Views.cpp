// The views of the main window, one line each: a new view is added here.
#include "gui/views/AccountView.h"
#include "gui/views/ListView.h"

#include "gui/app/MenuIds.h"

#include "core/ledger/display_rows.h"

std::unique_ptr<myView> MakeView(myFrame& frame, ViewKind kind) {
    switch (kind) {
    case ViewKind::Transactions:
        return std::make_unique<AccountView>(frame);
    case ViewKind::Accounts:
        return std::make_unique<ListView>(frame, LIST_ACCOUNTS);
    case ViewKind::Categories:
        return std::make_unique<ListView>(frame, LIST_CATEGORIES);
    case ViewKind::Payees:
        return std::make_unique<ListView>(frame, LIST_PAYEES);
    case ViewKind::RegularTx:
        return std::make_unique<ListView>(frame, LIST_REGULAR_TX);
    case ViewKind::VatRates:
        return std::make_unique<ListView>(frame, LIST_VAT_RATES);
    default:
        return nullptr; // the reconciliation panel comes with its own view
    }
}
