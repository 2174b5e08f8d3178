/*
 * Wraps standard mutexes and condition variables in named, listed records and builds one-time
 * set-ups, threads and timers on them. kem_run_once serialises set-ups through "global synchr";
 * through it timers_setup starts one thread that sleeps until the earliest expiry in g_timer_pool.
 * A timer's expiry and a thread's end both go through kem_synch_set, which wakes the callers of
 * kem_synch_wait. Where these locks nest, "Event Log" comes before "startup mutex", and that
 * before "Event Header". "Timer List" is released before kem_synch_set or a timer callback runs.
 */
#include "core/runtime/threads.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

#include "core/runtime/calendar.h"
#include "core/runtime/diags_internal.h"
#include "core/runtime/platform/os_thread.h"
#include "core/runtime/status.h"
#include "core/runtime/trace.h"

// Every record here is allocated once and never freed: the exit dump runs after static
// destructors may have started, and threads may still be using them then.

struct kem_mutex {
    char name[39] = {};
    bool traced = false;
    std::recursive_timed_mutex os;
    std::atomic<const char*> place{nullptr}; // the place that last locked it; places are literals
    std::atomic<bool> used{false};
    // Set before the record is published in g_lock_list and not changed afterwards, so the dump
    // can follow it without a lock.
    kem_mutex* next = nullptr;
};

struct kem_cond {
    char name[39] = {};
    // Stay zero for the life of the record; anything else means its memory was overwritten.
    int32_t reserved[4] = {};
    std::condition_variable_any os;
    kem_cond* next = nullptr;
};

// Records are reused: once state is back to 0, kem_thread_create may fill the same record for
// another thread, so a pointer kept past a thread's end can describe a different one. Fields are
// written under "startup mutex".
struct kem_thread {
    char name[36] = {};
    kem_thread_fn fn = nullptr;
    intptr_t value1 = 0;
    // Not passed to fn, which reads it with kem_thread_value2(self).
    intptr_t value2 = 0;
    int32_t number = 0;
    int32_t os_id = 0;
    std::atomic<int32_t> state{0}; // 0 free, 1 starting, 2 running
};

constexpr int32_t kTimerType = 12326;

struct kem_timer {
    int32_t type = kTimerType;
    // In ticks; a value below 1 makes even a periodic timer expire just once.
    int32_t interval = 0;
    bool periodic = false;
    int32_t start_day = 0;
    int32_t start_time = 0;
    int32_t expiry_day = 0;
    int32_t expiry_time = 0;
    // Set when a timer has run out for good. A periodic one with an interval of 1 or more moves
    // its expiry forward instead and stays false here.
    bool expired = false;
    bool in_use = false;
    int32_t id = 0;
    kem_timer_callback callback = nullptr;
};

// Once true, kem_mutex_lock_timeout cuts longer waits to KEM_FATAL_LOCK_TIMEOUT_MS, so a report
// made while locks are stuck does not spend the full two minutes on each of them.
std::atomic<bool> kem_fatal_in_progress{false};

namespace {

std::atomic<kem_mutex*> g_lock_list{nullptr};
std::atomic<kem_cond*> g_cond_list{nullptr}; // keeps every condition record reachable

struct SyncLayer {
    kem_mutex* global_synchr;
    kem_mutex* startup;
    kem_mutex* synchr;
    kem_cond* synchr_cond;
    kem_mutex* comms[6];
    kem_cond* comms_cond[6];
};

// Runs inside the initialiser of the static in sync_layer, so nothing called from here may call
// sync_layer: entering that initialiser again on the same thread is undefined. kem_mutex_init and
// kem_cond_init keep to this.
SyncLayer* make_sync_layer() {
    auto* layer = new SyncLayer{};
    layer->global_synchr = kem_mutex_init("global synchr", false);
    layer->startup = kem_mutex_init("startup mutex", false);
    layer->synchr = kem_mutex_init("synchr", false);
    layer->synchr_cond = kem_cond_init("synchr");
    for (int i = 0; i < 6; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "comms %d io synchr", i);
        layer->comms[i] = kem_mutex_init(name, false);
        layer->comms_cond[i] = kem_cond_init(name);
    }
    return layer;
}

