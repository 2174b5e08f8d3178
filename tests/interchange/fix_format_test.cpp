#include "core/interchange/fix_format.h"
#include "core/interchange/qif_format.h"
#include "core/ledger/fix_restore.h"
#include "core/ledger/qif_import.h"
#include "core/runtime/status.h"

#include "interchange/books_fixture.h"
#include "support/statement_records.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

namespace {

// The backup of the fixture, with 0x01 shown as "|".
const char* const kFixtureBackup = R"(!
! TAVO backup, 15-MARM-2024, 14:30
!
!
! Options
!	1	Message Type
!	11	InstallationDate
!	23	AutoBackupOnExit
!	24	AutoSaveManualEntries
!	25	Width
!	26	Height
!	27	AccountEntry
!	28	YearStart
!	29	YearEne
!	30	QuarterStart
!	31	QuarterStart
!	32	Col Widths
!	33	Col Widths
1=O|11=19723|23=Y|24=F|25=800|26=600|27=Bank|28=19723|29=20088|30=19783|31=19813|32=9|22=30|22=31|22=32|22=33|22=34|22=35|22=36|22=37|22=38|33=8|22=60|22=61|22=62|22=63|22=64|22=65|22=66|22=67
!
! Categories
!	1	Message Type
!	2	Name
!	3	Comment
!	4	CategoryType
!	8	ExclInCashFlow
!	18	Default Vat Rate
1=C|2=Sales|3=Shop sales|4=1|18=20%
1=C|2=Travel|4=2|8=Y|18=20%
!
! Accounts
!	1	Message Type
!	2	Name
!	3	Comment
!	4	AccountType
!	6	CanReconcile
!	7	VatIsApplicable
!	8	ExclInCashFlow
!	9	LastStatementDate
!	10	LastEndingBalance
!	21	ColHdgs
1=A|2=Bank|3=Main account|5=0|6=Y|7=Y|9=19783|10=1500.25|21=2|22=Payment|22=Deposit
1=A|2=Petty Cash|5=1|8=Y|21=2|22=Debit|22=Credit
!
! Payees
!	1	Message Type
!	2	Name
!	3	Comment
!	5	EC Customer
!	4	SpecialInternal
1=P|2=Acme Ltd|3=Sales|5=Y
1=P|2=Nobody
1=P|2=Rail Co|3=Travel
1=P|2=Undefined|4=Y
!
! VatRates
!	1	Message Type
!	5	Order
!	2	Name
!	18	Percentage
!	3	Comment
!	4	SpecialInternal
!	15	Default
1=V|18=0.00|3=Vat n/a, aka Zero rate|4=1
1=V|5=20%|2=20%|18=20.00|3=Standard Rate|15=Y
1=V|5=5%|2=5%|18=5.00|3=Reduced Rate
1=V|5=9 Fuel|2=Fuel|18=17.50|3=Fuel scale
1=V|5=Specific|2=Specific|18=0.00|3=Non Standard <amount>|4=2
!
! RegularTransaction
!	1	Message Type
!	2	Name
!	3	Comment
!	4	AccountType
!	11	last_executed
!	12	frequency
!	13	account
!	14	payee
!	15	category
!	16	AmountType
!	17	GrossAmount
!	18	VatRate
1=R|11=19787|12=0|13=Bank|14=Acme Ltd|15=Sales|3=Monthly fee|16=1|17=120.00|18=20%
!
! TransactionRecord
!	1	Message Type
!	11	tx_date
!	13	account
!	14	payee
!	15	category
!	3	Comment
!	19	Reconciled
!	16	AmountType
!	17	GrossAmount
!	20	VatAmount
1=T|11=19783|13=Petty Cash|14=Undefined|15=Travel|16=0|17=10.00|20=0.00
1=T|11=19787|13=Bank|14=Acme Ltd|15=Sales|3=Invoice 17|19=Y|16=1|17=120.00|20=20.00
1=T|11=19797|13=Bank|14=Rail Co|15=Travel|3=Train|16=0|17=42.50|20=7.08
1=T|11=19802|13=Bank|15=[Bank]|3=To savings|16=0|17=50.00|20=0.00
)";

std::string WithSeparators(std::string text) {
    for (char& c : text)
        if (c == '|') c = '\x01';
    return text;
}

class FixFormat : public BooksTest {
protected:
    std::string Backup(Books& from) {
        const std::string path = folder / "backup.fix";
        EXPECT_EQ(App::DoExPortFIX(from, path), 0);
        return path;
    }
};

TEST_F(FixFormat, WritesTheBackupByteForByte) {
    FillFixture(books.data);
    const std::string path = folder / "sub/books.fix";
    ASSERT_EQ(App::DoExPortFIX(books, path), 0);
    EXPECT_EQ(ReadWholeFile(path), WithSeparators(kFixtureBackup));
    EXPECT_TRUE(port.statuses.empty());
}

