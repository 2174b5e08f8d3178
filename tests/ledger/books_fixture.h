// A set of books in a temporary program folder, started and restarted the way the program does
// it, with the clock fixed.
#pragma once

#include "core/ledger/ledger.h"
#include "support/recording_port.h"
#include "core/runtime/calendar.h"

#include "support/record_images.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

inline kem_day_t Day(int year, int month, int day) {
    return kem_make_day(year, month, day);
}

class BooksTest : public ::testing::Test {
protected:
    void SetUp() override {
        startDir_ = std::filesystem::current_path();
        std::string pattern = ::testing::TempDir() + "ledger_XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        kem_set_today_for_tests(Day(2024, 3, 20));
    }
    void TearDown() override {
        books.reset();
        port.reset();
        kem_clear_clock_for_tests();
        std::filesystem::current_path(startDir_); // the folder checks change into the folders
        std::filesystem::remove_all(folder);
    }

    // A fresh program run over the folder; false when start-up refused.
    bool Start() {
        books.reset();
        port = std::make_unique<RecordingPort>();
        books = std::make_unique<Books>(*port);
        return Ledger::StartBooks(*books, folder);
    }
    // Exit (header, close, backup) and a new start.
    bool Restart() {
        Ledger::ShutdownBooks(*books);
        return Start();
    }
    // Saves what start-up made, so that the next start finds it in the file.
    bool SaveAndRestart() {
        EXPECT_EQ(Ledger::SaveToDataBase(*books), 0);
        return Restart();
    }

    DataSet& Data() { return books->data; }
    void SetAutoSave(bool on) { books->data.options.AutoSaveManualEntries = on ? 1 : 0; }
    std::string DatabasePath() const { return folder + "/Database/WODA.zubdb"; }

    // The record as the file holds it in slot recno.
    RecordImage Slot(int32_t recno) const {
        RecordImage image{};
        std::ifstream in(DatabasePath(), std::ios::binary);
        in.seekg(std::streamoff(recno - 1) * kRecordSize);
        in.read(reinterpret_cast<char*>(image.bytes), kRecordSize);
        return image;
    }

    RecordNode* New(const RecordImage& image) { return Ledger::GridNew(*books, image); }

    std::string folder;
    std::unique_ptr<RecordingPort> port;
    std::unique_ptr<Books> books;

private:
    std::filesystem::path startDir_;
};

// ---- record images as the forms build them ---------------------------------------------------

inline RecordImage AccountImage(const char* name, int32_t accountType = 0) {
    RecordImage image = record_images::Account(name, accountType);
    image.account.CanReconcile = 1;
    return image;
}

inline RecordImage CategoryImage(const char* name, int32_t categoryType = 2) {
    return record_images::Category(name, categoryType);
}

inline RecordImage PayeeImage(const char* name) {
    return record_images::Payee(name);
}

inline RecordImage VatRateImage(const char* order, const char* displayAs, double percentage) {
    return record_images::VatRate(order, displayAs, percentage);
}

inline RecordImage RegularImage(kem_day_t lastExecuted, const char* account, const char* payee,
                                const char* category, double gross, const char* vatRate = "") {
    return record_images::Regular(lastExecuted, account, payee, category, "Monthly rent",
                                  AMOUNT_DEBIT, gross, vatRate);
}

inline std::string Name(const RecordNode* node) {
    return node ? std::string(FieldText(node->image.key(), 22)) : std::string("(none)");
}

// The live transactions in list order.
inline std::vector<RecordNode*> Transactions(const DataSet& data) {
    std::vector<RecordNode*> out;
    for (RecordNode* n = data.transactions.First(); n; n = RecordList::Next(n))
        if (n->image.type() == REC_TRANSACTION) out.push_back(n);
    return out;
}

inline std::vector<std::string> Names(const RecordList& list) {
    std::vector<std::string> out;
    for (RecordNode* n = list.First(); n; n = RecordList::Next(n))
        if (n->image.type() != REC_DELETED) out.push_back(Name(n));
    return out;
}
