// Reading CSV statements: files that are no statement get a sentence, lines that cannot be read
// are refused with their line and why, and the lines come out oldest first.
#include "core/interchange/csv_statement.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr const char* kLloydsHeader =
    "Transaction Date,Transaction Type,Sort Code,Account Number,"
    "Transaction Description,Debit Amount,Credit Amount,Balance\n";

StatementFile Read(const std::string& text) {
    return ReadCsvStatementBytes(text, "statement.csv");
}

Statement Only(const StatementFile& f) {
    EXPECT_EQ(f.error, "");
    EXPECT_EQ(f.statements.size(), 1u);
    return f.statements.empty() ? Statement() : f.statements.front();
}

struct Refusal {
    const char* name;
    std::string bytes;
    std::string error;
};

TEST(CsvStatement, FilesThatAreNoStatementGetASentence) {
    const std::vector<Refusal> cases = {
        {"empty", "", "statement.csv is empty."},
        {"only blanks and a mark", "\xEF\xBB\xBF \r\n\r\n", "statement.csv is empty."},
        {"a zero byte", std::string("Date,Amount\n01/01/2026,\0\n", 25),
         "statement.csv holds a zero byte on line 2, so it is not a text file."},
        {"neither UTF-8 nor Windows-1252", "Date,Amount\n\x8D\n",
         "statement.csv is neither UTF-8 nor Windows-1252 text (the byte 0x8D on line 2 is no "
         "character in either)."},
        {"no bank's header", "When,What,How much\n01/08/2026,Coffee,2.50\n",
         "No bank's layout fits statement.csv: its header line reads \"When,What,How much\"."},
        {"the header after a title line", "Exported today\n\"A\",\"B\",\"C\"\n1,2,3\n",
         "No bank's layout fits statement.csv: its header line reads \"A,B,C\"."},
        {"a line far too long", std::string(kLloydsHeader) + std::string(70000, 'x') + "\n",
         "statement.csv is not a bank statement: line 2 is longer than 65536 characters."},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.name);
        const StatementFile f = Read(c.bytes);
        EXPECT_EQ(f.error, c.error);
        EXPECT_TRUE(f.statements.empty());
    }
}

class CsvStatementFiles : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("plcsv_" + std::to_string(::getpid()));
        fs::create_directories(folder_);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }
    std::string Write(const std::string& name, const std::string& bytes) {
        const std::string path = (folder_ / name).string();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    fs::path folder_;
};

TEST_F(CsvStatementFiles, OpensOnlyRegularFilesWithinTheLimit) {
    const std::string missing = (folder_ / "missing.csv").string();
    EXPECT_EQ(ReadCsvStatementFile(missing).error,
              "Failed to open " + missing + ": No such file or directory.");
    EXPECT_EQ(ReadCsvStatementFile(folder_.string()).error,
              folder_.string() + " is a directory, not a file.");
    const std::string fifo = (folder_ / "pipe.csv").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // A FIFO never holds the program up: it is refused before any read.
    EXPECT_NE(ReadCsvStatementFile(fifo).error.find(fifo + " is not a regular file"),
              std::string::npos);
    const std::string big = Write("big.csv", "");
    fs::resize_file(big, static_cast<std::uintmax_t>(kStatementFileLimit.bytes) + 1);
    EXPECT_EQ(ReadCsvStatementFile(big).error,
              big + " is larger than 256 MiB, too large for a bank statement.");

    const std::string good =
        Write("lloyds.csv", std::string(kLloydsHeader) +
                                "01/09/2026,DD,'30-91-74,02344812,HMRC NDDS,12.00,,100.00\n");
    const StatementFile f = ReadCsvStatementFile(good);
    ASSERT_EQ(f.error, "");
    ASSERT_EQ(f.statements.size(), 1u);
    EXPECT_EQ(f.statements[0].lines.size(), 1u);
    EXPECT_EQ(ReadCsvStatementFile(Write("empty.csv", "")).error, "empty.csv is empty.");
}

