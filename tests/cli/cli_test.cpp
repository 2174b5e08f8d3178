// plainledger-cli end to end: each test runs the real executable on a folder of its own.
#include "support/special_files.h"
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
                        "6\t5300\n7\t3302\n8\t0\n9\t0\n10\t0\n");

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
    EXPECT_NE(xlsx.err.find("Notice: All done.\n"), std::string::npos) << xlsx.err;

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

// Restored into the books it was made of, a backup gives every transaction once; the books held
// before are in the copy the tool names.
TEST_F(CliTest, FixRestoreReplacesTheBooksHeld) {
    ASSERT_EQ(Run("import-qif '" + Sample() + "'").status, 0);
    const std::string fix = home_ + "/books.fix";
    ASSERT_EQ(Run("backup-fix '" + fix + "'").status, 0);
    const std::string before = Run("list transactions").out;
    const std::string numbers = Run("vat-numbers --from 2024-01-01 --to 2024-03-31").out;
    const std::string held = ReadWholeFile(home_ + "/books/Database/WODA.zubdb");

    Result r = Run("restore-fix '" + fix + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Run("list transactions").out, before);
    EXPECT_EQ(Run("vat-numbers --from 2024-01-01 --to 2024-03-31").out, numbers);
    const std::string said = "Done, 12 transactions restored; the books held before are kept as ";
    const std::size_t at = r.err.find(said);
    ASSERT_NE(at, std::string::npos) << r.err;
    const std::string copy =
        r.err.substr(at + said.size(), r.err.find('\n', at) - at - said.size());
    EXPECT_EQ(copy.rfind(home_ + "/books/Backup/WODA.zubdb_", 0), 0u) << copy;
    EXPECT_TRUE(ReadWholeFile(copy) == held);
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
        {"import-statement", 2, "import-statement takes 1 argument"},
        {"import-statement s.csv --date-order auto", 2,
         "unknown date order auto (dmy, mdy or ymd)"},
        {"import-statement s.csv --layout=", 2, "--layout needs a name"},
        {"import-statement s.csv --account Nowhere", 1, "no account called Nowhere"},
        {"layouts add", 2, "layouts add needs the layout's NAME"},
        {"layouts add X --date 1", 2, "a layout needs --date-order"},
        {"layouts remove X --date 1", 2, "layouts remove takes no options"},
        {"layouts show", 2, "layouts: add or remove, not show"},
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
    std::ofstream(bad) << "!Type:Bank\nD01/01'24\nT5\n^\n!Memorised\nD01/01'24\n^\n";
    Result r = Run("import-qif '" + bad + "' --account Bank");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Error, Line 5, Unrecognised Command"), std::string::npos) << r.err;
    EXPECT_EQ(Run("list transactions").out, "");
}

// Exit 1 whenever nothing was imported, always with the message saying why; the books are
// saved only when something was.
TEST_F(CliTest, ImportQifSaysWhatItKeptAndFailsWhenNothing) {
    ASSERT_EQ(Run("init").status, 0);
    std::ofstream(home_ + "/comma.qif")
        << "!Type:Bank\nD25/03/2024\nT-12,50\n^\nD26/03/2024\nT1.234,56\n^\n";
    std::ofstream(home_ + "/skipped.qif") << "!Type:Memorised\nD01/01'24\nT5\n^\n";
    std::ofstream(home_ + "/mixed.qif") << "!Type:Bank\nD3/5/24\nT-1\n^\nD3/32/24\nT-2\n^\n";
    std::ofstream(home_ + "/cats.qif") << "!Type:Cat\nNWages\nI\n^\n";
    struct Case {
        const char* args;
        int status;
        const char* said;
    };
    const Case cases[] = {
        {"import-qif comma.qif --account Bank", 1,
         "Nothing imported.\nDates read day first, as the file's dates show.\n"
         "Refused 2 transactions whose date or amount could not be read (lines 3 and 6).\n"
         "2 of them have their amounts written with a decimal comma: choose the decimal comma "
         "to read them.\n"
         "plainledger-cli: give --decimal-comma to read amounts like 12,50\n"},
        {"import-qif skipped.qif --account Bank", 1,
         "Nothing imported.\nSkipped 1 record under !Type:Memorised: the books cannot hold "
         "them.\n"},
        {"import-qif comma.qif --account Bank --decimal-comma --date-order dmy", 0,
         "Imported 2 transactions.\nDates read day first.\n"},
        {"import-qif mixed.qif --account Bank", 0,
         "Imported 1 transaction.\nDates read month first: the file's dates do not show which "
         "comes first.\nRefused 1 transaction whose date or amount could not be read (line "
         "5).\n"},
        {"import-qif cats.qif", 0, "Imported 1 new account, category, name or VAT rate.\n"},
        {"import-qif cats.qif", 1, "Nothing imported.\n"},
    };
    for (const Case& c : cases) {
        Result r = Run(c.args);
        EXPECT_EQ(r.status, c.status) << c.args;
        EXPECT_EQ(r.err, c.said) << c.args;
    }
    EXPECT_EQ(Run("list transactions").out,
              "2024-03-05\tBank\tUndefined\tUndefined\t\tDebit\t1.00\t0.00\t\t\n"
              "2024-03-25\tBank\tUndefined\tUndefined\t\tDebit\t12.50\t0.00\t\t\n"
              "2024-03-26\tBank\tUndefined\tUndefined\t\tCredit\t1234.56\t0.00\t\t\n");
    EXPECT_EQ(Run("import-qif comma.qif --decimal-comma=yes").status, 2);
    EXPECT_EQ(Run("import-qif comma.qif --date-order ymd").status, 2);
}

