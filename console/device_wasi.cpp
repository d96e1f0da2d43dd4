// The standard handles of a WebAssembly program under WASI: descriptors 0, 1
// and 2, through the WASI calls themselves, with no C library stdio between.
#include <wasi/api.h>

#include <cstddef>

#include "console/device.h"

namespace console {

namespace {

// Sleeps until `descriptor` is ready for reading or writing (`type`), or has
// hung up or failed, which the call tried next then meets. False if the wait
// itself fails.
bool wait_until_ready(__wasi_fd_t descriptor, __wasi_eventtype_t type) {
    __wasi_subscription_t subscription{};
    subscription.u.tag = type;
    if (type == __WASI_EVENTTYPE_FD_READ)
        subscription.u.u.fd_read.file_descriptor = descriptor;
    else
        subscription.u.u.fd_write.file_descriptor = descriptor;
    __wasi_event_t event{};
    __wasi_size_t count = 0;
    __wasi_errno_t error = 0;
    while ((error = __wasi_poll_oneoff(&subscription, &event, 1, &count)) == __WASI_ERRNO_INTR) {
    }
    return error == 0;
}

// Runs `call` (a read or a write) until it moves bytes or truly fails: an
// interrupted call is made again, and a descriptor handed over non-blocking
// that is not ready is waited on, as a blocking one would be. WASI's error
// numbers are the C library's errno values on this target.
template <typename Call>
long transfer(__wasi_fd_t descriptor, __wasi_eventtype_t type, Call call) {
    for (;;) {
        __wasi_size_t count = 0;
        const __wasi_errno_t error = call(&count);
        if (error == 0) return static_cast<long>(count);
        if (error == __WASI_ERRNO_INTR) continue;
        if (error != __WASI_ERRNO_AGAIN || !wait_until_ready(descriptor, type))
            return -static_cast<long>(error);
    }
}

// A descriptor, through fd_read and fd_write.
class DescriptorDevice final : public Device {
   public:
    constexpr explicit DescriptorDevice(__wasi_fd_t descriptor) : descriptor_(descriptor) {}

    long read(unsigned char* buffer, std::size_t size) override {
        const __wasi_iovec_t part{buffer, size};
        return transfer(descriptor_, __WASI_EVENTTYPE_FD_READ,
                        [&](__wasi_size_t* count) { return __wasi_fd_read(descriptor_, &part, 1, count); });
    }

    long write(const unsigned char* buffer, std::size_t size) override {
        const __wasi_ciovec_t part{buffer, size};
        return transfer(descriptor_, __WASI_EVENTTYPE_FD_WRITE,
                        [&](__wasi_size_t* count) { return __wasi_fd_write(descriptor_, &part, 1, count); });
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

// WASI tells nothing of a terminal's lines: its input is read as a file's.
void drop_rest_of_typed_line() {}

// WASI has no signals: a write to a pipe whose reader has gone fails with
// an error number, and nothing else can end the program from outside.
void prepare_process() {}

// proc_exit ends the program there: no exit handlers, so nothing that
// standard output holds gets out.
void end_process_at_once(int status) { __wasi_proc_exit(static_cast<__wasi_exitcode_t>(status)); }

}  // namespace console
