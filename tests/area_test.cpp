#include "circle/area.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "reals/extended.h"
#include "tests/support/hex.h"

namespace {

using reals::Single;

// Radius and area as single-precision bits; the areas were worked out
// independently in exact rational arithmetic, rounded to 64 and then 24 bits.
TEST(CircleArea, RoundsRadiusTimesConstantTimesRadiusTwice) {
    const struct {
        std::uint32_t rad, area;
    } cases[] = {
        {0x3F800000, 0x40490FD0},  // 1: the constant itself
        {0x40000000, 0x41490FD0},  // 2
        {0xC0000000, 0x41490FD0},  // -2: the area of its magnitude
        {0x3F000000, 0x3F490FD0},  // 0.5
        {0x40400000, 0x41E231CA},  // 3
        {0x41200000, 0x439D145A},  // 10
        {0x42C80000, 0x46F56FCD},  // 100
        {0x447A0000, 0x4A3FBF58},  // 1000
        {0x453B8000, 0x4BD7B744},  // 3000
        {0x3DCCCCCD, 0x3D00ADF6},  // 0.1
        {0x3A83126F, 0x3652D41D},  // 0.001
        {0x3BB8E087, 0x38D1B908},  // 0.005642
        {0x00000000, 0x00000000},  // 0
        {0x80000000, 0x00000000},  // -0 gives +0
        {0x5F0AC723, 0x7F6C58D3},  // 1e19
        {0x5F106EBE, 0x7F7FFFFF},  // the largest radius: the largest single
        {0x1F906EBF, 0x00800001},  // the smallest radius with a normal area
        {0x1F906EBE, 0x007FFFFF},  // just below it: a denormal
        {0x1E3CE508, 0x00036BBF},  // 1e-20
        {0x19906EBF, 0x00000001},  // the smallest radius with an area above 0
        {0x19906EBE, 0x00000000},  // just below it: 0
        {0x000116C2, 0x00000000},  // a denormal radius
        {0x00000001, 0x00000000},
    };
    for (const auto& c : cases) {
        const Single area = circle::circle_area(Single{c.rad});
        EXPECT_EQ(area, Single{c.area}) << "rad " << support::hex(Single{c.rad});
        EXPECT_FALSE(circle::is_overflow(area));
    }
}

TEST(CircleArea, OverflowsFromTheFirstRadiusPastTheLargest) {
    for (const std::uint32_t rad : {0x5F106EBFU, 0xDF106EBFU, 0x60000000U, 0x7F7FFFFFU, 0xFF7FFFFFU})
        EXPECT_TRUE(circle::is_overflow(circle::circle_area(Single{rad}))) << support::hex(Single{rad});
}

}  // namespace