// The numbers are those of the VAT summary, whatever their size: unrounded VAT and amounts far
// wider than any fixed buffer.
TEST_F(CliTest, VatNumbersAreTheSummaryValues) {
    const std::string huge(70, '9');
    std::ofstream(home_ + "/sales.qif")
        << "!Option:AutoSwitch\n!Account\nNShop Bank\nTBank\n^\n!Clear:AutoSwitch\n"
        << "!Type:Cat\nNSales\nI\n^\n!Account\nNShop Bank\n^\n!Type:Bank\n"
        << "D01/10'24\nU5497.996\nPShop\nLSales\n^\n"
        << "D01/11'24\nU" << huge << "9.00\nPShop\nLSales\nSVAT\n$" << huge << ".00\n^\n";
    ASSERT_EQ(Run("import-qif sales.qif").status, 0);
    for (const char* to : {"2024-01-10", "2024-01-31"}) {
        Result nums = Run(std::string("vat-numbers --from 2024-01-01 --to ") + to);
        ASSERT_EQ(nums.status, 0) << nums.err;
        Result summary =
            Run(std::string("report vat-summary --from 2024-01-01 --to ") + to + " --format tab");
        ASSERT_EQ(summary.status, 0) << summary.err;
        std::istringstream file(Slurp(home_ + "/books/Reports/VATSummary_Tab_01_2024.txt"));
        std::istringstream printed(nums.out);
        std::string fileLine, printedLine;
        std::getline(file, fileLine); // description
        std::getline(file, fileLine); // title
        for (int line = 1; line <= 10; ++line) {
            ASSERT_TRUE(std::getline(file, fileLine));
            ASSERT_TRUE(std::getline(printed, printedLine)) << nums.out;
            const std::string value = fileLine.substr(fileLine.rfind('\t') + 1);
            EXPECT_EQ(printedLine,
                      std::to_string(line) + "\t" + value.substr(value.find_first_not_of(' ')))
                << to << " line " << line;
        }
    }
    EXPECT_NE(Run("vat-numbers --from 2024-01-01 --to 2024-01-10").out.find("6\t5497\n"),
              std::string::npos);
}

TEST_F(CliTest, BankStatementNeedsItsAccount) {
    ASSERT_EQ(Run("init").status, 0);
    std::ofstream(home_ + "/statement.qif")
        << "!Type:Bank\nD05/03/2024\nT-12.50\nPCorner Shop\n^\nD06/03/2024\nT100.00\n^";
    Result none = Run("import-qif statement.qif");
    EXPECT_EQ(none.status, 1);
    EXPECT_NE(none.err.find("Dropped 2 transactions that came before any account"),
              std::string::npos)
        << none.err;
    EXPECT_NE(none.err.find("--account NAME"), std::string::npos) << none.err;
    EXPECT_EQ(Run("list transactions").out, "");

    EXPECT_EQ(Run("import-qif statement.qif --account Bank --date-order ymd").status, 2);
    EXPECT_EQ(Run("import-qif statement.qif --account Nowhere --date-order dmy").status, 1);
    Result ok = Run("import-qif statement.qif --account Bank --date-order dmy");
    ASSERT_EQ(ok.status, 0) << ok.err;
    EXPECT_EQ(Run("list transactions").out,
              "2024-03-05\tBank\tCorner Shop\tUndefined\t\tDebit\t12.50\t0.00\t\t\n"
              "2024-03-06\tBank\tUndefined\tUndefined\t\tCredit\t100.00\t0.00\t\t\n");
}

