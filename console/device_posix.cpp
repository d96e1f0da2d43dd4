// The standard handles of a POSIX process: descriptors 0, 1 and 2.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "console/device.h"

namespace console {

namespace {

// A descriptor, through POSIX read and write.
class DescriptorDevice final : public Device {
   public:
    explicit DescriptorDevice(int descriptor) : descriptor_(descriptor) {}

    long read(unsigned char* buffer, std::size_t size) override {
        const ssize_t count = ::read(descriptor_, buffer, size);
        return count < 0 ? -errno : count;
    }

    long write(const unsigned char* buffer, std::size_t size) override {
        const ssize_t count = ::write(descriptor_, buffer, size);
        return count < 0 ? -errno : count;
    }

   private:
    int descriptor_;
};

}  // namespace

Device& standard_device(int number) {
    static DescriptorDevice devices[] = {DescriptorDevice{0}, DescriptorDevice{1}, DescriptorDevice{2}};
    return devices[number];
}

bool is_character_device(int number) {
    struct stat status {};
    return fstat(number, &status) == 0 && S_ISCHR(status.st_mode);
}

void prepare_process() {
    // A reader that has gone away must not end the program: the write fails
    // with EPIPE instead, and the stream takes its failed state.
    struct sigaction action {};
    action.sa_handler = SIG_IGN;
    sigemptyset(&action.sa_mask);
    sigaction(SIGPIPE, &action, nullptr);
}

void end_process_at_once(int status) { _exit(status); }

}  // namespace console
