#include "console/output.h"

#include <cstdint>
#include <cstring>

#include "console/device.h"

namespace console {

void OutStream::write(const char* text) {
    store(text, std::strlen(text));
    end_operation();
}

void OutStream::write(std::int16_t value) {
    char digits[8];
    char* first = digits + sizeof digits;
    // The magnitude in 32 bits, so that -32768 needs no special case.
    std::int32_t magnitude = value < 0 ? -std::int32_t{value} : value;
    do {
        *--first = static_cast<char>('0' + (magnitude % 10));
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0) *--first = '-';
    store(first, static_cast<std::size_t>(digits + sizeof digits - first));
    end_operation();
}

void OutStream::put(char c) {
    store(&c, 1);
    end_operation();
}

void OutStream::store(const char* bytes, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        if (failed_) return;
        if (held_ == buffer_size) flush();
        buffer_[held_++] = static_cast<unsigned char>(bytes[i]);
    }
}

void OutStream::end_operation() {
    if (unit_buffered_) flush();
}

void OutStream::flush() {
    // The buffer holds what the program wrote; the line end becomes CR LF on
    // its way to the system, so one flush is one system write.
    unsigned char text[most_written];
    std::size_t length = 0;
    for (std::size_t i = 0; i < held_; ++i) {
        if (buffer_[i] == '\n') text[length++] = '\r';
        text[length++] = buffer_[i];
    }
    held_ = 0;
    if (!failed_ && length != 0) send(text, length);
}

void OutStream::send(const unsigned char* bytes, std::size_t count) {
    while (count != 0) {
        const long written = device_->write(bytes, count);
        if (written <= 0) {
            failed_ = true;  // sticky: all later output is dropped without a word
            return;
        }
        bytes += written;
        count -= static_cast<std::size_t>(written);
    }
}

}  // namespace console
