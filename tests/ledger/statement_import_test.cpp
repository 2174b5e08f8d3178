/*
 * Reads bank statement files and imports them into a test set of books, checking the results at
 * each stage. ReadStatement turns a file into statements, ProposeStatement decides against the
 * current books what each line should become, and ApplyStatement carries that out as a single undo
 * step. The proposal has to be made from the books as they stand, so the helpers read, propose and
 * apply in that order. The tests then undo, redo, archive or save and reopen the same books, to
 * show that transactions, import records, rules and names move together. Choosing one statement
 * out of several is tested without any books.
 */
#include "books_fixture.h"

#include "core/ledger/book_edit.h"
#include "core/ledger/statement_import.h"

#include <filesystem>
#include <fstream>

using namespace Ledger;
namespace fs = std::filesystem;

namespace {

std::string Fixture(const char* name) {
    return std::string(PL_TEST_DATA_DIR) + "/statements/" + name;
}

// Saved books with a bank account that takes VAT, its statements in tests/data/statements.
class StatementImport : public BooksTest {
protected:
    // The account is saved and the books reopened so that a test starts with no undo step and
    // nothing unsaved; checks on UndoLabel and Unsaved then see only the test's own work. A failed
    // ASSERT here keeps the test body from running.
    void SetUp() override {
        BooksTest::SetUp();
        ASSERT_TRUE(Start());
        RecordImage bank = AccountImage("Current", ACCOUNT_BANK);
        bank.account.VatIsApplicable = 1;
        ASSERT_NE(New(bank), nullptr);
        ASSERT_TRUE(SaveAndRestart());
        port->statuses.clear();
    }
    // Found by name on each call and not kept in a member, because SaveAndRestart loads the books
    // again and a node from before it cannot be relied on.
    RecordNode* Current() { return Data().accounts.Find("Current"); }

