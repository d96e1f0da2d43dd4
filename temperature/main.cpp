/*
 * Prompts for a Fahrenheit temperature, converts it in whole degrees and prints the Celsius value.
 */
#include <cstdint>

#include "console/streams.h"
#include "temperature/conversion.h"
#include "whole_numbers/reading.h"

int main() {
    std::int16_t ftemp = 0;  // stands in when no number is typed
    console::output.write("Geben Sie die Tempreatur in Fahrenheit ein: ");
    whole_numbers::read_whole_number(console::input, ftemp);

    // The fraction is dropped, not rounded: an ftemp of 0 gives -160 / 9, so -17.
    const std::int16_t ctemp = temperature::fahrenheit_to_celsius(ftemp);
    console::output.write("Entspricht in Celsius: ");
    console::output.write(ctemp);
    console::output.put('\n');
}
