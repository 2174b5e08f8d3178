#include "gui/forms/forms_fixture.h"

#include <wx/menu.h>

namespace {

using DisplayCommands = FormsFixture;

// Looks at the popup of a row without choosing anything.
ui::PopupResult Look(myDisplay& display, const RecordNode* record) {
    const int row = display.FindRecordRow(record);
    EXPECT_GE(row, 0);
    return ui::ChooseFromPopup(display, row, 0);
}

TEST_F(DisplayCommands, PopupTitlesItemsAndEnabling) {
    StartWithBooks();
    SelectAccount("Bank");
    myDisplay& transactions = *Frame().CurrentDisplay();
    ui::PopupResult popup = Look(transactions, reconciled);
    ASSERT_TRUE(popup.shown);
    EXPECT_EQ(popup.title, "Transaction Options");
    EXPECT_EQ(popup.items, "Edit+ Delete- Move- Remember+ Filter+ ");
    EXPECT_EQ(transactions.ClickedRecord(), reconciled);
    wxMenu* menu = transactions.PopupMenu();
    EXPECT_EQ(Look(transactions, first).items, "Edit+ Delete+ Move+ Remember+ Filter+ ");
    EXPECT_EQ(transactions.PopupMenu(), menu); // built once, enabled anew

    myDisplay& categories = ShowList(ID_LIST_CATEGORIES);
    popup = Look(categories, Data().categories.Find("Food"));
    EXPECT_EQ(popup.title, "Category Options");
    EXPECT_EQ(popup.items, "New+ Edit+ Delete- | Merge+ ");
    EXPECT_EQ(Look(categories, Data().categories.Find("Rent")).items,
              "New+ Edit+ Delete+ | Merge+ ");

    popup = Look(ShowList(ID_LIST_PAYEES), Data().payees.Find("A"));
    EXPECT_EQ(popup.title, "Payee Options");
    EXPECT_EQ(popup.items, "New+ Edit+ Delete- | Merge+ ");

    popup = Look(ShowList(ID_LIST_ACCOUNTS), Data().accounts.Find("CIS"));
    EXPECT_EQ(popup.title, "Account Options");
    EXPECT_EQ(popup.items, "New+ Edit+ Delete+ ");

    popup = Look(ShowList(ID_LIST_VAT_RATES), Data().vatRates.First());
    EXPECT_EQ(popup.title, "Vat Rates");
    EXPECT_EQ(popup.items, "New+ Edit+ ");
}

// The help of a highlighted popup item reaches the status line as the main menus' does.
TEST_F(DisplayCommands, PopupHelpReachesTheStatusLine) {
    StartWithBooks();
    myDisplay& categories = ShowList(ID_LIST_CATEGORIES);
    auto status = [this] { return StatusText(); };
    const int row = categories.FindRecordRow(Data().categories.Find("Food"));
    const ui::PopupResult merge = ui::ChooseFromPopup(categories, row, ID_MERGE, status);
    ASSERT_TRUE(merge.chosen);
    EXPECT_EQ(merge.help, "Keep this, add in another");
    Idle();
    ASSERT_NE(Form(), nullptr);
    Press(wxID_CANCEL);

    SelectAccount("Bank");
    myDisplay& transactions = *Frame().CurrentDisplay();
    const ui::PopupResult move =
        ui::ChooseFromPopup(transactions, transactions.FindRecordRow(first), ID_MOVE, status);
    ASSERT_TRUE(move.chosen);
    EXPECT_EQ(move.help, "to a Different Account");
    Idle();
}

// A disabled item cannot be chosen: nothing opens.
TEST_F(DisplayCommands, DisabledItemsCannotBeChosen) {
    StartWithBooks();
    myDisplay& categories = ShowList(ID_LIST_CATEGORIES);
    EXPECT_FALSE(Popup(categories, Data().categories.Find("Food"), ID_DELETE));
    EXPECT_EQ(Frame().CurrentForm(), nullptr);
    EXPECT_EQ(Data().categories.Find("Food")->image.type(), REC_CATEGORY);
    SelectAccount("Bank");
    EXPECT_FALSE(Popup(*Frame().CurrentDisplay(), reconciled, ID_DELETE));
    EXPECT_FALSE(Popup(*Frame().CurrentDisplay(), reconciled, ID_MOVE));
    EXPECT_EQ(Frame().CurrentForm(), nullptr);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(DisplayCommands, EmptySpaceOffersOnlyTheListsNew) {
    StartWithBooks();
    struct Case {
        int list;
        int newId;
        const char* caption;
    } cases[] = {{ID_LIST_ACCOUNTS, ID_NEW_ACCOUNT, "NEW Account"},
                 {ID_LIST_CATEGORIES, ID_NEW_CATEGORY, "NEW Category"},
                 {ID_LIST_PAYEES, ID_NEW_PAYEE, "NEW Payee"},
                 {ID_LIST_VAT_RATES, ID_NEW_VAT_RATE, "NEW Vat Rate"}};
    for (const Case& c : cases) {
        myDisplay& display = ShowList(c.list);
        const ui::PopupResult popup = ui::ChooseFromEmptySpace(display, c.newId);
        ASSERT_TRUE(popup.shown) << c.list;
        EXPECT_EQ(popup.items, "New+ ");
        EXPECT_TRUE(popup.chosen);
        EXPECT_EQ(display.ClickedRecord(), nullptr);
        Idle();
        ASSERT_NE(Form(), nullptr) << c.list;
        EXPECT_EQ(Form()->GetTitle(), c.caption);
        Press(wxID_CANCEL);
    }
    EXPECT_FALSE(ui::ChooseFromEmptySpace(ShowList(ID_LIST_REGULAR_TX), 0).shown);
    SelectAccount("Bank");
    EXPECT_FALSE(ui::ChooseFromEmptySpace(*Frame().CurrentDisplay(), 0).shown);
}

TEST_F(DisplayCommands, RowCommandsOpenTheFormOfTheClickedRecord) {
    StartWithBooks();
    myDisplay& categories = ShowList(ID_LIST_CATEGORIES);
    ASSERT_TRUE(Popup(categories, Data().categories.Find("Rent"), ID_DELETE));
    ASSERT_NE(Form(), nullptr);
    EXPECT_EQ(Form()->GetTitle(), "Delete Category");
    EXPECT_EQ(Form()->ShownRecord(), Data().categories.Find("Rent"));
    Press(wxID_CANCEL);

    // A double-click opens the edit form of its row.
    myDisplay& payees = ShowList(ID_LIST_PAYEES);
    ui::DoubleClickRow(payees, payees.FindRecordRow(Data().payees.Find("B")));
    Idle();
    ASSERT_NE(Form(), nullptr);
    EXPECT_EQ(Form()->GetTitle(), "Modify Payee");
    EXPECT_EQ(Form()->ShownRecord(), Data().payees.Find("B"));
    Press(wxID_CANCEL);
}

TEST_F(DisplayCommands, CommandsWithoutAFormOpenNothing) {
    StartWithBooks();
    // VAT rates have no delete and payees are never moved: neither is offered.
    myDisplay& vatRates = ShowList(ID_LIST_VAT_RATES);
    EXPECT_FALSE(Popup(vatRates, Data().vatRates.First(), ID_DELETE));
    EXPECT_FALSE(Popup(ShowList(ID_LIST_PAYEES), Data().payees.Find("A"), ID_MOVE));
    EXPECT_FALSE(ui::ChooseFromEmptySpace(vatRates, ID_EDIT_VAT_RATE).chosen);
    EXPECT_EQ(Frame().CurrentForm(), nullptr);
    EXPECT_TRUE(Boxes().empty());
}

} // namespace
