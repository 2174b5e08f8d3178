#include "gui/gui_fixture.h"

#include "support/file_size_limit.h"
#include "support/record_images.h"
#include "support/temp_folder.h"

#include "core/runtime/platform/os_file.h"

#include "gui/forms/myModelessDialog.h"

#include <csignal>
#include <cstring>
#include <fstream>
#include <sys/resource.h>

namespace {

std::vector<RecordNode*> Live(const RecordList& list) {
    std::vector<RecordNode*> out;
    for (RecordNode* n = list.First(); n; n = RecordList::Next(n))
        if (n->image.type() != REC_DELETED) out.push_back(n);
    return out;
}

} // namespace

TEST_F(GuiFixture, FirstStartOnAnEmptyFolder) {
    ASSERT_TRUE(Start());
    for (const char* sub : {"Reports", "Backup", "Database"})
        EXPECT_TRUE(std::filesystem::is_directory(Folder() + "/" + sub)) << sub;
    EXPECT_TRUE(std::filesystem::exists(Folder() + "/Database/WODA.zubdb"));
    EXPECT_EQ(AccountListTexts(), (std::vector<std::string>{"Bank", "CIS", "Expenses", "Salary"}));
    EXPECT_EQ(StatusText(), "Welcome to the Plain Ledger BookkeeperManager Utility...");
    EXPECT_EQ(Frame().GetTitle(), "Plain Ledger Bookkeeper");
    EXPECT_EQ(Frame().GetId(), ID_MAIN_FRAME);
    EXPECT_EQ(Frame().CurrentViewKind(), ViewKind::AccountListOnly);
    RecordNode* bank = TheBooks().data.accounts.Find("Bank");
    ASSERT_NE(bank, nullptr);
    EXPECT_EQ(FieldText(bank->image.account.ColHdgs[0]), "Payment");
    EXPECT_EQ(FieldText(bank->image.account.ColHdgs[1]), "Deposit");
    // Built-in rates come when the entry grid or a form first needs one, not at start.
    EXPECT_TRUE(TheBooks().data.vatRates.IsEmpty());
    // What start-up made is in the file already: unchanged books have nothing to save.
    EXPECT_FALSE(MenuEnabled(ID_SAVE_DATABASE));
}

TEST_F(GuiFixture, AnArgumentRefusesToStartAndMakesNoFolder) {
    EXPECT_FALSE(Start(true));
    EXPECT_TRUE(FrameGone());
    EXPECT_TRUE(std::filesystem::is_empty(Folder()));
}

// Another running copy has the books: the program says so and ends without touching them.
TEST_F(GuiFixture, SecondStartOnBooksInUseShowsTheBoxAndEnds) {
    RecordingPort otherPort;
    Books other(otherPort);
    ASSERT_TRUE(Ledger::OpenBooks(other, Folder()));
    const auto before = std::filesystem::last_write_time(Folder() + "/Database/WODA.zubdb");
    Answer({wxID_OK, wxID_OK});
    EXPECT_FALSE(Start());
    EXPECT_TRUE(FrameGone());
    EXPECT_EQ(Boxes(), (std::vector<std::string>{
                           "*** ERROR ***|The database file " + Folder() +
                               "/Database/WODA.zubdb is in use by another running copy of the "
                               "program.",
                           "*** ERROR ***|Failed to open DATABASE FILE"}));
    EXPECT_EQ(std::filesystem::last_write_time(Folder() + "/Database/WODA.zubdb"), before);
}

TEST_F(GuiFixture, FirstStartOpensAWindowThatFitsTheScreen) {
    fillScreen = false;
    ASSERT_TRUE(Start());
    const Ledger::WindowSize expected = Ledger::NewBooksWindowSize(
        {wxGetClientDisplayRect().width, wxGetClientDisplayRect().height});
    EXPECT_EQ(TheBooks().data.options.Width, expected.width);
    EXPECT_EQ(TheBooks().data.options.Height, expected.height);
    EXPECT_EQ(Frame().GetSize(), wxSize(expected.width, expected.height));
    EXPECT_GE(expected.width, 500);
}

