#include "core/ledger/statement_layout_form.h"
#include "core/ledger/statement_preview.h"

#include "core/ledger/entry_row.h"
#include "core/runtime/calendar.h"
#include "support/record_images.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <utility>
#include <vector>

using namespace Ledger;

namespace {

const kem_day_t kJune1 = kem_make_day(2026, 6, 1);

StatementLine Line(int day, int64_t pence, const char* description) {
    StatementLine line;
    line.date = kJune1 + day - 1;
    line.amountPence = pence;
    line.description = description;
    return line;
}

// A bank account holding one transaction typed by hand (a duplicate's twin comes from the
// comment), payees and categories with defaults.
class Preview : public ::testing::Test {
protected:
    Preview() {
        data.vatRates.EnsureVatRates();
        RecordImage bankImage = record_images::Account("Bank", ACCOUNT_BANK);
        bankImage.account.VatIsApplicable = 1;
        bank = data.accounts.InsertAlphabetically(bankImage);
        for (const auto& [name, rate] : std::vector<std::pair<const char*, const char*>>{
                 {"Undefined", ""}, {"Travel", "20%"}, {"Food", "5%"}})
            data.categories.InsertAlphabetically(
                record_images::Category(name, CATEGORY_EXPENSE, rate));
        for (const auto& [name, category] : std::vector<std::pair<const char*, const char*>>{
                 {"Undefined", ""}, {"Rail Co", "Travel"}, {"Costa Coffee", "Food"}})
            data.payees.InsertAlphabetically(record_images::Payee(name, category));
        RecordImage held = TransactionImage(kJune1 + 1, bank, data.payees.Find("Undefined"),
                                            data.categories.Find("Undefined"), AMOUNT_DEBIT, 9.99);
        SetField(held.transaction.Comment, "NETFLIX");
        data.transactions.InsertByDate(held);

        Statement s;
        s.lines = {Line(2, -999, "NETFLIX"), Line(3, -4250, "RAIL TICKETS"),
                   Line(4, -250, "COFFEE SHOP"), Line(5, 120000, "ACME INVOICE")};
        for (std::size_t i = 0; i < s.lines.size(); ++i)
            s.lines[i].fileLine = static_cast<int>(i) + 2;
        s.refused = {{7, "the date \"31/02/2026\" is no day"}};
        preview = StatementPreview(std::move(s));
        preview.Propose(data, bank);
    }

    std::vector<std::string> Row(std::size_t row) {
        std::vector<std::string> cells;
        for (int c = 0; c < kPreviewColumns; ++c)
            cells.push_back(preview.Cell(row, c));
        return cells;
    }

