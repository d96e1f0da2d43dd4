/*
 * Turns a seed and an index into one tab-separated row: a program's name, its input, and the
 * prompt, output, error text and exit status expected of it. Even and odd indices go to two
 * builders, each of which makes an input, works out the answer with a model and hands the raw
 * strings to row. There field escapes them, so that no tab or line end inside the data can break
 * the table.
 */
#include "verify/program_vectors.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>

#include "tests/support/dialogues.h"
#include "tests/support/reference.h"
#include "tests/support/whole_number_model.h"
#include "verify/random.h"
#include "verify/reading_cases.h"

namespace verify {

namespace {

// The bytes as a field of the table of cases: \r \n \t \\ and \xHH for every
// other byte outside printable ASCII.
std::string field(const std::string& bytes) {
    std::string text;
    for (const char c : bytes) {
        // Where char is signed, a byte such as 0xE0 would be widened to a negative int and print
        // as FFFFFFE0.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\r') {
            text += "\\r";
        } else if (c == '\n') {
            text += "\\n";
        } else if (c == '\t') {
            text += "\\t";
        } else if (c == '\\') {
            // Doubled so that a backslash in the data cannot be taken for the start of an escape.
            text += "\\\\";
        } else if (byte < 0x20 || byte >= 0x7F) {
            // Backslash, x, two digits and the terminator.
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", byte);
            text += hex;
        } else {
            text += c;
        }
    }
    return text;
}

// The program's name goes in unescaped, so it must contain no tab or line end.
std::string row(const char* program, const std::string& input, const std::string& prompt,
                const std::string& output, const std::string& error, int status) {
    return std::string(program) + '\t' + field(input) + '\t' + field(prompt) + '\t' + field(output) + '\t' +
           field(error) + '\t' + std::to_string(status);
}

// Follows the program's path through the model: read the radius, take the area, write it.
std::string pelmora_vector(std::uint64_t seed, std::uint64_t index) {
    const std::string input = reading_case(seed, index).input;
    // An overflow in the reading and one in the area end alike: no output, the fault report and
    // status 3.
    const auto fault = [&] {
        return row("pelmora", input, dialogue::pelmora_prompt, "", dialogue::fault_report, 3);
    };
    // Only overflow is looked at, not the failed mark. The radius starts from bits 0, the single
    // zero, for input that stores no number.
    const reference::Reading radius = reference::read(input, 0);
    if (radius.overflow) return fault();
    const reference::Area area = reference::area(radius.bits);
    if (area.overflow) return fault();
    return row("pelmora", input, dialogue::pelmora_prompt,
               dialogue::pelmora_label + reference::write(area.bits).text + "\r\n", "", 0);
}

// A whole number as people type it and as they mistype it: signs, blanks,
// octal and hexadecimal, values near the 16-bit ends and past them, long
// digit strings, garbage, CR and byte 26.
std::string whole_number_text(Random& random) {
    // The empty lead is listed twice to make it twice as likely. A signed lead can meet a signed
    // number below, which gives texts such as --5.
    static constexpr std::array<const char*, 8> leads = {"", "", " ", "\t", "\n\n", "  \r\n", "+", "-"};
    static constexpr std::array<const char*, 8> tails = {"\n",   "\r\n",   "",    " F\n",
                                                         ".5\n", "\x1A\n", "x\n", "e3\n"};
    std::string text = random.pick(leads);
    switch (random.below(6)) {
        case 0:  // near the ends of 16 bits and of 32
            // The 64-bit type is needed for 4294967296, which does not fit 32 bits.
            text += std::to_string(
                random.pick(std::array<std::int64_t, 6>{32767, 32768, 65535, 65536, 4294967295, 4294967296}) +
                random.between(-3, 3));
            break;
        case 1:
            text += "0x";
            // 22 is the number of characters in the literal, so its terminator is never picked. No
            // digits at all leaves a bare 0x, and nine can exceed 32 bits.
            for (int i = random.between(0, 9); i > 0; --i) text += "0123456789abcdefABCDEF"[random.below(22)];
            break;
        case 2:
            text += "0";
            // Draws 0 to 8, so the 8, which is no octal digit, turns up now and then.
            for (int i = random.between(0, 12); i > 0; --i) text += static_cast<char>('0' + random.below(9));
            break;
        case 3:  // long enough to wrap many times
            for (int i = random.between(10, 200); i > 0; --i)
                text += static_cast<char>('0' + random.below(10));
            break;
        case 4:
            // pick returns a reference into this temporary array, so it must be used within the
            // same statement.
            text += random.pick(std::array<const char*, 6>{"", "-", "+", "x", "Grad", "\x1A"});
            break;
        default:
            text += std::to_string(random.between(-600, 600));
            break;
    }
    return text + random.pick(tails);
}

std::string tovisk_vector(std::uint64_t seed, std::uint64_t index) {
    Random random(seed, index);
    const std::string input = whole_number_text(random);
    // The number is taken from the text-mode view of the input, while the row keeps the raw bytes.
    const support::WholeNumber read = support::whole_number_of(support::in_text_mode(input));
    // Without a number the conversion goes on from 0: (0 - 32) * 5 / 9 = -160 / 9 = -17, where
    // rounding down would give -18.
    const std::int32_t fahrenheit = read.number ? read.value : 0;
    // Truncated toward zero, as the 16-bit arithmetic divides.
    const std::int32_t celsius = (fahrenheit - 32) * 5 / 9;
    return row("tovisk", input, dialogue::tovisk_prompt,
               dialogue::tovisk_label + std::to_string(celsius) + "\r\n", "", 0);
}

}  // namespace

// Halving the index gives each program consecutive cases: rows 6 and 7 are case 3 of either. Row
// 2n therefore uses the same text as check_reading does for index n under the same seed.
std::string program_vector(std::uint64_t seed, std::uint64_t index) {
    return index % 2 == 0 ? pelmora_vector(seed, index / 2) : tovisk_vector(seed, index / 2);
}

}  // namespace verify
