/*
 * Hands each read or write to one POSIX call on the descriptor, folding a failure into the
 * returned count as a negative errno.
 */
#include "console/device.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace console {

long DescriptorDevice::read(unsigned char* buffer, std::size_t size) {
    const ssize_t count = ::read(descriptor_, buffer, size);
    return count < 0 ? -errno : count;
}

long DescriptorDevice::write(const unsigned char* buffer, std::size_t size) {
    const ssize_t count = ::write(descriptor_, buffer, size);
    return count < 0 ? -errno : count;
}

bool is_character_device(int descriptor) {
    struct stat status {};
    // A failing fstat, as on a closed descriptor, counts as no.
    return fstat(descriptor, &status) == 0 && S_ISCHR(status.st_mode);
}

}  // namespace console