TEST(CsvStatement, LinesThatCannotBeReadAreRefusedWithTheirLineAndWhy) {
    const std::string text = std::string(kLloydsHeader) +
                             "30/09/2026,FPI,'30-91-74,02344812,GOOD LINE,,10.00,110.00\n"
                             "31/09/2026,DEB,'30-91-74,02344812,NO SUCH DAY,5.00,,105.00\n"
                             "29/09/2026,DEB,'30-91-74,02344812,BAD AMOUNT,5.0O,,100.00\n"
                             "29/09/2026,DEB,'30-91-74,02344812,BOTH SIDES,5.00,3.00,100.00\n"
                             "29/09/2026,DEB,'30-91-74,02344812,NO MONEY,,,\n"
                             ",DEB,'30-91-74,02344812,NO DATE,1.00,,100.00\n"
                             "28/09/2026,DEB,'30-91-74,02344812,BAD BALANCE,1.00,,1OO.00\n"
                             ",,,,,,,\n"
                             "28/09/2026,DEB,'30-91-74,02344812,GOOD TOO,1.00,,100.00\n"
                             // Perhaps its account is what is wrong: no statement of its own.
                             "28/09/2026,DEB,'30-91-74,0234481Z,ODD ACCOUNT,1.O0,,99.00\n";
    const Statement s = Only(Read(text));
    ASSERT_EQ(s.lines.size(), 2u);
    EXPECT_EQ(s.lines[0].description, "GOOD TOO");
    EXPECT_EQ(s.lines[1].description, "GOOD LINE");
    const std::vector<std::pair<int, std::string>> want = {
        {3, "cannot read the date \"31/09/2026\""},
        {4, "cannot read the debit \"5.0O\""},
        {5, "has both a debit \"5.00\" and a credit \"3.00\""},
        {6, "has no amount"},
        {7, "has no date"},
        {8, "cannot read the balance \"1OO.00\""},
        {11, "cannot read the debit \"1.O0\""},
    };
    ASSERT_EQ(s.refused.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(s.refused[i].fileLine, want[i].first);
        EXPECT_EQ(s.refused[i].reason, want[i].second);
    }
}

TEST(CsvStatement, NewestFirstFilesComeOutOldestFirstWithEachDayTurnedRound) {
    // Three lines of one day in a newest-first file: the balance shows which came first.
    const std::string text = std::string(kLloydsHeader) +
                             "02/09/2026,DEB,'30-91-74,1,THIRD,3.00,,94.00\n"
                             "02/09/2026,DEB,'30-91-74,1,SECOND,2.00,,97.00\n"
                             "02/09/2026,DEB,'30-91-74,1,FIRST,1.00,,99.00\n"
                             "01/09/2026,FPI,'30-91-74,1,OPENING,,100.00,100.00\n";
    const Statement s = Only(Read(text));
    ASSERT_EQ(s.lines.size(), 4u);
    EXPECT_EQ(s.lines[0].description, "OPENING");
    EXPECT_EQ(s.lines[1].description, "FIRST");
    EXPECT_EQ(s.lines[2].description, "SECOND");
    EXPECT_EQ(s.lines[3].description, "THIRD");
    EXPECT_EQ(s.closingBalancePence, 9400);
    EXPECT_EQ(s.closingBalanceDate, kem_make_day(2026, 9, 2));
    EXPECT_EQ(s.periodStart, kem_make_day(2026, 9, 1));
    EXPECT_EQ(s.periodEnd, kem_make_day(2026, 9, 2));

    // All on one day and no balance to follow: the layout's own order decides (Lloyds writes
    // newest first).
    const std::string oneDay = std::string(kLloydsHeader) +
                               "02/09/2026,DEB,'30-91-74,1,LATER,3.00,,\n"
                               "02/09/2026,DEB,'30-91-74,1,EARLIER,2.00,,\n";
    const Statement d = Only(Read(oneDay));
    ASSERT_EQ(d.lines.size(), 2u);
    EXPECT_EQ(d.lines[0].description, "EARLIER");
    EXPECT_FALSE(d.closingBalancePence.has_value());

    // The balances win over the layout's habit when they say the file is oldest first.
    const std::string oldestFirst = std::string(kLloydsHeader) +
                                    "02/09/2026,DEB,'30-91-74,1,EARLIER,2.00,,98.00\n"
                                    "02/09/2026,DEB,'30-91-74,1,LATER,3.00,,95.00\n";
    const Statement o = Only(Read(oldestFirst));
    ASSERT_EQ(o.lines.size(), 2u);
    EXPECT_EQ(o.lines[0].description, "EARLIER");
    EXPECT_EQ(o.closingBalancePence, 9500);
}

