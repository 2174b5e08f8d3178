#include "core/ledger/statement_proposal.h"

#include "core/ledger/entry_row.h"
#include "core/runtime/calendar.h"
#include "support/record_images.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

using namespace Ledger;

namespace {

const kem_day_t kJune1 = kem_make_day(2026, 6, 1);

kem_day_t June(int day) {
    return kJune1 + day - 1;
}

StatementLine Line(kem_day_t date, int64_t pence, const char* description,
                   const char* bankId = "") {
    StatementLine line;
    line.date = date;
    line.amountPence = pence;
    line.description = description;
    line.bankId = bankId;
    return line;
}

Statement Of(std::vector<StatementLine> lines) {
    Statement s;
    s.lines = std::move(lines);
    for (std::size_t i = 0; i < s.lines.size(); ++i)
        s.lines[i].fileLine = static_cast<int>(i) + 2;
    return s;
}

// A bank account that takes VAT and a cash account that does not, the built-in VAT rates, and
// payees and categories with and without defaults.
class Proposal : public ::testing::Test {
protected:
    Proposal() {
        data.vatRates.EnsureVatRates();
        RecordImage bankImage = record_images::Account("Bank", ACCOUNT_BANK);
        bankImage.account.VatIsApplicable = 1;
        bank = data.accounts.InsertAlphabetically(bankImage);
        cash = data.accounts.InsertAlphabetically(record_images::Account("Cash", ACCOUNT_CASH));
        for (const auto& [name, type, rate] :
             std::vector<std::tuple<const char*, int, const char*>>{
                 {"Undefined", CATEGORY_INTERNAL, ""},
                 {"Travel", CATEGORY_EXPENSE, "20%"},
                 {"Food", CATEGORY_EXPENSE, "5%"},
                 {"Sales", CATEGORY_INCOME, "20%"},
                 {"Books", CATEGORY_EXPENSE, ""},
                 {"Postage", CATEGORY_EXPENSE, "Specific"}})
            data.categories.InsertAlphabetically(record_images::Category(name, type, rate));
        for (const auto& [name, category] :
             std::vector<std::pair<const char*, const char*>>{{"Undefined", ""},
                                                              {"Costa Coffee", "Food"},
                                                              {"Rail Co", "Travel"},
                                                              {"Acme Ltd", "Sales"},
                                                              {"Post Office", ""}})
            data.payees.InsertAlphabetically(record_images::Payee(name, category));
    }

    // A transaction typed by hand into the bank account; pence signed as a statement has it.
    RecordNode* Hand(kem_day_t date, int64_t pence, const char* comment = "typed") {
        RecordImage image = TransactionImage(date, bank, data.payees.Find("Undefined"),
                                             data.categories.Find("Undefined"),
                                             pence > 0 ? AMOUNT_CREDIT : AMOUNT_DEBIT,
                                             static_cast<double>(pence > 0 ? pence : -pence) / 100);
        SetField(image.transaction.Comment, comment);
        return data.transactions.InsertByDate(image);
    }

    StatementProposal Propose(const Statement& s, const std::vector<bool>& leftOut = {}) {
        return ProposeStatement(data, bank, s, rules, leftOut);
    }

    // What applying does to the books: the new lines become transactions, and every line that
    // carries a record of where it came from leaves it.
    void Apply(const StatementProposal& p) {
        for (const ProposedLine& line : p.lines) {
            if (line.state == LineState::New) data.transactions.InsertByDate(line.image);
            if (line.identity) data.importedLines.push_back(*line.identity);
        }
    }

    static std::vector<LineState> StatesOf(const StatementProposal& p) {
        std::vector<LineState> states;
        for (const ProposedLine& line : p.lines)
            states.push_back(line.state);
        return states;
    }