TEST_F(FixFormat, EmptyTitlesKeepTheirPlacesInTheGroup) {
    // Only an empty debit title before a credit title needs a placeholder; the built-in accounts
    // have no titles at all and are written as the format has it.
    AddAccount(books.data, "Bank", 0, "", "");
    AddAccount(books.data, "Card", 2, "Owed", "");
    AddAccount(books.data, "Loan", 2, "", "Paid");
    const std::string path = Backup(books);
    const std::string text = ReadWholeFile(path);
    EXPECT_NE(text.find(WithSeparators("\n1=A|2=Bank|5=0|21=2\n"
                                       "1=A|2=Card|5=2|21=2|22=Owed\n"
                                       "1=A|2=Loan|5=2|21=2|22= |22=Paid\n")),
              std::string::npos);

    RecordingPort otherPort;
    Books other(otherPort);
    LineReader reader(otherPort);
    ASSERT_TRUE(reader.OpenMemory(text));
    ReadFix(other.data, reader);
    EXPECT_EQ(Describe(other.data.accounts),
              (std::vector<std::string>{"Bank||0|0|0|0|0|0.00||", "Card||2|0|0|0|0|0.00|Owed|",
                                        "Loan||2|0|0|0|0|0.00||Paid"}));
}

TEST_F(FixFormat, BackupThenRestoreIntoEmptyBooksGivesEverythingBack) {
    RecordingPort sourcePort;
    Books source(sourcePort);
    FillFixture(source.data);
    const std::string path = Backup(source);

    books.data.options = NewDatabaseOptions();
    ASSERT_TRUE(books.db.Create(books.data.options));
    int announced = 0;
    const auto heard =
        books.changes.Subscribe([&](const Change& c) { announced += c.Everything(); });
    RestoreResult result;
    ASSERT_EQ(RestoreFix(books, path, &result), 0);
    const DataSet& got = books.data;
    const DataSet& want = source.data;

    // Every option but the version, title and record size, which stay those of the program.
    Options options = want.options;
    std::memcpy(options.Version, got.options.Version, sizeof options.Version);
    std::memcpy(options.Title, got.options.Title, sizeof options.Title);
    options.RecordSize = got.options.RecordSize;
    EXPECT_EQ(std::memcmp(&got.options, &options, sizeof(Options)), 0);
    EXPECT_STREQ(got.options.Version, "v1.6");
    EXPECT_EQ(Describe(got.accounts), Describe(want.accounts));
    // The used categories of the backup, with the built-in ones and the accounts' transfer
    // categories that start-up would make.
    EXPECT_EQ(Describe(got.categories),
              (std::vector<std::string>{"[Bank]||0|1|", "[Petty Cash]||0|1|", "Bank Charges||0|0|",
                                        "Sales|Shop sales|1|0|20%", "Travel||2|1|20%",
                                        "Undefined||0|0|"}));
    EXPECT_EQ(Describe(got.payees),
              (std::vector<std::string>{"Acme Ltd|Sales|1|0", "Nobody||0|0", "Opening Balance||0|1",
                                        "Rail Co|Travel|0|0", "Service Charges||0|1",
                                        "Transfer Money||0|1", "Undefined||0|1"}));
    EXPECT_EQ(Describe(got.vatRates), Describe(want.vatRates));
    EXPECT_EQ(Describe(got.regulars), Describe(want.regulars));
    // The internal transfer category is not backed up: the transfer gets the "Undefined" one,
    // as the missing payee gets the "Undefined" payee.
    std::vector<std::string> transactions = Describe(want.transactions);
    transactions[3] = "19802|Bank|Undefined|Undefined|To savings|0|0|50.0000|0.0000|rate ";
    EXPECT_EQ(Describe(got.transactions), transactions);
    EXPECT_EQ(UseCount(got.accounts, "Bank"), 3);
    EXPECT_EQ(UseCount(got.categories, "Travel"), 2);
    EXPECT_EQ(UseCount(got.payees, "Undefined"), 2);
    // The restored books are in the file already.
    EXPECT_FALSE(port.Unsaved());
    EXPECT_EQ(announced, 1);
    EXPECT_EQ(RestoreMessage(result), "Done, 4 transactions restored; the books held before are "
                                      "kept as " +
                                          books.BackupFolder() + "/WODA.zubdb_2024-03-15");
}

// A restore replaces the books: restoring the backup of the books held gives them once, not
// twice, and whatever still points at a record it replaced finds it deleted.
TEST_F(FixFormat, RestoringIntoHeldBooksReplacesThem) {
    FillFixture(books.data);
    ASSERT_TRUE(books.db.Create(books.data.options));
    ASSERT_EQ(books.db.StoreFile(), 0);
    const std::string path = Backup(books);
    const std::string before = ReadWholeFile(books.db.Path());
    const auto accounts = Describe(books.data.accounts);
    const auto rates = Describe(books.data.vatRates);
    const auto regulars = Describe(books.data.regulars);
    std::vector<std::string> transactions = Describe(books.data.transactions);
    transactions[3] = "19802|Bank|Undefined|Undefined|To savings|0|0|50.0000|0.0000|rate ";
    RecordNode* oldBank = books.data.accounts.Find("Bank");
    RecordNode* oldFirst = books.data.transactions.First();

    RestoreResult result;
    ASSERT_EQ(RestoreFix(books, path, &result), 0);
    EXPECT_EQ(Describe(books.data.accounts), accounts);
    EXPECT_EQ(Describe(books.data.vatRates), rates);
    EXPECT_EQ(Describe(books.data.regulars), regulars);
    EXPECT_EQ(Describe(books.data.transactions), transactions);
    EXPECT_EQ(UseCount(books.data.payees, "Acme Ltd"), 1);
    EXPECT_EQ(UseCount(books.data.accounts, "Bank"), 3);
    EXPECT_EQ(books.data.categories.Find("Unused"), nullptr); // never used, so never backed up
    EXPECT_EQ(oldBank->image.type(), REC_DELETED);
    EXPECT_EQ(oldFirst->image.type(), REC_DELETED);
    EXPECT_NE(books.data.accounts.Find("Bank"), oldBank);
    // The books held before are in the day's copy, which the result names; the file holds the
    // restored books once.
    const std::string copy = books.BackupFolder() + "/WODA.zubdb_2024-03-15";
    EXPECT_EQ(result.keptAs, copy);
    EXPECT_EQ(result.transactions, 4u);
    EXPECT_TRUE(ReadWholeFile(copy) == before);
    books.db.Close();
    RecordingPort loadPort;
    Books loaded(loadPort);
    loaded.db.SetLocation(books.DatabaseFolder(), "/WODA.zubdb");
    ASSERT_TRUE(loaded.db.Open() && loaded.db.Load());
    EXPECT_EQ(Describe(loaded.data.transactions), transactions);
    EXPECT_EQ(loaded.data.regulars.Size(), 1u);
    EXPECT_TRUE(loadPort.errors.empty());
}

