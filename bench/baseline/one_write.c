/* The floor for start-up with a C library: a static program that makes one
 * write, of brisolt's 5 bytes. */
#include <unistd.h>

int main(void) { return write(1, "A\tB\r\n", 5) == 5 ? 0 : 1; }
