/*
 * Runs one case through our arithmetic and through the reference model, and compares the results.
 * A mismatch leaves its description in the caller's report, while matched and skipped cases leave
 * the report untouched. The writing and the area take a bit pattern and skip infinities and NaNs;
 * the reading builds its text from a seed and an index and has nothing to skip.
 */
#include "verify/checks.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "circle/area.h"
#include "console/input.h"
#include "reals/extended.h"
#include "reals/real_reading.h"
#include "reals/real_writing.h"
#include "tests/support/hex.h"
#include "tests/support/host_extended.h"
#include "tests/support/reference.h"
#include "tests/support/rest_of.h"
#include "tests/support/served_input.h"
#include "verify/reading_cases.h"
#include "verify/sweep.h"

namespace verify {

namespace {

// An exponent field of all ones marks infinity or NaN, whatever the sign: 0x7F7FFFFF passes,
// 0xFF800000 does not.
bool is_finite(std::uint32_t bits) { return (bits & 0x7F800000) != 0x7F800000; }

using host::hex;
using host::same_bits;
using support::shown;

// Takes the length from format_real instead of searching for a terminator.
std::string format(reals::Single value) {
    char text[reals::real_text_size];
    const std::size_t length = reals::format_real(value, text);
    return std::string(text, length);
}

// Appends one formatted piece. A piece longer than 199 characters is cut, so long reports are put
// together from several calls. Strings must be passed as c_str(), since the values go straight to
// snprintf.
void add(std::string& report, const char* format, auto... values) {
    char text[200];
    std::snprintf(text, sizeof text, format, values...);
    report += text;
}

}  // namespace

// Goes through the writing twice: step by step, to compare the scaled and the rounded state with
// the model's, and then as a whole through format_real, to compare the text. The steps show where
// a wrong text began.
Outcome check_writing(std::uint32_t bits, std::string& report) {
    if (!is_finite(bits)) return Outcome::skipped;
    const reals::Single value{bits};
    const reference::Writing theirs = reference::write(bits);

    reals::WritingState state = reals::scale_for_writing(value);
    // m and k are copied here because the rounding below works on the same state.
    const long double scaled = host::to_hardware(state.m);
    const std::int16_t scaled_k = state.k;
    // The two things the digits rely on: the scaling brings m into [1, 10), and
    // after the rounding the first digit is 0 to 9.
    const bool in_range = state.zero || (scaled >= 1 && scaled < 10);
    // A zero skips the rounding, so these starting values stand: the rounded m equals the scaled
    // one and the digit 0 passes the range test.
    long double rounded = scaled;
    std::int32_t first_digit = 0;
    if (!state.zero) {
        reals::round_for_writing(state, reals::fixed_notation(state.k));
        rounded = host::to_hardware(state.m);
        first_digit = reals::truncate(state.m);
    }
    const bool digit_ok = first_digit >= 0 && first_digit <= 9;
    char ours[reals::real_text_size];
    reals::format_real(value, ours);

    const bool steps_match = state.zero == theirs.zero && scaled_k == theirs.scaled_k &&
                             same_bits(scaled, theirs.scaled_m) && state.k == theirs.rounded_k &&
                             same_bits(rounded, theirs.rounded_m);
    // The range tests count even when both sides agree, so an m of 10 after the scaling is a
    // mismatch although the model may have it too.
    if (in_range && digit_ok && steps_match && std::strcmp(ours, theirs.text) == 0) return Outcome::matched;

    add(report, "0x%08X: ours \"%s\", oracle's \"%s\"", bits, ours, theirs.text);
    if (!in_range) report += "; ours' m after the scaling is outside [1, 10)";
    if (!digit_ok) add(report, "; ours' first digit after the rounding is %d", first_digit);
    if (!steps_match)
        add(report, "; scaled k, m: ours %d %s, oracle's %d %s; rounded: ours %d %s, oracle's %d %s",
            scaled_k, hex(scaled).c_str(), theirs.scaled_k, hex(theirs.scaled_m).c_str(), state.k,
            hex(rounded).c_str(), theirs.rounded_k, hex(theirs.rounded_m).c_str());
    return Outcome::mismatched;
}

// On overflow there is no area to write, so the word "overflow" stands in for the text on either
// side.
Outcome check_area(std::uint32_t bits, std::string& report) {
    if (!is_finite(bits)) return Outcome::skipped;
    const reals::Single area = circle::circle_area(reals::Single{bits});
    const bool overflow = circle::is_overflow(area);
    const std::string ours = overflow ? "overflow" : format(area);

    const reference::Area theirs = reference::area(bits);
    const std::string their_text =
        theirs.overflow ? "overflow" : std::string(reference::write(theirs.bits).text);
    // The bits are compared only if neither side overflowed; after an overflow they mean nothing
    // and are reported as 0.
    if (overflow == theirs.overflow && (overflow || area.bits == theirs.bits) && ours == their_text)
        return Outcome::matched;
    add(report, "radius 0x%08X: ours area 0x%08X \"%s\", oracle's 0x%08X \"%s\"", bits,
        overflow ? 0 : area.bits, ours.c_str(), theirs.overflow ? 0 : theirs.bits, their_text.c_str());
    return Outcome::mismatched;
}

Outcome check_reading(std::uint64_t seed, std::uint64_t index, std::string& report) {
    // A NaN no read produces: a read that stores nothing leaves it in place.
    constexpr std::uint32_t before = 0x7FC0DEAD;
    // The same seed and index give the same case again, so a reported index is enough to repeat
    // it.
    const ReadingCase c = reading_case(seed, index);

    // The input is served in pieces limited by c.largest. The model gets the whole text and no
    // such limit, so the expected result cannot depend on how the reads are split.
    ServedInput device(c.input, c.largest);
    console::InStream in(device, nullptr);
    reals::Single value{before};
    const reals::ReadStatus status = reals::read_real(in, value);
    // Both marks are taken before rest_of reads on in the same stream, which could change them.
    const bool failed = in.failed();
    const bool at_end = in.at_end();
    const reference::Reading ours{status == reals::ReadStatus::overflow, failed, at_end, value.bits,
                                  support::rest_of(in)};

    // The model starts from the same bits, so that the values can be compared even when nothing
    // was stored.
    const reference::Reading theirs = reference::read(c.input, before);
    const bool marks_match = ours.failed == theirs.failed && ours.at_end == theirs.at_end;
    if (ours.overflow == theirs.overflow && ours.bits == theirs.bits && ours.rest == theirs.rest &&
        marks_match)
        return Outcome::matched;

    // Shows only how many bytes were left unread, although the comparison above is of the bytes
    // themselves.
    const auto describe = [](const reference::Reading& r) {
        char text[120];
        std::snprintf(text, sizeof text, "0x%08X, %zu unread%s%s%s", r.bits, r.rest.size(),
                      r.failed ? ", failed" : "", r.at_end ? ", at end" : "", r.overflow ? ", overflow" : "");
        return std::string(text);
    };
    report = "case " + std::to_string(index) + " (reads of " + std::to_string(c.largest) + ") " +
             shown(c.input) + ": ours " + describe(ours) + "; oracle's " + describe(theirs);
    return Outcome::mismatched;
}

}  // namespace verify
