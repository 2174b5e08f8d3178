#include "gui/forms/forms_fixture.h"

#include <wx/filepicker.h>

#include <filesystem>

namespace {

using FormDialog = FormsFixture;

TEST_F(FormDialog, OneFormAtATimeAndANewOneRightAfterIdle) {
    StartWithBooks();
    myDisplay& accounts = ShowList(ID_LIST_ACCOUNTS);
    Command(ID_NEW_ACCOUNT, &accounts);
    myModelessDialog* form = Form();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->IsShown());
    EXPECT_EQ(form->GetId(), 1002);
    EXPECT_EQ(form->GetName(), "dialog");
    EXPECT_EQ(form->GetTitle(), "NEW Account");
    EXPECT_EQ(form->FormKind(), 19);
    EXPECT_EQ(static_cast<wxButton*>(form->FindWindow(wxID_OK))->GetLabel(), "Commit");

    // A second command, from a menu or a row, is refused and leaves the open form alone.
    Answer({wxID_OK, wxID_OK});
    Command(ID_NEW_ACCOUNT, &accounts);
    CommandOn(ID_EDIT_ACCOUNT, accounts, Data().accounts.Find("Bank"));
    EXPECT_EQ(Boxes(), std::vector<std::string>(
                           2, "Unable to Handle Request|Please close other dialogues first."));
    EXPECT_EQ(Form(), form);
    EXPECT_TRUE(form->IsShown());

    // Cancel changes nothing; after the idle pass the next form opens.
    Type(1, "Van");
    Press(wxID_CANCEL);
    EXPECT_EQ(Frame().CurrentForm(), nullptr);
    EXPECT_EQ(Data().accounts.Find("Van"), nullptr);
    CommandOn(ID_EDIT_ACCOUNT, accounts, Data().accounts.Find("Bank"));
    ASSERT_NE(Form(), nullptr);
    EXPECT_EQ(Form()->GetTitle(), "Modify Account");

    // The close box works as Cancel.
    wxCloseEvent close(wxEVT_CLOSE_WINDOW, Form()->GetId());
    close.SetEventObject(Form());
    Form()->ProcessWindowEvent(close);
    Idle();
    EXPECT_EQ(Frame().CurrentForm(), nullptr);
    EXPECT_EQ(Boxes().size(), 2u);
}

TEST_F(FormDialog, NeverNarrowerThanOneAndAHalfTimesItsHeight) {
    StartWithBooks();
    // A tall form of plain OK and Cancel is widened.
    auto* tall = new myModelessDialog(&Frame());
    Frame().SetCurrentForm(tall);
    tall->MainSizer()->Add(60, 400);
    tall->AddButtonRow(false);
    tall->ShowForm(1);
    Idle();
    EXPECT_EQ(static_cast<wxButton*>(tall->FindWindow(wxID_OK))->GetLabelText(), "OK");
    EXPECT_GE(tall->GetSize().x, tall->GetSize().y * 3 / 2);
    EXPECT_GE(tall->GetSize().y, 400);
    Press(wxID_OK); // a kind without an action only closes
    EXPECT_EQ(Frame().CurrentForm(), nullptr);

    struct Case {
        int list;
        int command;
    } cases[] = {{ID_LIST_ACCOUNTS, ID_NEW_ACCOUNT},
                 {ID_LIST_CATEGORIES, ID_NEW_CATEGORY},
                 {ID_LIST_PAYEES, ID_NEW_PAYEE},
                 {ID_LIST_VAT_RATES, ID_NEW_VAT_RATE}};
    for (const Case& c : cases) {
        Command(c.command, &ShowList(c.list));
        ASSERT_NE(Form(), nullptr) << c.command;
        const wxSize size = Form()->GetSize();
        EXPECT_GE(size.x, size.y * 3 / 2) << c.command;
        Press(wxID_CANCEL);
    }
}

// Whether the validator lets the character be typed at the end of the text.
bool Accepts(wxTextCtrl* text, const wxString& before, wxChar c) {
    text->ChangeValue(before);
    text->SetInsertionPointEnd();
    wxKeyEvent key(wxEVT_CHAR);
    key.m_keyCode = c;
    key.m_uniChar = c;
    key.SetEventObject(text);
    text->GetEventHandler()->ProcessEvent(key);
    return key.GetSkipped();
}

TEST_F(FormDialog, AmountsRefuseAMinusSignAndAThirdDecimal) {
    ASSERT_TRUE(Start());
    auto* form = new myModelessDialog(&Frame());
    Frame().SetCurrentForm(form);
    auto* amount = new wxTextCtrl(form, wxID_ANY);
    amount->SetValidator(form->AmountValidator());
    form->MainSizer()->Add(amount);
    form->ShowForm(1);

    EXPECT_TRUE(Accepts(amount, "", '1'));
    EXPECT_FALSE(Accepts(amount, "", '-'));
    EXPECT_TRUE(Accepts(amount, "12", '.'));
    EXPECT_TRUE(Accepts(amount, "12.3", '4'));
    EXPECT_FALSE(Accepts(amount, "12.34", '5'));
    EXPECT_FALSE(Accepts(amount, "12", 'x'));

    // Leaving the field shows the amount with two decimals, and zero as an empty field.
    auto leave = [amount](const char* typed) {
        amount->ChangeValue(typed);
        wxFocusEvent lost(wxEVT_KILL_FOCUS, amount->GetId());
        lost.SetEventObject(amount);
        amount->GetEventHandler()->ProcessEvent(lost);
        return amount->GetValue().ToStdString();
    };
    EXPECT_EQ(leave("5"), "5.00");
    EXPECT_EQ(leave("0"), "");
    Press(wxID_CANCEL);
}

// A file form as its builder leaves it: the picker in slot 0.
void ShowFileForm(myFrame& frame, int32_t kind, const std::string& path) {
    auto* form = new myModelessDialog(&frame);
    frame.SetCurrentForm(form);
    auto* picker =
        new wxFilePickerCtrl(form, wxID_ANY, wxString::FromUTF8(path), "", "*.*", wxDefaultPosition,
                             wxDefaultSize, wxFLP_SAVE | wxFLP_USE_TEXTCTRL);
    form->AddControl(picker);
    form->MainSizer()->Add(picker);
    form->AddButtonRow(false);
    form->ShowForm(kind);
}

TEST_F(FormDialog, FileFormsShowTheirResultAndCloseEvenWhenTheyFail) {
    StartWithBooks();
    struct Case {
        int32_t kind;
        std::string file;
        bool fails;
    };
    const std::string missing = Folder() + "/no such file.qif";
    for (const Case& c :
         {Case{3, Folder() + "/books.qif", false}, Case{5, Folder() + "/books.fix", false},
          Case{3, Folder(), true}, Case{5, Folder(), true}, Case{2, missing, true}}) {
        ShowFileForm(Frame(), c.kind, c.file); // pressed before it was ever mapped
        if (c.fails) Answer({wxID_OK});
        Press(wxID_OK);
        EXPECT_EQ(Frame().CurrentForm(), nullptr) << c.kind;
        EXPECT_EQ(StatusText(), c.fails ? "Request Failed" : "Done") << c.kind << c.file;
        if (!c.fails) {
            EXPECT_TRUE(std::filesystem::exists(c.file)) << c.file;
        }
    }
    // A failed import still leaves Save enabled: part of the file may have been read.
    EXPECT_TRUE(Frame().SaveEnabled());
    EXPECT_EQ(Boxes().size(), 3u);
}

} // namespace
