// The system side of a console stream: one standard handle's reads and writes.
#pragma once

#include <cstddef>

namespace console {

// The most a stream asks of its device in one read: text-mode input takes at
// most 512 bytes from the system at a time.
inline constexpr std::size_t read_size = 512;
// Standard output's buffer when it is not unit-buffered.
inline constexpr std::size_t output_buffer_size = 512;
// The most a stream hands its device in one write: a full buffer flushed,
// every line feed in it gone out as CR LF.
inline constexpr std::size_t most_written = 2 * output_buffer_size;

// Streams reach the system only through a device, so tests can script one and
// watch every read and write the system would see.
class Device {
   public:
    // Each returns the count of bytes moved, or -errno (a Windows error code
    // is given as the errno value of its POSIX counterpart). A call blocks
    // until it can move bytes: an interrupted one is made again, and a
    // handle that is not ready is waited on, so -EINTR and -EAGAIN never come.
    virtual long read(unsigned char* buffer, std::size_t size) = 0;
    virtual long write(const unsigned char* buffer, std::size_t size) = 0;

   protected:
    Device() = default;
    Device(const Device&) = default;
    Device& operator=(const Device&) = default;
    ~Device() = default;
};

// The process's side of the system, one implementation per platform
// (device_posix.cpp, device_win32.cpp, device_wasi.cpp).

// The device on standard handle 0, 1 or 2.
Device& standard_device(int number);

// Whether standard handle `number` is a character device (a terminal or
// console, the null device, ...).
bool is_character_device(int number);

// At a terminal or console that reads a line at a time: when the last read
// of standard input took only part of a typed line, reads and drops the rest
// of it, so that none of what was typed for the program reaches the next one
// (a shell, say). Never waits; files and pipes are never read further.
void drop_rest_of_typed_line();

// Readies the process for its streams; runs before any of them is used.
void prepare_process();

// Ends the process at once with `status`: nothing more is run or written out.
[[noreturn]] void end_process_at_once(int status);

}  // namespace console
