// Banking -> Import Bank Statement driven by real input: a bank's CSV file read into an
// account, a payee chosen by type-ahead, a line left out, Apply and Undo, the same file again,
// the reconciliation it offers, a file no layout knows, and a file that is no statement.
#include "gui/forms/forms_fixture.h"

#include "gui/forms/BankingForms.h"
#include "gui/forms/FormGrid.h"
#include "gui/forms/StatementImportForm.h"
#include "gui/forms/StatementLayoutDialog.h"
#include "gui/forms/StatementLinesList.h"
#include "gui/forms/myDatePicker.h"
#include "gui/views/myDisplay.h"
#include "gui/views/myReconPanel.h"

#include "core/ledger/statement_preview.h"
#include "core/model/import_rule.h"
#include "support/temp_folder.h"

#include <wx/filepicker.h>
#include <wx/grid.h>
#include <wx/stattext.h>

#include <algorithm>

namespace {

constexpr int kBankingMenu = 3;
constexpr int kEditMenu = 4;

std::string Fixture(const char* name) {
    return std::string(PL_TEST_DATA_DIR) + "/statements/" + name;
}

class StatementWindow : public FormsFixture {
protected:
    void SetUp() override {
        FormsFixture::SetUp();
        // After the Lloyds statement's last day, so that its end is a statement date.
        kem_set_today_for_tests(kem_make_day(2026, 10, 5));
    }
    void TearDown() override {
        FormsFixture::TearDown();
        kem_clear_clock_for_tests();
    }

    // Banking -> Import Bank Statement with the account shown; the form.
    StatementImportForm* Open(const char* account = "Bank") {
        SelectAccount(account);
        EXPECT_TRUE(ui::ChooseFromMenuBar(Frame(), kBankingMenu, ID_IMPORT_STATEMENT).chosen);
        Idle();
        return Form() ? Form()->FormAs<StatementImportForm>() : nullptr;
    }
    // The path typed into the file field, then Read File.
    void Read(StatementImportForm& form, const std::string& path) {
        ui::TypeInto(*form.picker->GetTextCtrl(), path);
        Idle();
        ASSERT_TRUE(ui::ClickOn(*form.read));
        Idle();
    }
    StatementImportForm* OpenAndRead(const std::string& path) {
        StatementImportForm* form = Open();
        if (!form) return nullptr;
        Read(*form, path);
        return form;
    }

    // The texts of the list's rows as drawn.
    std::vector<std::vector<std::string>> Lines(StatementImportForm& form) {
        std::vector<std::vector<std::string>> rows;
        for (long row = 0; row < form.lines->GetItemCount(); ++row) {
            std::vector<std::string> cells;
            for (int c = 0; c < Ledger::kPreviewColumns; ++c)
                cells.push_back(form.lines->GetItemText(row, c).utf8_string());
            rows.push_back(cells);
        }
        return rows;
    }
    std::string Cell(StatementImportForm& form, long row, int column) {
        return form.lines->GetItemText(row, column).utf8_string();
    }
    std::string Counts(StatementImportForm& form) { return form.counts->GetLabel().utf8_string(); }

    void ClickLine(StatementImportForm& form, long row) {
        wxRect rect;
        ASSERT_TRUE(form.lines->GetItemRect(row, rect));
        ui::ClickAt(*form.lines, wxPoint(rect.x + 40, rect.y + rect.height / 2));
        Idle();
        ASSERT_EQ(form.lines->SelectedRow(), row);
    }
    // A click on the selected line's cell, then the keys typed as into the entry row.
    void TypeChoice(StatementImportForm& form, int column, const std::string& keys) {
        wxGrid& grid = *form.choices;
        const wxRect rect = grid.CellToRect(0, column);
        ui::ClickAt(*grid.GetGridWindow(),
                    wxPoint(rect.x + rect.width / 2, rect.y + rect.height / 2));
        Idle();
        if (grid.IsCellEditControlEnabled()) ui::PressKey(WXK_ESCAPE);
        ui::TypeKeys(keys);
        ui::PressKey(WXK_TAB);
        Idle();
        ASSERT_EQ(Form(), &form.Dialog());
    }

    // OK ("Apply"), with the answer to the offer to reconcile (none for a statement without a
    // closing balance).
    void Apply(int reconcileAnswer = wxID_NO) {
        if (reconcileAnswer != wxID_NONE) Answer({reconcileAnswer});
        Press(wxID_OK);
        Idle();
    }

