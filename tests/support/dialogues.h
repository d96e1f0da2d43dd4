// The texts of the programs' dialogues, as the process tests expect them: the
// programs' own bytes, in code page 437. The prompts and the fault report are
// those of the programs' cases, the labels before a result the pieces the
// tests put together with results of their own.
#pragma once

#include <string>

#include "program_cases_data.h"
#include "tests/support/program_cases.h"

namespace dialogue {

// The field `part` of the first case of `program` where it is not empty.
inline std::string first_of(const std::string& program, std::string program_cases::Case::*part) {
    for (const program_cases::Case& c : program_cases::parse(program_cases_text))
        if (c.program == program && !(c.*part).empty()) return c.*part;
    return "";
}

const inline std::string tovisk_prompt = first_of("tovisk", &program_cases::Case::prompt);
const inline std::string tovisk_label = "Entspricht in Celsius: ";
const inline std::string pelmora_prompt = first_of("pelmora", &program_cases::Case::prompt);
const inline std::string pelmora_label =
    "Kreisgfl\x84"
    "che betr\x84"
    "gt ";
const inline std::string fault_report = first_of("pelmora", &program_cases::Case::error);

// The programs' code page 437 bytes in UTF-8, as a terminal that holds UTF-8
// gets them; the letter ä is the only one above 127 they write.
inline std::string in_utf8(const std::string& bytes) {
    std::string text;
    for (const char c : bytes) text += c == '\x84' ? std::string("\xc3\xa4") : std::string(1, c);
    return text;
}

}  // namespace dialogue
