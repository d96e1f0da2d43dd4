#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <fstream>
#include <ios>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "child_process.h"
#include "program_cases_data.h"
#include "tests/support/dialogues.h"
#include "tests/support/program_cases.h"
#include "tests/support/program_table.h"

namespace {

using child_process::Kind;
using child_process::name_of;

using dialogue::fault_report;
using dialogue::in_utf8;
using dialogue::pelmora_label;
using dialogue::pelmora_prompt;
using dialogue::tovisk_label;
using dialogue::tovisk_prompt;
using program_cases::Case;
using program_table::all_cases;
using program_table::first_cases;
using program_table::path_of;
using program_table::programs;

#ifdef UNDER_WINE
// The programs are Windows programs under Wine, where a terminal is a Windows
// console: Enter (CR) ends a typed line, the console echoes each line a read
// takes, and it draws its screen with escape sequences in the terminal's
// character set. A run there is compared by the text the screen shows.
constexpr bool windows_console = true;
#else
constexpr bool windows_console = false;
#endif

// The text a terminal shows after `bytes` (UTF-8): cursor moves and erasing
// carried out, other escape sequences ignored, blanks at line ends dropped.
std::string screen(const std::string& bytes) {
    std::vector<std::vector<std::string>> rows(1);
    std::size_t row = 0;
    std::size_t column = 0;
    auto put = [&](const std::string& cell) {
        if (rows[row].size() <= column) rows[row].resize(column + 1, " ");
        rows[row][column++] = cell;
    };
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c == 0x1b && i + 1 < bytes.size() && bytes[i + 1] == '[') {
            std::size_t end = i + 2;
            while (end < bytes.size() && (bytes[end] < '@' || bytes[end] > '~')) ++end;
            if (end == bytes.size()) break;
            const std::string parameters = bytes.substr(i + 2, end - i - 2);
            const std::size_t count = parameters.empty() || parameters[0] == '?' ? 1 : std::stoul(parameters);
            if (bytes[end] == 'C') column += count;
            if (bytes[end] == 'D') column -= std::min(column, count);
            if (bytes[end] == 'K' && rows[row].size() > column) rows[row].resize(column);
            i = end;
        } else if (c == '\r') {
            column = 0;
        } else if (c == '\n') {
            if (++row == rows.size()) rows.emplace_back();
        } else if (c == '\t') {
            column = (column / 8 + 1) * 8;
        } else if (c >= 0x80) {
            // One character, one cell.
            std::size_t length = 2;
            if (c >= 0xf0)
                length = 4;
            else if (c >= 0xe0)
                length = 3;
            put(bytes.substr(i, length));
            i += length - 1;
        } else {
            put(std::string(1, static_cast<char>(c)));
        }
    }
    std::string text;
    for (const auto& cells : rows) {
        std::string line;
        for (const std::string& cell : cells) line += cell;
        text += line.substr(0, line.find_last_not_of(' ') + 1) + "\n";
    }
    return text.substr(0, text.find_last_not_of('\n') + 1);
}

bool is_white_space(char c) { return c == ' ' || (c >= 9 && c <= 13); }

// The lines of `typed` a number read takes from a console, as it echoes them:
// up to the one where the number (or anything not white space) starts, each
// control byte as ^ and a letter.
std::string echo_of(const std::string& typed) {
    std::string echo;
    std::size_t start = 0;
    while (start < typed.size()) {
        const std::size_t end = typed.find('\n', start);
        const std::string line = typed.substr(start, end - start);
        for (const char c : line)
            echo += static_cast<unsigned char>(c) < 32 ? std::string{'^', static_cast<char>(c + 64)}
                                                       : std::string(1, c);
        echo += "\r\n";
        if (end == std::string::npos || !std::all_of(line.begin(), line.end(), is_white_space)) break;
        start = end + 1;
    }
    return echo;
}

// Whether `typed` can be typed at a console as it is: lines that end with
// Enter, short enough for one screen line, no carriage return of their own.
bool typeable(const std::string& typed) {
    if (typed.empty() || typed.back() != '\n' || typed.find('\r') != std::string::npos) return false;
    std::size_t start = 0;
    for (std::size_t end = typed.find('\n'); end != std::string::npos;
         end = typed.find('\n', start = end + 1))
        if (end - start > 40) return false;
    return true;
}

