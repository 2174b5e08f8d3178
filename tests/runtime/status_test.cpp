#include "core/runtime/status.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <set>
#include <string>

#include "core/runtime/calendar.h"
#include "core/runtime/trace.h"
#include "runtime/fresh_process.h"

namespace {

constexpr kem_day_t kLeapDay = 19782;   // 29 February 2024
constexpr int32_t kAfternoon = 4530050; // 12:35:00.50

class StatusText : public ::testing::Test {
protected:
    void SetUp() override { kem_set_today_for_tests(kLeapDay, kAfternoon); }
    void TearDown() override { kem_clear_clock_for_tests(); }
};

TEST_F(StatusText, RuntimeAndPlatformCodes) {
    kem_args file_args;
    file_args.text("WODA.zubdb").number(160).number(128);
    kem_args too_few;
    too_few.number(5);
    kem_args unsigned_args;
    unsigned_args.text("node").text("app").number(-1).number(7);
    const std::string no_file = std::strerror(ENOENT);
    struct Case {
        int32_t code;
        const kem_args* args;
        std::string text;
    };
    const Case cases[] = {
        // Directives with no argument left insert nothing.
        {10050, nullptr, "12:35 File  has wrong record size, expected , got \n"},
        {10050, &file_args, "12:35 File WODA.zubdb has wrong record size, expected 160, got 128\n"},
        {10044, &too_few, "12:35 File access error, 5, on  ()\n"},
        {10118, &unsigned_args,
         "12:35 Received wrong ack from node app, got 18446744073709551615, want 7\n"},
        {10174, nullptr, "12:35 Lock Timeout\n"},
        {10134, nullptr, "12:35 Unexpected message  from   "},
        {10244, nullptr, "12:35 The position/size is stupid, forced to hidden\n"},
        // Platform codes: the OS text straight after the time.
        {ENOENT, nullptr, "12:35" + no_file},
        // In a class's range but not in its table: the platform's turn, which has none.
        {10001, nullptr, "12:35 unknown win32 system error 10001"},
        {10178, nullptr, "12:35 unknown win32 system error 10178"},
        {-1, nullptr, "12:35 unknown win32 system error -1"},
    };
    for (const Case& c : cases) {
        char out[KEM_STATUS_TEXT_SIZE];
        int length = kem_status_text(out, c.code, c.args);
        EXPECT_EQ(std::string(out), c.text) << c.code;
        EXPECT_EQ(length, static_cast<int>(c.text.size())) << c.code;
    }
}

TEST_F(StatusText, LongArgumentsAreCutToTheCallersRoom) {
    const std::string long_name(300, 'x');
    kem_args args;
    args.number(2).text(long_name.c_str()).text(long_name.c_str());
    char out[KEM_STATUS_TEXT_SIZE + 8];
    std::memset(out, '#', sizeof out);
    int length = kem_status_text(out, 10044, &args);
    EXPECT_EQ(length, static_cast<int>(KEM_STATUS_TEXT_SIZE - 1));
    EXPECT_EQ(std::strlen(out), KEM_STATUS_TEXT_SIZE - 1);
    EXPECT_EQ(out[KEM_STATUS_TEXT_SIZE], '#');
}

TEST(MessageTable, HoldsItsEntriesInTheirClassRanges) {
    int entries = 0;
    std::set<int> codes;
    for (const kem_message_range& range : kem_message_table) {
        for (const kem_message* m = range.table; m->code != 0; ++m) {
            ++entries;
            codes.insert(m->code);
            EXPECT_EQ(m->code % 2, 0) << m->code;
            EXPECT_GE(m->code, range.low) << range.class_name;
            EXPECT_LE(m->code, range.high) << range.class_name;
        }
    }
    EXPECT_EQ(entries, 113);
    EXPECT_EQ(codes.size(), 112u);
}

class StatusFatal : public FreshProcessTest {};

TEST_F(StatusFatal, FatalWritesItsTextDumpsTheLogAndExitsWithZero) {
    EXPECT_EXIT(
        {
            ChildSetup();
            kem_set_today_for_tests(kLeapDay, kAfternoon);
            if (kem_diags_init(50, 0, 0) != 0) _exit(2);
            kem_trace(0, "t_Database::StoreFile");
            kem_trace_handler(StderrHandler);
            kem_fatal("HEAP GRAB", "outofmem");
        },
        ::testing::ExitedWithCode(0),
        "\r12:35 HEAP GRAB, Internal memory area outofmem is corrupt\n\n.*"
        "\nKEM v2.1-1 Trace Dump\n\n.*"
        "        t_Database::StoreFile\n"
        "        SIGNAL of status 10144\n"
        "        12:35 HEAP GRAB, Internal memory area outofmem is corrupt\n\n"
        "12:35:00.50         12:35 HEAP GRAB, Internal memory area outofmem is corrupt\n\n"
        "        FATAL SIGNAL of status 10144\n"
        "\n-{76}\n\n$");
    // The event log was switched off and its section removed; no exit dump on this path.
    EXPECT_FALSE(Exists("KEMMEM_STANDALONE_EVENTS.map"));
    EXPECT_FALSE(Exists(KEM_EXIT_DUMP_FILE));
}

TEST_F(StatusFatal, SignalWithoutEventLogOnlyWritesTheLine) {
    EXPECT_EXIT(
        {
            ChildSetup(Path("missing"));
            kem_set_today_for_tests(kLeapDay, kAfternoon);
            kem_diags_init(50, 0, 0);
            // A signal line reaches the output only when asked (or through a handler).
            kem_trace_signal(0, "not asked", false);
            kem_trace_signal(0, "asked", true);
            kem_trace_handler(StderrHandler);
            kem_signal(10058);
            kem_signal_os(ENOENT, "open");
            _exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(ReadFile("out.txt"), "\r12:35:00.50 Map     STANDALONE_EVENTS not created, status 2\n"
                                   "\r12:35:00.50         asked\n"
                                   "\r12:35 Invalid Date\n\n"
                                   "\r12:35" +
                                       std::string(std::strerror(ENOENT)) + "\n");
}

} // namespace
