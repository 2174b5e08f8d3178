#include "gui/gui_fixture.h"

TEST_F(GuiFixture, FirstStartOnAnEmptyFolder) {
    ASSERT_TRUE(Start());
    for (const char* sub : {"Reports", "Backup", "Database"})
        EXPECT_TRUE(std::filesystem::is_directory(Folder() + "/" + sub)) << sub;
    EXPECT_TRUE(std::filesystem::exists(Folder() + "/Database/WODA.zubdb"));
    EXPECT_EQ(AccountListTexts(), (std::vector<std::string>{"Bank", "CIS", "Expenses", "Salary"}));
    EXPECT_EQ(StatusText(), "Welcome to the Plain Ledger BookkeeperManager Utility...");
}

TEST_F(GuiFixture, ListCommandsShowTheirViews) {
    ASSERT_TRUE(Start());
    const struct {
        int id;
        int kind;
        const char* firstHeading;
    } lists[] = {{ID_LIST_ACCOUNTS, 2, "Account"},
                 {ID_LIST_CATEGORIES, 3, "Category"},
                 {ID_LIST_PAYEES, 4, "Name"},
                 {ID_LIST_REGULAR_TX, 5, "Date"},
                 {ID_LIST_VAT_RATES, 6, "Diplay Order"}};
    for (const auto& list : lists) {
        SendMenu(list.id);
        EXPECT_EQ(Frame().CurrentViewKind(), list.kind);
        ASSERT_NE(Frame().CurrentDisplay(), nullptr);
        EXPECT_TRUE(Frame().CurrentDisplay()->IsShownOnScreen()) << list.kind;
        EXPECT_EQ(Frame().CurrentDisplay()->GetId(), ID_DISPLAY);
        EXPECT_EQ(Frame().CurrentDisplay()->GetColumn(0)->GetTitle(), list.firstHeading);
        for (int other = 1; other <= 6; ++other)
            if (other != list.kind && Frame().DisplayOfKind(other))
                EXPECT_FALSE(Frame().DisplayOfKind(other)->IsShown()) << other;
    }
}
