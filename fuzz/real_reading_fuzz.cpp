// Any bytes at all: the real-number reading ends, stores a finite single or
// nothing, and reads the same whatever the sizes of the reads it is served in.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "circle/real_reading.h"
#include "console/input.h"
#include "scripted_input.h"

namespace {

constexpr std::uint32_t untouched = 0x7FC0DEAD;

struct Outcome {
    circle::ReadStatus status;
    std::uint32_t bits;
    bool failed;
    std::string rest;
};

Outcome read_from(console::Device& device) {
    console::InStream in(device, nullptr);
    circle::Single value{untouched};
    const circle::ReadStatus status = circle::read_real(in, value);
    Outcome outcome{status, value.bits, in.failed(), ""};
    for (int c = in.peek(); c != console::InStream::end_of_input; c = in.peek()) {
        outcome.rest += static_cast<char>(c);
        in.advance();
    }
    return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ScriptedInput pieces(data, size);
    const Outcome got = read_from(pieces);
    const bool number = got.status == circle::ReadStatus::number;
    if ((got.status == circle::ReadStatus::no_number) != got.failed) std::abort();
    if (!number && got.bits != untouched) std::abort();
    if (number && (got.bits & 0x7F800000) == 0x7F800000) std::abort();  // never an infinity or a NaN

    // The same bytes in reads of 256: the split into reads must change nothing.
    std::uint8_t whole[1 + 4096];
    if (size > 1 && size <= sizeof whole) {
        whole[0] = 255;
        for (std::size_t i = 1; i < size; ++i) whole[i] = data[i];
        ScriptedInput at_once(whole, size);
        const Outcome again = read_from(at_once);
        if (again.status != got.status || again.bits != got.bits || again.rest != got.rest) std::abort();
    }
    return 0;
}
