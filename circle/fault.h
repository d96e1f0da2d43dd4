// The floating-point fault report: the one failure the circle program reports.
#pragma once

namespace circle {

// Writes the overflow report to standard error and ends with status 3;
// nothing that standard output still holds is written out.
[[noreturn]] void floating_point_overflow();

}  // namespace circle