TEST_F(FixFormat, RestoreNumbersEveryRecordInTheNewFile) {
    FillFixture(books.data);
    books.data.options.AutoSaveManualEntries = 1;
    ASSERT_TRUE(books.db.Create(books.data.options));
    ASSERT_EQ(books.db.StoreFile(), 0);
    const std::string path = Backup(books);

    ASSERT_EQ(RestoreFix(books, path), 0);
    // Every record in memory has its place in the new file, so write-through finds it there.
    int32_t highest = 0;
    for (const RecordList* list :
         {&books.data.accounts, &books.data.categories, &books.data.payees, &books.data.vatRates,
          &books.data.regulars, &books.data.transactions})
        for (const RecordNode* n = list->First(); n; n = n->next) {
            EXPECT_GT(n->image.recno(), 1) << Describe(n);
            highest = std::max(highest, n->image.recno());
        }
    EXPECT_EQ(books.db.NextRecno(), highest + 1);

    books.db.Close();
    RecordingPort loadPort;
    Books loaded(loadPort);
    loaded.db.SetLocation(books.DatabaseFolder(), "/WODA.zubdb");
    ASSERT_TRUE(loaded.db.Open());
    ASSERT_TRUE(loaded.db.Load());
    EXPECT_EQ(loaded.data.transactions.Size(), 4u);
    EXPECT_EQ(Describe(loaded.data.accounts), Describe(books.data.accounts));
    EXPECT_EQ(Describe(loaded.data.categories), Describe(books.data.categories));
}

TEST_F(FixFormat, TheReplacedFileIsBackedUpOrNothingIsRestored) {
    FillFixture(books.data);
    ASSERT_TRUE(books.db.Create(books.data.options));
    ASSERT_EQ(books.db.StoreFile(), 0);
    const std::string path = Backup(books);
    const std::string before = ReadWholeFile(books.db.Path());

    // Without its backup the file would be lost: the restore does not start.
    std::filesystem::remove_all(books.BackupFolder());
    EXPECT_NE(RestoreFix(books, path), 0);
    EXPECT_EQ(port.LastError().rfind("Failed to back up DATABASE FILE, nothing restored", 0), 0u);
    EXPECT_TRUE(books.db.IsOpen());
    EXPECT_EQ(ReadWholeFile(books.db.Path()), before);
    EXPECT_EQ(books.data.transactions.Size(), 4u);

    // With it, the day's copy holds the old file and the database file the restored books.
    std::filesystem::create_directories(books.BackupFolder());
    ASSERT_EQ(RestoreFix(books, path), 0);
    EXPECT_EQ(ReadWholeFile(books.BackupFolder() + "/WODA.zubdb_2024-03-15"), before);
    EXPECT_NE(ReadWholeFile(books.db.Path()), before);
    EXPECT_FALSE(port.Unsaved());
}

// Damaged books have their copy as found already: the restore names it and makes no dated copy
// of the damaged file, which could replace a good one of the day.
TEST_F(FixFormat, RestoreIntoDamagedBooksKeepsThemAsFound) {
    FillFixture(books.data);
    ASSERT_TRUE(books.db.Create(books.data.options));
    ASSERT_EQ(books.db.StoreFile(), 0);
    const std::string path = Backup(books);
    books.db.Close();
    const std::string whole = ReadWholeFile(books.db.Path());
    const std::string damaged = whole.substr(0, whole.size() - 100);
    WriteWholeFile(books.db.Path(), damaged);
    RecordingPort damagedPort;
    Books held(damagedPort);
    held.programFolder = books.programFolder;
    held.db.SetLocation(books.DatabaseFolder(), "/WODA.zubdb");
    ASSERT_TRUE(held.db.Open() && held.db.Load());
    ASSERT_TRUE(held.db.Damaged());

    RestoreResult result;
    ASSERT_EQ(RestoreFix(held, path, &result), 0);
    EXPECT_EQ(result.keptAs, books.db.Path() + "_as_found");
    EXPECT_TRUE(ReadWholeFile(result.keptAs) == damaged);
    EXPECT_TRUE(FilesIn(books.BackupFolder()).empty());
    EXPECT_FALSE(held.db.Damaged());
    EXPECT_EQ(held.data.transactions.Size(), 4u);
}

TEST_F(FixFormat, AMissingFileLeavesTheDatabaseAlone) {
    FillFixture(books.data);
    ASSERT_TRUE(books.db.Create(books.data.options));
    ASSERT_EQ(books.db.StoreFile(), 0);
    const int32_t next = books.db.NextRecno();
    const std::string path = folder / "missing.fix";
    EXPECT_NE(RestoreFix(books, path), 0);
    EXPECT_EQ(port.LastStatus(), "Error, Line 0, Failed to open " + path + " ");
    EXPECT_TRUE(books.db.IsOpen());
    EXPECT_EQ(books.db.NextRecno(), next);
    EXPECT_EQ(books.data.transactions.Size(), 4u);
}

