// The programs of the table with their cases, for the process tests that run
// each program: its path by its name, its plainest case, and what it does
// when its input ends at once.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "program_cases_data.h"
#include "tests/support/program_cases.h"

namespace program_table {

using program_cases::Case;

struct Program {
    const char* name;
    const char* path;
};
inline constexpr Program programs[] = {PROGRAM_PATHS};

inline const std::vector<Case> all_cases = program_cases::parse(program_cases_text);

inline const char* path_of(const std::string& name) {
    for (const Program& program : programs)
        if (name == program.name) return program.path;
    return nullptr;
}

// Each program's first case, its plainest run, in the table's order.
inline std::vector<Case> first_cases() {
    std::vector<Case> firsts;
    for (const Program& program : programs)
        for (const Case& c : all_cases)
            if (c.program == program.name) {
                firsts.push_back(c);
                break;
            }
    return firsts;
}

// A program reads its input when its cases show a prompt before the read.
inline bool reads_input(const std::string& name) {
    return std::ranges::any_of(all_cases,
                               [&](const Case& c) { return c.program == name && !c.prompt.empty(); });
}

// The run of a program whose input ends at once: its case with no input, or
// the first case of a program that reads nothing. The program's name alone
// where a program that reads has no such case.
inline Case at_end_of_input(const std::string& name) {
    for (const Case& c : all_cases)
        if (c.program == name && (c.input.empty() || !reads_input(name))) return c;
    Case none;
    none.program = name;
    none.well_formed = false;
    return none;
}

}  // namespace program_table
