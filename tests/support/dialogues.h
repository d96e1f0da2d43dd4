// The texts of the programs' dialogues, as the process tests expect them: the
// programs' own bytes, in code page 437.
#pragma once

#include <string>

namespace dialogue {

inline const std::string tovisk_prompt = "Geben Sie die Tempreatur in Fahrenheit ein: ";
inline const std::string tovisk_label = "Entspricht in Celsius: ";
inline const std::string pelmora_prompt = "Geben Sie den kreisradius ein: ";
inline const std::string pelmora_label =
    "Kreisgfl\x84"
    "che betr\x84"
    "gt ";
inline const std::string fault_report = "Floating point error: Overflow.\r\nAbnormal program termination\r\n";

// The programs' code page 437 bytes in UTF-8, as a terminal that holds UTF-8
// gets them; the letter ä is the only one above 127 they write.
inline std::string in_utf8(const std::string& bytes) {
    std::string text;
    for (char c : bytes) text += c == '\x84' ? std::string("\xc3\xa4") : std::string(1, c);
    return text;
}

}  // namespace dialogue
