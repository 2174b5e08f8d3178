#include "core/runtime/trace.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>

#include "core/runtime/calendar.h"
#include "core/runtime/platform/signals.h"
#include "core/runtime/status.h"
#include "core/runtime/threads.h"
#include "runtime/fresh_process.h"

// Outside any namespace so that the stack dump can name it.
std::string g_probed_stack;

__attribute__((noinline)) void StackDumpProbe() {
    g_probed_stack = kem_dump_stack();
    asm volatile("" ::: "memory"); // keeps the call from becoming a tail call
}

namespace {

constexpr kem_day_t kLeapDay = 19782;   // 29 February 2024
constexpr int32_t kAfternoon = 4530050; // 12:35:00.50
constexpr const char* kSectionFile = "KEMMEM_STANDALONE_EVENTS.map";
const std::string kDashes(76, '-');

int32_t IntAt(const std::string& bytes, std::size_t offset) {
    int32_t value = 0;
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

std::string TextAt(const std::string& bytes, std::size_t offset) {
    return std::string(bytes.c_str() + offset);
}

// The part of a dump after its header: the entries, the dashes.
std::string DumpBody(const std::string& dump) {
    const std::string marker = "Locked by 0 at locn 2\n\n";
    std::size_t at = dump.find(marker);
    return at == std::string::npos ? std::string() : dump.substr(at + marker.size());
}

// No exceptions or fatal assertions here: the death-test child runs this code too, with files
// that are not there yet.
bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

std::string Lines(const std::string& prefix, int first, int last) {
    std::string out;
    for (int i = first; i <= last; ++i) {
        char line[32];
        std::snprintf(line, sizeof line, "%sEntry %02d\n", prefix.c_str(), i);
        out += line;
    }
    return out;
}

class Trace : public FreshProcessTest {
protected:
    // Child: fixed clock, section in the test folder; ends the child if it cannot be made.
    void StartDiags() const {
        ChildSetup();
        kem_set_today_for_tests(kLeapDay, kAfternoon);
        if (kem_diags_init(50, 0, 0) != 0 || !kem_event_log_active()) _exit(2);
    }
};

TEST_F(Trace, SectionHasTheFixedLayout) {
    EXPECT_EXIT(
        {
            StartDiags();
            kem_trace(0, "RecordList::Append");
            WriteFile("section.bin", ReadFile(kSectionFile));
            _exit(0);
        },
        ::testing::ExitedWithCode(0), "");

    struct stat st {};
    ASSERT_EQ(stat(Path(kSectionFile).c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 12288);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    const std::string s = ReadFile("section.bin");
    ASSERT_EQ(s.size(), 12288u);
    EXPECT_EQ(IntAt(s, 0), 0);           // node slot
    EXPECT_EQ(TextAt(s, 12), "");        // process name
    EXPECT_EQ(IntAt(s, 36), kAfternoon); // created at
    EXPECT_EQ(IntAt(s, 40), 20);
    EXPECT_EQ(IntAt(s, 44), 36);

    const std::size_t cb = 2520;
    EXPECT_EQ(IntAt(s, cb + 0), 25); // thread capacity
    EXPECT_EQ(IntAt(s, cb + 4), 1);  // the timer thread
    EXPECT_EQ(IntAt(s, cb + 8), 868);
    EXPECT_EQ(s[cb + 12], 0);
    EXPECT_EQ(IntAt(s, cb + 16), 2); // one entry written
    EXPECT_EQ(IntAt(s, cb + 20), 51);
    EXPECT_EQ(IntAt(s, cb + 24), 2268);
    EXPECT_EQ(TextAt(s, cb + 28 + 0 * 13), "        ");
    EXPECT_EQ(TextAt(s, cb + 28 + 1 * 13), "1       ");
    EXPECT_EQ(TextAt(s, cb + 28 + 32 * 13), "Ipc     ");
    EXPECT_EQ(TextAt(s, cb + 28 + 50 * 13), "Thread  ");
    EXPECT_EQ(TextAt(s, cb + 28 + 52 * 13), "Mrdb    ");
    EXPECT_EQ(TextAt(s, cb + 28 + 63 * 13), "63      ");
    EXPECT_EQ(IntAt(s, cb + 860), -1); // lock free

    const std::size_t table = 3388;
    EXPECT_GT(IntAt(s, table + 0), 0); // OS thread id
    EXPECT_EQ(IntAt(s, table + 4), 1); // key: thread number
    EXPECT_EQ(TextAt(s, table + 8), "Timer Thread");
    EXPECT_EQ(IntAt(s, table + 56), 0); // next entry unused

    const std::size_t slots = 4788;
    for (int i : {0, 2, 50})
        EXPECT_EQ(IntAt(s, slots + i * 124), 12501) << "slot " << i;
    const std::size_t first = slots + 124;
    EXPECT_EQ(s[first + 4], 1);         // in use
    EXPECT_EQ(IntAt(s, first + 8), 0);  // facility
    EXPECT_EQ(IntAt(s, first + 12), 0); // thread number of a thread the runtime did not start
    EXPECT_EQ(IntAt(s, first + 16), kAfternoon);
    EXPECT_EQ(TextAt(s, first + 22), "RecordList::Append");
    EXPECT_EQ(s[slots + 2 * 124 + 4], 0);
}

TEST_F(Trace, DumpAfter60EntriesListsTheLatest50OldestFirst) {
    EXPECT_EXIT(
        {
            StartDiags();
            for (int i = 1; i <= 60; ++i) {
                char text[16];
                std::snprintf(text, sizeof text, "Entry %02d", i);
                kem_trace(0, text);
            }
            WriteFile("dump.txt", kem_dump_events());
            setenv("KEM_LOGS", dir_.c_str(), 1);
            if (!kem_dump_file("kem_logs:ring.dump") || kem_dump_file("")) _exit(3);
            _exit(0);
        },
        ::testing::ExitedWithCode(0), "");

    const std::string dump = ReadFile("dump.txt");
    // The dump file gets the same events, then the stack dump.
    EXPECT_EQ(ReadFile("ring.dump").rfind(dump + "\nStack Dump\n", 0), 0u);
    EXPECT_EQ(dump.rfind("\nKEM v2.1-1 Trace Dump\n\n\t1\t", 0), 0u) << dump;
    EXPECT_NE(dump.find("\tTimer Thread\n\n\nLocked by 0 at locn 2\n\n"), std::string::npos);
    EXPECT_EQ(DumpBody(dump), Lines("        ", 11, 60) + "\n" + kDashes + "\n\n");
}

TEST_F(Trace, DumpLinesOfLongTextsFacilitiesAndThreads) {
    EXPECT_EXIT(
        {
            StartDiags();
            const std::string text = std::string(100, 'A') + std::string(100, 'B') + "CC";
            kem_trace(0, text.c_str());
            kem_trace(KEM_FAC_TIMER, "own facility");
            static std::atomic<bool> done{false};
            kem_thread_create(
                "Tracer", nullptr,
                [](kem_thread*, intptr_t) {
                    kem_trace(KEM_FAC_THREAD, "from a runtime thread");
                    done = true;
                },
                0, 0);
            for (int i = 0; i < 500 && !done; ++i)
                usleep(10000);
            WriteFile("dump.txt", kem_dump_events());
            _exit(0);
        },
        ::testing::ExitedWithCode(0), "");

    EXPECT_EQ(DumpBody(ReadFile("dump.txt")),
              "        " + std::string(100, 'A') + "\n" +     // a long text takes three slots,
                  "        " + std::string(100, 'B') + "\n" + // the rest with facility 0
                  "        CC\n"
                  "12:35:00.50 Timer   own facility\n"
                  "12:35:00.50 2,Thread  from a runtime thread\n"
                  "\n" +
                  kDashes + "\n\n");
}

TEST_F(Trace, WithoutTheSectionEntriesGoToStandardOutput) {
    struct Case {
        const char* folder; // KEM_TEMP below the test folder
        bool held_elsewhere;
        int status;
    };
    const Case cases[] = {{"missing", false, ENOENT}, {"", true, EEXIST}};
    for (const Case& c : cases) {
        const std::string folder = Path(c.folder);
        int holder = -1;
        if (c.held_elsewhere && owner_) {
            // Another instance holds the name (the death-test child must not take it too).
            holder = open(Path(kSectionFile).c_str(), O_RDWR | O_CREAT, 0600);
            ASSERT_EQ(flock(holder, LOCK_EX | LOCK_NB), 0);
        }
        EXPECT_EXIT(
            {
                ChildSetup(folder);
                kem_set_today_for_tests(kLeapDay, kAfternoon);
                int32_t status = kem_diags_init(50, 0, 0);
                WriteFile("status.txt",
                          std::to_string(status) + (kem_event_log_active() ? "+" : ""));
                kem_trace(0, "Report::OnClose");
                _exit(0);
            },
            ::testing::ExitedWithCode(0), "");
        if (holder >= 0) close(holder);
        EXPECT_EQ(ReadFile("status.txt"), std::to_string(c.status));
        EXPECT_EQ(ReadFile("out.txt"),
                  "\r12:35:00.50 Map     STANDALONE_EVENTS not created, status " +
                      std::to_string(c.status) +
                      "\n"
                      "\r12:35:00.50         Report::OnClose\n");
    }
}

TEST_F(Trace, NormalExitLeavesTheExitDumpButKemExitDoesNot) {
    for (bool normal : {true, false}) {
        std::filesystem::remove(Path(KEM_EXIT_DUMP_FILE));
        EXPECT_EXIT(
            {
                StartDiags();
                kem_trace(0, "ZUBApp::OnExit");
                if (normal) std::exit(0);
                kem_exit();
            },
            ::testing::ExitedWithCode(0), "");
        if (!normal) {
            EXPECT_FALSE(Exists(KEM_EXIT_DUMP_FILE));
            continue;
        }
        const std::string dump = ReadFile(KEM_EXIT_DUMP_FILE);
        EXPECT_EQ(dump.rfind("\nKEM v2.1-1 Trace Dump\n\n", 0), 0u) << dump;
        EXPECT_NE(
            dump.find("        ZUBApp::OnExit\n\n" + kDashes + "\n\n\nStack Dump\n==========\n"),
            std::string::npos)
            << dump;
        EXPECT_TRUE(EndsWith(dump, "\nEnd of Stack Dump\n\n"));
    }
}

std::string* g_handled = nullptr;

TEST_F(Trace, HandlerGetsEveryOutputLineEvenWhenTheEntryIsLogged) {
    EXPECT_EXIT(
        {
            StartDiags();
            g_handled = new std::string;
            kem_trace_handler(
                [](const char* text, int length) { g_handled->append(text, length); });
            kem_trace(0, "Display::DoShowAccounts");
            const std::string text = std::string(100, 'A') + std::string(100, 'B') + "CC";
            kem_put_to_output(3, KEM_FAC_THREAD, text.c_str(), 0);
            kem_put_to_output(0, -1, "no prefix", 0);
            kem_trace_handler(nullptr);
            kem_trace(0, "logged only");
            WriteFile("handled.txt", *g_handled);
            _exit(0);
        },
        ::testing::ExitedWithCode(0), "");

    const std::string expected = "\r12:35:00.50         Display::DoShowAccounts\n"
                                 "\r12:35:00.50 3,Thread  " +
                                 std::string(100, 'A') + "\n        " + std::string(100, 'B') +
                                 "\n        CC\n"
                                 "\rno prefix\n";
    EXPECT_EQ(ReadFile("handled.txt"), expected);
    EXPECT_EQ(ReadFile("out.txt"), expected); // the standard output gets them as well
}

TEST_F(Trace, CorruptSlotFoundWhileDumpingIsFatal) {
    EXPECT_EXIT(
        {
            StartDiags();
            kem_trace(0, "before");
            int fd = open(kSectionFile, O_RDWR);
            const int32_t garbage = 7;
            if (pwrite(fd, &garbage, sizeof garbage, 4788 + 5 * 124) != sizeof garbage) _exit(3);
            kem_trace_handler(StderrHandler);
            kem_dump_events();
            _exit(4);
        },
        ::testing::ExitedWithCode(0), "EVENT-DUMP, Internal memory area EVBLK is corrupt");
}

TEST(TraceStack, NamesTheFramesOfTheCallingThread) {
    StackDumpProbe();
    const std::string& stack = g_probed_stack;
    EXPECT_EQ(stack.rfind("\nStack Dump\n==========\n", 0), 0u);
    EXPECT_NE(stack.find("\nStackDumpProbe()\n"), std::string::npos) << stack;
    EXPECT_TRUE(EndsWith(stack, "\nEnd of Stack Dump\n\n"));
}

TEST(FaultCodes, CarryTheCrashLogsCodesAndNames) {
    char local = 0;
    // An address just below this frame, as a fault in the stack guard would give.
    const void* belowFrame =
        reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(&local) - 16);
    struct Case {
        int signal, si_code;
        const void* address;
        int32_t code;
        const char* name;
    };
    const Case cases[] = {
        {SIGSEGV, SEGV_MAPERR, nullptr, -1073741819, "Accvio"},
        {SIGSEGV, SEGV_MAPERR, belowFrame, static_cast<int32_t>(0xC00000FDu), "Stack"},
        {SIGFPE, FPE_INTDIV, nullptr, static_cast<int32_t>(0xC0000094u), "DivByZero"},
        {SIGFPE, FPE_FLTDIV, nullptr, static_cast<int32_t>(0xC000008Eu), "DivByZero"},
        {SIGTRAP, 0, nullptr, static_cast<int32_t>(0x80000003u), "BreakPt"},
        {SIGILL, 0, nullptr, static_cast<int32_t>(0xC000001Du), "??"},
    };
    for (const Case& c : cases) {
        int32_t code = kem_fault_code(c.signal, c.si_code, c.address, &local);
        EXPECT_EQ(code, c.code) << c.signal;
        EXPECT_STREQ(kem_fault_name(code), c.name) << c.signal;
    }
}

void ReportFault(int32_t code, const char* name, void*) {
    char line[64];
    int n = std::snprintf(line, sizeof line, "caught %d (%s)\n", code, name);
    StderrHandler(line, n);
}

__attribute__((noinline)) int Recurse(volatile char* previous) {
    volatile char frame[512];
    if (previous == reinterpret_cast<volatile char*>(1)) // never: keeps the compiler quiet
        return 0;
    frame[0] = previous != nullptr ? previous[0] : 1;
    return Recurse(frame) + frame[1];
}

TEST(FaultHandler, ReportsAccessViolationAndStackOverflowThenEnds) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            kem_os_install_fault_handler(ReportFault);
            *static_cast<volatile int*>(page) = 1;
        },
        ::testing::KilledBySignal(SIGSEGV), "caught -1073741819 \\(Accvio\\)");
    EXPECT_EXIT(
        {
            kem_os_install_fault_handler(ReportFault);
            Recurse(nullptr);
        },
        ::testing::KilledBySignal(SIGSEGV), "caught -1073741571 \\(Stack\\)");
}

} // namespace