    struct Read {
        Statement statement;
        StatementProposal proposal;
    };
    // Proposes without changing the books. It returns a value, so it can use only EXPECT, which
    // carries on after a failure; the check for no statements therefore returns an empty Read
    // before front() could be called on an empty vector.
    Read ReadAndPropose(const std::string& path) {
        const ReadStatementResult r = ReadStatement(path, Data().bankLayouts);
        EXPECT_EQ(r.file.error, "");
        EXPECT_EQ(r.file.statements.size(), 1u);
        Read out;
        if (r.file.statements.empty()) return out;
        out.statement = r.file.statements.front();
        out.proposal = ProposeStatement(Data(), Current(), out.statement, Data().importRules);
        return out;
    }
    // Only the file name, without its folder, is passed on, and it ends up in the undo label:
    // "Undo Import lloyds.csv".
    AppliedStatement Import(const std::string& path, const std::vector<ImportRule>& learnt = {}) {
        const Read r = ReadAndPropose(path);
        return ApplyStatement(*books, Current(), r.statement, r.proposal,
                              fs::path(path).filename().string(), learnt);
    }
    // Compares account nodes by address and adds each true as 1. An opening balance transaction is
    // counted like any other.
    int CountOf(RecordNode* account) {
        int n = 0;
        for (RecordNode* t : Transactions(Data()))
            n += t->image.transaction.account == account;
        return n;
    }
};

TEST_F(StatementImport, AStatementIsOneUndoStepAndComesInOnce) {
    const AppliedStatement first = Import(Fixture("lloyds.csv"));
    EXPECT_EQ(first.status, 0);
    EXPECT_EQ(first.added, 5);
    // One transaction for each statement line, in contrast to added, which leaves out lines
    // matched to an existing entry.
    EXPECT_EQ(first.transactions.size(), 5u);
    EXPECT_EQ(CountOf(Current()), 5);
    EXPECT_EQ(Data().importedLines.size(), 5u);
    EXPECT_TRUE(port->Unsaved());
    EXPECT_EQ(UndoLabel(*books), "Undo Import lloyds.csv");
    EXPECT_EQ(AppliedStatementMessage(first, "Current"), "Imported 5 new lines into Current.");
    // The two equal coffees of one day are both there; the first is the file's oldest line.
    const TransactionRecord& oldest = Transactions(Data()).front()->image.transaction;
    EXPECT_EQ(oldest.tx_date, Day(2026, 9, 1));
    // The amount has no sign of its own: 1250.00 paid out is held as 1250.00 with AMOUNT_DEBIT.
    EXPECT_EQ(oldest.GrossAmount, 1250.00);
    EXPECT_EQ(oldest.AmountType, AMOUNT_DEBIT);
    EXPECT_EQ(FieldText(oldest.Comment), "HMRC NDDS");
    // The statement's account number now proposes the account it went into.
    const Statement lloyds = ReadAndPropose(Fixture("lloyds.csv")).statement;
    EXPECT_EQ(ProposeAccount(Data(), lloyds, Data().importRules), Current());

    // Undone: the transactions and what marked them imported go together; redone: back again.
    ASSERT_TRUE(Undo(*books));
    EXPECT_EQ(CountOf(Current()), 0);
    EXPECT_TRUE(Data().importedLines.empty());
    // No learnt rules were passed, so the rule undone here is the one the import made itself,
    // tying the statement's account number to Current.
    EXPECT_TRUE(Data().importRules.empty());
    // This proposal comes between the undo and the redo, so it must not make an undo step, or
    // there would be nothing left to redo.
    EXPECT_EQ(ReadAndPropose(Fixture("lloyds.csv")).proposal.lines.front().state, LineState::New);
    ASSERT_TRUE(Redo(*books));
    EXPECT_EQ(CountOf(Current()), 5);
    EXPECT_EQ(Data().importedLines.size(), 5u);

    // Saved and opened again, the same file adds nothing and makes no undo step.
    ASSERT_TRUE(SaveAndRestart());
    const AppliedStatement again = Import(Fixture("lloyds.csv"));
    EXPECT_EQ(again.added, 0);
    EXPECT_EQ(again.duplicates, 5);
    EXPECT_EQ(CountOf(Current()), 5);
    EXPECT_FALSE(port->Unsaved());
    EXPECT_EQ(UndoLabel(*books), "");
    EXPECT_EQ(AppliedStatementMessage(again, "Current"),
              "Imported 0 new lines into Current; 5 duplicates.");
}

TEST_F(StatementImport, LinesGoneToAnArchiveAreNotBroughtBack) {
    ASSERT_EQ(Import(Fixture("lloyds.csv")).added, 5);
    ASSERT_EQ(SaveToDataBase(*books), 0);
    // Only the payment of 1 September falls before the cut. Five lines less that one, plus the
    // opening balance that replaces it, is five transactions again, so the count alone does not
    // show that a line has left.
    ASSERT_EQ(ArchiveOldData(*books, folder + "/old.zubdb", Day(2026, 9, 15)), 0);
    ASSERT_EQ(CountOf(Current()), 5); // four lines and the opening balance
    const AppliedStatement again = Import(Fixture("lloyds.csv"));
    EXPECT_EQ(again.added, 0);
    // Four lines are found among the transactions still held, the fifth through its import record,
    // which outlives the archived transaction.
    EXPECT_EQ(again.duplicates, 5);
    // And so after the books are saved and opened again.
    ASSERT_TRUE(SaveAndRestart());
    EXPECT_EQ(Import(Fixture("lloyds.csv")).added, 0);
}

TEST_F(StatementImport, ALineTypedByHandIsMarkedAndTickedNotAddedAgain) {
    // Nothing here repeats the bank's description, so the match rests on the account, the side,
    // the amount of 180.00 and a date within five days. Five lines then give four added and one
    // matched, and the account holds five transactions, not six.
    RecordNode* typed =
        New(TransactionImage(Day(2026, 9, 27), Current(), Data().payees.Find("Undefined"),
                             Data().categories.Find("Undefined"), AMOUNT_DEBIT, 180.00));
    ASSERT_NE(typed, nullptr);
    const AppliedStatement applied = Import(Fixture("lloyds.csv"));
    EXPECT_EQ(applied.added, 4);
    EXPECT_EQ(applied.matched, 1);
    EXPECT_EQ(CountOf(Current()), 5);
    // What a reconciliation ticks: every line's transaction, the one typed by hand among them.
    EXPECT_EQ(applied.transactions.size(), 5u);
    EXPECT_NE(std::find(applied.transactions.begin(), applied.transactions.end(), typed),
              applied.transactions.end());
    EXPECT_EQ(AppliedStatementMessage(applied, "Current"),
              "Imported 4 new lines into Current; 1 already entered.");
}

TEST_F(StatementImport, RulesNamesAndLearntChoicesAreUndoneWithTheImport) {
    ImportRule rule;
    rule.text = "costa";
    rule.payee = "Costa Coffee"; // not in the books yet
    rule.category = "Undefined";
    // Setting the rules is an undo step of its own, which is why two undos are needed at the end.
    // A rule may name a payee the books lack; the payee is made only when a line is applied.
    ASSERT_TRUE(SetImportRules(*books, {rule}, "Rules"));
    ASSERT_EQ(Data().payees.Find("Costa Coffee"), nullptr);

    const Read r = ReadAndPropose(Fixture("lloyds.csv"));
    ImportRule learnt;
    learnt.text = "HMRC NDDS";
    learnt.payee = "HMRC";
    learnt.learnt = true;
    // The learnt rule goes to the apply alone, after the proposal was made without it, so it
    // serves later statements and does not alter the lines of this one.
    const AppliedStatement applied =
        ApplyStatement(*books, Current(), r.statement, r.proposal, "lloyds.csv", {learnt});
    EXPECT_EQ(applied.namesMade, 1); // Costa Coffee, made once for both coffees
    RecordNode* costa = Data().payees.Find("Costa Coffee");
    ASSERT_NE(costa, nullptr);
    int coffees = 0;
    for (RecordNode* t : Transactions(Data()))
        coffees += t->image.transaction.payee == costa;
    EXPECT_EQ(coffees, 2);
    // One rule set beforehand, one learnt and one account tie make three. The undo takes away the
    // last two and leaves the first.
    ASSERT_EQ(Data().importRules.size(), 3u); // and the statement's account tied to Current
    EXPECT_EQ(Data().importRules[1].text, "HMRC NDDS");

    ASSERT_TRUE(Undo(*books));
    EXPECT_EQ(Data().importRules.size(), 1u);
    const RecordNode* gone = Data().payees.Find("Costa Coffee");
    // An undone payee may be missing from the list or still be found there marked REC_DELETED;
    // either counts as gone.
    EXPECT_TRUE(!gone || gone->image.type() == REC_DELETED);
    ASSERT_TRUE(Undo(*books)); // the rules' own step
    EXPECT_TRUE(Data().importRules.empty());
}

TEST_F(StatementImport, TheFilesContentChoosesTheReader) {
    struct Case {
        const char* file;
        StatementFormat format;
        const char* formatName;
    };
    for (const Case& c : {Case{"lloyds.csv", StatementFormat::Csv, "Lloyds"},
                          Case{"natwest_current_account.ofx", StatementFormat::Ofx, "OFX"},
                          Case{"santander_uk_bank.qif", StatementFormat::Qif, "QIF"}}) {
        SCOPED_TRACE(c.file);
        // No saved layouts are passed, so the Lloyds file has to be recognised by a layout that is
        // built in.
        const ReadStatementResult r = ReadStatement(Fixture(c.file), {});
        EXPECT_EQ(r.format, c.format);
        EXPECT_EQ(r.file.error, "");
        ASSERT_FALSE(r.file.statements.empty());
        EXPECT_NE(r.file.statements[0].format.find(c.formatName), std::string::npos)
            << r.file.statements[0].format;
        EXPECT_FALSE(r.unrecognised);
    }
    // An OFX file named .csv is still read as OFX.
    const fs::path renamed = fs::path(folder) / "download.csv";
    fs::copy_file(Fixture("natwest_current_account.ofx"), renamed);
    EXPECT_EQ(ReadStatement(renamed.string(), {}).format, StatementFormat::Ofx);
}

TEST_F(StatementImport, AFileNoLayoutKnowsReadsUnderOneTheBooksKeep) {
    const fs::path path = fs::path(folder) / "credit union.csv";
    // The stream is a temporary, closed at the end of the statement, so the whole file is on disk
    // before it is read.
    std::ofstream(path) << "When;What;Paid out;Paid in\n"
                           "03/09/2026;Window cleaner;12,00;\n"
                           "04/09/2026;Refund;;7,50\n";
    const ReadStatementResult unknown = ReadStatement(path.string(), Data().bankLayouts);
    EXPECT_TRUE(unknown.unrecognised);
    EXPECT_NE(unknown.file.error.find("credit union.csv"), std::string::npos);

    SavedBankLayout layout;
    layout.name = "Credit Union";
    layout.separator = ';';
    // Columns count from 1, so "When" is 1 and "Paid in" is 4.
    layout.dateColumn = 1;
    layout.descriptionColumns = {2};
    layout.debitColumn = 3;
    layout.creditColumn = 4;
    layout.decimalComma = true;
    ASSERT_TRUE(KeepLayout(*books, layout));
    // The result tells whether the books changed, not whether the layout is there.
    EXPECT_FALSE(KeepLayout(*books, layout)); // the same again changes nothing
    EXPECT_EQ(UndoLabel(*books), "Undo Bank Layout Credit Union");

    StatementReadOptions options;
    // Layout names match whatever their case, here and in RemoveLayout.
    options.layout = "credit union";
    const ReadStatementResult r = ReadStatement(path.string(), Data().bankLayouts, options);
    ASSERT_EQ(r.file.error, "");
    ASSERT_EQ(r.file.statements.size(), 1u);
    const Statement& s = r.file.statements[0];
    ASSERT_EQ(s.lines.size(), 2u);
    // "12,00" in the debit column is 1200 pence going out, hence -1200; "7,50" in the credit
    // column comes in as +750.
    EXPECT_EQ(s.lines[0].amountPence, -1200);
    EXPECT_EQ(s.lines[0].description, "Window cleaner");
    EXPECT_EQ(s.lines[1].amountPence, 750);
    EXPECT_TRUE(s.refused.empty());

    // The layout is kept with the books, and a layout the books do not know is said so.
    ASSERT_TRUE(SaveAndRestart());
    ASSERT_EQ(Data().bankLayouts.size(), 1u);
    EXPECT_EQ(Data().bankLayouts[0], layout);
    options.layout = "Nobody's Bank";
    EXPECT_EQ(ReadStatement(path.string(), Data().bankLayouts, options).file.error,
              "No bank layout is called \"Nobody's Bank\".");
    EXPECT_TRUE(RemoveLayout(*books, "CREDIT UNION"));
    EXPECT_TRUE(Data().bankLayouts.empty());
    EXPECT_FALSE(RemoveLayout(*books, "Credit Union"));
}

TEST_F(StatementImport, TheDateOrderGivenOverridesTheLayouts) {
    const fs::path path = fs::path(folder) / "us.csv";
    // Starling's layout, written month first by a spreadsheet set to the United States.
    std::ofstream(path) << "Date,Counter Party,Reference,Type,Amount (GBP),Balance (GBP)\n"
                           "09/13/2026,Shop,REF,CARD,-1.00,10.00\n";
    // Read day first, 09/13/2026 would need a thirteenth month. The line is refused and not
    // quietly read the other way round.
    EXPECT_EQ(ReadStatement(path.string(), {}).file.statements.at(0).refused.size(), 1u);
    StatementReadOptions options;
    options.dateOrder = DateOrder::MonthDayYear;
    const ReadStatementResult r = ReadStatement(path.string(), {}, options);
    ASSERT_EQ(r.file.statements.at(0).lines.size(), 1u);
    EXPECT_EQ(r.file.statements[0].lines[0].date, Day(2026, 9, 13));
}

TEST_F(StatementImport, FilesThatAreNoStatementGetASentence) {
    const fs::path empty = fs::path(folder) / "empty.csv";
    std::ofstream(empty).flush();
    EXPECT_EQ(ReadStatement(empty.string(), {}).file.error, "empty.csv is empty.");
    // The path of a folder, not of a file, must also give an error.
    EXPECT_NE(ReadStatement(folder, {}).file.error, "");
    EXPECT_NE(ReadStatement(folder + "/missing.csv", {}).file.error.find("missing.csv"),
              std::string::npos);
    // An empty file is an error but not an unrecognised one; that flag is for content no layout
    // fits.
    EXPECT_FALSE(ReadStatement(empty.string(), {}).unrecognised);
}

TEST(PickStatement, ByNumberAccountOrName) {
    StatementFile file;
    file.statements.resize(4);
    file.statements[0].sortCode = "30-91-74";
    file.statements[0].accountNumber = "02344812";
    file.statements[1].accountNumber = "55512345";
    file.statements[1].accountName = "Business Saver";
    file.statements[2].accountNumber = "4921 **** 1234";
    file.statements[2].currency = "EUR";
    file.statements[3].currency = "EUR"; // a Wise balance: named by its currency alone
    // A number picks by position from 1 and the result is an index from 0, so "3" gives 2, while
    // "0" and "5" fall outside the four statements and give -1. "eur" gives 3 although statement 2
    // is in EUR too, because that one has an account number to go by. Spaces and dashes in a sort
    // code do not matter.
    for (const auto& [pick, want] :
         std::vector<std::pair<const char*, int>>{{"1", 0},
                                                  {"3", 2},
                                                  {"4", 3},
                                                  {"5", -1},
                                                  {"eur", 3},
                                                  {"0", -1},
                                                  {"02344812", 0},
                                                  {"30-91-74 02344812", 0},
                                                  {"309174-02344812", 0},
                                                  {"business saver", 1},
                                                  {"55512345", 1},
                                                  {"99999999", -1},
                                                  {"", -1}}) {
        EXPECT_EQ(PickStatement(file, pick), want) << pick;
    }
}

} // namespace

