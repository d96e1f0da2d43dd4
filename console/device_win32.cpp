// The standard handles of a Windows process, through the Win32 calls alone:
// no C run-time text mode or stdio lies between the streams and the handles.
#include "console/device_win32.h"

#include <algorithm>
#include <cerrno>
#include <iterator>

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

// The characters of code page 437's bytes 128 to 255; bytes 0 to 127 are
// those of ASCII, the control characters (tab, CR, LF, ...) included.
constexpr wchar_t upper_half[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
    0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320,
    0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

wchar_t character_of(unsigned char byte) {
    return byte < 128 ? static_cast<wchar_t>(byte) : upper_half[byte - 128];
}

// A character of another code page's, or one beyond the first 65536 (a
// surrogate pair), is one "?".
unsigned char byte_of(wchar_t character) {
    if (character < 128) return static_cast<unsigned char>(character);
    for (std::size_t i = 0; i < std::size(upper_half); ++i) {
        if (upper_half[i] == character) return static_cast<unsigned char>(128 + i);
    }
    return '?';
}

bool is_second_of_pair(wchar_t character) { return character >= 0xDC00 && character <= 0xDFFF; }

// At most this many characters each way a console call, on the stack.
constexpr std::size_t console_chunk = 512;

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
        std::size_t length = 0;
        for (DWORD i = 0; i < std::min(count, asked); ++i) {
            // The first of a pair has become its "?" already.
            if (!is_second_of_pair(typed[i])) buffer[length++] = byte_of(typed[i]);
        }
        // Nothing but the second of a pair is no end either: read on.
        if (length > 0) return static_cast<long>(length);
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