TEST_F(FixFormat, WithoutAnOpenDatabaseNothingIsRestored) {
    FillFixture(books.data);
    const std::string path = Backup(books);
    books.db.SetLocation(folder / "gone", "/WODA.zubdb");
    EXPECT_NE(RestoreFix(books, path), 0);
    EXPECT_EQ(port.LastError(), "Failed to open DATABASE FILE, nothing restored");
    EXPECT_FALSE(books.db.IsOpen());
    EXPECT_EQ(books.data.transactions.Size(), 4u);
}

TEST_F(FixFormat, AFileThatCannotBeCreatedIsReported) {
    FillFixture(books.data);
    std::filesystem::create_directories(folder / "taken");
    WriteWholeFile(folder / "taken/x", "");
    const std::string path = folder / "taken/x/books.fix";
    EXPECT_NE(App::DoExPortFIX(books, path), 0);
    EXPECT_EQ(port.LastStatus(), "Error, Failed to create " + path);
}

// Anything but a complete FIX backup is refused before the books are touched.
TEST_F(FixFormat, AFileThatIsNotACompleteBackupRestoresNothing) {
    FillFixture(books.data);
    ASSERT_TRUE(books.db.Create(books.data.options));
    ASSERT_EQ(books.db.StoreFile(), 0);
    const std::string good = ReadWholeFile(Backup(books));
    const std::string before = ReadWholeFile(books.db.Path());
    struct Case {
        const char* what;
        std::string text;
        std::string status;
    };
    std::string noise(4000, '\0');
    for (std::size_t i = 0; i < noise.size(); ++i)
        noise[i] = static_cast<char>((i * 7919 + 13) % 251);
    const std::string notBackup = " is not a FIX backup; nothing restored";
    const std::string cutShort = " is cut short (its last line has no line end); nothing restored";
    const Case cases[] = {
        {"random bytes", noise, notBackup},
        {"a QIF file", "!Type:Cat\nNSales\nI\n^\n", notBackup},
        {"the banner only", good.substr(0, good.find("! Options")), notBackup},
        {"no banner", good.substr(good.find("! Options")), notBackup},
        {"cut in the last line", good.substr(0, good.size() - 5), cutShort},
        {"cut in the middle", good.substr(0, good.size() / 2 + 3), cutShort},
    };
    const std::string path = folder / "input.fix";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteWholeFile(path, c.text);
        port.statuses.clear();
        EXPECT_EQ(RestoreFix(books, path), KEM_S_FILE_ORGANISATION);
        EXPECT_EQ(port.LastStatus(), "Error, " + path + c.status);
        EXPECT_TRUE(ReadWholeFile(books.db.Path()) == before);
        EXPECT_TRUE(FilesIn(books.BackupFolder()).empty());
        EXPECT_EQ(books.data.transactions.Size(), 4u);
    }
    WriteWholeFile(path, "");
    EXPECT_NE(RestoreFix(books, path), 0);
    EXPECT_EQ(port.LastStatus(), "Error, Line 0, File is empty.");
    EXPECT_TRUE(ReadWholeFile(books.db.Path()) == before);
}

// No output may take the place of the open database file, under any of its names, or of one of
// its dated backup copies.
TEST_F(FixFormat, OutputsOntoTheBooksAreRefused) {
    FillFixture(books.data);
    ASSERT_TRUE(books.db.Create(books.data.options));
    ASSERT_EQ(books.db.StoreFile(), 0);
    const std::string db = books.db.Path();
    const std::string copy = books.BackupFolder() + "/WODA.zubdb_2024-03-14";
    WriteWholeFile(copy, "yesterday's copy");
    std::filesystem::create_symlink(db, folder / "link.zubdb");
    std::filesystem::create_hard_link(db, folder / "hard.zubdb");
    const std::string before = ReadWholeFile(db);
    for (const std::string& path : {db, folder / "link.zubdb", folder / "hard.zubdb", copy,
                                    books.BackupFolder() + "/WODA.zubdb_2024-03-15"}) {
        SCOPED_TRACE(path);
        port.statuses.clear();
        EXPECT_NE(App::DoExPortFIX(books, path), 0);
        EXPECT_EQ(port.LastStatus().rfind("Error, Failed to create " + path + " (it is ", 0), 0u)
            << port.LastStatus();
        EXPECT_NE(App::DoExPortQIF(books, path), 0);
        EXPECT_TRUE(ReadWholeFile(db) == before);
        EXPECT_EQ(ReadWholeFile(copy), "yesterday's copy");
        EXPECT_FALSE(std::filesystem::exists(path + "_bak"));
    }
    EXPECT_EQ(FilesIn(books.BackupFolder()), std::vector<std::string>{"WODA.zubdb_2024-03-14"});
    // The Backup folder itself stays a place for other files.
    EXPECT_EQ(App::DoExPortFIX(books, books.BackupFolder() + "/books.fix"), 0);
}

