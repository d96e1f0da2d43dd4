// Runs a program as a real process with its standard streams on a chosen kind
// of file, and collects exactly the bytes it writes.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace child_process {

// Where standard input comes from, or standard output goes.
enum class Kind : std::uint8_t {
    file,         // a regular file
    pipe,         // a pipe the test reads or writes
    terminal,     // a pseudo-terminal, raw unless set otherwise; the streams on it share it
                  // (standard error there only beside output, whose bytes it joins)
    null_device,  // /dev/null
    full_device,  // /dev/full: every write fails with ENOSPC
    closed_pipe,  // a pipe whose reader has gone away (output only)
    closed,       // no open descriptor at all
};

// How a trace names the kind.
std::string name_of(Kind kind);

struct Result {
    std::string out;
    std::string err;
    int status = -1;  // the exit status, or 128 + the signal that ended it
    // The program's memory at its end in KiB, as the launcher reports it (a
    // WebAssembly module's linear memory, which never shrinks), or -1.
    long reported_memory_kb = -1;
};

// A standard stream as the program finds it: its kind, and what a hostile
// host may have done to it.
struct Stream {
    Kind kind = Kind::pipe;
    bool nonblocking = false;  // O_NONBLOCK set on the open file the program gets
    bool full = false;         // output to a pipe: filled to its capacity before the start
    std::string lead;          // output to a file: what it holds before the program writes
};

// How the pseudo-terminal is set, beyond raw (no echo, no output
// processing): what a person's terminal would say of itself.
struct TerminalMode {
    bool utf8 = false;              // IUTF8: it holds UTF-8
    bool lines = false;             // ICANON: a read takes a typed line
    bool may_read_nothing = false;  // not lines, VMIN 0: a read with nothing typed brings 0 bytes
    unsigned char line_end = 0;     // VEOL, a line end beside LF (0: none)
};

// Everything about the process a test may choose. What the test put into an
// output stream (a full pipe's filler, a file's lead) is not in the result.
struct Setting {
    Stream input, output, error;
    std::string file_input;          // what a regular file on standard input holds
    std::string directory = "/tmp";  // where the regular files are made
    TerminalMode terminal;           // for any stream that is the terminal
    long file_size_limit = -1;       // the program's limit on the size of a file it writes, if not -1
    // The command is this machine's own (a shell that starts the program
    // itself, say): no launcher goes before it.
    bool own_command = false;
    // Variables ("NAME=value") put into the program's environment beside ours,
    // in place of ours of the same name; a launcher, if any, passes them on.
    std::vector<std::string> environment;
};

// Standard streams of the kinds given, nothing hostile about them.
Setting plain(Kind input, Kind output, Kind error = Kind::pipe);

// What starting a child is handed to set up its standard streams.
struct Streams;

class Child {
   public:
    // `command` is the program and its arguments (the launcher goes before
    // it); `file_input` is what a regular file on standard input holds.
    // Standard error is a pipe the test reads, or closed.
    Child(const std::vector<std::string>& command, Kind input, Kind output,
          const std::string& file_input = "", Kind error = Kind::pipe);
    Child(const std::vector<std::string>& command, const Setting& setting);
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child();

    // Reads standard output until it holds `count` bytes; false if that takes
    // longer than a generous limit.
    bool wait_for_output(std::size_t count);
    // Waits until the program has taken all input sent so far and sleeps in
    // a read; false if it ends first or takes longer than a generous limit.
    // On a terminal it counts from the first send, which must find the
    // program waiting already.
    bool wait_until_input_taken();
    // Waits, taking none of its output, until the program sleeps (waiting
    // for a stream); false if it ends first or takes longer than a generous limit.
    bool wait_until_asleep();
    // The same, but only a sleep in a read or a poll counts: a wait for input,
    // not one of an ending process.
    bool wait_until_waiting_for_input();
    // The most memory the program has held resident so far, in KiB.
    long peak_resident_kb() const;
    // True while the process has not ended.
    bool running();
    // Sends input (pipe or terminal), then closes a pipe's end.
    void send(const std::string& bytes, bool close_after = true);
    // Closes our end of the input: a terminal hangs up.
    void hang_up();
    // Waits for the end and returns all output.
    Result finish();

   private:
    // The parts of starting the program: each standard stream set up as the
    // setting asks (our end kept), the environment it gets, and the spawn.
    void attach(const Setting& setting, const Stream& stream, int target, int terminal, Streams& streams);
    std::vector<std::string> environment_of(const Setting& setting);
    void spawn(const std::vector<std::string>& command, const Setting& setting, Streams& streams);

    // Collects output until `timeout_ms` pass, or also until input can be
    // written.
    void pump(int timeout_ms, bool until_writable = false);
    // The bytes sent that the program has not read yet (on a terminal, 1 for
    // some), or -1 if unknown.
    int unread_input() const;
    // The bytes the program has read by system calls so far, from anywhere.
    long read_so_far() const;
    // The read calls the program has made so far, from anywhere.
    long read_calls() const;
    // A read that brings no byte comes at an end, once or twice a stream: a
    // program with this many more read calls than bytes offered spins (the
    // launcher's own reads are some hundreds).
    static constexpr long spin_reads = 100000;

    pid_t pid_ = -1;
    int in_ = -1;   // our end of standard input, or -1
    int out_ = -1;  // our end of standard output (pipe or terminal), or -1
    int err_ = -1;
    int terminal_master_ = -1;  // our end of the terminal, if there is one
    std::size_t sent_to_terminal_ = 0;
    std::size_t offered_ = 0;  // the bytes of input a file holds or we sent
    long read_at_first_send_ = 0;
    int file_ = -1;              // the regular file standard output went to
    int err_file_ = -1;          // the regular file standard error went to
    std::string memory_report_;  // where the launcher reports the memory, or ""
    // How many bytes of each output the test put there itself.
    std::size_t out_skip_ = 0, err_skip_ = 0;
    bool ended_ = false;
    int status_ = -1;
    std::string out_bytes_, err_bytes_;
};

// The words put before every program spawned here: empty where the target's
// programs run by themselves, an emulator and its options otherwise.
const std::vector<std::string>& launcher();

// Why strace cannot watch the programs' own system calls here, or nothing if
// it can.
std::string why_no_trace();

// `word` quoted for the shell.
std::string quoted(const std::string& word);

// A shell command line that runs `command` as Child would: the launcher's
// words, then the command, each quoted for the shell.
std::string shell_command(const std::vector<std::string>& command);

// What a shell command line writes on its standard output, the bytes as they
// are, with "(the command failed)" after them where it ends with another
// status than 0.
std::string output_of(const std::string& command_line);

// Runs `command` with `bytes` offered on standard input and collects its output.
Result run(const std::vector<std::string>& command, Kind input, Kind output, const std::string& bytes,
           Kind error = Kind::pipe);
// The same in a chosen setting.
Result run(const std::vector<std::string>& command, const Setting& setting, const std::string& bytes);

}  // namespace child_process
