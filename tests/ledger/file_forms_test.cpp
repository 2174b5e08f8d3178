#include "core/ledger/file_forms.h"

#include "books_fixture.h"

#include <fnmatch.h>

using ::testing::ElementsAre;

namespace {

TEST(FileForms, CaptionsAndProposedFiles) {
    EXPECT_EQ(Forms::ImportFileCaption("QIF"), "Import to Internal Datafile from a .QIF file");
    EXPECT_EQ(Forms::ExportFileCaption("FIX"), "Export Internal Datafile to a .FIX file");
    EXPECT_EQ(Forms::ProposedImportFile("/b", "FIX"), "/b/XXX.FIX");
    struct Case {
        kem_day_t today;
        std::string backup;
        std::string archive;
    } cases[] = {
        // The day is blank-padded, the month not.
        {Day(2024, 1, 5), "/b/TAVO_Backup_2401 5.FIX", "/b/TAVO_Archive_2024-01- 5.zubdb"},
        {Day(2023, 12, 25), "/b/TAVO_Backup_231225.FIX", "/b/TAVO_Archive_2023-12-25.zubdb"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Forms::ProposedExportFile("/b", "FIX", c.today), c.backup);
        EXPECT_EQ(Forms::ProposedArchiveFile("/b", c.today), c.archive);
    }
}

TEST(FileForms, FiltersFindTheExtensionInAnyCase) {
    const Forms::FileFilter qif = Forms::FileFilterOf("QIF");
    EXPECT_EQ(qif.shown, "*.QIF");
    for (const char* name : {"a.QIF", "bank.qif", "Bank Export.Qif"})
        EXPECT_EQ(fnmatch(qif.pattern.c_str(), name, 0), 0) << name;
    for (const char* name : {"a.qifx", "a.fix", "qif"})
        EXPECT_NE(fnmatch(qif.pattern.c_str(), name, 0), 0) << name;
    EXPECT_EQ(fnmatch(Forms::FileFilterOf("zubdb").pattern.c_str(), "old.ZUBDB", 0), 0);
}

class Properties : public BooksTest {};

TEST_F(Properties, StartAccountChoiceMatchesTheStoredNameExactly) {
    ASSERT_TRUE(Start());
    New(AccountImage("Savings"));
    RecordNode* gone = New(AccountImage("Old Loan"));
    ASSERT_TRUE(Ledger::GridDelete(*books, gone));
    const std::vector<std::string> choices = Forms::StartAccountChoices(Data());
    EXPECT_THAT(choices, ElementsAre("<undefined>", "Bank", "CIS", "Expenses", "Salary", "Savings"));
    EXPECT_EQ(Forms::StartAccountSelection(choices, "Savings"), 5);
    EXPECT_EQ(Forms::StartAccountSelection(choices, "savings"), -1);
    EXPECT_EQ(Forms::StartAccountSelection(choices, "Old Loan"), -1);
    EXPECT_EQ(Forms::StartAccountSelection(choices, "<undefined>"), 0);
    EXPECT_EQ(Forms::StartAccountSelection(choices, ""), -1);
}

TEST_F(Properties, AutoSaveOnWritesTheHeaderAtOnceAndLeavesOtherChangesPending) {
    ASSERT_TRUE(Start());
    ASSERT_TRUE(SaveAndRestart());
    SetAutoSave(false);
    New(PayeeImage("Pending Payee")); // waits for Save
    ASSERT_TRUE(port->Unsaved());
    ASSERT_EQ(Ledger::SaveToDataBase(*books), 0);
    New(PayeeImage("Still Pending"));

    Forms::CommitSettings(*books, {true, true, "Bank"});
    const Options& stored = Slot(1).header.options;
    EXPECT_EQ(stored.AutoBackupOnExit, 1);
    EXPECT_EQ(stored.AutoSaveManualEntries, 1);
    EXPECT_EQ(FieldText(stored.AccountEntry), "Bank");
    EXPECT_TRUE(port->Unsaved()) << "the new payee still waits for Save";
}

TEST_F(Properties, AutoSaveOffMarksTheSettingsUnsavedAndTheyLastThroughARestart) {
    ASSERT_TRUE(Start());
    ASSERT_TRUE(SaveAndRestart());
    Forms::CommitSettings(*books, {false, false, "<undefined>"});
    EXPECT_TRUE(port->Unsaved());
    ASSERT_TRUE(Restart()); // exit writes the header
    const Forms::Settings kept = Forms::SettingsOf(Data().options);
    EXPECT_FALSE(kept.autoBackupOnExit);
    EXPECT_FALSE(kept.autoSaveManualEntries);
    EXPECT_EQ(kept.startAccount, "<undefined>");
}

} // namespace
