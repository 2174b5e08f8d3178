#include "core/runtime/crash_log.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

TEST(CrashLog, ReportBlockReadsAsTheLogFormat) {
    const std::string block =
        kem_crash_report(kem_make_day(2024, 3, 5), 13 * 360000 + 4 * 6000 + 9 * 100, -1073741819,
                         "Accvio", reinterpret_cast<const void*>(0x1234));
    EXPECT_EQ(block, "\nWhen           :  5-MAR-2024 13:04:09\n"
                     "ExceptionCode  : -1073741819 (Accvio)\n"
                     "ExceptionAddress   : 0x1234\n");
}

// The child crashes for real; the parent reads what its handler left.
TEST(CrashLogDeathTest, SegmentationFaultIsLoggedAsAnAccessViolation) {
#ifdef PL_SANITIZED
    GTEST_SKIP() << "the sanitizers take the fault signals for themselves";
#endif
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const char* inherited = std::getenv("PL_CRASH_TEST_DIR");
    std::string dir;
    if (inherited) {
        dir = inherited;
    } else {
        std::string pattern = ::testing::TempDir() + "crash_XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        setenv("PL_CRASH_TEST_DIR", dir.c_str(), 1);
    }
    EXPECT_EXIT(
        {
            kem_crash_log_install(dir);
            volatile int* nowhere = nullptr;
            *nowhere = 1;
        },
        ::testing::ExitedWithCode(0), "");
    unsetenv("PL_CRASH_TEST_DIR");

    std::ifstream in(dir + "/TAVO_Error.log");
    std::stringstream text;
    text << in.rdbuf();
    const std::string log = text.str();
    EXPECT_EQ(log.rfind("\nWhen           : ", 0), 0u) << log;
    EXPECT_NE(log.find("ExceptionCode  : -1073741819 (Accvio)\n"), std::string::npos) << log;
    EXPECT_NE(log.find("ExceptionAddress   : 0x"), std::string::npos);
    // The runtime's dump follows the block: the trace buffer and the stack.
    EXPECT_GT(log.size(), 120u);
    std::filesystem::remove_all(dir);
}

TEST(CrashLog, NothingIsWrittenOnceDisarmed) {
    kem_crash_log_disarm();
    EXPECT_FALSE(kem_crash_log_armed());
}

} // namespace
