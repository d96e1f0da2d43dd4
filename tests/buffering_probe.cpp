// Tells on standard error how the streams buffer standard output where it
// goes now: "unit" on a character device, "held" otherwise.
#include "console/device.h"
#include "console/streams.h"

int main() { console::error.write(console::is_character_device(1) ? "unit" : "held"); }
