/* The floor of the machine (x86-64 Linux): no C library at all, an entry point
 * of its own and two system calls, the write of brisolt's 5 bytes and the
 * exit. */
static long system_call(long number, long first, long second, long third) {
    long result;
    __asm__ volatile("syscall"
                     : "=a"(result)
                     : "a"(number), "D"(first), "S"(second), "d"(third)
                     : "rcx", "r11", "memory");
    return result;
}

__attribute__((noreturn)) void _start(void) {
    const long written = system_call(1, 1, (long)"A\tB\r\n", 5);
    system_call(60, written == 5 ? 0 : 1, 0, 0);
    __builtin_unreachable();
}
