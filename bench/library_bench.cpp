// Nanoseconds for the library code the programs spend their time in: the
// extended operations, the real-number writing, the readings, and text-mode
// input.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "console/input.h"
#include "reals/extended.h"
#include "reals/real_reading.h"
#include "reals/real_writing.h"
#include "tests/support/rest_of.h"
#include "tests/support/served_input.h"
#include "whole_numbers/reading.h"

namespace {

// One text from memory, 512 bytes a read at most, as a file would serve it.
ServedInput memory_input(const std::string& text) { return {text, 512}; }

// Fixed operands, hidden from the optimiser.
reals::Extended operand(std::int64_t numerator, std::int64_t denominator) {
    // The division itself is not timed: it runs once for each operand, before the loop that uses
    // the result.
    reals::Extended value = reals::divide(reals::from_integer(numerator), reals::from_integer(denominator));
    // Without this the compiler could carry the constants into the timed loop and work out the
    // answer ahead of the run.
    benchmark::DoNotOptimize(value);
    return value;
}

// The operation is a template argument and not a pointer passed at run time, so each instantiation
// names its function directly and no indirect call has to be timed.
template <reals::Extended (*operation)(reals::Extended, reals::Extended)>
void extended(benchmark::State& state) {
    const reals::Extended a = operand(314159265, 100000000);
    // The signs differ, so add has to cancel, 3.14159265 + -2.7182818 = 0.42331085, while subtract
    // adds the magnitudes and gives 5.85987445.
    const reals::Extended b = operand(-27182818, 10000000);
    for (auto _ : state) {
        reals::Extended r = operation(a, b);
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(extended<reals::add>)->Name("extended/add");
BENCHMARK(extended<reals::subtract>)->Name("extended/subtract");
BENCHMARK(extended<reals::multiply>)->Name("extended/multiply");
BENCHMARK(extended<reals::divide>)->Name("extended/divide");

void real_writing(benchmark::State& state) {
    // 12.56636, 3.402823e+38 and 1.401298e-45: fixed, large and denormal.
    const std::uint32_t bits[] = {0x41490FDB, 0x7F7FFFFF, 0x00000001};
    const reals::Single value{bits[state.range(0)]};
    char text[reals::real_text_size];
    for (auto _ : state) {
        benchmark::DoNotOptimize(reals::format_real(value, text));
        // DoNotOptimize keeps only the returned length; this is for the characters in text, which
        // nothing here reads and whose stores might otherwise be dropped.
        benchmark::ClobberMemory();
    }
}
// Both ends of the range count, so the indices are 0, 1 and 2; a pattern added to bits needs a
// wider range here.
BENCHMARK(real_writing)->Name("real_writing")->DenseRange(0, 2);

void read_real(benchmark::State& state, const std::string& text) {
    for (auto _ : state) {
        // Reading uses the input up, so each pass needs a new device and stream. Their set-up is
        // part of the time shown and weighs most on the short texts.
        ServedInput device = memory_input(text);
        console::InStream in(device, nullptr);
        reals::Single value{0};
        benchmark::DoNotOptimize(reals::read_real(in, value));
        benchmark::DoNotOptimize(value);
    }
    // The rate counts the whole text with its line feed, 4 bytes a pass for "2.5\n", whether or
    // not the reader takes that last byte.
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK_CAPTURE(read_real, short, std::string("2.5\n"))->Name("real_reading/short");
BENCHMARK_CAPTURE(read_real, typical, std::string("1.0407465e19\n"))->Name("real_reading/typical");
// 400 digits with the point, exponent and line feed make 405 bytes, so the text still fits in one
// read of 512.
BENCHMARK_CAPTURE(read_real, long_400_digits, "3." + std::string(399, '7') + "e-2\n")
    ->Name("real_reading/long_400_digits");
// These 100004 bytes need at least 196 reads, so refilling is timed here along with the handling
// of zeros.
BENCHMARK_CAPTURE(read_real, long_zeros, "0." + std::string(100000, '0') + "1\n")
    ->Name("real_reading/zeros_100000");

void read_whole(benchmark::State& state, const std::string& text) {
    for (auto _ : state) {
        ServedInput device = memory_input(text);
        console::InStream in(device, nullptr);
        std::int16_t value = 0;
        benchmark::DoNotOptimize(whole_numbers::read_whole_number(in, value));
        benchmark::DoNotOptimize(value);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK_CAPTURE(read_whole, short, std::string("212\n"))->Name("whole_number_reading/short");
BENCHMARK_CAPTURE(read_whole, hexadecimal, std::string("-0x20\n"))->Name("whole_number_reading/hexadecimal");
// A thousand nines go far beyond 32767, the most an int16_t holds, so this times a number that
// cannot fit.
BENCHMARK_CAPTURE(read_whole, digits_1000, std::string(1000, '9') + "\n")
    ->Name("whole_number_reading/digits_1000");

// One KiB a iteration, so the time shown is nanoseconds per KiB.
const std::string& kibibyte(int kind) {
    // Built on the first call and kept until the program ends, so the returned references stay
    // valid. The callers fetch their text before their loops, which keeps the building out of the
    // times. kind must be 0, 1 or 2.
    const static std::string kinds[] = {
        std::string(1024, ' '),
        [] {
            std::string lines;
            while (lines.size() < 1024) lines += "\r\n";
            return lines;
        }(),
        [] {
            std::string text;
            while (text.size() < 1024) text += "Geben 12.5\r\n";
            // Each line is 12 bytes, so the loop stops at 86 lines, 1032 bytes; the cut leaves 85
            // whole lines and "Gebe", with no line end.
            return text.substr(0, 1024);
        }(),
    };
    return kinds[kind];
}

// White space skipped as a number begins: all of it, to the end.
void text_mode_skip(benchmark::State& state, int kind) {
    const std::string& text = kibibyte(kind);
    for (auto _ : state) {
        ServedInput device = memory_input(text);
        console::InStream in(device, nullptr);
        benchmark::DoNotOptimize(in.begin_number());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
// Only the two texts made wholly of white space are used: the third begins with a letter, so the
// skip would not cover the KiB that the rate counts.
BENCHMARK_CAPTURE(text_mode_skip, blanks, 0)->Name("text_mode_per_KiB/skip/blanks");
BENCHMARK_CAPTURE(text_mode_skip, crlf, 1)->Name("text_mode_per_KiB/skip/crlf_lines");

// Every byte taken one at a time through peek and advance.
void text_mode_bytes(benchmark::State& state, int kind) {
    const std::string& text = kibibyte(kind);
    for (auto _ : state) {
        ServedInput device = memory_input(text);
        console::InStream in(device, nullptr);
        unsigned sum = 0;
        // Adding up the bytes makes the result depend on each one taken, so the compiler cannot
        // drop the work.
        support::take_rest(in, [&sum](int c) { sum += static_cast<unsigned>(c); });
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK_CAPTURE(text_mode_bytes, blanks, 0)->Name("text_mode_per_KiB/bytes/blanks");
BENCHMARK_CAPTURE(text_mode_bytes, crlf, 1)->Name("text_mode_per_KiB/bytes/crlf_lines");
BENCHMARK_CAPTURE(text_mode_bytes, text, 2)->Name("text_mode_per_KiB/bytes/text_lines");

}  // namespace