SyncLayer& sync_layer() {
    // The language lets one thread run the initialiser while others wait, so the mutexes
    // kem_run_once depends on need no set-up lock of their own.
    static SyncLayer* layer = make_sync_layer();
    return *layer;
}

// Synch flag; the generation lets every waiter present at a set wake, not only the first.
int32_t g_synch_flag = 0;
uint32_t g_synch_generation = 0;

// One-time set-ups the calling thread is inside, innermost last.
constexpr int kMaxNesting = 8;
thread_local bool* t_setups[kMaxNesting];
thread_local int t_setup_depth = 0;

bool setup_in_progress(const bool* flag) {
    for (int i = 0; i < t_setup_depth; ++i)
        if (t_setups[i] == flag) return true;
    return false;
}

// The flag sits in t_setups while setup runs, which is how a nested kem_run_once on this thread
// recognises a set-up that is already under way.
void run_setup(bool* flag, void (*setup)()) {
    if (t_setup_depth < kMaxNesting) t_setups[t_setup_depth] = flag;
    ++t_setup_depth;
    setup();
    --t_setup_depth;
    // Published after setup has finished. The release store pairs with the acquire loads in
    // kem_run_once, so a thread that sees true without taking the lock also sees what setup wrote.
    std::atomic_ref<bool>(*flag).store(true, std::memory_order_release);
}

// Threads.
std::vector<kem_thread*>* g_thread_records = nullptr; // under "startup mutex"
// The last number given out. Numbers are not reused although records are, and a failed start still
// uses one up.
int32_t g_thread_counter = 0;
thread_local int32_t t_thread_number = 0;

// Timers.
bool g_timers_ready = false;
kem_mutex* g_timer_mutex = nullptr;
kem_cond* g_timer_cond = nullptr;
std::vector<kem_timer*>* g_timer_pool = nullptr; // under "Timer List"
int32_t g_timer_counter = 0;
// Id of the timer the timer thread is sleeping on, 0 for none. Clearing it under "Timer List" and
// signalling g_timer_cond makes that thread choose again.
int32_t g_current_timer = 0;

void copy_name(char* out, std::size_t size, const char* name) {
    std::snprintf(out, size, "%s", name != nullptr ? name : "");
}

// A place or wait text shown as the holder of a mutex.
class Relock {
public:
    Relock(kem_mutex* mutex, const char* place) : mutex_(mutex), place_(place) {}
    // std::condition_variable_any calls this when a wait ends, so the lock states then show the
    // wait text instead of the place of the original lock. Unlike kem_mutex_lock it has no time
    // limit.
    void lock() {
        mutex_->os.lock();
        mutex_->used.store(true);
        mutex_->place.store(place_);
    }
    void unlock() {
        // Cleared while the mutex is still held; done later, it could wipe the place a new owner
        // has just stored.
        mutex_->place.store(nullptr);
        mutex_->os.unlock();
    }

private:
    kem_mutex* mutex_;
    const char* place_;
};

// The report takes locks itself and can land here again on the same thread, so failing is set
// before the first output.
[[noreturn]] void lock_failure(kem_mutex* mutex, const char* why) {
    static thread_local bool failing = false;
    if (failing) kem_exit(); // the failure report itself could not get a lock
    failing = true;
    kem_fatal_in_progress.store(true);
    char line[128];
    std::snprintf(line, sizeof line, "ERR locking mutex <%s> %s",
                  mutex != nullptr ? mutex->name : "", why);
    int32_t thread = kem_thread_number();
    kem_put_to_output(thread, 0, line, 0);
    kem_put_to_output(thread, 0, "Dumping Lock States", 0);
    kem_dump_lock_states();
    kem_put_to_output(thread, 0, "Dump Complete", 0);
    kem_fatal_status(KEM_S_LOCK_TIMEOUT);
}

