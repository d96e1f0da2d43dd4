#include "child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "launcher.h"

extern char** environ;

namespace child_process {

namespace {

void check(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(std::string(what) + ": " + std::strerror(errno));
}

int temporary_file(const std::string& contents) {
    char name[] = "/tmp/console-test-XXXXXX";
    const int fd = mkstemp(name);
    check(fd >= 0, "mkstemp");
    unlink(name);
    check(write(fd, contents.data(), contents.size()) == static_cast<ssize_t>(contents.size()), "write");
    lseek(fd, 0, SEEK_SET);
    return fd;
}

// Reads what is there now; false once the other side is gone.
bool drain(int& fd, std::string& into) {
    char chunk[4096];
    const ssize_t n = read(fd, chunk, sizeof chunk);
    if (n > 0) {
        into.append(chunk, static_cast<std::size_t>(n));
        return true;
    }
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return true;
    close(fd);  // end of file, or EIO from a terminal whose last user left
    fd = -1;
    return false;
}

}  // namespace

std::string name_of(Kind kind) {
    switch (kind) {
        case Kind::file:
            return "file";
        case Kind::pipe:
            return "pipe";
        case Kind::terminal:
            return "terminal";
        case Kind::null_device:
            return "/dev/null";
        case Kind::full_device:
            return "/dev/full";
        case Kind::closed_pipe:
            return "closed pipe";
        case Kind::closed:
            return "closed";
    }
    return "?";
}

const std::vector<std::string>& launcher() {
    static const std::vector<std::string> words{CHILD_PROCESS_LAUNCHER};
    return words;
}

std::string shell_command(const std::vector<std::string>& command) {
    std::vector<std::string> words = launcher();
    words.insert(words.end(), command.begin(), command.end());
    std::string line;
    for (const std::string& word : words) {
        if (!line.empty()) line += ' ';
        line += '\'';
        for (char c : word) line += c == '\'' ? std::string("'\\''") : std::string(1, c);
        line += '\'';
    }
    return line;
}

Child::Child(const std::vector<std::string>& command, Kind input, Kind output, const std::string& file_input,
             Kind error) {
    // A program that ends before it has read all we offer must not end the test with it.
    signal(SIGPIPE, SIG_IGN);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    std::vector<int> close_after_spawn;

    int terminal_master = -1, terminal_slave = -1;
    if (input == Kind::terminal || output == Kind::terminal) {
        check(openpty(&terminal_master, &terminal_slave, nullptr, nullptr, nullptr) == 0, "openpty");
        // Raw: the terminal itself must not turn LF into CR LF, echo, or edit lines.
        termios mode{};
        tcgetattr(terminal_slave, &mode);
        cfmakeraw(&mode);
        tcsetattr(terminal_slave, TCSANOW, &mode);
        close_after_spawn.push_back(terminal_slave);
    }

    auto attach = [&](Kind kind, int target, bool is_input) {
        switch (kind) {
            case Kind::file: {
                const int fd = temporary_file(is_input ? file_input : "");
                posix_spawn_file_actions_adddup2(&actions, fd, target);
                if (is_input)
                    close_after_spawn.push_back(fd);
                else
                    file_ = fd;
                break;
            }
            case Kind::pipe:
            case Kind::closed_pipe: {
                int ends[2];
                check(pipe2(ends, O_CLOEXEC) == 0, "pipe");
                const int theirs = is_input ? ends[0] : ends[1];
                const int ours = is_input ? ends[1] : ends[0];
                posix_spawn_file_actions_adddup2(&actions, theirs, target);
                close_after_spawn.push_back(theirs);
                if (kind == Kind::closed_pipe)
                    close(ours);
                else
                    (is_input ? in_ : out_) = ours;
                break;
            }
            case Kind::terminal:
                posix_spawn_file_actions_adddup2(&actions, terminal_slave, target);
                break;
            case Kind::null_device:
                posix_spawn_file_actions_addopen(&actions, target, "/dev/null",
                                                 is_input ? O_RDONLY : O_WRONLY, 0);
                break;
            case Kind::full_device:
                posix_spawn_file_actions_addopen(&actions, target, "/dev/full",
                                                 is_input ? O_RDONLY : O_WRONLY, 0);
                break;
            case Kind::closed:
                // Opened first, so that the close succeeds whatever we hold there.
                posix_spawn_file_actions_addopen(&actions, target, "/dev/null", O_RDONLY, 0);
                posix_spawn_file_actions_addclose(&actions, target);
                break;
        }
    };
    attach(input, 0, true);
    attach(output, 1, false);
    if (error == Kind::closed) {
        attach(Kind::closed, 2, false);
    } else {
        int err_ends[2];
        check(pipe2(err_ends, O_CLOEXEC) == 0, "pipe");
        posix_spawn_file_actions_adddup2(&actions, err_ends[1], 2);
        close_after_spawn.push_back(err_ends[1]);
        err_ = err_ends[0];
    }
    if (terminal_master >= 0) {
        fcntl(terminal_master, F_SETFD, FD_CLOEXEC);
        if (input == Kind::terminal) in_ = terminal_master;
        if (output == Kind::terminal) out_ = terminal_master;
    }

    // The child must start with SIGPIPE at its default: ending the program is
    // what an unprotected write to a closed pipe would do.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);

    std::vector<std::string> words = launcher();
    words.insert(words.end(), command.begin(), command.end());
    std::vector<char*> argv;
    for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    // A launcher may tell how much memory the program held, in a file named here.
    std::vector<char*> environment;
    for (char** variable = environ; *variable != nullptr; ++variable) environment.push_back(*variable);
    std::string report_variable;
    if (!launcher().empty()) {
        char name[] = "/tmp/console-memory-XXXXXX";
        const int fd = mkstemp(name);
        check(fd >= 0, "mkstemp");
        close(fd);
        memory_report_ = name;
        report_variable = "CONSOLE_PROGRAMS_MEMORY_REPORT=" + memory_report_;
        environment.push_back(report_variable.data());
    }
    environment.push_back(nullptr);
    const int failure = posix_spawnp(&pid_, argv[0], &actions, &attributes, argv.data(), environment.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    for (int fd : close_after_spawn) close(fd);
    errno = failure;
    check(failure == 0, argv[0]);
    for (int fd : {in_, out_, err_})
        if (fd >= 0) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
}

Child::~Child() {
    if (!ended_ && pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    for (int fd : {in_ == out_ ? -1 : in_, out_, err_, file_})
        if (fd >= 0) close(fd);
    if (!memory_report_.empty()) unlink(memory_report_.c_str());
}

void Child::pump(int timeout_ms, bool until_writable) {
    pollfd fds[3];
    int count = 0;
    const short both = POLLIN | POLLOUT;
    if (out_ >= 0) fds[count++] = {out_, until_writable && in_ == out_ ? both : short{POLLIN}, 0};
    if (err_ >= 0) fds[count++] = {err_, POLLIN, 0};
    if (until_writable && in_ >= 0 && in_ != out_) fds[count++] = {in_, POLLOUT, 0};
    // With nothing to wait for, the poll only sleeps.
    if (poll(fds, static_cast<nfds_t>(count), timeout_ms) <= 0) return;
    for (int i = 0; i < count; ++i) {
        const bool readable = fds[i].events != POLLOUT;  // not our end of the input pipe
        if (!readable || (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
        if (fds[i].fd == out_) {
            const bool shared = in_ == out_;  // one terminal for both
            if (!drain(out_, out_bytes_) && shared) in_ = -1;
        } else {
            drain(err_, err_bytes_);
        }
    }
}

bool Child::wait_for_output(std::size_t count) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (out_bytes_.size() < count && out_ >= 0 && std::chrono::steady_clock::now() < limit) pump(100);
    return out_bytes_.size() >= count;
}

bool Child::running() {
    if (ended_) return false;
    if (waitpid(pid_, &status_, WNOHANG) == pid_) ended_ = true;
    return !ended_;
}

namespace {

// The field of /proc/<pid>/status that begins with `key`, or "".
std::string process_status(pid_t pid, const std::string& key) {
    std::FILE* file = std::fopen(("/proc/" + std::to_string(pid) + "/status").c_str(), "r");
    if (file == nullptr) return "";
    std::string value;
    char line[256];
    while (value.empty() && std::fgets(line, sizeof line, file) != nullptr)
        if (std::strncmp(line, key.c_str(), key.size()) == 0) value = line + key.size();
    std::fclose(file);
    return value;
}

}  // namespace

bool Child::wait_until_input_taken() {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (running() && in_ >= 0 && std::chrono::steady_clock::now() < limit) {
        int unread = -1;
        // Sleeping with nothing left in the pipe: waiting in a read.
        if (ioctl(in_, FIONREAD, &unread) == 0 && unread == 0) {
            const std::string state = process_status(pid_, "State:");
            if (state.find_first_not_of(" \t") == state.find('S')) return true;
        }
        pump(5);
    }
    return false;
}

long Child::peak_resident_kb() const {
    // The kernel's own figure for the child counts what we held when we
    // spawned it; this one starts afresh with the program.
    return std::strtol(process_status(pid_, "VmHWM:").c_str(), nullptr, 10);
}

void Child::send(const std::string& bytes, bool close_after) {
    std::size_t sent = 0;
    while (sent < bytes.size() && in_ >= 0) {
        const ssize_t n = write(in_, bytes.data() + sent, bytes.size() - sent);
        if (n > 0)
            sent += static_cast<std::size_t>(n);
        else if (errno == EAGAIN && running())
            pump(10, true);  // keep its output moving while it reads
        else
            break;  // it has ended or stopped reading: the rest stays unread
    }
    if (close_after && in_ >= 0 && in_ != out_) {
        close(in_);
        in_ = -1;
    }
}

Result Child::finish() {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (running() && std::chrono::steady_clock::now() < limit) pump(20);
    if (running()) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &status_, 0);
        ended_ = true;
    }
    // Its last bytes, then the end of file (or EIO from a terminal nobody holds).
    const auto last = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while ((out_ >= 0 || err_ >= 0) && std::chrono::steady_clock::now() < last) pump(100);
    if (file_ >= 0) {
        lseek(file_, 0, SEEK_SET);
        while (file_ >= 0) drain(file_, out_bytes_);
    }
    Result result;
    result.out = out_bytes_;
    result.err = err_bytes_;
    result.status = WIFEXITED(status_) ? WEXITSTATUS(status_) : 128 + WTERMSIG(status_);
    if (std::FILE* report = memory_report_.empty() ? nullptr : std::fopen(memory_report_.c_str(), "r")) {
        long bytes = -1;
        if (std::fscanf(report, "%ld", &bytes) == 1) result.reported_memory_kb = bytes / 1024;
        std::fclose(report);
    }
    return result;
}

Result run(const std::vector<std::string>& command, Kind input, Kind output, const std::string& bytes,
           Kind error) {
    Child child(command, input, output, bytes, error);
    if (input == Kind::pipe || input == Kind::terminal) child.send(bytes);
    return child.finish();
}

}  // namespace child_process