TEST_F(CliTest, HomeMustNameAFolderPlainly) {
    for (const char* home : {"--home ''", "--home=", "--home 'books\\other'"}) {
        std::string cmd = "cd '" + home_ + "' && " + std::string(PL_CLI_PATH) + " " + home +
                          " init >/dev/null 2>'" + home_ + "/.err'";
        int raw = std::system(cmd.c_str());
        EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 2) << home;
        EXPECT_NE(Slurp(home_ + "/.err").find("--home"), std::string::npos) << home;
    }
    EXPECT_FALSE(fs::exists(home_ + "/books")) << "nothing was made";
    EXPECT_FALSE(fs::exists(home_ + "/books\\other")) << "nothing was made";
}

TEST_F(CliTest, ReadingTheBooksLeavesNoBackup) {
    ASSERT_EQ(Run("import-qif '" + Sample() + "'").status, 0);
    EXPECT_FALSE(fs::is_empty(home_ + "/books/Backup"));
    fs::remove_all(home_ + "/books/Backup");
    fs::create_directory(home_ + "/books/Backup");
    for (const char* args : {"list vat-rates", "list transactions", "export-qif out.qif",
                             "vat-numbers --from 2024-01-01 --to 2024-03-31",
                             "report vat-summary --from 2024-01-01 --to 2024-03-31"})
        ASSERT_EQ(Run(args).status, 0) << args;
    EXPECT_TRUE(fs::is_empty(home_ + "/books/Backup"));
    EXPECT_EQ(Run("list vat-rates").out, Run("list vatrates").out);
    EXPECT_NE(Run("list vat-rates").out.find("20%\t20%\tStandard Rate\t20.00\t0\t1\n"),
              std::string::npos);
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

// What is no file is named for what it is before the books are opened, and nothing waits on it:
// a FIFO used to hold the tool in open() for good, /dev/zero to be read for ever.
TEST_F(CliTest, ImportAndRestoreTakeOnlyFiles) {
    ASSERT_EQ(Run("init").status, 0);
    int n = 0;
    for (const special_files::NotAFile& c : special_files::NotFiles()) {
        const std::string path = home_ + "/input" + std::to_string(++n);
        c.make(path);
        for (const char* command : {"import-qif", "restore-fix"}) {
            SCOPED_TRACE(std::string(command) + " of a " + c.what);
            Result r = Run(std::string(command) + " '" + path + "'", "timeout 20 ");
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.err, "plainledger-cli: " + path + " " + c.said + "\n");
        }
    }
    const std::string huge = home_ + "/huge.qif";
    special_files::Sparse(huge, (int64_t{4} << 30) + 1, "!Type:Bank\n");
    Result r = Run("import-qif '" + huge + "' --account Bank");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "plainledger-cli: " + huge +
                         " is larger than 4 GiB, too large for a QIF or FIX file\n");
    EXPECT_EQ(Run("restore-fix missing.fix").err,
              "plainledger-cli: no such file: " + home_ + "/missing.fix\n");
    EXPECT_EQ(Run("list transactions").out, "");
}

// A tab, line end or backslash in a text is escaped, so that every record stays one row of its
// columns.
TEST_F(CliTest, ListKeepsEachRecordOnOneRow) {
    ASSERT_EQ(Run("init").status, 0);
    std::ofstream(home_ + "/one.qif") << "!Type:Bank\nD03/05'24\nU-5\nPWine\\Co\nMaTbLcRd\\e\n^\n";
    ASSERT_EQ(Run("import-qif one.qif --account Bank").status, 0);
    // Texts typed in the window may hold what an import would have made blanks.
    const std::string db = home_ + "/books/Database/WODA.zubdb";
    std::string bytes = ReadWholeFile(db);
    const std::size_t memo = bytes.find("aTbLcRd\\e");
    ASSERT_NE(memo, std::string::npos);
    bytes[memo + 1] = '\t';
    bytes[memo + 3] = '\n';
    bytes[memo + 5] = '\r';
    { std::ofstream(db, std::ios::binary | std::ios::trunc) << bytes; }
    EXPECT_EQ(
        Run("list transactions").out,
        "2024-03-05\tBank\tWine\\\\Co\tUndefined\ta\\tb\\nc\\rd\\\\e\tDebit\t5.00\t0.00\t\t\n");
    EXPECT_NE(Run("list payees").out.find("Wine\\\\Co\t"), std::string::npos);
}