// A tab in an imported memo or name would cut the FIX line and shift the amounts behind it.
TEST_F(FixFormat, ControlCharactersInImportedTextBecomeBlanks) {
    EXPECT_EQ(TextForBooks("a\tb\r\x01"
                           "c\x7f\xC2\xA3"),
              "a b  c _");
    books.data.options = NewDatabaseOptions();
    ASSERT_TRUE(books.db.Create(books.data.options));
    const std::string qif = folder / "bank.qif";
    WriteWholeFile(qif, "!Option:AutoSwitch\n!Account\nNBank\nTBank\n^\n!Clear:AutoSwitch\n"
                        "!Account\nNBank\n^\n!Type:Bank\nD03/ 1'24\nU-120.00\nPShell\tGarage\n"
                        "MDiesel\tand\toil\nLFuel\n^\n");
    ASSERT_EQ(ImportQif(books, qif), 0);
    ASSERT_EQ(books.data.transactions.Size(), 1u);
    const TransactionRecord& t = books.data.transactions.First()->image.transaction;
    EXPECT_EQ(FieldText(t.Comment), "Diesel and oil");
    EXPECT_EQ(Describe(t.payee), "Shell Garage||0|0");

    const std::string text = ReadWholeFile(Backup(books));
    for (std::size_t start = 0, end; start < text.size(); start = end + 1) {
        end = text.find('\n', start);
        const std::string line = text.substr(start, end - start);
        if (line[0] != '!') {
            EXPECT_EQ(line.find('\t'), std::string::npos) << line;
        }
    }
    RecordingPort otherPort;
    Books other(otherPort);
    other.programFolder = folder / "other";
    std::filesystem::create_directories(other.DatabaseFolder());
    std::filesystem::create_directories(other.BackupFolder());
    other.db.SetLocation(other.DatabaseFolder(), "/WODA.zubdb");
    other.data.options = NewDatabaseOptions();
    ASSERT_TRUE(other.db.Create(other.data.options));
    ASSERT_EQ(RestoreFix(other, folder / "backup.fix"), 0);
    ASSERT_EQ(other.data.transactions.Size(), 1u);
    EXPECT_EQ(Describe(other.data.transactions.First()),
              "19783|Bank|Shell Garage|Fuel|Diesel and oil|0|0|120.0000|0.0000|rate ");
}

// A VAT scheme follows the transactions in a section of its own, and a restore puts it back in
// place of the one held; books without one are backed up as before (the byte-for-byte test).
TEST_F(FixFormat, TheVatSchemeIsBackedUpAndRestored) {
    FillFixture(books.data);
    VatScheme& scheme = books.data.vatScheme;
    scheme.flatRate = true;
    scheme.SetRate(0, 12.5);
    scheme.SetRate(kMar15, 16.5);
    scheme.firstYearUntil = kMar5;
    scheme.AddCapitalCategory("Travel");
    const std::string path = Backup(books);
    const std::string text = ReadWholeFile(path);
    const std::string expectedTail = WithSeparators("!\n"
                                                    "! VatScheme\n"
                                                    "!\t1\tMessage Type\n"
                                                    "!\t4\tEntry\n"
                                                    "!\t5\tScheme\n"
                                                    "!\t11\tDate\n"
                                                    "!\t18\tPercentage\n"
                                                    "!\t2\tCategory\n"
                                                    "1=S|4=0|5=1|11=19787\n"
                                                    "1=S|4=1|11=0|18=12.50\n"
                                                    "1=S|4=1|11=19797|18=16.50\n"
                                                    "1=S|4=2|2=Travel\n");
    EXPECT_EQ(text, WithSeparators(kFixtureBackup) + expectedTail);

    RecordingPort otherPort;
    Books other(otherPort);
    other.data.vatScheme.SetRate(0, 9);
    other.data.vatScheme.AddCapitalCategory("Old");
    LineReader reader(otherPort);
    const std::string twice = text + text; // read twice over: nothing doubles
    ASSERT_TRUE(reader.OpenMemory(twice));
    ReadFix(other.data, reader);
    EXPECT_EQ(other.data.vatScheme, scheme);
}

// A restore replaces the books' VAT scheme too: a backup of books on the standard scheme
// leaves no flat rate behind.
TEST_F(FixFormat, RestoringABackupWithoutASchemeLeavesTheStandardScheme) {
    FillFixture(books.data);
    ASSERT_TRUE(books.db.Create(books.data.options));
    const std::string path = Backup(books);
    books.data.vatScheme.flatRate = true;
    books.data.vatScheme.SetRate(0, 12.5);
    books.data.vatScheme.AddCapitalCategory("Travel");
    ASSERT_EQ(RestoreFix(books, path), 0);
    EXPECT_EQ(books.data.vatScheme, VatScheme{});
}

