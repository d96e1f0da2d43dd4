/*
 * Checks console::HandleDevice, first on scripted Win32 calls and at the end on the system's own.
 * The address of a ScriptedHandle serves as the HANDLE; the device passes it on to the scripted
 * calls, which cast it back, take their next result from it and record there what they were asked
 * for. Most tests fill in a script, build a device on it, drive that directly or through an
 * OutStream or InStream, and then compare the records. Reads and writes on one handle draw on the
 * same queue of errors, so its entries have to stand in the order in which the calls are made.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <deque>
#include <string>
#include <vector>

#include "console/device_win32.h"
#include "console/input.h"
#include "console/output.h"
#include "tests/support/rest_of.h"

namespace {

// A scripted handle: the HANDLE given to the device points at it, and the
// scripted Win32 calls find their script there.
struct ScriptedHandle {
    DWORD file_type = FILE_TYPE_DISK;
    bool console = false;  // whether GetConsoleMode succeeds
    DWORD mode = ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT;  // what it gives
    // For each call in turn, an error code to fail with; 0, or none left, lets
    // it go on as usual.
    std::deque<DWORD> errors;
    std::deque<std::string> chunks;   // what the reads serve, cut to the size asked for
    // For a console this limit counts characters, since scripted_write_console applies it to a
    // size given in wchar_t.
    DWORD write_limit = MAXDWORD;     // most bytes one WriteFile takes
    std::vector<DWORD> read_sizes;    // the size each ReadFile asked for
    std::vector<std::string> writes;  // the bytes each WriteFile took, "" for a failed one
    // The same for a console: ReadConsoleW serves typed characters, a count
    // of 0 where a chunk is empty; WriteConsoleW takes what is shown.
    std::deque<std::wstring> typed;
    std::vector<std::wstring> shown;

    // The handle is the object's own address, so the object must neither move nor die while a
    // device still uses it.
    HANDLE handle() { return this; }

    // Uses up one entry per call, a 0 included. With {0, ERROR_BROKEN_PIPE, 0} the first call goes
    // on as usual, the second fails and the third goes on again. The code is left where
    // GetLastError finds it, as a real call would leave it.
    bool fails() {
        if (errors.empty()) return false;
        const DWORD error = errors.front();
        errors.pop_front();
        if (error == 0) return false;
        SetLastError(error);
        return true;
    }
};

// Valid only for a HANDLE that came from ScriptedHandle::handle(); a real handle would be cast to
// an object that does not exist.
ScriptedHandle& script(HANDLE handle) { return *static_cast<ScriptedHandle*>(handle); }

BOOL WINAPI scripted_read(HANDLE handle, LPVOID buffer, DWORD size, LPDWORD done,
                          LPOVERLAPPED /*overlapped*/) {
    ScriptedHandle& s = script(handle);
    // Recorded before the script can fail the call, so failed reads and reads at the end count
    // too; the tests rely on this to show that no further read was tried.
    s.read_sizes.push_back(size);
    *done = 0;
    if (s.fails()) return FALSE;
    if (s.chunks.empty()) return TRUE;  // the end of a file
    // One read never joins two chunks, and a chunk longer than the size asked for is served in
    // parts: 700 bytes read 512 at a time come as 512 and then 188.
    const std::string served = s.chunks.front().substr(0, size);
    s.chunks.front().erase(0, served.size());
    if (s.chunks.front().empty()) s.chunks.pop_front();
    std::memcpy(buffer, served.data(), served.size());
    *done = static_cast<DWORD>(served.size());
    return TRUE;
}

BOOL WINAPI scripted_write(HANDLE handle, LPCVOID buffer, DWORD size, LPDWORD done,
                           LPOVERLAPPED /*overlapped*/) {
    ScriptedHandle& s = script(handle);
    *done = 0;
    if (s.fails()) {
        // The empty entry marks the attempt, so that a test can tell a write that failed from one
        // that was never made.
        s.writes.emplace_back();
        return FALSE;
    }
    *done = std::min(size, s.write_limit);
    s.writes.emplace_back(static_cast<const char*>(buffer), *done);
    return TRUE;
}

