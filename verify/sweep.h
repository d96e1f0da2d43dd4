// Runs a check over a range of cases on every thread asked for, shows a
// progress line on a terminal, and keeps the count and the first mismatches.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/host_extended.h"
#include "tests/support/reference.h"

namespace verify {

enum class Outcome : std::uint8_t { skipped, matched, mismatched };

struct Totals {
    std::uint64_t checked = 0;
    std::uint64_t mismatches = 0;
    std::vector<std::pair<std::uint64_t, std::string>> first;  // by case, lowest first
};

constexpr std::size_t mismatches_shown = 10;

// Shows the progress on standard error while `done` moves towards `total`, if
// standard error is a terminal; returns when `finished` is set.
void show_progress(const std::atomic<std::uint64_t>& done, std::uint64_t total,
                   const std::atomic<bool>& finished);

// `check(i, report)` for every i in [0, count): it says whether case i was
// checked and matched, and describes a mismatch in `report`. Cases go to the
// threads in chunks, so the totals do not depend on the number of threads.
template <typename Check>
Totals sweep(std::uint64_t count, unsigned threads, std::uint64_t chunk, const Check& check) {
    std::atomic<std::uint64_t> next{0};
    std::atomic<std::uint64_t> done{0};
    std::atomic<bool> finished{false};
    std::mutex lock;
    Totals totals;

    const auto work = [&] {
        host::use_extended_precision();
        std::string report;
        for (;;) {
            const std::uint64_t begin = next.fetch_add(chunk);
            if (begin >= count) break;
            const std::uint64_t end = std::min(count, begin + chunk);
            Totals mine;
            for (std::uint64_t i = begin; i < end; ++i) {
                report.clear();
                const Outcome outcome = check(i, report);
                if (outcome == Outcome::skipped) continue;
                ++mine.checked;
                if (outcome == Outcome::mismatched) {
                    ++mine.mismatches;
                    if (mine.first.size() < mismatches_shown) mine.first.emplace_back(i, report);
                }
            }
            done += end - begin;
            const std::lock_guard<std::mutex> guard(lock);
            totals.checked += mine.checked;
            totals.mismatches += mine.mismatches;
            for (auto& m : mine.first) totals.first.push_back(std::move(m));
            std::sort(totals.first.begin(), totals.first.end());
            if (totals.first.size() > mismatches_shown) totals.first.resize(mismatches_shown);
        }
    };

    std::vector<std::thread> workers;
    workers.reserve(threads);
    for (unsigned t = 0; t < threads; ++t) workers.emplace_back(work);
    std::thread progress(show_progress, std::cref(done), count, std::cref(finished));
    for (std::thread& worker : workers) worker.join();
    finished = true;
    progress.join();
    return totals;
}

}  // namespace verify