// What bank statements taught the books follows in sections of its own (after the VAT scheme
// when there is one), and a restore puts it in place of what the books held.
TEST_F(FixFormat, StatementRecordsAreBackedUpAndRestored) {
    FillFixture(books.data);
    ASSERT_TRUE(books.db.Create(books.data.options));
    const std::string plain = folder / "plain.fix";
    ASSERT_EQ(App::DoExPortFIX(books, plain), 0);
    books.data.importRules = statement_records::Rules();
    books.data.bankLayouts = statement_records::Layouts();
    books.data.importedLines = statement_records::Lines(books.data.accounts.Find("Bank"), kMar5);
    const std::string path = Backup(books);
    const std::string text = ReadWholeFile(path);
    const std::string expectedTail = WithSeparators(
        "!\n"
        "! ImportRules\n"
        "!\t1\tMessage Type\n"
        "!\t4\tKind\n"
        "!\t3\tText\n"
        "!\t13\taccount\n"
        "!\t14\tpayee\n"
        "!\t15\tcategory\n"
        "!\t35\tHasVatRate\n"
        "!\t18\tVatRate\n"
        "!\t34\tLearnt\n"
        "1=I|4=0|3=COSTA|14=Costa Coffee|15=Travel|35=Y|18=20%\n"
        "1=I|4=1|3=30-91-74 12345678|13=Bank\n"
        "1=I|4=0|3=RAIL TICKETS|13=Bank|14=Rail Co|35=Y|34=Y\n"
        "!\n"
        "! BankLayouts\n"
        "!\t1\tMessage Type\n"
        "!\t2\tName\n"
        "!\t36\tSeparator\n"
        "!\t37\tQuote\n"
        "!\t38\tSkipLines\n"
        "!\t39\tHeader\n"
        "!\t40\tDateColumn\n"
        "!\t41\tDateOrder\n"
        "!\t42\tAmountColumn\n"
        "!\t43\tDebitColumn\n"
        "!\t44\tCreditColumn\n"
        "!\t45\tNegate\n"
        "!\t46\tDescriptionColumns\n"
        "!\t47\tReferenceColumn\n"
        "!\t48\tDecimalComma\n"
        "1=L|2=Credit Union|36=9|37=0|38=3|39=F|40=2|41=2|42=5|43=0|44=0|45=Y|46=3,4,7|47=1|48=F\n"
        "1=L|2=Sparkasse|36=59|37=34|38=0|39=Y|40=1|41=1|42=0|43=6|44=7|45=F|46=5|47=0|48=Y\n"
        "!\n"
        "! ImportedLines\n"
        "!\t1\tMessage Type\n"
        "!\t13\taccount\n"
        "!\t11\ttx_date\n"
        "!\t49\tLineDate\n"
        "!\t16\tAmountType\n"
        "!\t17\tGrossAmount\n"
        "!\t3\tDescription\n"
        "!\t50\tBankId\n"
        "!\t51\tArchived\n"
        "1=B|13=Bank|11=19787|49=19787|16=0|17=2.50|3=COSTA COFFEE 1234\n"
        "1=B|13=Bank|11=19787|49=19789|16=1|17=9999999999.99|3=ACME LTD INVOICE 17|50=" +
        statement_records::Lines(nullptr, kMar5)[1].bankId + "|51=Y\n");
    EXPECT_EQ(text, WithSeparators(kFixtureBackup) + expectedTail);

    // Restored in place of what the books held: the lines find the restored account.
    books.data.importRules.push_back(statement_records::Rules()[0]);
    ASSERT_EQ(RestoreFix(books, path), 0);
    EXPECT_EQ(books.data.importRules, statement_records::Rules());
    EXPECT_EQ(books.data.bankLayouts, statement_records::Layouts());
    EXPECT_EQ(books.data.importedLines,
              statement_records::Lines(books.data.accounts.Find("Bank"), kMar5));

    // A backup of books that never imported a statement leaves none of it behind.
    ASSERT_EQ(RestoreFix(books, plain), 0);
    EXPECT_TRUE(books.data.importRules.empty());
    EXPECT_TRUE(books.data.bankLayouts.empty());
    EXPECT_TRUE(books.data.importedLines.empty());
}

// Statement records the books cannot hold are refused by line, as every other record is.
TEST(FixRead, RefusesStatementRecordsTheBooksCannotHold) {
    const std::string lines[] = {
        "1=I|4=0|3=TESCO|14=Tesco",                       // taken
        "1=I|4=0|14=Tesco",                               // no text
        "1=I|4=5|3=TESCO",                                // no such kind
        "1=L|2=Mine|36=44|40=1|42=3|46=2,4",              // taken
        "1=L|36=44|40=1",                                 // no name
        "1=L|2=Other|46=3,x",                             // a column that is no number
        "1=L|2=Other|40=1001",                            // a column out of reach
        "1=L|2=Other|36=300",                             // no character
        "1=L|2=MINE",                                     // a second of the name
        "1=B|13=Bank|11=19787|49=19789|16=0|17=2.50|3=X", // taken
        "1=B|13=Savings|11=19787|49=19787|16=0|17=2.50",  // an account not in the backup
        "1=B|13=Bank|49=19787|16=0|17=2.50",              // no day
        "1=B|13=Bank|11=19787|49=47482|16=0|17=2.50",     // after 2099
        "1=B|13=Bank|11=19787|49=19787|16=3|17=2.50",     // no such side
        "1=B|13=Bank|11=19787|49=19787|16=0|17=-2.50",    // a negative amount
        "1=B|13=Bank|11=19787|49=19787|16=0|17=1e308",    // past the books' limit
    };
    std::string text = "1=A|2=Bank|5=0\n";
    for (const std::string& line : lines)
        text += line + "\n";
    text = WithSeparators(text);
    RecordingPort port;
    Books b(port);
    LineReader reader(port);
    ASSERT_TRUE(reader.OpenMemory(text));
    const FixReadResult result = ReadFix(b.data, reader);
    EXPECT_EQ(result.refused, 13);
    EXPECT_EQ(result.refusedLines, (std::vector<int>{3, 4, 6, 7, 8}));
    ASSERT_EQ(b.data.importRules.size(), 1u);
    EXPECT_EQ(b.data.importRules[0].payee, "Tesco");
    ASSERT_EQ(b.data.bankLayouts.size(), 1u);
    EXPECT_EQ(b.data.bankLayouts[0].separator, ',');
    EXPECT_EQ(b.data.bankLayouts[0].descriptionColumns, (std::vector<int>{2, 4}));
    ASSERT_EQ(b.data.importedLines.size(), 1u);
    EXPECT_EQ(b.data.importedLines[0].lineDate, 19789);
    EXPECT_EQ(b.data.importedLines[0].pence, 250);
}

