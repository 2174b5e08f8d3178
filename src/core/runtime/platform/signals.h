// Fault signals (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGABRT) caught on an alternate stack
// and named by the matching Windows exception code, so the crash log keeps one format.
#pragma once

#include <cstdint>

// Windows exception codes the crash log names.
enum : uint32_t {
    KEM_EXC_BREAKPOINT = 0x80000003u,
    KEM_EXC_ACCESS_VIOLATION = 0xC0000005u,
    KEM_EXC_IN_PAGE_ERROR = 0xC0000006u,
    KEM_EXC_ILLEGAL_INSTRUCTION = 0xC000001Du,
    KEM_EXC_ARRAY_BOUNDS = 0xC000008Cu,
    KEM_EXC_FLT_DIVIDE_BY_ZERO = 0xC000008Eu,
    KEM_EXC_FLT_INVALID = 0xC0000090u,
    KEM_EXC_INT_DIVIDE_BY_ZERO = 0xC0000094u,
    KEM_EXC_STACK_OVERFLOW = 0xC00000FDu,
    KEM_EXC_FATAL_APP_EXIT = 0x40000015u,
};

// code: the exception code as a signed number (an access violation is -1073741819).
using kem_fault_handler = void (*)(int32_t code, const char* name, void* address);

// Installs handler for the fault signals of the process, running on an alternate stack. When the
// handler returns, the signal's default action follows (the process ends as it would have).
bool kem_os_install_fault_handler(kem_fault_handler handler);
// Back to the default actions.
void kem_os_remove_fault_handler();
// Gives the calling thread an alternate signal stack, so a stack overflow can still be reported
// (done for the installing thread and for every runtime thread). The end call gives it back
// before the thread ends.
void* kem_os_alt_stack_begin();
void kem_os_alt_stack_end(void* stack);
// "BreakPt", "Accvio", "ArrBound", "DivByZero", "Stack" or "??".
const char* kem_fault_name(int32_t code);
// The code for a caught signal; fault_address and stack_pointer tell a stack overflow apart.
int32_t kem_fault_code(int signal, int si_code, const void* fault_address,
                       const void* stack_pointer);