[[noreturn]] void cond_corrupt(const char* text) {
    kem_put_to_output(kem_thread_number(), KEM_FAC_SYNCH, text, 0);
    kem_dump_to_output(true);
    kem_exit();
}

bool cond_damaged(const kem_cond* cond) {
    for (int32_t value : cond->reserved)
        if (value != 0) return true;
    return false;
}

// Today and the time of day read as one pair, so midnight cannot fall between them.
void read_now(int32_t* day, int32_t* time) {
    for (;;) {
        int32_t before = kem_time_of_day();
        int32_t today = kem_today();
        int32_t after = kem_time_of_day();
        // A later reading smaller than the earlier one means midnight passed, for example 8639999
        // and then 0. The day read in between could then be either one, so the three values are
        // read again.
        if (after >= before) {
            *day = today;
            *time = after;
            return;
        }
    }
}

// Carries forward past midnight: time 8639990 plus 20 ticks gives 8640010, which becomes time 10
// on the next day. There is no borrow for a negative sum, so ticks must not be negative.
void add_ticks(int32_t day, int32_t time, int64_t ticks, int32_t* out_day, int32_t* out_time) {
    int64_t t = static_cast<int64_t>(time) + ticks;
    int64_t d = day;
    while (t > KEM_HUNDREDTHS_PER_DAY - 1) {
        t -= KEM_HUNDREDTHS_PER_DAY;
        ++d;
    }
    *out_day = static_cast<int32_t>(d);
    *out_time = static_cast<int32_t>(t);
}

void check_timer_type(const kem_timer* timer, const char* operation) {
    if (timer->type != kTimerType) kem_fatal(operation, "tqe-type");
}

// Caller holds "Timer List". The pool stores pointers, so growing it does not move a timer that a
// caller holds. A reused record keeps its old values until local_timer_start overwrites them.
kem_timer* take_timer() {
    for (kem_timer* timer : *g_timer_pool)
        if (!timer->in_use) return timer;
    g_timer_pool->push_back(new kem_timer);
    return g_timer_pool->back();
}

// Earliest pending timer: not expired, smallest day, then time; the first found wins a tie.
kem_timer* earliest_timer() {
    kem_timer* best = nullptr;
    for (kem_timer* timer : *g_timer_pool) {
        if (!timer->in_use || timer->expired) continue;
        if (best == nullptr || timer->expiry_day < best->expiry_day ||
            (timer->expiry_day == best->expiry_day && timer->expiry_time < best->expiry_time))
            best = timer;
    }
    return best;
}

// Holds "Timer List" except inside the condition waits and while an expiry is being announced.
void tqe_thread(kem_thread*, intptr_t) {
    kem_mutex_lock(g_timer_mutex, "tqe_thread");
    for (;;) {
        kem_timer* timer = earliest_timer();
        if (timer == nullptr) {
            g_current_timer = 0;
            kem_cond_wait(g_timer_cond, g_timer_mutex, "wait for a timer to be defined");
            continue;
        }
        const int32_t id = timer->id;
        g_current_timer = id;
        int32_t rc;
        // A wake without timeout and with the id unchanged is spurious; the wait resumes towards
        // the same absolute expiry, so it does not get longer.
        do {
            rc = kem_cond_timedwait(g_timer_cond, g_timer_mutex, timer->expiry_day,
                                    timer->expiry_time, "tqe_thread");
        } while (rc != KEM_S_TIMEOUT && g_current_timer == id);
        // Started or stopped meanwhile: look again for the earliest.
        if (rc != KEM_S_TIMEOUT || g_current_timer != id) continue;
        if (!timer->expired) {
            // The next expiry counts from the last one, not from now, so lateness does not add up:
            // with an interval of 100, an expiry due at 5000 and handled at 5003 is next due at
            // 5100.
            if (timer->periodic && timer->interval >= 1)
                add_ticks(timer->expiry_day, timer->expiry_time, timer->interval,
                          &timer->expiry_day, &timer->expiry_time);
            else
                timer->expired = true;
        }
        g_current_timer = 0;
        // Read under the mutex, because a stop followed by a new start can refill the record once
        // it is released.
        kem_timer_callback callback = timer->callback;
        // Unlocked, so the callback may start or stop timers. It runs on the timer thread, and
        // other timers are held up until it returns.
        kem_mutex_unlock(g_timer_mutex);
        kem_synch_set("time");
        if (callback != nullptr) callback(timer);
        kem_mutex_lock(g_timer_mutex, "tqe_thread (2)");
    }
}