    DataSet data;
    RecordNode* bank = nullptr;
    StatementPreview preview;
};

TEST_F(Preview, RowsShowEveryLineAndTheReadersRefusals) {
    ASSERT_EQ(preview.RowCount(), 5u);
    using Cells = std::vector<std::string>;
    EXPECT_EQ(Row(0), (Cells{"duplicate", "02/06/2026", "NETFLIX", "-9.99", "Undefined",
                             "Undefined", "", "0.00"}));
    // A new line with the account's default rate.
    EXPECT_EQ(Row(1), (Cells{"new", "03/06/2026", "RAIL TICKETS", "-42.50", "Undefined",
                             "Undefined", "20%", "7.08"}));
    EXPECT_EQ(Row(3)[PREVIEW_AMOUNT], "1200.00");
    EXPECT_EQ(Row(4), (Cells{"refused: line 7: the date \"31/02/2026\" is no day", "", "", "", "",
                             "", "", ""}));
    EXPECT_EQ(preview.LineOfRow(4), -1);
    EXPECT_FALSE(preview.Choosable(0)); // a duplicate takes no choice
    EXPECT_FALSE(preview.Choosable(4));
    EXPECT_EQ(CountsText(preview.Counts()),
              "3 new, 1 duplicate, 0 already entered, 1 refused, 0 left out");
    EXPECT_EQ(PreviewHeading(PREVIEW_VAT_RATE), std::string("VAT Rate"));
}

// A payee brings its category and rate; the choice outlives a new proposal, left out lines are
// counted apart, and only a choosable line can be kept as a rule.
TEST_F(Preview, ChoicesOutliveLeavingLinesOutAndBecomeRules) {
    EXPECT_FALSE(preview.Choose(data, 0, Entry::COL_PAYEE, "Rail Co"));
    ASSERT_TRUE(preview.Choose(data, 1, Entry::COL_PAYEE, "Rail Co"));
    EXPECT_EQ(preview.Cell(1, PREVIEW_CATEGORY), "Travel");
    EXPECT_EQ(preview.Cell(1, PREVIEW_VAT_RATE), "20%");
    EXPECT_EQ(preview.Cell(1, PREVIEW_VAT), "7.08");
    ASSERT_TRUE(preview.Choose(data, 1, Entry::COL_VAT_RATE, "5%"));
    EXPECT_EQ(preview.Cell(1, PREVIEW_VAT), "2.02");

    ASSERT_TRUE(preview.ToggleLeftOut(data, 2));
    EXPECT_TRUE(preview.LeftOut(2));
    EXPECT_EQ(preview.Cell(2, PREVIEW_STATE), "left out");
    EXPECT_EQ(preview.Cell(1, PREVIEW_PAYEE), "Rail Co");
    EXPECT_EQ(preview.Cell(1, PREVIEW_VAT_RATE), "5%");
    EXPECT_EQ(CountsText(preview.Counts()),
              "2 new, 1 duplicate, 0 already entered, 1 refused, 1 left out");
    ASSERT_TRUE(preview.ToggleLeftOut(data, 2));
    EXPECT_EQ(preview.Cell(2, PREVIEW_STATE), "new");
    EXPECT_FALSE(preview.ToggleLeftOut(data, 0));

    EXPECT_TRUE(preview.LearntRules().empty());
    EXPECT_FALSE(preview.KeepAsRule(0));
    ASSERT_TRUE(preview.KeepAsRule(1));
    EXPECT_EQ(preview.Cell(1, PREVIEW_STATE), "new (rule kept)");
    // A later choice on the line is what the rule keeps.
    ASSERT_TRUE(preview.Choose(data, 1, Entry::COL_CATEGORY, "Food"));
    const std::vector<ImportRule> rules = preview.LearntRules();
    ASSERT_EQ(rules.size(), 1u);
    EXPECT_EQ(rules[0].payee, "Rail Co");
    EXPECT_EQ(rules[0].category, "Food");
    EXPECT_TRUE(rules[0].learnt);
}

TEST(StatementEndDay, ClosingBalanceDayElsePeriodEndElseLastLine) {
    Statement s;
    EXPECT_EQ(StatementEndDay(s), 0);
    s.lines = {Line(9, 100, "b"), Line(4, 100, "a")};
    EXPECT_EQ(StatementEndDay(s), kJune1 + 8);
    s.periodEnd = kJune1 + 20;
    EXPECT_EQ(StatementEndDay(s), kJune1 + 20);
    s.closingBalanceDate = kJune1 + 15;
    EXPECT_EQ(StatementEndDay(s), kJune1 + 15);
    EXPECT_EQ(BalanceText(-123405), "-1234.05");
    EXPECT_EQ(BalanceText(7), "0.07");
    EXPECT_EQ(StatementChoiceText(s, 0), "1");
    s.currency = "EUR"; // named by nothing else
    EXPECT_EQ(StatementChoiceText(s, 0), "1: EUR");
    s.sortCode = "30-91-74";
    s.accountName = "Savings";
    EXPECT_EQ(StatementChoiceText(s, 1), "2: 30-91-74 Savings");
}

// ---- the layout form ----------------------------------------------------------------------------

CsvPreview PreviewOf(std::vector<std::vector<std::string>> rows, char separator = ',') {
    CsvPreview preview;
    preview.separator = separator;
    preview.rows = std::move(rows);
    for (std::size_t i = 0; i < preview.rows.size(); ++i)
        preview.lines.push_back(static_cast<int>(i) + 1);
    return preview;
}

TEST(LayoutForm, ColumnsAreProposedFromTheHeader) {
    const CsvPreview paidInOut =
        PreviewOf({{"Posted", "Value Date", "Details", "Paid Out", "Paid In", "Ref"},
                   {"01/06/2026", "01/06/2026", "SHOP", "2.50", "", "A1", "extra"}},
                  ';');
    EXPECT_EQ(Forms::LayoutColumnChoices(paidInOut),
              (std::vector<std::string>{"(none)", "1: Posted", "2: Value Date", "3: Details",
                                        "4: Paid Out", "5: Paid In", "6: Ref", "7"}));
    Forms::LayoutFormInput input = Forms::ProposedLayoutInput(paidInOut);
    EXPECT_EQ(input.separator, ';');
    EXPECT_TRUE(input.header);
    EXPECT_EQ(input.dateColumn, 2);
    EXPECT_EQ(std::make_tuple(input.amountColumn, input.debitColumn, input.creditColumn),
              std::make_tuple(0, 4, 5));
    EXPECT_EQ(input.descriptionColumns, "3");
    EXPECT_EQ(input.referenceColumn, 6);
    EXPECT_FALSE(input.decimalComma);
    EXPECT_TRUE(Forms::ProposedLayoutInput(PreviewOf({{"Posted", "Amount"}, {"1/6/26", "-4,50"}}))
                    .decimalComma);
    EXPECT_FALSE(Forms::ProposedLayoutInput(PreviewOf({{"Posted", "Note"}, {"1/6/26", "a,bc"}}))
                     .decimalComma);

    SavedBankLayout mine;
    mine.name = "Mine";
    const std::vector<std::string> layouts = Forms::LayoutChoices({mine});
    ASSERT_GT(layouts.size(), 3u);
    EXPECT_EQ(layouts[0], "From the file's header");
    EXPECT_EQ(layouts[1], "Mine");
    EXPECT_EQ(layouts[2], BuiltInLayouts().front().name);

    input = Forms::ProposedLayoutInput(
        PreviewOf({{"Posted", "Memo", "Amount"}, {"01/06/2026", "SHOP", "-2.50"}}));
    EXPECT_TRUE(input.header);
    EXPECT_EQ(std::make_tuple(input.dateColumn, input.amountColumn, input.debitColumn,
                              input.creditColumn),
              std::make_tuple(1, 3, 0, 0));
    // A header without names the form knows: a header still, nothing guessed.
    input = Forms::ProposedLayoutInput(PreviewOf({{"When", "What"}, {"01/06/2026", "SHOP"}}));
    EXPECT_TRUE(input.header);
    EXPECT_EQ(input.dateColumn, 0);
    // No header: nothing is guessed.
    input = Forms::ProposedLayoutInput(
        PreviewOf({{"01/06/2026", "SHOP", "-2.50"}, {"02/06/2026", "SHOP", "-2.50"}}));
    EXPECT_FALSE(input.header);
    EXPECT_EQ(input.dateColumn, 0);
}

TEST(LayoutForm, TheInputsMakeALayoutOrSayWhyNot) {
    Forms::LayoutFormInput good;
    good.name = " My Bank ";
    good.dateColumn = 1;
    good.dateOrder = SavedDateOrder::YMD;
    good.debitColumn = 4;
    good.creditColumn = 5;
    good.descriptionColumns = "3, 2";
    good.referenceColumn = 6;
    good.skipLines = "2";
    good.separator = ';';
    good.decimalComma = true;
    SavedBankLayout layout;
    std::string error;
    ASSERT_TRUE(Forms::LayoutFromInput(good, layout, error)) << error;
    EXPECT_EQ(layout.name, "My Bank");
    EXPECT_EQ(layout.descriptionColumns, (std::vector<int>{3, 2}));
    EXPECT_EQ(std::make_tuple(layout.dateColumn, layout.amountColumn, layout.debitColumn,
                              layout.creditColumn, layout.referenceColumn, layout.skipLines),
              std::make_tuple(1, 0, 4, 5, 6, 2));
    EXPECT_EQ(layout.dateOrder, SavedDateOrder::YMD);
    EXPECT_EQ(layout.separator, ';');
    EXPECT_TRUE(layout.decimalComma);

    const auto with = [&](auto change) {
        Forms::LayoutFormInput input = good;
        change(input);
        return input;
    };
    using Input = Forms::LayoutFormInput;
    const std::vector<std::pair<Input, const char*>> bad = {
        {with([](Input& i) { i.name = "  "; }), "Name the layout."},
        {with([](Input& i) { i.dateColumn = 0; }), "Choose the date column."},
        {with([](Input& i) { i.creditColumn = 0; }),
         "Choose the amount column, or the debit and credit columns."},
        {with([](Input& i) { i.amountColumn = 2; }),
         "Choose the amount column, or the debit and credit columns."},
        {with([](Input& i) { i.descriptionColumns = ""; }), "Choose the description column."},
        {with([](Input& i) { i.descriptionColumns = "3,x"; }),
         "The description columns are numbers such as 5 or 3,5."},
        {with([](Input& i) { i.descriptionColumns = "0"; }),
         "The description columns are numbers such as 5 or 3,5."},
        {with([](Input& i) { i.skipLines = "two"; }), "The title lines to skip are a number."},
    };
    for (const auto& [input, sentence] : bad) {
        error.clear();
        EXPECT_FALSE(Forms::LayoutFromInput(input, layout, error)) << sentence;
        EXPECT_EQ(error, sentence);
    }
    // One signed amount alone is a layout too.
    Input amount = with([](Input& i) {
        i.debitColumn = i.creditColumn = 0;
        i.amountColumn = 4;
        i.negate = true;
    });
    ASSERT_TRUE(Forms::LayoutFromInput(amount, layout, error));
    EXPECT_EQ(std::make_tuple(layout.amountColumn, layout.debitColumn, layout.negate),
              std::make_tuple(4, 0, true));
}

} // namespace
