// Serves a fixed input to an input stream in reads of at most a given size,
// and takes every write whole: for the tests, the fuzz targets, verify and the
// benchmarks alike.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "console/device.h"

class ServedInput final : public console::Device {
   public:
    ServedInput(std::string_view input, std::size_t largest) : input_(input), largest_(largest) {}

    // A fuzzer's bytes, in reads of varying sizes so that every 512-byte
    // boundary and short read gets its turn: the first byte picks the largest
    // read, the rest is the input.
    static ServedInput of_fuzz_bytes(const std::uint8_t* data, std::size_t size) {
        if (size == 0) return {std::string_view{}, 1};
        return {std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1), data[0] + 1U};
    }

    long read(unsigned char* buffer, std::size_t size) override {
        const std::size_t count = std::min({size, largest_, input_.size() - at_});
        if (count != 0) std::memcpy(buffer, input_.data() + at_, count);  // an empty view may hold no pointer
        at_ += count;
        return static_cast<long>(count);
    }
    long write(const unsigned char* /*bytes*/, std::size_t size) override { return static_cast<long>(size); }

    // The whole input, as served from the first read on.
    std::string_view input() const { return input_; }

   private:
    std::string_view input_;
    std::size_t largest_;
    std::size_t at_ = 0;
};
