/*
 * Does exact unsigned arithmetic on 32-bit limbs held least significant first; the arithmetic
 * methods change the object in place and return it for chaining. Zero is the empty vector and the
 * top limb is never zero between calls, which bit_length, compare_shifted and decimal rely on.
 * Carries move upward through 64-bit intermediates, and a carry left at the top becomes a new
 * limb.
 */
#include "tests/support/big_nat.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace reference {

BigNat::BigNat(std::uint64_t value) {
    while (value != 0) {
        limbs_.push_back(static_cast<std::uint32_t>(value));
        value >>= 32;
    }
}

void BigNat::trim() {
    while (!limbs_.empty() && limbs_.back() == 0) limbs_.pop_back();
}

std::int64_t BigNat::bit_length() const {
    if (limbs_.empty()) return 0;
    // The limbs below the top count in full: 2^32 is held as {0, 1}, giving 32 + 1 = 33.
    return (32 * static_cast<std::int64_t>(limbs_.size() - 1)) + std::bit_width(limbs_.back());
}

BigNat& BigNat::multiply_small(std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (std::uint32_t& limb : limbs_) {
        const std::uint64_t product = (std::uint64_t{limb} * factor) + carry;
        limb = static_cast<std::uint32_t>(product);
        carry = product >> 32;
    }
    if (carry != 0) limbs_.push_back(static_cast<std::uint32_t>(carry));
    // A factor of 0 leaves only zero limbs, which must go for the value to count as zero.
    trim();
    return *this;
}

BigNat& BigNat::add_small(std::uint32_t term) {
    std::uint64_t carry = term;
    for (std::size_t i = 0; carry != 0; ++i) {
        // The new limb receives a nonzero carry at once, so no trim is needed.
        if (i == limbs_.size()) limbs_.push_back(0);
        const std::uint64_t sum = std::uint64_t{limbs_[i]} + carry;
        limbs_[i] = static_cast<std::uint32_t>(sum);
        carry = sum >> 32;
    }
    return *this;
}

BigNat& BigNat::shift_left(std::int64_t bits) {
    // Zero must stay empty: inserting whole limbs below would give it zero limbs.
    if (limbs_.empty() || bits == 0) return *this;
    const auto whole = static_cast<std::size_t>(bits / 32);
    const auto part = static_cast<unsigned>(bits % 32);
    // With part 0 the shift by 32 - part would be undefined for a 32-bit limb. A shift by 35 has
    // whole 1 and part 3.
    if (part != 0) {
        std::uint32_t carry = 0;
        for (std::uint32_t& limb : limbs_) {
            const std::uint32_t top = limb >> (32 - part);
            limb = (limb << part) | carry;
            carry = top;
        }
        if (carry != 0) limbs_.push_back(carry);
    }
    limbs_.insert(limbs_.begin(), whole, 0);
    return *this;
}

BigNat& BigNat::multiply(const BigNat& other) {
    std::vector<std::uint32_t> product(limbs_.size() + other.limbs_.size(), 0);
    for (std::size_t i = 0; i < limbs_.size(); ++i) {
        std::uint64_t carry = 0;
        for (std::size_t j = 0; j < other.limbs_.size(); ++j) {
            // Cannot overflow: (2^32 - 1)^2 plus twice 2^32 - 1 is exactly 2^64 - 1.
            const std::uint64_t t = (std::uint64_t{limbs_[i]} * other.limbs_[j]) + product[i + j] + carry;
            product[i + j] = static_cast<std::uint32_t>(t);
            carry = t >> 32;
        }
        // No earlier row has reached this limb, so the carry is stored, not added.
        product[i + other.limbs_.size()] = static_cast<std::uint32_t>(carry);
    }
    limbs_ = std::move(product);
    trim();
    return *this;
}

BigNat& BigNat::add(const BigNat& other) {
    if (limbs_.size() < other.limbs_.size()) limbs_.resize(other.limbs_.size(), 0);
    std::uint64_t carry = 0;
    for (std::size_t i = 0; i < limbs_.size(); ++i) {
        const std::uint64_t sum =
            std::uint64_t{limbs_[i]} + (i < other.limbs_.size() ? other.limbs_[i] : 0) + carry;
        limbs_[i] = static_cast<std::uint32_t>(sum);
        carry = sum >> 32;
    }
    if (carry != 0) limbs_.push_back(static_cast<std::uint32_t>(carry));
    return *this;
}

BigNat& BigNat::subtract(const BigNat& other) {
    std::int64_t borrow = 0;
    for (std::size_t i = 0; i < limbs_.size(); ++i) {
        const std::int64_t d =
            std::int64_t{limbs_[i]} - borrow - (i < other.limbs_.size() ? other.limbs_[i] : 0);
        borrow = d < 0 ? 1 : 0;
        // A negative d gains 2^32 and borrows from the next limb: 0 - 1 gives 0xFFFFFFFF, borrow
        // 1.
        limbs_[i] = static_cast<std::uint32_t>(d + (borrow << 32));
    }
    // Equal high limbs cancel to zero.
    trim();
    return *this;
}

int BigNat::compare_shifted(const BigNat& other, std::int64_t shift) const {
    BigNat shifted = other;
    shifted.shift_left(shift);
    // More limbs means a larger value only because neither top limb is zero.
    if (limbs_.size() != shifted.limbs_.size()) return limbs_.size() < shifted.limbs_.size() ? -1 : 1;
    for (std::size_t i = limbs_.size(); i-- > 0;)
        if (limbs_[i] != shifted.limbs_[i]) return limbs_[i] < shifted.limbs_[i] ? -1 : 1;
    return 0;
}

std::string BigNat::decimal() const {
    if (limbs_.empty()) return "0";
    std::vector<std::uint32_t> rest = limbs_;
    std::string text;
    while (!rest.empty()) {
        std::uint64_t remainder = 0;
        for (std::size_t i = rest.size(); i-- > 0;) {
            const std::uint64_t current = (remainder << 32) | rest[i];
            // The remainder is below 10^9, so the quotient fits in 32 bits.
            rest[i] = static_cast<std::uint32_t>(current / 1000000000);
            remainder = current % 1000000000;
        }
        while (!rest.empty() && rest.back() == 0) rest.pop_back();
        // Each chunk gives nine digits, lowest first, zeros included, since inner zeros count.
        // 2^32 gives 294967296, then 4 padded to nine; the padding is stripped before the
        // reversal.
        for (int i = 0; i < 9; ++i) {
            text += static_cast<char>('0' + (remainder % 10));
            remainder /= 10;
        }
    }
    while (text.size() > 1 && text.back() == '0') text.pop_back();
    std::reverse(text.begin(), text.end());
    return text;
}

}  // namespace reference
