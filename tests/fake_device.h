// A scripted device: serves reads from a list of chunks and records every
// system call a stream makes, in order, in one shared log.
#pragma once

#include <algorithm>
#include <cstring>
#include <deque>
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
        std::memcpy(buffer, served.data(), served.size());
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