TEST(CsvStatement, TwoGenuineEqualLinesBothStay) {
    const std::string text = "Date,Counter Party,Reference,Type,Amount (GBP),Balance (GBP)\n"
                             "03/08/2026,Costa,COSTA,CARD,-2.50,97.50\n"
                             "03/08/2026,Costa,COSTA,CARD,-2.50,95.00\n";
    const Statement s = Only(Read(text));
    ASSERT_EQ(s.lines.size(), 2u);
    EXPECT_EQ(s.lines[0].amountPence, -250);
    EXPECT_EQ(s.lines[1].amountPence, -250);
    EXPECT_EQ(s.lines[0].fileLine, 2);
    EXPECT_EQ(s.lines[1].fileLine, 3);
}

TEST(CsvStatement, RepeatedHeadersOfJoinedDownloadsArePassedOver) {
    const std::string text = std::string(kLloydsHeader) +
                             "02/09/2026,DEB,'30-91-74,1,B,1.00,,99.00\n" + kLloydsHeader +
                             "01/09/2026,DEB,'30-91-74,1,A,1.00,,100.00\n";
    const Statement s = Only(Read(text));
    EXPECT_EQ(s.lines.size(), 2u);
    EXPECT_TRUE(s.refused.empty());
}

TEST(CsvStatement, AQuoteNeverClosedRefusesTheRestOfTheFile) {
    const std::string text = std::string(kLloydsHeader) +
                             "01/09/2026,DEB,'30-91-74,1,GOOD,1.00,,100.00\n"
                             "02/09/2026,DEB,'30-91-74,1,\"OPEN,1.00,,99.00\n"
                             "03/09/2026,DEB,'30-91-74,1,LOST,1.00,,98.00\n";
    const Statement s = Only(Read(text));
    ASSERT_EQ(s.lines.size(), 1u);
    ASSERT_EQ(s.refused.size(), 1u);
    EXPECT_EQ(s.refused[0].fileLine, 3);
    EXPECT_EQ(s.refused[0].reason,
              "a quote opened on this line is never closed, so the rest of the file is one field");
}

TEST(CsvStatement, AGivenLayoutReadsAFileNoBuiltInLayoutKnows) {
    // A bank abroad: title lines, semicolons, decimal commas, money out written positive.
    BankLayout l;
    l.name = "Bank abroad";
    l.separator = ';';
    l.decimalComma = true;
    l.skipLines = 2;
    l.date = LayoutColumn::Named({"Buchungstag"});
    l.dateOrder = DateOrder::DayMonthYear;
    l.amount = LayoutColumn::Named({"Umsatz"});
    l.negate = true;
    l.description = {LayoutColumn::Named({"Empfänger"}), LayoutColumn::Named({"Zweck"})};
    l.reference = LayoutColumn::At(0);
    const std::string text = "Konto;DE12\n"
                             "Zeitraum;August\n"
                             "Nr;Buchungstag;Empfänger;Zweck;Umsatz\n"
                             "A1;03.08.2026;Café Müller;Rechnung 5;\"1.234,50\"\n"
                             "A2;04.08.2026;Rückzahlung;;-12,00\n";
    EXPECT_FALSE(RecogniseLayout(text).has_value());
    const StatementFile f = ReadCsvStatementBytes(text, "export.csv", l);
    const Statement s = Only(f);
    EXPECT_EQ(s.format, "Bank abroad");
    ASSERT_EQ(s.lines.size(), 2u);
    EXPECT_EQ(s.lines[0].amountPence, -123450);
    EXPECT_EQ(s.lines[0].description, "Café Müller Rechnung 5");
    EXPECT_EQ(s.lines[0].bankId, "A1");
    EXPECT_EQ(s.lines[1].amountPence, 1200);

    // A layout without a header: columns by place, counted from the end too.
    BankLayout plain;
    plain.name = "Plain";
    plain.header = false;
    plain.date = LayoutColumn::At(0);
    plain.description = {LayoutColumn::At(1)};
    plain.amount = LayoutColumn::At(-1);
    const Statement p = Only(ReadCsvStatementBytes("01/08/2026,Rent,x,-500\n", "p.csv", plain));
    ASSERT_EQ(p.lines.size(), 1u);
    EXPECT_EQ(p.lines[0].amountPence, -50000);

    // A layout whose columns the file does not have says which.
    BankLayout wrong = l;
    wrong.date = LayoutColumn::Named({"Datum"});
    EXPECT_EQ(ReadCsvStatementBytes(text, "export.csv", wrong).error,
              "export.csv has no \"Datum\" column for the dates of the layout Bank abroad.");
}

