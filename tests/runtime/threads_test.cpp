#include "core/runtime/threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/runtime/calendar.h"
#include "core/runtime/status.h"
#include "core/runtime/trace.h"
#include "runtime/fresh_process.h"

namespace {

using namespace std::chrono_literals;

constexpr kem_day_t kLeapDay = 19782; // 29 February 2024

// Waits for a condition that other threads make true; false after the deadline.
template <typename Pred> bool WaitFor(Pred pred, std::chrono::milliseconds limit = 10s) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!pred()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

std::mutex g_fired_mutex;
std::vector<int32_t> g_fired; // timer ids in the order their callbacks ran

void RecordFiring(kem_timer* timer) {
    std::lock_guard<std::mutex> lock(g_fired_mutex);
    g_fired.push_back(kem_timer_id(timer));
}

std::vector<int32_t> Fired() {
    std::lock_guard<std::mutex> lock(g_fired_mutex);
    return g_fired;
}

class Timers : public ::testing::Test {
protected:
    void SetUp() override {
        std::lock_guard<std::mutex> lock(g_fired_mutex);
        g_fired.clear();
    }
    void TearDown() override { kem_clear_clock_for_tests(); }
};

TEST_F(Timers, TimerStartedBeforeMidnightExpiresOnTheNextDay) {
    kem_set_today_for_tests(kLeapDay, 8639980); // 23:59:59.80
    kem_timer* timer = local_timer_start(50, RecordFiring, false);
    int32_t day = 0;
    int32_t time = 0;
    kem_timer_expiry(timer, &day, &time);
    EXPECT_EQ(day, kLeapDay + 1);
    EXPECT_EQ(time, 30); // 00:00:00.30
    ASSERT_TRUE(WaitFor([] { return !Fired().empty(); }));
    EXPECT_TRUE(kem_timer_stop(timer));
}

TEST_F(Timers, TheEarliestTimerFiresFirstWhateverTheStartOrder) {
    kem_timer* late = local_timer_start(60, RecordFiring, false);
    kem_timer* early = local_timer_start(2, RecordFiring, false);
    ASSERT_TRUE(WaitFor([] { return Fired().size() == 2; }));
    EXPECT_EQ(Fired(), (std::vector<int32_t>{kem_timer_id(early), kem_timer_id(late)}));
    EXPECT_TRUE(kem_timer_stop(early));
    EXPECT_TRUE(kem_timer_stop(late));
}

TEST_F(Timers, StoppedTimerNeverFiresAndPeriodicTimerKeepsFiring) {
    kem_timer* stopped = local_timer_start(20, RecordFiring, false);
    EXPECT_FALSE(kem_timer_stop(stopped)); // had not expired
    kem_timer* periodic = local_timer_start(1, RecordFiring, true);
    const int32_t periodic_id = kem_timer_id(periodic);
    ASSERT_TRUE(WaitFor([] { return Fired().size() >= 3; }));
    EXPECT_FALSE(kem_timer_stop(periodic)); // still pending
    kem_timer_test(30);                     // past the stopped timer's expiry
    for (int32_t id : Fired())
        EXPECT_EQ(id, periodic_id);
    EXPECT_TRUE(kem_timer_stop(nullptr));
}

TEST_F(Timers, TimerTestSleepsForItsTicks) {
    EXPECT_TRUE(kem_timer_test(0));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(kem_timer_test(10));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 80ms);
}

TEST_F(Timers, ConcurrentTimerTestsAllReturn) {
    // One expiry wakes every sleeper, so none is left waiting for an event that has passed.
    constexpr int kThreads = 4;
    auto finished = std::make_shared<std::atomic<int>>(0);
    for (int i = 0; i < kThreads; ++i)
        std::thread([finished, i] {
            for (int round = 0; round < 3; ++round)
                kem_timer_test(2 + i);
            ++*finished;
        }).detach();
    EXPECT_TRUE(WaitFor([&] { return finished->load() == kThreads; }, 20s));
}

std::atomic<int32_t> g_seen_number{-1};
std::atomic<int32_t> g_record_number{-1};
std::string g_seen_name;
std::atomic<bool> g_thread_done{false};