// Damaged books are said before anything else; reading them writes nothing, a command that would
// write them refuses until --accept-damaged, and then saves them whole.
TEST_F(CliTest, DamagedBooksAreSaidAndWrittenOnlyWhenAccepted) {
    ASSERT_EQ(Run("import-qif '" + Sample() + "'").status, 0);
    const std::string db = home_ + "/books/Database/WODA.zubdb";
    const std::string whole = ReadWholeFile(db);
    const std::string damaged = whole.substr(0, whole.size() - 2 * 160 - 40);
    WriteWholeFile(db, damaged);
    const std::string warning = "*** ERROR *** The database file " + db + " is damaged: ";

    Result list = Run("list transactions");
    EXPECT_EQ(list.status, 0) << list.err;
    EXPECT_EQ(list.err.rfind(warning, 0), 0u) << list.err;
    EXPECT_NE(list.err.find("; a copy of the file as found is kept as " + db + "_as_found\n"),
              std::string::npos)
        << list.err;
    EXPECT_EQ(std::count(list.out.begin(), list.out.end(), '\n'), 10); // two of 12 lost
    EXPECT_TRUE(ReadWholeFile(db) == damaged);
    EXPECT_TRUE(ReadWholeFile(db + "_as_found") == damaged);

    for (const std::string& command :
         {std::string("init"), std::string("post-due"), "import-qif '" + Sample() + "'"}) {
        SCOPED_TRACE(command);
        Result r = Run(command);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err.rfind(warning, 0), 0u) << r.err;
        EXPECT_NE(r.err.find("give --accept-damaged to go on with what could be read"),
                  std::string::npos)
            << r.err;
        EXPECT_TRUE(ReadWholeFile(db) == damaged);
    }
    EXPECT_EQ(FilesIn(home_ + "/books/Database"),
              (std::vector<std::string>{"WODA.zubdb", "WODA.zubdb_as_found"}));

    Result accepted = Run("init --accept-damaged");
    EXPECT_EQ(accepted.status, 0) << accepted.err;
    Result again = Run("list transactions");
    EXPECT_EQ(again.status, 0);
    EXPECT_EQ(again.err, "");
    EXPECT_EQ(again.out, list.out);
    EXPECT_TRUE(ReadWholeFile(db + "_as_found") == damaged);
    EXPECT_NE(Run("--help").out.find("--accept-damaged"), std::string::npos);
}

TEST_F(CliTest, BooksThatCannotBeOpenedSayWhy) {
    fs::create_directories(home_ + "/books/Database/WODA.zubdb");
    Result r = Run("list accounts");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("WODA.zubdb: it is a folder, not a file"), std::string::npos) << r.err;
    EXPECT_TRUE(fs::is_directory(home_ + "/books/Database/WODA.zubdb"));
}

