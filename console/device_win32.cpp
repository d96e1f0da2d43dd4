// The standard handles of a Windows process, through the Win32 calls alone:
// no C run-time text mode or stdio lies between the streams and the handles.
#include "console/device_win32.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>

#include "console/cp437.h"
#include "console/device.h"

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

wchar_t character_of(unsigned char byte) { return static_cast<wchar_t>(cp437::character_of(byte)); }

// A character beyond the first 65536 (a surrogate pair) is one "?", as one
// the code page lacks.
unsigned char byte_of(wchar_t character) { return cp437::byte_of(static_cast<char32_t>(character)); }

bool is_second_of_pair(wchar_t character) { return character >= 0xDC00 && character <= 0xDFFF; }

// At most this many characters each way a console call, on the stack: as
// many as a read of standard input asks for; a longer write goes in turns.
constexpr std::size_t console_chunk = read_size;

// What Windows' own handler ends a console program with on Ctrl-C: nothing
// more is written, the result included.
[[noreturn]] void end_as_interrupted() { end_process_at_once(static_cast<int>(STATUS_CONTROL_C_EXIT)); }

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

BOOL WINAPI console_mode(HANDLE handle, LPDWORD mode) { return GetConsoleMode(handle, mode); }

BOOL WINAPI read_console(HANDLE handle, LPVOID buffer, DWORD size, LPDWORD done, LPVOID control) {
    return ReadConsoleW(handle, buffer, size, done, control);
}

BOOL WINAPI write_console(HANDLE handle, const VOID* buffer, DWORD size, LPDWORD done, LPVOID reserved) {
    return WriteConsoleW(handle, buffer, size, done, reserved);
}

}  // namespace

constinit const HandleCalls system_calls{read_file,    write_file,   file_type,
                                         console_mode, read_console, write_console};

bool HandleDevice::is_console() {
    if (kind_ == Kind::not_asked) {
        DWORD mode = 0;
        kind_ = calls_->console_mode(handle_, &mode) ? Kind::console : Kind::other;
        line_input_ = kind_ == Kind::console && (mode & ENABLE_LINE_INPUT) != 0;
    }
    return kind_ == Kind::console;
}

long HandleDevice::read(unsigned char* buffer, std::size_t size) {
    if (missing()) return -EBADF;
    if (size == 0) return 0;
    if (is_console()) return read_console(buffer, size);
    DWORD count = 0;
    const auto asked = static_cast<DWORD>(std::min(size, most_per_call));
    if (!calls_->read_file(handle_, buffer, asked, &count, nullptr)) {
        const DWORD error = GetLastError();
        // The writer of a pipe has gone: the end of the input, as on POSIX.
        return error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF ? 0 : failure(error);
    }
    return static_cast<long>(count);
}

long HandleDevice::read_console(unsigned char* buffer, std::size_t size) {
    wchar_t typed[console_chunk];
    const auto asked = static_cast<DWORD>(std::min(size, console_chunk));
    for (;;) {
        DWORD count = 0;
        if (!calls_->read_console(handle_, typed, asked, &count, nullptr)) {
            const DWORD error = GetLastError();
            if (error == ERROR_OPERATION_ABORTED) end_as_interrupted();
            return failure(error);
        }
        // A console has no end of its own (Ctrl-Z comes as a character): a
        // read that brings nothing was cut short by Ctrl-C or Ctrl-Break.
        if (count == 0) end_as_interrupted();
        count = std::min(count, asked);
        line_unfinished_ = line_input_ && count == asked && typed[count - 1] != L'\n';
        std::size_t length = 0;
        for (DWORD i = 0; i < count; ++i) {
            // The first of a pair has become its "?" already.
            if (!is_second_of_pair(typed[i])) buffer[length++] = byte_of(typed[i]);
        }
        // Nothing but the second of a pair is no end either: read on.
        if (length > 0) return static_cast<long>(length);
    }
}

void HandleDevice::drop_rest_of_typed_line() {
    while (line_unfinished_) {
        line_unfinished_ = false;
        wchar_t rest[console_chunk];
        DWORD count = 0;
        if (!calls_->read_console(handle_, rest, console_chunk, &count, nullptr) || count == 0) return;
        count = std::min<DWORD>(count, console_chunk);
        line_unfinished_ = count == console_chunk && rest[count - 1] != L'\n';
    }
}

long HandleDevice::write_console(const unsigned char* buffer, std::size_t size) {
    wchar_t shown[console_chunk];
    const std::size_t offered = std::min(size, console_chunk);
    for (std::size_t i = 0; i < offered; ++i) shown[i] = character_of(buffer[i]);
    DWORD count = 0;
    if (!calls_->write_console(handle_, shown, static_cast<DWORD>(offered), &count, nullptr)) {
        return failure(GetLastError());
    }
    // One character for each byte: the count is the bytes'.
    return static_cast<long>(std::min<std::size_t>(count, offered));
}

long HandleDevice::write(const unsigned char* buffer, std::size_t size) {
    if (missing()) return -EBADF;
    if (is_console()) return write_console(buffer, size);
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

void drop_rest_of_typed_line() { devices[0].drop_rest_of_typed_line(); }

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