DWORD WINAPI scripted_file_type(HANDLE handle) { return script(handle).file_type; }

// The mode is filled in even when the call reports failure, so only the return value tells whether
// the handle is a console.
BOOL WINAPI scripted_console_mode(HANDLE handle, LPDWORD mode) {
    *mode = script(handle).mode;
    return script(handle).console ? TRUE : FALSE;
}

// Sizes and counts are in wchar_t here, not in bytes, as with the real ReadConsoleW.
BOOL WINAPI scripted_read_console(HANDLE handle, LPVOID buffer, DWORD size, LPDWORD done,
                                  LPVOID /*control*/) {
    ScriptedHandle& s = script(handle);
    s.read_sizes.push_back(size);
    *done = 0;
    if (s.fails()) return FALSE;
    // Success with a count of 0 means the end for a file, but at a console the device takes it for
    // Ctrl-C and ends the process. A console script therefore has to hold enough input for the
    // reads its test makes.
    if (s.typed.empty()) return TRUE;
    const std::wstring served = s.typed.front().substr(0, size);
    s.typed.front().erase(0, served.size());
    if (s.typed.front().empty()) s.typed.pop_front();
    std::wmemcpy(static_cast<wchar_t*>(buffer), served.data(), served.size());
    *done = static_cast<DWORD>(served.size());
    return TRUE;
}

BOOL WINAPI scripted_write_console(HANDLE handle, const VOID* buffer, DWORD size, LPDWORD done,
                                   LPVOID /*reserved*/) {
    ScriptedHandle& s = script(handle);
    *done = 0;
    if (s.fails()) {
        s.shown.emplace_back();
        return FALSE;
    }
    *done = std::min(size, s.write_limit);
    s.shown.emplace_back(static_cast<const wchar_t*>(buffer), *done);
    return TRUE;
}

// The entries are given by position, so their order has to be the one HandleCalls expects.
constexpr console::HandleCalls scripted_calls{scripted_read,         scripted_write,
                                              scripted_file_type,    scripted_console_mode,
                                              scripted_read_console, scripted_write_console};

// The system's own conversions of code page 437, to hold the device's against.
std::wstring characters_of_437(const std::string& bytes) {
    // Code page 437 has one byte to a character, so as many wide characters as there are bytes are
    // enough.
    std::wstring characters(bytes.size(), L'\0');
    // With no flags set, bytes below 32 become the control characters of the same number, not the
    // glyphs the code page also has for them.
    const int count = MultiByteToWideChar(437, 0, bytes.data(), static_cast<int>(bytes.size()),
                                          characters.data(), static_cast<int>(characters.size()));
    characters.resize(static_cast<std::size_t>(count));
    return characters;
}

char byte_of_437(wchar_t character) {
    char byte = 0;
    // Without WC_NO_BEST_FIT_CHARS the system would put a similar letter in place of a character
    // the code page lacks; with it such a character becomes the question mark given here.
    const int count = WideCharToMultiByte(437, WC_NO_BEST_FIT_CHARS, &character, 1, &byte, 1, "?", nullptr);
    return count == 1 ? byte : '\0';
}

using Writes = std::vector<std::string>;

// tovisk's result line, then its normal end.
void write_result_line(console::OutStream& out) {
    // Three separate operations on the stream, 28 bytes in all once the line feed has become CR
    // LF. Tests that count writes depend on this split.
    out.write("Entspricht in Celsius: ");
    out.write(std::int16_t{100});
    out.put('\n');
}