// Hand-edited and damaged lines: what each one gives.
TEST(FixRead, ReadsHandEditedAndDamagedLines) {
    const std::string text =
        WithSeparators("! a comment line\n"
                       "\n"
                       "   \t\n"
                       "1=A|2=Savings   |5=0|6=T|7=F|8=y|21=2|22=Out|22=In\n"
                       "1=A|2=" +
                       std::string(130, 'L') +
                       "|5=3\n"
                       "1=P|2=Shop|4=F|5=T\n"
                       "1=C|2=Fuel|4=2|18=5%|8=Y\n"
                       "1=X|2=Ignored\n"
                       "2=NoKind\n"
                       "1=T|11=19787|13=Savings|14=Nobody Known|15=Fuel|17=60.00|20=10.00|16=1\n"
                       "1=T|11=19788|13=Savings|14=Shop|15=Fu\n"
                       "1=T|11=19789|13=\x80Savings|17=1x|20=0.004\n");
    RecordingPort port;
    Books b(port);
    RecordImage undefinedPayee{};
    undefinedPayee.payee.type = REC_PAYEE;
    SetField(undefinedPayee.payee.Name, "Undefined");
    b.data.payees.InsertAlphabetically(undefinedPayee);

    LineReader reader(port);
    ASSERT_TRUE(reader.OpenMemory(text));
    const FixReadResult result = ReadFix(b.data, reader);

    EXPECT_EQ(Describe(b.data.accounts),
              (std::vector<std::string>{std::string(21, 'L') + "||3|0|0|0|0|0.00||",
                                        "Savings||0|1|0|0|0|0.00|Out|In"}));
    EXPECT_EQ(Describe(b.data.payees), (std::vector<std::string>{"Shop||1|0", "Undefined||0|0"}));
    EXPECT_EQ(Describe(b.data.categories), std::vector<std::string>{"Fuel||2|1|5%"});
    // A name not in the backup, an account that cannot be looked up and an amount that is no
    // number refuse their transactions; a category that is not there and absent amounts do not.
    EXPECT_EQ(Describe(b.data.transactions),
              std::vector<std::string>{"19788|Savings|Shop|-||0|0|0.0000|0.0000|rate "});
    EXPECT_EQ(result.refused, 2);
    EXPECT_EQ(result.refusedLines, (std::vector<int>{10, 12}));
    // The built-in VAT rates arrive with the first transaction.
    EXPECT_EQ(b.data.vatRates.Size(), 4u);
    EXPECT_TRUE(port.statuses.empty());
}

