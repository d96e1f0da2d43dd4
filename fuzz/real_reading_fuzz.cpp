// Any bytes at all, in reads of every size: the real-number reading agrees with
// the reference model on the text as text mode shows it (CR dropped, nothing
// from the first 26 on): whether there is a number, how much of the text it
// takes, the flags it leaves, the bits of the single, and the digit where D
// overflows.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/input.h"
#include "fuzz/check.h"
#include "reals/extended.h"
#include "reals/real_reading.h"
#include "tests/support/host_extended.h"
#include "tests/support/reference.h"
#include "tests/support/rest_of.h"
#include "tests/support/served_input.h"

namespace {

using fuzz::check;

constexpr std::uint32_t untouched = 0x7FC0DEAD;

reference::Reading read_from(ServedInput& device) {
    console::InStream in(device, nullptr);
    reals::Single value{untouched};
    const reals::ReadStatus status = reals::read_real(in, value);
    check((status == reals::ReadStatus::no_number) == in.failed(), "failed after no number", device.input(),
          in.failed());
    const bool failed = in.failed();
    const bool at_end = in.at_end();
    std::string rest = support::rest_of(in);
    // Whatever the read left, a peek outside the number marks the end.
    check(in.at_end(), "at the end after the rest", device.input());
    return {status == reals::ReadStatus::overflow, failed, at_end, value.bits, std::move(rest)};
}

// The two readings agree; `what` and both are shown where they do not.
void check_same(const reference::Reading& a, const reference::Reading& b, const char* what,
                std::string_view input) {
    check(a.overflow == b.overflow && a.failed == b.failed && a.at_end == b.at_end && a.bits == b.bits &&
              a.rest == b.rest,
          what, input, "overflow, failed, at end, bits, rest:", a.overflow, a.failed, a.at_end,
          reals::Single{a.bits}, a.rest, "against:", b.overflow, b.failed, b.at_end, reals::Single{b.bits},
          b.rest);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    host::use_extended_precision();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ServedInput pieces = ServedInput::of_fuzz_bytes(data, size);
    const reference::Reading got = read_from(pieces);
    const bool number = !got.failed && !got.overflow;
    check(number || got.bits == untouched, "the variable changed without a number", pieces.input(),
          reals::Single{got.bits});
    if (number) {
        check((got.bits & 0x7F800000) != 0x7F800000, "an infinity or a NaN", pieces.input(),
              reals::Single{got.bits});
    }
    check_same(got, reference::read(pieces.input(), untouched), "ours against the reference's",
               pieces.input());

    // The same bytes in reads of 256: the split into reads must change nothing.
    if (size > 1) {
        std::vector<std::uint8_t> whole(data, data + size);
        whole[0] = 255;
        ServedInput at_once = ServedInput::of_fuzz_bytes(whole.data(), whole.size());
        check_same(read_from(at_once), got, "in reads of 256 against as served", at_once.input());
    }
    return 0;
}
