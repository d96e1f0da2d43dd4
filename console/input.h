// The input console stream in text mode: CR bytes dropped, byte 26 ends the
// input for good, at most 512 bytes taken from the system at a time.
#pragma once

#include <cstddef>

#include "console/device.h"
#include "console/output.h"

namespace console {

class InStream {
public:
    static constexpr std::size_t buffer_size = 512;
    static constexpr int end_of_input = -1;

    // Everything pending on `tie` is written out before each number is read.
    InStream(Device& device, OutStream* tie) : device_(&device), tie_(tie) {}
    InStream(const InStream&) = delete;
    InStream& operator=(const InStream&) = delete;
    ~InStream() = default;

    // Starts a number: writes out the tied stream, then skips white space
    // (9 to 13 and 32). False when the input ends first; the stream is then failed.
    bool begin_number();

    // The next byte (0 to 255) without taking it, or end_of_input.
    int peek();
    // Takes the byte that peek() shows.
    void advance();

    void set_failed() { failed_ = true; }
    bool failed() const { return failed_; }
    // True once the end of the input has been met.
    bool at_end() const { return at_end_; }

private:
    bool refill();

    Device* device_;
    OutStream* tie_;
    bool ended_ = false;   // no more bytes will come from the system
    bool at_end_ = false;  // a peek has met the end
    bool failed_ = false;
    std::size_t next_ = 0;
    std::size_t held_ = 0;
    unsigned char buffer_[buffer_size] = {};
};

}  // namespace console