    // The Bank account's transactions: their comments, or a field of each.
    std::vector<RecordNode*> BankTransactions() {
        std::vector<RecordNode*> out;
        const RecordNode* bank = Data().accounts.Find("Bank");
        for (RecordNode* n = Data().transactions.First(); n; n = RecordList::Next(n))
            if (n->image.type() == REC_TRANSACTION && n->image.transaction.account == bank)
                out.push_back(n);
        return out;
    }
    RecordNode* WithComment(const char* comment) {
        for (RecordNode* n : BankTransactions())
            if (FieldText(n->image.transaction.Comment) == comment) return n;
        return nullptr;
    }
};

const char* const kCurtis = "CURTIS AND CO";

TEST_F(StatementWindow, ALloydsFileIsPreviewedChosenForAndAppliedAsOneUndoStep) {
    StartWithBooks();
    ASSERT_TRUE(MenuEnabled(ID_IMPORT_STATEMENT));
    StatementImportForm* form = OpenAndRead(Fixture("lloyds.csv"));
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->Dialog().GetTitle(), "Import Bank Statement");
    EXPECT_EQ(form->account->GetStringSelection(), "Bank"); // the account shown
    EXPECT_EQ(Counts(*form), "5 new, 0 duplicates, 0 already entered, 0 refused, 0 left out");
    const auto rows = Lines(*form);
    ASSERT_EQ(rows.size(), 5u);
    // The account takes VAT: its default rate.
    EXPECT_EQ(rows[0], (std::vector<std::string>{"new", "01/09/2026", "HMRC NDDS", "-1250.00",
                                                 "Undefined", "Undefined", "20%", "208.33"}));
    EXPECT_EQ(rows[1][Ledger::PREVIEW_DESCRIPTION], kCurtis);
    EXPECT_EQ(rows[4][Ledger::PREVIEW_AMOUNT], "97.31");

    // The payee A by type-ahead brings its category Food.
    ClickLine(*form, 1);
    TypeChoice(*form, 0, "a");
    EXPECT_EQ(Cell(*form, 1, Ledger::PREVIEW_PAYEE), "A");
    EXPECT_EQ(Cell(*form, 1, Ledger::PREVIEW_CATEGORY), "Food");
    EXPECT_EQ(form->choices->GetCellValue(0, 1), "Food");
    // The choice kept as a rule, learnt at Apply.
    ASSERT_TRUE(ui::ClickOn(*form->keepRule));
    Idle();
    EXPECT_EQ(Cell(*form, 1, Ledger::PREVIEW_STATE), "new (rule kept)");
    EXPECT_FALSE(form->keepRule->IsEnabled());
    // One coffee left out, then the other one left out and taken back in.
    ClickLine(*form, 2);
    ASSERT_TRUE(ui::ClickOn(*form->leaveOut));
    Idle();
    ClickLine(*form, 3);
    ASSERT_TRUE(ui::ClickOn(*form->leaveOut));
    Idle();
    EXPECT_EQ(form->leaveOut->GetLabel(), "Take Back In");
    ASSERT_TRUE(ui::ClickOn(*form->leaveOut));
    Idle();
    EXPECT_EQ(Cell(*form, 2, Ledger::PREVIEW_STATE), "left out");
    EXPECT_EQ(Cell(*form, 3, Ledger::PREVIEW_STATE), "new");
    EXPECT_EQ(Cell(*form, 1, Ledger::PREVIEW_PAYEE), "A"); // the choice outlives the proposal
    EXPECT_EQ(Counts(*form), "4 new, 0 duplicates, 0 already entered, 0 refused, 1 left out");

    const std::size_t before = BankTransactions().size();
    Apply();
    EXPECT_EQ(Form(), nullptr);
    EXPECT_EQ(Boxes().size(), 1u); // the offer to reconcile, declined
    EXPECT_EQ(StatusText().rfind("Imported 4 new lines into Bank", 0), 0u) << StatusText();
    EXPECT_EQ(BankTransactions().size(), before + 4);
    RecordNode* curtis = WithComment(kCurtis);
    ASSERT_NE(curtis, nullptr);
    EXPECT_EQ(curtis->image.transaction.payee, Data().payees.Find("A"));
    EXPECT_EQ(curtis->image.transaction.category, Data().categories.Find("Food"));
    EXPECT_EQ(Frame().CurrentAccount(), Data().accounts.Find("Bank"));
    EXPECT_EQ(Frame().CurrentViewKind(), ViewKind::Transactions);
    const auto learnt =
        std::find_if(Data().importRules.begin(), Data().importRules.end(),
                     [](const ImportRule& r) { return r.learnt && r.payee == "A"; });
    ASSERT_NE(learnt, Data().importRules.end());
    EXPECT_EQ(learnt->category, "Food");

