/* Starts a program COUNT times, one after another, with its standard output
 * and error on /dev/null and its standard input on /dev/null, a file, or a
 * pipe fed from a file.
 *
 *   timer [-n COUNT] [-i FILE | -p FILE] PROGRAM [ARGUMENT...]
 *     prints the wall time of all the runs together and the processor time
 *     (user and system) the started program took in them, in nanoseconds;
 *     the feeder of a pipe counts in the wall time only.
 *   timer -m [-n COUNT] [-i FILE | -p FILE] PROGRAM [ARGUMENT...]
 *     prints the median peak resident size of the runs in KiB, as the program's
 *     own memory shows it as it ends (its VmHWM, read under ptrace: the
 *     resident size wait4 reports also counts the memory of the process that
 *     started it).
 */
#define _GNU_SOURCE
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

static void fail(const char* what) {
    perror(what);
    exit(2);
}

static int by_size(const void* a, const void* b) {
    const long x = *(const long*)a, y = *(const long*)b;
    return (x > y) - (x < y);
}

/* A child that copies `path` into the pipe's write end, in large writes. */
static pid_t start_feeder(const char* path, int write_end) {
    const pid_t pid = fork();
    if (pid < 0) fail("fork");
    if (pid > 0) return pid;
    signal(SIGPIPE, SIG_IGN);
    const int fd = open(path, O_RDONLY);
    if (fd < 0) _exit(2);
    static char chunk[1 << 16];
    for (;;) {
        const ssize_t n = read(fd, chunk, sizeof chunk);
        if (n <= 0) _exit(0);
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = write(write_end, chunk + done, (size_t)(n - done));
            if (w <= 0) _exit(0); /* the reader has gone */
            done += w;
        }
    }
}

/* Standard input for one run: a descriptor to put on 0, and a feeder or -1. */
static int open_input(const char* input, int piped, pid_t* feeder) {
    *feeder = -1;
    if (!piped) {
        const int fd = open(input, O_RDONLY | O_CLOEXEC);
        if (fd < 0) fail(input);
        return fd;
    }
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) fail("pipe");
    *feeder = start_feeder(input, ends[1]);
    close(ends[1]);
    return ends[0];
}

static pid_t spawn(char** command, int input_fd) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input_fd, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid;
    const int error = posix_spawn(&pid, command[0], &actions, NULL, command, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        fprintf(stderr, "%s: %s\n", command[0], strerror(error));
        exit(2);
    }
    return pid;
}

/* The peak resident size of one run, in KiB, read as it ends. */
static long traced_peak(char** command, int input_fd) {
    const pid_t pid = fork();
    if (pid < 0) fail("fork");
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(input_fd, 0);
        dup2(null, 1);
        dup2(null, 2);
        ptrace(PTRACE_TRACEME, 0, NULL, NULL);
        execv(command[0], command);
        _exit(127);
    }
    int status;
    waitpid(pid, &status, 0); /* stopped at its exec */
    ptrace(PTRACE_SETOPTIONS, pid, NULL, (void*)(long)(PTRACE_O_TRACEEXIT | PTRACE_O_EXITKILL));
    long peak = -1;
    for (int signal_number = 0;;) {
        ptrace(PTRACE_CONT, pid, NULL, (void*)(long)signal_number);
        if (waitpid(pid, &status, 0) != pid || WIFEXITED(status) || WIFSIGNALED(status)) break;
        signal_number = 0;
        if (status >> 8 == (SIGTRAP | (PTRACE_EVENT_EXIT << 8))) {
            char path[64], line[256];
            snprintf(path, sizeof path, "/proc/%d/status", (int)pid);
            FILE* file = fopen(path, "r");
            while (file != NULL && fgets(line, sizeof line, file) != NULL)
                if (strncmp(line, "VmHWM:", 6) == 0) peak = atol(line + 6);
            if (file != NULL) fclose(file);
        } else if (WIFSTOPPED(status)) {
            signal_number = WSTOPSIG(status); /* pass the program's own signals on */
        }
    }
    return peak;
}

int main(int argc, char** argv) {
    long count = 1;
    const char* input = "/dev/null";
    int piped = 0, peaks = 0;
    int opt;
    while ((opt = getopt(argc, argv, "+mn:i:p:")) != -1) {
        if (opt == 'm')
            peaks = 1;
        else if (opt == 'n')
            count = atol(optarg);
        else if (opt == 'i')
            input = optarg, piped = 0;
        else if (opt == 'p')
            input = optarg, piped = 1;
        else
            return 2;
    }
    if (optind >= argc || count < 1) {
        fprintf(stderr, "usage: timer [-m] [-n COUNT] [-i FILE | -p FILE] PROGRAM [ARGUMENT...]\n");
        return 2;
    }
    char** command = argv + optind;
    long* sizes = calloc((size_t)count, sizeof *sizes);
    if (sizes == NULL) fail("calloc");
    long long cpu_ns = 0;
    struct timespec start, end;
    clock_gettime(CLOCK_MONOTONIC, &start);
    for (long run = 0; run < count; ++run) {
        pid_t feeder;
        const int input_fd = open_input(input, piped, &feeder);
        if (peaks) {
            sizes[run] = traced_peak(command, input_fd);
            close(input_fd);
        } else {
            const pid_t pid = spawn(command, input_fd);
            close(input_fd);
            int status;
            struct rusage usage;
            if (wait4(pid, &status, 0, &usage) != pid) fail("wait4");
            cpu_ns += (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000000000LL +
                      (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1000LL;
        }
        if (feeder > 0) waitpid(feeder, NULL, 0);
    }
    clock_gettime(CLOCK_MONOTONIC, &end);
    if (peaks) {
        qsort(sizes, (size_t)count, sizeof *sizes, by_size);
        printf("%ld\n", sizes[count / 2]);
    } else {
        const long long ns =
            (long long)(end.tv_sec - start.tv_sec) * 1000000000LL + (end.tv_nsec - start.tv_nsec);
        printf("%lld %lld\n", ns, cpu_ns);
    }
    return 0;
}
