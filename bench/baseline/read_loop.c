/* The floor for reading: standard input taken 512 bytes a read, to its end. */
#include <unistd.h>

int main(void) {
    char buffer[512];
    while (read(0, buffer, sizeof buffer) > 0) {
    }
    return 0;
}