TEST_F(GuiFixture, WindowsCarryTheirIdsAndNames) {
    ASSERT_TRUE(Start());
    EXPECT_EQ(Frame().AccountList()->GetId(), ID_ACCOUNT_LIST);
    EXPECT_EQ(Frame().AccountList()->GetName(), "listCtrl");
    wxListItem heading;
    Frame().AccountList()->GetColumn(0, heading);
    EXPECT_EQ(heading.GetText(), "Accounts");
    EXPECT_EQ(Frame().GetStatusBar()->GetId(), ID_STATUS_BAR);
    EXPECT_EQ(Frame().GetStatusBar()->GetName(), "statusBar");
    wxWindow* panel = wxWindow::FindWindowById(ID_VIEW_PANEL, &Frame());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->GetName(), "panel");
    ASSERT_NE(Frame().EntryPanel(), nullptr);
    EXPECT_EQ(Frame().EntryPanel()->GetId(), ID_ENTRY_PANEL);
}

TEST_F(GuiFixture, MenusWithTheirIdsTextsAndHelp) {
    ASSERT_TRUE(Start());
    wxMenuBar* bar = Frame().GetMenuBar();
    ASSERT_EQ(bar->GetMenuCount(), 5u);
    EXPECT_EQ(bar->GetMenuLabelText(0), "File");
    EXPECT_EQ(bar->GetMenuLabelText(1), "Lists");
    EXPECT_EQ(bar->GetMenuLabelText(2), "Reports");
    EXPECT_EQ(bar->GetMenuLabelText(3), "Banking");
    EXPECT_EQ(bar->GetMenuLabelText(4), "Edit");
    const struct {
        int menu;
        int id; // -1: a separator
        const char* text;
        const char* help;
    } items[] = {
        {0, 5014, "Properties", "Application Information and Settings"},
        {0, -1, "", ""},
        {0, 6, "Save to DataBase", "After importing data"},
        {0, 7, "Archive Old Data", "Backup and get rid of old data"},
        {0, 5, "Backup (FIX)", "Backup to FIX format text file"},
        {0, 4, "Restore (FIX)", "Import from FIX format text file"},
        {0, -1, "", ""},
        {0, 2, "Import QIF", "Import Data from QIF format text file"},
        {0, 3, "Export QIF", "Backup Data to QIF format text file"},
        {0, -1, "", ""},
        {0, 5006, "Exit", "Exit this Application"},
        {1, 8, "Accounts", "Bank Accounts etc"},
        {1, 9, "Categories", "Transaction Categories"},
        {1, 10, "Names", "Customers etc"},
        {1, 11, "Memorised Tx", "Regular Transactions"},
        {1, 12, "VAT Rates", "VAT Rates"},
        {2, 13, "VAT Summary", "Quarterly VAT Report"},
        {2, 14, "VAT Detail", "Quarterly Details"},
        {2, -1, "", ""},
        {2, 15, "Cash Flow Summary", "End of Year Summary"},
        {2, 16, "Transactions Detail", "End of year Details"},
        {2, -1, "", ""},
        {2, 42, "VAT Scheme", "Standard or Flat Rate Scheme, capital goods"},
        {3, 17, "Transfer Cash Between Accounts", ""},
        {3, 18, "Reconcile Bank statement", ""},
        {3, 45, "Import Bank Statement", "Bank statement file (CSV, OFX, QIF) into an account"},
        {4, 43, "Undo", "Take back the last change of the books"},
        {4, 44, "Redo", "Make the change taken back again"},
    };
    std::size_t position[5] = {};
    for (const auto& item : items) {
        wxMenu* menu = bar->GetMenu(static_cast<size_t>(item.menu));
        ASSERT_LT(position[item.menu], menu->GetMenuItemCount());
        const wxMenuItem* shown = menu->FindItemByPosition(position[item.menu]++);
        if (item.id < 0) {
            EXPECT_TRUE(shown->IsSeparator());
            continue;
        }
        EXPECT_EQ(shown->GetId(), item.id) << item.text;
        EXPECT_EQ(shown->GetItemLabelText(), item.text);
        EXPECT_EQ(shown->GetHelp(), item.help) << item.text;
        EXPECT_EQ(shown->IsEnabled(),
                  (item.id != 18 && item.id != 6 && item.id != 43 && item.id != 44) ||
                      (item.id == 6 && TheBooks().port.Unsaved()))
            << item.text;
    }
    for (int m = 0; m < 5; ++m)
        EXPECT_EQ(position[m], bar->GetMenu(static_cast<size_t>(m))->GetMenuItemCount());
}

