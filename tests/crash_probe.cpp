// Ends in an exception that nothing handles, as a program that crashes does
// (status 0xC0000005): what wine-run reports of it is the test
// wine_run_crash_status's.
#include <windows.h>

int main() {
    RaiseException(EXCEPTION_ACCESS_VIOLATION, EXCEPTION_NONCONTINUABLE, 0, nullptr);
    return 0;
}
