// The page's first script, in its head: the program the address names and
// its module, asked for while the rest of the page is still on its way.
// Defines chosenProgram and loadProgram. Uses programLines and siteVersion
// (the build puts them first).
'use strict';

// A program's module, compiled: loadProgram(name) gives a promise of it.
const loadProgram = (() => {
  // A load that failed, and why, as the page says it: no connection (nor a
  // stored copy), the server's refusal, or the file missing beside a page
  // opened as a file; anything else did not arrive whole.
  const failure = (why) => Object.assign(new Error(why), { why });

  // A program's module, fetched; a page opened as a file may not fetch, so
  // there it comes as a script that holds it in base64. The site's version
  // in the address keeps a module stored for another version of the page
  // from being taken for this one's.
  function bytesOf(name) {
    if (location.protocol !== 'file:')
      return fetch(`programs/${name}.wasm?v=${siteVersion}`).then(
        (response) => {
          if (!response.ok) throw failure('server');
          return response.arrayBuffer();
        },
        () => {
          throw failure('offline');
        },
      );
    return new Promise((resolve, reject) => {
      const script = document.createElement('script');
      script.src = `programs/${name}.js`;
      script.onload = () => resolve(Uint8Array.from(atob(window.consolePrograms[name]), (c) => c.charCodeAt(0)));
      script.onerror = () => {
        script.remove();
        reject(failure('file'));
      };
      document.head.append(script);
    });
  }

  // Compiled once per page. A load that failed is tried again the next time
  // a run asks for it after one has been told of the failure: the load asked
  // for ahead, from the head, is the first run's, whether it failed or not.
  const modules = new Map();
  const load = (name, ahead) => {
    let entry = modules.get(name);
    if (entry?.failed && entry.taken) entry = undefined;
    if (!entry) {
      entry = { taken: false, failed: false };
      entry.module = bytesOf(name).then((bytes) => WebAssembly.compile(bytes));
      entry.module.catch(() => {
        entry.failed = true;
      });
      modules.set(name, entry);
    }
    if (!ahead) entry.taken = true;
    return entry.module;
  };
  return Object.assign((name) => load(name, false), { ahead: (name) => load(name, true) });
})();

// The program the address names, or the first.
const chosenProgram = () => {
  const name = location.hash.slice(1);
  return Object.hasOwn(programLines, name) ? name : Object.keys(programLines)[0];
};

loadProgram.ahead(chosenProgram());