    // Edit -> Undo takes the whole import back, the rule learnt with it.
    ASSERT_TRUE(ui::ChooseFromMenuBar(Frame(), kEditMenu, ID_UNDO).chosen);
    Idle();
    EXPECT_EQ(BankTransactions().size(), before);
    EXPECT_EQ(WithComment(kCurtis), nullptr);
    EXPECT_TRUE(std::none_of(Data().importRules.begin(), Data().importRules.end(),
                             [](const ImportRule& r) { return r.payee == "A"; }));
}

TEST_F(StatementWindow, TheSameFileAgainAddsNothing) {
    StartWithBooks();
    ASSERT_NE(OpenAndRead(Fixture("lloyds.csv")), nullptr);
    Apply();
    const std::size_t after = BankTransactions().size();
    StatementImportForm* form = OpenAndRead(Fixture("lloyds.csv"));
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(Counts(*form), "0 new, 5 duplicates, 0 already entered, 0 refused, 0 left out");
    EXPECT_EQ(Cell(*form, 0, Ledger::PREVIEW_STATE), "duplicate");
    EXPECT_FALSE(form->leaveOut->IsEnabled());
    // Into another account the lines are new again.
    ASSERT_TRUE(ui::ChooseEntry(*form->account, "CIS"));
    Idle();
    EXPECT_EQ(Counts(*form), "5 new, 0 duplicates, 0 already entered, 0 refused, 0 left out");
    ASSERT_TRUE(ui::ChooseEntry(*form->account, "Bank"));
    Idle();
    EXPECT_EQ(Counts(*form), "0 new, 5 duplicates, 0 already entered, 0 refused, 0 left out");
    Apply(wxID_NONE); // nothing applied: no offer to reconcile
    EXPECT_EQ(BankTransactions().size(), after);
}

// The account whose comment holds the statement's sort code and number is proposed, whichever
// account is shown.
TEST_F(StatementWindow, TheAccountIsProposedFromTheStatementsNumber) {
    StartWithBooks();
    SetField(Data().accounts.Find("CIS")->image.account.Comment, "Lloyds 30-91-74 02344812");
    StatementImportForm* form = OpenAndRead(Fixture("lloyds.csv"));
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->account->GetStringSelection(), "CIS");
    EXPECT_EQ(form->statement->GetStringSelection(), "1: 30-91-74 02344812");
    Press(wxID_CANCEL);
}

TEST_F(StatementWindow, AFileOfSeveralStatementsOffersEach) {
    StartWithBooks();
    StatementImportForm* form = OpenAndRead(Fixture("lloyds_business_three_accounts.ofx"));
    ASSERT_NE(form, nullptr);
    ASSERT_EQ(form->statement->GetCount(), 3u);
    EXPECT_TRUE(form->statement->IsEnabled());
    EXPECT_EQ(form->lines->GetItemCount(), 1);
    const std::string second = form->statement->GetString(1).utf8_string();
    EXPECT_EQ(second.rfind("2: ", 0), 0u) << second;
    EXPECT_NE(second.find("33334444"), std::string::npos) << second;
    ASSERT_TRUE(ui::ChooseEntry(*form->statement, second));
    Idle();
    ASSERT_EQ(form->lines->GetItemCount(), 2);
    EXPECT_EQ(Cell(*form, 0, Ledger::PREVIEW_DESCRIPTION), "TRANSFER FROM CURRENT");
    EXPECT_EQ(Counts(*form), "2 new, 0 duplicates, 0 already entered, 0 refused, 0 left out");
    Apply(wxID_NO);
    EXPECT_NE(WithComment("INTEREST (GROSS)"), nullptr);
}

