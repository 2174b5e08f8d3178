// plainledger-cli end to end: each test runs the real executable on a folder of its own.
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace {

struct Result {
    int status = -1;
    std::string out;
    std::string err;
};

class CliTest : public ::testing::Test {
protected:
    // Runs the tool from the test's folder, on the books in its "books" folder.
    // shell: commands run first in the same shell (limits for the tool, for instance).
    Result Run(const std::string& args, const std::string& shell = "") {
        std::string out = home_ + "/.out", err = home_ + "/.err";
        std::string cmd = "cd '" + home_ + "' && " + shell + std::string(PL_CLI_PATH) +
                          " --home books " + args + " >'" + out + "' 2>'" + err + "' </dev/null";
        Result r;
        int raw = std::system(cmd.c_str());
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        r.out = Slurp(out);
        r.err = Slurp(err);
        return r;
    }
    static std::string Slurp(const std::string& path) { return ReadWholeFile(path); }
    std::string Sample() const { return std::string(PL_SAMPLES_DIR) + "/vat-quarter.qif"; }
    TempFolder temp_;
    std::string home_ = temp_.Path();
};

TEST_F(CliTest, SampleQuarterGivesItsVatReturn) {
    Result imp = Run("import-qif '" + Sample() + "'");
    ASSERT_EQ(imp.status, 0) << imp.err;
    EXPECT_TRUE(fs::exists(home_ + "/books/Database/WODA.zubdb"));

    Result nums = Run("vat-numbers --from 2024-01-01 --to 2024-03-31");
    ASSERT_EQ(nums.status, 0) << nums.err;
    EXPECT_EQ(nums.out, "1\t1060.00\n2\t0.00\n3\t1060.00\n4\t165.50\n5\t894.50\n"
                        "6\t5300.00\n7\t3302.50\n8\t0.00\n9\t0.00\n10\t0.00\n");

    // The import was saved: a second run sees the same transactions.
    Result list = Run("list transactions --account 'business bank'");
    ASSERT_EQ(list.status, 0) << list.err;
    EXPECT_EQ(std::count(list.out.begin(), list.out.end(), '\n'), 12);
    EXPECT_NE(list.out.find("2024-01-03\tBusiness Bank\tFenwick Builders\tSales\tKitchen fit, "
                            "Ashby Road\tCredit\t1200.00\t200.00\t20%\t\n"),
              std::string::npos)
        << list.out;

    Result summary = Run("report vat-summary --from 2024-01-01 --to 2024-03-31");
    ASSERT_EQ(summary.status, 0) << summary.err;
    EXPECT_NE(summary.out.find("VAT due on All sales"), std::string::npos) << summary.out;
    EXPECT_NE(summary.out.find("1060.00"), std::string::npos);
}

TEST_F(CliTest, TabAndWorkbookOutputs) {
    ASSERT_EQ(Run("import-qif '" + Sample() + "'").status, 0);
    Result tab = Run("report vat-summary --from 2024-01-01 --to 2024-03-31 --format tab");
    ASSERT_EQ(tab.status, 0) << tab.err;
    EXPECT_TRUE(fs::exists(home_ + "/books/Reports/VATSummary_Tab_03_2024.txt")) << tab.err;

    std::string out = home_ + "/detail.xlsx";
    Result xlsx = Run("report vat-detail --from 2024-01-01 --to 2024-03-31 --format xlsx --out '" +
                      out + "'");
    ASSERT_EQ(xlsx.status, 0) << xlsx.err;
    EXPECT_GT(fs::file_size(out), 0u);

    // The cash-flow report has no tab file.
    EXPECT_EQ(Run("report cashflow --from 2024-01-01 --to 2024-12-31 --format tab").status, 2);
}

TEST_F(CliTest, FixBackupRestoresIntoEmptyBooks) {
    ASSERT_EQ(Run("import-qif '" + Sample() + "'").status, 0);
    std::string fix = home_ + "/books.fix";
    Result b = Run("backup-fix '" + fix + "'");
    ASSERT_EQ(b.status, 0) << b.err;
    std::string before = Run("list transactions").out;

    fs::remove_all(home_ + "/books/Database");
    Result r = Run("restore-fix '" + fix + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Run("list transactions").out, before);
    EXPECT_EQ(Run("vat-numbers --from 2024-01-01 --to 2024-03-31").out.substr(0, 8), "1\t1060.0");
}

TEST_F(CliTest, QifExportReimportsWithVat) {
    ASSERT_EQ(Run("import-qif '" + Sample() + "'").status, 0);
    std::string qif = home_ + "/out.qif";
    ASSERT_EQ(Run("export-qif '" + qif + "'").status, 0);
    std::string numbers = Run("vat-numbers --from 2024-01-01 --to 2024-03-31").out;
    fs::remove_all(home_ + "/books");
    ASSERT_EQ(Run("import-qif '" + qif + "'").status, 0);
    EXPECT_EQ(Run("vat-numbers --from 2024-01-01 --to 2024-03-31").out, numbers);
}

TEST_F(CliTest, ArchiveLeavesOpeningBalances) {
    ASSERT_EQ(Run("import-qif '" + Sample() + "'").status, 0);
    std::string archive = home_ + "/old.zubdb";
    Result a = Run("archive '" + archive + "' --cutoff 2024-02-29");
    ASSERT_EQ(a.status, 0) << a.err;
    EXPECT_TRUE(fs::exists(archive));
    std::string list = Run("list transactions --account 'Business Bank'").out;
    // Four March entries remain, after the opening balance of 29 February.
    EXPECT_NE(list.find("2024-02-29\tBusiness Bank\tOpening Balance\tUndefined\t"),
              std::string::npos)
        << list;
    EXPECT_EQ(list.find("2024-01-03"), std::string::npos);
}

TEST_F(CliTest, FileNamesAreRelativeToWhereTheToolIsStarted) {
    fs::copy_file(Sample(), home_ + "/in.qif");
    ASSERT_EQ(Run("import-qif in.qif").status, 0);
    ASSERT_EQ(Run("export-qif out.qif").status, 0);
    EXPECT_TRUE(fs::exists(home_ + "/out.qif"));
    ASSERT_EQ(Run("report vat-summary --from 2024-01-01 --to 2024-03-31 --format tab --out vat.txt")
                  .status,
              0);
    EXPECT_TRUE(fs::exists(home_ + "/vat.txt"));
}

TEST_F(CliTest, OnlyPostDuePostsRegularTransactions) {
    // Last posted 40 days ago: exactly one month has fallen due since.
    std::time_t then = std::time(nullptr) - 40 * 24 * 3600;
    char date[16];
    std::strftime(date, sizeof date, "%m/%d/%y", std::localtime(&then));
    std::ofstream(home_ + "/regular.qif")
        << "!Option:AutoSwitch\n!Account\nNBusiness Bank\nTBank\n^\n!Clear:AutoSwitch\n"
        << "!Type:Cat\nNRent\nE\n^\n!Type:Payee\nNLandlord\n^\n"
        << "!Type:Regular\nD" << date << "\nFM\nU-500.00\nABusiness Bank\nPLandlord\n"
        << "MWorkshop rent\nLRent\nV\n^\n";
    ASSERT_EQ(Run("import-qif regular.qif").status, 0);
    EXPECT_EQ(Run("list transactions").out, "");
    EXPECT_EQ(Run("report cashflow --from 2000-01-01 --to 2099-12-31").status, 0);
    EXPECT_EQ(Run("list transactions").out, "");

    Result post = Run("post-due");
    ASSERT_EQ(post.status, 0) << post.err;
    EXPECT_NE(post.err.find("Posted 1 transaction\n"), std::string::npos) << post.err;
    std::string list = Run("list transactions --yes").out;
    EXPECT_NE(list.find("\tBusiness Bank\tLandlord\tRent\tWorkshop rent\tDebit\t500.00\t0.00\t"),
              std::string::npos)
        << list;
    EXPECT_NE(Run("post-due").err.find("Posted 0 transactions"), std::string::npos);
}

TEST_F(CliTest, OutputThatCannotBeWrittenFails) {
    ASSERT_EQ(Run("init").status, 0);
    for (const char* args : {"list accounts", "vat-numbers --from 2024-01-01 --to 2024-03-31"}) {
        std::string cmd = "cd '" + home_ + "' && " + std::string(PL_CLI_PATH) + " --home books " +
                          args + " >/dev/full 2>/dev/null";
        int raw = std::system(cmd.c_str());
        EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 1) << args;
    }
}

