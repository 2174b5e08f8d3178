#include "core/interchange/bank_layout.h"

#include <cctype>

namespace {

using Names = std::vector<std::string>;

LayoutColumn Col(Names names) {
    return LayoutColumn::Named(std::move(names));
}
LayoutColumn At(int index) {
    return LayoutColumn::At(index);
}

// Where each layout's facts come from is noted above it: the banks' own guides where there are
// any, else the import guides of accounting services and users' published exports. "Not
// confirmed" marks what no public source showed.
std::vector<BankLayout> MakeLayouts() {
    std::vector<BankLayout> all;

    // Lloyds, Halifax, Bank of Scotland, TSB: online banking's CSV download.
    // Header and the apostrophe before the sort code ("'30-91-74"): users' published exports
    // and converters (e.g. MatthewJohn/Firefly-iii-CSV-Converter, several open importers'
    // fixtures); newest first, DD/MM/YYYY, unsigned Debit Amount and Credit Amount, a running
    // Balance. TSB's files since its 2018 move write the same names in lower case.
    {
        BankLayout l;
        l.name = "Lloyds, Halifax, Bank of Scotland, TSB";
        l.recognise = {{"Transaction Date"},
                       {"Transaction Type"},
                       {"Transaction Description"},
                       {"Debit Amount"},
                       {"Credit Amount"}};
        l.date = Col({"Transaction Date"});
        l.debit = Col({"Debit Amount"});
        l.credit = Col({"Credit Amount"});
        l.description = {Col({"Transaction Description"})};
        l.sortCode = Col({"Sort Code"});
        l.accountNumber = Col({"Account Number"});
        l.balance = Col({"Balance"});
        l.newestFirst = true;
        all.push_back(l);
    }

    // Lloyds, Halifax and Bank of Scotland credit cards: "Date,Date entered,Reference,
    // Description,Amount," (each line ending in a comma), DD/MM/YYYY, newest first; purchases
    // positive and payments negative, as on a card statement; the description padded with
    // blanks: users' published exports and the header lines converters match on. The
    // Reference is the bank's slip number, not confirmed to be one per line, so it is not the
    // line's id.
    {
        BankLayout l;
        l.name = "Lloyds, Halifax, Bank of Scotland credit card";
        l.recognise = {{"Date"}, {"Date entered"}, {"Reference"}, {"Description"}, {"Amount"}};
        l.date = Col({"Date"});
        l.amount = Col({"Amount"});
        l.negate = true;
        l.description = {Col({"Description"})};
        l.newestFirst = true;
        all.push_back(l);
    }

    // NatWest, RBS, Ulster Bank online banking ("Excel, Lotus 123, Text (CSV file)").
    // "Date, Type, Description, Value, Balance, Account Name, Account Number" with blanks after
    // the commas, a blank line around the header, each line ending in a comma, quoted texts
    // beginning with an apostrophe ("'TESCO STORES 3017 , EDINBURGH GB"), the account as
    // "'600000-12345678", dates "25 Aug 2026" (older files DD/MM/YYYY), newest first, several
    // accounts in one file: users' exports and converters (joesingo/bank-statements tests,
    // several importers' fixtures).
    {
        BankLayout l;
        l.name = "NatWest, RBS";
        l.recognise = {{"Date"},    {"Type"},         {"Description"},   {"Value"},
                       {"Balance"}, {"Account Name"}, {"Account Number"}};
        l.date = Col({"Date"});
        l.amount = Col({"Value"});
        l.description = {Col({"Description"})};
        l.accountName = Col({"Account Name"});
        l.accountNumber = Col({"Account Number"});
        l.balance = Col({"Balance"});
        l.newestFirst = true;
        all.push_back(l);
    }

    // Barclays online banking, personal and business ("Export all").
    // "Number,Date,Account,Amount,Subcategory,Memo"; the Number field blank; the account as
    // "20-00-00 12345678"; one signed Amount, whole pounds without decimals; the Memo padded
    // with blanks and tabs and holding commas that are not quoted: natalian.org's write-up and
    // beancount.io's Barclays converter, as quoted by open importers. Order not confirmed.
    {
        BankLayout l;
        l.name = "Barclays";
        l.recognise = {{"Number"}, {"Date"}, {"Account"}, {"Amount"}, {"Subcategory"}, {"Memo"}};
        l.date = Col({"Date"});
        l.amount = Col({"Amount"});
        l.description = {Col({"Memo"})};
        l.accountNumber = Col({"Account"});
        l.extraInto = Col({"Memo"});
        l.newestFirst = true;
        all.push_back(l);
    }

    // Barclays.Net (business), "CSV Transactions": a title line
    // "Barclays.Net Transaction exported at 09:00 11/08/20", then the quoted header
    // "GROUP","ACC ID","ACCOUNT NO","TYPE","BANK CODE","CURR","ENTRY DATE","AS AT","AMOUNT",
    // "TLA CODE","CHEQUE NO","STATUS","DESCRIPTION"; dd/MM/yy; one signed AMOUNT, unquoted:
    // iplicit's import guide (docs.iplicit.com, Barclays.Net statement file import).
    {
        BankLayout l;
        l.name = "Barclays.Net";
        l.recognise = {{"ENTRY DATE"}, {"AMOUNT"}, {"DESCRIPTION"}, {"ACCOUNT NO"}, {"BANK CODE"}};
        l.date = Col({"ENTRY DATE"});
        l.amount = Col({"AMOUNT"});
        l.description = {Col({"DESCRIPTION"})};
        l.accountNumber = Col({"ACCOUNT NO"});
        l.sortCode = Col({"BANK CODE"});
        l.currency = Col({"CURR"});
        all.push_back(l);
    }

    // Starling (personal and business): "Date,Counter Party,Reference,Type,Amount (GBP),
    // Balance (GBP),Spending Category,Notes" (the last two not in older files); DD/MM/YYYY,
    // oldest first, one signed amount: users' exports and importers' fixtures, beancount.io's
    // converter for the dates. The currency is in the column names.
    {
        BankLayout l;
        l.name = "Starling";
        l.recognise = {{"Date"},
                       {"Counter Party"},
                       {"Reference"},
                       {"Type"},
                       {"Amount (GBP)", "Amount (EUR)", "Amount (USD)"}};
        l.date = Col({"Date"});
        l.amount = Col({"Amount (GBP)", "Amount (EUR)", "Amount (USD)"});
        l.description = {Col({"Counter Party"}), Col({"Reference"})};
        l.balance = Col({"Balance (GBP)", "Balance (EUR)", "Balance (USD)"});
        all.push_back(l);
    }

    // Monzo (personal and business), Export from the app or web: "Transaction ID,Date,Time,
    // Type,Name,Emoji,Category,Amount,Currency,Local amount,Local currency,Notes and #tags,
    // Address,Receipt,Description,Category split,Money Out,Money In" (business files add
    // Balance and Balance currency); DD/MM/YYYY with the time apart, oldest first, ids "tx_...":
    // the Monzo community's descriptions and users' exports.
    {
        BankLayout l;
        l.name = "Monzo";
        l.recognise = {{"Transaction ID"}, {"Date"}, {"Time"}, {"Name"}, {"Amount"}, {"Currency"}};
        l.date = Col({"Date"});
        l.amount = Col({"Amount"});
        l.currency = Col({"Currency"});
        l.description = {Col({"Name"}), Col({"Description"})};
        l.reference = Col({"Transaction ID"});
        l.balance = Col({"Balance"});
        all.push_back(l);
    }

    // Monzo's export before 2019: "id,created,amount,currency,local_amount,local_currency,
    // category,emoji,description,address,notes,receipt" (some files with a blank column name
    // after local_amount), the moment as "2018-03-30 17:32:57 +0000", amounts signed and cut
    // short ("-25", "-13.3"), ids "tx_...": users' published exports.
    {
        BankLayout l;
        l.name = "Monzo (older export)";
        l.recognise = {{"id"}, {"created"}, {"amount"}, {"currency"}, {"local_amount"}};
        l.date = Col({"created"});
        l.dateOrder = DateOrder::YearMonthDay;
        l.dateUtc = true;
        l.amount = Col({"amount"});
        l.currency = Col({"currency"});
        l.description = {Col({"description"}), Col({"notes"})};
        l.reference = Col({"id"});
        all.push_back(l);
    }

    // Tide (business): "Date,Transaction ID,Transaction description,Reference,Paid in,Paid out,
    // Transaction type" as importers describe it; DD/MM/YYYY. Not confirmed by Tide or a
    // published export: recognised by the four columns that matter, so that more columns do no
    // harm.
    {
        BankLayout l;
        l.name = "Tide";
        l.recognise = {{"Date"}, {"Transaction description"}, {"Paid in"}, {"Paid out"}};
        l.date = Col({"Date"});
        l.credit = Col({"Paid in"});
        l.debit = Col({"Paid out"});
        l.description = {Col({"Transaction description"}), Col({"Reference"})};
        l.reference = Col({"Transaction ID"});
        l.balance = Col({"Running balance", "Balance"});
        all.push_back(l);
    }

    // Revolut Business: "Date started (UTC),Date completed (UTC),ID,Type,State,Description,
    // Reference,Payer,Card number,...,Orig currency,Orig amount,Payment currency,Amount,
    // Total amount,Exchange rate,Fee,Fee currency,Balance,Account,..."; dates YYYY-MM-DD with
    // a UTC time or none; "Total amount" is the amount with the fee taken off, as the balance
    // moves; lines not COMPLETED moved no money; several accounts ("GBP Main") in one file:
    // integration partners' column lists and open importers' fixtures.
    {
        BankLayout l;
        l.name = "Revolut Business";
        // Some exports have no State column: their unfinished lines have no completion date.
        l.recognise = {{"Date completed (UTC)"}, {"ID"}, {"Description"}, {"Total amount"}};
        l.date = Col({"Date completed (UTC)"});
        l.dateOrder = DateOrder::YearMonthDay;
        l.dateUtc = true;
        l.amount = Col({"Total amount", "Amount"});
        l.description = {Col({"Description"}), Col({"Reference"})};
        l.reference = Col({"ID"});
        l.balance = Col({"Balance"});
        l.currency = Col({"Payment currency"});
        l.accountName = Col({"Account"});
        l.state = Col({"State"});
        l.completedStates = {"COMPLETED"};
        all.push_back(l);
    }

    // Revolut Business exports without "Total amount" ("...,Payment currency,Amount,Fee,
    // Balance,Account,..."): the fee stands apart from the amount, as the balance moves, and
    // is written with or without its minus.
    {
        BankLayout l;
        l.name = "Revolut Business (amount and fee apart)";
        l.recognise = {{"Date completed (UTC)"}, {"ID"}, {"Description"}, {"Fee"}};
        l.date = Col({"Date completed (UTC)"});
        l.dateOrder = DateOrder::YearMonthDay;
        l.dateUtc = true;
        l.amount = Col({"Amount"});
        l.fee = Col({"Fee"});
        l.description = {Col({"Description"}), Col({"Reference"})};
        l.reference = Col({"ID"});
        l.balance = Col({"Balance"});
        l.currency = Col({"Payment currency", "Currency"});
        l.accountName = Col({"Account"});
        l.state = Col({"State"});
        l.completedStates = {"COMPLETED"};
        all.push_back(l);
    }

    // Revolut (personal): "Type,Product,Started Date,Completed Date,Description,Amount,Fee,
    // Currency,State,Balance"; YYYY-MM-DD hh:mm:ss; the fee apart from the amount: users'
    // exports. Whether its times are UTC is not confirmed: they are read as UK times.
    {
        BankLayout l;
        l.name = "Revolut";
        // Exports in some languages' settings are parted by semicolons.
        l.separator = 0;
        l.recognise = {{"Product"}, {"Started Date"}, {"Completed Date"},
                       {"Amount"},  {"Fee"},          {"State"}};
        l.date = Col({"Completed Date"});
        l.dateOrder = DateOrder::YearMonthDay;
        l.amount = Col({"Amount"});
        l.fee = Col({"Fee"});
        l.description = {Col({"Description"})};
        l.balance = Col({"Balance"});
        l.currency = Col({"Currency"});
        l.accountName = Col({"Product"});
        l.state = Col({"State"});
        l.completedStates = {"COMPLETED"};
        all.push_back(l);
    }

    // Revolut (personal), the export before 2020: "Completed Date ; Description ; Paid Out
    // (GBP) ; Paid In (GBP) ; Exchange Out; Exchange In; Balance (GBP); Category; Notes" (the
    // earliest with "Reference" for "Description" and no Notes), semicolons with blanks round
    // them, dates "6 Jun 2019" or "01 March 2024", newest first, the currency in the column
    // names: users' published exports quoted in converters' tests and notes.
    {
        BankLayout l;
        l.name = "Revolut (older export)";
        l.separator = 0;
        l.recognise = {{"Completed Date"},
                       {"Paid Out (GBP)", "Paid Out (EUR)", "Paid Out (USD)"},
                       {"Paid In (GBP)", "Paid In (EUR)", "Paid In (USD)"},
                       {"Description", "Reference"}};
        l.date = Col({"Completed Date"});
        l.debit = Col({"Paid Out (GBP)", "Paid Out (EUR)", "Paid Out (USD)"});
        l.credit = Col({"Paid In (GBP)", "Paid In (EUR)", "Paid In (USD)"});
        l.description = {Col({"Description", "Reference"})};
        l.balance = Col({"Balance (GBP)", "Balance (EUR)", "Balance (USD)"});
        l.newestFirst = true;
        all.push_back(l);
    }

    // Wise (the statement CSV, one per currency balance): "TransferWise ID","Date","Amount",
    // "Currency","Description","Payment Reference","Running Balance","Exchange From",...,
    // "Total fees"; DD-MM-YYYY; amounts net of fees, as the running balance moves; ids
    // "TRANSFER-123", "CARD-456"; newest first: beancount.io's converter and importers'
    // fixtures.
    {
        BankLayout l;
        l.name = "Wise";
        l.recognise = {{"TransferWise ID"}, {"Date"}, {"Amount"}, {"Currency"}};
        l.date = Col({"Date"});
        l.amount = Col({"Amount"});
        l.currency = Col({"Currency"});
        l.description = {Col({"Description"}), Col({"Payment Reference"})};
        l.reference = Col({"TransferWise ID"});
        l.balance = Col({"Running Balance"});
        l.newestFirst = true;
        all.push_back(l);
    }

    // Nationwide: title lines "Account Name:","FlexAccount ****12345" / "Account Balance:",
    // "£1,000.00" / "Available Balance: ","£1,000.00", a blank line, then "Date","Transaction
    // type","Description","Paid out","Paid in","Balance"; every field quoted; amounts with £
    // (often Windows-1252, where it is the byte 0xA3); "21 Nov 2013" (older "29-Dec-14");
    // oldest first; CRLF: grahamhaley.co.uk's Account Tracker guide and users' exports.
    {
        BankLayout l;
        l.name = "Nationwide";
        l.recognise = {{"Date"},     {"Transaction type"}, {"Description"},
                       {"Paid out"}, {"Paid in"},          {"Balance"}};
        l.titles = {{"Account Name", TitleValue::AccountName}};
        l.date = Col({"Date"});
        l.debit = Col({"Paid out"});
        l.credit = Col({"Paid in"});
        l.description = {Col({"Description"})};
        l.balance = Col({"Balance"});
        l.fileCurrency = "GBP";
        all.push_back(l);
    }

    // Nationwide's older current account export: title lines "Account Name: ,FlexAccount
    // 0123/456 789,,,," and "Account Balance: ,£1084.21,,,,", then "Date, Transactions,
    // Credits, Debits, Balance" (later with Debits before Credits); dates "08 December 2006";
    // amounts with £ in Windows-1252: users' published exports in converters' notes and tests.
    {
        BankLayout l;
        l.name = "Nationwide (older export)";
        l.recognise = {{"Date"}, {"Transactions"}, {"Credits"}, {"Debits"}, {"Balance"}};
        l.titles = {{"Account Name", TitleValue::AccountName}};
        l.date = Col({"Date"});
        l.debit = Col({"Debits"});
        l.credit = Col({"Credits"});
        l.description = {Col({"Transactions"})};
        l.balance = Col({"Balance"});
        l.fileCurrency = "GBP";
        all.push_back(l);
    }

    // Nationwide credit cards: the same title lines ("Account Name:","... Credit Card
    // ****1234"), then "Date","Transactions","Location","Paid out","Paid in"; no balance; "03
    // Oct 2026"; £ amounts: users' published exports and converters' notes. Paid out is money
    // spent on the card, Paid in a payment to it.
    {
        BankLayout l;
        l.name = "Nationwide credit card";
        l.recognise = {{"Date"}, {"Transactions"}, {"Location"}, {"Paid out"}, {"Paid in"}};
        l.titles = {{"Account Name", TitleValue::AccountName}};
        l.date = Col({"Date"});
        l.debit = Col({"Paid out"});
        l.credit = Col({"Paid in"});
        l.description = {Col({"Transactions"}), Col({"Location"})};
        l.fileCurrency = "GBP";
        all.push_back(l);
    }

    // Metro Bank: "Date,Details,Transaction Type,In,Out,Balance" (personal) and business files
    // with "Reference" and "Money In"/" Money Out": users' converters (kozmaz87/metroconv) and
    // importers. DD/MM/YYYY. Order not confirmed.
    {
        BankLayout l;
        l.name = "Metro Bank";
        l.recognise = {{"Date"},
                       {"Details", "Reference", "Description"},
                       {"Transaction Type"},
                       {"In", "Money In"},
                       {"Out", "Money Out"}};
        l.date = Col({"Date"});
        l.credit = Col({"In", "Money In"});
        l.debit = Col({"Out", "Money Out"});
        l.description = {Col({"Details", "Reference", "Description"})};
        l.balance = Col({"Balance"});
        l.newestFirst = true;
        all.push_back(l);
    }

    // Co-operative Bank and smile: "Date,Description,Type,Money In,Money Out,Balance";
    // DD/MM/YYYY; newest first: The Income Tracker's Co-operative Bank guide, users'
    // converters (smile bank strategies for HomeBank).
    {
        BankLayout l;
        l.name = "Co-operative Bank";
        l.recognise = {{"Date"},     {"Description"}, {"Type"},
                       {"Money In"}, {"Money Out"},   {"Balance"}};
        l.date = Col({"Date"});
        l.credit = Col({"Money In"});
        l.debit = Col({"Money Out"});
        l.description = {Col({"Description"})};
        // Descriptions with commas are not always quoted ("CENTER PARCS, F&B").
        l.extraInto = Col({"Description"});
        l.balance = Col({"Balance"});
        l.newestFirst = true;
        all.push_back(l);
    }

    // American Express UK: "Date,Description,Amount,Extended Details,Appears On Your Statement
    // As,Address,Town/City,Postcode,Country,Reference,Category" (and the older "Date,Date
    // Processed,Description,Amount,...,Non-sterling transaction fee,..."); DD/MM/YYYY in the
    // UK; charges positive and payments negative, as on a card statement: beancount.io's and
    // jmcameron's amex2qif converters, importers' column lists. The UK town and postcode
    // names are not confirmed; nothing depends on them.
    {
        BankLayout l;
        l.name = "American Express";
        l.recognise = {
            {"Date"},
            {"Description"},
            {"Amount"},
            {"Extended Details", "Appears On Your Statement As", "Non-sterling transaction fee"}};
        l.date = Col({"Date"});
        l.amount = Col({"Amount"});
        l.negate = true;
        l.description = {Col({"Description"})};
        l.reference = Col({"Reference"});
        all.push_back(l);
    }

    // Santander Connect (business): the user defines the export, choosing the separator
    // (comma, semicolon or tab), the fields and whether debits carry a minus sign
    // (santander.co.uk, Connect help centre, "Create Customised Data Export"). The field names
    // are not published: these are the names a Connect export is expected to use, and
    // unsigned amounts take their side from a debit/credit column.
    {
        BankLayout l;
        l.name = "Santander Connect";
        l.separator = 0;
        l.recognise = {{"Sort Code"},
                       {"Account Number"},
                       {"Narrative", "Transaction Narrative", "Description"},
                       {"Amount", "Transaction Amount", "Value"}};
        l.date = Col({"Date", "Transaction Date", "Entry Date", "Value Date", "Posting Date"});
        l.amount = Col({"Amount", "Transaction Amount", "Value"});
        l.sign = Col({"Debit/Credit", "Credit/Debit", "DR/CR", "CR/DR", "Debit Credit Indicator",
                      "Dr/Cr Indicator"});
        l.description = {Col({"Narrative", "Transaction Narrative", "Description"})};
        l.reference = Col({"Bank Reference", "Customer Reference"});
        l.sortCode = Col({"Sort Code"});
        l.accountNumber = Col({"Account Number"});
        l.currency = Col({"Currency", "Currency Code"});
        l.balance = Col({"Balance", "Ledger Balance"});
        all.push_back(l);
    }

    // First Direct: "Date,Description,Amount" with a "Balance" in some exports; DD/MM/YYYY;
    // one signed amount: the column lists of converters (bank2ynab's "UK first direct
    // checking", ledger-autosync's First Direct plugin, which asks for the three only). Order
    // not confirmed. A file with more of another bank's columns is that bank's.
    {
        BankLayout l;
        l.name = "First Direct";
        l.recognise = {{"Date"}, {"Description"}, {"Amount"}};
        l.date = Col({"Date"});
        l.amount = Col({"Amount"});
        l.description = {Col({"Description"})};
        l.balance = Col({"Balance"});
        l.newestFirst = true;
        all.push_back(l);
    }

    // Files without a header, told by the shape of their lines.

    // NatWest and RBS Bankline (business), its CSV export of 18 fields: sort code, account
    // number, two more, currency, four more, the date (DD/MM/YY), the narrative (fields 11 to
    // 15), fields 12 to 15, the type, debit and credit: the COINS guide (Format S,
    // help-coins.theaccessgroup.com) and the Bankline import guides. A header line, where there
    // is one, does not fit the shape and is passed over.
    {
        BankLayout l;
        l.name = "NatWest Bankline";
        l.header = false;
        l.fieldCount = 18;
        l.shapeTitleLines = 1;
        l.sortCode = At(0);
        l.accountNumber = At(1);
        l.currency = At(4);
        l.date = At(9);
        l.description = {At(10), At(11), At(12), At(13), At(14)};
        l.debit = At(16);
        l.credit = At(17);
        all.push_back(l);
    }

    // Lloyds Commercial Banking Online (business), the Balance and Transaction CSV export:
    // eight fields, Post Date (DD/MM/YYYY), Account Number ("300000-12345678 GBP"), Account
    // Name, Type, Amount (debits with "-"), Customer Reference, Transaction Detail, Balance:
    // the bank's own guide (resources.lloydsbank.com, "CSV Export on Commercial Banking
    // Online"). Whether it has a header line is not said: one line above that does not fit is
    // passed over. The reference is the customer's, not the line's id.
    {
        BankLayout l;
        l.name = "Lloyds Commercial Banking";
        l.header = false;
        l.fieldCount = 8;
        l.shapeTitleLines = 1;
        l.date = At(0);
        l.accountNumber = At(1);
        l.accountName = At(2);
        l.amount = At(4);
        l.description = {At(6), At(5)};
        l.extraInto = At(6);
        l.balance = At(7);
        all.push_back(l);
    }

    // HSBCnet: sort code and account number in one field ("123456-01234567"), transaction
    // date, currency, amount, description, type: the COINS guide (Format T, HSBCnet). Whether
    // the export has a header line is not confirmed: one line above that does not fit is
    // passed over.
    {
        BankLayout l;
        l.name = "HSBCnet";
        l.header = false;
        l.fieldCount = 6;
        l.shapeTitleLines = 1;
        l.accountNumber = At(0);
        l.date = At(1);
        l.currency = At(2);
        l.amount = At(3);
        l.description = {At(4)};
        l.extraInto = At(4);
        all.push_back(l);
    }

    // American Express UK's older export: no header, five fields and a closing comma:
    // 21/01/2014,"Reference: AT140220038000010303608"," 56.76","TESCO STORES 2934 NEW
    // MALDEN"," Process Date 22/01/2014", - charges positive, payments negative: users'
    // published exports quoted in converters' notes and tests.
    {
        BankLayout l;
        l.name = "American Express (older export)";
        l.header = false;
        l.fieldCount = 5;
        l.date = At(0);
        l.reference = At(1);
        l.referenceLabel = "Reference:";
        l.amount = At(2);
        l.negate = true;
        l.description = {At(3)};
        all.push_back(l);
    }

    // HSBC UK personal: no header, three fields: date (DD/MM/YYYY), description with HSBC's
    // prefixes (")))", "VIS", "DD", "SO", "BP", "CR"), signed amount, often quoted with
    // thousands ("-1,234.56") or a pound sign: users' exports and importers' fixtures. The
    // description takes commas that are not quoted.
    {
        BankLayout l;
        l.name = "HSBC";
        l.header = false;
        l.fieldCount = 3;
        l.date = At(0);
        l.description = {At(1)};
        l.amount = At(-1);
        l.extraInto = At(1);
        all.push_back(l);
    }
    return all;
}

char Lower(char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i])) return false;
    return true;
}

} // namespace

const std::vector<BankLayout>& BuiltInLayouts() {
    static const std::vector<BankLayout> layouts = MakeLayouts();
    return layouts;
}

const BankLayout* FindBuiltInLayout(std::string_view name) {
    for (const BankLayout& l : BuiltInLayouts())
        if (SameName(l.name, name)) return &l;
    return nullptr;
}
