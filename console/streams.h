// The three console streams of a program, ready before main runs, and the two
// ways a program ends.
#pragma once

#include "console/input.h"
#include "console/output.h"

namespace console {

extern OutStream output;  // handle 1, unit-buffered on a character device
extern OutStream error;   // handle 2, written out at once
extern InStream input;    // handle 0, tied to output

// Ends the program at once with `status`: what standard output still holds
// is not written out. As at the normal end, the rest of a typed line the
// program took in part is dropped first.
[[noreturn]] void abnormal_end(int status);

}  // namespace console
