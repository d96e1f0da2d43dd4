// verify writing|area|reading: ours against a second transcription of the
// same steps in the host's x87 extended arithmetic; verify vectors: that
// transcription's answers for whole programs, as rows for their runners.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "tests/support/host_extended.h"
#include "verify/checks.h"
#include "verify/program_vectors.h"
#include "verify/sweep.h"

namespace {

// One more than the largest 32-bit value, so it needs a 64-bit type.
constexpr std::uint64_t all_patterns = std::uint64_t{1} << 32;

int usage() {
    std::fputs(
        "usage: verify writing [--first X] [--count N] [--threads N]\n"
        "       verify area [--first X] [--count N] [--threads N]\n"
        "       verify reading [--seed S] [--count N] [--threads N]\n"
        "       verify vectors [--seed S] [--count N]\n",
        stderr);
    // Differs from the 1 that main returns for mismatches or failed output.
    return 2;
}

// A whole number, decimal or with 0x; false for anything else.
bool parse_number(const char* text, std::uint64_t& value) {
    // strtoull itself would skip blanks and accept a sign, turning -1 into 2^64 - 1. A null text
    // is an option without its value.
    if (text == nullptr || *text < '0' || *text > '9') return false;
    char* end = nullptr;
    // strtoull sets errno on overflow but does not clear it on success.
    errno = 0;
    value = std::strtoull(text, &end, 0);
    // Text left over, as in 12x, is refused; so is a bare 0x, where the parse stops at the x.
    return errno == 0 && *end == '\0';
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    const std::string check = argv[1];
    const bool patterns = check == "writing" || check == "area";
    const bool vectors = check == "vectors";
    if (!patterns && !vectors && check != "reading") return usage();

    std::uint64_t first = 0;
    std::uint64_t count = 0;
    bool count_given = false;
    std::uint64_t seed = 1;
    // hardware_concurrency may return 0 when the number is unknown.
    std::uint64_t threads = std::max(1U, std::thread::hardware_concurrency());
    // Options come in pairs of name and value, in any order; a repeated one overrides the earlier.
    for (int i = 2; i < argc; i += 2) {
        const std::string option = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        std::uint64_t number = 0;
        if (!parse_number(value, number)) return usage();
        if (option == "--count") {
            count = number;
            count_given = true;
        } else if (option == "--threads" && !vectors && number >= 1 && number <= 1024) {
            threads = number;
        } else if (option == "--first" && patterns && number < all_patterns) {
            first = number;
        } else if (option == "--seed" && !patterns) {
            seed = number;
        } else {
            // Reached by unknown names, by options the chosen check does not take and by numbers
            // out of range.
            return usage();
        }
    }
    // The flag keeps an explicit --count 0 apart from no count. Without one, the patterns run to
    // the end: --first 0xFFFFFFF0 leaves 16.
    if (!count_given && patterns) {
        count = all_patterns - first;
    } else if (!count_given) {
        count = vectors ? 1000 : 1000000;
    }
    // Tested after the loop because --first may follow --count. The subtraction cannot wrap,
    // whereas first + count could for a huge count.
    if (patterns && count > all_patterns - first) return usage();

    if (vectors) {
        // The x87 control word belongs to the thread, and the model runs on this one.
        host::use_extended_precision();
        for (std::uint64_t i = 0; i < count; ++i)
            std::printf("%s\n", verify::program_vector(seed, i).c_str());
        // Buffered output can fail as late as the flush, so success is decided only here.
        return std::fflush(stdout) == 0 && std::ferror(stdout) == 0 ? 0 : 1;
    }

    using verify::Outcome;
    verify::Totals totals;
    const auto workers = static_cast<unsigned>(threads);
    if (check == "writing") {
        // first + i stays below 2^32 by the test above, so the cast loses nothing.
        totals = verify::sweep(count, workers, 1 << 16, [first](std::uint64_t i, std::string& report) {
            return verify::check_writing(static_cast<std::uint32_t>(first + i), report);
        });
    } else if (check == "area") {
        totals = verify::sweep(count, workers, 1 << 16, [first](std::uint64_t i, std::string& report) {
            return verify::check_area(static_cast<std::uint32_t>(first + i), report);
        });
    } else {
        totals = verify::sweep(count, workers, 1 << 10, [seed](std::uint64_t i, std::string& report) {
            return verify::check_reading(seed, i, report);
        });
    }

    for (const auto& [index, report] : totals.first) std::printf("mismatch: %s\n", report.c_str());
    // The casts fit %llu on platforms where std::uint64_t is unsigned long.
    std::printf("%llu checked, %llu mismatches\n", static_cast<unsigned long long>(totals.checked),
                static_cast<unsigned long long>(totals.mismatches));
    return totals.mismatches > 0 ? 1 : 0;
}
