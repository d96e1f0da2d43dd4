// Serves a fuzzer's bytes to an input stream, in reads of varying sizes so
// that every 512-byte boundary and short read gets its turn.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "tests/support/served_input.h"

class ScriptedInput final : public ServedInput {
   public:
    // The first byte picks the largest read; the rest is the input.
    ScriptedInput(const std::uint8_t* data, std::size_t size)
        : ServedInput(size == 0 ? std::string_view{}
                                : std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1),
                      size == 0 ? 1 : data[0] + 1U) {}
};