// What to send as `typed` on `input`: the keys for it on a console.
std::string keys_for(const std::string& typed, Kind input) {
    if (!windows_console || input != Kind::terminal) return typed;
    std::string keys = typed;
    std::replace(keys.begin(), keys.end(), '\n', '\r');  // Enter
    return keys;
}

struct Seen {
    std::string actual, expected;
};

// Standard output as compared: the exact bytes, or on a console the screen's
// text, the lines typed for `prompt` echoed after it.
Seen seen_on(Kind output, const std::string& prompt, const std::string& typed, const std::string& actual,
             const std::string& expected) {
    if (!windows_console || output != Kind::terminal) return {actual, expected};
    std::string shown = expected;
    if (!prompt.empty() && shown.starts_with(prompt)) shown.insert(prompt.size(), echo_of(typed));
    return {screen(actual), screen(in_utf8(shown))};
}

// The prompt of a program that reads, or nothing.
std::string prompt_of(const std::string& path) {
    for (const Case& c : first_cases())
        if (path == path_of(c.program)) return c.prompt;
    return "";
}

// The file of cases holds rows of the form every reader takes, each of a
// program of the table, and rows for every program there.
TEST(ProgramCases, EveryProgramHasCasesAndEveryRowIsWellFormed) {
    for (const Case& c : all_cases) {
        EXPECT_TRUE(c.well_formed) << c.program;
        EXPECT_NE(path_of(c.program), nullptr) << c.program;
    }
    for (const program_table::Program& program : programs)
        EXPECT_TRUE(std::any_of(all_cases.begin(), all_cases.end(),
                                [&](const Case& c) { return c.program == program.name; }))
            << program.name << " has no cases";
}

// Each row of tests/malformed-program-cases.tsv, which every reader of the
// cases refuses.
TEST(ProgramCases, EachMalformedRowIsRefused) {
    const std::vector<Case> rows = program_cases::parse(malformed_program_cases_text);
    ASSERT_FALSE(rows.empty());
    for (std::size_t i = 0; i < rows.size(); ++i)
        EXPECT_FALSE(rows[i].well_formed) << "malformed row " << i + 1;
}

// Every case, its input from a file and from a pipe: exactly the bytes of
// its standard output and error, and its exit status.
TEST(ProgramCases, EachRunGivesItsExactBytesAndStatus) {
    for (const Case& c : all_cases) {
        const char* program = path_of(c.program);
        if (program == nullptr) continue;
        for (const Kind input : {Kind::file, Kind::pipe}) {
            SCOPED_TRACE(c.program + " with " + testing::PrintToString(c.input) + " from " + name_of(input));
            const auto result = child_process::run({program}, input, Kind::pipe, c.input);
            EXPECT_EQ(result.out, c.prompt + c.output);
            EXPECT_EQ(result.err, c.error);
            EXPECT_EQ(result.status, c.status);
        }
    }
}

// Every program, on every kind of standard output: the same bytes where they
// can be read, and the same end even where the writes fail.
TEST(Programs, WriteTheirExactBytesWhereverOutputGoes) {
    for (const Case& c : first_cases()) {
        const char* program = path_of(c.program);
        for (const Kind output : {Kind::file, Kind::pipe, Kind::terminal, Kind::null_device,
                                  Kind::full_device, Kind::closed_pipe}) {
            const Kind input = output == Kind::terminal ? Kind::terminal : Kind::pipe;
            const auto result = child_process::run({program}, input, output, keys_for(c.input, input));
            const bool readable = output == Kind::file || output == Kind::pipe || output == Kind::terminal;
            SCOPED_TRACE(c.program + " to " + name_of(output));
            const Seen out =
                seen_on(output, c.prompt, c.input, result.out, readable ? c.prompt + c.output : "");
            EXPECT_EQ(out.actual, out.expected);
            EXPECT_EQ(result.err, c.error);
            EXPECT_EQ(result.status, c.status);
        }
    }
}

