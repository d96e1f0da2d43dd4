// Any 32 bits as a single: our writing gives the reference model's text,
// and its scaling and rounding leave the mantissa where the digits need it.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fuzz/check.h"
#include "reals/extended.h"
#include "reals/real_writing.h"
#include "tests/support/host_extended.h"
#include "tests/support/reference.h"

using fuzz::check;

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    // Runs once before the first input, since the model's m values are hardware long doubles
    // compared bit for bit below.
    host::use_extended_precision();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) return 0;
    std::uint32_t bits;
    std::memcpy(&bits, data, 4);
    // An exponent field of all ones is turned away whatever the sign: 0xFF800000 returns here,
    // while 0x7F7FFFFF, zeros and denormals go on.
    if ((bits & 0x7F800000) == 0x7F800000) return 0;  // no infinity or NaN reaches the writing

    char ours[reals::real_text_size];
    reals::format_real(reals::Single{bits}, ours);
    const reference::Writing theirs = reference::write(bits);
    const reals::Single value{bits};
    check(std::strcmp(ours, theirs.text) == 0, "the texts", value, ours, theirs.text);

    // The two steps are run again by themselves, so a wrong k or m shows even where the texts
    // agree.
    reals::WritingState state = reals::scale_for_writing(reals::Single{bits});
    check(state.zero == theirs.zero, "zero", value, state.zero);
    // A zero can't be scaled into [1, 10), so the checks below are for nonzero values.
    if (state.zero) return 0;
    check(state.k == theirs.scaled_k && host::same_bits(state.m, theirs.scaled_m),
          "k and m after the scaling", value, state.k, state.m, theirs.scaled_k,
          host::from_hardware(theirs.scaled_m));
    check(!reals::less(state.m, reals::from_integer(1)) && reals::less(state.m, reals::from_integer(10)),
          "m after the scaling in [1, 10)", value, state.m);
    // The notation is chosen from k as the scaling left it, before the rounding updates the state.
    reals::round_for_writing(state, reals::fixed_notation(state.k));
    check(state.k == theirs.rounded_k && host::same_bits(state.m, theirs.rounded_m),
          "k and m after the rounding", value, state.k, state.m, theirs.rounded_k,
          host::from_hardware(theirs.rounded_m));
    // Truncating leaves the whole part of m: 9.97 gives 9, and an m of 10 would fail.
    const std::int32_t first = reals::truncate(state.m);
    check(first >= 0 && first <= 9, "the first digit 0 to 9", value, state.m, first);
    return 0;
}