    DataSet data;
    RecordNode* bank = nullptr;
    RecordNode* cash = nullptr;
    std::vector<ImportRule> rules;
};

constexpr LineState New = LineState::New;
constexpr LineState Dup = LineState::Duplicate;
constexpr LineState Entered = LineState::AlreadyEntered;
constexpr LineState Refused = LineState::Refused;
constexpr LineState Out = LineState::LeftOut;

using States = std::vector<LineState>;

// ---- duplicates ---------------------------------------------------------------------------------

// Statements imported one after the other, with or without the bank's ids: what each one adds.
TEST_F(Proposal, EachLineIsImportedOnceHoweverTheStatementsOverlap) {
    const std::vector<StatementLine> coffees = {
        Line(June(3), -250, "COSTA COFFEE 1234"), Line(June(3), -250, "COSTA COFFEE 1234"),
        Line(June(4), 120000, "ACME LTD INVOICE 17"), Line(June(9), -4250, "RAIL CO TICKETS")};
    std::vector<StatementLine> withIds = coffees;
    for (std::size_t i = 0; i < withIds.size(); ++i)
        withIds[i].bankId = "FITID" + std::to_string(i);
    struct Case {
        const char* what;
        std::vector<Statement> before; // imported first
        Statement statement;
        States expected;
    } cases[] = {
        {"the first import", {}, Of(coffees), {New, New, New, New}},
        {"the same file again", {Of(coffees)}, Of(coffees), {Dup, Dup, Dup, Dup}},
        {"the same file with ids again", {Of(withIds)}, Of(withIds), {Dup, Dup, Dup, Dup}},
        {"an overlapping statement",
         {Of({coffees[0], coffees[1], coffees[2]})},
         Of({coffees[1], coffees[2], coffees[3], Line(June(10), -300, "TESCO")}),
         {Dup, Dup, New, New}},
        {"a third equal coffee when the books hold two",
         {Of({coffees[0], coffees[1]})},
         Of({coffees[0], coffees[0], coffees[0]}),
         {Dup, Dup, New}},
        {"a second coffee when the books hold one",
         {Of({coffees[0]})},
         Of({coffees[0], coffees[1]}),
         {Dup, New}},
        // A bank that gives the same line another id in its next file still finds it.
        {"ids the bank changed", {Of(withIds)}, Of(coffees), {Dup, Dup, Dup, Dup}},
        // The line of the id the books hold is the duplicate, wherever it stands in the file.
        {"two coffees told apart by their ids",
         {Of({withIds[1]})},
         Of({Line(June(3), -250, "COSTA COFFEE 1234", "FITID7"), withIds[1]}),
         {New, Dup}},
        {"another day, amount or side",
         {Of({coffees[0]})},
         Of({Line(June(4), -250, "COSTA COFFEE 1234"), Line(June(3), -251, "COSTA COFFEE 1234"),
             Line(June(3), 250, "COSTA COFFEE 1234")}),
         {New, New, New}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        data.transactions.Clear();
        data.importedLines.clear();
        for (const Statement& s : c.before)
            Apply(Propose(s));
        EXPECT_EQ(StatesOf(Propose(c.statement)), c.expected);
    }
}

TEST_F(Proposal, ADuplicateNamesTheTransactionItEquals) {
    Apply(Propose(Of({Line(June(3), -250, "COSTA COFFEE")})));
    RecordNode* held = data.transactions.First();
    // The comment edited since: the record of the line still knows it.
    SetField(held->image.transaction.Comment, "coffee with a client");
    const StatementProposal p = Propose(Of({Line(June(3), -250, "COSTA COFFEE")}));
    ASSERT_EQ(StatesOf(p), States{Dup});
    EXPECT_EQ(p.lines[0].held, held);
    EXPECT_FALSE(p.lines[0].identity) << "the transaction is claimed already";
    EXPECT_EQ(p.lines[0].payee, "Undefined");

    // Deleted since: the line is new again; gone to an archive, it is not.
    held->image.prefix.type = REC_DELETED;
    EXPECT_EQ(StatesOf(Propose(Of({Line(June(3), -250, "COSTA COFFEE")}))), States{New});
    data.importedLines.back().archived = true;
    const StatementProposal archived =
        Propose(Of({Line(June(3), -250, "COSTA COFFEE"), Line(June(3), -250, "COSTA COFFEE")}));
    ASSERT_EQ(StatesOf(archived), (States{Dup, New}));
    EXPECT_EQ(archived.lines[0].held, nullptr);
    EXPECT_EQ(archived.lines[0].reason, "imported before, now in an archive");
    EXPECT_FALSE(archived.lines[0].identity);
}

// A transaction typed with the bank's description as its comment is that line; the line leaves a
// record, so that the transaction is matched by no other line later.
TEST_F(Proposal, ATransactionTypedWithTheDescriptionIsADuplicate) {
    RecordNode* typed = Hand(June(3), -250, "costa coffee  ");
    const StatementProposal p = Propose(Of({Line(June(3), -250, "  COSTA COFFEE")}));
    ASSERT_EQ(StatesOf(p), States{Dup});
    EXPECT_EQ(p.lines[0].held, typed);
    ASSERT_TRUE(p.lines[0].identity);
    EXPECT_EQ(p.lines[0].identity->txDate, June(3));
    Apply(p);
    EXPECT_EQ(StatesOf(Propose(Of({Line(June(5), -250, "PRET")}))), States{New});
}

// ---- lines already entered ----------------------------------------------------------------------

TEST_F(Proposal, ALineTypedByHandWithinFiveDaysIsAlreadyEntered) {
    struct Case {
        const char* what;
        std::vector<std::pair<int, int64_t>> typed; // day offset from the line, signed pence
        int matched;                                // index into typed; -1 for a new line
    } cases[] = {
        {"the same day", {{0, -1999}}, 0},
        {"five days before", {{-5, -1999}}, 0},
        {"five days after", {{5, -1999}}, 0},
        {"six days before", {{-6, -1999}}, -1},
        {"six days after", {{6, -1999}}, -1},
        {"the other side", {{0, 1999}}, -1},
        {"a penny more", {{0, -2000}}, -1},
        {"the nearest day first", {{-4, -1999}, {2, -1999}, {-3, -1999}}, 1},
        {"the earlier of two as near", {{2, -1999}, {-2, -1999}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        data.transactions.Clear();
        std::vector<RecordNode*> typed;
        for (const auto& [offset, pence] : c.typed)
            typed.push_back(Hand(June(10) + offset, pence));
        const StatementProposal p = Propose(Of({Line(June(10), -1999, "AMAZON")}));
        if (c.matched < 0) {
            EXPECT_EQ(StatesOf(p), States{New});
            continue;
        }
        ASSERT_EQ(StatesOf(p), States{Entered});
        EXPECT_EQ(p.lines[0].held, typed[static_cast<std::size_t>(c.matched)]);
        ASSERT_TRUE(p.lines[0].identity);
        EXPECT_EQ(p.lines[0].identity->txDate,
                  typed[static_cast<std::size_t>(c.matched)]->image.transaction.tx_date);
        EXPECT_EQ(p.lines[0].identity->lineDate, June(10));
    }
}

TEST_F(Proposal, AHandEntryIsMatchedByOneLineOnly) {
    RecordNode* typed = Hand(June(10), -1999, "books");
    const Statement two = Of({Line(June(9), -1999, "AMAZON"), Line(June(11), -1999, "AMAZON")});
    EXPECT_EQ(StatesOf(Propose(two)), (States{Entered, New}));
    // Left out by the user, the first line leaves the entry to the second.
    const StatementProposal p = Propose(two, {true});
    EXPECT_EQ(StatesOf(p), (States{Out, Entered}));
    EXPECT_EQ(p.lines[1].held, typed);
    EXPECT_FALSE(p.lines[0].identity);

    // Once the statement is applied, the entry stands for its line: that line again is a
    // duplicate, and another line of the amount is new.
    Apply(Propose(two));
    EXPECT_EQ(
        StatesOf(Propose(Of({Line(June(9), -1999, "AMAZON"), Line(June(12), -1999, "EBAY")}))),
        (States{Dup, New}));
    EXPECT_EQ(data.transactions.Size(), 2u);
}

TEST_F(Proposal, AnImportedTransactionIsNotTakenForOneTypedByHand) {
    Apply(Propose(Of({Line(June(10), -1999, "AMAZON")})));
    EXPECT_EQ(StatesOf(Propose(Of({Line(June(12), -1999, "AMAZON MARKETPLACE")}))), States{New});
}

// ---- what a new line becomes --------------------------------------------------------------------

ImportRule Rule(const char* text, const char* payee, const char* category = "",
                std::optional<std::string> rate = std::nullopt, bool learnt = false,
                const char* account = "") {
    ImportRule r;
    r.text = text;
    r.payee = payee;
    r.category = category;
    r.vatRate = std::move(rate);
    r.learnt = learnt;
    r.account = account;
    return r;
}

TEST_F(Proposal, NamesComeFromTheRulesThenTheDefaultsThenUndefined) {
    rules = {
        Rule("AMAZON MKTPLACE", "Learnt Books", "Books", std::nullopt, true),
        Rule("amazon", "Amazon", "Books"),
        Rule("AMAZON MKTPLACE", "Amazon Marketplace"),
        Rule("COSTA", "Costa Coffee"),
        Rule("FOOD HALL", "", "Food"),
        Rule("ACME", "Acme Ltd", "", std::string("")),
        Rule("ROYAL MAIL", "Post Office", "Postage"),
        Rule("TESCO STORES", "Tesco", "Food", std::nullopt, true),
        Rule("TRAINLINE", "Rail Co", "Nonesuch"),
        Rule("SAVINGS", "Rail Co", "", std::nullopt, false, "Cash"),
    };
    struct Case {
        const char* description;
        int rule;
        const char* payee;
        const char* category;
        const char* rate;
        double vat;
        bool vatToType = false;
    } cases[] = {
        // The user's rules before the learnt ones; among them the first in the list.
        {"AMAZON MKTPLACE PMTS", 1, "Amazon", "Books", "20%", 2.0},
        // The payee's default category, and that category's rate.
        {"COSTA COFFEE 1234", 3, "Costa Coffee", "Food", "5%", 12.0 * 5 / 105},
        // A category alone: its rate, and no payee.
        {"M&S FOOD HALL", 4, "Undefined", "Food", "5%", 12.0 * 5 / 105},
        // The rule's rate over the category's: the unnamed rate takes no VAT.
        {"ACME LTD", 5, "Acme Ltd", "Sales", "", 0},
        // A rate whose VAT is typed: none worked out.
        {"ROYAL MAIL 99", 6, "Post Office", "Postage", "Specific", 0, true},
        {"TESCO STORES 2045", 7, "Tesco", "Food", "5%", 12.0 * 5 / 105},
        // A category the books do not hold is no category: the payee's default instead.
        {"TRAINLINE.COM", 8, "Rail Co", "Travel", "20%", 2.0},
        // A rule for another account, or none at all: the row's own defaults.
        {"SAVINGS TRANSFER", -1, "Undefined", "Undefined", "20%", 2.0},
        {"CARD 1234", -1, "Undefined", "Undefined", "20%", 2.0},
    };
    std::vector<StatementLine> lines;
    for (const Case& c : cases)
        lines.push_back(Line(June(1), -1200, c.description));
    const StatementProposal p = Propose(Of(lines));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const ProposedLine& line = p.lines[i];
        SCOPED_TRACE(c.description);
        EXPECT_EQ(line.state, New);
        EXPECT_EQ(line.rule, c.rule);
        EXPECT_EQ(line.payee, c.payee);
        EXPECT_EQ(line.category, c.category);
        EXPECT_EQ(line.vatRate, c.rate);
        EXPECT_DOUBLE_EQ(line.vatAmount, c.vat);
        EXPECT_EQ(line.vatToType, c.vatToType);
        const TransactionRecord& t = line.image.transaction;
        EXPECT_EQ(t.VatAmount, line.vatAmount);
        EXPECT_EQ(t.vatRate, data.vatRates.FindVatRateByName(c.rate));
        EXPECT_EQ(t.category, data.categories.Find(c.category));
        // A payee the books do not hold yet is named, not linked: the apply makes it.
        EXPECT_EQ(t.payee, data.payees.Find(c.payee));
    }
    EXPECT_EQ(p.lines[5].image.transaction.payee, nullptr) << "Tesco is not in the books";
}

TEST_F(Proposal, ANewLineBecomesATransactionOfTheAccount) {
    const std::string longText = "CARD PAYMENT TO A SHOP WITH A VERY LONG NAME INDEED";
    const StatementProposal p =
        Propose(Of({Line(June(2), 123456, "  ACME LTD INVOICE 17  ", "ID-1"),
                    Line(June(3), -250, longText.c_str())}));
    const TransactionRecord& in = p.lines[0].image.transaction;
    EXPECT_EQ(in.type, REC_TRANSACTION);
    EXPECT_EQ(in.tx_date, June(2));
    EXPECT_EQ(in.account, bank);
    EXPECT_EQ(in.AmountType, AMOUNT_CREDIT);
    EXPECT_EQ(in.GrossAmount, 1234.56);
    EXPECT_EQ(FieldText(in.Comment), "ACME LTD INVOICE 17");
    EXPECT_EQ(in.Reconciled, 0);
    const TransactionRecord& out = p.lines[1].image.transaction;
    EXPECT_EQ(out.AmountType, AMOUNT_DEBIT);
    EXPECT_EQ(out.GrossAmount, 2.5);
    EXPECT_EQ(FieldText(out.Comment), longText.substr(0, 31));

    ASSERT_TRUE(p.lines[0].identity);
    const ImportedLine& id = *p.lines[0].identity;
    EXPECT_EQ(id.account, bank);
    EXPECT_EQ(id.txDate, June(2));
    EXPECT_EQ(id.lineDate, June(2));
    EXPECT_EQ(id.side, AMOUNT_CREDIT);
    EXPECT_EQ(id.pence, 123456);
    EXPECT_EQ(id.description, "ACME LTD INVOICE 17");
    EXPECT_EQ(id.bankId, "ID-1");
}

// An account without VAT starts its row with the unnamed rate, as the entry row does.
TEST_F(Proposal, AnAccountWithoutVatProposesNone) {
    const StatementProposal p =
        ProposeStatement(data, cash, Of({Line(June(2), -1200, "CARD 1234")}), rules);
    EXPECT_EQ(p.lines[0].vatRate, "");
    EXPECT_EQ(p.lines[0].vatAmount, 0);
}

TEST_F(Proposal, LinesTheBooksCannotHoldAreRefusedWithTheReason) {
    Statement s = Of({Line(0, -100, "no date"), Line(kem_make_day(2100, 1, 1), -100, "2100"),
                      Line(June(1), 0, "nothing"), Line(June(1), -1000000000000, "too much"),
                      Line(June(1), 999999999999, "the most"), Line(June(1), -100, "fine")});
    s.refused.push_back(RefusedStatementLine{9, "no date in column 1"});
    StatementProposal p = Propose(s);
    EXPECT_EQ(StatesOf(p), (States{Refused, Refused, Refused, Refused, New, New}));
    EXPECT_EQ(p.lines[0].reason, "date outside 1970 to 2099");
    EXPECT_EQ(p.lines[1].reason, "date outside 1970 to 2099");
    EXPECT_EQ(p.lines[2].reason, "no amount");
    EXPECT_EQ(p.lines[3].reason, "amount beyond 9,999,999,999.99");
    EXPECT_FALSE(p.lines[0].identity);
    const ProposalCounts counts = CountProposal(p, s);
    EXPECT_EQ(counts.refused, 5) << "the reader's refused line counts too";
    EXPECT_EQ(counts.newLines, 2);

    s.currency = "EUR";
    p = Propose(s);
    EXPECT_EQ(p.lines[5].state, Refused);
    EXPECT_EQ(p.lines[5].reason, "in EUR, the books are in pounds");
    s.currency = "gbp";
    EXPECT_EQ(Propose(s).lines[5].state, New);
}

// ---- choices in the preview ---------------------------------------------------------------------

TEST_F(Proposal, AChoiceFillsInAsTheEntryRowDoesAndCanBeLearnt) {
    StatementProposal p = Propose(Of({Line(June(2), -1200, "TRAINLINE 0042 LONDON")}));
    ProposedLine& line = p.lines[0];
    ChooseForLine(data, line, Entry::COL_PAYEE, "Costa Coffee");
    EXPECT_EQ(line.category, "Food");
    EXPECT_EQ(line.vatRate, "5%");
    ChooseForLine(data, line, Entry::COL_PAYEE, "Post Office"); // no default: the rest stays
    EXPECT_EQ(line.category, "Food");
    ChooseForLine(data, line, Entry::COL_CATEGORY, "Travel");
    EXPECT_EQ(line.vatRate, "20%");
    EXPECT_DOUBLE_EQ(line.vatAmount, 2.0);
    ChooseForLine(data, line, Entry::COL_VAT_RATE, "");
    EXPECT_EQ(line.vatAmount, 0);
    EXPECT_EQ(line.image.transaction.payee, data.payees.Find("Post Office"));
    EXPECT_EQ(line.image.transaction.category, data.categories.Find("Travel"));

    ImportRule learnt = RuleFromLine(line, "TRAINLINE 0042 LONDON");
    EXPECT_EQ(learnt.text, "TRAINLINE");
    LearnRule(rules, learnt);
    LearnRule(rules, learnt); // the same choice again: still one rule
    ASSERT_EQ(rules.size(), 1u);
    const StatementProposal next = Propose(Of({Line(June(20), -990, "TRAINLINE 0057 YORK")}));
    EXPECT_EQ(next.lines[0].rule, 0);
    EXPECT_EQ(next.lines[0].payee, "Post Office");
    EXPECT_EQ(next.lines[0].category, "Travel");
    EXPECT_EQ(next.lines[0].vatRate, "");
}

TEST(LearntRuleText, KeepsTheWordsBeforeTheFirstNumber) {
    EXPECT_EQ(LearntRuleText("CARD PAYMENT TO TESCO STORES 2045 ON 12 AUG"),
              "CARD PAYMENT TO TESCO STORES");
    EXPECT_EQ(LearntRuleText(")))  COSTA COFFEE"), "))) COSTA COFFEE");
    EXPECT_EQ(LearntRuleText("12345678 DD"), "12345678 DD");
    EXPECT_EQ(LearntRuleText(std::string(60, 'A')), std::string(47, 'A'));
}

// ---- the account of a statement -----------------------------------------------------------------

TEST_F(Proposal, TheStatementsAccountIsFoundByARuleOrAnAccountsComment) {
    Statement s;
    s.sortCode = "30-91-74";
    s.accountNumber = "12345678";
    EXPECT_EQ(ProposeAccount(data, s, rules), nullptr);
    SetField(bank->image.account.Comment, "Lloyds 30-91-74 1234 5678");
    EXPECT_EQ(ProposeAccount(data, s, rules), bank);
    SetField(cash->image.account.Comment, "12345678 (old 309174)");
    EXPECT_EQ(ProposeAccount(data, s, rules), nullptr) << "two accounts say so";
    ImportRule tie;
    tie.kind = RULE_STATEMENT_ACCOUNT;
    tie.text = "309174 12345678";
    tie.account = "Cash";
    rules.push_back(tie);
    EXPECT_EQ(ProposeAccount(data, s, rules), cash);
}

} // namespace
