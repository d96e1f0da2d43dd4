/*
 * Both lines are written before the abnormal end, since nothing after it runs.
 */
#include "circle/fault.h"

#include "console/streams.h"

namespace circle {

void floating_point_overflow() {
    console::error.write("Floating point error: Overflow.\n");
    console::error.write("Abnormal program termination\n");
    console::abnormal_end(3);
}

}  // namespace circle
