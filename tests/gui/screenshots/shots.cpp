#include "screenshots/shots.h"

#include "gui/app/myFrame.h"
#include "gui/context/MenuIds.h"
#include "gui/views/myDisplay.h"

#include <wx/listctrl.h>

namespace {

void Menu(myFrame& frame, int id) {
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(&frame);
    frame.ProcessWindowEvent(event);
}

void ShowAccount(myFrame& frame, const char* name) {
    wxListCtrl* list = frame.AccountList();
    const long item = list->FindItem(-1, name);
    if (item < 0) return;
    list->SetItemState(item, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    if (frame.CurrentViewKind() != ViewKind::Transactions)
        frame.SelectAccount(reinterpret_cast<RecordNode*>(list->GetItemData(item)));
}

} // namespace

#if __has_include("forms/form_shots.h")
#include "forms/form_shots.h" // FormShots(): the forms' pictures
#else
static std::vector<Shot> FormShots() {
    return {};
}
#endif

#if __has_include("banking/banking_shots.h")
#include "banking/banking_shots.h" // BankingShots(): reconciliation, banking and filter forms
#else
static std::vector<Shot> BankingShots() {
    return {};
}
#endif

#if __has_include("reports/report_shots.h")
#include "reports/report_shots.h" // ReportShots(): the report windows' pictures
#else
static std::vector<Shot> ReportShots() {
    return {};
}
#endif

#if __has_include("statements/statement_shots.h")
#include "statements/statement_shots.h" // StatementShots(): the statement import and its layout
#else
static std::vector<Shot> StatementShots() {
    return {};
}
#endif

std::vector<Shot> Shots() {
    std::vector<Shot> shots = {
        {"account-view.png", [](myFrame& f) { ShowAccount(f, kShotAccount); }, nullptr},
        {"accounts.png", [](myFrame& f) { Menu(f, ID_LIST_ACCOUNTS); }, nullptr},
        {"categories.png", [](myFrame& f) { Menu(f, ID_LIST_CATEGORIES); }, nullptr},
        {"names.png", [](myFrame& f) { Menu(f, ID_LIST_PAYEES); }, nullptr},
        {"memorised-tx.png", [](myFrame& f) { Menu(f, ID_LIST_REGULAR_TX); }, nullptr},
        {"vat-rates.png", [](myFrame& f) { Menu(f, ID_LIST_VAT_RATES); }, nullptr},
    };
    for (Shot& shot : FormShots())
        shots.push_back(std::move(shot));
    for (Shot& shot : BankingShots())
        shots.push_back(std::move(shot));
    for (Shot& shot : ReportShots())
        shots.push_back(std::move(shot));
    for (Shot& shot : StatementShots())
        shots.push_back(std::move(shot));
    return shots;
}
