/*
 * Redraws one status line in place from a counter that other threads advance, sharing only the two
 * atomics with them. The caller must set `finished` before joining, as nothing else ends the loop.
 */
#include "verify/sweep.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>

namespace verify {

namespace {

std::string clock_text(double seconds) {
    const long whole = std::lround(seconds);
    char text[32];
    // 3725 seconds gives 1:02:05; hours are not wrapped into days.
    std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", whole / 3600, whole / 60 % 60, whole % 60);
    return text;
}

}  // namespace

void show_progress(const std::atomic<std::uint64_t>& done, std::uint64_t total,
                   const std::atomic<bool>& finished) {
    const bool terminal = isatty(2) != 0;
    const auto start = std::chrono::steady_clock::now();
    while (!finished) {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        // The second look at `finished` skips a redraw when the work ended during the sleep.
        if (!terminal || finished) continue;
        // One copy keeps share, rate and time left consistent. It must not exceed `total`, or the
        // unsigned subtraction below wraps; `sweep` ensures this by clipping its last chunk.
        const std::uint64_t now_done = done;
        const double elapsed =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double fraction = total == 0 ? 1.0 : static_cast<double>(now_done) / static_cast<double>(total);
        const double rate = elapsed > 0 ? static_cast<double>(now_done) / elapsed : 0;
        constexpr int width = 30;
        // Rounds down: 0.99 fills 29 of 30 places.
        const int filled = static_cast<int>(fraction * width);
        std::string bar(static_cast<std::size_t>(filled), '#');
        bar.resize(width, '.');
        const std::string left =
            rate > 0 ? clock_text(static_cast<double>(total - now_done) / rate) + " left" : "";
        std::fprintf(stderr, "\r[%s] %5.1f%%  %8.3f M/s  %s ", bar.c_str(), 100 * fraction, rate / 1e6,
                     left.c_str());
        std::fflush(stderr);
    }
    // Overwrites the line with 70 spaces, then returns the cursor to its start.
    if (terminal) std::fprintf(stderr, "\r%70s\r", "");
}

}  // namespace verify
