#include "child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "launcher.h"

extern char** environ;  // NOLINT(readability-redundant-declaration): POSIX asks the program to declare it

namespace child_process {

namespace {

void check(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(std::string(what) + ": " + std::strerror(errno));
}

// A file in `directory` that holds `contents` and has gone from the
// directory, open at `offset`.
int temporary_file(const std::string& directory, const std::string& contents, off_t offset) {
    std::string name = directory + "/console-test-XXXXXX";
    const int fd = mkstemp(name.data());
    check(fd >= 0, "mkstemp");
    unlink(name.c_str());
    check(write(fd, contents.data(), contents.size()) == static_cast<ssize_t>(contents.size()), "write");
    lseek(fd, offset, SEEK_SET);
    return fd;
}

void set_nonblocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }

// Writes into a pipe until it takes no more; returns how much it took.
std::size_t fill(int fd) {
    const int flags = fcntl(fd, F_GETFL);
    fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    const std::string page(4096, 'f');
    std::size_t filled = 0;
    for (ssize_t n = 0; (n = write(fd, page.data(), page.size())) > 0;) filled += static_cast<std::size_t>(n);
    fcntl(fd, F_SETFL, flags);
    return filled;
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

Setting plain(Kind input, Kind output, Kind error) {
    Setting setting;
    setting.input.kind = input;
    setting.output.kind = output;
    setting.error.kind = error;
    return setting;
}

const std::vector<std::string>& launcher() {
    const static std::vector<std::string> words{CHILD_PROCESS_LAUNCHER};
    return words;
}

std::string why_no_trace() {
    // An emulator makes system calls of its own, and strace would see those.
    if (!launcher().empty()) return "the programs run under " + launcher()[0];
    if (std::system("strace -V >/dev/null 2>&1") != 0) return "strace is not installed";
    return "";
}

std::string quoted(const std::string& word) {
    std::string text = "'";
    for (const char c : word) text += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return text + "'";
}

std::string shell_command(const std::vector<std::string>& command) {
    std::vector<std::string> words = launcher();
    words.insert(words.end(), command.begin(), command.end());
    std::string line;
    for (const std::string& word : words) line += (line.empty() ? "" : " ") + quoted(word);
    return line;
}

std::string output_of(const std::string& command_line) {
    std::string output;
    FILE* pipe = popen(command_line.c_str(), "r");
    if (pipe == nullptr) return "(popen failed)";
    char buffer[4096];
    for (std::size_t count; (count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        output.append(buffer, count);
    if (pclose(pipe) != 0) output += "(the command failed)";
    return output;
}

Child::Child(const std::vector<std::string>& command, Kind input, Kind output, const std::string& file_input,
             Kind error)
    : Child(command, [&] {
          Setting setting = plain(input, output, error);
          setting.file_input = file_input;
          return setting;
      }()) {}

// What posix_spawn is handed to set up the child's standard streams, and the
// descriptors of ours that are the child's alone, closed once it runs.
struct Streams {
    posix_spawn_file_actions_t actions{};
    std::vector<int> close_after_spawn;
    Streams() { posix_spawn_file_actions_init(&actions); }
    Streams(const Streams&) = delete;
    Streams& operator=(const Streams&) = delete;
    ~Streams() {
        posix_spawn_file_actions_destroy(&actions);
        for (const int fd : close_after_spawn) close(fd);
    }
};

namespace {

// A pseudo-terminal set as the setting asks, if any stream is one: its slave
// end, the child's, or -1; the master end in `master`.
int open_terminal(const Setting& setting, Streams& streams, int& master) {
    master = -1;
    if (setting.input.kind != Kind::terminal && setting.output.kind != Kind::terminal &&
        setting.error.kind != Kind::terminal)
        return -1;
    int slave = -1;
    check(openpty(&master, &slave, nullptr, nullptr, nullptr) == 0, "openpty");
    // Raw: the terminal itself must not turn LF into CR LF, echo, or edit lines.
    termios mode{};
    tcgetattr(slave, &mode);
    cfmakeraw(&mode);
    if (setting.terminal.utf8) mode.c_iflag |= IUTF8;
    if (setting.terminal.lines) mode.c_lflag |= ICANON;
    if (setting.terminal.may_read_nothing) mode.c_cc[VMIN] = mode.c_cc[VTIME] = 0;
    mode.c_cc[VEOL] = setting.terminal.line_end;
    tcsetattr(slave, TCSANOW, &mode);
    streams.close_after_spawn.push_back(slave);
    fcntl(master, F_SETFD, FD_CLOEXEC);
    return slave;
}

// The child starts with SIGPIPE and SIGXFSZ at their defaults: ending the
// program is what an unprotected write to a closed pipe, or past the
// file-size limit, would do.
void set_signal_defaults(posix_spawnattr_t& attributes) {
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGXFSZ);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
}

// The launcher's words, unless the setting's command runs by itself, then the command.
std::vector<std::string> words_of(const std::vector<std::string>& command, const Setting& setting) {
    std::vector<std::string> words = setting.own_command ? std::vector<std::string>{} : launcher();
    words.insert(words.end(), command.begin(), command.end());
    return words;
}

std::vector<char*> pointers_to(std::vector<std::string>& words) {
    std::vector<char*> pointers;
    pointers.reserve(words.size() + 1);
    for (std::string& word : words) pointers.push_back(word.data());
    pointers.push_back(nullptr);
    return pointers;
}

}  // namespace

Child::Child(const std::vector<std::string>& command, const Setting& setting)
    : offered_(setting.file_input.size()) {
    // A program that ends before it has read all we offer must not end the test with it.
    signal(SIGPIPE, SIG_IGN);
    Streams streams;
    int master = -1;
    const int terminal = open_terminal(setting, streams, master);
    attach(setting, setting.input, 0, terminal, streams);
    attach(setting, setting.output, 1, terminal, streams);
    attach(setting, setting.error, 2, terminal, streams);
    if (master >= 0) {
        terminal_master_ = master;
        if (setting.input.kind == Kind::terminal) in_ = master;
        if (setting.output.kind == Kind::terminal) out_ = master;
    }
    spawn(command, setting, streams);
    for (const int fd : {in_, out_, err_})
        if (fd >= 0) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
}

void Child::attach(const Setting& setting, const Stream& stream, int target, int terminal, Streams& streams) {
    posix_spawn_file_actions_t& actions = streams.actions;
    const bool is_input = target == 0;
    int& output = target == 1 ? out_ : err_;
    int& ours = is_input ? in_ : output;
    int& file = target == 1 ? file_ : err_file_;
    std::size_t& skip = target == 1 ? out_skip_ : err_skip_;
    switch (stream.kind) {
        case Kind::file: {
            const std::string& contents = is_input ? setting.file_input : stream.lead;
            const auto offset = static_cast<off_t>(is_input ? 0 : contents.size());
            const int fd = temporary_file(setting.directory, contents, offset);
            posix_spawn_file_actions_adddup2(&actions, fd, target);
            if (is_input)
                streams.close_after_spawn.push_back(fd);
            else
                file = fd;
            skip = is_input ? 0 : contents.size();
            break;
        }
        case Kind::pipe:
        case Kind::closed_pipe: {
            int ends[2];
            check(pipe2(ends, O_CLOEXEC) == 0, "pipe");
            const int theirs = is_input ? ends[0] : ends[1];
            posix_spawn_file_actions_adddup2(&actions, theirs, target);
            streams.close_after_spawn.push_back(theirs);
            if (stream.nonblocking) set_nonblocking(theirs);
            if (stream.full) skip = fill(theirs);
            if (stream.kind == Kind::closed_pipe)
                close(is_input ? ends[1] : ends[0]);
            else
                ours = is_input ? ends[1] : ends[0];
            break;
        }
        case Kind::terminal:
            if (stream.nonblocking) set_nonblocking(terminal);
            posix_spawn_file_actions_adddup2(&actions, terminal, target);
            break;
        case Kind::null_device:
            posix_spawn_file_actions_addopen(&actions, target, "/dev/null", is_input ? O_RDONLY : O_WRONLY,
                                             0);
            break;
        case Kind::full_device:
            posix_spawn_file_actions_addopen(&actions, target, "/dev/full", is_input ? O_RDONLY : O_WRONLY,
                                             0);
            break;
        case Kind::closed:
            // Opened first, so that the close succeeds whatever we hold there.
            posix_spawn_file_actions_addopen(&actions, target, "/dev/null", O_RDONLY, 0);
            posix_spawn_file_actions_addclose(&actions, target);
            break;
    }
}

std::vector<std::string> Child::environment_of(const Setting& setting) {
    std::vector<std::string> environment;
    // Ours, but for those the setting gives anew (the first of a name is the one read).
    const auto given = [&](std::string_view variable) {
        const std::string_view name = variable.substr(0, variable.find('=') + 1);
        return std::any_of(setting.environment.begin(), setting.environment.end(),
                           [&](const std::string& mine) { return mine.starts_with(name); });
    };
    for (char** variable = environ; *variable != nullptr; ++variable)
        if (!given(*variable)) environment.emplace_back(*variable);
    environment.insert(environment.end(), setting.environment.begin(), setting.environment.end());
    // A launcher may tell how much memory the program held, in a file named here.
    if (!launcher().empty()) {
        char name[] = "/tmp/console-memory-XXXXXX";
        const int fd = mkstemp(name);
        check(fd >= 0, "mkstemp");
        close(fd);
        memory_report_ = name;
        environment.push_back("CONSOLE_PROGRAMS_MEMORY_REPORT=" + memory_report_);
    }
    return environment;
}

void Child::spawn(const std::vector<std::string>& command, const Setting& setting, Streams& streams) {
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    set_signal_defaults(attributes);
    std::vector<std::string> words = words_of(command, setting);
    std::vector<std::string> variables = environment_of(setting);
    const std::vector<char*> argv = pointers_to(words);
    const std::vector<char*> environment = pointers_to(variables);
    // The child takes the limit with it; ours is back at once.
    rlimit size_limit{};
    getrlimit(RLIMIT_FSIZE, &size_limit);
    if (setting.file_size_limit >= 0) {
        const rlimit lowered{static_cast<rlim_t>(setting.file_size_limit), size_limit.rlim_max};
        check(setrlimit(RLIMIT_FSIZE, &lowered) == 0, "setrlimit");
    }
    const int failure =
        posix_spawnp(&pid_, argv[0], &streams.actions, &attributes, argv.data(), environment.data());
    if (setting.file_size_limit >= 0) setrlimit(RLIMIT_FSIZE, &size_limit);
    posix_spawnattr_destroy(&attributes);
    errno = failure;
    check(failure == 0, argv[0]);
}

Child::~Child() {
    if (!ended_ && pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    for (const int fd : {in_ == out_ ? -1 : in_, out_, err_, file_, err_file_})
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

// The field of /proc/<pid>/<table> that begins with `key`, or "".
std::string process_status(pid_t pid, const std::string& key, const char* table = "status") {
    std::FILE* file = std::fopen(("/proc/" + std::to_string(pid) + "/" + table).c_str(), "r");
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
        if (unread_input() == 0) {
            // Sleeping with nothing left to read: waiting in a read.
            const std::string state = process_status(pid_, "State:");
            if (state.find_first_not_of(" \t") == state.find('S')) return true;
        }
        pump(5);
    }
    return false;
}

int Child::unread_input() const {
    int unread = -1;
    if (in_ != terminal_master_) {
        ioctl(in_, FIONREAD, &unread);  // either end of a pipe tells
        return unread;
    }
    // A terminal tells nothing of what is on its way to the program: what the
    // program has read since the first send tells instead.
    const long read_since = read_so_far() - read_at_first_send_;
    return read_since >= static_cast<long>(sent_to_terminal_) ? 0 : 1;
}

long Child::read_so_far() const {
    return std::strtol(process_status(pid_, "rchar:", "io").c_str(), nullptr, 10);
}

long Child::read_calls() const {
    return std::strtol(process_status(pid_, "syscr:", "io").c_str(), nullptr, 10);
}

bool Child::wait_until_asleep() {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (running() && std::chrono::steady_clock::now() < limit) {
        const std::string state = process_status(pid_, "State:");
        if (state.find_first_not_of(" \t") == state.find('S')) return true;
        poll(nullptr, 0, 5);
    }
    return false;
}

namespace {

// Whether the system call a process sleeps in, as /proc/<pid>/syscall
// names it, is one that waits for input.
bool waits_for_input(pid_t pid) {
    const std::string call = process_status(pid, "", "syscall");
    if (call.empty() || call[0] < '0' || call[0] > '9') return false;  // running, or in no call
    const long number = std::strtol(call.c_str(), nullptr, 10);
    return number == SYS_read || number == SYS_readv || number == SYS_ppoll || number == SYS_pselect6
#ifdef SYS_poll
           || number == SYS_poll
#endif
#ifdef SYS_select
           || number == SYS_select
#endif
        ;
}

}  // namespace

bool Child::wait_until_waiting_for_input() {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (running() && std::chrono::steady_clock::now() < limit) {
        const std::string state = process_status(pid_, "State:");
        if (state.find_first_not_of(" \t") == state.find('S') && waits_for_input(pid_)) return true;
        poll(nullptr, 0, 5);
    }
    return false;
}

long Child::peak_resident_kb() const {
    // The kernel's own figure for the child counts what we held when we
    // spawned it; this one starts afresh with the program.
    return std::strtol(process_status(pid_, "VmHWM:").c_str(), nullptr, 10);
}

void Child::send(const std::string& bytes, bool close_after) {
    offered_ += bytes.size();
    if (in_ >= 0 && in_ == terminal_master_) {
        if (sent_to_terminal_ == 0) read_at_first_send_ = read_so_far();
        sent_to_terminal_ += bytes.size();
    }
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

void Child::hang_up() {
    if (in_ < 0) return;
    if (in_ == out_) out_ = -1;
    close(in_);
    in_ = -1;
}

Result Child::finish() {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    bool spun = false;
    while (running() && std::chrono::steady_clock::now() < limit && !spun) {
        pump(20);
        spun = read_calls() > spin_reads + static_cast<long>(offered_);
    }
    if (running()) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &status_, 0);
        ended_ = true;
    }
    // Its last bytes, then the end of file (or EIO from a terminal nobody holds).
    const auto last = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while ((out_ >= 0 || err_ >= 0) && std::chrono::steady_clock::now() < last) pump(100);
    for (auto [file, bytes] : {std::pair{&file_, &out_bytes_}, std::pair{&err_file_, &err_bytes_}}) {
        if (*file < 0) continue;
        lseek(*file, 0, SEEK_SET);
        while (*file >= 0) drain(*file, *bytes);
    }
    Result result;
    result.out = out_bytes_.substr(std::min(out_skip_, out_bytes_.size()));
    result.err = err_bytes_.substr(std::min(err_skip_, err_bytes_.size()));
    result.status = WIFEXITED(status_) ? WEXITSTATUS(status_) : 128 + WTERMSIG(status_);
    if (spun) result.err += "(ended: it kept reading with nothing to read)";
    if (std::FILE* report = memory_report_.empty() ? nullptr : std::fopen(memory_report_.c_str(), "r")) {
        long bytes = -1;
        if (std::fscanf(report, "%ld", &bytes) == 1) result.reported_memory_kb = bytes / 1024;
        std::fclose(report);
    }
    return result;
}

Result run(const std::vector<std::string>& command, Kind input, Kind output, const std::string& bytes,
           Kind error) {
    return run(command, plain(input, output, error), bytes);
}

Result run(const std::vector<std::string>& command, const Setting& setting, const std::string& bytes) {
    Setting with_input = setting;
    with_input.file_input = bytes;
    Child child(command, with_input);
    if (setting.input.kind == Kind::pipe || setting.input.kind == Kind::terminal) child.send(bytes);
    return child.finish();
}

}  // namespace child_process
