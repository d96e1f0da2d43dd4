// Any 32 bits as a single: our writing gives the reference model's text,
// and its scaling and rounding leave the mantissa where the digits need it.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "circle/extended.h"
#include "circle/real_writing.h"
#include "tests/support/host_extended.h"
#include "tests/support/reference.h"

namespace {

[[noreturn]] void mismatch(std::uint32_t bits, const char* ours, const char* theirs, const char* what) {
    std::fprintf(stderr, "0x%08X: ours \"%s\", reference's \"%s\": %s\n", bits, ours, theirs, what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    reference::use_extended_precision();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) return 0;
    std::uint32_t bits;
    std::memcpy(&bits, data, 4);
    if ((bits & 0x7F800000) == 0x7F800000) return 0;  // no infinity or NaN reaches the writing

    char ours[circle::real_text_size];
    circle::format_real(circle::Single{bits}, ours);
    const reference::Writing theirs = reference::write(bits);
    if (std::strcmp(ours, theirs.text) != 0) mismatch(bits, ours, theirs.text, "texts differ");

    circle::WritingState state = circle::scale_for_writing(circle::Single{bits});
    if (state.zero != theirs.zero) mismatch(bits, ours, theirs.text, "zero differs");
    if (state.zero) return 0;
    if (state.k != theirs.scaled_k || !host::same_bits(state.m, theirs.scaled_m))
        mismatch(bits, ours, theirs.text, "k or m after the scaling differ");
    if (circle::less(state.m, circle::from_integer(1)) || !circle::less(state.m, circle::from_integer(10)))
        mismatch(bits, ours, theirs.text, "m after the scaling is outside [1, 10)");
    circle::round_for_writing(state, circle::fixed_notation(state.k));
    if (state.k != theirs.rounded_k || !host::same_bits(state.m, theirs.rounded_m))
        mismatch(bits, ours, theirs.text, "k or m after the rounding differ");
    const std::int32_t first = circle::truncate(state.m);
    if (first < 0 || first > 9) mismatch(bits, ours, theirs.text, "the first digit is not 0 to 9");
    return 0;
}
