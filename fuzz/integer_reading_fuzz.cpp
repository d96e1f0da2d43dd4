// Any bytes at all, in reads of every size: the whole-number reading agrees
// with a plain model of its rules on the text as text mode shows it: whether
// there is a number, its value, and how much of the text it takes.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "console/input.h"
#include "fuzz/check.h"
#include "tests/support/rest_of.h"
#include "tests/support/served_input.h"
#include "tests/support/whole_number_model.h"
#include "whole_numbers/reading.h"

using fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ServedInput device = ServedInput::of_fuzz_bytes(data, size);
    console::InStream in(device, nullptr);
    std::int16_t value = 77;
    const bool number = whole_numbers::read_whole_number(in, value);
    check(number != in.failed(), "failed after a number", device.input(), number);
    const bool at_end = in.at_end();

    const std::string text = support::in_text_mode(std::string(device.input()));
    const support::WholeNumber want = support::whole_number_of(text);
    check(number == want.number, "a number", text, number, want.number);
    check(value == (number ? want.value : 77), "the value", text, value, want.value);
    // A failure where the input ended leaves the stream at its end too.
    if (!number) check(at_end == (want.taken == text.size()), "at the end after no number", text, at_end);
    // A number, even one that ends there, leaves it unmarked.
    if (number) check(!at_end, "at the end after a number", text);

    const std::string rest = support::rest_of(in);
    check(rest == text.substr(want.taken), "the rest", text, rest, want.taken);
    // Whatever the read left, a peek outside the number marks the end.
    check(in.at_end(), "at the end after the rest", text);
    return 0;
}