// The pool, mutex and condition come before the thread, since tqe_thread uses them immediately.
void timers_setup() {
    sync_layer();
    kem_compute_local_offset();
    g_timer_pool = new std::vector<kem_timer*>;
    g_timer_mutex = kem_mutex_init("Timer List", false);
    g_timer_cond = kem_cond_init("Timer List");
    int32_t rc = kem_thread_create("Timer Thread", nullptr, tqe_thread, 0, 0);
    if (rc != 0) kem_fatal_os(rc, "acm-time init thr create");
}

void thread_start(void* raw) {
    auto* record = static_cast<kem_thread*>(raw);
    SyncLayer& layer = sync_layer();
    // The creator holds the startup mutex until the record is complete.
    kem_mutex_lock(layer.startup, "thread start");
    kem_mutex_unlock(layer.startup);

    t_thread_number = record->number;
    kem_mutex_lock(layer.startup, "thread start (2)");
    record->os_id = kem_os_thread_id();
    record->state = 2;
    kem_mutex_unlock(layer.startup);
    // The creator must be released before the trace call below. It may be inside a set-up and hold
    // "global synchr", which kem_trace_thread_add can wait for; in the other order the two threads
    // would wait for each other.
    record->state.notify_all();
    kem_trace_thread_add(record->os_id, record->number, record->name);

    record->fn(record, record->value1);

    // Done while the record still belongs to this thread; after state 0 its number may be another
    // thread's.
    kem_trace_thread_drop(record->number);
    kem_mutex_lock(layer.startup, "thread end");
    record->state = 0;
    record->os_id = 0;
    kem_mutex_unlock(layer.startup);
    kem_synch_set("thread termination");
}

} // namespace

// The first caller runs setup under "global synchr" and others block there until it is done. A
// call for a set-up already running on this thread returns with it unfinished, so code reached
// from a setup must cope with that state.
void kem_run_once(const char* name, bool* flag, void (*setup)()) {
    sync_layer();
    if (std::atomic_ref<bool>(*flag).load(std::memory_order_acquire)) return;
    if (t_setup_depth > 0) {
        // Needed by a set-up this thread is running: run it here, unless it is one of those.
        if (!setup_in_progress(flag)) run_setup(flag, setup);
        return;
    }
    kem_mutex* global = sync_layer().global_synchr;
    kem_mutex_lock(global, name);
    // Tested again because another thread may have completed the set-up while this one waited for
    // the mutex.
    if (!std::atomic_ref<bool>(*flag).load(std::memory_order_acquire)) run_setup(flag, setup);
    kem_mutex_unlock(global);
}

kem_mutex* kem_mutex_init(const char* name, bool traced) {
    auto* mutex = new kem_mutex;
    copy_name(mutex->name, sizeof mutex->name, name);
    mutex->traced = traced;
    // Lock-free push at the head: a failed exchange reloads head, and next is linked again before
    // the retry.
    kem_mutex* head = g_lock_list.load();
    do {
        mutex->next = head;
    } while (!g_lock_list.compare_exchange_weak(head, mutex));
    return mutex;
}

void kem_mutex_lock(kem_mutex* mutex, const char* place) {
    kem_mutex_lock_timeout(mutex, place, KEM_LOCK_TIMEOUT_MS);
}

