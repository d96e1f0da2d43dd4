// The texts of the programs' dialogues, as the process tests expect them: the
// programs' own bytes, in code page 437, all taken from the programs' cases:
// the prompts, the fault report, and the labels before a result that the
// tests put together with results of their own.
#pragma once

#include <cstddef>
#include <string>

#include "console/cp437.h"
#include "program_cases_data.h"
#include "tests/support/program_cases.h"

namespace dialogue {

// The field `part` of the first case of `program` where it is not empty.
inline std::string first_of(const std::string& program, std::string program_cases::Case::*part) {
    for (const program_cases::Case& c : program_cases::parse(program_cases_text))
        if (c.program == program && !(c.*part).empty()) return c.*part;
    return "";
}

// What every result of `program` starts with: the longest start that the
// outputs of all its cases share.
inline std::string label_of(const std::string& program) {
    std::string label;
    bool first = true;
    for (const program_cases::Case& c : program_cases::parse(program_cases_text)) {
        if (c.program != program || c.output.empty()) continue;
        if (first) label = c.output;
        first = false;
        std::size_t shared = 0;
        while (shared < label.size() && shared < c.output.size() && label[shared] == c.output[shared])
            ++shared;
        label.resize(shared);
    }
    return label;
}

const inline std::string tovisk_prompt = first_of("tovisk", &program_cases::Case::prompt);
const inline std::string tovisk_label = label_of("tovisk");
const inline std::string pelmora_prompt = first_of("pelmora", &program_cases::Case::prompt);
const inline std::string pelmora_label = label_of("pelmora");
const inline std::string fault_report = first_of("pelmora", &program_cases::Case::error);

// Code page 437 bytes in UTF-8, as a terminal that holds UTF-8 gets them:
// each byte's character from the code page's one table, encoded here.
inline std::string in_utf8(const std::string& bytes) {
    std::string text;
    for (const char c : bytes) {
        const char32_t character = console::cp437::character_of(static_cast<unsigned char>(c));
        const auto unit = [](char32_t bits) { return static_cast<char>(bits); };
        if (character < 0x80) {
            text += unit(character);
        } else if (character < 0x800) {
            text += unit(0xC0 | (character >> 6));
            text += unit(0x80 | (character & 0x3F));
        } else {
            text += unit(0xE0 | (character >> 12));
            text += unit(0x80 | ((character >> 6) & 0x3F));
            text += unit(0x80 | (character & 0x3F));
        }
    }
    return text;
}

}  // namespace dialogue
