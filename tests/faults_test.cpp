// The programs as processes in the conditions a user seldom makes on purpose:
// standard streams closed, input that ends at once, inputs of a hundred
// megabytes, descriptors a hostile host hands over.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "child_process.h"
#include "tests/support/dialogues.h"
#include "tests/support/program_table.h"

namespace {

using child_process::Kind;
using child_process::name_of;
using child_process::Setting;

using dialogue::fault_report;
const std::string tovisk_asks = dialogue::tovisk_prompt;
const std::string tovisk_says = tovisk_asks + dialogue::tovisk_label;
const std::string pelmora_asks = dialogue::pelmora_prompt;
const std::string pelmora_says = pelmora_asks + dialogue::pelmora_label;

struct Expected {
    std::string out, err;
    int status;
};

#ifdef UNDER_WINE
// Wine does not model a closed descriptor: its own files take the free numbers
// 0 to 2, and the program's standard handles would lead into them. The Windows
// streams on a missing handle are tested with the handle given to the device.
constexpr bool closed_streams_testable = false;
#else
constexpr bool closed_streams_testable = true;
#endif

// Why the hostile descriptors of a POSIX host cannot be handed to the
// programs here, or nothing if they can.
#if defined(UNDER_WINE)
constexpr const char* no_hostile_descriptors =
    "Windows has no non-blocking descriptors, file-size limits or hung-up terminals";
#else
constexpr const char* no_hostile_descriptors = "";
#endif
#if defined(UNDER_WASI)
// strace would see Node's own calls; the runner fails the WASI calls instead.
constexpr bool runner_refuses_calls = true;
#else
constexpr bool runner_refuses_calls = false;
#endif
#if defined(UNDER_WASI)
// Node, which runs the WebAssembly programs, fails an assertion of its own
// and aborts when it cannot restore a terminal that has hung up as it ends.
constexpr bool hung_up_terminal_testable = false;
#else
constexpr bool hung_up_terminal_testable = true;
#endif
// Where each program start is slow, a disk fills up at the places that matter
// only, not at every byte.
#if defined(UNDER_WINE) || defined(UNDER_WASI)
constexpr bool slow_starts = true;
#else
constexpr bool slow_starts = false;
#endif

void expect_result(const child_process::Result& result, const Expected& expected) {
    EXPECT_EQ(result.out, expected.out);
    EXPECT_EQ(result.err, expected.err);
    EXPECT_EQ(result.status, expected.status);
}

struct Row {
    std::string program;  // the path
    Kind input;
    std::string typed;
    Kind output, error;
    Expected expected;
};

// The rows every program gets from its cases: each standard stream closed in
// turn and all three; a program that reads also input that ends at once:
// empty, the null device, or byte 26 first.
std::vector<Row> closed_and_ending_rows() {
    const std::string end_of_text = "\x1a";  // byte 26: the input ends there
    std::vector<Row> rows;
    for (const program_table::Case& first : program_table::first_cases()) {
        const program_table::Case end = program_table::at_end_of_input(first.program);
        EXPECT_TRUE(end.well_formed) << first.program << " reads but has no case with no input";
        const std::string path = program_table::path_of(first.program);
        const Expected ended{end.prompt + end.output, end.error, end.status};
        rows.push_back({path, Kind::closed, "", Kind::pipe, Kind::pipe, ended});
        rows.push_back(
            {path, Kind::pipe, first.input, Kind::closed, Kind::pipe, {"", first.error, first.status}});
        rows.push_back({path,
                        Kind::pipe,
                        first.input,
                        Kind::pipe,
                        Kind::closed,
                        {first.prompt + first.output, "", first.status}});
        rows.push_back({path, Kind::closed, "", Kind::closed, Kind::closed, {"", "", end.status}});
        if (!program_table::reads_input(first.program)) continue;
        rows.push_back({path, Kind::pipe, "", Kind::pipe, Kind::pipe, ended});
        rows.push_back({path, Kind::null_device, "", Kind::file, Kind::pipe, ended});
        rows.push_back({path, Kind::pipe, end_of_text + first.input, Kind::pipe, Kind::pipe, ended});
    }
    return rows;
}

// A closed stream reads as the end of input, takes no output and shows no
// message; the fault report still ends with status 3 when it cannot be seen.
TEST(Faults, ClosedStreamsAndInputThatEndsAtOnce) {
    const std::string overflow = "1e39\n";
    const std::string end_of_text = "\x1a";
    // Beyond the largest extended value: the reading itself overflows.
    std::string significant = "1";
    for (int i = 1; i < 5000; ++i) significant += static_cast<char>('0' + (i % 10));
    std::vector<Row> rows = closed_and_ending_rows();
    const std::vector<Row> fault_path = {
        {PELMORA, Kind::pipe, overflow, Kind::closed, Kind::pipe, {"", fault_report, 3}},
        {PELMORA, Kind::pipe, overflow, Kind::pipe, Kind::closed, {pelmora_asks, "", 3}},
        {PELMORA, Kind::pipe, overflow, Kind::file, Kind::closed, {pelmora_asks, "", 3}},
        {PELMORA, Kind::pipe, overflow, Kind::closed, Kind::closed, {"", "", 3}},
        {PELMORA, Kind::pipe, significant, Kind::pipe, Kind::pipe, {pelmora_asks, fault_report, 3}},
        {PELMORA, Kind::pipe, significant, Kind::pipe, Kind::closed, {pelmora_asks, "", 3}},
        // Standard error that takes nothing, or a file: the status is 3 all the same.
        {PELMORA, Kind::pipe, overflow, Kind::pipe, Kind::null_device, {pelmora_asks, "", 3}},
        {PELMORA, Kind::pipe, overflow, Kind::pipe, Kind::full_device, {pelmora_asks, "", 3}},
        {PELMORA, Kind::pipe, overflow, Kind::pipe, Kind::closed_pipe, {pelmora_asks, "", 3}},
        {PELMORA, Kind::pipe, overflow, Kind::file, Kind::file, {pelmora_asks, fault_report, 3}},
        // Byte 26 before the overflow: the input has ended, nothing overflows.
        {PELMORA,
         Kind::pipe,
         end_of_text + overflow,
         Kind::pipe,
         Kind::pipe,
         {pelmora_says + "0\r\n", "", 0}},
    };
    rows.insert(rows.end(), fault_path.begin(), fault_path.end());
    for (const Row& c : rows) {
        const bool closed = c.input == Kind::closed || c.output == Kind::closed || c.error == Kind::closed;
        if (closed && !closed_streams_testable) continue;
        SCOPED_TRACE(c.program + " " + testing::PrintToString(c.typed.substr(0, 40)) + " from " +
                     name_of(c.input) + " to " + name_of(c.output) + ", errors to " + name_of(c.error));
        expect_result(child_process::run({c.program}, c.input, c.output, c.typed, c.error), c.expected);
    }
}

// A piece of input: `text`, `times` times over.
struct Piece {
    std::string text;
    std::size_t times = 1;
};

struct Measured {
    child_process::Result result;
    long peak_kb = -1;  // when it had read all but `tail`, or -1 if it ended before
};

// Feeds `lead` and the bulk through a pipe a megabyte at a time, so that
// neither side holds it all; takes the program's peak memory once it waits
// for more, then sends `tail`.
Measured run_streamed(const char* program, const std::string& lead, const Piece& bulk,
                      const std::string& tail) {
    // AddressSanitizer as Debian 13's clang 19 runs it (14 did not) gives each
    // call's frame the next slot of a fake stack, and so touches it page by
    // page as calls go on: 3 MB more after 100 MB of input (10,688 KB against
    // 7,328 KB), its own memory, not the program's. Both runs do without it,
    // so that the figures compare like with like.
    child_process::Setting setting = child_process::plain(Kind::pipe, Kind::pipe);
    const char* asan_options = std::getenv("ASAN_OPTIONS");
    setting.environment = {std::string("ASAN_OPTIONS=") + (asan_options != nullptr ? asan_options : "") +
                           ":detect_stack_use_after_return=0"};
    child_process::Child child({program}, setting);
    child.send(lead, false);
    const std::size_t per_chunk = std::max<std::size_t>(1, (1 << 20) / bulk.text.size());
    std::string chunk;
    for (std::size_t i = 0; i < std::min(per_chunk, bulk.times); ++i) chunk += bulk.text;
    for (std::size_t left = bulk.times; left > 0 && child.running();) {
        const std::size_t now = std::min(per_chunk, left);
        child.send(now == per_chunk ? chunk : chunk.substr(0, now * bulk.text.size()), false);
        left -= now;
    }
    Measured measured;
    if (child.wait_until_input_taken()) measured.peak_kb = child.peak_resident_kb();
    child.send(tail);
    measured.result = child.finish();
    // Under a runtime that reports the program's own memory, that is what counts.
    if (measured.result.reported_memory_kb >= 0) measured.peak_kb = measured.result.reported_memory_kb;
    return measured;
}

// About 100 MB before or in the number, against the same shape with 1 KB in
// its place: the same bytes, and no more memory for the longer one.
TEST(Faults, AHundredMegabytesOfInputTakeNoMoreMemoryThanOneKilobyte) {
    // Pages of the program's files mapped in around a fault come and go with
    // the page cache: a few dozen from one run to the next. Under an emulator
    // the figure is the emulator's, whose own heap grows with the time it runs
    // (a few hundred kilobytes more for the longer run under load).
    const long page_noise_kb = child_process::launcher().empty() ? 256 : 2048;
    const std::string blanks = " \n\t\n\n";  // blanks and empty lines
    const struct {
        const char* program;
        std::string lead;
        Piece bulk;  // `times` for 100 MB; the short input has 1 KB of it
        std::string tail;
        Expected expected;
    } cases[] = {
        {TOVISK, "", {blanks, 20'000'000}, "212\n", {tovisk_says + "100\r\n", "", 0}},
        {PELMORA, "", {blanks, 20'000'000}, "2\n", {pelmora_says + "12.56636\r\n", "", 0}},
        // It wraps: only the last 16 digits decide the value modulo 2^16, 2770.
        {TOVISK, "", {"1234567890", 10'000'000}, "\n", {tovisk_says + "1521\r\n", "", 0}},
        {PELMORA, "0.", {"0", 100'000'000}, "1\n", {pelmora_says + "0\r\n", "", 0}},
        {PELMORA, "", {"0", 100'000'000}, "2\n", {pelmora_says + "12.56636\r\n", "", 0}},
        {PELMORA, "1e", {"0", 100'000'000}, "1\n", {pelmora_says + "314.158997\r\n", "", 0}},
        {PELMORA, "1e-", {"9", 100'000'000}, "\n", {pelmora_says + "0\r\n", "", 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.program) + " " + c.lead + testing::PrintToString(c.bulk.text) + "... " +
                     testing::PrintToString(c.tail));
        const auto short_run =
            run_streamed(c.program, c.lead, {c.bulk.text, 1000 / c.bulk.text.size()}, c.tail);
        const auto long_run = run_streamed(c.program, c.lead, c.bulk, c.tail);
        expect_result(short_run.result, c.expected);
        expect_result(long_run.result, c.expected);
        ASSERT_GT(short_run.peak_kb, 0);
        ASSERT_GT(long_run.peak_kb, 0);
        // A program's own memory, as a runtime reports it, has no such noise.
        const bool reported = long_run.result.reported_memory_kb >= 0;
        EXPECT_LE(long_run.peak_kb, short_run.peak_kb + (reported ? 0 : page_noise_kb));
    }
}

// A hostile descriptor and what a program must make of it.
struct Hostile {
    std::string name;
    const char* program;
    Setting setting;
    // Each piece is sent once the program waits for more; a pipe is closed
    // after the last, a terminal hung up if `hang_up`.
    std::vector<std::string> typed;
    Expected expected;
    bool hang_up = false;
};

child_process::Result run_hostile(const Hostile& c) {
    child_process::Child child({c.program}, c.setting);
    if (c.setting.output.full || c.setting.error.full) {
        // A full pipe is read only once the program waits for it.
        child.send(c.typed.empty() ? "" : c.typed.front());
        child.wait_until_asleep();
        return child.finish();
    }
    for (const std::string& piece : c.typed) {
        child.wait_until_input_taken();
        child.send(piece, false);
    }
    child.wait_until_input_taken();
    if (c.hang_up)
        child.hang_up();
    else if (c.setting.input.kind == Kind::pipe)
        child.send("");
    return child.finish();
}

Setting nonblocking_input(Kind input) {
    Setting setting = child_process::plain(input, Kind::pipe);
    setting.input.nonblocking = true;
    return setting;
}

Setting full_nonblocking(bool output) {
    Setting setting = child_process::plain(Kind::pipe, Kind::pipe);
    child_process::Stream& stream = output ? setting.output : setting.error;
    stream.nonblocking = stream.full = true;
    return setting;
}

Setting file_size_limit(long limit, bool output) {
    Setting setting =
        child_process::plain(Kind::pipe, output ? Kind::file : Kind::pipe, output ? Kind::pipe : Kind::file);
    setting.file_size_limit = limit;
    return setting;
}

// A program, what it is given, and everything it writes then.
struct Dialogue {
    const char* program;
    std::string typed;
    std::string out, err;
    int status;
    std::size_t first;  // where its first write ends (the prompt, the report's first line), or 0
};

const Dialogue dialogues[] = {
    {TOVISK, "212\n", tovisk_says + "100\r\n", "", 0, tovisk_asks.size()},
    {PELMORA, "2\n", pelmora_says + "12.56636\r\n", "", 0, pelmora_asks.size()},
    {QUANDEL, "", "var1+10 ist 30", "", 0, 0},
    {BRISOLT, "", "A\tB\r\n", "", 0, 0},
};
// The fault report, on standard error.
const Dialogue fault{PELMORA, "1e39\n", pelmora_asks, fault_report, 3, 33};

// The sizes at which to cut what a dialogue writes (standard error for the
// fault report): nothing, one byte, after the prompt, one byte short.
std::vector<std::size_t> limits(const Dialogue& d) {
    const std::size_t whole = d.status == 0 ? d.out.size() : d.err.size();
    std::vector<std::size_t> sizes{0, 1, whole - 1};
    if (d.first != 0) sizes.insert(sizes.begin() + 2, d.first);
    return sizes;
}

// Each program waits on a non-blocking descriptor as on a blocking one, and
// finds the end of the input, a failed read or a failed write where a
// blocking descriptor would show it.
TEST(Faults, HostileDescriptorsLoseNothing) {
    std::vector<Hostile> cases;
    for (const Kind input : {Kind::pipe, Kind::terminal}) {
        const Setting setting = nonblocking_input(input);
        const std::string from = "non-blocking " + name_of(input) + ", ";
        cases.push_back({from + "late", TOVISK, setting, {"212\n"}, {tovisk_says + "100\r\n", "", 0}});
        cases.push_back({from + "split", TOVISK, setting, {"21", "2\n"}, {tovisk_says + "100\r\n", "", 0}});
        cases.push_back({from + "split", TOVISK, setting, {"0", "x20\n"}, {tovisk_says + "0\r\n", "", 0}});
        cases.push_back(
            {from + "split", PELMORA, setting, {"1e", "3\n"}, {pelmora_says + "3141590\r\n", "", 0}});
    }
    for (const Dialogue& d : dialogues)
        cases.push_back(
            {"full non-blocking output", d.program, full_nonblocking(true), {d.typed}, {d.out, "", 0}});
    cases.push_back({"full non-blocking error",
                     fault.program,
                     full_nonblocking(false),
                     {fault.typed},
                     {fault.out, fault.err, 3}});
    // A read that fails after data has come ends the input there.
    cases.push_back({"terminal hung up after 5",
                     TOVISK,
                     child_process::plain(Kind::terminal, Kind::file),
                     {"5"},
                     {tovisk_says + "-15\r\n", "", 0},
                     true});
    // A file-size limit: the write fails as on a full disk.
    for (const Dialogue& d : dialogues) {
        for (const std::size_t limit : limits(d)) {
            cases.push_back({"output limited to " + std::to_string(limit),
                             d.program,
                             file_size_limit(static_cast<long>(limit), true),
                             {d.typed},
                             {d.out.substr(0, limit), "", 0}});
        }
    }
    for (const std::size_t limit : limits(fault)) {
        cases.push_back({"errors limited to " + std::to_string(limit),
                         fault.program,
                         file_size_limit(static_cast<long>(limit), false),
                         {fault.typed},
                         {fault.out, fault.err.substr(0, limit), 3}});
    }
    if (*no_hostile_descriptors != 0) GTEST_SKIP() << no_hostile_descriptors;
    for (const Hostile& c : cases) {
        if (c.hang_up && !hung_up_terminal_testable) continue;
        SCOPED_TRACE(std::string(c.program) + " on " + c.name + ", " + testing::PrintToString(c.typed));
        expect_result(run_hostile(c), c.expected);
    }
}

void write_file(const char* name, const std::string& text) {
    const int fd = open(name, O_WRONLY | O_CLOEXEC);
    if (fd < 0) return;
    if (write(fd, text.data(), text.size()) < 0) {
        // The mount that needs it fails then, and says why.
    }
    close(fd);
}

// Why this process cannot mount file systems of its own, or nothing once it
// can: it enters a mount namespace of its own (and a user namespace, where
// only that allows it), where no mount is seen from outside.
std::string why_no_mounts() {
    const static std::string why = [] {
        if (unshare(CLONE_NEWNS) != 0) {
            const std::string uid = std::to_string(getuid());
            const std::string gid = std::to_string(getgid());
            if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
                return std::string("no mount namespace: ") + std::strerror(errno);
            write_file("/proc/self/setgroups", "deny");
            write_file("/proc/self/uid_map", "0 " + uid + " 1");
            write_file("/proc/self/gid_map", "0 " + gid + " 1");
        }
        if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return std::string("no private mounts: ") + std::strerror(errno);
        return std::string();
    }();
    return why;
}

// A file system of one page (a tmpfs), new for each case: under Wine the
// server may still hold the last case's file for a while.
class OnePageDisk {
   public:
    OnePageDisk() {
        if (why = why_no_mounts(); !why.empty()) return;
        char name[] = "/tmp/console-disk-XXXXXX";
        if (mkdtemp(name) == nullptr) {
            why = std::string("no directory: ") + std::strerror(errno);
            return;
        }
        directory = name;
        struct statvfs size {};
        if (mount("tmpfs", name, "tmpfs", 0, "size=4k") != 0 || statvfs(name, &size) != 0) {
            why = std::string("no tmpfs: ") + std::strerror(errno);
            return;
        }
        mounted_ = true;
        capacity = size.f_blocks * size.f_frsize;
    }
    OnePageDisk(const OnePageDisk&) = delete;
    OnePageDisk& operator=(const OnePageDisk&) = delete;
    ~OnePageDisk() {
        // Detached: it goes once the last file on it is closed.
        if (mounted_) umount2(directory.c_str(), MNT_DETACH);
        if (!directory.empty()) rmdir(directory.c_str());
    }

