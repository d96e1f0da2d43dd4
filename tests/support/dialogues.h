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

}  // namespace dialogue
