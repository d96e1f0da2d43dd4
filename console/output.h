// An output console stream: text-mode line ends, unit or 512-byte buffering,
// and a sticky failed state.
#pragma once

#include <cstddef>
#include <cstdint>

#include "console/device.h"

namespace console {

class OutStream {
   public:
    static constexpr std::size_t buffer_size = output_buffer_size;

    OutStream(Device& device, bool unit_buffered) : device_(&device), unit_buffered_(unit_buffered) {}
    OutStream(const OutStream&) = delete;
    OutStream& operator=(const OutStream&) = delete;
    ~OutStream() = default;

    // Each call is one output operation: unit-buffered, it reaches the system
    // before the call returns.
    void write(const char* text);
    void write(std::int16_t value);  // decimal, "-" for negatives, nothing else
    void put(char c);

    // Hands everything held to the system; a failure sets the failed state.
    void flush();
    bool failed() const { return failed_; }

   private:
    void store(const char* bytes, std::size_t count);
    void end_operation();
    void send(const unsigned char* bytes, std::size_t count);

    Device* device_;
    bool unit_buffered_;
    bool failed_ = false;
    std::size_t held_ = 0;
    unsigned char buffer_[buffer_size] = {};
};

}  // namespace console