// The dated copy at exit on a disk that is full: the day's earlier copy stays, and the tool fails.
// A command that saved but could not leave its dated copy fails, and what stands under the
// copy's name is left alone (the copy itself is tested with the database).
TEST_F(CliTest, AFailedDatedBackupFailsTheCommand) {
    ASSERT_EQ(Run("import-qif '" + Sample() + "'").status, 0);
    const std::string backup = home_ + "/books/Backup";
    ASSERT_EQ(FilesIn(backup).size(), 1u);
    const std::string copy = backup + "/" + FilesIn(backup)[0];
    fs::remove(copy);
    fs::create_directories(copy + "/kept");
    Result r = Run("init");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Failed to back up DATABASE FILE ("), std::string::npos) << r.err;
    EXPECT_TRUE(fs::is_directory(copy + "/kept"));
    // Reading the books makes no copy, so nothing can fail there.
    EXPECT_EQ(Run("list accounts").status, 0);
}

// The VAT scheme from the terminal: shown, set and used by every output of the return; refused
// settings change nothing.
TEST_F(CliTest, VatSchemeSetShowAndTheFlatRateReturn) {
    ASSERT_EQ(Run("import-qif '" + Sample() + "'").status, 0);
    EXPECT_EQ(Run("vat-scheme show").out, "scheme\tstandard\n");

    Result set = Run("vat-scheme set --scheme flat-rate --rate 12.5");
    ASSERT_EQ(set.status, 0) << set.err;
    EXPECT_EQ(set.out, "scheme\tflat-rate\nrate\t12.5\tfrom-start\n");
    // 12.5 % of the quarter's takings of 6,360.00 with their VAT; no input tax.
    Result nums = Run("vat-numbers --from 2024-01-01 --to 2024-03-31");
    EXPECT_EQ(nums.out, "1\t795.00\n2\t0.00\n3\t795.00\n4\t0.00\n5\t795.00\n"
                        "6\t6360\n7\t0\n8\t0\n9\t0\n10\t0\n");
    EXPECT_EQ(nums.err, "Flat Rate Scheme, 12.5%\n");

    set = Run("vat-scheme set --rate 14.5 --from 2024-03-01 --first-year-until 2024-01-31 "
              "--capital-category materials Rent --capital-category Sales");
    ASSERT_EQ(set.status, 0) << set.err;
    const std::string shown = "scheme\tflat-rate\n"
                              "rate\t12.5\tfrom-start\n"
                              "rate\t14.5\t2024-03-01\n"
                              "first-year-until\t2024-01-31\n"
                              "capital-category\tMaterials\n"
                              "capital-category\tRent\n"
                              "capital-category\tSales\n";
    EXPECT_EQ(set.out, shown);
    ASSERT_EQ(Run("vat-scheme set --capital-category ''").status, 0);
    // 11.5 % of January's 1,200.00, 12.5 % of February's 2,400.00, 14.5 % of March's 2,760.00.
    Result summary = Run("report vat-summary --from 2024-01-01 --to 2024-03-31");
    ASSERT_EQ(summary.status, 0) << summary.err;
    EXPECT_NE(summary.out.find("VAT Summary Report\n\nFlat Rate Scheme, 11.5% (first year: 12.5% "
                               "less 1%) from  1-JAN-24 to 31-JAN-24, 12.5% from  1-FEB-24 to "
                               "29-FEB-24, 14.5% from  1-MAR-24 to 31-MAR-24\n\n1\t"),
              std::string::npos)
        << summary.out;
    EXPECT_NE(summary.out.find("VAT due on All sales\t    838.20"), std::string::npos);
    // The change was saved, and the day's copy of the books made.
    EXPECT_FALSE(fs::is_empty(home_ + "/books/Backup"));

    struct Refused {
        std::string args;
        int status;
        std::string message;
    } refused[] = {
        {"vat-scheme set", 2, "needs --scheme or a setting"},
        {"vat-scheme set --scheme fast", 2, "flat-rate or standard"},
        {"vat-scheme set --scheme standard --rate 5", 2, "--rate goes with --scheme flat-rate"},
        {"vat-scheme set --from 2024-01-01", 2, "--from goes with --rate"},
        {"vat-scheme set --rate 0", 2, "above 0 and below 100"},
        {"vat-scheme set --rate 12.5 --from 2024-13-01", 2, "--from 2024-13-01"},
        {"vat-scheme set --first-year-until 31/01/2024", 2, "--first-year-until 31/01/2024"},
        {"vat-scheme show --rate 3", 2, "takes no options"},
        {"vat-scheme show extra", 2, "takes 1 argument"},
        {"vat-scheme list", 2, "show or set"},
        {"vat-scheme set --capital-category Fuel Nowhere", 1,
         "no income or expense category "
         "Nowhere"},
    };
    for (const Refused& r : refused) {
        Result got = Run(r.args);
        EXPECT_EQ(got.status, r.status) << r.args << "\n" << got.err;
        EXPECT_NE(got.err.find(r.message), std::string::npos) << r.args << "\n" << got.err;
    }
    EXPECT_EQ(Run("vat-scheme show").out.substr(0, 40), shown.substr(0, 40));

    // Back to the standard scheme: the settings stay for later, the return is the standard one.
    set = Run("vat-scheme set --scheme standard");
    ASSERT_EQ(set.status, 0) << set.err;
    EXPECT_EQ(set.out.substr(0, 16), "scheme\tstandard\n");
    nums = Run("vat-numbers --from 2024-01-01 --to 2024-03-31");
    EXPECT_EQ(nums.out.substr(0, 9), "1\t1060.00");
    EXPECT_EQ(nums.err, "");
}

std::string Statement(const char* name) {
    return "'" + std::string(PL_TEST_DATA_DIR) + "/statements/" + name + "'";
}

// The account takes VAT: each new line gets the default rate, as the entry row gives it.
const char* const kLloydsProposal =
    "new\t01/09/2026\t-1250.00\tHMRC NDDS\tUndefined\tUndefined\t20%\t208.33\n"
    "new\t28/09/2026\t-180.00\tCURTIS AND CO\tUndefined\tUndefined\t20%\t30.00\n"
    "new\t29/09/2026\t-2.50\tCOSTA COFFEE 4411 CD 6747\tUndefined\tUndefined\t20%\t0.42\n"
    "new\t29/09/2026\t-2.50\tCOSTA COFFEE 4411 CD 6747\tUndefined\tUndefined\t20%\t0.42\n"
    "new\t30/09/2026\t97.31\tSTRIPE PAYMENTS UK STRIPE XPOFZ1Q9C907 185008 10 30SEP26 "
    "08:08\tUndefined\tUndefined\t20%\t16.22\n";

// A dry run shows what the import would do and leaves the books byte for byte as they were.
TEST_F(CliTest, StatementDryRunPrintsTheProposalAndWritesNothing) {
    ASSERT_EQ(Run("init").status, 0);
    // The first start after init adds each account's transfer category; the books are taken
    // as they stand after it.
    ASSERT_EQ(Run("list accounts").status, 0);
    const std::string db = home_ + "/books/Database/WODA.zubdb";
    const std::string before = ReadWholeFile(db);
    Result r = Run("import-statement " + Statement("lloyds.csv") + " --account Bank --dry-run");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, kLloydsProposal);
    EXPECT_EQ(r.err, "Dry run for Bank: 5 new lines. Nothing was stored.\n");
    EXPECT_TRUE(ReadWholeFile(db) == before);
    EXPECT_EQ(Run("list transactions").out, "");
}

