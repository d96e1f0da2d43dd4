#include "verify/reading_cases.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "tests/support/big_nat.h"
#include "verify/random.h"

namespace verify {

namespace {

using reference::BigNat;

std::string digits(Random& random, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += static_cast<char>('0' + random.below(10));
    return text;
}

// Nonzero first digit, so that the length is the number of significant digits.
std::string significant_digits(Random& random, int count) {
    std::string text = digits(random, count);
    if (!text.empty() && text[0] == '0') text[0] = static_cast<char>('1' + random.below(9));
    return text;
}

std::string white_space(Random& random) {
    static constexpr std::array<char, 7> spaces = {' ', '\t', '\n', '\v', '\f', '\r', ' '};
    std::string text;
    for (int i = random.between(1, 4); i > 0; --i) text += random.pick(spaces);
    return text;
}

std::string sign(Random& random) {
    switch (random.below(4)) {
        case 0:
            return "-";
        case 1:
            return "+";
        default:
            return "";
    }
}

// Decimal exponents where the reading changes its ways: near 0, about the
// single range, at the double range's ends, at the typed exponent's cap and
// far beyond it.
std::int64_t interesting_exponent(Random& random) {
    static constexpr std::array<std::int64_t, 12> centres = {0,   38,    45,     306,     307,       308,
                                                             309, 49320, 493200, 4932000, 999999999, 40};
    const std::int64_t centre = random.pick(centres);
    const std::int64_t offset = centre >= 49320 ? random.between(-3, 3) : random.between(-2, 2);
    return centre + offset < 0 ? -(centre + offset) : centre + offset;
}

std::string exponent_part(Random& random, std::int64_t magnitude, bool minus) {
    static constexpr std::array<const char*, 2> letters = {"e", "E"};
    std::string text = random.pick(letters);
    if (minus)
        text += '-';
    else if (random.one_in(2))
        text += '+';
    if (random.one_in(8)) text += std::string(static_cast<std::size_t>(random.between(1, 30)), '0');
    if (random.one_in(40))
        text += significant_digits(random, random.between(10, 40));  // far beyond any cap
    else
        text += std::to_string(magnitude);
    return text;
}

// What follows the number: nothing, a line end, garbage, CR, byte 26.
std::string tail(Random& random) {
    static constexpr std::array<std::string_view, 24> tails = {
        "",
        "",
        "",
        "",
        "",
        "\n",
        "\n",
        "\r\n",
        "\r\n",
        " cm\n",
        "\x1a",
        "\x1a"
        "5",
        "\r5",
        "\r",
        ",5",
        ".5",
        "e",
        "e5",
        "E-",
        "x",
        "\xE0",
        std::string_view("\0", 1),
        "\t7",
        "\x1a\n",
    };
    std::string text(random.pick(tails));
    if (random.one_in(10)) {
        for (int i = random.between(1, 6); i > 0; --i) text += static_cast<char>(random.below(256));
    }
    return text;
}

// A number in free form: digit runs of 0 to 40, now and then hundreds.
std::string free_number(Random& random) {
    std::string text = sign(random);
    if (random.one_in(4)) text += std::string(static_cast<std::size_t>(random.between(1, 6)), '0');
    const auto run = [&random] {
        const int kind = static_cast<int>(random.below(10));
        if (kind < 2) return 0;
        if (kind < 8) return random.between(1, 25);
        if (kind < 9) return random.between(26, 40);
        return random.between(100, 700);
    };
    const int whole = run();
    text += significant_digits(random, whole);
    int fraction = 0;
    if (random.below(10) < 6) {
        text += '.';
        if (random.one_in(6)) text += std::string(static_cast<std::size_t>(random.between(1, 350)), '0');
        fraction = run();
        text += digits(random, fraction);
    }
    if (random.one_in(2)) {
        std::int64_t typed = interesting_exponent(random);
        bool minus = random.one_in(2);
        // Often aimed so that the value itself lands near the chosen decimal exponent.
        if (random.one_in(2) && typed < 1000) {
            const std::int64_t aimed = (minus ? -typed : typed) - whole + 1;
            minus = aimed < 0;
            typed = minus ? -aimed : aimed;
        }
        text += exponent_part(random, typed, minus);
    }
    return text;
}

// The value of a single times 2^150, which makes every single an integer.
BigNat scaled_single(std::uint32_t bits) {
    const std::uint32_t exponent = bits >> 23;
    const std::uint32_t fraction = bits & 0x7FFFFF;
    if (exponent == 0) return BigNat(std::uint64_t{fraction} * 2);
    BigNat value(std::uint64_t{fraction} | 0x800000);
    value.shift_left(exponent);
    return value;
}

// A decimal G * 10^x, written out as the reading's notations allow.
std::string decimal_text(Random& random, std::string g, std::int64_t x) {
    while (g.size() > 1 && g.back() == '0') {
        g.pop_back();
        ++x;
    }
    // Near the value: cut short, one unit in the last place up or down, or
    // more digits behind it.
    switch (random.below(6)) {
        case 0:
            if (g.size() > 1) {
                const std::size_t keep = 1 + random.below(g.size() - 1);
                x += static_cast<std::int64_t>(g.size() - keep);
                g.resize(keep);
            }
            break;
        case 1: {
            const int zeros = random.between(0, 20);
            g += std::string(static_cast<std::size_t>(zeros), '0') + "1";
            x -= zeros + 1;
            break;
        }
        case 2:
            if (g.back() != '0') --g.back();
            break;
        case 3:
            if (g.back() != '9') ++g.back();
            break;
        default:
            break;
    }
    // Zeros behind the digits push the decimal exponent down, into the exact scaling.
    // Now and then just enough of them to land the exponent beside -306, where
    // the powers of ten give way to the exact scaling.
    if (random.one_in(4)) {
        std::int64_t zeros = random.between(1, 320);
        const std::int64_t aimed = x - random.between(-309, -303);
        if (random.one_in(2) && aimed >= 1 && aimed <= 700) zeros = aimed;
        g += std::string(static_cast<std::size_t>(zeros), '0');
        x -= zeros;
    }
    const std::int64_t length = static_cast<std::int64_t>(g.size());
    switch (random.below(4)) {
        case 0:  // digits and exponent
            return g + "e" + std::to_string(x);
        case 1:  // one digit before the point
            return g.substr(0, 1) + "." + g.substr(1) + "e" + std::to_string(x + length - 1);
        case 2:  // plain, without exponent, while it stays a few hundred bytes
            if (x >= 0 && x < 60) return g + std::string(static_cast<std::size_t>(x), '0');
            if (x < 0 && -x < length)
                return g.substr(0, static_cast<std::size_t>(length + x)) + "." +
                       g.substr(static_cast<std::size_t>(length + x));
            if (x < 0 && -x - length < 400)
                return "0." + std::string(static_cast<std::size_t>(-x - length), '0') + g;
            return g + "E" + std::to_string(x);
        default:  // leading zeros and a point
            return "00" + g + ".e" + std::to_string(x);
    }
}

// A text at or near the midpoint between a nonnegative single and the next
// one up, or at or near the single itself, from the exact decimal expansion.
std::string near_single(Random& random) {
    static constexpr std::array<std::uint32_t, 10> edges = {
        0, 1, 2, 3, 0x007FFFFF, 0x00800000, 0x7F7FFFFE, 0x7F7FFFFF, 0x3F7FFFFF, 0x4B7FFFFF};
    const std::uint32_t low =
        random.one_in(6) ? random.pick(edges) : static_cast<std::uint32_t>(random.below(0x7F800000));
    BigNat scaled = scaled_single(low);
    std::int64_t x = -150;
    if (random.below(4) != 0) {
        // (v + next) / 2 = (V + N) * 2^-151, with V and N the values times 2^150.
        scaled.add(scaled_single(low + 1));
        scaled.multiply_small(5);
        x = -151;
    }
    for (int i = 0; i < 150; ++i) scaled.multiply_small(5);
    return sign(random) + decimal_text(random, scaled.decimal(), x);
}

// Texts that are no number, or stop short of one.
std::string broken(Random& random) {
    static constexpr std::array<std::string_view, 32> texts = {
        "5e",
        "5e+",
        "5e-",
        "5e+x",
        "5ex",
        "5E",
        "-",
        "+",
        ".",
        "-.",
        "+.",
        ".e5",
        "e5",
        "E",
        "",
        "--5",
        "+-5",
        "- 5",
        "+ 5",
        "inf",
        "nan",
        "0x10",
        "1,5",
        "1.2.3",
        "5.e",
        "5.e-",
        ".5e+",
        "-.e1",
        "\xFF",
        "\x1a"
        "5",
        "\r\r",
        ",",
    };
    std::string text(random.pick(texts));
    if (random.one_in(4)) {
        text.clear();
        for (int i = random.between(1, 8); i > 0; --i) text += static_cast<char>(random.below(256));
    }
    return text;
}

// The digit value at the end of the extended range, about 1.19e4932.
std::string huge_digits(Random& random) {
    std::string text = sign(random) + significant_digits(random, random.between(4925, 4940));
    if (random.one_in(2)) text.insert(text.size() - static_cast<std::size_t>(random.between(1, 20)), ".");
    if (random.one_in(2)) text += "e-" + std::to_string(random.between(0, 6000));
    return text;
}

// The typed exponent's cap, undone by as many zeros after the point.
std::string capped(Random& random) {
    const int zeros = random.between(49310, 49330);
    const std::string text =
        "0." + std::string(static_cast<std::size_t>(zeros), '0') + significant_digits(random, 3);
    return text + "e" + std::to_string(random.between(49315, 49335));
}

}  // namespace

ReadingCase reading_case(std::uint64_t seed, std::uint64_t index) {
    Random random(seed, index);
    std::string text;
    if (random.one_in(5)) text += white_space(random);
    const std::uint64_t kind = random.below(100000);
    if (kind < 45000)
        text += free_number(random);
    else if (kind < 80000)
        text += near_single(random);
    else if (kind < 99980)
        text += broken(random);
    else if (kind < 99998)
        text += huge_digits(random);
    else
        text += capped(random);
    // Now and then a CR inside the number, which text mode drops before the reading sees it.
    if (random.one_in(30) && !text.empty()) text.insert(random.below(text.size()), "\r");
    text += tail(random);

    std::size_t largest = 1;
    switch (random.below(3)) {
        case 0:
            largest = 1 + random.below(3);
            break;
        case 1:
            largest = 1 + random.below(16);
            break;
        default:
            largest = 1 + random.below(600);
            break;
    }
    return {text, largest};
}

}  // namespace verify
