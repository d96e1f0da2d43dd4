/*
 * Adds 10 to 20 and writes the sum after its label.
 */
#include <cstdint>

#include "console/streams.h"

int main() {
    const std::int16_t var1 = 20;
    const std::int16_t var2 = static_cast<std::int16_t>(var1 + 10);
    console::output.write("var1+10 ist ");
    console::output.write(var2);
}