// The owner can lock again without waiting and must then unlock as many times. Both a null mutex
// and a timeout end in lock_failure, so callers have no result to test.
void kem_mutex_lock_timeout(kem_mutex* mutex, const char* place, int timeout_ms) {
    if (mutex == nullptr) lock_failure(mutex, "inv handle");
    if (kem_fatal_in_progress.load() && timeout_ms > KEM_FATAL_LOCK_TIMEOUT_MS)
        timeout_ms = KEM_FATAL_LOCK_TIMEOUT_MS;
    if (!mutex->os.try_lock_for(std::chrono::milliseconds(timeout_ms)))
        lock_failure(mutex, "lock timeout");
    mutex->used.store(true);
    mutex->place.store(place);
    if (mutex->traced)
        kem_internal_trace(KEM_FAC_LOCKS, "lock <%s> at %s", mutex->name, place ? place : "");
}

void kem_mutex_unlock(kem_mutex* mutex) {
    if (mutex == nullptr) {
        kem_trace_status(KEM_FAC_LOCKS, EINVAL, "kem_mutex_unlock");
        return;
    }
    if (mutex->traced) kem_internal_trace(KEM_FAC_LOCKS, "unlock <%s>", mutex->name);
    mutex->place.store(nullptr);
    mutex->os.unlock();
}

// Walks the list without a lock, so it works while locks are stuck: records are pushed at the head
// and not removed. Other threads keep running, so the lines are not one consistent snapshot.
void kem_dump_lock_states() {
    int32_t thread = kem_thread_number();
    for (kem_mutex* mutex = g_lock_list.load(); mutex != nullptr; mutex = mutex->next) {
        char line[160];
        int n = std::snprintf(line, sizeof line, ".. <%s> trace=%c, id=%p, ", mutex->name,
                              mutex->traced ? 'Y' : 'N', static_cast<void*>(mutex));
        const char* place = mutex->place.load();
        if (!mutex->used.load())
            std::snprintf(line + n, sizeof line - n, "free");
        else if (place != nullptr)
            std::snprintf(line + n, sizeof line - n, "locked by %s", place);
        else
            std::snprintf(line + n, sizeof line - n, "locked");
        kem_put_to_output(thread, 0, line, 0);
    }
}

kem_cond* kem_cond_init(const char* name) {
    auto* cond = new kem_cond;
    copy_name(cond->name, sizeof cond->name, name);
    kem_cond* head = g_cond_list.load();
    do {
        cond->next = head;
    } while (!g_cond_list.compare_exchange_weak(head, cond));
    if (cond_damaged(cond)) cond_corrupt("pthread_cond_init corruption");
    return cond;
}

// The caller must hold mutex exactly once: a wait releases one level of the recursive mutex, and a
// second level would keep signallers out. It can return without a signal, so callers test their
// condition in a loop.
void kem_cond_wait(kem_cond* cond, kem_mutex* mutex, const char* text) {
    if (cond_damaged(cond)) cond_corrupt("pthread_cond_timedwait corruption A");
    mutex->place.store(nullptr);
    Relock relock(mutex, text);
    cond->os.wait(relock);
}

int32_t kem_cond_timedwait(kem_cond* cond, kem_mutex* mutex, int32_t day, int32_t time,
                           const char* text) {
    if (cond_damaged(cond)) cond_corrupt("pthread_cond_timedwait corruption B");
    int32_t today = 0;
    int32_t now = 0;
    read_now(&today, &now);
    // The difference from now in milliseconds, across midnight too: from 8639990 today to 10
    // tomorrow it is 86400000 - 86399800 = 200.
    int64_t ms = (static_cast<int64_t>(day) - today) * KEM_SECONDS_PER_DAY * 1000 +
                 (static_cast<int64_t>(time) - now) * 10;
    // An expiry that is due or past returns here without releasing the mutex. Ticks are 10 ms, so
    // the shortest real wait is 10 ms.
    if (ms < 4) return KEM_S_TIMEOUT;
    mutex->place.store(nullptr);
    Relock relock(mutex, text);
    std::cv_status status = cond->os.wait_for(relock, std::chrono::milliseconds(ms));
    return status == std::cv_status::timeout ? KEM_S_TIMEOUT : 0;
}