// A statement with its closing balance: the set-up form filled with its end and balance, and
// the reconciliation with the imported lines ticked.
TEST_F(StatementWindow, ApplyOffersTheReconciliationFilledAndTicked) {
    StartWithBooks();
    ASSERT_NE(OpenAndRead(Fixture("lloyds.csv")), nullptr);
    Apply(wxID_YES);
    Idle();
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_NE(Boxes()[0].find("Imported 5 new lines into Bank"), std::string::npos) << Boxes()[0];
    ASSERT_NE(Form(), nullptr);
    ReconcileForm* setUp = Form()->FormAs<ReconcileForm>();
    ASSERT_NE(setUp, nullptr);
    EXPECT_EQ(setUp->ending->GetValue(), "1396.04");
    EXPECT_EQ(PickedDay(setUp->statementDate), kem_make_day(2026, 9, 30));
    Press(wxID_OK);
    ASSERT_EQ(Frame().CurrentViewKind(), ViewKind::Reconciliation);
    myReconPanel& panel = *Frame().ReconPanel();
    std::vector<std::string> ticked;
    for (myDisplay* display : {panel.Payments(), panel.Deposits()})
        for (RecordNode* n : display->TickedRecords())
            ticked.push_back(std::string(FieldText(n->image.transaction.Comment)));
    std::sort(ticked.begin(), ticked.end());
    ASSERT_EQ(ticked.size(), 5u);
    EXPECT_EQ(ticked[1], "COSTA COFFEE 4411 CD 6747");
    EXPECT_EQ(ticked[2], kCurtis);
    // The first payment of the books, not on the statement, stays unticked.
    EXPECT_FALSE(panel.Payments()->IsTicked(panel.Payments()->FindRecordRow(first)));
}

TEST_F(StatementWindow, AFileNoLayoutKnowsIsDefinedKeptAndRead) {
    StartWithBooks();
    TempFolder folder;
    const std::string path = folder / "mybank.csv";
    WriteWholeFile(path, "When;What;How much\n03/09/2026;SHOP ONE;-4,50\n"
                         "04/09/2026;CLIENT PAYS;120,00\n");
    StatementImportForm* form = OpenAndRead(path);
    ASSERT_NE(form, nullptr);
    StatementLayoutDialog* layout = form->LayoutForm();
    ASSERT_NE(layout, nullptr);
    ASSERT_TRUE(layout->IsShown());
    EXPECT_EQ(layout->GetTitle(), "Bank Statement Layout");
    EXPECT_EQ(layout->rows->GetItemCount(), 3);
    EXPECT_EQ(layout->rows->GetItemText(1, 2), "SHOP ONE");
    EXPECT_EQ(layout->separator->GetStringSelection(), "Semicolon");
    // OK without a date column says why and keeps the form.
    ui::TypeInto(*layout->name, "My Bank");
    ASSERT_TRUE(ui::PressButton(*layout, wxID_OK));
    Idle();
    EXPECT_EQ(StatusText(), "Choose the date column.");
    ASSERT_EQ(form->LayoutForm(), layout);
    ASSERT_TRUE(ui::ChooseEntry(*layout->dateColumn, "1: When"));
    ASSERT_TRUE(ui::ChooseEntry(*layout->amountColumn, "3: How much"));
    ui::TypeInto(*layout->descriptionColumns, "2");
    EXPECT_TRUE(layout->decimalComma->GetValue()); // "-4,50"
    EXPECT_TRUE(layout->header->GetValue());       // a first line of names
    ASSERT_TRUE(ui::PressButton(*layout, wxID_OK));
    Idle();
    EXPECT_EQ(form->LayoutForm(), nullptr);
    ASSERT_EQ(Data().bankLayouts.size(), 1u);
    EXPECT_EQ(Data().bankLayouts[0].name, "My Bank");
    EXPECT_EQ(Data().bankLayouts[0].descriptionColumns, std::vector<int>{2});
    EXPECT_EQ(form->layout->GetStringSelection(), "My Bank");
    EXPECT_EQ(Counts(*form), "2 new, 0 duplicates, 0 already entered, 0 refused, 0 left out");
    EXPECT_EQ(Cell(*form, 0, Ledger::PREVIEW_AMOUNT), "-4.50");
    EXPECT_EQ(Cell(*form, 1, Ledger::PREVIEW_DESCRIPTION), "CLIENT PAYS");
    Apply(wxID_NONE);
    EXPECT_NE(WithComment("CLIENT PAYS"), nullptr);
    // The next file of the bank is offered the layout kept.
    form = Open();
    ASSERT_NE(form, nullptr);
    EXPECT_NE(form->layout->FindString("My Bank"), wxNOT_FOUND);
    Press(wxID_CANCEL);
}