// Lines of a backup, with one of them replaced by a hostile one (or the hostile one put in after
// it): each is refused whole and named by its line, and the rest is read as without it.
TEST(FixRead, RefusesRecordsTheBooksCannotHold) {
    std::vector<std::string> lines;
    const std::string fixture = kFixtureBackup;
    for (std::size_t start = 0, end; start < fixture.size(); start = end + 1) {
        end = fixture.find('\n', start);
        lines.push_back(fixture.substr(start, end - start));
    }
    auto at = [&](std::string_view prefix) {
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (lines[i].rfind(prefix, 0) == 0) return i;
        ADD_FAILURE() << prefix;
        return std::size_t{0};
    };
    const std::string train = "1=T|11=19797|13=Bank|14=Rail Co|15=Travel|";
    const std::string trainTail = "|16=0|17=42.50|20=7.08";
    struct Case {
        const char* what;
        std::string line; // the line replaced, or the one after which the hostile line goes
        bool insert;
        std::string hostile;
    };
    const std::string megabyte(1 << 20, 'c');
    const Case cases[] = {
        {"amount 1e308", train, false, train + "3=Train|16=0|17=1e308|20=7.08"},
        {"amount NaN", train, false, train + "3=Train|16=0|17=NaN|20=7.08"},
        {"amount 99999999999999999", train, false,
         train + "3=Train|16=0|17=99999999999999999|20=7.08"},
        {"amount past 9,999,999,999.99", train, false,
         train + "3=Train|16=0|17=-10000000000.00|20=7.08"},
        {"VAT amount of digits beyond a double", train, false,
         train + "3=Train|16=0|17=42.50|20=" + std::string(400, '9')},
        {"date abc", train, false, "1=T|11=abc|13=Bank|14=Rail Co|15=Travel|3=Train" + trainTail},
        {"date -5", train, false, "1=T|11=-5|13=Bank|14=Rail Co|15=Travel|3=Train" + trainTail},
        {"date in the year 275755", train, false,
         "1=T|11=99999999|13=Bank|14=Rail Co|15=Travel|3=Train" + trainTail},
        {"1 January 1970", train, false,
         "1=T|11=0|13=Bank|14=Rail Co|15=Travel|3=Train" + trainTail},
        {"after 2099", train, false,
         "1=T|11=47482|13=Bank|14=Rail Co|15=Travel|3=Train" + trainTail},
        {"no date", train, false, "1=T|13=Bank|14=Rail Co|15=Travel|3=Train" + trainTail},
        {"date not whole", train, false,
         "1=T|11=19797.5|13=Bank|14=Rail Co|15=Travel|3=Train" + trainTail},
        {"amount type 7", train, false, train + "3=Train|16=7|17=42.50|20=7.08"},
        {"unknown account", train, false,
         "1=T|11=19797|13=Savings|14=Rail Co|15=Travel|3=Train" + trainTail},
        {"account beginning with a byte above ASCII", train, false,
         "1=T|11=19797|13=\x80"
         "Bank|14=Rail Co|15=Travel|3=Train" +
             trainTail},
        {"unknown payee", train, false,
         "1=T|11=19797|13=Bank|14=Rail Co Ltd|15=Travel|3=Train" + trainTail},
        {"1 MB comment", train, false,
         "1=T|11=19797|13=Bank|3=" + megabyte + "|14=Rail Co|15=Travel" + trainTail},
        {"zero byte", train, false, train + std::string("3=Tr\0ain", 8) + trainTail},
        {"damaged field", train, false, train + "3=Train|junk" + trainTail},
        {"account balance past the limit", "1=A|2=Petty Cash", true,
         "1=A|2=Loan|5=2|9=19783|10=10000000000.01|21=2"},
        {"account statement date in the year 275755", "1=A|2=Petty Cash", true,
         "1=A|2=Loan|5=2|9=99999999|10=5.00|21=2"},
        {"category type not whole", "1=C|2=Travel", true, "1=C|2=Rent|4=2.5"},
        {"VAT rate of NaN per cent", "1=V|5=5%", true, "1=V|5=9 Odd|2=Odd|18=NaN"},
        {"VAT rate kind past a byte", "1=V|5=5%", true, "1=V|5=9 Odd|2=Odd|18=5.00|4=300"},
        {"regular transaction dated -5", "1=R|", true, "1=R|11=-5|12=0|13=Bank|16=1|17=1.00"},
        {"regular transaction amount 1e17", "1=R|", true,
         "1=R|11=19787|12=0|13=Bank|16=1|17=99999999999999999"},
        {"window width past a short", "1=O|", false,
         "1=O|11=19723|23=Y|24=F|25=70000|26=600|27=Bank"},
        {"column width not a number", "1=O|", false, "1=O|11=19723|25=800|26=600|32=9|22=3x"},
        {"year start in the year 275755", "1=O|", false, "1=O|11=19723|28=99999999"},
    };
    auto read = [](const std::vector<std::string>& text, FixReadResult* result) {
        std::string joined;
        for (const std::string& line : text)
            joined += line + "\n";
        RecordingPort port;
        Books b(port);
        b.data.options = NewDatabaseOptions();
        LineReader reader(port);
        joined = WithSeparators(joined);
        EXPECT_TRUE(reader.OpenMemory(joined));
        *result = ReadFix(b.data, reader);
        std::vector<std::string> all;
        for (const RecordList* list : {&b.data.accounts, &b.data.categories, &b.data.payees,
                                       &b.data.vatRates, &b.data.regulars, &b.data.transactions})
            for (const RecordNode* n = list->First(); n; n = n->next)
                all.push_back(Describe(n) + " used " + std::to_string(n->useCount));
        const auto* options = reinterpret_cast<const unsigned char*>(&b.data.options);
        all.push_back(std::string(options, options + sizeof(Options)));
        return all;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::size_t i = at(c.line);
        std::vector<std::string> hostile = lines, without = lines;
        if (c.insert) {
            hostile.insert(hostile.begin() + static_cast<std::ptrdiff_t>(i) + 1, c.hostile);
        } else {
            hostile[i] = c.hostile;
            without.erase(without.begin() + static_cast<std::ptrdiff_t>(i));
        }
        FixReadResult got, expected;
        const std::vector<std::string> read_ = read(hostile, &got);
        EXPECT_TRUE(read_ == read(without, &expected));
        EXPECT_EQ(expected.refused, 0);
        EXPECT_EQ(got.refused, 1);
        const int line = static_cast<int>(i) + (c.insert ? 2 : 1);
        EXPECT_EQ(got.refusedLines, std::vector<int>{line});
    }
}

// The restore says what it refused, by line; the rest is restored and saved.
TEST_F(FixFormat, RestoreNamesTheRecordsItRefused) {
    std::string text = WithSeparators(kFixtureBackup);
    const std::string train = WithSeparators("17=42.50|");
    text.replace(text.find(train), train.size(), WithSeparators("17=1e308|"));
    const std::string cash = WithSeparators("1=A|2=Petty Cash|5=1|8=Y");
    text.replace(text.find(cash), cash.size(), WithSeparators("1=A|2=Petty Cash|5=1|9=-5"));
    const std::string path = folder / "hostile.fix";
    WriteWholeFile(path, text);
    books.data.options = NewDatabaseOptions();
    ASSERT_TRUE(books.db.Create(books.data.options));
    RestoreResult result;
    ASSERT_EQ(RestoreFix(books, path, &result), 0);
    // The account's transaction goes with it.
    EXPECT_EQ(result.read.refusedLines, (std::vector<int>{43, 96, 98}));
    EXPECT_EQ(port.LastStatus(),
              "Refused 3 records of the backup that the books cannot hold (lines 43, 96 and "
              "98): an amount beyond 9,999,999,999.99 either way, a date outside 1970 to 2099, "
              "a name that is not in the backup, or a damaged line.");
    EXPECT_EQ(books.data.transactions.Size(), 2u);
    EXPECT_EQ(books.data.accounts.Find("Petty Cash"), nullptr);
    EXPECT_NE(books.data.accounts.Find("Bank"), nullptr);
    EXPECT_FALSE(port.Unsaved());
}

} // namespace