void kem_cond_signal(kem_cond* cond) {
    cond->os.notify_one();
}

void kem_cond_broadcast(kem_cond* cond) {
    cond->os.notify_all();
}

void kem_synch_set(const char* reason) {
    SyncLayer& layer = sync_layer();
    kem_mutex_lock(layer.synchr, "kem_synch_set");
    g_synch_flag = 1;
    ++g_synch_generation;
    kem_internal_trace(KEM_FAC_SYNCH, "synch set, %s", reason != nullptr ? reason : "");
    kem_cond_broadcast(layer.synchr_cond);
    kem_mutex_unlock(layer.synchr);
}

void kem_synch_wait() {
    SyncLayer& layer = sync_layer();
    kem_mutex_lock(layer.synchr, "kem_synch_wait");
    const uint32_t generation = g_synch_generation;
    // With two waiters, a set raises the flag and moves the generation from 5 to 6. The first to
    // wake clears the flag; the second finds it 0 but leaves because its saved generation is 5. A
    // flag set while nobody waits lets the next call return at once.
    while (g_synch_flag <= 0 && g_synch_generation == generation)
        kem_cond_wait(layer.synchr_cond, layer.synchr, "kem_synch_wait");
    g_synch_flag = 0;
    kem_mutex_unlock(layer.synchr);
}

int32_t kem_thread_create(const char* name, kem_thread** out, kem_thread_fn fn, intptr_t value1,
                          intptr_t value2) {
    SyncLayer& layer = sync_layer();
    if (out != nullptr) *out = nullptr;
    if (name == nullptr || *name == '\0') name = "anonymous";
    kem_mutex_lock(layer.startup, "kem_thread_create");
    if (g_thread_counter == INT32_MAX) {
        kem_mutex_unlock(layer.startup);
        return KEM_S_TOO_MANY_THREADS;
    }
    if (g_thread_records == nullptr) g_thread_records = new std::vector<kem_thread*>;
    kem_thread* record = nullptr;
    for (kem_thread* candidate : *g_thread_records)
        if (candidate->state == 0) {
            record = candidate;
            break;
        }
    if (record == nullptr) {
        g_thread_records->push_back(new kem_thread);
        record = g_thread_records->back();
    }
    copy_name(record->name, sizeof record->name, name);
    record->fn = fn;
    record->value1 = value1;
    record->value2 = value2;
    record->number = ++g_thread_counter;
    record->os_id = 0;
    record->state = 1;
    // The new thread stops at "startup mutex" until it is released below, so *out is filled before
    // fn can run.
    int32_t rc = kem_os_thread_start(thread_start, record);
    if (rc != 0)
        record->state = 0;
    else if (out != nullptr)
        *out = record;
    kem_mutex_unlock(layer.startup);
    // Until the thread has its id, the trace thread table could not list it.
    if (rc == 0) record->state.wait(1);
    // Written after the unlock: the trace takes the event-log lock, which is taken before the
    // startup mutex elsewhere.
    if (rc != 0) {
        char text[64];
        if (rc == EAGAIN)
            std::snprintf(text, sizeof text, "creation failed, EAGAIN");
        else if (rc == ENOMEM)
            std::snprintf(text, sizeof text, "creation failed, ENOMEM");
        else
            std::snprintf(text, sizeof text, "creation failed, sts %ld", static_cast<long>(rc));
        kem_trace_always(KEM_FAC_THREAD, text);
    }
    return rc;
}

int32_t kem_thread_number() {
    return t_thread_number;
}

int32_t kem_thread_record_number(const kem_thread* thread) {
    return thread != nullptr ? thread->number : 0;
}

