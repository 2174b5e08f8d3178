#include "gui/forms/forms_fixture.h"

#include "gui/forms/OtherForms.h"

#include <wx/filepicker.h>
#include <wx/validate.h>

#include <filesystem>

namespace {

using FormDialog = FormsFixture;

TEST_F(FormDialog, OneFormAtATimeAndANewOneRightAfterIdle) {
    StartWithBooks();
    myDisplay& accounts = ShowList(ID_LIST_ACCOUNTS);
    ASSERT_TRUE(PopupNew(accounts, ID_NEW_ACCOUNT));
    myModelessDialog* form = Form();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->IsShown());
    EXPECT_EQ(form->GetId(), 1002);
    EXPECT_EQ(form->GetName(), "dialog");
    EXPECT_EQ(form->GetTitle(), "NEW Account");
    EXPECT_EQ(form->FormKind(), 19);
    EXPECT_EQ(static_cast<wxButton*>(form->FindWindow(wxID_OK))->GetLabel(), "Commit");

    // A second command, from a list's empty space or a row, is refused and leaves the open form
    // alone.
    Answer({wxID_OK, wxID_OK});
    EXPECT_TRUE(ui::ChooseFromEmptySpace(accounts, ID_NEW_ACCOUNT).chosen);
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

    // The close box works as Cancel (it asks the dialog to close, as Close does: without a
    // window manager on the virtual display there is no box to click).
    Form()->Close();
    Idle();
    EXPECT_EQ(Frame().CurrentForm(), nullptr);
    EXPECT_EQ(Boxes().size(), 2u);
}

// A form that counts its commits.
class CountingForm : public myForm {
public:
    explicit CountingForm(myModelessDialog& dialog) : myForm(dialog) {}
    bool Commit() override {
        ++commits;
        return true;
    }
    int commits = 0;
};

// Fails while its text is "no", as a validator that shows no box of its own.
class RefusingValidator : public wxValidator {
public:
    wxObject* Clone() const override { return new RefusingValidator(*this); }
    bool Validate(wxWindow*) override {
        return static_cast<wxTextCtrl*>(GetWindow())->GetValue() != "no";
    }
    bool TransferToWindow() override { return true; }
    bool TransferFromWindow() override { return true; }
};

TEST_F(FormDialog, OkRunsTheValidatorsBeforeCommit) {
    ASSERT_TRUE(Start());
    auto* dialog = new myModelessDialog(&Frame());
    Frame().SetCurrentForm(dialog);
    CountingForm& form = dialog->Emplace<CountingForm>();
    auto* text = new wxTextCtrl(dialog, wxID_ANY, "no");
    text->SetValidator(RefusingValidator());
    dialog->MainSizer()->Add(text);
    dialog->AddButtonRow(false);
    dialog->ShowForm(1);
    ui::Pump(100);
    Press(wxID_OK);
    EXPECT_EQ(form.commits, 0);
    ASSERT_EQ(Form(), dialog); // still open
    ui::TypeInto(*text, "yes");
    Press(wxID_OK);
    EXPECT_EQ(form.commits, 1);
    EXPECT_EQ(Frame().CurrentForm(), nullptr);
}

TEST_F(FormDialog, NeverNarrowerThanOneAndAHalfTimesItsHeight) {
    StartWithBooks();
    // A tall form of plain OK and Cancel is widened.
    auto* tall = new myModelessDialog(&Frame());
    Frame().SetCurrentForm(tall);
    tall->MainSizer()->Add(60, 400);
    tall->AddButtonRow(false);
    tall->ShowForm(1);
    ui::Pump(100);
    EXPECT_EQ(static_cast<wxButton*>(tall->FindWindow(wxID_OK))->GetLabelText(), "OK");
    EXPECT_GE(tall->GetSize().x, tall->GetSize().y * 3 / 2);
    EXPECT_GE(tall->GetSize().y, 400);
    Press(wxID_OK); // a form without a Commit only closes
    EXPECT_EQ(Frame().CurrentForm(), nullptr);

    struct Case {
        int list;
        int command;
    } cases[] = {{ID_LIST_ACCOUNTS, ID_NEW_ACCOUNT},
                 {ID_LIST_CATEGORIES, ID_NEW_CATEGORY},
                 {ID_LIST_PAYEES, ID_NEW_PAYEE},
                 {ID_LIST_VAT_RATES, ID_NEW_VAT_RATE}};
    for (const Case& c : cases) {
        ASSERT_TRUE(PopupNew(ShowList(c.list), c.command));
        ASSERT_NE(Form(), nullptr) << c.command;
        const wxSize size = Form()->GetSize();
        EXPECT_GE(size.x, size.y * 3 / 2) << c.command;
        Press(wxID_CANCEL);
    }
}

TEST_F(FormDialog, AmountsRefuseAMinusSignAndAThirdDecimal) {
    ASSERT_TRUE(Start());
    auto* form = new myModelessDialog(&Frame());
    Frame().SetCurrentForm(form);
    auto* amount = new wxTextCtrl(form, wxID_ANY);
    amount->SetValidator(form->AmountValidator());
    auto* other = new wxTextCtrl(form, wxID_ANY);
    form->MainSizer()->Add(amount);
    form->MainSizer()->Add(other);
    form->AddButtonRow(false);
    form->ShowForm(1);
    ui::Pump(100);

    // The keys the validator refuses never reach the field.
    ui::TypeInto(*amount, "-12.345x");
    EXPECT_EQ(amount->GetValue(), "12.34");

    // Leaving the field shows the amount with two decimals, and zero as an empty field.
    auto leave = [&](const char* typed) {
        ui::TypeInto(*amount, typed);
        ui::ClickOn(*other);
        return amount->GetValue().ToStdString();
    };
    EXPECT_EQ(leave("5"), "5.00");
    EXPECT_EQ(leave("0"), "");
    Press(wxID_CANCEL);
}

// A file form as a builder will make it: a picker, and the file forms' Commit for its kind.
class PickerForm : public myForm {
public:
    PickerForm(myModelessDialog& dialog, int32_t kind, const std::string& path)
        : myForm(dialog), kind_(kind) {
        picker = new wxFilePickerCtrl(&dialog, wxID_ANY, wxString::FromUTF8(path), "", "*.*",
                                      wxDefaultPosition, wxDefaultSize,
                                      wxFLP_SAVE | wxFLP_USE_TEXTCTRL);
        dialog.MainSizer()->Add(picker);
    }
    bool Commit() override {
        CommitFileForm(Frame(), kind_, picker->GetPath().utf8_string());
        return true;
    }
    wxFilePickerCtrl* picker;

private:
    int32_t kind_;
};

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
        auto* form = new myModelessDialog(&Frame());
        Frame().SetCurrentForm(form);
        form->Emplace<PickerForm>(c.kind, c.file);
        form->AddButtonRow(false);
        form->ShowForm(c.kind);
        ui::Pump(100);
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
