#include "core/ledger/statement_text.h"

#include "core/interchange/bank_layout.h"

#include <gtest/gtest.h>

using namespace Ledger;

namespace {

TEST(StatementText, AmountsAreSignedWithTwoDecimals) {
    EXPECT_EQ(SignedPounds(-1250), "-12.50");
    EXPECT_EQ(SignedPounds(10000), "100.00");
    EXPECT_EQ(SignedPounds(-5), "-0.05");
    EXPECT_EQ(SignedPounds(0), "0.00");
    EXPECT_EQ(SignedPounds(999999999999), "9999999999.99");
}

// Each line of the statement gives one row in its order, a refused one (or the duplicate of a
// line gone to an archive) with its reason and line; the reader's refused lines follow, so that
// nothing left out goes unsaid.
TEST(StatementText, ProposalRowsHoldEveryLine) {
    Statement statement;
    statement.lines = {{kem_make_day(2026, 9, 1), -125000, "HMRC NDDS", "", 6},
                       {kem_make_day(2026, 9, 29), -250, "COSTA\tCOFFEE", "", 3},
                       {kem_make_day(2026, 9, 30), 9731, "STRIPE", "", 2}};
    statement.refused = {{4, "no date"}};
    StatementProposal proposal;
    proposal.lines.resize(3);
    proposal.lines[0].state = LineState::New;
    proposal.lines[0].payee = "HMRC";
    proposal.lines[0].category = "VAT";
    proposal.lines[0].vatRate = "N/A";
    proposal.lines[1].state = LineState::Duplicate;
    proposal.lines[1].payee = "Costa";
    proposal.lines[1].category = "Subsistence";
    proposal.lines[1].vatRate = "20%";
    proposal.lines[1].vatAmount = 0.42;
    proposal.lines[1].reason = "imported before, now in an archive";
    proposal.lines[2].state = LineState::Refused;
    proposal.lines[2].reason = "in USD, the books are in pounds";
    EXPECT_EQ(ProposalRows(proposal, statement),
              "new\t01/09/2026\t-1250.00\tHMRC NDDS\tHMRC\tVAT\tN/A\t0.00\n"
              "duplicate\t29/09/2026\t-2.50\tCOSTA\\tCOFFEE\tCosta\tSubsistence\t20%\t0.42\t"
              "imported before, now in an archive\t3\n"
              "refused\t30/09/2026\t97.31\tSTRIPE\t\t\t\t\tin USD, the books are in pounds\t2\n"
              "refused\t\t\t\t\t\t\t\tno date\t4\n");
}

TEST(StatementText, CountsAndStatementsAreSaid) {
    ProposalCounts counts;
    counts.newLines = 1;
    EXPECT_EQ(DryRunMessage(counts, "Current"),
              "Dry run for Current: 1 new line. Nothing was stored.");
    counts = {0, 5, 2, 1, 0};
    EXPECT_EQ(DryRunMessage(counts, "Current"),
              "Dry run for Current: 0 new lines; 2 already entered, 5 duplicates, 1 refused. "
              "Nothing was stored.");

    StatementFile file;
    file.statements.resize(2);
    file.statements[0].sortCode = "30-91-74";
    file.statements[0].accountNumber = "02344812";
    file.statements[0].lines.resize(1);
    file.statements[1].accountName = "Visa";
    file.statements[1].lines.resize(3);
    EXPECT_EQ(StatementListRows(file), "1\t30-91-74\t02344812\t\t1 line\n2\t\t\tVisa\t3 lines\n");
    // A statement that names no account goes by its currency.
    file.statements[0] = Statement{};
    file.statements[0].currency = "EUR";
    EXPECT_EQ(StatementListRows(file), "1\t\t\tEUR\t0 lines\n2\t\t\tVisa\t3 lines\n");
}

TEST(StatementText, LayoutsListTheBooksOwnFirst) {
    SavedBankLayout own;
    own.name = "Credit Union";
    const std::string rows = LayoutRows({own});
    EXPECT_EQ(rows.rfind("Credit Union\town\n", 0), 0u) << rows;
    for (const BankLayout& l : BuiltInLayouts())
        EXPECT_NE(rows.find(l.name + "\tbuilt-in\n"), std::string::npos) << l.name;
}

LayoutOptions Options() {
    LayoutOptions o;
    o.name = "Credit Union";
    o.date = "1";
    o.dateOrder = "dmy";
    o.amount = "3";
    o.description = "2";
    return o;
}

TEST(StatementText, LayoutOptionsMakeTheSavedLayout) {
    std::string error;
    LayoutOptions o = Options();
    o.amount.reset();
    o.debit = "4";
    o.credit = "5";
    o.description = "2,6";
    o.reference = "7";
    o.skip = "3";
    o.separator = "tab";
    o.dateOrder = "ymd";
    o.decimalComma = true;
    o.noHeader = true;
    const std::optional<SavedBankLayout> l = LayoutFromOptions(o, error);
    ASSERT_TRUE(l) << error;
    EXPECT_EQ(l->name, "Credit Union");
    EXPECT_EQ(l->dateColumn, 1);
    EXPECT_EQ(l->dateOrder, SavedDateOrder::YMD);
    EXPECT_EQ(l->amountColumn, 0);
    EXPECT_EQ(l->debitColumn, 4);
    EXPECT_EQ(l->creditColumn, 5);
    EXPECT_EQ(l->descriptionColumns, (std::vector<int>{2, 6}));
    EXPECT_EQ(l->referenceColumn, 7);
    EXPECT_EQ(l->skipLines, 3);
    EXPECT_EQ(l->separator, '\t');
    EXPECT_TRUE(l->decimalComma);
    EXPECT_FALSE(l->header);

    const std::optional<SavedBankLayout> plain = LayoutFromOptions(Options(), error);
    ASSERT_TRUE(plain) << error;
    EXPECT_EQ(plain->amountColumn, 3);
    EXPECT_EQ(plain->separator, ',');
    EXPECT_TRUE(plain->header);
    EXPECT_FALSE(plain->negate);
}

TEST(StatementText, LayoutOptionsRefuseMistakes) {
    struct Case {
        const char* what;
        void (*change)(LayoutOptions&);
        const char* error;
    };
    const Case cases[] = {
        {"no name", [](LayoutOptions& o) { o.name = "  "; }, "a layout needs a name"},
        {"long name", [](LayoutOptions& o) { o.name = std::string(32, 'x'); },
         "the layout name xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx is too long: 31 characters at most"},
        {"no date", [](LayoutOptions& o) { o.date.reset(); }, "a layout needs --date COL"},
        {"column 0", [](LayoutOptions& o) { o.date = "0"; },
         "--date 0: a column number from 1 to 1000 (the first column is 1)"},
        {"not a number", [](LayoutOptions& o) { o.amount = "C"; },
         "--amount C: a column number from 1 to 1000 (the first column is 1)"},
        {"beyond the record", [](LayoutOptions& o) { o.reference = "1001"; },
         "--reference 1001: a column number from 1 to 1000 (the first column is 1)"},
        {"no order", [](LayoutOptions& o) { o.dateOrder.reset(); },
         "a layout needs --date-order dmy, mdy or ymd"},
        {"bad order", [](LayoutOptions& o) { o.dateOrder = "auto"; },
         "unknown date order auto (dmy, mdy or ymd)"},
        {"both", [](LayoutOptions& o) { o.debit = "4"; },
         "give --amount COL or --debit COL --credit COL, not both"},
        {"no money", [](LayoutOptions& o) { o.amount.reset(); },
         "a layout needs --amount COL, or --debit COL and --credit COL"},
        {"debit alone",
         [](LayoutOptions& o) {
             o.amount.reset();
             o.debit = "4";
         },
         "--debit and --credit go together"},
        {"one column for both",
         [](LayoutOptions& o) {
             o.amount.reset();
             o.debit = o.credit = "4";
         },
         "--debit and --credit name the same column"},
        {"negate without amount",
         [](LayoutOptions& o) {
             o.amount.reset();
             o.debit = "4";
             o.credit = "5";
             o.negate = true;
         },
         "--negate goes with --amount"},
        {"no description", [](LayoutOptions& o) { o.description.reset(); },
         "a layout needs --description COL[,COL...]"},
        {"empty description column", [](LayoutOptions& o) { o.description = "2,"; },
         "--description : a column number from 1 to 1000 (the first column is 1)"},
        {"many descriptions", [](LayoutOptions& o) { o.description = "1,2,3,4,5,6,7,8,9"; },
         "--description takes 8 columns at most"},
        {"negative skip", [](LayoutOptions& o) { o.skip = "-1"; },
         "--skip -1: a number of lines from 0 to 1000"},
        {"separator", [](LayoutOptions& o) { o.separator = ":"; },
         "--separator :: one of , ; tab |"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LayoutOptions o = Options();
        c.change(o);
        std::string error;
        EXPECT_FALSE(LayoutFromOptions(o, error));
        EXPECT_EQ(error, c.error);
    }
}

// The user's rules are tried before the learnt ones; a new one goes after the user's.
TEST(StatementText, AUserRuleGoesBeforeTheLearntOnes) {
    ImportRule learnt;
    learnt.text = "COSTA COFFEE";
    learnt.payee = "Costa";
    learnt.learnt = true;
    ImportRule mine;
    mine.text = "HMRC";
    mine.payee = "HMRC";
    mine.category = "VAT";
    mine.vatRate = "N/A";
    std::string error;
    auto rules = WithUserRule({learnt}, mine, error);
    ASSERT_TRUE(rules) << error;
    ImportRule stripe;
    stripe.text = "  STRIPE ";
    stripe.account = "Current";
    rules = WithUserRule(*rules, stripe, error);
    ASSERT_TRUE(rules) << error;
    EXPECT_EQ(RuleRows(*rules), "1\tHMRC\tHMRC\tVAT\tN/A\t\tuser\n"
                                "2\tSTRIPE\t\t\t\tCurrent\tuser\n"
                                "3\tCOSTA COFFEE\tCosta\t\t\t\tlearnt\n");

    ImportRule blank;
    blank.text = " ";
    EXPECT_FALSE(WithUserRule({}, blank, error));
    EXPECT_EQ(error, "a rule needs the text to look for");
    ImportRule longPayee = mine;
    longPayee.payee = std::string(22, 'p');
    EXPECT_FALSE(WithUserRule({}, longPayee, error));
    EXPECT_EQ(error,
              "the rule's payee " + std::string(22, 'p') + " is too long: 21 characters at most");
}

} // namespace