intptr_t kem_thread_value2(const kem_thread* thread) {
    return thread != nullptr ? thread->value2 : 0;
}

const char* kem_thread_name(const kem_thread* thread) {
    return thread != nullptr ? thread->name : "";
}

// Lists threads that were started before the section existed. One that adds itself at the same
// time does no harm, as kem_trace_thread_add replaces an entry with the same number.
void kem_threads_register_all() {
    SyncLayer& layer = sync_layer();
    kem_mutex_lock(layer.startup, "kem_threads_register_all");
    if (g_thread_records != nullptr)
        for (const kem_thread* record : *g_thread_records)
            if (record->state == 2 && record->os_id != 0)
                kem_trace_thread_add(record->os_id, record->number, record->name);
    kem_mutex_unlock(layer.startup);
}

void kem_timers_init() {
    kem_run_once("timers", &g_timers_ready, timers_setup);
}

kem_timer* local_timer_start(int32_t ticks, kem_timer_callback callback, bool periodic) {
    kem_timers_init();
    kem_mutex_lock(g_timer_mutex, "local_timer_start");
    kem_timer* timer = take_timer();
    timer->type = kTimerType;
    timer->interval = ticks;
    timer->periodic = periodic;
    read_now(&timer->start_day, &timer->start_time);
    // Zero or negative ticks give an expiry of now, which the timer thread treats as due at once.
    add_ticks(timer->start_day, timer->start_time, ticks > 0 ? ticks : 0, &timer->expiry_day,
              &timer->expiry_time);
    timer->expired = false;
    timer->in_use = true;
    // Wraps to 1, not 0, because 0 in g_current_timer means no timer.
    g_timer_counter = g_timer_counter == INT32_MAX ? 1 : g_timer_counter + 1;
    timer->id = g_timer_counter;
    timer->callback = callback;
    g_current_timer = 0; // the timer thread looks again
    kem_cond_signal(g_timer_cond);
    kem_mutex_unlock(g_timer_mutex);
    return timer;
}

// The record is free for reuse afterwards, so the caller must drop its pointer. For a periodic
// timer with an interval of 1 or more the result is false however often it has expired.
bool kem_timer_stop(kem_timer* timer) {
    if (timer == nullptr) return true;
    kem_timers_init();
    kem_mutex_lock(g_timer_mutex, "kem_timer_stop");
    check_timer_type(timer, "kem_timer_stop");
    bool expired = true;
    if (timer->in_use) {
        expired = timer->expired;
        if (g_current_timer == timer->id) {
            g_current_timer = 0;
            kem_cond_signal(g_timer_cond);
        }
        timer->in_use = false;
    }
    kem_mutex_unlock(g_timer_mutex);
    return expired;
}

// kem_synch_wait also returns for other events, such as a thread's end, so the timer is tested
// again after each wake.
bool kem_timer_test(int32_t ticks) {
    if (ticks <= 0) return true;
    kem_timer* timer = local_timer_start(ticks, nullptr, false);
    for (;;) {
        kem_mutex_lock(g_timer_mutex, "kem_timer_test");
        check_timer_type(timer, "kem_timer_test");
        bool done = !timer->in_use || timer->expired;
        kem_mutex_unlock(g_timer_mutex);
        if (done) break;
        kem_synch_wait();
    }
    kem_timer_stop(timer);
    return true;
}

// Read under the mutex because the timer thread moves day and time of a periodic timer, and the
// two must match.
void kem_timer_expiry(const kem_timer* timer, int32_t* day, int32_t* time) {
    kem_timers_init();
    kem_mutex_lock(g_timer_mutex, "kem_timer_expiry");
    *day = timer != nullptr ? timer->expiry_day : 0;
    *time = timer != nullptr ? timer->expiry_time : 0;
    kem_mutex_unlock(g_timer_mutex);
}

int32_t kem_timer_id(const kem_timer* timer) {
    return timer != nullptr ? timer->id : 0;
}
