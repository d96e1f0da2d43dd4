// The generator of verify's texts: a function of the seed and the case's index
// alone, so that the same seed gives the same texts whatever the number of
// threads.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace verify {

class Random {
   public:
    Random(std::uint64_t seed, std::uint64_t index) : state_(mix(mix(seed) ^ index)) {}

    std::uint64_t next() {
        state_ += 0x9E3779B97F4A7C15;
        return mix(state_);
    }
    // 0 to n - 1.
    std::uint64_t below(std::uint64_t n) { return next() % n; }
    int between(int low, int high) {
        return low + static_cast<int>(below(static_cast<std::uint64_t>(high - low) + 1));
    }
    // True one time in n.
    bool one_in(std::uint64_t n) { return below(n) == 0; }
    template <typename T, std::size_t N>
    const T& pick(const std::array<T, N>& items) {
        return items[below(N)];
    }

   private:
    static std::uint64_t mix(std::uint64_t z) {
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EB;
        return z ^ (z >> 31);
    }
    std::uint64_t state_;
};

}  // namespace verify