void NoteThread(kem_thread* self, intptr_t value1) {
    g_seen_number = kem_thread_number();
    g_record_number = kem_thread_record_number(self);
    g_seen_name = std::string(kem_thread_name(self)) + "/" + std::to_string(value1) + "/" +
                  std::to_string(kem_thread_value2(self));
    g_thread_done = true;
}

TEST(Threads, RuntimeThreadsAreNumberedAndOthersAreZero) {
    EXPECT_EQ(kem_thread_number(), 0);
    int32_t previous = 0;
    for (const char* name : {"", "Worker"}) {
        g_thread_done = false;
        kem_thread* record = nullptr;
        ASSERT_EQ(kem_thread_create(name, &record, NoteThread, 7, 8), 0);
        ASSERT_NE(record, nullptr);
        ASSERT_TRUE(WaitFor([] { return g_thread_done.load(); }));
        EXPECT_GT(g_seen_number.load(), 0);
        EXPECT_EQ(g_seen_number.load(), g_record_number.load());
        EXPECT_GT(g_seen_number.load(), previous); // never reused
        previous = g_seen_number;
        EXPECT_EQ(g_seen_name, std::string(*name ? name : "anonymous") + "/7/8");
    }
}

std::atomic<int> g_outer_runs{0};
std::atomic<int> g_inner_runs{0};
bool g_outer_flag = false;
bool g_inner_flag = false;

void InnerSetup() {
    ++g_inner_runs;
}

void OuterSetup() {
    ++g_outer_runs;
    std::this_thread::sleep_for(20ms);                // others arrive meanwhile
    kem_run_once("inner", &g_inner_flag, InnerSetup); // another subsystem: runs here
    kem_run_once("outer", &g_outer_flag, OuterSetup); // itself: nothing
}

TEST(Threads, RunOnceRunsEachSetupOnceEvenWhenNested) {
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([] { kem_run_once("outer", &g_outer_flag, OuterSetup); });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(g_outer_runs, 1);
    EXPECT_EQ(g_inner_runs, 1);
    EXPECT_TRUE(g_outer_flag);
    EXPECT_TRUE(g_inner_flag);
}

TEST(Threads, TimedWaitTimesOutOrIsSignalled) {
    kem_mutex* mutex = kem_mutex_init("Wait Test", false);
    kem_cond* cond = kem_cond_init("Wait Test");
    int32_t today = kem_today();
    kem_mutex_lock(mutex, "test");
    // Already past: an immediate timeout.
    EXPECT_EQ(kem_cond_timedwait(cond, mutex, today - 1, 0, "past"), KEM_S_TIMEOUT);
    std::thread signaller([&] {
        kem_mutex_lock(mutex, "signaller"); // only once the waiter sleeps
        kem_cond_signal(cond);
        kem_mutex_unlock(mutex);
    });
    EXPECT_EQ(kem_cond_timedwait(cond, mutex, today + 1, 0, "tomorrow"), 0);
    kem_mutex_unlock(mutex);
    signaller.join();
}

class LockTimeout : public FreshProcessTest {};

TEST_F(LockTimeout, DumpsTheLockStatesAndEndsTheProcess) {
    EXPECT_EXIT(
        {
            ChildSetup();
            kem_trace_handler(StderrHandler);
            kem_mutex* busy = kem_mutex_init("Test Lock", false);
            kem_mutex_init("Idle Lock", true);
            static std::atomic<bool> held{false};
            std::thread([busy] {
                kem_mutex_lock(busy, "holder place");
                held = true;
                for (;;)
                    pause();
            }).detach();
            while (!held)
                usleep(1000);
            kem_mutex_lock_timeout(busy, "waiter", 50);
            _exit(3);
        },
        ::testing::ExitedWithCode(0),
        "ERR locking mutex <Test Lock> lock timeout\n"
        ".*Dumping Lock States\n"
        ".*\\.\\. <Idle Lock> trace=Y, id=0x[0-9a-f]+, free\n"
        ".*\\.\\. <Test Lock> trace=N, id=0x[0-9a-f]+, locked by holder place\n"
        ".*Dump Complete\n"
        ".*\r[0-9 ][0-9]:[0-9][0-9] Lock Timeout\n");
}

} // namespace
