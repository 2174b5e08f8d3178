/*
 * Catches fault signals, translates each into an exception code and a short name, and passes these
 * to one registered handler before the default action ends the process. on_fault is the path for
 * every caught signal: it reads the registers from the signal context, classifies the fault and
 * calls the handler held in g_handler. Signal actions are shared by the whole process, but an
 * alternate stack belongs to one thread, so each thread that should survive a stack overflow long
 * enough to report it needs its own.
 */
#include "core/runtime/platform/signals.h"

#include <atomic>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <ucontext.h>

namespace {

constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGABRT};
constexpr std::size_t kAltStackSize = 64 * 1024;
// A fault this close to the stack pointer is taken as running into the stack guard.
constexpr std::uintptr_t kStackReach = 64 * 1024;

// Atomic, because a fault can read it in any thread while another installs or removes the handler.
std::atomic<kem_fault_handler> g_handler{nullptr};

void restore_default(int signal) {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
}

// On other processors both pointers stay null. A stack overflow is then reported as an access
// violation, and the handler gets the fault address instead of the instruction.
void context_pointers(void* context, void** stack_pointer, void** instruction) {
    *stack_pointer = nullptr;
    *instruction = nullptr;
    auto* uc = static_cast<ucontext_t*>(context);
    if (uc == nullptr) return;
#if defined(__x86_64__)
    *stack_pointer = reinterpret_cast<void*>(uc->uc_mcontext.gregs[REG_RSP]);
    *instruction = reinterpret_cast<void*>(uc->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
    *stack_pointer = reinterpret_cast<void*>(uc->uc_mcontext.sp);
    *instruction = reinterpret_cast<void*>(uc->uc_mcontext.pc);
#endif
}

void on_fault(int signal, siginfo_t* info, void* context) {
    void* stack_pointer = nullptr;
    void* instruction = nullptr;
    context_pointers(context, &stack_pointer, &instruction);
    int32_t code = kem_fault_code(signal, info->si_code, info->si_addr, stack_pointer);
    // Default first: a fault inside the handler then ends the process instead of looping.
    restore_default(signal);
    // Can be null when a fault arrives during removal; the default action then follows without a
    // report.
    kem_fault_handler handler = g_handler.load();
    if (handler != nullptr)
        handler(code, kem_fault_name(code), instruction != nullptr ? instruction : info->si_addr);
    // The signal is blocked while we run; raised again it takes its default action on return.
    raise(signal);
}

} // namespace

int32_t kem_fault_code(int signal, int si_code, const void* fault_address,
                       const void* stack_pointer) {
    uint32_t code = 0;
    switch (signal) {
    case SIGSEGV: {
        auto fault = reinterpret_cast<std::uintptr_t>(fault_address);
        auto sp = reinterpret_cast<std::uintptr_t>(stack_pointer);
        // Both sides add instead of subtracting, so a small address cannot wrap below zero. With
        // the stack pointer at 0x500000, a fault at 0x4FFFF8 is a stack overflow, while one at
        // 0x10 is an access violation, since 0x10010 is still below the pointer.
        bool near_stack = sp != 0 && fault + kStackReach >= sp && fault <= sp + kStackReach;
        code = near_stack ? KEM_EXC_STACK_OVERFLOW : KEM_EXC_ACCESS_VIOLATION;
        break;
    }
    case SIGBUS:
        code = KEM_EXC_IN_PAGE_ERROR;
        break;
    case SIGFPE:
        // si_code tells the causes apart; whatever is neither kind of division by zero becomes the
        // invalid operation.
        code = si_code == FPE_INTDIV   ? KEM_EXC_INT_DIVIDE_BY_ZERO
               : si_code == FPE_FLTDIV ? KEM_EXC_FLT_DIVIDE_BY_ZERO
                                       : KEM_EXC_FLT_INVALID;
        break;
    case SIGILL:
        code = KEM_EXC_ILLEGAL_INSTRUCTION;
        break;
    case SIGTRAP:
        code = KEM_EXC_BREAKPOINT;
        break;
    case SIGABRT:
        code = KEM_EXC_FATAL_APP_EXIT;
        break;
    default:
        break;
    }
    // The codes with the top bit set turn negative here: an integer division by zero, 0xC0000094,
    // becomes -1073741676. A signal outside the list gives 0.
    return static_cast<int32_t>(code);
}

const char* kem_fault_name(int32_t code) {
    // Cast back to unsigned, so that the negative numbers match the constants again. Codes without
    // a name of their own, such as the one for SIGBUS, end in the default.
    switch (static_cast<uint32_t>(code)) {
    case KEM_EXC_BREAKPOINT:
        return "BreakPt";
    case KEM_EXC_ACCESS_VIOLATION:
        return "Accvio";
    case KEM_EXC_ARRAY_BOUNDS:
        return "ArrBound";
    case KEM_EXC_FLT_DIVIDE_BY_ZERO:
    case KEM_EXC_INT_DIVIDE_BY_ZERO:
        return "DivByZero";
    case KEM_EXC_STACK_OVERFLOW:
        return "Stack";
    default:
        return "??";
    }
}

// Null means that the thread has no alternate stack from here; kem_os_alt_stack_end accepts it.
// Both calls must be made on the same thread, since sigaltstack acts on the caller.
void* kem_os_alt_stack_begin() {
    void* memory = std::malloc(kAltStackSize);
    if (memory == nullptr) return nullptr;
    stack_t stack{};
    stack.ss_sp = memory;
    stack.ss_size = kAltStackSize;
    if (sigaltstack(&stack, nullptr) != 0) {
        std::free(memory);
        return nullptr;
    }
    return memory;
}

void kem_os_alt_stack_end(void* memory) {
    if (memory == nullptr) return;
    stack_t stack{};
    // Disabled before the memory is freed, or a later signal would run on freed memory.
    stack.ss_flags = SS_DISABLE;
    sigaltstack(&stack, nullptr);
    std::free(memory);
}

bool kem_os_install_fault_handler(kem_fault_handler handler) {
    static void* main_stack = nullptr;
    if (main_stack == nullptr)
        main_stack = kem_os_alt_stack_begin(); // the installing thread's, kept for the process
    // Stored before the signals are hooked, so the first fault caught already finds the handler.
    g_handler.store(handler);
    struct sigaction action {};
    action.sa_sigaction = on_fault;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    bool ok = true;
    // sigaction stands before ok in the condition, so one failure does not keep the remaining
    // signals from being hooked.
    for (int signal : kFaultSignals)
        ok = sigaction(signal, &action, nullptr) == 0 && ok;
    return ok;
}

void kem_os_remove_fault_handler() {
    // The reverse of installing: the signals are unhooked before the handler is cleared.
    for (int signal : kFaultSignals)
        restore_default(signal);
    g_handler.store(nullptr);
}
