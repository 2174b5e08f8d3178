/*
 * Starts detached threads that run a caller's function with an alternate signal stack in place.
 * The function and its argument travel in a heap block, because kem_os_thread_start may return
 * before the new thread reads them. The block has one owner at a time: the starter until
 * pthread_create succeeds, then thread_main.
 */
#include "core/runtime/platform/os_thread.h"

#include <cerrno>
#include <new>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "core/runtime/platform/signals.h"

namespace {

struct StartBlock {
    void (*fn)(void*);
    void* arg;
};

void* thread_main(void* raw) {
    // Copied and freed before fn runs, so the block does not linger for as long as the thread
    // lives.
    StartBlock block = *static_cast<StartBlock*>(raw);
    delete static_cast<StartBlock*>(raw);
    void* alt_stack = kem_os_alt_stack_begin();
    block.fn(block.arg);
    kem_os_alt_stack_end(alt_stack);
    return nullptr;
}

} // namespace

int32_t kem_os_thread_id() {
    return static_cast<int32_t>(syscall(SYS_gettid));
}

int32_t kem_os_thread_start(void (*fn)(void*), void* arg) {
    auto* block = new (std::nothrow) StartBlock{fn, arg};
    if (block == nullptr) return ENOMEM;
    pthread_attr_t attr;
    int rc = pthread_attr_init(&attr);
    if (rc != 0) {
        delete block;
        return rc;
    }
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    pthread_t thread;
    rc = pthread_create(&thread, &attr, thread_main, block);
    pthread_attr_destroy(&attr);
    // No thread came into being to free the block, so it is freed here.
    if (rc != 0) delete block;
    return rc;
}
