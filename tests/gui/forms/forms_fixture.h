// Books with a few records of every list, and ways to drive the list commands and the form.
#pragma once

#include "gui/gui_fixture.h"

#include "gui/forms/myModelessDialog.h"
#include "gui/views/DisplayCommands.h"

#include "core/ledger/form_records.h"
#include "support/record_images.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/textctrl.h>

#include <fstream>
#include <string>
#include <vector>

class FormsFixture : public GuiFixture {
protected:
    // Accounts Bank, CIS, Expenses, Salary; categories Food (used by two Bank transactions, one
    // of them reconciled) and Rent (unused); payees A (one transaction) and B (one); the
    // built-ins and the built-in VAT rates. All saved, write-through on.
    void StartWithBooks() {
        ASSERT_TRUE(Start());
        Books& books = TheBooks();
        using namespace record_images;
        ASSERT_NE(Ledger::GridNew(books, Category("Food", 2)), nullptr);
        ASSERT_NE(Ledger::GridNew(books, Category("Rent", 2)), nullptr);
        ASSERT_NE(Ledger::GridNew(books, Payee("A", "Food")), nullptr);
        ASSERT_NE(Ledger::GridNew(books, Payee("B", "Food")), nullptr);
        DataSet& data = books.data;
        RecordNode* bank = data.accounts.Find("Bank");
        RecordNode* food = data.categories.Find("Food");
        first = Ledger::GridNew(books,
                                TransactionImage(kem_make_day(2024, 3, 1), bank,
                                                 data.payees.Find("A"), food, AMOUNT_DEBIT, 12.5));
        reconciled = Ledger::GridNew(books, TransactionImage(kem_make_day(2024, 3, 2), bank,
                                                             data.payees.Find("B"), food,
                                                             AMOUNT_CREDIT, 40));
        ASSERT_NE(first, nullptr);
        ASSERT_NE(reconciled, nullptr);
        reconciled->image.transaction.Reconciled = 1;
        Forms::EnsureVatRates(books);
        ASSERT_EQ(Ledger::SaveToDataBase(books), 0);
        ASSERT_EQ(data.options.AutoSaveManualEntries, 1);
        Frame().RefreshAccountList();
        Idle();
    }

    DataSet& Data() { return TheBooks().data; }

    // Shows a list from the menu (ID_LIST_...) and returns its display.
    myDisplay& ShowList(int menuId) {
        SendMenu(menuId);
        return *Frame().CurrentDisplay();
    }

    myModelessDialog* Form() { return dynamic_cast<myModelessDialog*>(Frame().CurrentForm()); }

    // A popup command as it reaches the main window from a display's menu.
    void Command(int id, myDisplay* display) {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetClientData(display);
        Display::OnCommand(Frame(), event);
        Idle();
    }
    // Right-clicks the row of a record and runs a popup command on it.
    void CommandOn(int id, myDisplay& display, const RecordNode* record) {
        const int row = display.FindRecordRow(record);
        ASSERT_GE(row, 0);
        ASSERT_NE(Display::PreparePopup(display, display.ItemOfRow(row)), nullptr);
        Command(id, &display);
    }

    // Presses a button of the open form as a click does.
    void Press(int id) {
        myModelessDialog* form = Form();
        ASSERT_NE(form, nullptr);
        wxCommandEvent event(wxEVT_BUTTON, id);
        event.SetEventObject(form->FindWindow(id));
        form->ProcessWindowEvent(event);
        Idle();
    }

    template <typename T> T* Input(int slot) { return Form()->Control<T>(slot); }
    void Type(int slot, const char* text) {
        Input<wxTextCtrl>(slot)->SetValue(wxString::FromUTF8(text));
    }
    std::string Text(int slot) { return Input<wxTextCtrl>(slot)->GetValue().ToStdString(); }
    std::string Choice(int slot) {
        wxChoice* choice = Input<wxChoice>(slot);
        return choice->GetSelection() == wxNOT_FOUND ? "(none)"
                                                     : choice->GetStringSelection().ToStdString();
    }
    std::vector<std::string> Entries(int slot) {
        std::vector<std::string> out;
        for (const wxString& s : Input<wxChoice>(slot)->GetStrings())
            out.push_back(s.ToStdString());
        return out;
    }
    // "1" for each enabled input slot, "0" for each disabled one, from slot 1 on.
    std::string Enabled() {
        std::string out;
        for (int slot = 1; slot < Form()->ControlCount(); ++slot)
            out += Form()->Control<wxWindow>(slot)->IsEnabled() ? '1' : '0';
        return out;
    }

    // The record as the database file holds it in slot recno.
    RecordImage FileSlot(int32_t recno) {
        RecordImage image{};
        std::ifstream in(Folder() + "/Database/WODA.zubdb", std::ios::binary);
        in.seekg(std::streamoff(recno - 1) * kRecordSize);
        in.read(reinterpret_cast<char*>(image.bytes), kRecordSize);
        return image;
    }

    RecordNode* first = nullptr;
    RecordNode* reconciled = nullptr;
};