// Applied, the lines are stored and saved; the same file again adds nothing, and the account it
// went into is proposed for it from then on.
TEST_F(CliTest, StatementImportAddsItsLinesOnce) {
    ASSERT_EQ(Run("init").status, 0);
    Result first = Run("import-statement " + Statement("lloyds.csv") + " --account Bank");
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(first.out, kLloydsProposal);
    EXPECT_EQ(first.err, "Imported 5 new lines into Bank.\n");
    const std::string stored = Run("list transactions").out;
    EXPECT_EQ(std::count(stored.begin(), stored.end(), '\n'), 5) << stored;
    EXPECT_NE(stored.find("2026-09-29\tBank\tUndefined\tUndefined\tCOSTA COFFEE 4411 CD "
                          "6747\tDebit\t2.50\t0.42\t20%\t\n"),
              std::string::npos)
        << stored;

    Result again = Run("import-statement " + Statement("lloyds.csv"));
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(again.err, "Imported 0 new lines into Bank; 5 duplicates.\n");
    EXPECT_EQ(std::count(again.out.begin(), again.out.end(), '\n'), 5);
    EXPECT_EQ(again.out.rfind("duplicate\t01/09/2026\t-1250.00\tHMRC NDDS\t", 0), 0u) << again.out;
    EXPECT_EQ(Run("list transactions").out, stored);
}

