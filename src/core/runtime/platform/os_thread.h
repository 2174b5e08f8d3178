// Operating-system threads for the runtime's thread layer.
#pragma once

#include <cstdint>

// The kernel's id of the calling thread.
int32_t kem_os_thread_id();
// Starts a detached thread running fn(arg). Returns 0 or the error number (EAGAIN, ENOMEM ...).
int32_t kem_os_thread_start(void (*fn)(void*), void* arg);