TEST_F(CliTest, UsageAndFailuresHaveTheirExitStatus) {
    struct Case {
        std::string args;
        int status;
        std::string message; // part of standard error
    };
    const Case cases[] = {
        {"", 2, "Usage"},
        {"frobnicate", 2, "unknown command frobnicate"},
        {"vat-numbers --from 2024-13-01 --to 2024-03-31", 2, "--from 2024-13-01"},
        {"vat-numbers --from 2024-01-01 --to 31/03/2024", 2, "--to 31/03/2024"},
        {"vat-numbers --from 2024-02-30 --to 2024-03-31", 2, "2024-02-30"},
        {"report cashflow --from 2024-01-01", 2, "--to"},
        {"report weekly --from 2024-01-01 --to 2024-01-31", 2, "unknown report weekly"},
        {"list everything", 2, "unknown list everything"},
        {"archive x.zubdb", 2, "--cutoff"},
        {"import-qif", 2, "import-qif takes 1 argument"},
        {"import-qif /no/such/file.qif", 1, "/no/such/file.qif"},
    };
    for (const Case& c : cases) {
        Result r = Run(c.args);
        EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << "\n" << r.err;
    }
    Result help = Run("report --help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--format text|tab|xlsx"), std::string::npos);
}

TEST_F(CliTest, BrokenQifFailsAndLeavesTheBooksAlone) {
    ASSERT_EQ(Run("init").status, 0);
    std::string bad = home_ + "/bad.qif";
    std::ofstream(bad) << "!Type:Memorised\nD01/01'24\n^\n";
    Result r = Run("import-qif '" + bad + "'");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Error, Line 1, Unrecognised Command"), std::string::npos) << r.err;
    EXPECT_EQ(Run("list transactions").out, "");
}

