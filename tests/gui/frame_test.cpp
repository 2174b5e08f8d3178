#include "gui/gui_fixture.h"

TEST_F(GuiFixture, FirstStartOnAnEmptyFolder) {
    ASSERT_TRUE(Start());
    for (const char* sub : {"Reports", "Backup", "Database"})
        EXPECT_TRUE(std::filesystem::is_directory(Folder() + "/" + sub)) << sub;
    EXPECT_TRUE(std::filesystem::exists(Folder() + "/Database/WODA.zubdb"));
    EXPECT_EQ(AccountListTexts(), (std::vector<std::string>{"Bank", "CIS", "Expenses", "Salary"}));
    EXPECT_EQ(StatusText(), "Welcome to the Plain Ledger BookkeeperManager Utility...");
}