    std::string why;  // empty once it is mounted
    std::string directory;
    std::size_t capacity = 0;

   private:
    bool mounted_ = false;
};

// A disk that fills up at any byte of the output: what came before that byte
// is written, nothing after it, and the end is as it would have been.
TEST(Faults, ADiskThatFillsUpAnywhereKeepsWhatCameBefore) {
    if (const std::string why = OnePageDisk().why; !why.empty())
        GTEST_SKIP() << "no small disk to fill: " << why;
    std::vector<Dialogue> all(std::begin(dialogues), std::end(dialogues));
    all.push_back(fault);
    for (const Dialogue& d : all) {
        const bool on_error = d.status != 0;
        const std::string& whole = on_error ? d.err : d.out;
        std::vector<std::size_t> places = limits(d);
        places.push_back(whole.size());
        if (!slow_starts) {
            places.clear();
            for (std::size_t room = 0; room <= whole.size(); ++room) places.push_back(room);
        }
        for (const std::size_t room : places) {
            const OnePageDisk disk;
            Setting setting = child_process::plain(Kind::pipe, on_error ? Kind::pipe : Kind::file,
                                                   on_error ? Kind::file : Kind::pipe);
            setting.directory = disk.directory;
            (on_error ? setting.error : setting.output).lead = std::string(disk.capacity - room, 'f');
            SCOPED_TRACE(std::string(d.program) + " with room for " + std::to_string(room) + " bytes");
            const auto result = child_process::run({d.program}, setting, d.typed);
            const std::string kept = whole.substr(0, room);
            expect_result(result, {on_error ? d.out : kept, on_error ? kept : d.err, d.status});
        }
    }
}

// strace (or, under WASI, the runner) fails calls on the programs' standard
// streams, and on them alone: every read and write once with EINTR; or every
// read and write once with EAGAIN, and every wait for readiness once with
// EINTR. An interrupted call is made again, a refused one waited for, and
// nothing changes.
TEST(Faults, InterruptedAndRefusedCallsAreMadeAgain) {
    if constexpr (runner_refuses_calls) {
        std::vector<Dialogue> all(std::begin(dialogues), std::end(dialogues));
        all.push_back(fault);
        for (const std::string refusal : {"INTR", "AGAIN"}) {
            child_process::Setting setting = child_process::plain(Kind::pipe, Kind::pipe);
            setting.environment = {"CONSOLE_PROGRAMS_WASI_REFUSE=" + refusal};
            for (const Dialogue& d : all) {
                SCOPED_TRACE(std::string(d.program) + " refused with " + refusal);
                expect_result(child_process::run({d.program}, setting, d.typed), {d.out, d.err, d.status});
            }
        }
        return;
    }
    if (const std::string why = child_process::why_no_trace(); !why.empty())
        GTEST_SKIP() << why << ": no calls can be failed";
    // The descriptors as strace names them: a pipe by its inode.
    const std::string inject =
        "ASAN_OPTIONS=detect_leaks=0 exec strace -o /dev/null -e trace=read,write,poll"
        " -P \"$(readlink /proc/$$/fd/0)\" -P \"$(readlink /proc/$$/fd/1)\" -P \"$(readlink /proc/$$/fd/2)\""
        " -e inject=read,write:error=";
    const std::string scripts[] = {
        inject + "EINTR:when=1+2 \"$0\"",
        inject + "EAGAIN:when=1+2 -e inject=poll:error=EINTR:when=1+2 \"$0\"",
    };
    std::vector<Dialogue> all(std::begin(dialogues), std::end(dialogues));
    all.push_back(fault);
    for (const std::string& script : scripts) {
        for (const Dialogue& d : all) {
            SCOPED_TRACE(std::string(d.program) + " under " + script.substr(script.rfind("-e inject")));
            expect_result(
                child_process::run({"sh", "-c", script, d.program}, Kind::pipe, Kind::pipe, d.typed),
                {d.out, d.err, d.status});
        }
    }
}

}  // namespace
