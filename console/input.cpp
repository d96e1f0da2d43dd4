#include "console/input.h"

#include <cerrno>

namespace console {

namespace {

constexpr unsigned char carriage_return = 13;
constexpr unsigned char end_of_text = 26;

bool is_white_space(int c) { return c == ' ' || (c >= 9 && c <= 13); }

}  // namespace

bool InStream::begin_number() {
    if (tie_ != nullptr) tie_->flush();
    for (;;) {
        const int c = peek();
        if (c == end_of_input) {
            failed_ = true;
            return false;
        }
        if (!is_white_space(c)) return true;
        advance();
    }
}

int InStream::peek() {
    if (next_ == held_ && !refill()) {
        at_end_ = true;
        return end_of_input;
    }
    return buffer_[next_];
}

void InStream::advance() {
    if (next_ != held_) ++next_;
}

bool InStream::refill() {
    next_ = held_ = 0;
    while (!ended_ && held_ == 0) {
        const long count = device_->read(buffer_, buffer_size);
        if (count == -EINTR) continue;
        if (count <= 0) {
            // End of file and a failed read alike: nothing more will come.
            ended_ = true;
            break;
        }
        // Text mode, in place: CR bytes vanish, byte 26 ends the input for good.
        for (long i = 0; i < count; ++i) {
            const unsigned char c = buffer_[i];
            if (c == end_of_text) {
                ended_ = true;
                break;
            }
            if (c != carriage_return) buffer_[held_++] = c;
        }
    }
    return held_ != 0;
}

}  // namespace console
