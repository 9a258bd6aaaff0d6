/* Preloaded into the emulated 32-bit Wine processes.
 *
 * The user-mode emulator delivers SIGSEGV, SIGBUS, SIGILL, SIGFPE and SIGTRAP
 * with the trap number of the signal context left at -1. Wine reads that
 * number to tell a page fault from other faults; without it, guard pages and
 * caught access violations turn into crashes. This wrapper of sigaction puts
 * a trampoline in front of every such handler that fills in the number the
 * processor would have given, from the signal and its si_code.
 *
 * Built without the C library (-nostdlib): the layouts below are the i386
 * Linux ones, and dlsym comes from the C library at load time. */

typedef void (*info_handler)(int, void*, void*);

struct libc_sigaction { /* glibc's struct sigaction on i386 */
    info_handler handler;
    unsigned long mask[32];
    int flags;
    void (*restorer)(void);
};

enum { sa_siginfo = 4, signal_count = 65 };
enum { gregs_offset = 20, trapno_index = 12 }; /* ucontext_t: flags, link, stack, then gregs */
enum { si_code_index = 2 };                     /* siginfo_t: signo, errno, code */

extern void* dlsym(void* handle, const char* name);
#define RTLD_NEXT ((void*)-1l)

static info_handler handlers[signal_count];

static int trap_number(int sig, int code) {
    switch (sig) {
    case 11: return (code == 1 || code == 2) ? 14 : 13; /* SIGSEGV: page fault, else protection */
    case 7: return code == 2 ? 17 : 11;                 /* SIGBUS: alignment, else segment */
    case 4: return 6;                                   /* SIGILL: invalid opcode */
    case 8: return code == 1 ? 0 : code == 2 ? 4 : 16;  /* SIGFPE: divide, overflow, x87 */
    case 5: return code == 2 ? 1 : 3;                   /* SIGTRAP: single step, breakpoint */
    default: return -1;
    }
}

static void trampoline(int sig, void* info, void* context) {
    int* gregs = (int*)((char*)context + gregs_offset);
    if (gregs[trapno_index] == -1) gregs[trapno_index] = trap_number(sig, ((int*)info)[si_code_index]);
    handlers[sig](sig, info, context);
}

int sigaction(int sig, const struct libc_sigaction* act, struct libc_sigaction* old) {
    static int (*real)(int, const struct libc_sigaction*, struct libc_sigaction*);
    if (!real) real = (int (*)(int, const struct libc_sigaction*, struct libc_sigaction*))dlsym(RTLD_NEXT, "sigaction");
    if (act && sig > 0 && sig < signal_count && trap_number(sig, 0) >= 0 && (act->flags & sa_siginfo) &&
        (unsigned long)act->handler > 1 && act->handler != trampoline) {
        struct libc_sigaction wrapped = *act;
        handlers[sig] = act->handler;
        wrapped.handler = trampoline;
        return real(sig, &wrapped, old);
    }
    return real(sig, act, old);
}