// A damaged database file opens with what could be read, after a box that says so and names the
// copy of the file as found.
TEST_F(GuiFixture, ADamagedFileOpensWithABoxThatSaysSo) {
    SeedQif(PL_SAMPLES_DIR "/vat-quarter.qif");
    const std::string db = Folder() + "/Database/WODA.zubdb";
    const std::string whole = ReadWholeFile(db);
    const std::string damaged = whole.substr(0, whole.size() / 2 + 50);
    WriteWholeFile(db, damaged);
    Answer({wxID_OK});
    ASSERT_TRUE(Start());
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].rfind("*** ERROR ***|The database file " + db + " is damaged: ", 0), 0u)
        << Boxes()[0];
    EXPECT_NE(Boxes()[0].find(" records could be read (it has no end marker, its size ("),
              std::string::npos)
        << Boxes()[0];
    EXPECT_NE(Boxes()[0].find("); a copy of the file as found is kept as " + db + "_as_found"),
              std::string::npos)
        << Boxes()[0];
    EXPECT_TRUE(ReadWholeFile(db + "_as_found") == damaged);
    EXPECT_FALSE(AccountListTexts().empty());
}

TEST_F(GuiFixture, SaveWritesTheFileAndClearsTheMarker) {
    ASSERT_TRUE(Start());
    TheBooks().data.options.AutoSaveManualEntries = 0;
    ASSERT_NE(Ledger::GridNew(TheBooks(), record_images::Payee("Grocer")), nullptr);
    ASSERT_TRUE(MenuEnabled(ID_SAVE_DATABASE));
    const auto before = std::filesystem::file_size(Folder() + "/Database/WODA.zubdb");
    SendMenu(ID_SAVE_DATABASE);
    EXPECT_EQ(StatusText(), "Done");
    EXPECT_FALSE(MenuEnabled(ID_SAVE_DATABASE));
    EXPECT_GT(std::filesystem::file_size(Folder() + "/Database/WODA.zubdb"), before);
    // The next start finds everything in the file; the accounts' transfer categories it makes
    // now wait for Save, as every change does with write-through off.
    ASSERT_TRUE(Restart());
    EXPECT_EQ(AccountListTexts(), (std::vector<std::string>{"Bank", "CIS", "Expenses", "Salary"}));
    EXPECT_NE(TheBooks().data.payees.Find("Grocer"), nullptr);
    EXPECT_NE(TheBooks().data.categories.Find("[Bank]"), nullptr);
    EXPECT_TRUE(MenuEnabled(ID_SAVE_DATABASE));
    EXPECT_EQ(FieldText(TheBooks().data.accounts.Find("CIS")->image.account.ColHdgs[0]), "Recvd");
}

// File > Save on a disk that fills up: one box, the records that could not be written and the
// system's reason; the file stays as it was and Save stays enabled for another try.
TEST_F(GuiFixture, SaveOnAFullDiskSaysWhyOnce) {
    ASSERT_TRUE(Start());
    TheBooks().data.options.AutoSaveManualEntries = 0;
    const std::string file = Folder() + "/Database/WODA.zubdb";
    const std::string before = ReadWholeFile(file);
    for (int i = 0; i < 100; ++i)
        ASSERT_NE(Ledger::GridNew(TheBooks(),
                                  record_images::Payee(("Payee " + std::to_string(i)).c_str())),
                  nullptr);
    Answer({wxID_OK});
    {
        FileSizeLimit full(before.size() + 20 * kRecordSize);
        ASSERT_TRUE(ui::ChooseFromMenuBar(Frame(), 0, ID_SAVE_DATABASE).chosen);
    }
    EXPECT_EQ(Boxes(), std::vector<std::string>{"*** ERROR ***|Error Storing Database Payee "
                                                "Record, " +
                                                std::string(std::strerror(EFBIG))});
    EXPECT_EQ(StatusText(), "Request Failed");
    EXPECT_TRUE(MenuEnabled(ID_SAVE_DATABASE));
    EXPECT_TRUE(ReadWholeFile(file) == before);
}

