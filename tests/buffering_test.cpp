// Which kinds of standard output the programs' streams take for character
// devices, asked of the system from the program's side.
#include <gtest/gtest.h>

#include "child_process.h"

namespace {

using child_process::Kind;

TEST(StandardOutput, IsUnitBufferedOnACharacterDeviceOnly) {
    const struct {
        const char* name;
        Kind output;
        const char* buffering;
    } cases[] = {
        {"file", Kind::file, "held"},
        {"pipe", Kind::pipe, "held"},
        {"closed pipe", Kind::closed_pipe, "held"},
        {"terminal", Kind::terminal, "unit"},
        {"/dev/null", Kind::null_device, "unit"},
        {"/dev/full", Kind::full_device, "unit"},
    };
    for (const auto& c : cases) {
        const auto result = child_process::run({BUFFERING_PROBE}, Kind::pipe, c.output, "");
        EXPECT_EQ(result.err, c.buffering) << c.name;
        EXPECT_EQ(result.status, 0) << c.name;
    }
}

}  // namespace