TEST_F(CliTest, AFileOfSeveralStatementsNamesThemAndOneIsChosen) {
    ASSERT_EQ(Run("init").status, 0);
    const std::string file = Statement("lloyds_business_three_accounts.ofx");
    const std::string listed = "1\t30-91-74\t11112222\t\t1 line\n"
                               "2\t30-91-74\t33334444\t\t2 lines\n"
                               "3\t\t552188******9012\t\t1 line\n";
    Result none = Run("import-statement " + file + " --account Bank");
    EXPECT_EQ(none.status, 2);
    EXPECT_EQ(none.out, "");
    EXPECT_EQ(none.err.rfind(listed + "plainledger-cli: lloyds_business_three_accounts.ofx holds "
                                      "3 statements: choose one with --statement N\n",
                             0),
              0u)
        << none.err;
    Result wrong = Run("import-statement " + file + " --account Bank --statement 4");
    EXPECT_EQ(wrong.status, 2);
    EXPECT_NE(wrong.err.find("--statement 4 names none of the 3 statements"), std::string::npos)
        << wrong.err;
    EXPECT_EQ(Run("list transactions").out, "");

    Result second = Run("import-statement " + file + " --account Bank --statement 2");
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(second.out, "new\t10/02/2026\t300.00\tTRANSFER FROM CURRENT\tUndefined\tUndefined\t"
                          "20%\t50.00\n"
                          "new\t28/02/2026\t4.11\tINTEREST (GROSS)\tUndefined\tUndefined\t20%\t0."
                          "69\n");
    EXPECT_EQ(second.err, "Imported 2 new lines into Bank.\n");
    // By its account number as well.
    Result byNumber = Run("import-statement " + file + " --statement 33334444 --dry-run");
    ASSERT_EQ(byNumber.status, 0) << byNumber.err;
    EXPECT_EQ(byNumber.err, "Dry run for Bank: 0 new lines; 2 duplicates. Nothing was stored.\n");
}

// A CSV file of a bank no built-in layout knows is read once its layout is defined.
TEST_F(CliTest, ALayoutDefinedReadsAnUnknownBanksFile) {
    ASSERT_EQ(Run("init").status, 0);
    std::ofstream(home_ + "/union.csv") << "Ref;When;What;Money\n"
                                           "A1;03/09/2026;Corner Shop;-4,20\n"
                                           "A2;31/02/2026;No such day;1,00\n"
                                           "A3;04/09/2026;Refund;1.234,50\n";
    Result unknown = Run("import-statement union.csv --account Bank");
    EXPECT_EQ(unknown.status, 1);
    EXPECT_NE(unknown.err.find("union.csv"), std::string::npos) << unknown.err;
    EXPECT_NE(unknown.err.find("plainledger-cli layouts add"), std::string::npos) << unknown.err;
    EXPECT_NE(unknown.err.find("--layout"), std::string::npos) << unknown.err;

    // Mistakes are refused before anything is kept.
    const std::string good = " --date 2 --date-order dmy --amount 4 --description 3";
    for (const std::string& bad : std::vector<std::string>{
             "layouts add Union --date 0 --date-order dmy --amount 4 --description 3",
             "layouts add Union --date-order dmy --amount 4 --description 3",
             "layouts add Union" + good + " --debit 4 --credit 5",
             "layouts add " + std::string(40, 'U') + good,
             "layouts add Union" + good + " --separator :", "layouts Union"}) {
        SCOPED_TRACE(bad);
        Result r = Run(bad);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find("Try 'plainledger-cli --help'"), std::string::npos) << r.err;
    }
    EXPECT_EQ(Run("layouts").out.find("Union"), std::string::npos);

    Result add =
        Run("layouts add 'Credit Union'" + good + " --reference 1 --separator ';' --decimal-comma");
    ASSERT_EQ(add.status, 0) << add.err;
    const std::string layouts = Run("layouts").out;
    EXPECT_EQ(layouts.rfind("Credit Union\town\n", 0), 0u) << layouts;
    EXPECT_NE(layouts.find("\nLloyds, Halifax, Bank of Scotland, TSB\tbuilt-in\n"),
              std::string::npos)
        << layouts;

    Result read = Run("import-statement union.csv --account Bank --layout 'credit union'");
    ASSERT_EQ(read.status, 0) << read.err;
    EXPECT_EQ(read.out, "new\t03/09/2026\t-4.20\tCorner Shop\tUndefined\tUndefined\t20%\t0.70\n"
                        "new\t04/09/2026\t1234.50\tRefund\tUndefined\tUndefined\t20%\t205.75\n"
                        "refused\t\t\t\t\t\t\t\tcannot read the date \"31/02/2026\"\t3\n");
    EXPECT_EQ(read.err, "Imported 2 new lines into Bank; 1 refused.\n");

    ASSERT_EQ(Run("layouts remove 'CREDIT UNION'").status, 0);
    EXPECT_EQ(Run("layouts").out.find("Credit Union"), std::string::npos);
    EXPECT_EQ(Run("layouts remove 'Credit Union'").status, 1);
    EXPECT_EQ(Run("import-statement union.csv --account Bank --layout 'Credit Union'").status, 1);
}

