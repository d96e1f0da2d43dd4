// A plain unsigned big integer for the reference model and the verification:
// exact quotients where the reading's scaling is exact, and exact decimal texts
// of binary fractions.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace reference {

class BigNat {
   public:
    BigNat() = default;
    explicit BigNat(std::uint64_t value);

    bool is_zero() const { return limbs_.empty(); }
    // Bits up to and including the highest one set; 0 for zero.
    std::int64_t bit_length() const;

    BigNat& multiply_small(std::uint32_t factor);
    BigNat& add_small(std::uint32_t term);
    BigNat& shift_left(std::int64_t bits);
    BigNat& multiply(const BigNat& other);
    BigNat& add(const BigNat& other);
    // *this -= other, for *this >= other.
    BigNat& subtract(const BigNat& other);

    // -1, 0 or 1 as *this is below, equal to or above `other` times 2^shift (shift >= 0).
    int compare_shifted(const BigNat& other, std::int64_t shift) const;
    friend int compare(const BigNat& a, const BigNat& b) { return a.compare_shifted(b, 0); }

    std::string decimal() const;

   private:
    void trim();
    std::vector<std::uint32_t> limbs_;  // least significant first, no zero on top
};

}  // namespace reference
