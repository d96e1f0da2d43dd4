/*
 * Sets up the three standard streams during static initialization and tears them down by
 * definition order: handles, streams, then the flushing object.
 */
#include "console/streams.h"

#include "console/device.h"
#include "console/input.h"
#include "console/output.h"

namespace console {

namespace {

// Must stay above the streams: with handles still null, is_character_device(1) would give false.
struct Prepared {
    Prepared() { prepare_process(); }
} prepared;

}  // namespace

OutStream output{standard_device(1), is_character_device(1)};
OutStream error{standard_device(2), true};
InStream input{standard_device(0), &output};

namespace {

// Destroyed after main returns, before the streams: the normal end.
struct NormalEnd {
    NormalEnd() = default;
    NormalEnd(const NormalEnd&) = delete;
    NormalEnd& operator=(const NormalEnd&) = delete;
    ~NormalEnd() {
        // OutStream's own destructor writes nothing, so bytes still held would be lost.
        output.flush();
        drop_rest_of_typed_line();
    }
} normal_end;

}  // namespace

void abnormal_end(int status) {
    drop_rest_of_typed_line();
    end_process_at_once(status);
}

}  // namespace console
