// The standard handles of a Windows process, through the Win32 calls alone:
// no C run-time text mode or stdio lies between the streams and the handles.
#include "console/device_win32.h"

#include <algorithm>
#include <cerrno>

namespace console {

namespace {

// A failed call's error code, as the errno value a POSIX system gives for the
// same failure.
long failure(DWORD error) {
    switch (error) {
        case ERROR_NO_DATA:             // the pipe is being closed
        case ERROR_BROKEN_PIPE:         // its reader has gone
        case ERROR_PIPE_NOT_CONNECTED:  // the same, under Wine
            return -EPIPE;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return -ENOSPC;
        case ERROR_INVALID_HANDLE:
            return -EBADF;
        default:
            return -EIO;
    }
}

// One call moves at most this much, so that the count fits the result.
constexpr std::size_t most_per_call = 1U << 30U;

// The system's calls through functions of this program: their addresses are
// constants, where those of the imported functions are known only once the
// program is loaded.
BOOL WINAPI read_file(HANDLE handle, LPVOID buffer, DWORD size, LPDWORD done, LPOVERLAPPED overlapped) {
    return ReadFile(handle, buffer, size, done, overlapped);
}

BOOL WINAPI write_file(HANDLE handle, LPCVOID buffer, DWORD size, LPDWORD done, LPOVERLAPPED overlapped) {
    return WriteFile(handle, buffer, size, done, overlapped);
}

DWORD WINAPI file_type(HANDLE handle) { return GetFileType(handle); }

}  // namespace

constinit const HandleCalls system_calls{read_file, write_file, file_type};

long HandleDevice::read(unsigned char* buffer, std::size_t size) {
    if (missing()) return -EBADF;
    DWORD count = 0;
    const auto asked = static_cast<DWORD>(std::min(size, most_per_call));
    if (!calls_->read_file(handle_, buffer, asked, &count, nullptr)) {
        const DWORD error = GetLastError();
        // The writer of a pipe has gone: the end of the input, as on POSIX.
        return error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF ? 0 : failure(error);
    }
    return static_cast<long>(count);
}

long HandleDevice::write(const unsigned char* buffer, std::size_t size) {
    if (missing()) return -EBADF;
    DWORD count = 0;
    const auto offered = static_cast<DWORD>(std::min(size, most_per_call));
    if (!calls_->write_file(handle_, buffer, offered, &count, nullptr)) return failure(GetLastError());
    return static_cast<long>(count);
}

bool HandleDevice::is_character_device() const {
    return !missing() && calls_->file_type(handle_) == FILE_TYPE_CHAR;
}

namespace {

// Made by the compiler, so nothing guards their making; the process's handles
// are put in by prepare_process, before the streams use them.
constinit HandleDevice devices[] = {HandleDevice{nullptr}, HandleDevice{nullptr}, HandleDevice{nullptr}};

}  // namespace

Device& standard_device(int number) { return devices[number]; }

bool is_character_device(int number) { return devices[number].is_character_device(); }

// The standard handles as the process was given them. Nothing else to ready:
// a write to a pipe whose reader has gone fails with an error code; it never
// ends the process.
void prepare_process() {
    const DWORD standard[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
    for (int number = 0; number < 3; ++number) devices[number] = HandleDevice{GetStdHandle(standard[number])};
}

void end_process_at_once(int status) {
    // TerminateProcess runs no exit handlers and no DLL detach code, so
    // nothing that standard output holds gets out on the way.
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(status));
    ExitProcess(static_cast<UINT>(status));  // not reached: the process is gone
}

}  // namespace console
