#include "console/input.h"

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
            if (next_ != held_) {
                in_number_ = true;
                return true;
            }
        }
        if (!refill()) {
            end_met_ = at_end_ = true;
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
            end_met_ = true;
            if (!in_number_) at_end_ = true;
            return end_of_input;
        }
    }
}

void InStream::advance_slow() {
    // The held bytes are not settled yet, or none are held.
    if (next_ == held_) return;
    settle();
    if (next_ != held_) ++next_;
}

void InStream::settle() {
    // Byte 26 ends the input for good: nothing from it on is ever seen.
    if (const void* end = std::memchr(buffer_ + next_, end_of_text, held_ - next_); end != nullptr) {
        held_ = static_cast<std::size_t>(static_cast<const unsigned char*>(end) - buffer_);
        ended_ = true;
    }
    // CR bytes vanish: the rest of the buffer closes up over them, in one pass.
    if (const void* found = std::memchr(buffer_ + next_, carriage_return, held_ - next_); found != nullptr) {
        std::size_t kept = static_cast<std::size_t>(static_cast<const unsigned char*>(found) - buffer_);
        for (std::size_t i = kept + 1; i < held_; ++i)
            if (buffer_[i] != carriage_return) buffer_[kept++] = buffer_[i];
        held_ = kept;
    }
    clean_ = held_;
}

bool InStream::refill() {
    next_ = clean_ = held_ = 0;
    if (ended_) return false;
    const long count = device_->read(buffer_, buffer_size);
    if (count <= 0) {
        // End of file and a failed read alike: nothing more will come.
        ended_ = true;
        return false;
    }
    held_ = static_cast<std::size_t>(count);
    return true;
}

}  // namespace console
