// Serves a fixed input to an input stream in reads of at most a given size,
// and takes every write whole.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string_view>

#include "console/device.h"

class ServedInput : public console::Device {
   public:
    ServedInput(std::string_view input, std::size_t largest) : input_(input), largest_(largest) {}

    long read(unsigned char* buffer, std::size_t size) override {
        const std::size_t count = std::min({size, largest_, input_.size() - at_});
        if (count != 0) std::memcpy(buffer, input_.data() + at_, count);  // an empty view may hold no pointer
        at_ += count;
        return static_cast<long>(count);
    }
    long write(const unsigned char*, std::size_t size) override { return static_cast<long>(size); }

   private:
    std::string_view input_;
    std::size_t largest_;
    std::size_t at_ = 0;
};