// Neither the command line nor the environment changes a byte: not words that
// look like options or numbers, not a locale, a time zone or a terminal width.
TEST(Programs, HeedNeitherArgumentsNorTheEnvironment) {
    for (const Case& c : first_cases()) {
        SCOPED_TRACE(c.program);
        const char* program = path_of(c.program);
        const auto plain = child_process::run({program}, Kind::pipe, Kind::pipe, c.input);
        child_process::Setting altered = child_process::plain(Kind::pipe, Kind::pipe);
        altered.environment = {"LC_ALL=de_DE.UTF-8", "LANG=de_DE.UTF-8",  "TZ=UTC-14", "COLUMNS=20",
                               "TERM=dumb",          "POSIXLY_CORRECT=1", "LINES=3"};
        const auto with_both =
            child_process::run({program, "1e39", "-h", "--version", "5", ""}, altered, c.input);
        EXPECT_EQ(with_both.out, plain.out);
        EXPECT_EQ(with_both.err, plain.err);
        EXPECT_EQ(with_both.status, plain.status);
    }
}

// The programs that read nothing end without waiting for input, which a pipe
// that is never closed would otherwise hold back for ever.
TEST(Programs, ThatReadNothingDoNotWaitForInput) {
    for (const Case& c : first_cases()) {
        if (program_table::reads_input(c.program)) continue;
        child_process::Child open_input({path_of(c.program)}, Kind::pipe, Kind::pipe);
        EXPECT_EQ(open_input.finish().status, c.status) << c.program;
    }
}

TEST(Programs, TwoRunsAppendedToOneFileStandSideBySide) {
    char name[] = "/tmp/console-append-XXXXXX";
    const int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    close(fd);
    const std::string command = child_process::shell_command({QUANDEL}) + " >> " + name;
    ASSERT_EQ(std::system((command + " && " + command).c_str()), 0);
    const std::ifstream file(name, std::ios::binary);
    std::stringstream contents;
    contents << file.rdbuf();
    unlink(name);
    EXPECT_EQ(contents.str(), "var1+10 ist 30var1+10 ist 30");
}

TEST(Programs, ThatAskShowTheirPromptBeforeTheyWaitForInput) {
    for (const Case& c : first_cases()) {
        if (!program_table::reads_input(c.program)) continue;
        child_process::Child child({path_of(c.program)}, Kind::pipe, Kind::pipe);
        ASSERT_TRUE(child.wait_for_output(c.prompt.size())) << c.program;
        EXPECT_TRUE(child.running()) << c.program;
        child.send(c.input);
        const auto result = child.finish();
        EXPECT_EQ(result.out, c.prompt + c.output) << c.program;
        EXPECT_EQ(result.status, c.status) << c.program;
    }
}

struct Dialogue {
    std::string typed;
    std::string written;
};

// Types each text into `program` from a file, a pipe and a raw terminal: the
// output is `asked`, the written text and a line end, and the end is normal.
void expect_dialogues(const char* program, const std::string& asked, const std::vector<Dialogue>& cases) {
    for (const Dialogue& c : cases) {
        for (const Kind input : {Kind::file, Kind::pipe, Kind::terminal}) {
            if (c.typed.empty() && input == Kind::terminal) continue;  // a raw terminal never ends
            if (windows_console && input == Kind::terminal && !typeable(c.typed)) continue;
            const Kind output = input == Kind::terminal ? Kind::terminal : Kind::file;
            const auto result = child_process::run({program}, input, output, keys_for(c.typed, input));
            SCOPED_TRACE(testing::PrintToString(c.typed.substr(0, 40)) + " from " + name_of(input));
            const Seen out =
                seen_on(output, prompt_of(program), c.typed, result.out, asked + c.written + "\r\n");
            EXPECT_EQ(out.actual, out.expected);
            EXPECT_EQ(result.err, "");
            EXPECT_EQ(result.status, 0);
        }
    }
}

