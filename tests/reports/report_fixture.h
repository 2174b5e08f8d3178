// A small data set built straight into a DataSet, a fixed clock, a temporary program folder, and a
// sink that shows styles as markers so that a test can compare whole report lines.
#pragma once

#include "core/model/data_set.h"
#include "support/recording_port.h"
#include "core/reports/report.h"
#include "core/runtime/calendar.h"

#include "support/record_images.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

// Styles shown inline: <b> </b> <u> </u> <14> </size> <red> </red>.
class MarkupSink : public ReportSink {
public:
    void SetWindowTitle(std::string_view title) override { windowTitle = title; }
    void EnableMenus(const ReportMenus& m) override { menus = m; }
    void BeginReport(const std::vector<int32_t>& stops) override {
        text.clear();
        tabStops = stops;
        ++begun;
    }
    void Write(std::string_view t) override { text += t; }
    void LineEnd() override { text += '\n'; }
    void BeginBold() override { text += "<b>"; }
    void EndBold() override { text += "</b>"; }
    void BeginUnderline() override { text += "<u>"; }
    void EndUnderline() override { text += "</u>"; }
    void BeginFontSize(int points) override { text += "<" + std::to_string(points) + ">"; }
    void EndFontSize() override { text += "</size>"; }
    void BeginRed() override { text += "<red>"; }
    void EndRed() override { text += "</red>"; }
    void EndReport() override { ++ended; }

    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    std::string text;
    std::string windowTitle;
    ReportMenus menus;
    std::vector<int32_t> tabStops;
    int begun = 0;
    int ended = 0;
};

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

extern char** environ;

// Runs a program with an argument vector in a folder; its exit status, and what it printed.
struct RunResult {
    int status = -1;
    std::string out;
    std::string err;
};
inline RunResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                            const std::string& cwd) {
    RunResult result;
    const std::string outPath = cwd + "/.run_stdout";
    const std::string errPath = cwd + "/.run_stderr";
    std::vector<std::string> words{program};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return result;
    int status = 0;
    waitpid(pid, &status, 0);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = ReadFile(outPath);
    result.err = ReadFile(errPath);
    std::filesystem::remove(outPath);
    std::filesystem::remove(errPath);
    return result;
}

inline kem_day_t Day(int year, int month, int day) {
    return kem_make_day(year, month, day);
}

constexpr int32_t kDebit = AMOUNT_DEBIT;
constexpr int32_t kCredit = AMOUNT_CREDIT;
constexpr int32_t kInternal = 0;
constexpr int32_t kIncome = 1;
constexpr int32_t kExpense = 2;

class ReportFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // 14 March 2024, 12:30.
        kem_set_today_for_tests(Day(2024, 3, 14), 12 * 360000 + 30 * 6000);
        std::string pattern = ::testing::TempDir() + "reports_XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        data.vatRates.EnsureVatRates();
        data.options.YearStart = Day(2024, 1, 1);
        data.options.YearEnd = Day(2024, 3, 31);
        data.options.QuarterStart = Day(2024, 1, 1);
        data.options.QuarterEnd = Day(2024, 3, 31);
    }
    void TearDown() override {
        kem_clear_clock_for_tests();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }

    RecordNode* Account(const char* name, bool vat = true, bool excluded = false) {
        RecordImage image = record_images::Account(name);
        image.account.VatIsApplicable = vat ? 1 : 0;
        image.account.ExclInCashFlow = excluded ? 1 : 0;
        return data.accounts.InsertAlphabetically(image);
    }
    RecordNode* Category(const char* name, int32_t type, bool excluded = false,
                         const char* defaultRate = "20%") {
        RecordImage image = record_images::Category(name, type, defaultRate);
        image.category.ExclInCashFlow = excluded ? 1 : 0;
        return data.categories.InsertAlphabetically(image);
    }
    RecordNode* Payee(const char* name, bool ec = false) {
        RecordImage image = record_images::Payee(name);
        image.payee.ECCustomer = ec ? 1 : 0;
        return data.payees.InsertAlphabetically(image);
    }
    // A quarter of VAT trading: sales 120/20, an EC acquisition of 100 at the category's 20 %,
    // further sales of 1134.99 and a purchase credit of 110.75.
    void AddVatQuarter() {
        RecordNode* bank = Account("Bank");
        RecordNode* sales = Category("Sales", kIncome);
        RecordNode* goods = Category("Goods", kExpense);
        RecordNode* local = Payee("Local");
        RecordNode* abroad = Payee("Abroad", true);
        Tx(Day(2024, 1, 10), bank, local, sales, kCredit, 120, 20);
        Tx(Day(2024, 1, 11), bank, abroad, goods, kDebit, 100, 0);
        Tx(Day(2024, 1, 12), bank, local, sales, kCredit, 1134.99, 0);
        Tx(Day(2024, 1, 13), bank, local, goods, kCredit, 110.75, 0);
    }
    RecordNode* Tx(kem_day_t date, RecordNode* account, RecordNode* payee, RecordNode* category,
                   int32_t amountType, double gross, double vat) {
        return data.transactions.InsertByDate(
            TransactionImage(date, account, payee, category, amountType, gross, vat));
    }
    static void Delete(RecordNode* node) { node->image.prefix.type = REC_DELETED; }

    std::string ReportsFolder() const { return folder + "/Reports"; }

    DataSet data;
    RecordingPort port;
    std::string folder;
};
