// The standard handles of a WebAssembly program under WASI: descriptors 0, 1
// and 2, through the WASI calls themselves, with no C library stdio between.
#include <wasi/api.h>

#include "console/device.h"

namespace console {

namespace {

// A descriptor, through fd_read and fd_write. WASI's error numbers are the C
// library's errno values on this target. An interrupted call is made again.
class DescriptorDevice final : public Device {
   public:
    constexpr explicit DescriptorDevice(__wasi_fd_t descriptor) : descriptor_(descriptor) {}

    long read(unsigned char* buffer, std::size_t size) override {
        const __wasi_iovec_t part{buffer, size};
        __wasi_size_t count = 0;
        __wasi_errno_t error = __WASI_ERRNO_INTR;
        while (error == __WASI_ERRNO_INTR) error = __wasi_fd_read(descriptor_, &part, 1, &count);
        return error != 0 ? -static_cast<long>(error) : static_cast<long>(count);
    }

    long write(const unsigned char* buffer, std::size_t size) override {
        const __wasi_ciovec_t part{buffer, size};
        __wasi_size_t count = 0;
        __wasi_errno_t error = __WASI_ERRNO_INTR;
        while (error == __WASI_ERRNO_INTR) error = __wasi_fd_write(descriptor_, &part, 1, &count);
        return error != 0 ? -static_cast<long>(error) : static_cast<long>(count);
    }

   private:
    __wasi_fd_t descriptor_;
};

// Made before any code runs, so no guard or start-up code stands before them.
constinit DescriptorDevice devices[] = {DescriptorDevice{0}, DescriptorDevice{1}, DescriptorDevice{2}};

}  // namespace

Device& standard_device(int number) { return devices[number]; }

bool is_character_device(int number) {
    __wasi_filestat_t status{};
    return __wasi_fd_filestat_get(static_cast<__wasi_fd_t>(number), &status) == 0 &&
           status.filetype == __WASI_FILETYPE_CHARACTER_DEVICE;
}

// WASI has no signals: a write to a pipe whose reader has gone fails with
// an error number, and nothing else can end the program from outside.
void prepare_process() {}

// proc_exit ends the program there: no exit handlers, so nothing that
// standard output holds gets out.
void end_process_at_once(int status) { __wasi_proc_exit(static_cast<__wasi_exitcode_t>(status)); }

}  // namespace console
