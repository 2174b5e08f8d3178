// The forms' pictures for the screenshot table: each opens a form over its list and closes it
// after the picture.
#pragma once

#include "gui/app/MenuIds.h"
#include "gui/app/myFrame.h"
#include "gui/views/DisplayCommands.h"

#include "gui/forms/myModelessDialog.h"

namespace form_shots {

inline void ShowList(myFrame& frame, int id) {
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(&frame);
    frame.ProcessWindowEvent(event);
}

inline void EditRecord(myFrame& frame, int listId, RecordList& list, const char* name) {
    ShowList(frame, listId);
    Display::DoEdit(frame, list.Find(name));
}

inline void CloseForm(myFrame& frame) {
    if (myModelessDialog* form = frame.CurrentForm()) form->Hide();
}

} // namespace form_shots

static std::vector<Shot> FormShots() {
    using namespace form_shots;
    return {
        {"account-form.png",
         [](myFrame& f) {
             ShowList(f, ID_LIST_ACCOUNTS);
             wxCommandEvent event(wxEVT_MENU, ID_NEW_ACCOUNT);
             event.SetClientData(f.CurrentDisplay());
             f.ProcessWindowEvent(event);
         },
         CloseForm},
        {"category-form.png",
         [](myFrame& f) {
             EditRecord(f, ID_LIST_CATEGORIES, f.GetBooks().data.categories, "Materials");
         },
         CloseForm},
        {"payee-form.png",
         [](myFrame& f) {
             EditRecord(f, ID_LIST_PAYEES, f.GetBooks().data.payees, "Fenwick Builders");
         },
         CloseForm},
        {"vat-rate-form.png",
         [](myFrame& f) { EditRecord(f, ID_LIST_VAT_RATES, f.GetBooks().data.vatRates, "20%"); },
         CloseForm},
    };
}
