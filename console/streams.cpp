#include "console/streams.h"

#include <signal.h>
#include <unistd.h>

namespace console {

namespace {

// A reader that has gone away must not end the program: the write fails with
// EPIPE instead, and the stream takes its failed state.
struct IgnoreBrokenPipe {
    IgnoreBrokenPipe() {
        struct sigaction action {};
        action.sa_handler = SIG_IGN;
        sigemptyset(&action.sa_mask);
        sigaction(SIGPIPE, &action, nullptr);
    }
} ignore_broken_pipe;

DescriptorDevice input_device{0};
DescriptorDevice output_device{1};
DescriptorDevice error_device{2};

}  // namespace

OutStream output{output_device, is_character_device(1)};
OutStream error{error_device, true};
InStream input{input_device, &output};

namespace {

// Destroyed after main returns, before the streams: the normal end.
struct NormalEnd {
    NormalEnd() = default;
    NormalEnd(const NormalEnd&) = delete;
    NormalEnd& operator=(const NormalEnd&) = delete;
    ~NormalEnd() { output.flush(); }
} normal_end;

}  // namespace

void abnormal_end(int status) {
    _exit(status);
}

}  // namespace console