TEST(HandleDevice, OnlyACharacterDeviceGetsEachOperationAtOnceOthersOneWriteFileAtTheEnd) {
    const struct {
        DWORD file_type;
        Writes before_end;
        Writes at_end;
    } cases[] = {
        {FILE_TYPE_CHAR, {"Entspricht in Celsius: ", "100", "\r\n"}, {}},
        {FILE_TYPE_DISK, {}, {"Entspricht in Celsius: 100\r\n"}},
        {FILE_TYPE_PIPE, {}, {"Entspricht in Celsius: 100\r\n"}},
        {FILE_TYPE_UNKNOWN, {}, {"Entspricht in Celsius: 100\r\n"}},
    };
    for (const auto& c : cases) {
        ScriptedHandle handle;
        handle.file_type = c.file_type;
        console::HandleDevice device(handle.handle(), scripted_calls);
        // The second argument decides whether each operation is written at once or kept until the
        // flush. Here it comes from the device, so the file type alone makes the difference
        // between the cases.
        console::OutStream out(device, device.is_character_device());
        write_result_line(out);
        EXPECT_EQ(handle.writes, c.before_end) << "file type " << c.file_type;
        // Emptied so that the second comparison sees only what the flush itself wrote.
        handle.writes.clear();
        out.flush();
        EXPECT_EQ(handle.writes, c.at_end) << "file type " << c.file_type;
    }
}

TEST(HandleDevice, AClosedPipeOrAFullDiskPutsTheStreamInItsFailedState) {
    const struct {
        DWORD error;
        long result;  // the POSIX error the device reports
    } cases[] = {
        {ERROR_NO_DATA, -EPIPE},    {ERROR_BROKEN_PIPE, -EPIPE},    {ERROR_PIPE_NOT_CONNECTED, -EPIPE},
        {ERROR_DISK_FULL, -ENOSPC}, {ERROR_INVALID_HANDLE, -EBADF}, {ERROR_ACCESS_DENIED, -EIO},
    };
    for (const auto& c : cases) {
        ScriptedHandle handle;
        // One error for one call: the direct write below uses it up, which is why it is set again
        // before the stream is tried.
        handle.errors = {c.error};
        console::HandleDevice device(handle.handle(), scripted_calls);
        const unsigned char byte = 'x';
        EXPECT_EQ(device.write(&byte, 1), c.result) << "error " << c.error;

        handle.errors = {c.error};
        handle.writes.clear();
        // The script holds a single error, so a second WriteFile would succeed and leave its bytes
        // in the record. One empty entry thus proves that the stream tried nothing after the
        // failure, neither in the later operations nor in the flush.
        console::OutStream out(device, true);
        write_result_line(out);
        out.flush();
        EXPECT_TRUE(out.failed()) << "error " << c.error;
        EXPECT_EQ(handle.writes, Writes{""})
            << "error " << c.error << ": the failed write is the last one tried";
    }
}

TEST(HandleDevice, ShortWritesAreCompletedAndAWriteOfNothingIsAFailure) {
    ScriptedHandle handle;
    // The 28 bytes go out as 10, 10 and 8, each write starting where the one before it stopped.
    handle.write_limit = 10;
    console::HandleDevice device(handle.handle(), scripted_calls);
    console::OutStream out(device, false);
    write_result_line(out);
    out.flush();
    EXPECT_EQ(handle.writes, (Writes{"Entspricht", " in Celsiu", "s: 100\r\n"}));
    EXPECT_FALSE(out.failed());

    // WriteFile now succeeds but takes nothing. The stream has to count that as a failure, since
    // repeating the write until all is taken would never end; the single empty entry shows one
    // attempt.
    handle.write_limit = 0;
    handle.writes.clear();
    out.put('x');
    out.flush();
    EXPECT_TRUE(out.failed());
    EXPECT_EQ(handle.writes, Writes{""});
}