TEST_F(CliTest, InitMakesFoldersBuiltInsAndBackup) {
    Result r = Run("init");
    ASSERT_EQ(r.status, 0) << r.err;
    for (const char* f : {"Database", "Backup", "Reports"})
        EXPECT_TRUE(fs::is_directory(home_ + "/books/" + f)) << f;
    std::string payees = Run("list payees").out;
    EXPECT_NE(payees.find("Opening Balance\t"), std::string::npos) << payees;
    std::string accounts = Run("list accounts").out;
    EXPECT_NE(accounts.find("Bank\tBank\t"), std::string::npos) << accounts;
    EXPECT_FALSE(fs::is_empty(home_ + "/books/Backup")); // dated copy at exit
}

// Every output aimed at the books is refused, and the books stay byte for byte as they were.
TEST_F(CliTest, OutputsOntoTheBooksAreRefused) {
    ASSERT_EQ(Run("import-qif '" + Sample() + "'").status, 0);
    const std::string db = home_ + "/books/Database/WODA.zubdb";
    const std::string before = ReadWholeFile(db);
    fs::create_symlink(db, home_ + "/link.zubdb");
    const std::string period = " --from 2024-01-01 --to 2024-03-31";
    for (const std::string& target : {db, home_ + "/link.zubdb"}) {
        for (const std::string& command :
             {"report transactions" + period + " --out '" + target + "'",
              "report transactions --format tab" + period + " --out '" + target + "'",
              "export-qif '" + target + "'", "backup-fix '" + target + "'",
              "archive '" + target + "' --cutoff 2024-01-31"}) {
            SCOPED_TRACE(command);
            Result r = Run(command);
            EXPECT_EQ(r.status, 1) << r.err;
            EXPECT_NE(r.err.find("database file"), std::string::npos) << r.err;
            EXPECT_TRUE(ReadWholeFile(db) == before);
        }
    }
}

TEST_F(CliTest, RestoringSomethingElseThanABackupFailsAndKeepsTheBooks) {
    ASSERT_EQ(Run("import-qif '" + Sample() + "'").status, 0);
    const std::string db = home_ + "/books/Database/WODA.zubdb";
    const std::string before = ReadWholeFile(db);
    Result r = Run("restore-fix '" + Sample() + "'");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("is not a FIX backup; nothing restored"), std::string::npos) << r.err;
    EXPECT_TRUE(ReadWholeFile(db) == before);
}

TEST_F(CliTest, BooksThatCannotBeOpenedSayWhy) {
    fs::create_directories(home_ + "/books/Database/WODA.zubdb");
    Result r = Run("list accounts");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("WODA.zubdb: it is a folder, not a file"), std::string::npos) << r.err;
    EXPECT_TRUE(fs::is_directory(home_ + "/books/Database/WODA.zubdb"));
}

// The dated copy at exit on a disk that is full: the day's earlier copy stays, and the tool fails.
TEST_F(CliTest, AFailedDatedBackupFailsTheCommandAndKeepsTheEarlierCopy) {
    ASSERT_EQ(Run("import-qif '" + Sample() + "'").status, 0);
    const std::string backup = home_ + "/books/Backup";
    ASSERT_EQ(FilesIn(backup).size(), 1u);
    const std::string copy = backup + "/" + FilesIn(backup)[0];
    const std::string earlier = ReadWholeFile(copy);
    ASSERT_GT(earlier.size(), 2048u);
    Result r = Run("list accounts", "trap '' XFSZ; ulimit -f 4; ");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Failed to back up DATABASE FILE (File too large)"), std::string::npos)
        << r.err;
    EXPECT_TRUE(ReadWholeFile(copy) == earlier);
    EXPECT_EQ(FilesIn(backup).size(), 1u);
}

} // namespace
