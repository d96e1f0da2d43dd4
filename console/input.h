// The input console stream in text mode: CR bytes dropped, byte 26 ends the
// input for good, at most 512 bytes taken from the system at a time.
//
// The end of the input, and the mark that says a read met it (at_end()):
// - Outside a number, a peek(), held() or take_run() that meets the end marks
//   the stream.
// - A number runs from begin_number() to end_number() or set_failed(), and
//   inside it meeting the end marks nothing by itself: a number that ends at
//   the end of the input is complete, and end_number() leaves the stream as
//   it found it. A read that yields no number calls set_failed(), which marks
//   the stream at its end as well when the input ended where the read stopped.
// - begin_number() itself, when the input ends in the white space, leaves the
//   stream failed and at its end.
// Both number readers follow this; neither marks the stream and takes it back.
#pragma once

#include <algorithm>
#include <cstddef>
#include <span>

#include "console/device.h"
#include "console/output.h"

namespace console {

class InStream {
   public:
    static constexpr std::size_t buffer_size = read_size;
    static constexpr int end_of_input = -1;

    // Everything pending on `tie` is written out before each number is read.
    InStream(Device& device, OutStream* tie) : device_(&device), tie_(tie) {}
    InStream(const InStream&) = delete;
    InStream& operator=(const InStream&) = delete;
    ~InStream() = default;

    // Starts a number: writes out the tied stream, then skips white space
    // (9 to 13 and 32). False when the input ends first; the stream is then
    // failed and at its end, and no number is begun.
    bool begin_number();
    // Ends a number that was read: the mark stays as it was.
    void end_number() { in_number_ = false; }

    // The next byte (0 to 255) without taking it, or end_of_input.
    int peek() { return next_ < text_end_ ? buffer_[next_] : peek_slow(); }
    // Takes the byte that peek() shows.
    void advance() {
        if (next_ < text_end_) {
            ++next_;
        } else {
            advance_slow();
        }
    }

    // The bytes that peek() would show one after another, as far as they are
    // held already: never a CR, empty only at the end of the input (which it
    // then meets, as peek() would). Taking some of them is advance(count).
    std::span<const unsigned char> held() {
        if (next_ >= text_end_ && peek_slow() == end_of_input) return {};
        return {buffer_ + next_, text_end_ - next_};
    }
    // Takes the first `count` bytes of held(); count is at most its size.
    void advance(std::size_t count) { next_ += count; }

    // Takes a run of bytes across reads, for as long as `scan` takes them:
    // scan(bytes, size) is shown the held bytes as the system brought them and
    // returns how many of the first it takes; when it takes them all, it is
    // shown the next bytes. It must take neither a CR nor a byte 26: text mode
    // is applied only where a scan stops at one, and the scan goes on over
    // what it leaves, so each byte of a run is looked at once. The run meets
    // the end of the input as held() would.
    template <typename Scan>
    void take_run(Scan scan) {
        for (;;) {
            if (next_ == read_end_ && !refill_or_meet_end()) return;
            const std::size_t size = read_end_ - next_;
            const std::size_t taken = scan(buffer_ + next_, size);
            next_ += taken;
            if (taken != size) {
                if (!is_text_mode_byte(buffer_[next_])) return;
                apply_text_mode();
            }
        }
    }

    // Marks the stream failed, and at its end too if the end has been met;
    // it ends the number being read, if any.
    void set_failed() {
        failed_ = true;
        if (end_ == End::met) end_ = End::marked;
        in_number_ = false;
    }
    bool failed() const { return failed_; }
    // The mark of the end of the input, by the rule above.
    bool at_end() const { return end_ == End::marked; }

   private:
    static constexpr unsigned char carriage_return = 13;
    static constexpr unsigned char end_of_text = 26;

    static bool is_text_mode_byte(unsigned char c) { return c == carriage_return || c == end_of_text; }

    // How far the end of the input has come; each state holds those before it.
    enum class End : unsigned char {
        open,    // more bytes may come from the system
        ended,   // no more will come: the system said so, or a byte 26 came
        met,     // a reader has met the end, which is final
        marked,  // and the stream is marked at its end (at_end())
    };
    void reach(End state) { end_ = std::max(end_, state); }

    int peek_slow();
    void advance_slow();
    // A read once every held byte is taken: false, the end met, when none comes.
    bool refill_or_meet_end();
    // Text mode over the bytes the last read brought: cuts them at byte 26
    // and drops their CR bytes, so that text_end_ reaches read_end_.
    void apply_text_mode();
    bool refill();

    Device* device_;
    OutStream* tie_;
    End end_ = End::open;
    bool in_number_ = false;  // between begin_number() and the number's end
    bool failed_ = false;
    // buffer_[next_, read_end_) is what the last read brought and is not taken yet.
    // Byte 26 and CR bytes are dealt with once a read, when a reader gets past
    // white space or a run, or looks at a byte: buffer_[next_, text_end_) holds
    // neither, and text_end_ is 0 until then, read_end_ after.
    std::size_t next_ = 0;
    std::size_t text_end_ = 0;
    std::size_t read_end_ = 0;
    unsigned char buffer_[buffer_size] = {};
};

}  // namespace console