TEST(HandleDevice, ReadsTakeHalfAKilobyteAtMostAndEndWhereTheInputEnds) {
    const struct {
        const char* name;
        std::deque<std::string> chunks;
        std::deque<DWORD> errors;
        std::string delivered;
    } cases[] = {
        // ReadFile on a console hands over each typed line with CR LF; Ctrl-Z
        // at the start of a line is byte 26.
        {"typed lines, then Ctrl-Z", {"\r\n", "-40 Grad\r\n", "\x1a\r\n", "7\r\n"}, {}, "\n-40 Grad\n"},
        {"a file to its end", {std::string(700, '5')}, {}, std::string(700, '5')},
        {"a pipe whose writer has gone", {"12"}, {0, ERROR_BROKEN_PIPE, 0}, "12"},
        {"a failed read", {"12"}, {0, ERROR_ACCESS_DENIED, 0}, "12"},
    };
    for (const auto& c : cases) {
        ScriptedHandle handle;
        handle.chunks = c.chunks;
        handle.errors = c.errors;
        console::HandleDevice device(handle.handle(), scripted_calls);
        console::InStream in(device, nullptr);
        // The 700-byte file takes three reads: 512 bytes, 188 bytes and one that brings nothing.
        // In the two failing cases the first read delivers "12" and the second one fails, which
        // ends the input without losing what came before.
        EXPECT_EQ(support::rest_of(in), c.delivered) << c.name;
        // Once the end has been seen, another peek must answer from the stream's own state. At a
        // real console a further read would wait for the user again.
        const std::size_t reads = handle.read_sizes.size();
        EXPECT_EQ(in.peek(), console::InStream::end_of_input) << c.name;
        EXPECT_EQ(handle.read_sizes.size(), reads) << c.name << ": the end is final";
        for (const DWORD size : handle.read_sizes) EXPECT_EQ(size, 512U) << c.name;
    }
}

std::string all_bytes() {
    std::string bytes(256, '\0');
    // Each byte's value is its index, byte 0 included, so the text must be handled by its length
    // and not as a C string.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i);
    return bytes;
}

// Each write of the device, completed as the stream completes it.
void write_all(console::HandleDevice& device, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const long count =
            device.write(reinterpret_cast<const unsigned char*>(bytes.data()) + done, bytes.size() - done);
        // Stops the loop on a count of 0, which would repeat for ever, and on a negative one,
        // which would spoil `done`. ASSERT leaves only this helper; the calling test goes on to
        // its own comparisons.
        ASSERT_GT(count, 0);
        done += static_cast<std::size_t>(count);
    }
}

std::wstring joined(const std::vector<std::wstring>& parts) {
    std::wstring all;
    for (const std::wstring& part : parts) all += part;
    return all;
}

// NUL and the console have the same file type, so the pair shows that the success of
// GetConsoleMode, not the type, selects WriteConsoleW. The console's text is joined before it is
// compared because the device may cut it into several calls; the other handles must get all 256
// bytes in one write.
TEST(HandleDevice, AConsoleIsShownCodePage437sCharactersEveryOtherHandleTheBytes) {
    const std::string bytes = all_bytes();
    const struct {
        const char* name;
        bool console;
        DWORD file_type;
    } cases[] = {
        {"a console", true, FILE_TYPE_CHAR},
        {"NUL", false, FILE_TYPE_CHAR},
        {"a pipe", false, FILE_TYPE_PIPE},
        {"a file", false, FILE_TYPE_DISK},
    };
    for (const auto& c : cases) {
        ScriptedHandle handle;
        handle.console = c.console;
        handle.file_type = c.file_type;
        console::HandleDevice device(handle.handle(), scripted_calls);
        write_all(device, bytes);
        if (c.console) {
            EXPECT_EQ(joined(handle.shown), characters_of_437(bytes)) << c.name;
            EXPECT_TRUE(handle.writes.empty()) << c.name;
        } else {
            EXPECT_EQ(handle.writes, Writes{bytes}) << c.name;
            EXPECT_TRUE(handle.shown.empty()) << c.name;
        }
    }
}

TEST(HandleDevice, ConsoleWritesAreCountedInBytesAndShortOnesCompleted) {
    ScriptedHandle handle;
    handle.console = true;
    handle.write_limit = 10;
    console::HandleDevice device(handle.handle(), scripted_calls);
    console::OutStream out(device, true);
    // The literal is split after \x84 because the "c" that follows would otherwise be read as
    // another hex digit. The 21 bytes are shown as 10, 10 and 1 characters: one byte is one
    // character, so the count a short write reports is also the number of bytes done.
    out.write(
        "Kreisgfl\x84"
        "che betr\x84gt ");
    out.put('\n');
    EXPECT_EQ(handle.shown,
              (std::vector<std::wstring>{L"Kreisgfl\u00e4c", L"he betr\u00e4gt", L" ", L"\r\n"}));
    EXPECT_FALSE(out.failed());

    // A long text goes in chunks the stack holds.
    handle.write_limit = MAXDWORD;
    handle.shown.clear();
    // 700 characters are shown as 512 and 188, without any limit from the script.
    out.write(std::string(700, '\xdb').c_str());
    ASSERT_EQ(handle.shown.size(), 2U);
    EXPECT_EQ(handle.shown[0], std::wstring(512, L'\u2588'));
    EXPECT_EQ(handle.shown[1], std::wstring(188, L'\u2588'));

    handle.errors = {ERROR_INVALID_HANDLE};
    out.put('x');
    EXPECT_TRUE(out.failed());
}

