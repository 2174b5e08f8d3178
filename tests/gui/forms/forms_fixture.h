// Books with a few records of every list, and ways to drive the list commands and the form.
#pragma once

#include "gui/gui_fixture.h"
#include "gui/ui_input.h"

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

    myModelessDialog* Form() { return Frame().CurrentForm(); }

    // An open form is moved aside (as a user drags it) so that it covers no row of the lists.
    void MoveFormAside() {
        if (myModelessDialog* form = Form()) {
            const wxRect screen = wxGetClientDisplayRect();
            form->Move(screen.GetRight() - 10, screen.GetBottom() - 10);
            ui::Pump(60);
        }
    }

    // Right-clicks the record's row and chooses the popup item: true when it was offered.
    bool Popup(myDisplay& display, const RecordNode* record, int id) {
        MoveFormAside();
        const int row = display.FindRecordRow(record);
        EXPECT_GE(row, 0);
        if (row < 0) return false;
        const bool chosen = ui::ChooseFromPopup(display, row, id).chosen;
        Idle();
        return chosen;
    }
    // A list's "New", from the popup of its first row.
    bool PopupNew(myDisplay& display, int id) {
        MoveFormAside();
        const bool chosen = ui::ChooseFromPopup(display, 0, id).chosen;
        Idle();
        return chosen;
    }
    // The old names: a popup command on a record (or on the first row for "New").
    void CommandOn(int id, myDisplay& display, const RecordNode* record) {
        ASSERT_TRUE(Popup(display, record, id)) << id;
    }

    // Clicks a button of the open form.
    void Press(int id) {
        ASSERT_NE(Form(), nullptr);
        if (!Form()->GetScreenRect().Intersect(wxGetClientDisplayRect()).Contains(
                Form()->GetScreenRect()))
            Form()->Centre();
        ASSERT_TRUE(ui::PressButton(*Form(), id)) << id;
        Idle();
    }

    // The inputs of the open form by their place, from 1 (0 was the shown record).
    template <typename T> T* Input(int slot) {
        const auto& inputs = Form()->Form()->Inputs();
        if (slot < 1 || slot > static_cast<int>(inputs.size())) return nullptr;
        return dynamic_cast<T*>(inputs[static_cast<std::size_t>(slot - 1)]);
    }
    int InputCount() { return static_cast<int>(Form()->Form()->Inputs().size()); }
    // Types the text into a text field as a user does.
    void Type(int slot, const char* text) {
        wxTextCtrl* field = Input<wxTextCtrl>(slot);
        ASSERT_NE(field, nullptr) << slot;
        ui::TypeInto(*field, text);
    }
    void Pick(int slot, const char* entry) {
        wxChoice* choice = Input<wxChoice>(slot);
        ASSERT_NE(choice, nullptr) << slot;
        ASSERT_TRUE(ui::ChooseEntry(*choice, entry)) << entry;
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
    // "1" for each enabled input, "0" for each disabled one, in order.
    std::string Enabled() {
        std::string out;
        for (wxWindow* input : Form()->Form()->Inputs())
            out += input->IsEnabled() ? '1' : '0';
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