TEST(Tovisk, ConvertsWhatItReadsFromEveryKindOfInput) {
    expect_dialogues(TOVISK, tovisk_prompt + tovisk_label,
                     {
                         {"32\n", "0"},
                         {"0x20 Grad\n", "0"},
                         {"  \n\t\n-0x20\n", "-35"},
                         {"08\n", "-17"},
                         {"40000\n", "-14204"},
                         {"2\r\n12\n", "-16"},  // the line end ends the number
                         {"2\r1\r2\n", "100"},  // carriage returns never reach the reading
                         {"5\0320\n", "-15"},   // byte 26 (octal 32) ends the input
                         {"Grad\n", "-17"},     // no number: the stand-in 0
                         {"- 50\n", "-17"},
                         {"", "-17"},
                     });
}

// The pipelines the README and the manual pages show, with what they say
// comes out. A read takes up to 512 bytes of what the system holds, and what
// follows the number there goes with the program: the second tovisk finds
// the pipe empty and converts 0. iconv shows code page 437 in UTF-8.
TEST(Programs, ThePipelinesTheDocumentsShowGiveWhatTheySay) {
    const std::string tovisk = child_process::shell_command({TOVISK});
    const std::string pelmora = child_process::shell_command({PELMORA});
    const struct {
        std::string pipeline, output;
    } cases[] = {
        {"printf '212\\n32\\n' | { " + tovisk + "; " + tovisk + "; }",
         tovisk_prompt + tovisk_label + "100\r\n" + tovisk_prompt + tovisk_label + "-17\r\n"},
        {"echo 2 | " + pelmora + " | iconv -f CP437 -t UTF-8 | tr -d '\\r'",
         in_utf8(pelmora_prompt + pelmora_label) + "12.56636\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(child_process::output_of(c.pipeline), c.output) << c.pipeline;
}

TEST(Tovisk, ClosedInputStillGivesTheResultLine) {
    const auto result = child_process::run({TOVISK}, Kind::null_device, Kind::file, "");
    EXPECT_EQ(result.out, tovisk_prompt + tovisk_label + "-17\r\n");
    EXPECT_EQ(result.status, 0);
}

TEST(Pelmora, WritesTheAreaOfWhatItReadsFromEveryKindOfInput) {
    expect_dialogues(PELMORA, pelmora_prompt + pelmora_label,
                     {
                         {"1\n", "3.14159"},
                         {"-2 cm\n", "12.56636"},
                         {"\n\t 0.5\n", "0.785398"},
                         {"1\r0\r\n", "314.158997"},  // carriage returns never reach the reading
                         {"3\0329\n", "28.274311"},   // byte 26 (octal 32) ends the input
                         {"1e-20\n", "3.141585e-40"},
                         {"1e19\n", "3.14159e+38"},
                         {"1.0407465e19\n", "3.402823e+38"},
                         {"kreis\n", "0"},  // no number: the stand-in 0
                         {"5e\n", "0"},
                         {"", "0"},
                         {"0." + std::string(100000, '0') + "1\n", "0"},
                     });
}

TEST(Pelmora, AnOverflowEndsWithTheFaultReportAndNothingMoreOnOutput) {
    std::string digits = "1";
    for (int i = 0; i < 5000; ++i) digits += static_cast<char>('0' + (i % 10));
    const std::string inputs[] = {"1.0407466e19\n", "-1e39\n", "3.5e38 m\n", digits + "\n"};
    for (const std::string& typed : inputs) {
        for (const Kind output : {Kind::file, Kind::pipe, Kind::terminal, Kind::closed_pipe}) {
            const Kind input = output == Kind::terminal ? Kind::terminal : Kind::pipe;
            if (windows_console && input == Kind::terminal && !typeable(typed)) continue;
            const auto result = child_process::run({PELMORA}, input, output, keys_for(typed, input));
            SCOPED_TRACE(typed.substr(0, 20) + " to " + name_of(output));
            const Seen out = seen_on(output, pelmora_prompt, typed, result.out,
                                     output == Kind::closed_pipe ? "" : pelmora_prompt);
            EXPECT_EQ(out.actual, out.expected);
            EXPECT_EQ(result.err, fault_report);
            EXPECT_EQ(result.status, 3);
        }
    }
}

// The system calls on descriptors 0 to 2 as strace shows them: a read or a
// write as "read0 512 = 4" (the call, the descriptor, the size asked and the
// result), the look at what kind of file a descriptor is as "stat1", the ask
// whether it is a terminal and how it is set as "ioctl1 TCGETS", any other
// call as its name and descriptor.
std::vector<std::string> traced_calls(const char* program, const child_process::Setting& setting,
                                      const std::string& bytes) {
    char name[] = "/tmp/console-trace-XXXXXX";
    const int fd = mkstemp(name);
    close(fd);
    // LeakSanitizer, where the programs are built with it, cannot work under ptrace.
    child_process::run({"env", "ASAN_OPTIONS=detect_leaks=0", "strace", "-o", name, "-e", "trace=desc", "-e",
                        "signal=none", program},
                       setting, bytes);
    std::ifstream log(name);
    const std::regex transfer(R"(^(read|write)\(([012]), .*, (\d+)\)\s+= (-?\d+).*)");
    const std::regex status(R"(^(fstat|fstat64|newfstatat|fstatat64|statx)\(([012]), .*)");
    const std::regex control(R"(^ioctl\(([012]), (\w+).*)");
    const std::regex other(R"(^(\w+)\(([012])[,)].*)");
    std::vector<std::string> calls;
    for (std::string line; std::getline(log, line);) {
        std::smatch part;
        if (std::regex_match(line, part, transfer))
            calls.push_back(part[1].str() + part[2].str() + " " + part[3].str() + " = " + part[4].str());
        else if (std::regex_match(line, part, status))
            calls.push_back("stat" + part[2].str());
        else if (std::regex_match(line, part, control))
            calls.push_back("ioctl" + part[1].str() + " " + part[2].str());
        else if (std::regex_match(line, part, other))
            calls.push_back(part[1].str() + part[2].str());
    }
    unlink(name);
    return calls;
}

using Calls = std::vector<std::string>;

// The kinds of call on files, processes, sockets and shared memory that
// `program` makes once started, as "name path" ("name" where there is no
// path), its own path shown as "self", each once and in order of name; its
// end is left out.
std::set<std::string> traced_file_and_process_calls(const char* program, const std::string& bytes) {
    char name[] = "/tmp/console-trace-XXXXXX";
    const int fd = mkstemp(name);
    close(fd);
    child_process::run({"env", "ASAN_OPTIONS=detect_leaks=0", "strace", "-f", "-o", name, "-e",
                        "trace=file,process,network,ipc", "-e", "signal=none", program, "-h", "x"},
                       Kind::pipe, Kind::pipe, bytes);
    std::ifstream log(name);
    const std::regex call(R"re(^(?:\d+ +)?(\w+)\((?:[^"]*?"([^"]*)")?.*)re");
    std::set<std::string> calls;
    bool started = false;
    for (std::string line; std::getline(log, line);) {
        std::smatch part;
        if (!std::regex_match(line, part, call)) continue;
        const std::string what = part[1].str();
        std::string path = part[2].str();
        if (!started) {
            started = what == "execve" && path == program;  // strace starting the program
            continue;
        }
        if (what == "exit" || what == "exit_group") continue;
        if (part[2].matched && path.empty()) continue;  // on a descriptor: fstat of a standard stream
        if (path == program || path.ends_with(std::string("/") + program)) path = "self";
        calls.insert(path.empty() ? what : what + " " + path);
    }
    unlink(name);
    return calls;
}

