// The standard handles of a POSIX process: descriptors 0, 1 and 2.
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "console/device.h"

namespace console {

namespace {

// Sleeps until `descriptor` is ready for `events`, or has hung up or failed,
// which the call tried next then meets. False if the wait itself fails.
bool wait_until_ready(int descriptor, short events) {
    pollfd watched{descriptor, events, 0};
    while (poll(&watched, 1, -1) < 0)
        if (errno != EINTR) return false;
    return true;
}

// Runs `call` (a read or a write) until it moves bytes or truly fails: an
// interrupted call is made again, and a non-blocking descriptor that is not
// ready is waited on, as a blocking one would be.
template <typename Call>
long transfer(int descriptor, short events, Call call) {
    for (;;) {
        const ssize_t count = call();
        if (count >= 0) return count;
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) return -errno;
        if (!wait_until_ready(descriptor, events)) return -errno;
    }
}

// A descriptor, through POSIX read and write.
class DescriptorDevice final : public Device {
   public:
    explicit constexpr DescriptorDevice(int descriptor) : descriptor_(descriptor) {}

    long read(unsigned char* buffer, std::size_t size) override {
        return transfer(descriptor_, POLLIN, [&] { return ::read(descriptor_, buffer, size); });
    }

    long write(const unsigned char* buffer, std::size_t size) override {
        return transfer(descriptor_, POLLOUT, [&] { return ::write(descriptor_, buffer, size); });
    }

   private:
    int descriptor_;
};

// Made by the compiler, not at run time: nothing guards their making, and
// they are there before anything else in the program runs.
constinit DescriptorDevice devices[] = {DescriptorDevice{0}, DescriptorDevice{1}, DescriptorDevice{2}};

}  // namespace

Device& standard_device(int number) { return devices[number]; }

bool is_character_device(int number) {
    struct stat status {};
    return fstat(number, &status) == 0 && S_ISCHR(status.st_mode);
}

void prepare_process() {
    // Neither a reader that has gone away nor a file at its size limit may
    // end the program: the write fails with EPIPE or EFBIG instead, and the
    // stream takes its failed state.
    struct sigaction action {};
    action.sa_handler = SIG_IGN;
    sigemptyset(&action.sa_mask);
    sigaction(SIGPIPE, &action, nullptr);
    sigaction(SIGXFSZ, &action, nullptr);
}

void end_process_at_once(int status) { _exit(status); }

}  // namespace console
