/* The floor for start-up: a static C program that makes one write. */
#include <unistd.h>

int main(void) { return write(1, "x", 1) == 1 ? 0 : 1; }