// Cancel on the layout form leaves the import open; the import closed takes the layout form
// with it.
TEST_F(StatementWindow, TheLayoutFormGoesWithTheImport) {
    StartWithBooks();
    TempFolder folder;
    const std::string path = folder / "other.csv";
    WriteWholeFile(path, "When,What,How much\n03/09/2026,SHOP,-4.50\n");
    StatementImportForm* form = OpenAndRead(path);
    ASSERT_NE(form, nullptr);
    ASSERT_NE(form->LayoutForm(), nullptr);
    ASSERT_TRUE(ui::PressButton(*form->LayoutForm(), wxID_CANCEL));
    Idle();
    EXPECT_EQ(form->LayoutForm(), nullptr);
    EXPECT_TRUE(Data().bankLayouts.empty());
    ASSERT_EQ(Form(), &form->Dialog());
    ASSERT_TRUE(ui::ClickOn(*form->read)); // the layout form again
    Idle();
    ASSERT_NE(form->LayoutForm(), nullptr);
    const wxWindowID layoutId = form->LayoutForm()->GetId();
    Form()->Close(); // the close box
    Idle();
    Idle();
    EXPECT_EQ(Form(), nullptr);
    EXPECT_EQ(wxWindow::FindWindowById(layoutId), nullptr);
    EXPECT_TRUE(Data().bankLayouts.empty());
}

// A line the reader cannot take is shown refused with its line number, and counted.
TEST_F(StatementWindow, ALineTheReaderRefusesIsShownWithItsLineNumber) {
    StartWithBooks();
    TempFolder folder;
    const std::string path = folder / "lloyds_bad_line.csv";
    WriteWholeFile(path, "Transaction Date,Transaction Type,Sort Code,Account Number,Transaction "
                         "Description,Debit Amount,Credit Amount,Balance\n"
                         "29/09/2026,DEB,'30-91-74,02344812,COSTA COFFEE,2.50,,1298.73\n"
                         "31/02/2026,DEB,'30-91-74,02344812,NO SUCH DAY,1.00,,1297.73\n");
    StatementImportForm* form = OpenAndRead(path);
    ASSERT_NE(form, nullptr);
    ASSERT_EQ(form->lines->GetItemCount(), 2);
    const std::string refused = Cell(*form, 1, Ledger::PREVIEW_STATE);
    EXPECT_EQ(refused.rfind("refused: line 3: ", 0), 0u) << refused;
    EXPECT_EQ(Counts(*form), "1 new, 0 duplicates, 0 already entered, 1 refused, 0 left out");
    Press(wxID_CANCEL);
}

TEST_F(StatementWindow, AFileThatIsNoStatementGetsItsSentence) {
    StartWithBooks();
    TempFolder folder;
    const std::string empty = folder / "empty.csv";
    WriteWholeFile(empty, "");
    StatementImportForm* form = OpenAndRead(empty);
    ASSERT_NE(form, nullptr);
    EXPECT_NE(StatusText().find("empty"), std::string::npos) << StatusText();
    EXPECT_EQ(form->LayoutForm(), nullptr);
    EXPECT_EQ(form->lines->GetItemCount(), 0);
    // Apply with nothing read reads again, and stays.
    Press(wxID_OK);
    EXPECT_NE(Form(), nullptr);
    Read(*form, Fixture("missing.csv"));
    EXPECT_NE(StatusText().find("missing.csv"), std::string::npos) << StatusText();
    Press(wxID_CANCEL);
    EXPECT_EQ(Form(), nullptr);
}

} // namespace

// A choice being typed for one line, ended by a click on another line, is that first line's.
TEST_F(StatementWindow, AChoiceEndedByAClickOnAnotherLineStaysWithItsLine) {
    StartWithBooks();
    StatementImportForm* form = OpenAndRead(Fixture("lloyds.csv"));
    ASSERT_NE(form, nullptr);
    ClickLine(*form, 1);
    wxGrid& grid = *form->choices;
    const wxRect rect = grid.CellToRect(0, 0);
    ui::ClickAt(*grid.GetGridWindow(), wxPoint(rect.x + rect.width / 2, rect.y + rect.height / 2));
    Idle();
    if (grid.IsCellEditControlEnabled()) ui::PressKey(WXK_ESCAPE);
    ui::TypeKeys("a");
    Idle();
    ClickLine(*form, 3);
    Idle();
    EXPECT_EQ(Cell(*form, 1, Ledger::PREVIEW_PAYEE), "A");
    EXPECT_EQ(Cell(*form, 3, Ledger::PREVIEW_PAYEE), "Undefined");
    EXPECT_EQ(grid.GetCellValue(0, 0), "Undefined"); // the line now selected
}