TEST_F(GuiFixture, ExitWithUnsavedChangesAsksFirst) {
    ASSERT_TRUE(Start());
    TheBooks().port.MarkUnsaved();
    ASSERT_TRUE(MenuEnabled(ID_SAVE_DATABASE));
    for (int answer : {wxID_NO, wxID_CANCEL}) {
        Answer({answer});
        SendMenu(ID_EXIT);
        ASSERT_FALSE(FrameGone());
        EXPECT_EQ(StatusText(), "Exit Cancelled");
    }
    EXPECT_EQ(Boxes().back(), "Command Confirmation|CONFIRM Exit without SAVING data");
    Answer({wxID_YES});
    SendMenu(ID_EXIT);
    EXPECT_TRUE(FrameGone());
}

// The books are put away, their dated backup made, while the window still shows that it is
// closing them; then the window goes.
TEST_F(GuiFixture, ClosingBacksUpTheBooksBeforeTheWindowGoes) {
    ASSERT_TRUE(Start());
    TheBooks().data.options.AutoBackupOnExit = 1;
    const std::string backup =
        Folder() + "/Backup/WODA.zubdb" + kem_format_date(kem_today(), "_YYYY-NN-DD");
    bool backedUp = false;
    std::string status;
    myFrame* frame = &Frame();
    frame->Bind(wxEVT_DESTROY, [&](wxWindowDestroyEvent& event) {
        if (event.GetEventObject() == frame) {
            backedUp = std::filesystem::exists(backup);
            status = frame->GetStatusBar()->GetStatusText(0).ToStdString();
        }
        event.Skip();
    });
    ui::ClickCloseBox(Frame());
    Idle();
    ASSERT_TRUE(FrameGone());
    EXPECT_TRUE(backedUp);
    EXPECT_EQ(status, "Closing the books");
}

// Fresh books are unchanged books: no question at exit, and nothing made again at the next
// start (the built-ins and default accounts went into the file when they were made).
TEST_F(GuiFixture, ExitWithoutChangesAsksNothing) {
    ASSERT_TRUE(Start());
    SendMenu(ID_EXIT);
    EXPECT_TRUE(FrameGone());
    EXPECT_EQ(Boxes().size(), 0u);
    ASSERT_TRUE(Restart());
    EXPECT_FALSE(MenuEnabled(ID_SAVE_DATABASE));
    EXPECT_EQ(AccountListTexts(), (std::vector<std::string>{"Bank", "CIS", "Expenses", "Salary"}));
    EXPECT_NE(TheBooks().data.payees.Find("Transfer Money"), nullptr);
    ui::ClickCloseBox(Frame());
    Idle();
    EXPECT_TRUE(FrameGone());
    EXPECT_EQ(Boxes().size(), 0u);
}

