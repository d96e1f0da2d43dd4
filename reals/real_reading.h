// Reading a real number from the console: the text is scanned into a digit
// value and a decimal exponent, then scaled and narrowed to a single.
#pragma once

#include <cstddef>
#include <cstdint>

#include "console/input.h"
#include "reals/extended.h"

namespace reals {

enum class ReadStatus : std::uint8_t { number, no_number, overflow };

// What the scan of one number gathered.
struct ScannedReal {
    ReadStatus status = ReadStatus::no_number;
    bool negative = false;
    bool digit_seen = false;
    Extended digits{};          // D, an integer, rounded at every step
    std::int32_t exponent = 0;  // n: the value stands for D * 10^n
};

// Reads one real: begins the number on the stream (flushing its tied output,
// skipping white space), scans, scales and narrows. On no_number the stream is
// failed and `value` is untouched; on overflow the digit value ran past the
// extended range and the read stopped there, `value` untouched too.
ReadStatus read_real(console::InStream& in, Single& value);

// The scan after the white space: sign, integer digits, point, fraction digits
// and exponent. The byte that ends the number stays unread.
ScannedReal scan_real(console::InStream& in);

// The extended value V of a scanned number, its sign included: powers of ten
// formed in double precision, limited to the largest double on the way up,
// exact for decimal exponents of -307 and below.
Extended scale_real(const ScannedReal& number);

// V limited to the single range, then rounded (denormals and zero included).
Single narrow_real(Extended value);

// The decimal exponent never wraps, whatever the length of the text.
// `count` more fraction digits: n - count, held at the lowest int32.
std::int32_t exponent_after_fraction_digits(std::int32_t n, std::size_t count);
// The typed exponent E (0 or more) applied to n, clamped to -493200 and 493200.
std::int32_t exponent_with_typed(std::int32_t n, std::int32_t typed, bool minus);

}  // namespace reals
