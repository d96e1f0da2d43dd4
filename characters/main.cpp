/*
 * Writes A, a tab, B and a newline, one character per put.
 */
#include "console/streams.h"

int main() {
    char charvar1 = 'A';
    const char charvar2 = '\t';
    console::output.put(charvar1);
    console::output.put(charvar2);
    charvar1 = 'B';
    console::output.put(charvar1);
    console::output.put('\n');
}