TEST(HandleDevice, TypedCharactersAreReadAsCodePage437sBytesOthersAsAQuestionMark) {
    // Every character but the surrogates, against the system's own conversion.
    std::wstring characters;
    std::string expected;
    // Surrogates are left out because a pair of them gives one question mark, which would break
    // the match of one byte to one character. What remains is 65536 - 2048 = 63488 characters,
    // exactly 124 reads of 512.
    for (unsigned code = 0; code < 0x10000; ++code) {
        if (code >= 0xD800 && code <= 0xDFFF) continue;
        characters += static_cast<wchar_t>(code);
        expected += byte_of_437(static_cast<wchar_t>(code));
    }
    ScriptedHandle handle;
    handle.console = true;
    handle.typed = {characters};
    console::HandleDevice device(handle.handle(), scripted_calls);
    std::string read;
    unsigned char buffer[512];
    while (read.size() < expected.size()) {
        const long count = device.read(buffer, sizeof buffer);
        ASSERT_GT(count, 0);
        read.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(count));
    }
    EXPECT_EQ(read, expected);
    for (const DWORD size : handle.read_sizes) EXPECT_EQ(size, 512U);
}

TEST(HandleDevice, ALineTypedAtAConsoleReachesTheStreamAsItsBytes) {
    const struct {
        const char* name;
        std::deque<std::wstring> typed;
        std::string delivered;
    } cases[] = {
        {"an umlaut",
         {L"21\u00e42\r\n"},
         "21\x84"
         "2\n"},
        {"a pair of surrogates is one character",
         {L"1\U0001F600"
          "2\r\n"},
         "1?2\n"},
        {"a pair cut between two reads", {L"1\xD83D", L"\xDE00", L"2\r\n"}, "1?2\n"},
        {"a pair whose second half is the last there is",
         {L"1\U0001F3FF"
          "2\r\n"},
         "1?2\n"},
        {"Ctrl-Z, then Enter", {L"7\r\n", L"\x1a\r\n", L"8\r\n"}, "7\n"},
    };
    for (const auto& c : cases) {
        ScriptedHandle handle;
        handle.console = true;
        handle.typed = c.typed;
        // Past the last line typed a read would be a Ctrl-C: a Ctrl-Z ends each.
        handle.typed.emplace_back(L"\x1a\r\n");
        console::HandleDevice device(handle.handle(), scripted_calls);
        console::InStream in(device, nullptr);
        EXPECT_EQ(support::rest_of(in), c.delivered) << c.name;
    }
}

