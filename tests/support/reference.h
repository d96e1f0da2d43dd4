// The reference model: a second, literal transcription of the writing, the
// area and the reading, step by step in the host's x87 extended arithmetic,
// for the unit tests, the fuzz targets and verify alike. It shares no code,
// constant or table with the code it checks. Only a host whose long double is
// the x87 format builds it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace reference {

// Every thread that uses the model first sets the x87 unit up with
// host::use_extended_precision() (tests/support/host_extended.h).

struct Writing {
    bool zero;
    int scaled_k;  // k and m after the scaling and normalising
    long double scaled_m;
    int rounded_k;  // and after the half-unit was added
    long double rounded_m;
    char text[32];  // NUL-terminated
};

Writing write(std::uint32_t bits);

struct Area {
    bool overflow;
    std::uint32_t bits;  // the area, when it did not overflow
};

Area area(std::uint32_t radius_bits);

struct Reading {
    bool overflow;  // the digit value ran past the extended range
    bool failed;
    bool at_end;
    std::uint32_t bits;  // the variable afterwards
    std::string rest;    // what the stream still delivers after the read
};

// Reads one real from `input`, the bytes as the system delivers them (so text
// mode applies), into a variable holding `before`.
Reading read(std::string_view input, std::uint32_t before);

}  // namespace reference