struct Traced {
    const char* program;
    Kind input, output;
    std::string typed;
    Calls calls;
    child_process::TerminalMode terminal = {};
    Kind error = Kind::pipe;
};

// Each program on a file and on a terminal makes the reads and writes its
// dialogue needs and no others: a console gets every operation at once, a file
// one write at the end; input is taken 512 bytes at a time and only while the
// number goes on, and byte 26 ends it for good. Each standard handle used is
// looked at once; one that is a character device is asked once whether it is
// a terminal and how it is set, a file or a pipe never. At a terminal that
// holds UTF-8 an operation is still one write; at one that reads by lines,
// the rest of a line the program took in part is read at its end.
TEST(SystemCalls, EachProgramMakesTheCallsItsDialogueNeedsAndNoOthers) {
    if (const std::string why = child_process::why_no_trace(); !why.empty())
        GTEST_SKIP() << why << ": their own system calls cannot be watched";
    const std::string blanks(1300, ' ');
    const Traced cases[] = {
        {TOVISK,
         Kind::terminal,
         Kind::terminal,
         "212\n",
         {"stat1", "ioctl1 TCGETS", "write1 44 = 44", "stat0", "ioctl0 TCGETS", "read0 512 = 4",
          "write1 23 = 23", "write1 3 = 3", "write1 2 = 2"}},
        {TOVISK,
         Kind::file,
         Kind::file,
         "212\n",
         {"stat1", "write1 44 = 44", "stat0", "read0 512 = 4", "write1 28 = 28"}},
        {TOVISK,
         Kind::file,
         Kind::file,
         "",
         {"stat1", "write1 44 = 44", "stat0", "read0 512 = 0", "write1 28 = 28"}},
        {TOVISK,
         Kind::file,
         Kind::file,
         blanks + "212\n",
         {"stat1", "write1 44 = 44", "stat0", "read0 512 = 512", "read0 512 = 512", "read0 512 = 280",
          "write1 28 = 28"}},
        // A CR as the last byte of a read, the number at the first of the next.
        {TOVISK,
         Kind::file,
         Kind::file,
         std::string(511, '\n') + "\r212\r\n",
         {"stat1", "write1 44 = 44", "stat0", "read0 512 = 512", "read0 512 = 5", "write1 28 = 28"}},
        // Byte 26 ends the input: nothing after it is asked for.
        {TOVISK,
         Kind::file,
         Kind::file,
         "5\x1a" + blanks,
         {"stat1", "write1 44 = 44", "stat0", "read0 512 = 512", "write1 28 = 28"}},
        {TOVISK,
         Kind::file,
         Kind::file,
         std::string(512, ' ') + "\x1a" + blanks,
         {"stat1", "write1 44 = 44", "stat0", "read0 512 = 512", "read0 512 = 512", "write1 28 = 28"}},
        {PELMORA,
         Kind::terminal,
         Kind::terminal,
         "2\n",
         {"stat1", "ioctl1 TCGETS", "write1 31 = 31", "stat0", "ioctl0 TCGETS", "read0 512 = 2",
          "write1 21 = 21", "write1 8 = 8", "write1 2 = 2"}},
        {PELMORA,
         Kind::file,
         Kind::file,
         "2\n",
         {"stat1", "write1 31 = 31", "stat0", "read0 512 = 2", "write1 31 = 31"}},
        {PELMORA,
         Kind::file,
         Kind::file,
         "0." + std::string(1000, '0') + "1\n",
         {"stat1", "write1 31 = 31", "stat0", "read0 512 = 512", "read0 512 = 492", "write1 24 = 24"}},
        // The fault report goes straight to standard error, and the end is at once.
        {PELMORA,
         Kind::file,
         Kind::file,
         "1e39\n",
         {"stat1", "write1 31 = 31", "stat0", "read0 512 = 5", "stat2", "write2 33 = 33", "write2 30 = 30"}},
        {BRISOLT,
         Kind::terminal,
         Kind::terminal,
         "",
         {"stat1", "ioctl1 TCGETS", "write1 1 = 1", "write1 1 = 1", "write1 1 = 1", "write1 2 = 2"}},
        {BRISOLT, Kind::file, Kind::file, "", {"stat1", "write1 5 = 5"}},
        {BRISOLT, Kind::pipe, Kind::file, "", {"stat1", "write1 5 = 5"}},
        {BRISOLT,
         Kind::pipe,
         Kind::terminal,
         "",
         {"stat1", "ioctl1 TCGETS", "write1 1 = 1", "write1 1 = 1", "write1 1 = 1", "write1 2 = 2"}},
        {QUANDEL,
         Kind::terminal,
         Kind::terminal,
         "",
         {"stat1", "ioctl1 TCGETS", "write1 12 = 12", "write1 2 = 2"}},
        {QUANDEL, Kind::file, Kind::file, "", {"stat1", "write1 14 = 14"}},
        {QUANDEL,
         Kind::pipe,
         Kind::null_device,
         "",
         {"stat1", "ioctl1 TCGETS", "write1 12 = 12", "write1 2 = 2"}},
        {PELMORA,
         Kind::terminal,
         Kind::terminal,
         "2\n",
         {"stat1", "ioctl1 TCGETS", "write1 31 = 31", "stat0", "ioctl0 TCGETS", "read0 512 = 2",
          "write1 23 = 23", "write1 8 = 8", "write1 2 = 2"},
         {.utf8 = true}},
        {PELMORA,
         Kind::terminal,
         Kind::terminal,
         "1e39\n",
         {"stat1", "ioctl1 TCGETS", "write1 31 = 31", "stat0", "ioctl0 TCGETS", "read0 512 = 5", "stat2",
          "ioctl2 TCGETS", "write2 33 = 33", "write2 30 = 30"},
         {.utf8 = true},
         Kind::terminal},
        {TOVISK,
         Kind::terminal,
         Kind::terminal,
         "212" + std::string(520, ' ') + "x\n",
         {"stat1", "ioctl1 TCGETS", "write1 44 = 44", "stat0", "ioctl0 TCGETS", "read0 512 = 512",
          "write1 23 = 23", "write1 3 = 3", "write1 2 = 2", "read0 512 = 13"},
         {.lines = true}},
    };
    std::vector<Traced> rows(std::begin(cases), std::end(cases));
    // Every case of every program from a file to a file: the prompt in one
    // write, the input in one read, the result in one write at the end.
    for (const Case& c : all_cases) {
        if (!c.error.empty() || c.input.size() >= 512) continue;
        Calls calls = {"stat1"};
        const auto write = [&](const std::string& bytes) {
            const std::string size = std::to_string(bytes.size());
            calls.push_back("write1 " + size + " = " + size);
        };
        if (!c.prompt.empty()) write(c.prompt);
        if (program_table::reads_input(c.program)) {
            calls.push_back("stat0");
            calls.push_back("read0 512 = " + std::to_string(c.input.size()));
        }
        if (!c.output.empty()) write(c.output);
        rows.push_back({path_of(c.program), Kind::file, Kind::file, c.input, calls});
    }
    for (const Traced& c : rows) {
        SCOPED_TRACE(std::string(c.program) + " from " + name_of(c.input) + " to " + name_of(c.output) +
                     ", " + testing::PrintToString(c.typed.substr(0, 20)));
        child_process::Setting setting = child_process::plain(c.input, c.output, c.error);
        setting.terminal = c.terminal;
        EXPECT_EQ(traced_calls(c.program, setting, c.typed), c.calls);
    }
}

// None of the programs opens a file, starts a process or talks to anything
// but its standard streams: once started, each makes exactly the calls of
// this kind that a program of the same build doing nothing makes (its C
// library's start, or a sanitizer's).
TEST(SystemCalls, NoProgramOpensAFileOrStartsAProcess) {
    if (const std::string why = child_process::why_no_trace(); !why.empty())
        GTEST_SKIP() << why << ": their own system calls cannot be watched";
    const std::set<std::string> start = traced_file_and_process_calls(BUFFERING_PROBE, "");
    for (const Case& c : all_cases) {
        EXPECT_EQ(traced_file_and_process_calls(path_of(c.program), c.input), start)
            << c.program << " " << testing::PrintToString(c.input);
    }
}

TEST(SystemCalls, AFailedWriteIsTheLastOneTried) {
    if (const std::string why = child_process::why_no_trace(); !why.empty())
        GTEST_SKIP() << why << ": their own system calls cannot be watched";
    EXPECT_EQ(traced_calls(BRISOLT, child_process::plain(Kind::pipe, Kind::closed_pipe), ""),
              (Calls{"stat1", "write1 5 = -1"}));
}

}  // namespace