// At the end, the rest of a line typed at a console in line input mode that
// the last read took only in part is read and dropped; a line typed after it
// stays, and nothing else is read.
TEST(HandleDevice, TheRestOfATypedLineIsDroppedAtTheEnd) {
    // With 520 blanks the first line has 3 + 520 + 6 = 529 characters: one read takes 512, a
    // second the other 17, and the line feed at its end stops the dropping. Three runs of blanks
    // make 1569, hence four reads. With 507 blanks the line is exactly 512 long and nothing is
    // left to drop; with 508 the CR is the last character read and only the LF remains.
    const std::wstring blanks(520, L' ');
    const std::wstring next = L"second\r\n";
    const struct {
        const char* name;
        std::wstring line;
        DWORD mode;
        std::vector<DWORD> read_sizes;
    } cases[] = {
        {"longer than a read", L"212" + blanks + L"echo\r\n", ENABLE_LINE_INPUT, {512, 512}},
        {"longer than three reads",
         L"212" + blanks + blanks + blanks + L"echo\r\n",
         ENABLE_LINE_INPUT,
         {512, 512, 512, 512}},
        {"ended with CR LF at the read's end",
         L"212" + std::wstring(507, L' ') + L"\r\n",
         ENABLE_LINE_INPUT,
         {512}},
        {"its LF the first of the next read",
         L"212" + std::wstring(508, L' ') + L"\r\n",
         ENABLE_LINE_INPUT,
         {512, 512}},
        {"within the read", L"212\r\n", ENABLE_LINE_INPUT, {512}},
        // Without line input the console hands over keys, not lines.
        {"keys", L"212" + blanks, ENABLE_PROCESSED_INPUT, {512}},
    };
    for (const auto& c : cases) {
        ScriptedHandle handle;
        handle.console = true;
        handle.mode = c.mode;
        // The next line is an entry of its own, so one read too many would take it and show in
        // both `typed` and `read_sizes`.
        handle.typed = {c.line, next};
        console::HandleDevice device(handle.handle(), scripted_calls);
        unsigned char buffer[512];
        EXPECT_EQ(device.read(buffer, sizeof buffer),
                  static_cast<long>(std::min<std::size_t>(c.line.size(), 512)))
            << c.name;
        device.drop_rest_of_typed_line();
        EXPECT_EQ(handle.read_sizes, c.read_sizes) << c.name;
        // Keys are not dropped: of the 523 characters the 11 after the first read must still be
        // there.
        const std::wstring left = c.mode == ENABLE_LINE_INPUT ? next : c.line.substr(512);
        EXPECT_EQ(handle.typed.front(), left) << c.name;
    }
    // A file is never read further.
    ScriptedHandle file;
    // The 88 bytes left after the first read stay unread, since whoever shares the file's position
    // may still want them.
    file.chunks = {std::string(600, ' ')};
    console::HandleDevice device(file.handle(), scripted_calls);
    unsigned char buffer[512];
    EXPECT_EQ(device.read(buffer, sizeof buffer), 512);
    device.drop_rest_of_typed_line();
    EXPECT_EQ(file.read_sizes, std::vector<DWORD>{512});
}

TEST(HandleDeviceDeathTest, CtrlCAtAConsoleReadEndsTheProgramAsWindowsDoes) {
    const struct {
        const char* name;
        std::deque<DWORD> errors;  // a read that brings nothing when none
    } cases[] = {
        {"a read that brings nothing", {}},
        {"an aborted read", {ERROR_OPERATION_ABORTED}},
    };
    for (const auto& c : cases) {
        ScriptedHandle handle;
        handle.console = true;
        handle.errors = c.errors;
        console::HandleDevice device(handle.handle(), scripted_calls);
        unsigned char buffer[512];
        // The read runs in a child process, which is the one that ends; the handle in this process
        // keeps its script as it was. The status is cast because its unsigned value lies above the
        // range of int.
        EXPECT_EXIT(device.read(buffer, sizeof buffer),
                    testing::ExitedWithCode(static_cast<int>(STATUS_CONTROL_C_EXIT)), "")
            << c.name;
    }
}

// The counterpart of the Ctrl-C test: only an aborted read at a console ends the program. Another
// error at a console, or the same error on a pipe, comes back as -EIO and the process goes on.
TEST(HandleDevice, OtherFailedReadsEndTheInputAsBefore) {
    const struct {
        const char* name;
        bool console;
        DWORD error;
    } cases[] = {
        {"a console read denied", true, ERROR_ACCESS_DENIED},
        {"a pipe read aborted", false, ERROR_OPERATION_ABORTED},
    };
    for (const auto& c : cases) {
        ScriptedHandle handle;
        handle.console = c.console;
        handle.errors = {c.error};
        console::HandleDevice device(handle.handle(), scripted_calls);
        unsigned char buffer[512];
        EXPECT_EQ(device.read(buffer, sizeof buffer), -EIO) << c.name;
    }
}

// With the system's own calls from here on.

