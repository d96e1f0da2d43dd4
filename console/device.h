// The system side of a console stream: one descriptor's reads and writes.
#pragma once

#include <cstddef>

namespace console {

// Streams reach the system only through a device, so tests can script one and
// watch every read and write the system would see.
class Device {
public:
    // Each returns the count of bytes moved, or -errno.
    virtual long read(unsigned char* buffer, std::size_t size) = 0;
    virtual long write(const unsigned char* buffer, std::size_t size) = 0;

protected:
    Device() = default;
    Device(const Device&) = default;
    Device& operator=(const Device&) = default;
    ~Device() = default;
};

// A real descriptor, through POSIX read and write.
class DescriptorDevice final : public Device {
public:
    explicit DescriptorDevice(int descriptor) : descriptor_(descriptor) {}
    long read(unsigned char* buffer, std::size_t size) override;
    long write(const unsigned char* buffer, std::size_t size) override;

private:
    int descriptor_;
};

// Whether the descriptor is a character device (a terminal, /dev/null, ...).
bool is_character_device(int descriptor);

}  // namespace console