TEST_F(StatementImport, ARuleNamingADeletedPayeeBringsItBack) {
    RecordNode* costa = New(PayeeImage("Costa Coffee"));
    ASSERT_NE(costa, nullptr);
    {
        // The block ends this edit before the next change to the books begins.
        BookEdit edit(*books, "Delete Costa Coffee");
        edit.Delete(costa);
        ASSERT_TRUE(edit.Commit());
    }
    ImportRule rule;
    rule.text = "costa";
    rule.payee = "Costa Coffee";
    ASSERT_TRUE(SetImportRules(*books, {rule}, "Rules"));

    const AppliedStatement applied = Import(Fixture("lloyds.csv"));
    EXPECT_EQ(applied.added, 5);
    // A payee brought back counts as a name made, just as a new one does.
    EXPECT_EQ(applied.namesMade, 1); // made once for both coffees
    // Seen through the old pointer: deleting only marked the node, and the import revives that
    // same node and adds no second payee of the name.
    ASSERT_EQ(costa->image.type(), REC_PAYEE);
    // Compares by name and type, not with the costa pointer, because it is called again after
    // SaveAndRestart. A transaction may have no payee, so that is tested first.
    const auto coffees = [&] {
        int n = 0;
        for (RecordNode* t : Transactions(Data())) {
            const RecordNode* payee = t->image.transaction.payee;
            n += payee && payee->image.type() == REC_PAYEE && Name(payee) == "Costa Coffee";
        }
        return n;
    };
    EXPECT_EQ(coffees(), 2);
    // Undone, the payee is deleted again; made again, it is back.
    ASSERT_TRUE(Undo(*books));
    EXPECT_EQ(costa->image.type(), REC_DELETED);
    ASSERT_TRUE(Redo(*books));
    ASSERT_TRUE(SaveAndRestart());
    EXPECT_EQ(coffees(), 2);
}