// The dated copy at exit cannot be made (the Backup folder's disk is full, here a limit on the
// size of any file written): File > Exit says so in the error box before the program ends, and
// the day's earlier copy and the books stay whole.
TEST_F(GuiFixture, ExitSaysWhenTheDatedBackupCannotBeMade) {
    ASSERT_TRUE(Start());
    ASSERT_EQ(TheBooks().data.options.AutoBackupOnExit, 1);
    const std::string copy =
        Folder() + "/Backup/WODA.zubdb" + kem_format_date(kem_today(), "_YYYY-NN-DD");
    WriteWholeFile(copy, "the day's earlier copy");
    const auto size =
        static_cast<rlim_t>(std::filesystem::file_size(Folder() + "/Database/WODA.zubdb"));
    Answer({wxID_OK});
    {
        // Room for the header, not for a copy of the file.
        struct Limit {
            rlimit before{};
            void (*handler)(int) = nullptr;
            explicit Limit(rlim_t bytes) {
                getrlimit(RLIMIT_FSIZE, &before);
                handler = signal(SIGXFSZ, SIG_IGN);
                const rlimit limited{bytes, before.rlim_max};
                setrlimit(RLIMIT_FSIZE, &limited);
            }
            ~Limit() {
                setrlimit(RLIMIT_FSIZE, &before);
                signal(SIGXFSZ, handler);
            }
        } limit(size / 2);
        ASSERT_TRUE(ui::ChooseFromMenuBar(Frame(), 0, ID_EXIT).chosen);
        Idle();
    }
    EXPECT_TRUE(FrameGone());
    EXPECT_EQ(Boxes(),
              std::vector<std::string>{"*** ERROR ***|Failed to back up DATABASE FILE (File "
                                       "too large): no dated copy " +
                                       copy + " was made; the database file itself is whole"});
    EXPECT_EQ(ReadWholeFile(copy), "the day's earlier copy");
    EXPECT_EQ(FilesIn(Folder() + "/Backup"), std::vector<std::string>{osfile::NameOf(copy)});
    ASSERT_TRUE(Start());
    EXPECT_EQ(AccountListTexts(), (std::vector<std::string>{"Bank", "CIS", "Expenses", "Salary"}));
}

TEST_F(GuiFixture, CloseBoxWithUnsavedChangesAsksFirst) {
    ASSERT_TRUE(Start());
    TheBooks().port.MarkUnsaved();
    Answer({wxID_NO});
    ui::ClickCloseBox(Frame());
    Idle();
    ASSERT_FALSE(FrameGone());
    EXPECT_EQ(Boxes().back(), "Confirm to Continue and lose Changes|Data Changes have NOT been "
                              "saved.\nIf you continue closing changes will be lost.");
    Answer({wxID_YES});
    ui::ClickCloseBox(Frame());
    Idle();
    EXPECT_TRUE(FrameGone());
}

TEST_F(GuiFixture, ReconcileIsEnabledExactlyForAccountsThatCanReconcile) {
    ASSERT_TRUE(Start());
    SendMenu(ID_RECONCILE);
    EXPECT_EQ(StatusText(), "No Account Selected");
    const struct {
        const char* account;
        bool enabled;
    } cases[] = {{"Bank", true}, {"Expenses", false}, {"CIS", true}, {"Salary", false}};
    for (const auto& c : cases) {
        SelectAccount(c.account);
        EXPECT_EQ(Frame().CurrentViewKind(), ViewKind::Transactions);
        EXPECT_EQ(MenuEnabled(ID_RECONCILE), c.enabled) << c.account;
    }
    SendMenu(ID_RECONCILE);
    EXPECT_EQ(StatusText(), "Currently Selected Account is NOT Valid for Reconciliation");
}

TEST_F(GuiFixture, AnOpenFormRefusesOtherCommandsUntilItIsHidden) {
    ASSERT_TRUE(Start());
    SendMenu(ID_LIST_PAYEES);
    ASSERT_TRUE(ui::ChooseFromEmptySpace(*Frame().CurrentDisplay(), ID_NEW_PAYEE).chosen);
    Idle();
    myModelessDialog* form = Frame().CurrentForm();
    ASSERT_NE(form, nullptr);
    Answer({wxID_OK});
    SendMenu(ID_LIST_ACCOUNTS);
    EXPECT_EQ(Boxes().back(), "Unable to Handle Request|Please close other dialogues first.");
    EXPECT_EQ(Frame().CurrentViewKind(), ViewKind::Payees);
    ASSERT_TRUE(ui::PressButton(*form, wxID_CANCEL));
    Idle();
    EXPECT_EQ(Frame().CurrentForm(), nullptr);
    SendMenu(ID_LIST_ACCOUNTS);
    EXPECT_EQ(Frame().CurrentViewKind(), ViewKind::Accounts);
}