// A rule the user adds names the payee, category and rate of the lines it covers.
TEST_F(CliTest, RulesAddedGiveTheImportItsNames) {
    ASSERT_EQ(Run("init").status, 0);
    Result add = Run("rules add costa --payee 'Costa Coffee' --category 'Bank Charges' "
                     "--vat-rate 5% --account Bank");
    ASSERT_EQ(add.status, 0) << add.err;
    ASSERT_EQ(Run("rules add HMRC --payee HMRC").status, 0);
    EXPECT_EQ(Run("rules").out, "1\tcosta\tCosta Coffee\tBank Charges\t5%\tBank\tuser\n"
                                "2\tHMRC\tHMRC\t\t\t\tuser\n");
    for (const char* bad : {"rules add x --category Nowhere", "rules add x --vat-rate 17%",
                            "rules add x --account Nowhere", "rules remove 3"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(Run(bad).status, 1);
    }
    for (const char* bad : {"rules remove x", "rules remove 0", "rules add ' '", "rules drop 1",
                            "rules --payee P", "rules add costa coffee"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(Run(bad).status, 2);
    }
    EXPECT_NE(Run("rules add costa coffee --payee Costa").err.find("quote a text with blanks"),
              std::string::npos);

    Result r = Run("import-statement " + Statement("lloyds.csv") + " --account Bank");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("new\t29/09/2026\t-2.50\tCOSTA COFFEE 4411 CD 6747\tCosta Coffee\tBank "
                         "Charges\t5%\t0.12\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("new\t01/09/2026\t-1250.00\tHMRC NDDS\tHMRC\t"), std::string::npos)
        << r.out;
    EXPECT_NE(Run("list payees").out.find("Costa Coffee\t"), std::string::npos);
    // The import learnt which account the statement is of, after the user's rules.
    const std::string rules = Run("rules").out;
    EXPECT_NE(rules.find("3\t30-91-74 02344812\t\t\t\tBank\tlearnt\n"), std::string::npos) << rules;

    ASSERT_EQ(Run("rules remove 1").status, 0);
    EXPECT_EQ(Run("rules").out.rfind("1\tHMRC\tHMRC\t", 0), 0u);
}

// A file that is no statement gets the reader's sentence, fails and leaves the books alone.
TEST_F(CliTest, WhatIsNoStatementGetsASentence) {
    ASSERT_EQ(Run("init").status, 0);
    // Past the first start after init, as in StatementDryRunPrintsTheProposalAndWritesNothing.
    ASSERT_EQ(Run("list accounts").status, 0);
    const std::string db = home_ + "/books/Database/WODA.zubdb";
    const std::string before = ReadWholeFile(db);
    std::ofstream(home_ + "/empty.csv").close();
    std::ofstream(home_ + "/words.txt") << "Dear Sir,\nThank you for your letter.\n";
    std::ofstream(home_ + "/binary.csv", std::ios::binary)
        << std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    struct Case {
        std::string file;
        std::string said;
    };
    std::vector<Case> cases = {
        {"missing.csv", "missing.csv cannot be read: No such file or directory."},
        {"empty.csv", "empty.csv is empty."},
        {"binary.csv", "binary.csv holds"},
        {"words.txt", "No bank's layout fits words.txt"},
    };
    int n = 0;
    for (const special_files::NotAFile& c : special_files::NotFiles()) {
        const std::string name = "input" + std::to_string(++n);
        c.make(home_ + "/" + name);
        cases.push_back({name, name + " " + c.said + "."});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Result r = Run("import-statement '" + c.file + "' --account Bank", "timeout 20 ");
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err.rfind("plainledger-cli: " + c.said, 0), 0u) << r.err;
    }
    EXPECT_TRUE(ReadWholeFile(db) == before);
}

TEST_F(CliTest, HelpNamesTheStatementCommands) {
    const std::string help = Run("--help").out;
    for (const char* command : {"import-statement FILE", "layouts [add NAME", "rules [add TEXT"})
        EXPECT_NE(help.find(command), std::string::npos) << command;
    EXPECT_NE(Run("import-statement --help").out.find("--dry-run"), std::string::npos);
    EXPECT_NE(Run("layouts --help").out.find("--decimal-comma"), std::string::npos);
}

} // namespace
