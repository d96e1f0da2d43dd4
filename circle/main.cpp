/*
 * Prompts for a radius, reads it and prints the circle's area; an overflow in either the reading
 * or the area ends the program before any result is written.
 */
#include "circle/area.h"
#include "circle/fault.h"
#include "console/streams.h"
#include "reals/extended.h"
#include "reals/real_reading.h"
#include "reals/real_writing.h"

using namespace circle;
using namespace reals;

int main() {
    Single rad{0};  // stands in when no number is typed
    console::output.write("Geben Sie den kreisradius ein: ");
    if (read_real(console::input, rad) == ReadStatus::overflow) floating_point_overflow();

    const Single area = circle_area(rad);
    // A radius can fit a single while its area does not: 2e19 gives about 1.26e39, past the
    // largest, about 3.4e38.
    if (is_overflow(area)) floating_point_overflow();
    // The literal is split because a hex escape takes in every hex digit that follows: \x84 would
    // swallow the c of "che".
    console::output.write(
        "Kreisgfl\x84"
        "che betr\x84"
        "gt ");
    write_real(console::output, area);
    console::output.put('\n');
}
