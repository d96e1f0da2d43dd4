// Serves a fixed input to an input stream in reads of at most a given size.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string_view>

#include "console/device.h"

namespace verify {

class ScriptedDevice final : public console::Device {
   public:
    ScriptedDevice(std::string_view input, std::size_t largest) : input_(input), largest_(largest) {}

    long read(unsigned char* buffer, std::size_t size) override {
        const std::size_t count = std::min({size, largest_, input_.size() - at_});
        std::memcpy(buffer, input_.data() + at_, count);
        at_ += count;
        return static_cast<long>(count);
    }
    long write(const unsigned char*, std::size_t size) override { return static_cast<long>(size); }

   private:
    std::string_view input_;
    std::size_t largest_;
    std::size_t at_ = 0;
};

}  // namespace verify
