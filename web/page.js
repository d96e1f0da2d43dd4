// The page: runs the program chosen in the terminal, shows how it ended, and
// runs it again on request. English or German, as the browser prefers.
'use strict';

(() => {
  const words = {
    en: {
      title: 'Four console programs',
      language: 'Deutsch',
      again: 'Run again',
      status: (status) => `${program} ended with exit status ${status}.`,
      failed: (error) => `${program} could not run: ${error}`,
      pelmora: 'asks for a circle’s radius and writes its area.',
      tovisk: 'asks for a Fahrenheit temperature as a whole number and writes it in Celsius.',
      quandel: 'writes a fixed sum sentence, with no line end.',
      brisolt: 'writes A, a tab, B and a line end.',
    },
    de: {
      title: 'Vier Konsolenprogramme',
      language: 'English',
      again: 'Noch einmal',
      status: (status) => `${program} endete mit dem Exit-Status ${status}.`,
      failed: (error) => `${program} lief nicht: ${error}`,
      pelmora: 'fragt nach dem Radius eines Kreises und schreibt seine Fläche.',
      tovisk: 'fragt nach einer Temperatur in Fahrenheit als ganze Zahl und schreibt sie in Celsius.',
      quandel: 'schreibt einen festen Summensatz, ohne Zeilenende.',
      brisolt: 'schreibt A, einen Tabulator, B und ein Zeilenende.',
    },
  };
  const programs = ['pelmora', 'tovisk', 'quandel', 'brisolt'];
  let language = navigator.language.startsWith('de') ? 'de' : 'en';
  let program = programs.includes(location.hash.slice(1)) ? location.hash.slice(1) : 'pelmora';
  let lastStatus = null;

  const terminal = new Terminal({ cols: 80, rows: 25, cursorBlink: true, fontFamily: 'monospace' });
  terminal.open(document.getElementById('terminal'));
  window.consoleTerminal = terminal; // for the tests, which read its screen
  const status = document.getElementById('status');
  const again = document.getElementById('again');

  // Bytes to the screen: the code page's glyph for each, but the control
  // bytes the console acts on (bell, backspace, tab, line feed, carriage
  // return) sent as themselves.
  const acted = new Set([7, 8, 9, 10, 13]);
  function show(bytes, done) {
    let text = '';
    for (const byte of bytes) text += acted.has(byte) ? String.fromCharCode(byte) : CodePage437.glyph(byte);
    terminal.write(text, done);
  }

  function label() {
    const w = words[language];
    document.documentElement.lang = language;
    document.title = w.title;
    for (const element of document.querySelectorAll('[data-text]')) element.textContent = w[element.dataset.text];
    document.getElementById('language').textContent = w.language;
    document.getElementById('about').textContent = `${program} ${w[program]}`;
    if (lastStatus !== null) status.textContent = w.status(lastStatus);
    for (const button of document.querySelectorAll('[data-program]'))
      button.setAttribute('aria-pressed', String(button.dataset.program === program));
  }

  // A program's module, fetched; a page opened as a file may not fetch, so
  // there it comes as a script that holds it in base64.
  function bytesOf(name) {
    if (location.protocol !== 'file:')
      return fetch(`programs/${name}.wasm`).then((response) => {
        if (!response.ok) throw new Error(`${response.status} ${response.statusText}`);
        return response.arrayBuffer();
      });
    return new Promise((resolve, reject) => {
      const script = document.createElement('script');
      script.src = `programs/${name}.js`;
      script.onload = () => resolve(Uint8Array.from(atob(window.consolePrograms[name]), (c) => c.charCodeAt(0)));
      script.onerror = () => reject(new Error(script.src));
      document.head.append(script);
    });
  }

  const modules = new Map(); // compiled once per page
  function load(name) {
    if (!modules.has(name)) modules.set(name, bytesOf(name).then((bytes) => WebAssembly.compile(bytes)));
    return modules.get(name);
  }

  let run = 0; // the number of the run now on the screen
  let input = null;
  terminal.onData((data) => input?.type(data));

  async function start() {
    const mine = ++run;
    input = null;
    lastStatus = null;
    status.textContent = '';
    delete status.dataset.status;
    again.hidden = true;
    terminal.reset();
    label();
    terminal.focus();
    let ended;
    try {
      const module = await load(program);
      if (mine !== run) return;
      const discipline = new LineDiscipline((bytes) => show(bytes));
      input = discipline;
      ended = await WasiShim.run(module, { write: (fd, bytes) => show(bytes), input: discipline });
    } catch (error) {
      if (mine === run) status.textContent = words[language].failed(error);
      return;
    }
    if (mine !== run) return;
    input = null;
    // Shown once the terminal has drawn everything the program wrote.
    terminal.write('', () => {
      if (mine !== run) return;
      lastStatus = ended;
      status.dataset.status = String(ended);
      label();
      again.hidden = false;
    });
  }

  for (const button of document.querySelectorAll('[data-program]'))
    button.addEventListener('click', () => {
      program = button.dataset.program;
      history.replaceState(null, '', `#${program}`);
      start();
    });
  again.addEventListener('click', start);
  document.getElementById('language').addEventListener('click', () => {
    language = language === 'de' ? 'en' : 'de';
    label();
  });
  window.addEventListener('hashchange', () => {
    const wanted = location.hash.slice(1);
    if (programs.includes(wanted) && wanted !== program) {
      program = wanted;
      start();
    }
  });
  start();
})();
