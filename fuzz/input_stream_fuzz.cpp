// The input stream against a plain model of text mode: the system's reads come
// in scripted sizes (failed reads among them), CR and byte 26 may
// stand anywhere, and peeks, advances and number starts are interleaved at
// random, and so are looks at the held bytes, takes of several at once and
// runs of digits scanned over the bytes as they came.
// What the stream yields must be what the model makes of the bytes read so
// far: CR dropped, nothing from the first 26 on. The stream reads only
// when it holds nothing more, at most 512 bytes at a time, never after the end
// of the input, and writes out its tied stream before it reads for a number.
// Numbers end, complete or failed, at random too: the end-of-input mark must
// follow the stream's rule for them.
#include <fuzzer/FuzzedDataProvider.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>

#include "console/device.h"
#include "console/input.h"
#include "console/output.h"
#include "fuzz/check.h"

namespace {

using fuzz::check;

bool is_white_space(int c) { return c == ' ' || (c >= 9 && c <= 13); }

// What the consumer has seen; the script checks each read against it.
struct Model {
    std::string text;    // the bytes read so far as text mode shows them
    bool ended = false;  // a read gave end of file or failed, or a 26 came
    std::size_t taken = 0;
    bool failed = false;
    bool at_end = false;
    bool end_met = false;    // a look has met the end
    bool in_number = false;  // between a number's start and its end
    bool in_advance = false;
    bool in_begin = false;
    bool tie_pending = false;
};

class ScriptedSystem final : public console::Device {
   public:
    ScriptedSystem(FuzzedDataProvider& script, Model& model) : script_(&script), model_(&model) {}

    long read(unsigned char* buffer, std::size_t size) override {
        Model& m = *model_;
        check(!m.ended, "a read after the end", m.text);
        check(!m.in_advance, "a read while taking a byte", m.text, m.taken);
        // Nor while bytes are still held; a number start may have skipped white space.
        for (std::size_t i = m.taken; i < m.text.size(); ++i) {
            check(m.in_begin && is_white_space(static_cast<unsigned char>(m.text[i])),
                  "a read while bytes are held", m.text, m.taken, i);
        }
        check(!m.tie_pending, "a read before the tied stream was written out", m.text);
        check(size >= 1 && size <= console::InStream::buffer_size, "the size of a read", size);
        std::memset(buffer, 0xA5, size);  // the whole buffer must be there

        if (pending_.empty()) {
            if (script_->remaining_bytes() == 0) return finish(0);
            const auto kind = script_->ConsumeIntegral<std::uint8_t>();
            if (kind >= 254) return finish(-EIO);
            pending_ = script_->ConsumeBytesAsString((kind * 3U) + 1U);
            if (pending_.empty()) return finish(0);
        }
        const std::size_t count = pending_.size() < size ? pending_.size() : size;
        std::memcpy(buffer, pending_.data(), count);
        for (std::size_t i = 0; i < count && !m.ended; ++i) {
            const char c = pending_[i];
            if (c == 26) m.ended = true;
            if (c != 13 && c != 26) m.text += c;
        }
        pending_.erase(0, count);
        return static_cast<long>(count);
    }
    long write(const unsigned char* /*bytes*/, std::size_t size) override { return static_cast<long>(size); }

   private:
    long finish(long result) {
        model_->ended = true;
        return result;
    }

    FuzzedDataProvider* script_;
    Model* model_;
    std::string pending_;  // what is left of the chunk being served
};

// Counts what reaches the system from the tied stream.
class TieSystem final : public console::Device {
   public:
    explicit TieSystem(Model& model) : model_(&model) {}
    long read(unsigned char* /*buffer*/, std::size_t /*size*/) override { return 0; }
    long write(const unsigned char* /*bytes*/, std::size_t size) override {
        model_->tie_pending = false;
        return static_cast<long>(size);
    }

