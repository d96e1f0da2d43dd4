#include "console/input.h"

#include <cerrno>
#include <cstring>

#include "console/scan.h"

namespace console {

namespace {

constexpr unsigned char carriage_return = 13;
constexpr unsigned char end_of_text = 26;

}  // namespace

bool InStream::begin_number() {
    if (tie_ != nullptr) tie_->flush();
    for (;;) {
        // A CR is white space too, so the skip may run over the held bytes as
        // they came, CR bytes and all; byte 26 is not, so the skip stops at it.
        next_ += scan::white_space_run(buffer_ + next_, held_ - next_);
        if (next_ != held_) {
            settle();
            if (next_ != held_) return true;
        }
        if (!refill()) {
            at_end_ = true;
            failed_ = true;
            return false;
        }
    }
}

int InStream::peek_slow() {
    for (;;) {
        if (next_ != held_) {
            settle();
            if (next_ != held_) return buffer_[next_];
        }
        if (!refill()) {
            at_end_ = true;
            return end_of_input;
        }
    }
}

void InStream::advance_slow() {
    // A CR stands at next_, or nothing is held.
    if (next_ == held_) return;
    settle();
    if (next_ != held_) ++next_;
}

void InStream::settle() {
    // Byte 26 ends the input for good: nothing from it on is ever seen.
    if (!cut_) {
        if (const void* end = std::memchr(buffer_ + next_, end_of_text, held_ - next_); end != nullptr) {
            held_ = static_cast<std::size_t>(static_cast<const unsigned char*>(end) - buffer_);
            ended_ = true;
        }
        cut_ = true;
    }
    while (next_ != held_ && buffer_[next_] == carriage_return) ++next_;
    const void* found = std::memchr(buffer_ + next_, carriage_return, held_ - next_);
    clean_ = found == nullptr ? held_
                              : static_cast<std::size_t>(static_cast<const unsigned char*>(found) - buffer_);
}

bool InStream::refill() {
    next_ = clean_ = held_ = 0;
    cut_ = false;
    while (!ended_ && held_ == 0) {
        const long count = device_->read(buffer_, buffer_size);
        if (count == -EINTR) continue;
        if (count <= 0) {
            // End of file and a failed read alike: nothing more will come.
            ended_ = true;
            break;
        }
        held_ = static_cast<std::size_t>(count);
    }
    return held_ != 0;
}

}  // namespace console
