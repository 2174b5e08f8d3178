#include "gui/forms/forms_fixture.h"

#include <wx/menu.h>

namespace {

using DisplayCommands = FormsFixture;

// "Label(id)" of every item, "|" for a separator, then "+" or "-" for enabled or not.
std::string Items(wxMenu* menu) {
    std::string out;
    for (wxMenuItem* item : menu->GetMenuItems()) {
        if (item->IsSeparator()) {
            out += "| ";
            continue;
        }
        out += item->GetItemLabelText().ToStdString();
        out += item->IsEnabled() ? "+ " : "- ";
    }
    return out;
}

wxMenu* PopupOn(myDisplay& display, const RecordNode* record) {
    const int row = display.FindRecordRow(record);
    EXPECT_GE(row, 0);
    return Display::PreparePopup(display, display.ItemOfRow(row));
}

TEST_F(DisplayCommands, PopupTitlesItemsAndEnabling) {
    StartWithBooks();
    SelectAccount("Bank");
    myDisplay& transactions = *Frame().CurrentDisplay();
    wxMenu* menu = PopupOn(transactions, reconciled);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->GetTitle(), "Transaction Options");
    EXPECT_EQ(Items(menu), "Edit+ Delete- Move- Remember+ Filter+ ");
    EXPECT_EQ(menu->FindItem(ID_MOVE)->GetHelp(), "to a Different Account");
    EXPECT_EQ(transactions.ClickedRecord(), reconciled);
    EXPECT_EQ(PopupOn(transactions, first), menu); // built once, enabled anew
    EXPECT_EQ(Items(menu), "Edit+ Delete+ Move+ Remember+ Filter+ ");

    myDisplay& categories = ShowList(ID_LIST_CATEGORIES);
    menu = PopupOn(categories, Data().categories.Find("Food"));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->GetTitle(), "Category Options");
    EXPECT_EQ(Items(menu), "New+ Edit+ Delete- | Merge+ ");
    EXPECT_EQ(menu->FindItem(ID_MERGE)->GetHelp(), "Keep this, add in another");
    EXPECT_EQ(Items(PopupOn(categories, Data().categories.Find("Rent"))),
              "New+ Edit+ Delete+ | Merge+ ");

    menu = PopupOn(ShowList(ID_LIST_PAYEES), Data().payees.Find("A"));
    EXPECT_EQ(menu->GetTitle(), "Payee Options");
    EXPECT_EQ(Items(menu), "New+ Edit+ Delete- | Merge+ ");

    menu = PopupOn(ShowList(ID_LIST_ACCOUNTS), Data().accounts.Find("CIS"));
    EXPECT_EQ(menu->GetTitle(), "Account Options");
    EXPECT_EQ(Items(menu), "New+ Edit+ Delete+ ");
    EXPECT_EQ(menu->FindItem(ID_NEW_ACCOUNT)->GetId(), 19);

    menu = PopupOn(ShowList(ID_LIST_VAT_RATES), Data().vatRates.First());
    EXPECT_EQ(menu->GetTitle(), "Vat Rates");
    EXPECT_EQ(Items(menu), "New+ Edit+ ");
}

TEST_F(DisplayCommands, EmptySpaceOffersOnlyTheListsNew) {
    StartWithBooks();
    struct Case {
        int list;
        int newId;
    } cases[] = {{ID_LIST_ACCOUNTS, ID_NEW_ACCOUNT},
                 {ID_LIST_CATEGORIES, ID_NEW_CATEGORY},
                 {ID_LIST_PAYEES, ID_NEW_PAYEE},
                 {ID_LIST_VAT_RATES, ID_NEW_VAT_RATE}};
    for (const Case& c : cases) {
        myDisplay& display = ShowList(c.list);
        wxMenu* menu = Display::PreparePopup(display, wxDataViewItem());
        ASSERT_NE(menu, nullptr) << c.list;
        EXPECT_EQ(Items(menu), "New+ ");
        EXPECT_NE(menu->FindItem(c.newId), nullptr);
        EXPECT_EQ(display.ClickedRecord(), nullptr);
    }
    EXPECT_EQ(Display::PreparePopup(ShowList(ID_LIST_REGULAR_TX), wxDataViewItem()), nullptr);
    SelectAccount("Bank");
    EXPECT_EQ(Display::PreparePopup(*Frame().CurrentDisplay(), wxDataViewItem()), nullptr);

    // The "New" of the empty part opens the new form of the list.
    myDisplay& payees = ShowList(ID_LIST_PAYEES);
    Display::PreparePopup(payees, wxDataViewItem());
    Command(ID_NEW_PAYEE, &payees);
    ASSERT_NE(Form(), nullptr);
    EXPECT_EQ(Form()->GetTitle(), "NEW Payee");
    Press(wxID_CANCEL);
}

TEST_F(DisplayCommands, PopupCommandsReachTheFrameWithTheirDisplay) {
    StartWithBooks();
    myDisplay& categories = ShowList(ID_LIST_CATEGORIES);
    wxMenu* menu = PopupOn(categories, Data().categories.Find("Rent"));
    ASSERT_NE(menu, nullptr);
    // A menu command as the toolkit sends it: through the menu's handler, then the window.
    wxCommandEvent event(wxEVT_MENU, ID_DELETE);
    event.SetEventObject(menu);
    ASSERT_FALSE(menu->GetEventHandler()->ProcessEvent(event));
    EXPECT_EQ(event.GetClientData(), &categories);
    categories.ProcessWindowEvent(event);
    Idle();
    ASSERT_NE(Form(), nullptr);
    EXPECT_EQ(Form()->GetTitle(), "Delete Category");
    EXPECT_EQ(Form()->ShownRecord(), Data().categories.Find("Rent"));
    Press(wxID_CANCEL);
}

TEST_F(DisplayCommands, CommandsWithoutARecordOpenNothing) {
    StartWithBooks();
    myDisplay& vatRates = ShowList(ID_LIST_VAT_RATES);
    // VAT rates have no delete form and payees are never moved: no form is shown, and the
    // slot is free again after idle.
    CommandOn(ID_DELETE, vatRates, Data().vatRates.First());
    EXPECT_EQ(Frame().CurrentForm(), nullptr);
    CommandOn(ID_MOVE, ShowList(ID_LIST_PAYEES), Data().payees.Find("A"));
    EXPECT_EQ(Frame().CurrentForm(), nullptr);
    Display::PreparePopup(vatRates, wxDataViewItem());
    Command(ID_EDIT_VAT_RATE, &vatRates);
    EXPECT_EQ(Frame().CurrentForm(), nullptr);
    EXPECT_TRUE(Boxes().empty());
}

} // namespace