TEST_F(GuiFixture, WindowSizeIsKeptAcrossARestart) {
    fillScreen = false;
    ASSERT_TRUE(Start());
    Frame().SetSize(820, 470);
    Idle();
    const wxSize size = Frame().GetSize();
    ASSERT_TRUE(Restart());
    EXPECT_EQ(Frame().GetSize(), size);
    EXPECT_EQ(TheBooks().data.options.Width, size.GetWidth());
}

TEST_F(GuiFixture, ListCommandsShowTheirViews) {
    ASSERT_TRUE(Start());
    SelectAccount("Bank");
    const struct {
        int id;
        ViewKind kind;
        const char* firstHeading;
        bool accountStaysSelected;
    } lists[] = {{ID_LIST_ACCOUNTS, ViewKind::Accounts, "Account", false},
                 {ID_LIST_CATEGORIES, ViewKind::Categories, "Category", false},
                 {ID_LIST_PAYEES, ViewKind::Payees, "Name", false},
                 {ID_LIST_REGULAR_TX, ViewKind::RegularTx, "Date", true},
                 {ID_LIST_VAT_RATES, ViewKind::VatRates, "Diplay Order", false}};
    for (const auto& list : lists) {
        SelectAccount("Bank");
        SendMenu(list.id);
        EXPECT_EQ(Frame().CurrentViewKind(), list.kind);
        ASSERT_NE(Frame().CurrentDisplay(), nullptr);
        EXPECT_TRUE(Frame().CurrentDisplay()->IsShownOnScreen()) << list.id;
        EXPECT_EQ(Frame().CurrentDisplay()->GetId(), ID_DISPLAY);
        EXPECT_EQ(Frame().CurrentDisplay()->GetListKind(), static_cast<int>(list.kind));
        EXPECT_EQ(Frame().CurrentDisplay()->GetColumn(0)->GetTitle(), list.firstHeading);
        EXPECT_EQ(Frame().AccountList()->GetSelectedItemCount() == 1, list.accountStaysSelected)
            << list.id;
        for (int other = 1; other <= 6; ++other) {
            myDisplay* display = Frame().DisplayOfKind(static_cast<ViewKind>(other));
            if (static_cast<ViewKind>(other) != list.kind && display) {
                EXPECT_FALSE(display->IsShown()) << other;
            }
        }
    }
    // The lists show what their record lists hold.
    SendMenu(ID_LIST_ACCOUNTS);
    EXPECT_EQ(Frame().CurrentDisplay()->RowCount(), Live(TheBooks().data.accounts).size());
    SendMenu(ID_LIST_CATEGORIES);
    EXPECT_EQ(Frame().CurrentDisplay()->RowCount(), Live(TheBooks().data.categories).size());
}

TEST_F(GuiFixture, StartAccountIsShownAndShownAfreshAfterABulkChange) {
    ASSERT_TRUE(Start());
    SetField(TheBooks().data.options.AccountEntry, "CIS");
    ASSERT_TRUE(Restart());
    ASSERT_NE(Frame().CurrentAccount(), nullptr);
    EXPECT_EQ(FieldText(Frame().CurrentAccount()->image.account.Name), "CIS");
    EXPECT_EQ(Frame().CurrentViewKind(), ViewKind::Transactions);
    EXPECT_TRUE(MenuEnabled(ID_RECONCILE));
    EXPECT_EQ(Frame().CurrentDisplay()->RowCount(), 0u);

    // An import adds to the account shown: the refresh shows it again with the new rows.
    DataSet& data = TheBooks().data;
    RecordNode* node = data.transactions.InsertByDate(TransactionImage(
        kem_make_day(2024, 5, 1), data.accounts.Find("CIS"), nullptr, nullptr, AMOUNT_CREDIT, 7));
    RecordList::AdjustUseCounts(node->image, 1);
    TheBooks().changes.Announce(Change::Many());
    Idle();
    EXPECT_EQ(Frame().CurrentViewKind(), ViewKind::Transactions);
    ASSERT_EQ(Frame().CurrentDisplay()->RowCount(), 1u);
    EXPECT_EQ(Frame().CurrentDisplay()->CellValue(0, TXCOL_BALANCE), "7.00");
}
