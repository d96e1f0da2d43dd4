// The programs at a Unix terminal, a pseudo-terminal each test sets up as a
// person's terminal would be: characters where it says it holds UTF-8, the
// exact bytes where it does not, and a typed line taken whole.
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "child_process.h"
#include "tests/support/dialogues.h"
#include "tests/support/program_table.h"

namespace {

using child_process::Kind;
using child_process::Setting;

using dialogue::fault_report;
using dialogue::in_utf8;
const std::string tovisk_says = dialogue::tovisk_prompt + dialogue::tovisk_label;
const std::string pelmora_asks = dialogue::pelmora_prompt;
const std::string pelmora_says = pelmora_asks + dialogue::pelmora_label;

// Why the programs here meet no Unix terminal of their own, or nothing.
#if defined(UNDER_WINE)
constexpr const char* no_unix_terminal = "a terminal is a Windows console under Wine (tests/wine-console)";
#elif defined(UNDER_WASI)
constexpr const char* no_unix_terminal = "WASI tells a program nothing of a terminal: it gets the bytes";
#else
constexpr const char* no_unix_terminal = "";
#endif

#define SKIP_WITHOUT_UNIX_TERMINAL() \
    if (*no_unix_terminal != '\0') GTEST_SKIP() << no_unix_terminal

Setting at_terminal(bool utf8, Kind input = Kind::terminal, Kind output = Kind::terminal) {
    Setting setting = child_process::plain(input, output, output);
    setting.terminal.utf8 = utf8;
    return setting;
}

// Every case of every program, all streams on one terminal: UTF-8 where the
// terminal holds it, the code page's bytes where it does not.
TEST(UnixTerminal, ShowsCharactersWhereItSaysUtf8AndBytesElsewhere) {
    SKIP_WITHOUT_UNIX_TERMINAL();
    for (const program_table::Case& c : program_table::all_cases) {
        const bool reads = program_table::reads_input(c.program);
        if (reads && c.input.empty()) continue;  // a terminal's input never ends by itself
        const std::string shown = c.prompt + c.output + c.error;
        for (const bool utf8 : {false, true}) {
            SCOPED_TRACE(c.program + " with " + testing::PrintToString(c.input) +
                         (utf8 ? " at a UTF-8 terminal" : " at a byte terminal"));
            const auto result = child_process::run({program_table::path_of(c.program)}, at_terminal(utf8),
                                                   reads ? c.input : "");
            EXPECT_EQ(result.out, utf8 ? in_utf8(shown) : shown);
            EXPECT_EQ(result.status, c.status);
        }
    }
}

// Typed in parts, each read before the next is typed (a terminal that does
// not read by lines hands over what is there): what pelmora reads is what it
// reads from the same text in code page 437 at a byte terminal.
TEST(UnixTerminal, ReadsTypedUtf8AsTheCodePage437Bytes) {
    SKIP_WITHOUT_UNIX_TERMINAL();
    const struct {
        std::vector<std::string> parts;
        std::string as_bytes;
    } cases[] = {
        {{"21\xc3\xa4"
          "2\n"},
         "21\x84"
         "2\n"},
        // A character split between reads is one byte: dropped, the number would go on.
        {{"2\xc3",
          "\xa4"
          "5\n"},
         "2\x84"
         "5\n"},
        {{"2\xe2\x96",
          "\x91"
          "5\n"},
         "2\xb0"
         "5\n"},
        // A character the code page lacks, and bytes that are no UTF-8: each a "?".
        {{"2\xe2\x82\xac"
          "5\n"},
         "2?5\n"},
        {{"2\xe2\x82",
          "\xac"
          "5\n"},
         "2?5\n"},
        {{"2\xff"
          "5\n"},
         "2?5\n"},
        {{"2\xc3", "5\n"}, "2?5\n"},
        {{"1e\xc3",
          "\xa4"
          "2\n"},
         "1e\x84"
         "2\n"},
        // Characters the page lacks whose bits, cut short, are digits or a blank:
        // Cyrillic Er (U+0420) and U+10035.
        {{"\xd0\xa0"
          "54\n"},
         "?54\n"},
        {{"\xf0\x90\x80\xb5"
          "4\n"},
         "?4\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.parts));
        const auto as_bytes = child_process::run({PELMORA}, at_terminal(false), c.as_bytes);
        child_process::Child child({PELMORA}, at_terminal(true));
        ASSERT_TRUE(child.wait_for_output(pelmora_asks.size()));
        for (const std::string& part : c.parts) {
            child.send(part, false);
            if (&part != &c.parts.back()) {
                ASSERT_TRUE(child.wait_until_input_taken());
            }
        }
        const auto result = child.finish();
        EXPECT_EQ(result.out, in_utf8(as_bytes.out));
        EXPECT_EQ(result.status, as_bytes.status);
    }
}

// Beside a UTF-8 terminal, a file still gets and gives the exact bytes.
TEST(UnixTerminal, AFileBesideAUtf8TerminalKeepsTheBytes) {
    SKIP_WITHOUT_UNIX_TERMINAL();
    const std::string said = pelmora_says + "12.56636\r\n";
    child_process::Child to_file({PELMORA}, at_terminal(true, Kind::terminal, Kind::file));
    to_file.send("2\n", false);  // the terminal kept open: no hang-up before the read
    EXPECT_EQ(to_file.finish().out, said);
    const Setting from_file = at_terminal(true, Kind::file, Kind::terminal);
    const auto from = child_process::run({PELMORA}, from_file,
                                         "21\x84"
                                         "2\n");
    EXPECT_EQ(from.out, in_utf8(pelmora_says + "1385.441284\r\n"));
}

// A terminal whose read brings 0 bytes while nothing is typed (as a
// full-screen program may leave it): the program waits for the typing.
TEST(UnixTerminal, ATerminalThatMayReadNothingIsWaitedOn) {
    SKIP_WITHOUT_UNIX_TERMINAL();
    for (const bool utf8 : {false, true}) {
        Setting setting = at_terminal(utf8);
        setting.terminal.may_read_nothing = true;
        child_process::Child child({PELMORA}, setting);
        ASSERT_TRUE(child.wait_for_output(pelmora_asks.size()));
        ASSERT_TRUE(child.wait_until_asleep()) << "it ended before anything was typed";
        child.send("2\n", false);
        const auto result = child.finish();
        const std::string said = pelmora_says + "12.56636\r\n";
        EXPECT_EQ(result.out, utf8 ? in_utf8(said) : said);
        EXPECT_EQ(result.status, 0);
    }
}

// At a terminal that reads by lines, a line longer than one read: its rest is
// the program's, not the shell's that runs next (here a shell's read, which
// shows the next line it gets); a line typed after it is left for the shell.
TEST(UnixTerminal, ATypedLineIsTakenWhole) {
    SKIP_WITHOUT_UNIX_TERMINAL();
    const std::string blanks(520, ' ');
    const struct {
        const char* program;
        std::string typed, said;
        unsigned char line_end = 0;  // VEOL, if any
    } cases[] = {
        {TOVISK, "212" + blanks + "echo INJECTED\nsecond\n", tovisk_says + "100\r\n"},
        {TOVISK, "212" + blanks + blanks + blanks + "echo INJECTED\nsecond\n", tovisk_says + "100\r\n"},
        {PELMORA, "2" + blanks + "x\nsecond\n", pelmora_says + "12.56636\r\n"},
        // The fault report ends the program the same way.
        {PELMORA, "1e39" + blanks + "x\nsecond\n", pelmora_asks + fault_report},
        // A line that ends where a read ends is whole already, by LF or by VEOL.
        {TOVISK, "212" + std::string(508, ' ') + "\nsecond\n", tovisk_says + "100\r\n"},
        {TOVISK, "212" + std::string(508, ' ') + ";second\n", tovisk_says + "100\r\n", ';'},
        // A first read filled by the line, whose next read ends it: nothing is left.
        {TOVISK, blanks + "212\nsecond\n", tovisk_says + "100\r\n"},
        // A character begun where the line ends (by Ctrl-D, or by VEOL) has no
        // more to come: it is one "?" at once, and the next line is not touched.
        {TOVISK, "21\xc3\x04second\n", tovisk_says + "-6\r\n"},
        {TOVISK, "21\xc3second\n", tovisk_says + "-6\r\n", 0xC3},
    };
    for (const auto& c : cases) {
        for (const bool utf8 : {false, true}) {
            SCOPED_TRACE(
                std::string(c.program) + (utf8 ? " at a UTF-8 terminal, " : " at a byte terminal, ") +
                testing::PrintToString(c.typed.substr(0, 8)) + ", " + std::to_string(c.typed.size()));
            Setting setting = at_terminal(utf8);
            setting.terminal.lines = true;
            setting.terminal.line_end = c.line_end;
            setting.own_command = true;  // the shell puts the launcher before the program itself
            const std::string then_shell =
                child_process::shell_command({c.program}) + "; read -r line; printf '[%s]' \"$line\"";
            // A line past the shell's: a program that took the shell's line leaves
            // it this one, at once, not a wait for a line never typed.
            const auto result = child_process::run({"sh", "-c", then_shell}, setting, c.typed + "last\n");
            EXPECT_EQ(result.out, (utf8 ? in_utf8(c.said) : c.said) + "[second]");
        }
    }
}

// A line of exactly one read's length ended by Ctrl-D (not a line end) has
// nothing after it: the program ends without waiting for more.
TEST(UnixTerminal, ALineEndedByCtrlDIsNotWaitedAfter) {
    SKIP_WITHOUT_UNIX_TERMINAL();
    Setting setting = at_terminal(false);
    setting.terminal.lines = true;
    child_process::Child child({TOVISK}, setting);
    ASSERT_TRUE(child.wait_for_output(dialogue::tovisk_prompt.size()));
    child.send("212" + std::string(509, ' ') + "\x04", false);
    // Asleep in a read or a poll after its last byte: it waits for a line
    // nobody types.
    ASSERT_TRUE(child.wait_for_output(tovisk_says.size() + 5));
    ASSERT_FALSE(child.wait_until_waiting_for_input()) << "it waits after its answer";
    const auto result = child.finish();
    EXPECT_EQ(result.out, tovisk_says + "100\r\n");
    EXPECT_EQ(result.status, 0);
}

// What a tmux command line prints, standard error included ("" where all is well).
std::string tmux(const std::string& socket, const std::string& words) {
    return child_process::output_of(std::string(TMUX) + " -u -f /dev/null -S " + socket + " " + words +
                                    " 2>&1");
}

// What a person sees: pelmora in a tmux pane (whose terminal says it holds
// UTF-8, as a terminal in a UTF-8 locale does), the radius typed there.
TEST(UnixTerminal, ATmuxPaneShowsTheGermanLetters) {
    SKIP_WITHOUT_UNIX_TERMINAL();
    char directory[] = "/tmp/console-tmux-XXXXXX";
    ASSERT_NE(mkdtemp(directory), nullptr);
    const std::string socket = std::string(directory) + "/socket";
    // The pane stays after the program, until the server goes.
    const std::string command = child_process::shell_command({PELMORA}) + "; exec cat";
    ASSERT_EQ(tmux(socket, "new-session -d -s dialogue -x 80 -y 24 " + child_process::quoted(command)), "");
    // The pane as it shows now, once it shows `line` (or after a generous limit).
    auto pane_once_it_shows = [&](const std::string& line) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        std::string pane;
        while (std::chrono::steady_clock::now() < limit) {
            pane = tmux(socket, "capture-pane -p -t dialogue");
            if (pane.find(line) != std::string::npos) break;
            poll(nullptr, 0, 20);
        }
        return pane;
    };
    // A pane line shows no blanks at its end.
    const std::string asked = pelmora_asks.substr(0, pelmora_asks.find_last_not_of(' ') + 1);
    EXPECT_NE(pane_once_it_shows(asked).find(asked), std::string::npos);
    EXPECT_EQ(tmux(socket, "send-keys -t dialogue 2 Enter"), "");
    const std::string pane = pane_once_it_shows("12.56636");
    tmux(socket, "kill-server");
    unlink(socket.c_str());
    rmdir(directory);
    EXPECT_NE(pane.find("\n" + in_utf8(dialogue::pelmora_label) + "12.56636\n"), std::string::npos) << pane;
}

}  // namespace
