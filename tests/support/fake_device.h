// A scripted device: serves reads from a list of chunks and records every
// system call a stream makes, in order, in one shared log.
#pragma once

#include <algorithm>
#include <deque>
#include <initializer_list>
#include <string>
#include <vector>

#include "console/device.h"

struct FakeDevice final : console::Device {
    struct Call {
        char kind;          // 'r' or 'w'
        std::size_t size;   // bytes asked for (read) or offered (write)
        std::string bytes;  // bytes moved
        friend bool operator==(const Call&, const Call&) = default;
    };

    // Each read serves the next chunk, cut to the size asked for. A scripted
    // result, when there is one, comes first: -errno is returned as it is, 0
    // lets the call go on as usual. Writes likewise.
    std::deque<std::string> chunks;
    std::deque<long> read_results;
    std::deque<long> write_results;
    std::size_t write_limit = static_cast<std::size_t>(-1);  // most bytes one write takes
    std::vector<Call>* log;

    explicit FakeDevice(std::vector<Call>& shared_log) : log(&shared_log) {}

    long read(unsigned char* buffer, std::size_t size) override {
        if (const long result = next_result(read_results); result != 0) {
            log->push_back({'r', size, ""});
            return result;
        }
        std::string served;
        if (!chunks.empty()) {
            served = chunks.front().substr(0, size);
            chunks.front().erase(0, served.size());
            if (chunks.front().empty()) chunks.pop_front();
        }
        std::copy(served.begin(), served.end(), buffer);
        log->push_back({'r', size, served});
        return static_cast<long>(served.size());
    }

    long write(const unsigned char* buffer, std::size_t size) override {
        if (const long result = next_result(write_results); result != 0) {
            log->push_back({'w', size, ""});
            return result;
        }
        const std::size_t taken = std::min(size, write_limit);
        log->push_back({'w', size, std::string(reinterpret_cast<const char*>(buffer), taken)});
        return static_cast<long>(taken);
    }

    // The next scripted result, or 0 when none is left.
    static long next_result(std::deque<long>& results) {
        if (results.empty()) return 0;
        const long result = results.front();
        results.pop_front();
        return result;
    }

    // All bytes written, joined.
    std::string written() const {
        std::string all;
        for (const Call& call : *log)
            if (call.kind == 'w') all += call.bytes;
        return all;
    }
};

// Places at which to cut a text into two reads, or to slip a byte into it:
// every place of a short text; in a long one, a few strides over it and the
// last 8 and first 8 places about the first two 512-byte boundaries, where a
// read of the stream ends and a scan's last word of it may begin.
inline std::vector<std::size_t> cut_places(std::size_t size) {
    std::vector<std::size_t> places;
    const std::size_t stride = size <= 80 ? 1 : size / 8;
    for (std::size_t at = 0; at <= size; at += stride) places.push_back(at);
    for (const std::size_t boundary : std::initializer_list<std::size_t>{512, 1024})
        for (std::size_t at = boundary - 8; at <= std::min(boundary + 7, size); ++at) places.push_back(at);
    places.push_back(size);
    return places;
}

// The ways a text may arrive in reads: whole, in two reads cut at `place`, and
// one byte a read (for short texts).
inline std::vector<std::deque<std::string>> arrivals(const std::string& text) {
    std::vector<std::deque<std::string>> ways{{text}};
    for (const std::size_t place : cut_places(text.size()))
        ways.push_back({text.substr(0, place), text.substr(place)});
    if (text.size() <= 600) {
        std::deque<std::string> bytes;
        for (const char c : text) bytes.emplace_back(1, c);
        ways.push_back(bytes);
    }
    // An empty chunk would read as the end of the input.
    for (auto& way : ways) std::erase_if(way, [](const std::string& chunk) { return chunk.empty(); });
    return ways;
}
