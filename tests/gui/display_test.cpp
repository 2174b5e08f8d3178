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
    DisplayFilterSettings& filter = Frame().Filter();
    filter.enabled = 1;
    filter.payeeOn = 1;
    filter.payee = TheBooks().data.payees.Find("abc");
    SelectAccount("Bank");
    EXPECT_EQ(Column(display, 8), (std::vector<std::string>{"10.00"}));
    // A new transaction the filter hides is not appended to the rows it filters.
    ASSERT_NE(Ledger::GridNew(TheBooks(), TransactionImage(kem_make_day(2024, 1, 9),
                                                           TheBooks().data.accounts.Find("Bank"),
                                                           nullptr, nullptr, AMOUNT_DEBIT, 4)),
              nullptr);
    EXPECT_EQ(Column(display, 8), (std::vector<std::string>{"10.00"}));
    ASSERT_NE(Ledger::GridNew(TheBooks(), TransactionImage(kem_make_day(2024, 1, 9),
                                                           TheBooks().data.accounts.Find("Bank"),
                                                           filter.payee, nullptr, AMOUNT_DEBIT, 4)),
              nullptr);
    EXPECT_EQ(Column(display, 8), (std::vector<std::string>{"10.00", "6.00"}));
    SendMenu(ID_LIST_ACCOUNTS); // other views switch the filter off
    EXPECT_EQ(filter.enabled, 0);
}

TEST_F(DisplayTest, AppendedRowContinuesTheBalanceAtTheEnd) {
    ASSERT_TRUE(Start());
    Add("abc", AMOUNT_CREDIT, 100, 10);
    SelectAccount("Bank");
    myDisplay& display = *Frame().CurrentDisplay();
    RecordNode* early = Add("abc", AMOUNT_DEBIT, 30, 1);
    TheBooks().changes.Announce(Change::Added(REC_TRANSACTION, early));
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
    ui::ClickHeader(display, TXCOL_PAYEE);
    EXPECT_EQ(Column(display, 1), (std::vector<std::string>{"abc", "ABD", "ABD"}));
    EXPECT_EQ(display.RecordOfRow(1), first);
    EXPECT_EQ(display.RecordOfRow(2), third);
    ui::ClickHeader(display, TXCOL_PAYEE); // the second click reverses the order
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
    ui::ClickHeader(display, 4);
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
    ui::DoubleClickRow(display, 0);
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

// Columns are fitted to the rows when a display first shows some: an empty first account must
// not leave the transaction columns at their heading widths for good.
TEST_F(DisplayTest, ColumnsFitTheFirstRowsShownNotAnEmptyList) {
    ASSERT_TRUE(Start());
    SelectAccount("CIS"); // empty
    myDisplay& display = *Frame().CurrentDisplay();
    const int emptyWidth = display.GetColumn(TXCOL_MEMO)->GetWidth();
    for (int16_t width : TheBooks().data.options.DisplayColWidths)
        EXPECT_EQ(width, 30); // nothing measured on the empty list is kept
    RecordNode* node = Add("abc", AMOUNT_CREDIT, 5, 4);
    SetField(node->image.transaction.Comment, "Kitchen fit, Ashby Road, second fix");
    SelectAccount("Bank");
    Idle();
    const int memo = display.GetTextExtent("Kitchen fit, Ashby Road, second fix").GetWidth();
    EXPECT_GT(display.GetColumn(TXCOL_MEMO)->GetWidth(), emptyWidth);
    EXPECT_GE(display.GetColumn(TXCOL_MEMO)->GetWidth(), memo);
    // What is kept for the next start, if anything, is a width fitted to the rows.
    const int16_t kept = TheBooks().data.options.DisplayColWidths[TXCOL_MEMO];
    EXPECT_TRUE(kept == 30 || kept >= memo) << kept;
}
