// Runs a WASI program in the page: descriptors 0 to 2 are the terminal, a
// character device; fd_read waits for a typed line without blocking the
// page, through the module's asyncify exports (the build adds them). The
// five calls the programs import are all there is.
// Defines WasiShim. Uses the `read(size)` of the input it is given.
'use strict';

const WasiShim = (() => {
  const success = 0;
  const badDescriptor = 8; // EBADF
  const characterDevice = 2; // __WASI_FILETYPE_CHARACTER_DEVICE

  // proc_exit, thrown through the program back to run().
  class Exit {
    constructor(status) {
      this.status = status;
    }
  }

  // Runs `module` once and resolves to its exit status. `write(fd, bytes)`
  // takes what it writes to 1 or 2; `input.read(size)` gives up to `size`
  // bytes typed, or a promise of them; `{ exit: status }` instead ends the
  // program in that read, as proc_exit would (Ctrl+C at a console).
  async function run(module, { write, input }) {
    let exports = null;
    let pending = null; // the line being waited for while the stack is unwound
    let got = null; // and the bytes of it, for the call that waited
    let rewinding = false;
    const view = () => new DataView(exports.memory.buffer);

    // The (pointer, length) pairs of an iovec array.
    function parts(iovs, count) {
      const memory = view();
      const list = [];
      for (let i = 0; i < count; i++)
        list.push([memory.getUint32(iovs + 8 * i, true), memory.getUint32(iovs + 8 * i + 4, true)]);
      return list;
    }

    const imports = {
      wasi_snapshot_preview1: {
        fd_write(fd, iovs, count, written) {
          if (fd !== 1 && fd !== 2) return badDescriptor;
          let total = 0;
          for (const [pointer, length] of parts(iovs, count)) {
            write(fd, new Uint8Array(exports.memory.buffer, pointer, length).slice());
            total += length;
          }
          view().setUint32(written, total, true);
          return success;
        },
        fd_read(fd, iovs, count, read) {
          let bytes;
          if (rewinding) {
            // Back in the call that waited: the line is there now.
            exports.asyncify_stop_rewind();
            rewinding = false;
            bytes = got;
          } else {
            if (fd !== 0) return badDescriptor;
            const list = parts(iovs, count);
            bytes = input.read(list.reduce((total, [, length]) => total + length, 0));
            if (bytes instanceof Promise) {
              pending = bytes.then((line) => (got = line));
              exports.asyncify_start_unwind(asyncData);
              return success;
            }
          }
          if (bytes.exit !== undefined) throw new Exit(bytes.exit);
          let offset = 0;
          for (const [pointer, length] of parts(iovs, count)) {
            const part = bytes.slice(offset, offset + length);
            new Uint8Array(exports.memory.buffer, pointer, part.length).set(part);
            offset += part.length;
          }
          view().setUint32(read, bytes.length, true);
          return success;
        },
        fd_filestat_get(fd, stat) {
          if (fd > 2) return badDescriptor;
          new Uint8Array(exports.memory.buffer, stat, 64).fill(0);
          view().setUint8(stat + 16, characterDevice);
          return success;
        },
        // The terminal is always ready: the one event asked for comes at once.
        poll_oneoff(subscriptions, events, count, happened) {
          if (count !== 1) return badDescriptor;
          const memory = view();
          memory.setBigUint64(events, memory.getBigUint64(subscriptions, true), true); // userdata
          memory.setUint16(events + 8, success, true); // error
          memory.setUint8(events + 10, memory.getUint8(subscriptions + 8)); // type
          memory.setUint32(happened, 1, true);
          return success;
        },
        proc_exit(status) {
          throw new Exit(status);
        },
      },
    };

    const instance = await WebAssembly.instantiate(module, imports);
    exports = instance.exports;
    // A page of its own beyond the program's memory holds the saved stack.
    const asyncData = exports.memory.grow(1) * 65536;
    view().setUint32(asyncData, asyncData + 8, true);
    view().setUint32(asyncData + 4, asyncData + 65536, true);

    for (;;) {
      try {
        exports._start();
      } catch (error) {
        if (error instanceof Exit) return error.status;
        throw error;
      }
      if (pending === null) return 0; // main returned
      exports.asyncify_stop_unwind();
      await pending;
      pending = null;
      rewinding = true;
      exports.asyncify_start_rewind(asyncData);
    }
  }

  return { run };
})();
