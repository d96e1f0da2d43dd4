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
};

// The system's own, made by the compiler: ready before anything runs.
extern const HandleCalls system_calls;

class HandleDevice final : public Device {
   public:
    // A missing handle (NULL, or INVALID_HANDLE_VALUE) is a device whose
    // every read and write fails.
    explicit constexpr HandleDevice(HANDLE handle, const HandleCalls& calls = system_calls)
        : handle_(handle), calls_(&calls) {}

    long read(unsigned char* buffer, std::size_t size) override;
    long write(const unsigned char* buffer, std::size_t size) override;

    // The console and NUL are character devices; files and pipes are not.
    bool is_character_device() const;

   private:
    bool missing() const { return handle_ == nullptr || handle_ == INVALID_HANDLE_VALUE; }

    HANDLE handle_;
    const HandleCalls* calls_;
};

}  // namespace console
