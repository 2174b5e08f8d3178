// Named recursive mutexes, condition variables, the synch flag, one-time set-up, runtime threads
// and the timer service with its "Timer Thread".
#pragma once

#include <cstdint>

struct kem_mutex;
struct kem_cond;
struct kem_thread;
struct kem_timer;

// One tick is a hundredth of a second.
constexpr int32_t KEM_TICKS_PER_SECOND = 100;
// A mutex not obtained within this time is fatal.
constexpr int KEM_LOCK_TIMEOUT_MS = 120000;

// Runs setup exactly once for the subsystem whose flag this is. A set-up running inside another
// one on the same thread runs directly.
void kem_run_once(const char* name, bool* flag, void (*setup)());

// Mutexes live for the life of the process (they are listed in the lock-state dump).
kem_mutex* kem_mutex_init(const char* name, bool traced);
// Waits at most two minutes; after that the lock states are dumped and the process ends.
void kem_mutex_lock(kem_mutex* mutex, const char* place);
// The same with a chosen wait (kem_mutex_lock waits KEM_LOCK_TIMEOUT_MS).
void kem_mutex_lock_timeout(kem_mutex* mutex, const char* place, int timeout_ms);
void kem_mutex_unlock(kem_mutex* mutex);
// Dumps the lock list to the output ("Dumping Lock States" ... "Dump Complete").
void kem_dump_lock_states();

kem_cond* kem_cond_init(const char* name);
void kem_cond_wait(kem_cond* cond, kem_mutex* mutex, const char* text);
// Waits until the local expiry day and time of day (hundredths). Returns 0, KEM_S_TIMEOUT (1460)
// or an OS error number.
int32_t kem_cond_timedwait(kem_cond* cond, kem_mutex* mutex, int32_t day, int32_t time,
                           const char* text);
void kem_cond_signal(kem_cond* cond);
void kem_cond_broadcast(kem_cond* cond);

// The synch flag: something happened (a timer expired, a thread ended).
void kem_synch_set(const char* reason);
void kem_synch_wait();

using kem_thread_fn = void (*)(kem_thread* self, intptr_t value1);
// Starts a runtime thread numbered 1, 2, 3 ... Returns 0 or an error status.
int32_t kem_thread_create(const char* name, kem_thread** out, kem_thread_fn fn, intptr_t value1,
                          intptr_t value2);
// The calling runtime thread's number; 0 for any other thread.
int32_t kem_thread_number();
// The record's own fields, for thread functions.
int32_t kem_thread_record_number(const kem_thread* thread);
intptr_t kem_thread_value2(const kem_thread* thread);
const char* kem_thread_name(const kem_thread* thread);

using kem_timer_callback = void (*)(kem_timer* timer);
// Starts the timer service on first use. A periodic timer with an interval of 1 tick or more
// restarts after each expiry.
kem_timer* local_timer_start(int32_t ticks, kem_timer_callback callback, bool periodic);
// Stops and releases the timer; whether it had expired (true for no timer).
bool kem_timer_stop(kem_timer* timer);
// The expiry day and time of day (hundredths) a timer is due at, and its id.
void kem_timer_expiry(const kem_timer* timer, int32_t* day, int32_t* time);
int32_t kem_timer_id(const kem_timer* timer);
// Sleeps about ticks hundredths of a second on a timer; returns at once for 0 or less.
bool kem_timer_test(int32_t ticks);
// Makes sure the timer service (and its thread) runs.
void kem_timers_init();
