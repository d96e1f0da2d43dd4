// Serves a fuzzer's bytes to an input stream, in reads of varying sizes so
// that every 512-byte boundary and short read gets its turn.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "console/device.h"

class ScriptedInput final : public console::Device {
   public:
    // The first byte picks the largest read; the rest is the input.
    ScriptedInput(const std::uint8_t* data, std::size_t size)
        : data_(size == 0 ? data : data + 1),
          size_(size == 0 ? 0 : size - 1),
          step_(size == 0 ? 1 : data[0] + 1U) {}

    long read(unsigned char* buffer, std::size_t size) override {
        const std::size_t count = std::min({size, step_, size_ - at_});
        std::memcpy(buffer, data_ + at_, count);
        at_ += count;
        return static_cast<long>(count);
    }
    long write(const unsigned char*, std::size_t size) override { return static_cast<long>(size); }

   private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t step_;
    std::size_t at_ = 0;
};
