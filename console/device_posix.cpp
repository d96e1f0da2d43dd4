// The standard handles of a POSIX process: descriptors 0, 1 and 2.
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "console/cp437.h"
#include "console/device.h"
#include "console/utf8.h"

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

// At most this many of the program's bytes a write to a terminal that holds
// characters encodes on the stack: as many as a flush of the stream hands over.
constexpr std::size_t encoded_chunk = most_written;
// At most this many bytes a read from such a terminal asks for.
constexpr std::size_t decoded_chunk = read_size;
// The longest character in UTF-8.
constexpr std::size_t longest = 4;

// A descriptor, through POSIX read and write. A terminal whose input flags
// say it holds UTF-8 is shown and read the characters of code page 437, as a
// Windows console is; every other file gets and gives the bytes as they are.
class DescriptorDevice final : public Device {
   public:
    explicit constexpr DescriptorDevice(int descriptor) : descriptor_(descriptor) {}

    long read(unsigned char* buffer, std::size_t size) override {
        ask();
        if (!characters_) return read_bytes(buffer, size);
        return read_characters(buffer, size);
    }

    long write(const unsigned char* buffer, std::size_t size) override {
        ask();
        if (!characters_)
            return transfer(descriptor_, POLLOUT, [&] { return ::write(descriptor_, buffer, size); });
        return write_characters(buffer, size);
    }

    bool is_character_device() {
        ask();
        return character_device_;
    }

    void drop_rest_of_typed_line();

   private:
    // What the handle is, asked once: a handle stays what it is.
    void ask();
    long read_bytes(unsigned char* buffer, std::size_t size);
    long read_characters(unsigned char* buffer, std::size_t size);
    long write_characters(const unsigned char* buffer, std::size_t size) const;
    bool is_line_end(unsigned char byte) const {
        return byte == '\n' || (byte != _POSIX_VDISABLE && (byte == line_ends_[0] || byte == line_ends_[1]));
    }
    // A canonical read that filled all `size` bytes asked without a line end
    // has left the rest of its line in the terminal.
    bool leaves_line_unfinished(const unsigned char* bytes, std::size_t count, std::size_t size) const {
        return canonical_ && count == size && !is_line_end(bytes[count - 1]);
    }

    int descriptor_;
    bool asked_ = false;
    bool character_device_ = false;
    bool characters_ = false;          // a terminal that holds UTF-8
    bool canonical_ = false;           // a terminal that reads a line at a time
    bool may_read_nothing_ = false;    // a terminal whose read may bring nothing before the end
    unsigned char line_ends_[2] = {};  // a canonical terminal's own line ends beside LF
    // The last read filled the size asked without a line end: the rest of
    // its line is still in the terminal.
    bool line_unfinished_ = false;
    // The last read of a canonical terminal ended where its line did: a
    // character begun there has nothing more to come.
    bool line_ended_ = false;
    // The bytes of a character a read brought only in part (or that did not
    // fit the last read), and an end the terminal gave while some were held.
    unsigned char held_[longest] = {};
    std::size_t held_count_ = 0;
    bool end_held_ = false;
};

void DescriptorDevice::ask() {
    if (asked_) return;
    asked_ = true;
    const int saved = errno;
    struct stat status {};
    character_device_ = fstat(descriptor_, &status) == 0 && S_ISCHR(status.st_mode);
    // Only a character device can be a terminal: a file or a pipe is not asked.
    termios mode{};
    if (character_device_ && tcgetattr(descriptor_, &mode) == 0) {
#ifdef IUTF8
        characters_ = (mode.c_iflag & IUTF8) != 0;
#endif
        canonical_ = (mode.c_lflag & ICANON) != 0;
        may_read_nothing_ = !canonical_ && mode.c_cc[VMIN] == 0;
        line_ends_[0] = mode.c_cc[VEOL];
#ifdef VEOL2
        line_ends_[1] = mode.c_cc[VEOL2];
#endif
    }
    errno = saved;
}

