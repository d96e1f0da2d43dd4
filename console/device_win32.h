// A Windows handle as a console device.
#pragma once

#include <windows.h>

#include "console/device.h"

namespace console {

// The Win32 calls a handle device makes, apart so that tests can script them.
struct HandleCalls {
    decltype(&ReadFile) read_file;
    decltype(&WriteFile) write_file;
    decltype(&GetFileType) file_type;
    decltype(&GetConsoleMode) console_mode;
    decltype(&ReadConsoleW) read_console;
    decltype(&WriteConsoleW) write_console;
};

// The system's own, made by the compiler: ready before anything runs.
extern const HandleCalls system_calls;

// Files, pipes and the null device get and give the program's bytes as they
// are. A console holds characters, not bytes: it is shown and read the
// characters of code page 437, whatever code pages it is set to.
class HandleDevice final : public Device {
   public:
    // A missing handle (NULL, or INVALID_HANDLE_VALUE) is a device whose
    // every read and write fails.
    explicit constexpr HandleDevice(HANDLE handle, const HandleCalls& calls = system_calls)
        : handle_(handle), calls_(&calls) {}

    // Ctrl-C or Ctrl-Break during a read at a console ends the process as
    // Windows ends a console program on them (STATUS_CONTROL_C_EXIT): an
    // interrupted read is no end of the input.
    long read(unsigned char* buffer, std::size_t size) override;
    long write(const unsigned char* buffer, std::size_t size) override;

    // The console and NUL are character devices; files and pipes are not.
    bool is_character_device() const;

    // A console in line input mode whose last read took only part of a
    // typed line holds the rest of it, all there once a read has brought a
    // part (the line is ended with Enter before any of it is read): that
    // rest is read and dropped, without waiting.
    void drop_rest_of_typed_line();

   private:
    enum class Kind : unsigned char { not_asked, console, other };

    bool missing() const { return handle_ == nullptr || handle_ == INVALID_HANDLE_VALUE; }
    // Asked once: a handle stays what it is.
    bool is_console();
    long read_console(unsigned char* buffer, std::size_t size);
    long write_console(const unsigned char* buffer, std::size_t size);

    HANDLE handle_;
    const HandleCalls* calls_;
    Kind kind_ = Kind::not_asked;
    bool line_input_ = false;       // a console that reads a line at a time
    bool line_unfinished_ = false;  // the last read filled its size without the line's end
};

}  // namespace console