TEST(HandleDevice, AMissingHandleIsAStreamThatFailsNotACrash) {
    // GetStdHandle can give either value: null when the process has no such stream,
    // INVALID_HANDLE_VALUE when the call fails.
    for (HANDLE missing : {HANDLE{nullptr}, INVALID_HANDLE_VALUE}) {
        console::HandleDevice device(missing);
        EXPECT_FALSE(device.is_character_device());
        console::OutStream out(device, device.is_character_device());
        write_result_line(out);
        out.flush();
        EXPECT_TRUE(out.failed());
        // The input is tied to an output that has already failed, and must still report its end in
        // the ordinary way.
        console::InStream in(device, &out);
        EXPECT_FALSE(in.begin_number());
        EXPECT_TRUE(in.at_end());
    }
}

TEST(HandleDevice, NulIsACharacterDeviceFilesAndPipesAreNot) {
    HANDLE nul = CreateFileA("NUL", GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(nul, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(console::HandleDevice(nul).is_character_device());
    // The tests close the handles themselves and so rely on the device not owning the one it is
    // given.
    CloseHandle(nul);

    char folder[MAX_PATH];
    char name[MAX_PATH];
    ASSERT_NE(GetTempPathA(MAX_PATH, folder), 0U);
    // With 0 as its number the call also creates the file, which is why it is opened with
    // CREATE_ALWAYS below; closing the handle deletes it.
    ASSERT_NE(GetTempFileNameA(folder, "con", 0, name), 0U);
    HANDLE file = CreateFileA(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    console::HandleDevice device(file);
    EXPECT_FALSE(device.is_character_device());
    // The bytes reach the file as they are: nothing between stream and handle changes them.
    console::OutStream out(device, false);
    out.write("A\tB\n\x84\x1a");
    out.flush();
    // Writing and reading share one file position, so it has to go back to the start first. The
    // file is opened without sharing, so its contents are read through this same handle.
    SetFilePointer(file, 0, nullptr, FILE_BEGIN);
    char contents[16] = {};
    DWORD count = 0;
    ASSERT_TRUE(ReadFile(file, contents, sizeof contents, &count, nullptr));
    EXPECT_EQ(std::string(contents, count), "A\tB\r\n\x84\x1a");
    CloseHandle(file);

    HANDLE reader = nullptr;
    HANDLE writer = nullptr;
    ASSERT_TRUE(CreatePipe(&reader, &writer, nullptr, 0));
    EXPECT_FALSE(console::HandleDevice(reader).is_character_device());
    EXPECT_FALSE(console::HandleDevice(writer).is_character_device());
    CloseHandle(reader);
    CloseHandle(writer);
}

TEST(HandleDevice, APipeWithoutItsOtherEndFailsAWriteAndEndsARead) {
    HANDLE reader = nullptr;
    HANDLE writer = nullptr;
    ASSERT_TRUE(CreatePipe(&reader, &writer, nullptr, 0));
    // Closed before anything is written, so that the write has no reader. The stream keeps its
    // text until the flush, and the failure shows only then.
    CloseHandle(reader);
    console::HandleDevice write_end(writer);
    console::OutStream out(write_end, false);
    out.write("A\tB\n");
    out.flush();
    EXPECT_TRUE(out.failed());
    CloseHandle(writer);

    ASSERT_TRUE(CreatePipe(&reader, &writer, nullptr, 0));
    DWORD count = 0;
    ASSERT_TRUE(WriteFile(writer, "212\r\n", 5, &count, nullptr));
    // The five bytes fit in the pipe's buffer, so they can be written before anyone reads. The
    // writer must be closed before the reading starts: with it open, the read after the data would
    // wait for ever instead of finding the end.
    CloseHandle(writer);
    console::HandleDevice read_end(reader);
    console::InStream in(read_end, nullptr);
    // Finding the start of a number takes none of its digits: the whole "212" is still there for
    // the next line, with CR LF turned into a line feed.
    ASSERT_TRUE(in.begin_number());
    EXPECT_EQ(support::rest_of(in), "212\n");
    CloseHandle(reader);
}

}  // namespace
