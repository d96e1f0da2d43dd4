// Any bytes at all, in reads of every size: the whole-number reading agrees
// with a plain model of its rules on the text as text mode shows it (CR
// dropped, nothing from the first 26 on): whether there is a number, its
// value, and how much of the text it takes.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "console/input.h"
#include "fuzz/check.h"
#include "temperature/integer_reading.h"
#include "tests/support/rest_of.h"
#include "tests/support/served_input.h"

namespace {

using fuzz::check;

struct Expected {
    bool number = false;
    std::int16_t value = 0;
    std::size_t taken = 0;
};

int digit(int c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 99;
}

// The rules written out once more, straight from the text: white space, one
// sign, the base from the leading 0 or 0x, digits wrapping modulo 2^32.
Expected model(const std::string& text) {
    std::size_t i = 0;
    auto at = [&](std::size_t k) { return k < text.size() ? static_cast<unsigned char>(text[k]) : -1; };
    while (at(i) == ' ' || (at(i) >= 9 && at(i) <= 13)) ++i;
    bool minus = false;
    if (at(i) == '+' || at(i) == '-') minus = at(i++) == '-';
    int base = 10;
    if (at(i) == '0') {
        ++i;
        if (at(i) == 'x' || at(i) == 'X') {
            ++i;
            base = 16;
        } else if (at(i) >= '0' && at(i) <= '7') {
            base = 8;
        } else {
            return {true, 0, i};
        }
    }
    if (digit(at(i)) >= base) return {false, 0, i};
    std::uint64_t value = 0;
    for (; digit(at(i)) < base; ++i)
        value = (value * static_cast<unsigned>(base) + static_cast<unsigned>(digit(at(i)))) % 4294967296U;
    if (minus) value = (4294967296U - value) % 4294967296U;
    const std::uint64_t low = value % 65536;
    return {true,
            static_cast<std::int16_t>(low >= 32768 ? static_cast<int>(low) - 65536 : static_cast<int>(low)),
            i};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ServedInput device = ServedInput::of_fuzz_bytes(data, size);
    console::InStream in(device, nullptr);
    std::int16_t value = 77;
    const bool number = temperature::read_whole_number(in, value);
    check(number != in.failed(), "failed after a number", device.input(), number);
    const bool at_end = in.at_end();

    std::string text;
    for (const char c : device.input()) {
        if (c == 26) break;
        if (c != 13) text += c;
    }
    const Expected want = model(text);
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