TEST(CsvStatement, SignColumnAndSignedDebitsAndCredits) {
    BankLayout l;
    l.name = "Debit and credit";
    l.date = LayoutColumn::Named({"Date"});
    l.debit = LayoutColumn::Named({"Out"});
    l.credit = LayoutColumn::Named({"In"});
    l.description = {LayoutColumn::Named({"Text"})};
    const std::string text = "Date,Text,Out,In\n"
                             "01/08/2026,plain out,5.00,\n"
                             "02/08/2026,signed out,-5.00,\n"
                             "03/08/2026,plain in,,5.00\n"
                             "04/08/2026,negative credit,,-5.00\n"
                             "05/08/2026,zero debit,0.00,5.00\n";
    const Statement s = Only(ReadCsvStatementBytes(text, "x.csv", l));
    std::vector<int64_t> amounts;
    for (const StatementLine& line : s.lines)
        amounts.push_back(line.amountPence);
    EXPECT_EQ(amounts, (std::vector<int64_t>{-500, -500, 500, -500, 500}));

    BankLayout marked;
    marked.name = "Marked";
    marked.date = LayoutColumn::Named({"Date"});
    marked.amount = LayoutColumn::Named({"Amount"});
    marked.sign = LayoutColumn::Named({"DR/CR"});
    const Statement m =
        Only(ReadCsvStatementBytes("Date,Amount,DR/CR\n01/08/2026,5.00,DR\n02/08/2026,5.00,CR\n"
                                   "03/08/2026,5.00,?\n",
                                   "m.csv", marked));
    ASSERT_EQ(m.lines.size(), 2u);
    EXPECT_EQ(m.lines[0].amountPence, -500);
    EXPECT_EQ(m.lines[1].amountPence, 500);
    ASSERT_EQ(m.refused.size(), 1u);
    EXPECT_EQ(m.refused[0].reason, "cannot tell money in from money out by \"?\"");
}