long DescriptorDevice::read_bytes(unsigned char* buffer, std::size_t size) {
    for (;;) {
        const long count = transfer(descriptor_, POLLIN, [&] { return ::read(descriptor_, buffer, size); });
        if (count > 0) {
            line_unfinished_ = leaves_line_unfinished(buffer, static_cast<std::size_t>(count), size);
            return count;
        }
        if (count < 0 || !may_read_nothing_) return count;
        // Such a terminal gives 0 when nothing is typed yet: that is the end
        // only once it has hung up.
        pollfd watched{descriptor_, POLLIN, 0};
        while (poll(&watched, 1, -1) < 0)
            if (errno != EINTR) return 0;
        if ((watched.revents & POLLIN) == 0 || (watched.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0)
            return 0;
    }
}

long DescriptorDevice::read_characters(unsigned char* buffer, std::size_t size) {
    if (size == 0) return 0;
    if (end_held_) {
        end_held_ = false;
        return 0;
    }
    unsigned char raw[longest + decoded_chunk];
    std::size_t length = held_count_;
    std::memcpy(raw, held_, length);
    for (;;) {
        std::size_t taken = 0;
        std::size_t made = 0;
        while (taken < length && made < size) {
            const utf8::Decoded next = utf8::decode(raw + taken, length - taken);
            if (next.length == 0) break;
            buffer[made++] = next.byte;
            taken += next.length;
        }
        // What is left (the start of a character, or what did not fit)
        // waits for the next read.
        held_count_ = length - taken;
        std::memcpy(held_, raw + taken, held_count_);
        if (held_count_ > 0 && made < size && line_ended_) {
            held_count_ = 0;
            buffer[made++] = cp437::question_mark;
        }
        if (made > 0) return static_cast<long>(made);
        // Nothing but the start of a character so far (held at the front of
        // raw still): read on.
        const std::size_t wanted = std::min(size > length ? size - length : 1, decoded_chunk);
        const long count = read_bytes(raw + length, wanted);
        if (count < 0) return count;
        if (count == 0) {
            if (length == 0) return 0;
            // The input ended within a character: that is one "?", and the
            // end comes with the next read.
            held_count_ = 0;
            end_held_ = true;
            buffer[0] = cp437::question_mark;
            return 1;
        }
        // A canonical read that came back short, or with a line end, ended
        // at the end of its line (or at Ctrl-D).
        line_ended_ = canonical_ && (static_cast<std::size_t>(count) < wanted ||
                                     is_line_end(raw[length + static_cast<std::size_t>(count) - 1]));
        length += static_cast<std::size_t>(count);
    }
}

long DescriptorDevice::write_characters(const unsigned char* buffer, std::size_t size) const {
    unsigned char encoded[3 * encoded_chunk];
    const std::size_t offered = std::min(size, encoded_chunk);
    std::size_t length = 0;
    for (std::size_t i = 0; i < offered; ++i) length += utf8::encode(buffer[i], encoded + length);
    std::size_t sent = 0;
    while (sent < length) {
        const long count = transfer(descriptor_, POLLOUT,
                                    [&] { return ::write(descriptor_, encoded + sent, length - sent); });
        if (count <= 0) {
            // The caller's bytes whose characters went whole, if any.
            std::size_t whole = 0;
            for (std::size_t went = utf8::encoded_length(buffer[0]); went <= sent;
                 went += utf8::encoded_length(buffer[whole]))
                ++whole;
            return whole > 0 ? static_cast<long>(whole) : count;
        }
        sent += static_cast<std::size_t>(count);
    }
    return static_cast<long>(offered);
}

void DescriptorDevice::drop_rest_of_typed_line() {
    // Only a canonical terminal holds a typed line, and it holds all of it
    // once a read has brought a part: what is there is taken without waiting.
    while (line_unfinished_) {
        line_unfinished_ = false;
        pollfd watched{descriptor_, POLLIN, 0};
        if (poll(&watched, 1, 0) != 1 || (watched.revents & POLLIN) == 0) return;
        unsigned char rest[decoded_chunk];
        ssize_t count = 0;
        while ((count = ::read(descriptor_, rest, sizeof rest)) < 0 && errno == EINTR) {
        }
        if (count <= 0) return;
        line_unfinished_ = leaves_line_unfinished(rest, static_cast<std::size_t>(count), sizeof rest);
    }
}

// Made by the compiler, not at run time: nothing guards their making, and
// they are there before anything else in the program runs.
constinit DescriptorDevice devices[] = {DescriptorDevice{0}, DescriptorDevice{1}, DescriptorDevice{2}};

}  // namespace

Device& standard_device(int number) { return devices[number]; }

bool is_character_device(int number) { return devices[number].is_character_device(); }

void drop_rest_of_typed_line() { devices[0].drop_rest_of_typed_line(); }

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
