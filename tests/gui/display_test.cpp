#include "gui/gui_fixture.h"

#include "support/record_images.h"

namespace {

class DisplayTest : public GuiFixture {
protected:
    // Transactions added straight to the lists, then the account shown.
    RecordNode* Add(const char* payee, int32_t side, double gross, int day) {
        DataSet& data = TheBooks().data;
        RecordNode* p = payee ? data.payees.FindOrCreate(payee) : nullptr;
        RecordImage image = TransactionImage(kem_make_day(2024, 1, day), data.accounts.Find("Bank"),
                                             p, nullptr, side, gross);
        RecordNode* node = data.transactions.InsertByDate(image);
        RecordList::AdjustUseCounts(node->image, 1);
        return node;
    }
};

} // namespace

TEST_F(DisplayTest, AccountViewRowsHeadingsAndBalance) {
    ASSERT_TRUE(Start());
    Add("abc", AMOUNT_CREDIT, 10.004, 2);
    Add(nullptr, AMOUNT_DEBIT, 10.008, 3);
    SelectAccount("Bank");
    myDisplay& display = *Frame().CurrentDisplay();
    EXPECT_EQ(display.GetListKind(), 1);
    EXPECT_EQ(display.GetColumn(4)->GetTitle(), "Payment");
    EXPECT_EQ(display.GetColumn(5)->GetTitle(), "Deposit");
    EXPECT_FALSE(display.GetColumn(6)->IsHidden()); // Bank: VAT applies
    EXPECT_FALSE(display.GetColumn(7)->IsHidden()); // and it reconciles
    EXPECT_EQ(Rows(display), (std::vector<std::vector<std::string>>{
                                 {"2024-01-02", "abc", "undef", "", "", "10.00", "", "0", "10.00"},
                                 {"2024-01-03", "", "undef", "", "10.01", "", "", "0", "0.00"}}));
    EXPECT_EQ(TheBooks().data.amountTypes, (std::vector<std::string>{"Payment", "Deposit"}));

    // CIS: titled the other way round, no VAT column.
    SelectAccount("CIS");
    EXPECT_EQ(display.RowCount(), 0u);
    EXPECT_EQ(display.GetColumn(4)->GetTitle(), "Recvd");
    EXPECT_TRUE(display.GetColumn(6)->IsHidden());

    // The filter limits the rows, and the balance is the sum of those shown.
    DisplayFilter.enabled = 1;
    DisplayFilter.payeeOn = 1;
    DisplayFilter.payee = TheBooks().data.payees.Find("abc");
    SelectAccount("Bank");
    EXPECT_EQ(Column(display, 8), (std::vector<std::string>{"10.00"}));
    SendMenu(ID_LIST_ACCOUNTS); // other views switch the filter off
    EXPECT_EQ(DisplayFilter.enabled, 0);
    DisplayFilter = {};
}

TEST_F(DisplayTest, AppendedRowContinuesTheBalanceAtTheEnd) {
    ASSERT_TRUE(Start());
    Add("abc", AMOUNT_CREDIT, 100, 10);
    SelectAccount("Bank");
    myDisplay& display = *Frame().CurrentDisplay();
    RecordNode* early = Add("abc", AMOUNT_DEBIT, 30, 1);
    display.AppendRecordRow(early);
    EXPECT_EQ(Column(display, 0), (std::vector<std::string>{"2024-01-10", "2024-01-01"}));
    EXPECT_EQ(Column(display, 8), (std::vector<std::string>{"100.00", "70.00"}));
    display.ReloadPage(false);
    EXPECT_EQ(Column(display, 0), (std::vector<std::string>{"2024-01-01", "2024-01-10"}));
    EXPECT_EQ(Column(display, 8), (std::vector<std::string>{"-30.00", "70.00"}));
}

