// The programs as processes in the conditions a user seldom makes on purpose:
// standard streams closed, input that ends at once, inputs of a hundred
// megabytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "child_process.h"
#include "tests/support/dialogues.h"

namespace {

using child_process::Kind;
using child_process::name_of;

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

void expect_result(const child_process::Result& result, const Expected& expected) {
    EXPECT_EQ(result.out, expected.out);
    EXPECT_EQ(result.err, expected.err);
    EXPECT_EQ(result.status, expected.status);
}

// A closed stream reads as the end of input, takes no output and shows no
// message; the fault report still ends with status 3 when it cannot be seen.
TEST(Faults, ClosedStreamsAndInputThatEndsAtOnce) {
    const std::string overflow = "1e39\n";
    const std::string end_of_text = "\x1a";  // byte 26: the input ends there
    // Beyond the largest extended value: the reading itself overflows.
    std::string significant = "1";
    for (int i = 1; i < 5000; ++i) significant += static_cast<char>('0' + i % 10);
    const struct {
        const char* program;
        Kind input;
        std::string typed;
        Kind output, error;
        Expected expected;
    } cases[] = {
        {TOVISK, Kind::closed, "", Kind::pipe, Kind::pipe, {tovisk_says + "-17\r\n", "", 0}},
        {PELMORA, Kind::closed, "", Kind::pipe, Kind::pipe, {pelmora_says + "0\r\n", "", 0}},
        {QUANDEL, Kind::closed, "", Kind::pipe, Kind::pipe, {"var1+10 ist 30", "", 0}},
        {BRISOLT, Kind::closed, "", Kind::pipe, Kind::pipe, {"A\tB\r\n", "", 0}},
        {TOVISK, Kind::pipe, "212\n", Kind::closed, Kind::pipe, {"", "", 0}},
        {PELMORA, Kind::pipe, "2\n", Kind::closed, Kind::pipe, {"", "", 0}},
        {QUANDEL, Kind::pipe, "", Kind::closed, Kind::pipe, {"", "", 0}},
        {BRISOLT, Kind::pipe, "", Kind::closed, Kind::pipe, {"", "", 0}},
        {TOVISK, Kind::pipe, "212\n", Kind::pipe, Kind::closed, {tovisk_says + "100\r\n", "", 0}},
        {PELMORA, Kind::pipe, "2\n", Kind::pipe, Kind::closed, {pelmora_says + "12.56636\r\n", "", 0}},
        {QUANDEL, Kind::pipe, "", Kind::pipe, Kind::closed, {"var1+10 ist 30", "", 0}},
        {BRISOLT, Kind::pipe, "", Kind::pipe, Kind::closed, {"A\tB\r\n", "", 0}},
        {TOVISK, Kind::closed, "", Kind::closed, Kind::closed, {"", "", 0}},
        {PELMORA, Kind::closed, "", Kind::closed, Kind::closed, {"", "", 0}},
        // The fault path.
        {PELMORA, Kind::pipe, overflow, Kind::closed, Kind::pipe, {"", fault_report, 3}},
        {PELMORA, Kind::pipe, overflow, Kind::pipe, Kind::closed, {pelmora_asks, "", 3}},
        {PELMORA, Kind::pipe, overflow, Kind::file, Kind::closed, {pelmora_asks, "", 3}},
        {PELMORA, Kind::pipe, overflow, Kind::closed, Kind::closed, {"", "", 3}},
        {PELMORA, Kind::pipe, significant, Kind::pipe, Kind::pipe, {pelmora_asks, fault_report, 3}},
        {PELMORA, Kind::pipe, significant, Kind::pipe, Kind::closed, {pelmora_asks, "", 3}},
        // Input that ends at once: empty, the null device, or byte 26 first.
        {TOVISK, Kind::pipe, "", Kind::pipe, Kind::pipe, {tovisk_says + "-17\r\n", "", 0}},
        {TOVISK, Kind::null_device, "", Kind::file, Kind::pipe, {tovisk_says + "-17\r\n", "", 0}},
        {TOVISK, Kind::pipe, end_of_text + "212\n", Kind::pipe, Kind::pipe, {tovisk_says + "-17\r\n", "", 0}},
        {PELMORA, Kind::pipe, "", Kind::pipe, Kind::pipe, {pelmora_says + "0\r\n", "", 0}},
        {PELMORA, Kind::null_device, "", Kind::file, Kind::pipe, {pelmora_says + "0\r\n", "", 0}},
        {PELMORA,
         Kind::pipe,
         end_of_text + overflow,
         Kind::pipe,
         Kind::pipe,
         {pelmora_says + "0\r\n", "", 0}},
    };
    for (const auto& c : cases) {
        const bool closed = c.input == Kind::closed || c.output == Kind::closed || c.error == Kind::closed;
        if (closed && !closed_streams_testable) continue;
        SCOPED_TRACE(std::string(c.program) + " " + testing::PrintToString(c.typed) + " from " +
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
    child_process::Child child({program}, Kind::pipe, Kind::pipe);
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

}  // namespace
