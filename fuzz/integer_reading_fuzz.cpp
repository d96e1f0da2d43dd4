// Any bytes at all: the whole-number reading ends, stays inside its input and
// never takes more than it was given.
#include <cstdint>
#include <cstdlib>

#include "console/input.h"
#include "scripted_input.h"
#include "temperature/integer_reading.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ScriptedInput device(data, size);
    console::InStream in(device, nullptr);
    std::int16_t value = 77;
    const bool number = temperature::read_whole_number(in, value);
    if (number == in.failed()) std::abort();
    if (!number && value != 77) std::abort();
    return 0;
}