TEST(CsvStatement, RecognisesLayoutsFromTheHeaderOrTheShape) {
    struct Case {
        std::string text;
        const char* layout; // null: none
    };
    const std::vector<Case> cases = {
        {kLloydsHeader, "Lloyds, Halifax, Bank of Scotland, TSB"},
        // TSB's lower-case names, a byte-order mark and a trailing comma.
        {"\xEF\xBB\xBFTransaction date,Transaction type,Sort code,Account number,Transaction "
         "description,Debit amount,Credit amount,Balance,\n",
         "Lloyds, Halifax, Bank of Scotland, TSB"},
        {"\nDate, Type, Description, Value, Balance, Account Name, Account Number\n",
         "NatWest, RBS"},
        {"Date,Description,Amount,Balance\n", "First Direct"},
        {"Date,Description,Type,Money In,Money Out,Balance\n", "Co-operative Bank"},
        // More recognised names win over fewer: Monzo's business header has First Direct's
        // four too.
        {"Transaction ID,Date,Time,Type,Name,Emoji,Category,Amount,Currency,Local amount,"
         "Local currency,Notes and #tags,Address,Receipt,Description,Category split,Money Out,"
         "Money In,Balance,Balance currency\n",
         "Monzo"},
        {"01/08/2026,VIS SHOP,-1.00\n02/08/2026,CR PAY,\"1,000.00\"\n", "HSBC"},
        // Revolut parted by semicolons, as some language settings export it.
        {"Type;Product;Started Date;Completed Date;Description;Amount;Fee;Currency;State;"
         "Balance\n",
         "Revolut"},
        // Revolut Business with a total amount beside its fee is read by the total.
        {"Date started (UTC),Date completed (UTC),ID,Type,Description,Amount,Total amount,Fee,"
         "Balance\n",
         "Revolut Business"},
        {"When,What\n01/08/2026,x\n", nullptr},
        {"01/08/2026,no amount,here\n", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<BankLayout> l = RecogniseLayout(c.text);
        if (c.layout == nullptr) {
            EXPECT_FALSE(l.has_value());
        } else {
            ASSERT_TRUE(l.has_value());
            EXPECT_EQ(l->name, c.layout);
        }
    }
    EXPECT_NE(FindBuiltInLayout("wise"), nullptr);
    EXPECT_EQ(FindBuiltInLayout("No such bank"), nullptr);
}

TEST(CsvStatement, PreviewSplitsTheFirstLinesForALayoutForm) {
    const std::string text = "Konto;DE12\n\nNr;Datum;Betrag\nA1;03.08.2026;\"1,5\"\nA2;x;y\n";
    const CsvPreview p = PreviewCsvBytes(text, "export.csv", 3);
    EXPECT_EQ(p.error, "");
    EXPECT_EQ(p.separator, ';');
    EXPECT_EQ(p.lines, (std::vector<int>{1, 3, 4}));
    ASSERT_EQ(p.rows.size(), 3u);
    EXPECT_EQ(p.rows[0], (std::vector<std::string>{"Konto", "DE12"}));
    EXPECT_EQ(p.rows[2], (std::vector<std::string>{"A1", "03.08.2026", "1,5"}));
    EXPECT_EQ(PreviewCsvBytes("", "e.csv", 3).error, "e.csv is empty.");
}

TEST(CsvStatement, WiseHistoryWithoutItsFeeAndReferenceColumnsReadsThemAsBlank) {
    // An earlier history export: no fee, the reference not the last column.
    const Statement s = Only(Read(
        "ID,Status,Direction,Created on,Finished on,Source name,Source amount (after fees),"
        "Source currency,Target name,Target amount (after fees),Target currency,Batch\n"
        "TRANSFER-7,COMPLETED,OUT,2026-08-03 09:00:00,,Acme Ltd,40.00,GBP,Printer Co,40.00,GBP,"
        "B1\n"
        "TRANSFER-8,COMPLETED,IN,2026-08-04 09:00:00,2026-08-04 09:01:00,J Smith,25.00,GBP,"
        "Acme Ltd,25.00,GBP,B2\n"
        "TRANSFER-9,COMPLETED,SIDEWAYS,2026-08-05 09:00:00,,J Smith,1.00,GBP,Acme "
        "Ltd,1.00,GBP,\n"));
    EXPECT_EQ(s.format, "Wise transaction history");
    ASSERT_EQ(s.lines.size(), 2u);
    EXPECT_EQ(s.lines[0].amountPence, -4000);
    EXPECT_EQ(s.lines[0].description, "Printer Co");
    EXPECT_EQ(s.lines[1].amountPence, 2500);
    EXPECT_EQ(s.lines[1].description, "J Smith");
    ASSERT_EQ(s.refused.size(), 1u);
    EXPECT_EQ(s.refused[0].fileLine, 4);
    EXPECT_EQ(s.refused[0].reason, "cannot tell money in from money out by \"SIDEWAYS\"");
}

} // namespace