TEST_F(DisplayTest, SortingIgnoresCaseAndKeepsLoadOrderForEqualTexts) {
    ASSERT_TRUE(Start());
    RecordNode* first = Add("ABD", AMOUNT_CREDIT, 1, 1);
    Add("abc", AMOUNT_CREDIT, 2, 2);
    RecordNode* third = Add("ABD", AMOUNT_CREDIT, 3, 3);
    SelectAccount("Bank");
    myDisplay& display = *Frame().CurrentDisplay();
    display.SortByColumn(TXCOL_PAYEE, true);
    EXPECT_EQ(Column(display, 1), (std::vector<std::string>{"abc", "ABD", "ABD"}));
    EXPECT_EQ(display.RecordOfRow(1), first);
    EXPECT_EQ(display.RecordOfRow(2), third);
    display.SortByColumn(TXCOL_PAYEE, false);
    EXPECT_EQ(display.RecordOfRow(0), third);
    EXPECT_EQ(display.RecordOfRow(1), first);
    // Each row keeps its own record and balance whatever the order.
    EXPECT_EQ(display.CellValue(0, 8), "6.00");
    EXPECT_EQ(display.FindRecordRow(first), 1);
}

TEST_F(DisplayTest, EntriesSortAsText) {
    ASSERT_TRUE(Start());
    for (int i = 0; i < 10; ++i)
        Add("Ten", AMOUNT_DEBIT, 1, 1);
    for (int i = 0; i < 9; ++i)
        Add("Nine", AMOUNT_DEBIT, 1, 1);
    SendMenu(ID_LIST_PAYEES);
    myDisplay& display = *Frame().CurrentDisplay();
    display.SortByColumn(4, true);
    std::vector<std::string> entries;
    for (const std::string& e : Column(display, 4))
        if (e != "0") entries.push_back(e);
    EXPECT_EQ(entries, (std::vector<std::string>{"10", "9"}));
}

TEST_F(DisplayTest, DoubleClickRemembersTheClickedRow) {
    ASSERT_TRUE(Start());
    RecordNode* node = Add("abc", AMOUNT_CREDIT, 5, 4);
    SelectAccount("Bank");
    myDisplay& display = *Frame().CurrentDisplay();
    wxDataViewEvent event(wxEVT_DATAVIEW_ITEM_ACTIVATED, &display, display.ItemOfRow(0));
    display.GetEventHandler()->ProcessEvent(event);
    EXPECT_EQ(display.ClickedRecord(), node);
    EXPECT_EQ(display.ClickedRow(), 0);
    EXPECT_EQ(display.RecordOfItem(display.ItemOfRow(0)), node);
    EXPECT_EQ(display.RecordOfItem(wxDataViewItem()), nullptr);
}

TEST_F(DisplayTest, EachLoadIsTracedOnEntry) {
    ASSERT_TRUE(Start());
    Add("abc", AMOUNT_CREDIT, 5, 4);
    const struct {
        int command; // 0: select the account
        const char* trace;
    } loads[] = {
        {0, "Display::DoShowTransactions"},
        {ID_LIST_ACCOUNTS, "Display::DoShowAccounts"},
        {ID_LIST_CATEGORIES, "Display::DoShowCategories"},
        {ID_LIST_PAYEES, "Display::DoShowPayees"},
        {ID_LIST_REGULAR_TX, "Display::DoShowRegularTx"},
        {ID_LIST_VAT_RATES, "Display::DoShowVatRates"},
    };
    for (const auto& load : loads) {
        if (load.command)
            SendMenu(load.command);
        else
            SelectAccount("Bank");
        const std::string trace = kem_dump_events();
        const std::size_t at = trace.rfind(load.trace);
        ASSERT_NE(at, std::string::npos) << load.trace;
        // The load's own entry comes after the status text that announces it.
        EXPECT_LT(trace.rfind("Re-Loading Current Page...WAIT"), at) << load.trace;
        if (!load.command) {
            EXPECT_NE(trace.find("Display::DoAppendTransaction", at), std::string::npos);
        }
    }
}
