#include "console/input.h"

#include <cstring>

#include "console/scan.h"

namespace console {

bool InStream::begin_number() {
    if (tie_ != nullptr) tie_->flush();
    for (;;) {
        // A CR is white space too, so the skip may run over the held bytes as
        // they came, CR bytes and all; byte 26 is not, so the skip stops at it.
        next_ += scan::white_space_run(buffer_ + next_, read_end_ - next_);
        if (next_ != read_end_) {
            apply_text_mode();
            if (next_ != read_end_) {
                in_number_ = true;
                return true;
            }
        }
        if (!refill()) {
            reach(End::marked);
            failed_ = true;
            return false;
        }
    }
}

int InStream::peek_slow() {
    for (;;) {
        if (next_ != read_end_) {
            apply_text_mode();
            if (next_ != read_end_) return buffer_[next_];
        }
        if (!refill_or_meet_end()) return end_of_input;
    }
}

bool InStream::refill_or_meet_end() {
    if (refill()) return true;
    reach(in_number_ ? End::met : End::marked);
    return false;
}

void InStream::advance_slow() {
    // The held bytes are not settled yet, or none are held.
    if (next_ == read_end_) return;
    apply_text_mode();
    if (next_ != read_end_) ++next_;
}

void InStream::apply_text_mode() {
    // Most reads hold neither byte: one pass, eight bytes a step, settles them.
    if (scan::run_without(buffer_ + next_, read_end_ - next_, end_of_text, carriage_return) ==
        read_end_ - next_) {
        text_end_ = read_end_;
        return;
    }
    // Byte 26 ends the input for good: nothing from it on is ever seen.
    if (const void* end = std::memchr(buffer_ + next_, end_of_text, read_end_ - next_); end != nullptr) {
        read_end_ = static_cast<std::size_t>(static_cast<const unsigned char*>(end) - buffer_);
        reach(End::ended);
    }
    // CR bytes vanish: the rest of the buffer closes up over them, in one pass.
    if (const void* found = std::memchr(buffer_ + next_, carriage_return, read_end_ - next_);
        found != nullptr) {
        std::size_t kept = static_cast<std::size_t>(static_cast<const unsigned char*>(found) - buffer_);
        for (std::size_t i = kept + 1; i < read_end_; ++i)
            if (buffer_[i] != carriage_return) buffer_[kept++] = buffer_[i];
        read_end_ = kept;
    }
    text_end_ = read_end_;
}

bool InStream::refill() {
    next_ = text_end_ = read_end_ = 0;
    if (end_ != End::open) return false;
    const long count = device_->read(buffer_, buffer_size);
    if (count <= 0) {
        // End of file and a failed read alike: nothing more will come.
        reach(End::ended);
        return false;
    }
    read_end_ = static_cast<std::size_t>(count);
    return true;
}

}  // namespace console