   private:
    Model* model_;
};

// One peek, checked against the model.
int checked_peek(console::InStream& in, Model& m) {
    const int c = in.peek();
    if (m.taken < m.text.size()) {
        check(c == static_cast<unsigned char>(m.text[m.taken]), "a peek", m.text, m.taken, c);
    } else {
        check(c == console::InStream::end_of_input && m.ended, "a peek past what was read", m.text, c,
              m.ended);
        // Inside a number, meeting the end marks nothing by itself.
        m.end_met = true;
        if (!m.in_number) m.at_end = true;
    }
    return c;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider script(data, size);
    Model m;
    ScriptedSystem system(script, m);
    TieSystem tie_system(m);
    console::OutStream tie(tie_system, false);
    console::InStream in(system, &tie);

    // Actions come from the back of the script while it lasts, then the rest
    // of the input is taken byte by byte, and the end must stay the end.
    for (int after_end = 0; after_end < 3;) {
        const unsigned action = script.remaining_bytes() > 0 ? script.ConsumeIntegral<std::uint8_t>() % 8 : 1;
        if (action == 0) {
            checked_peek(in, m);
        } else if (action == 1) {
            if (checked_peek(in, m) == console::InStream::end_of_input) {
                ++after_end;
            } else {
                m.in_advance = true;
                in.advance();
                m.in_advance = false;
                ++m.taken;
            }
        } else if (action == 2) {
            tie.put('?');
            m.tie_pending = true;
            m.in_begin = true;
            const bool number = in.begin_number();
            m.in_begin = false;
            check(!m.tie_pending, "a number start left the tied stream held", m.text);
            while (m.taken < m.text.size() && is_white_space(static_cast<unsigned char>(m.text[m.taken])))
                ++m.taken;
            if (m.taken < m.text.size()) {
                check(number, "a number start with bytes to come", m.text, m.taken);
                m.in_number = true;
            } else {
                check(!number && m.ended, "a number start at the end", m.text, number, m.ended);
                m.failed = true;
                m.end_met = m.at_end = true;
            }
        } else if (action == 4) {
            // What is held shows the coming bytes as peeks would, never a CR,
            // and nothing only at the end; some of it is taken at once.
            const std::span<const unsigned char> held = in.held();
            if (held.empty()) {
                check(m.taken == m.text.size() && m.ended, "nothing held before the end", m.text, m.taken,
                      m.ended);
                m.end_met = true;
                if (!m.in_number) m.at_end = true;
            } else {
                check(held.size() <= m.text.size() - m.taken, "more held than read", m.text, m.taken,
                      held.size());
                for (std::size_t i = 0; i < held.size(); ++i) {
                    check(held[i] == static_cast<unsigned char>(m.text[m.taken + i]), "a held byte", m.text,
                          m.taken, i, held[i]);
                }
                const std::size_t count = script.ConsumeIntegralInRange<std::size_t>(0, held.size());
                m.in_advance = true;
                in.advance(count);
                m.in_advance = false;
                m.taken += count;
            }
        } else if (action == 7) {
            // A run of digits, up to a limit, scanned over the bytes as the
            // system brought them: up to a CR or a 26 they are the coming
            // bytes, and the run goes on past a CR as text mode drops it.
            const auto limit = script.ConsumeIntegral<std::uint16_t>();
            std::size_t taken = 0;
            in.take_run([&](const unsigned char* bytes, std::size_t count) {
                check(count != 0, "an empty run of bytes shown", m.text, m.taken);
                std::size_t i = 0;
                for (; i < count && bytes[i] != 13 && bytes[i] != 26; ++i) {
                    check(m.taken + i < m.text.size() &&
                              bytes[i] == static_cast<unsigned char>(m.text[m.taken + i]),
                          "a byte shown to a run", m.text, m.taken, i, bytes[i]);
                }
                std::size_t run = 0;
                while (run < i && taken + run < limit && bytes[run] >= '0' && bytes[run] <= '9') ++run;
                taken += run;
                m.taken += run;
                return run;
            });
            const std::size_t stop = m.taken;
            check(taken == limit || stop == m.text.size() || m.text[stop] < '0' || m.text[stop] > '9',
                  "a run that stopped short", m.text, stop, taken);
            // A run that took every byte there was has met the end.
            if (stop == m.text.size()) {
                check(m.ended, "a run that stopped before the end without a reason", m.text, stop);
                m.end_met = true;
                if (!m.in_number) m.at_end = true;
            }
        } else if (action == 5) {
            // A number ends complete: the mark stays as it was.
            in.end_number();
            m.in_number = false;
        } else if (action == 6) {
            // A read fails: at its end as well if the end has been met.
            in.set_failed();
            m.failed = true;
            if (m.end_met) m.at_end = true;
            m.in_number = false;
        } else {
            // Peeking again changes nothing.
            const int first = checked_peek(in, m);
            check(in.peek() == first, "a second peek", m.text, m.taken, first);
        }
        check(in.failed() == m.failed, "failed", m.text, m.taken, m.failed);
        check(in.at_end() == m.at_end, "at the end", m.text, m.taken, m.at_end);
    }
    return 0;
}
